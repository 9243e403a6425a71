#pragma once
// All the roots of a running journey at once: a list of compact meaning cards (a grid of two or
// three columns in wide windows), or a carousel of full root cards with their counts, meaning,
// one verse and the way to the root's page, moved by swipes, arrows, dots and the arrow keys.
// It only shows: closing it returns to the journey where it was.

#include "app/data/models/learning_progress.model.h"
#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/quran/quran_ayah.model.h"

#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QVBoxLayout;

namespace platform {
class PageView;
class PageIndicator;
}

namespace app {

class IconButton;

// The level of the first record whose trimmed root equals the trimmed text.
std::optional<double> browseRootLevel(const std::optional<QString>& root, const std::optional<QList<ProgressLevel>>& progress);
// The badge of a level: "تعلمت" from 3, "تحتاج مراجعة" from 2, "معروفة مسبقاً" for the familiar
// 0.5, "لم تُتعلم" below 2 and for none.
QString browseLevelLabel(std::optional<double> level);

class SingleRootsBrowseScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWideFrom = 720;
    static constexpr double kThreeColumnsFrom = 1100;
    enum class Mode { list, carousel };
    using VersePicker = std::function<std::optional<QuranAyah>(const RootSearchResult&)>;

    SingleRootsBrowseScreen(QString title, QList<RootSearchResult> roots, VersePicker verses, QWidget* parent = nullptr);
    Mode mode() const { return mode_; }
    int index() const { return index_; }
    void toggleMode();
    int listColumns() const;
    double cardFraction() const;
    bool canGoNext() const { return index_ < int(roots_.size()) - 1; }
    bool canGoPrevious() const { return index_ > 0; }
    void next();
    void previous();
    IconButton* toggleButton() const { return toggle_; }
    platform::PageView* pager() const { return pager_; }
    QWidget* previousArrow() const { return prevArrow_; }
    QWidget* nextArrow() const { return nextArrow_; }
    QWidget* dots() const;
    QString shownTitle() const;
    // The opacity an arrow is drawn at now (1 enabled, 0.45 disabled, between while it fades).
    static double arrowOpacity(QWidget* arrow);

protected:
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void rebuild();
    QWidget* buildList();
    QWidget* buildCarousel();
    QWidget* meaningCard(const RootSearchResult& root);
    QWidget* carouselCard(const RootSearchResult& root);
    void refreshArrows(bool animate);
    void placeList();

    QString title_;
    QList<RootSearchResult> roots_;
    VersePicker verses_;
    Mode mode_ = Mode::list;
    int index_ = 0;
    IconButton* toggle_ = nullptr;
    QVBoxLayout* bodyColumn_ = nullptr;
    QWidget* body_ = nullptr;
    platform::PageView* pager_ = nullptr;
    platform::PageIndicator* indicator_ = nullptr;
    QWidget* prevArrow_ = nullptr;
    QWidget* nextArrow_ = nullptr;
    QGridLayout* listGrid_ = nullptr;
    int builtColumns_ = -1;
    bool builtWide_ = false;
};

}  // namespace app
