#pragma once
// A tab page's frame on narrow windows: the side drawer with the tab's destinations and the
// drawer footer, the floating app bar with its menu button, and the page beneath. With the
// rail (wide windows) the drawer is off, since the rail carries the same places.

#include "app/infrastructure/widgets/floating_app_bar.widget.h"

#include <QPointer>
#include <QWidget>

namespace app {

class FloatingAppBar;
class FluidDrawerHost;

enum class ShellTab;

class ShellTabScaffold : public QWidget {
    Q_OBJECT
public:
    ShellTabScaffold(ShellTab tab, QWidget* page, QWidget* parent = nullptr);

    FluidDrawerHost* drawerHost() const { return host_; }
    FloatingAppBar* appBar() const { return bar_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuildBar(bool hasRail);
    ShellTab tab_;
    QWidget* page_;
    FluidDrawerHost* host_ = nullptr;
    QPointer<FloatingAppBar> bar_;
    int railState_ = -1;
};

}  // namespace app
