#pragma once
// Choosing the conjugated forms of a root that its verses are narrowed to: the lemmas body
// (counts, a search field, noun and verb sections of lemma cards with selectable form chips),
// the draggable sheet around it with a title and a close button, and the call that shows it.

#include "app/data/models/offline/root_search_result.model.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class QLabel;

namespace app {

class AppChip;

// The lemmas whose text (or whose forms) contain the query, folded for search: a matching lemma
// keeps every form; otherwise only matching forms stay, and a lemma left empty goes.
LemmaConjugations filterLemmas(const LemmaConjugations& map, const QString& query);
// The lemma as shown: small high meem dropped, small ya as ya.
QString lemmaDisplayText(QString lemma);
// "n" when n equals the total, else "n / total".
QString lemmaCountText(qint64 shown, qint64 total);

class LemmasBody : public QWidget {
    Q_OBJECT
public:
    struct Options {
        Lemmas lemmas;
        QStringList initialConjugations;
        std::function<void(QStringList)> onChanged;
        std::function<void(QStringList)> onApply;  // an apply button when given
        QWidget* header = nullptr;
    };
    explicit LemmasBody(Options options, QWidget* parent = nullptr);

    QStringList selection() const { return selected_; }
    void setQuery(const QString& query);
    void toggle(const QString& form);
    QLineEdit* searchField() const { return field_; }
    QString nounCountText() const;
    QString verbCountText() const;
    bool showsNoResults() const;
    QList<AppChip*> chips() const;
    QWidget* applyButton() const { return apply_; }
    QScrollArea* scroller() const { return scroll_; }
    void setSectionOpen(bool nouns, bool open);

private:
    void rebuild();
    QWidget* section(const QString& title, const LemmaConjugations& map, bool nouns);
    Options o_;
    QString query_;
    bool nounsOpen_ = true, verbsOpen_ = true;
    QStringList selected_;  // in the order the forms were picked
    QLineEdit* field_;
    QWidget* clear_;
    QLabel* nounCount_;
    QLabel* verbCount_;
    QScrollArea* scroll_;
    QWidget* empty_;
    QPointer<QWidget> apply_;
    QList<QPointer<AppChip>> chips_;
};

class LemmasBottomSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kInitial = 0.7, kMin = 0.5, kMax = 0.95;
    LemmasBottomSheet(Lemmas lemmas, QStringList initialConjugations, QWidget* parent = nullptr);
    LemmasBody* body() const { return body_; }
    QWidget* closeButton() const { return close_; }
    QStringList selection() const { return selected_; }
    void close();

private:
    LemmasBody* body_;
    QWidget* close_;
    QStringList selected_;
};

// The selection when the sheet is left through its close or apply button; none when dismissed.
QCoro::Task<std::optional<QStringList>> showLemmasBottomSheet(Lemmas lemmas, QStringList initialConjugations);

}  // namespace app
