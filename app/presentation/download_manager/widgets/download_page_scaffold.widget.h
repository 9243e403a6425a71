#pragma once
// The frame of the three download pages: the body, which scrolls under the floating bar and
// starts its content at the top inset, and the bar with a back button, the page title and the
// page's accent as the colour of its outlines. F5 reloads every list the page shows.

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/floating_app_bar.widget.h"
#include "app/infrastructure/widgets/icon_button.widget.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace app {

class DownloadPageScaffold : public QWidget {
    Q_OBJECT
public:
    static constexpr double kBarHeight = 48, kBarGap = 8;
    using BodyBuilder = std::function<QWidget*(QWidget* parent, double topInset)>;
    using AccentOf = std::function<QColor(const ThemeData&)>;  // none: the bar's own outline

    DownloadPageScaffold(QString title, AccentOf accent, BodyBuilder body, QWidget* parent = nullptr);

    // The window's safe-area top, plus the bar and its gap.
    static double topInset();
    QWidget* body() const { return body_; }
    FloatingAppBar* bar() const { return bar_; }
    IconButton* backButton() const { return back_; }
    QString title() const { return title_; }
    // Refreshes every list shown on the page, as a pull of each would.
    void refreshLists();

protected:
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void rebuildBar();
    QString title_;
    AccentOf accent_;
    QWidget* body_ = nullptr;
    QPointer<FloatingAppBar> bar_;
    QPointer<IconButton> back_;
};

}  // namespace app
