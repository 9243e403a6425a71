#pragma once
// The roots tab: the root index, the roots home and the root page in one stack, all kept
// alive so each keeps its place; over them the floating bar with the back control (naming where
// back leads on rail layouts), the home button, the logo and the roots search field. Without
// the rail the tab hosts the roots drawer.

#include "app/presentation/main/shell.open.h"

#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace app {

class EmptySearchScreen;
class FloatingAppBar;
class FluidDrawerHost;
class SearchTextController;

// The back control: a bare arrow, or with a label a text button (at most 180 wide) with the
// tooltip "الرجوع إلى " + label; either runs the shell's back step.
class RootsBackControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 180;
    explicit RootsBackControl(std::optional<QString> label, QWidget* parent = nullptr);
    std::optional<QString> label() const { return label_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    std::optional<QString> label_;
};

class RootsScreen : public QWidget {
    Q_OBJECT
public:
    explicit RootsScreen(QWidget* parent = nullptr);
    ~RootsScreen() override;

    // The pane shown: 0 the index slot, 1 the home, 2 the root page.
    int currentPane() const;
    // The root page, once made (after the first frame, or when a root is shown before it).
    QWidget* details() const { return details_; }
    // The slot the root index fills once it is built.
    QWidget* indexSlot() const { return indexSlot_; }
    EmptySearchScreen* home() const { return home_; }
    RootsBackControl* backControl() const { return back_; }
    QWidget* homeButton() const { return homeButton_; }
    FloatingAppBar* bar() const;
    bool hasRail() const;
    // The label of the back control on rail layouts.
    static std::optional<QString> backLabel();
    // Opens the search field's suggestions with their input focused, when the field is shown
    // and they are shut.
    void openSearch();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void refresh();
    void rebuildBar();
    // The home board's colours of the bar, for the theme and the home's scroll.
    void applyHomeLook();
    void ensureDetails();

    QWidget* content_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* indexSlot_ = nullptr;
    EmptySearchScreen* home_ = nullptr;
    QWidget* details_ = nullptr;
    FluidDrawerHost* drawer_ = nullptr;
    QPointer<FloatingAppBar> bar_;
    QPointer<RootsBackControl> back_;
    QPointer<QWidget> homeButton_;
    SearchTextController* search_ = nullptr;
    int railState_ = -1;
    bool onHome_ = false;
    bool pending_ = false;
    // The root page the review prompt was last asked after.
    std::optional<QString> promptedRoot_;
};

// The roots tab as the shell sees it, over the roots controller.
class RootsShellTab final : public ShellRootsTab {
public:
    QWidget* makePage() override;
    bool isIndexOpen() const override;
    void setIndexOpen(bool open) override;
    bool hasRootResult() const override;
    bool canGoBackInRoots() const override;
    bool goBackInRoots() override;
    void openIndex() override;
    void clearSearch() override;
    QCoro::Task<> search(QString root, WordCategory category) override;
    QCoro::Task<> searchRootById(qint64 rootId) override;
    void openSearchSuggestions() override;
    QCoro::Task<> showDailyHarvestSheet() override;

private:
    QPointer<RootsScreen> page_;
};

}  // namespace app
