#pragma once
// One group of the root groups browse screen: a card for the meaning its roots share (when it has
// one) and a card for each root with a verse picked at random, and the two marks that record a
// level for the whole group, learned (3) or needs review (2). As a pane beside the browse list it
// has an action bar, a next-group action and the keyboard marks; as a page of its own it floats
// its two actions and closes after a save.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/quran/quran_ayah.model.h"
#include "app/presentation/groups/groups.tab.h"

#include "app/infrastructure/widgets/progress_ring.widget.h"

#include <QColor>
#include <QPushButton>
#include <QScrollArea>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace app {


// The header of a group: the family's name for a titled group (its domain when the family has
// none), "زوج " and the 1-based row for a pair.
QString rootGroupTitle(const RootGroupBrowseEntry& entry, int index, const QString& screenTitle);

class RootGroupDetailView : public QWidget {
    Q_OBJECT
public:
    struct Args {
        RootGroupBrowseEntry entry;
        int index = 0;
        std::optional<QColor> accent;
        QString screenTitle;
        std::optional<DifferenceType> differenceType;
        std::function<void()> onDone;
        bool pane = false;
        std::function<void()> onNext;  // pane only; none on the last row
    };
    // Picks a position below the bound; the detail view draws its sample verses with it.
    using RandomSource = std::function<int(int bound)>;
    // Tests pin the verses; an empty source goes back to the unseeded generator.
    static void setRandomSource(RandomSource source);

    explicit RootGroupDetailView(Args args, QWidget* parent = nullptr);
    ~RootGroupDetailView() override;

    // Saves the level unless the view is loading, saving or shows its error.
    QCoro::Task<> mark(double level);
    // The browse list moves on: the next action comes and goes with the filtered rows.
    void setOnNext(std::function<void()> onNext);

    const Args& args() const { return a_; }
    bool isLoading() const { return loading_; }
    bool isSaving() const { return saving_; }
    const std::optional<QString>& error() const { return error_; }
    const QList<RootSearchResult>& results() const { return results_; }
    const QHash<QString, std::optional<QuranAyah>>& ayahs() const { return ayahs_; }
    std::optional<double> savedLevel() const { return savedLevel_; }
    // The widgets the tests press (null when not shown).
    QPushButton* learnedButton() const { return learned_; }
    QPushButton* reviewButton() const { return review_; }
    QPushButton* nextButton() const { return next_; }
    QList<QWidget*> cards() const { return cards_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QCoro::Task<> load();
    QCoro::Task<> save(double level);
    void rebuild();
    QWidget* buildPage();
    QWidget* buildPane();
    QWidget* paneActionBar();
    QWidget* cardsColumn(int width);
    QWidget* cardAt(int position);
    QWidget* rootCard(const RootSearchResult& record);
    QWidget* domainCard();
    bool hasDomain() const;
    bool wantsTwoUp() const;
    int cardCount() const;
    void refreshActions();

    Args a_;
    bool loading_ = true;
    std::optional<QString> error_;
    QList<RootSearchResult> results_;
    QHash<QString, std::optional<QuranAyah>> ayahs_;
    bool saving_ = false;
    std::optional<double> savedLevel_;
    bool twoUp_ = false;

    QVBoxLayout* root_ = nullptr;
    QPointer<QWidget> body_;
    QPointer<QScrollArea> scroll_;
    QPointer<QPushButton> learned_, review_, next_;
    QPointer<QWidget> pill_, pageBusy_;
    QPointer<ProgressRing> paneBusy_;
    QList<QWidget*> cards_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The detail on a route of its own: the group's header in the app bar, the page form below, and a
// successful save goes back to the list.
class RootGroupDetailScreen : public QWidget {
    Q_OBJECT
public:
    RootGroupDetailScreen(RootGroupBrowseEntry entry, int index, std::optional<QColor> accent, QString screenTitle,
                          std::optional<DifferenceType> differenceType, QWidget* parent = nullptr);
    RootGroupDetailView* view() const { return view_; }

private:
    RootGroupDetailView* view_;
};

}  // namespace app
