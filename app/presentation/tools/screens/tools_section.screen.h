#pragma once
// A tools section opened as a page of its own (outside the tools board): one frame with a back
// button, the section's title and tint on the floating bar, and the section's body below it.

#include "app/infrastructure/deep_links/deep_link_target.h"
#include "app/infrastructure/widgets/floating_app_bar.widget.h"
#include "platform/navigation/nav.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace app {

class IconButton;

struct ToolsSectionPageSpec {
    QString title;  // empty: no title
    std::function<QColor(bool dark)> tint;
    bool backdrop = true;
    std::optional<QColor> ink;  // on-surface-variant when none
    // Builds the body with the room the bar takes at the top.
    std::function<QWidget*(QWidget* parent, double topInset)> body;
};

class ToolsSectionScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr double kBarHeight = 48, kBarGap = 8;
    static constexpr double kRowWidthLimit = 1280;

    explicit ToolsSectionScreen(ToolsSectionPageSpec spec, QWidget* parent = nullptr);

    static double topInset();
    QWidget* body() const { return body_; }
    FloatingAppBar* bar() const { return bar_; }
    QString title() const { return spec_.title; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuildBar();
    ToolsSectionPageSpec spec_;
    QWidget* body_ = nullptr;
    QPointer<FloatingAppBar> bar_;
};

// The page of one section, as ToolsController::openSection pushes it.
platform::Page toolsSectionPage(ToolsSection section);
// The page's object name: "tools.section." followed by the section's slug.
QString toolsSectionPageName(ToolsSection section);

}  // namespace app
