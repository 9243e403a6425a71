#pragma once
// "/quick-learning": the easy roots as a paged grid of word cards; the learner selects the
// familiar ones by card or by page and confirms with "تم". The pager keeps its place when the
// window's size changes how many roots a page holds.

#include "app/presentation/quick_learning/familiar_page_geometry.h"
#include "platform/navigation/nav.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace platform {
class PageView;
}

namespace app {

class QuickLearningController;

platform::Page quickLearningPage();

class FamiliarPager : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTurnMs = 320;
    explicit FamiliarPager(std::shared_ptr<QuickLearningController> controller, QWidget* parent = nullptr);

    int currentPage() const { return current_; }
    int perPage() const { return perPage_; }
    FamiliarPageGeometry geometry() const { return geometry_; }
    platform::PageView* pages() const { return pages_; }
    QWidget* pagesArea() const { return area_; }
    QPushButton* doneButton() const { return done_; }
    QLabel* doneText() const { return doneText_; }
    // The toolbar's texts of the page in view (label, select button or "صفحة مكتملة").
    QStringList toolbarTexts(int page) const;
    bool hasTurnButtons(int page) const;

    void turnTo(int page);
    void previousPage() { turnTo(current_ - 1); }
    void nextPage() { turnTo(current_ + 1); }
    QCoro::Task<> confirm();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void syncPages();
    void refreshDoneBar();

    std::shared_ptr<QuickLearningController> controller_;
    QWidget* area_ = nullptr;
    platform::PageView* pages_ = nullptr;
    QPushButton* done_ = nullptr;
    QLabel* doneText_ = nullptr;
    QWidget* doneSpinner_ = nullptr;
    FamiliarPageGeometry geometry_;
    int perPage_ = 0;
    int current_ = 0;
};

class QuickLearningScreen : public QWidget {
    Q_OBJECT
public:
    enum class View { none, loading, failed, pager, allLearned };
    explicit QuickLearningScreen(std::shared_ptr<QuickLearningController> controller = nullptr, QWidget* parent = nullptr);

    QuickLearningController* controller() const { return controller_.get(); }
    View view() const { return view_; }
    FamiliarPager* pager() const { return pager_; }
    QString counterText() const;

private:
    void scheduleRebuild();
    void rebuild();
    void refreshCounter();

    std::shared_ptr<QuickLearningController> controller_;
    QLabel* counter_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QWidget* content_ = nullptr;
    QPointer<FamiliarPager> pager_;
    View view_ = View::none;
    bool queued_ = false;
};

}  // namespace app
