/*
 * Supplies the frame, text label and painted buttons from which the prayer tool pages are put
 * together. The buttons keep their look in members and draw it in paintEvent, with hover and focus
 * read at that moment, while taps go through the shared ToolTapButton base. ToolText instead bakes
 * its colour into a style sheet and so has to rebuild it when the theme changes. PrayerToolPage
 * stacks a header and one replaceable body, and pushToolPage hands a page's name and screen
 * factory to the navigator.
 */
#include "app/presentation/prayer/widgets/prayer_tool_parts.h"

#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/prayer/widgets/prayer_widgets.h"
#include "platform/navigation/nav.h"
#include "platform/views/css_color.h"
#include "platform/views/svg_icon.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

// Round buttons.
constexpr double kRoundIconFraction = 0.42;
constexpr double kRoundBorderWidth = 1.5;
// Alpha of the hover tint inside an outlined button only; filled buttons brighten through
// lighter(108) instead.
constexpr double kHoverLighten = 0.08;
// Pill buttons.
constexpr int kPrayerToolPartsPillHeight = 40;
constexpr int kPrayerToolPartsPillPadding = 18;
constexpr double kPrayerToolPartsPillTextSize = 14;
constexpr double kPillBorderWidth = 1.2;
constexpr double kFocusBorderWidth = 2;

}  // namespace

// Replaces the colour's own alpha rather than multiplying it. Values outside 0 to 1 are clamped to
// the range that setAlphaF accepts.
QColor withAlphaF(QColor color, double alpha) {
    color.setAlphaF(std::clamp(alpha, 0.0, 1.0));
    return color;
}

// Starts from the widget's font, so the family is kept. Pixel sizes are whole numbers, so the size
// is rounded and must come to at least 1.
QFont toolFont(const QWidget* w, double size, int weight) {
    QFont f = w->font();
    f.setPixelSize(int(std::round(size)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// The mark has no width but counts as a strong right-to-left character. An empty text comes back
// as the mark alone and is then no longer empty.
QString readingOrder(const QWidget* w, const QString& text) {
    return w->layoutDirection() == Qt::RightToLeft ? QChar(0x200F) + text : text;
}

// ---- PrayerToolPage ------------------------------------------------------------------------------

PrayerToolPage::PrayerToolPage(QString title, QColor accent, QWidget* trailing, QWidget* parent)
    : QWidget(parent) {
    // The page reads right to left whatever the application's direction is, and child widgets
    // inherit this unless they set their own.
    setLayoutDirection(Qt::RightToLeft);
    header_ = new PrayerSubHeader(std::move(title), accent, trailing, this);
    // Qt no longer clears the background before painting, so paintEvent has to cover the whole
    // rect.
    setAttribute(Qt::WA_OpaquePaintEvent);
    layout_ = cardColumn(this, {0, 0, 0, 0}, 0);
    layout_->addWidget(header_);
    onThemeChanged(this);
}

// Swaps the part below the header. The layout gives the new body this page as its parent; null
// leaves the header alone.
void PrayerToolPage::setBody(QWidget* body) {
    if (body_) {
        // Deleted later: the old body may be running the event that replaced it.
        layout_->removeWidget(body_);
        // Once out of the layout the old body would still be drawn at its last place until the
        // event loop deletes it.
        body_->hide();
        body_->deleteLater();
    }
    body_ = body;
    if (body_) layout_->addWidget(body_, 1);
}

void PrayerToolPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::of(this).appColors.surfaceSoft);
}

// ---- ToolText ------------------------------------------------------------------------------------

ToolText::ToolText(const QString& text, double size, int weight, ColorOf color, QWidget* parent)
    : QLabel(text, parent), color_(std::move(color)) {
    setFont(toolFont(this, size, weight));
    // Text that looks like markup is shown as written.
    setTextFormat(Qt::PlainText);
    applyTheme();
    onThemeChanged(this, [this] { applyTheme(); });
}

void ToolText::setColorOf(ColorOf color) {
    color_ = std::move(color);
    applyTheme();
}

// An unset colour function must not be called, as an empty std::function throws, so the on-surface
// colour stands in.
void ToolText::applyTheme() {
    const ThemeData& t = AppTheme::of(this);
    const QColor c = color_ ? color_(t) : t.colorScheme.onSurface;
    setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(platform::cssColor(c)));
}

// ---- ToolTapButton -------------------------------------------------------------------------------

ToolTapButton::ToolTapButton(std::function<void()> onTap, QWidget* parent) : ActionTapWidget(std::move(onTap), parent) {
    setAttribute(Qt::WA_Hover);
}

// ---- ToolRoundButton -----------------------------------------------------------------------------

ToolRoundButton::ToolRoundButton(QString icon, int size, std::function<void()> onTap, QWidget* parent)
    : ToolTapButton(std::move(onTap), parent), icon_(std::move(icon)) {
    setFixedSize(size, size);
}

void ToolRoundButton::setIcon(QString icon) {
    icon_ = std::move(icon);
    update();
}

void ToolRoundButton::setFill(QColor fill, QColor iconColor) {
    fill_ = fill;
    iconColor_ = iconColor;
    update();
}

void ToolRoundButton::setOutlined(bool outlined) {
    outlined_ = outlined;
    update();
}

void ToolRoundButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the widest pen, 2 pixels, inside the widget.
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const bool hover = underMouse();
    // In outlined mode fill_ colours the line and, on hover, a faint tint; focus only thickens the
    // line. A filled button shows focus as an on-surface ring.
    if (outlined_) {
        p.setPen(QPen(fill_, hasFocus() ? kFocusBorderWidth : kRoundBorderWidth));
        p.setBrush(withAlphaF(fill_, hover ? kHoverLighten : 0));
    } else {
        p.setPen(hasFocus() ? QPen(AppTheme::of(this).colorScheme.onSurface, kFocusBorderWidth) : Qt::NoPen);
        p.setBrush(hover ? fill_.lighter(108) : fill_);
    }
    p.drawEllipse(r);
    // A 48 pixel button gets an icon of about 20 pixels, centred.
    const double s = width() * kRoundIconFraction;
    platform::SvgIcon::paint(p, assetPath(QStringLiteral("assets/icons/") + icon_ + QStringLiteral(".svg")), iconColor_,
                             QRectF((width() - s) / 2, (height() - s) / 2, s, s));
}

// ---- ToolPillButton ----------------------------------------------------------------------------------

ToolPillButton::ToolPillButton(QString text, QColor color, bool filled, std::function<void()> onTap, QWidget* parent)
    : ToolTapButton(std::move(onTap), parent), text_(std::move(text)), color_(color), filled_(filled) {
    // Set before any measuring, because sizeHint reads this font to find the text's width.
    setFont(toolFont(this, kPrayerToolPartsPillTextSize, 600));
    setAccessibleName(text_);
    setFixedHeight(kPrayerToolPartsPillHeight);
    onThemeChanged(this);
}

QSize ToolPillButton::sizeHint() const {
    // Rounding up keeps a fraction of a pixel from cutting the text: an advance of 60.3 gives 61
    // plus 36 of padding, 97 in all.
    return {int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text_))) + 2 * kPrayerToolPartsPillPadding, kPrayerToolPartsPillHeight};
}

void ToolPillButton::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Half the inset height, 19 for a 40 pixel button, makes both ends full half circles.
    const double radius = r.height() / 2;
    const bool hover = underMouse();
    if (filled_) {
        p.setPen(hasFocus() ? QPen(t.colorScheme.onSurface, kFocusBorderWidth) : Qt::NoPen);
        p.setBrush(hover ? color_.lighter(108) : color_);
    } else {
        p.setPen(QPen(hasFocus() ? color_ : withAlphaF(color_, 0.55), hasFocus() ? kFocusBorderWidth : kPillBorderWidth));
        p.setBrush(withAlphaF(color_, hover ? 0.12 : 0.04));
    }
    p.drawRoundedRect(r, radius, radius);
    p.setPen(filled_ ? QColor(Qt::white) : color_);
    drawPageText(p, r, Qt::AlignCenter, text_, layoutDirection());
}

// Without a navigator the call does nothing. Otherwise the factory is moved into the page and not
// run here.
void pushToolPage(const QString& name, std::function<QWidget*()> screen) {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) return;
    platform::Page page;
    page.name = name;
    page.screen = std::move(screen);
    nav->pushPage(std::move(page));
}

}  // namespace app
