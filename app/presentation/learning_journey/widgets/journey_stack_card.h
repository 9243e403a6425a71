#pragma once
// The card of a root in the journeys that show several roots at once (pairs, groups, difference
// groups), also used by the root group screens: name and count, tags, core meaning as Markdown,
// optionally its inflection and one verse; in a difference group the meaning goes on with the
// root's examples, their words marked as lemmas. And the card above a difference group that
// shows the meaning its roots share.

#include "app/data/models/difference_learning_group.model.h"
#include "app/data/models/learning_group_ref.model.h"
#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/quran/quran_ayah.model.h"
#include "app/infrastructure/widgets/role_surface.widget.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace app {

// The tags shown as chips: the semantic meanings, exact duplicates dropped, trimmed, blanks
// dropped, at most 8.
QStringList journeyTagLabels(const RootSearchResult& root);
// The core meaning, trimmed ("" when none).
QString journeyCoreMeaningBody(const RootSearchResult& root);
QString journeyInflectionHeading(const RootSearchResult& root);
QString journeyInflectionBody(const RootSearchResult& root);
// Escapes \ * _ [ ] in that order.
QString escapeDifferenceMarkdown(const QString& text);
// The core meaning followed by the examples, each word between the lemma brackets.
QString differenceCoreMeaningMarkdown(const RootSearchResult& root, const QList<DifferenceItem>& items);

class JourneyStackCard : public QWidget {
    Q_OBJECT
public:
    struct Options {
        RootSearchResult root;
        std::optional<QuranAyah> ayah;
        bool hideInflection = false;
        // Given (even empty): the meaning is read as a difference meaning with lemma marks.
        std::optional<QList<DifferenceItem>> differenceItems;
    };
    explicit JourneyStackCard(Options options, QWidget* parent = nullptr);
    const Options& options() const { return o_; }
    // The Markdown the meaning view was given ("" when the fallback line shows).
    QString meaningMarkdown() const;
    QWidget* meaningView() const { return meaning_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void openRootDetails();
    Options o_;
    QWidget* meaning_ = nullptr;
};

class DifferenceDomainCard : public RoleSurface {
    Q_OBJECT
public:
    DifferenceDomainCard(QString domain, QColor accent, std::optional<DifferenceType> type = {},
                         QWidget* parent = nullptr);
    QString label() const;
    // The information icon (figurative meanings only), or null.
    QWidget* infoButton() const { return info_; }
    void showMajaziInfoSheet();

private:
    QString domain_;
    bool figurative_;
    QWidget* info_ = nullptr;
};

}  // namespace app
