/*
 * Builds the block at the bottom of the drawers as one column: slider, divider, rows and chat
 * banner. The rows sit in a box with a layout of their own, so a change of login state can rebuild
 * them and leave the rest alone. Rows and banner are buttons that paint themselves, read the theme
 * at each paint and share one rule for the hover and press ink. Their clicks run the actions of
 * the shell's destinations.
 */
#include "app/presentation/main/shell.open.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/fluid_drawer_host.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/painted_button.widget.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/main/widgets/slider.widget.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace app {

namespace {

// The theme's plain divider: a 1-pixel line in the outline colour, centred in 16 of height.
constexpr int kDividerAbove = 7, kDividerBelow = 8;
constexpr double kPressOpacity = 0.10, kHoverOpacity = 0.05;

// The ink over a footer button while it is pressed or under the pointer, none otherwise: the
// theme's text colour, so that it darkens on a light theme and lightens on a dark one.
QColor footerInk(const QAbstractButton& button, const ThemeData& theme) {
    // Transparent has alpha 0, which the callers test to skip the fill.
    if (!button.isDown() && !button.underMouse()) return Qt::transparent;
    QColor ink = theme.colorScheme.onSurface;
    // Pressing wins over hovering and the two do not add up: a button held down under the pointer
    // gets 0.10, not 0.15.
    ink.setAlphaF(button.isDown() ? kPressOpacity : kHoverOpacity);
    return ink;
}

class FooterTile : public PaintedButton {
public:
    // The tile keeps its own destination and colour function, so the objects it was made from may
    // go away.
    FooterTile(ShellDestination d, DrawerFooter::ColorOf color) : d_(std::move(d)), color_(std::move(color)) {
        setObjectName(QStringLiteral("drawer.footer.") + d_.id);
        setFixedHeight(DrawerFooter::kRowHeight);
        // The label is painted and never set as the button's text, so a screen reader needs it
        // given here.
        setAccessibleName(d_.label);
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (d_.onTap) d_.onTap();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& theme = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (const QColor ink = footerInk(*this, theme); ink.alpha() > 0) p.fillRect(rect(), ink);
        const int s = DrawerFooter::kIconSize;
        // In a tile 272 wide and 48 high the icon's left edge is at 272 - 16 - 24 = 232 and its
        // top at 12.
        const QRect icon(width() - DrawerFooter::kRowSide - s, (height() - s) / 2, s, s);  // the start: the right
        // An empty colour function is allowed and falls back to the primary colour.
        p.drawPixmap(icon, d_.icon(color_ ? color_(theme) : theme.colorScheme.primary, s));
        p.setFont(theme.textTheme.bodyMedium.font());
        p.setPen(theme.colorScheme.onSurface);
        // The label takes what the icon leaves: with the icon at 232 it starts at 16 and is 232 -
        // 16 - 16 = 200 wide, ending 16 short of the icon.
        drawPageText(p, QRect(DrawerFooter::kRowSide, 0, icon.left() - DrawerFooter::kRowGap - DrawerFooter::kRowSide, height()),
                     Qt::AlignVCenter | Qt::AlignRight, d_.label, layoutDirection());
    }

private:
    ShellDestination d_;
    DrawerFooter::ColorOf color_;
};

// The assistant banner: the image in an ink well with small rounded corners.
class ChatBanner : public PaintedButton {
public:
    ChatBanner() : renderer_(assetPath(QStringLiteral("assets/images/chat_gradient_button.svg"))) {
        setObjectName(QStringLiteral("drawer.footer.chatBanner"));
        setAccessibleName(shellChatDestination().label);
        // The destination is made anew for each click. Its action is always set by
        // shellChatDestination, so it is called without a test.
        connect(this, &QAbstractButton::clicked, this, [] { shellChatDestination().onTap(); });
        // The fixed vertical policy keeps the column from stretching the banner, and the
        // height-for-width flag lets its height follow the width it is given.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        const QSizeF natural = renderer_.defaultSize();
        // An image of 320 by 64 shown 272 wide gets a height of 54, the fraction being cut off. An
        // image that failed to load has no positive width; the test then avoids a bad division and
        // gives 48.
        return natural.width() > 0 ? int(w * natural.height() / natural.width()) : 48;
    }
    QSize sizeHint() const override { return {272, heightForWidth(272)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), DrawerFooter::kBannerRadius, DrawerFooter::kBannerRadius);
        // The clip gives the image its rounded corners; the ink below fills the same path, so it
        // does not spill past them.
        p.setClipPath(clip);
        renderer_.render(&p, QRectF(rect()));
        if (const QColor ink = footerInk(*this, AppTheme::of(this)); ink.alpha() > 0) p.fillPath(clip, ink);
    }

private:
    QSvgRenderer renderer_;
};

}  // namespace

QAbstractButton* DrawerFooter::tile(const ShellDestination& destination, ColorOf color) {
    // Made without a parent: the caller owns the tile until it is added to a widget's layout.
    return new FooterTile(destination, color);
}

DrawerFooter::DrawerFooter(ColorOf color, QString sliderSlug, QWidget* parent) : QWidget(parent), color_(std::move(color)) {
    setObjectName(QStringLiteral("drawerFooter"));
    auto* column = cardColumn(this, {0, 0, 0, 0}, 0);
    // The constructor's color argument has already been moved from, so the body must use color_.
    // It is copied here because each rebuild of the rows needs it again.
    column->addWidget(new SliderWidget(std::move(sliderSlug), color_));
    auto* divider = new Hairline(Qt::Horizontal, [](const ThemeData& t) { return t.colorScheme.outline; },
                                 Hairline::Look{.inset = QMarginsF(0, kDividerAbove, 0, kDividerBelow)});
    divider->setObjectName(QStringLiteral("drawer.footer.divider"));
    column->addWidget(divider);
    auto* rowsBox = new QWidget;
    rows_ = cardColumn(rowsBox, {0, 0, 0, 0}, 0);
    column->addWidget(rowsBox);
    auto* banner = new QWidget;
    auto* bannerBox = new QVBoxLayout(banner);
    bannerBox->setContentsMargins(kBannerGap, kBannerGap, kBannerGap, kBannerGap);
    bannerBox->addWidget(new ChatBanner);
    column->addWidget(banner);
    platform::ever(AuthState::isLoggedIn(), this, [this] { rebuildRows(); });
    rebuildRows();
}

void DrawerFooter::rebuildRows() {
    // Emptying the layout first keeps a rebuild from adding the rows a second time.
    clearLayout(rows_, DroppedWidgets::leftShown);
    rows_->addWidget(tile(shellAboutDestination(), color_));
    // The action captures the footer itself. That holds because the tile is a descendant of the
    // footer and is destroyed with it.
    rows_->addWidget(tile(shellSettingsDestination([this] { FluidDrawerHost::closeFrom(this); }), color_));
    // Signed out there are three rows, signed in two; the subscription in the constructor brings a
    // change of state here.
    if (!AuthState::isLoggedIn().peek()) rows_->addWidget(tile(shellSignInDestination(), color_));
}

}  // namespace app
