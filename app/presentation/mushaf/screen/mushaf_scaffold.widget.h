#pragma once
// The frame that owns the reader drawer: the body fills it, and the drawer slides in from the
// start edge (the right in right to left) over a scrim in the page colour. Only the reader's own
// controls open it (no edge swipe); a tap on the scrim or Escape closes it. The mounted scaffold
// is reachable from anywhere in the reader through openMushafDrawer.

#include <QPointer>
#include <QWidget>

#include <functional>

namespace platform {
class TweenRunner;
}

namespace app {

class MushafScaffold : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDrawerShare = 0.86;
    static constexpr double kDrawerMaxWidth = 400;
    static constexpr double kScrimAlpha = 0.55;
    static constexpr qint64 kSlideMs = 250;

    using DrawerBuilder = std::function<QWidget*()>;
    MushafScaffold(QWidget* body, DrawerBuilder drawer, QWidget* parent = nullptr);
    ~MushafScaffold() override;

    // min(0.86 × width, 400)
    static double drawerWidthFor(double screenWidth);

    void openDrawer();
    void closeDrawer();
    // Builds an open drawer again when what it shows has changed: the brightness, the page
    // colours or the workspace's index entry. Nothing while closed.
    void refreshDrawer();
    bool isDrawerOpen() const { return open_; }
    // 0 closed .. 1 open, as drawn.
    double drawerProgress() const { return progress_; }
    QWidget* drawer() const { return drawer_; }
    QWidget* body() const { return body_; }

    // The scaffold of the reader now mounted (the last one shown), if any.
    static MushafScaffold* mounted();
    // The scaffold at or above w.
    static MushafScaffold* of(const QWidget* w);

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    class Scrim;
    void animateTo(double target);
    void place();
    void rebuildDrawer();

    QWidget* body_;
    DrawerBuilder builder_;
    Scrim* scrim_;
    QPointer<QWidget> drawer_;
    platform::TweenRunner* tween_;
    double progress_ = 0;
    bool open_ = false;
    QString drawerLook_;  // what the drawer was built for
};

// Opens the drawer of the mounted reader; nothing without one.
void openMushafDrawer();

}  // namespace app
