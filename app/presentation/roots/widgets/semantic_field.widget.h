#pragma once
// The semantic field of the shown root, in place of a definition when the built-in synonyms
// source is chosen: its synonyms and near words beside its opposites, the note on the semantic
// difference, and a button that mails the maker a remark about the source and the root.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace app {

class RootsController;

class SemanticFieldView : public QWidget {
    Q_OBJECT
public:
    explicit SemanticFieldView(QWidget* parent = nullptr);

    // What the sections show now (for tests).
    QStringList synonyms() const { return synonyms_; }
    QStringList opposites() const { return opposites_; }
    QString difference() const;
    QWidget* reportButton() const { return report_; }
    // The report's source name and root text for the controller's state now.
    static QString reportSourceName(const RootsController& controller);
    static QString reportRootText(const RootsController& controller);

private:
    void rebuild();
    QWidget* section(const QString& title, const QStringList& texts);
    RootsController* controller_;
    QStringList synonyms_, opposites_;
    QWidget* sections_ = nullptr;
    QLabel* difference_ = nullptr;
    QWidget* report_ = nullptr;
};

}  // namespace app
