/*
 * Holds the formatting, painting and small controls that prayer views share. The paint helpers
 * draw on a painter the caller supplies, and the accent functions read the theme at the moment of
 * the call, so a colour that a widget has stored does not follow a later theme change.
 * PrayerTapTarget turns mouse, key and focus events into flags and hands them to its builder
 * through report(). PrayerRemaining passes the controller's time left to its builder: a change
 * signal or a Show event leads through following() to build(), which calls the builder only for a
 * new value.
 */
#include "app/presentation/prayer/widgets/prayer_widgets.h"

#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/prayer/prayer.open.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/utils/clock_text.h"
#include "app/presentation/prayer/controllers/prayer.controller.h"
#include "platform/accessibility/semantics.h"
#include "platform/registry/registry.h"
#include "platform/views/svg_icon.h"
#include "platform/views/ticker.h"

#include "platform/navigation/nav.h"

#include <QAccessible>
#include <QEvent>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QToolButton>

#include <algorithm>

namespace app {

namespace {

// The accents.
const QColor kAccentDark(0xFF9678FF);
const QColor kAccentLight(0xFF7A5AF8);
const QColor kAccentDeepDark(0xFF7A5AF8);
const QColor kAccentDeepLight(0xFF4A2FA8);

// The night band's gradient.
const QColor kNightTopRight(0xFF2E2452);
const QColor kNightBottomLeft(0xFF453596);

// The sub-header.
constexpr int kSubHeaderHeight = 56;
constexpr int kBackButtonSize = 40;
constexpr double kBackButtonRadius = 12;
constexpr int kBackIconSize = 20;
constexpr double kTintFillAlpha = 0.10;
constexpr double kTintBorderAlpha = 0.28;
constexpr double kRuleAlpha = 0.18;
constexpr int kSubHeaderPadding = 12;
// The card.
constexpr double kPrayerWidgetsCardRadius = 16;

// The square back button of the sub-header.
class BackSquare final : public QToolButton {
public:
    BackSquare(QColor accent, QWidget* parent) : QToolButton(parent), accent_(accent) {
        setFixedSize(kBackButtonSize, kBackButtonSize);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(QStringLiteral("رجوع"));
        setToolTip(QStringLiteral("رجوع"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A 1-pixel pen is centred on its path, so the half-pixel inset puts the border on the
        // outermost pixels: in the 40-pixel square the path runs from 0.5 to 39.5.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(withAlpha(accent_, hasFocus() ? 0.8 : kTintBorderAlpha), hasFocus() ? 2 : 1));
        p.setBrush(withAlpha(accent_, underMouse() ? kTintFillAlpha * 2 : kTintFillAlpha));
        p.drawRoundedRect(r, kBackButtonRadius, kBackButtonRadius);
        // The chevron points back in the reading direction.
        const QString icon = layoutDirection() == Qt::RightToLeft ? QStringLiteral("chevron-right") : QStringLiteral("chevron-left");
        // Centres the icon: (40 - 20) / 2 leaves 10 pixels on each side.
        const QRectF ir((width() - kBackIconSize) / 2.0, (height() - kBackIconSize) / 2.0, kBackIconSize, kBackIconSize);
        platform::SvgIcon::paint(p, assetPath(QStringLiteral("assets/icons/") + icon + QStringLiteral(".svg")), accent_, ir);
    }

private:
    QColor accent_;
};

}  // namespace

QString formatTime12(const std::optional<QString>& time) {
    if (!time) return QString();
    // A text that is no time of day is shown as it came, never as a made-up time.
    const std::optional<QTime> clock = prayerClockTime(*time);
    if (!clock) return *time;
    const int hour = clock->hour();
    // Midnight and noon both give 0 here and are shown as 12; 13 gives 1 and 23 gives 11.
    const int shown = hour % 12 == 0 ? 12 : hour % 12;
    // Only the minutes are padded, so 9:05 keeps a single hour digit. The suffix is chosen from
    // the 24-hour value, not from the shown one: 12:30 counts as afternoon although 00:30 also
    // shows 12.
    return QString::number(shown) + u':' + QStringLiteral("%1").arg(clock->minute(), 2, 10, QLatin1Char('0')) + u' ' +
           (hour >= 12 ? QStringLiteral("م") : QStringLiteral("ص"));
}

QString formatCountdown(std::chrono::milliseconds remaining) {
    // The cast drops the part of a second: 1999 ms counts as 1 second, and the last 999 ms already
    // read as zero.
    return clockHhMmSs(std::chrono::duration_cast<std::chrono::seconds>(remaining).count());
}

QString prayerIconPath(const QString& key) {
    const char* name = "moon";
    if (key == QLatin1String("Fajr")) name = "sun-moon";
    else if (key == QLatin1String("Sunrise")) name = "sunrise";
    else if (key == QLatin1String("Dhuhr")) name = "sun";
    else if (key == QLatin1String("Asr")) name = "sun-dim";
    else if (key == QLatin1String("Maghrib")) name = "sunset";
    return assetPath(QStringLiteral("assets/icons/") + QLatin1String(name) + QStringLiteral(".svg"));
}

QPixmap prayerIcon(const QString& key, const QColor& color, int size, qreal devicePixelRatio) {
    return platform::SvgIcon::pixmap(prayerIconPath(key), color, QSize(size, size), devicePixelRatio);
}

void paintPrayerIcon(QPainter& painter, const QString& key, const QColor& color, const QRectF& rect) {
    platform::SvgIcon::paint(painter, prayerIconPath(key), color, rect);
}

void paintNightBand(QPainter& p, const QRectF& band, double radius) {
    QPainterPath shape;
    shape.addRoundedRect(band, radius, radius);
    QLinearGradient g(band.topRight(), band.bottomLeft());
    g.setColorAt(0, kNightTopRight);
    g.setColorAt(1, kNightBottomLeft);
    // Intersecting keeps a clip the caller has already set; replacing it would let the band spill
    // outside that area.
    p.setClipPath(shape, Qt::IntersectClip);
    p.fillPath(shape, g);
}

// Renders the SVG once into an image of the exact pixel size, recolours it there and keeps the
// result for later calls. The cache is shared by all callers and has no lock, so calls must stay
// on one thread.
void paintTintedDrawing(QPainter& p, const QString& path, const QColor& color, const QRectF& rect) {
    if (rect.isEmpty()) return;
    // The picture is made in device pixels to stay sharp: a 24 by 24 rectangle at ratio 2 gives a
    // 48 by 48 image. The ratio set on the image below makes it cover 24 by 24 again when drawn.
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (rect.size() * dpr).toSize();
    // A few pictures at a few sizes: kept, as the countdown repaints the card every second.
    static QHash<QString, QImage> cache;
    // HexArgb includes the alpha, so two opacities of the same colour get separate entries.
    const QString key = QStringLiteral("%1|%2|%3x%4").arg(path, color.name(QColor::HexArgb)).arg(pixels.width()).arg(pixels.height());
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        QSvgRenderer svg(path);
        // A drawing that cannot be loaded paints nothing and is not cached, so the next call tries
        // the file again.
        if (!svg.isValid()) return;
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the image is put in the cache, so its
            // drawing is finished by then.
            QPainter ip(&image);
            ip.setRenderHint(QPainter::Antialiasing);
            svg.render(&ip, QRectF(QPointF(), QSizeF(pixels)));
            // SourceIn takes the colour from the fill and multiplies its alpha by what is already
            // in the image. An edge pixel covered by half gets the tint at half strength, which
            // keeps the smooth outline; empty pixels stay empty.
            ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
            ip.fillRect(image.rect(), color);
        }
        image.setDevicePixelRatio(dpr);
        // The limit is tested before inserting, so the cache grows to 33 pictures and the next new
        // one starts it afresh. Clearing invalidates iterators, which is why `it` is taken from
        // the insert that follows.
        if (cache.size() > 32) cache.clear();
        it = cache.insert(key, image);
    }
    p.drawImage(rect.topLeft(), *it);
}

// Gives every digit the width of the widest one and draws the characters one by one from left to
// right. With 9-pixel cells and a 4-pixel colon, "03:07" is 40 wide whatever its digits. Since
// each character is drawn alone, letters that must join, or text that needs right-to-left
// ordering, do not belong here.
void drawTabularText(QPainter& p, const QString& text, const QRectF& r, Qt::Alignment align, std::optional<double> baseline) {
    const QFontMetricsF m(p.font());
    double cell = 0;
    for (char c = '0'; c <= '9'; ++c) cell = std::max(cell, m.horizontalAdvance(QChar(c)));
    auto advance = [&](QChar c) { return c.isDigit() ? cell : m.horizontalAdvance(c); };
    double total = 0;
    for (QChar c : text) total += advance(c);
    // Without a left or right flag the text is centred: 40 pixels of text in a rectangle from 0 to
    // 100 start at 30.
    double x = align & Qt::AlignLeft ? r.left() : align & Qt::AlignRight ? r.right() - total : r.center().x() - total / 2;
    // Centres the line's box rather than its baseline: with an ascent of 12 and a descent of 4 the
    // baseline lies 4 below the middle, and the box reaches 8 to either side.
    const double y = baseline ? *baseline : r.center().y() + (m.ascent() - m.descent()) / 2;
    for (QChar c : text) {
        const double w = advance(c);
        // A digit narrower than its cell is centred in it: one 7 wide in a cell of 9 starts 1
        // pixel in. Other characters fill their own advance, so their offset is 0.
        p.drawText(QPointF(x + (w - m.horizontalAdvance(c)) / 2, y), QString(c));
        x += w;
    }
}

QColor prayerAccent() { return AppTheme::instance().current().isDark() ? kAccentDark : kAccentLight; }
QColor prayerAccentDeep() { return AppTheme::instance().current().isDark() ? kAccentDeepDark : kAccentDeepLight; }
QColor prayerAccent(const QWidget* place) { return prayerAccent(AppTheme::of(place)); }
QColor prayerAccent(const ThemeData& theme) { return theme.isDark() ? kAccentDark : kAccentLight; }
QColor prayerAccentDeep(const QWidget* place) { return AppTheme::of(place).isDark() ? kAccentDeepDark : kAccentDeepLight; }

// ---- PrayerSubHeader, PrayerCard ---------------------------------------------------------------

QWidget* makePrayerSubHeader(QString title, QColor accent, QWidget* trailing, QWidget* parent) {
    return new PrayerSubHeader(std::move(title), accent, trailing, parent);
}

PrayerSubHeader::PrayerSubHeader(QString title, QColor accent, QWidget* trailing, QWidget* parent)
    : QWidget(parent), accent_(accent) {
    setFixedHeight(kSubHeaderHeight);
    auto* row = cardRow(this, QMargins(kSubHeaderPadding, 0, kSubHeaderPadding, 0));
    auto* back = new BackSquare(accent, this);
    back_ = back;
    connect(back, &QToolButton::clicked, this, [this] {
        // Closing the route that holds this header comes first; maybePop runs only if closeRouteOf
        // reports false. Without a Nav instance the click does nothing.
        if (auto* nav = platform::Nav::tryInstance(); nav && !nav->closeRouteOf(this)) nav->maybePop();
    });
    auto* label = new QLabel(std::move(title), this);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setBold(true);
    f.setPixelSize(18);
    label->setFont(f);
    setTextTone(label, TextTone::onSurface);
    // The slot is added even when there is no trailing widget. It balances the back button;
    // without it the title would be centred in an uneven space and sit off the middle.
    auto* slot = new QWidget(this);
    slot->setFixedSize(kBackButtonSize, kBackButtonSize);
    if (trailing) {
        auto* l = cardRow(slot, {});
        l->addWidget(trailing);
    }
    row->addWidget(back);
    row->addWidget(label, 1);
    row->addWidget(slot);
}

void PrayerSubHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The rule takes the bottom pixel row, y = 55 at the fixed height of 56.
    p.fillRect(QRectF(0, height() - 1, width(), 1), withAlpha(accent_, kRuleAlpha));
}

PrayerCard::PrayerCard(QWidget* child, QMargins padding, QWidget* parent)
    : RoleSurface({.radius = kPrayerWidgetsCardRadius, .fill = &RoleSurface::surface, .border = &RoleSurface::outline}, parent) {
    auto* l = cardRow(this, padding);
    if (child) l->addWidget(child);
}

// ---- PrayerTapTarget ----------------------------------------------------------------------------

PrayerTapTarget::PrayerTapTarget(Options options, Builder builder, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), builder_(std::move(builder)) {
    setAttribute(Qt::WA_Hover);
    platform::routeKeyPresses(this);
    // Decided once: after construction only `selected` changes in the options, so a target built
    // without onTap stays disabled for life.
    if (isTargetEnabled()) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    } else {
        setFocusPolicy(Qt::NoFocus);
    }
    // A button, enabled with an action, selected when the owner says so.
    platform::Semantics sem = platform::Semantics::button([this] {
        // The semantic action runs onTap, as a click does, and not onActivate, which belongs to
        // the keyboard path.
        if (isTargetEnabled()) options_.onTap();
    });
    sem.enabled = [this] { return isTargetEnabled(); };
    // The state is declared only if the options hold a value now, so a target that may be selected
    // later should start with false rather than with nothing. The value itself is read afresh at
    // each query.
    if (options_.selected) sem.selected = [this] { return options_.selected.value_or(false); };
    platform::declareSemantics(this, std::move(sem));
    // Gives the builder its first state, both flags false. It runs inside the constructor, so the
    // builder must not rely on a pointer that the caller assigns from this `new`.
    report();
}

bool PrayerTapTarget::isActivationKey(int key) { return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter; }

void PrayerTapTarget::setSelected(std::optional<bool> selected) {
    // The optionals are compared, so going from no value to false also counts as a change.
    const bool changed = selected != options_.selected;
    options_.selected = selected;
    if (changed) platform::announceStateChange(this);
}

void PrayerTapTarget::activate() {
    if (!isTargetEnabled()) return;
    if (options_.onActivate) options_.onActivate();
    else options_.onTap();
}

void PrayerTapTarget::keyPressEvent(QKeyEvent* event) {
    if (isTargetEnabled() && isActivationKey(event->key())) {
        // A held key repeats presses: only the first one acts.
        if (!event->isAutoRepeat()) platform::runKeyPress(this, [this] { activate(); });
        // Repeats are accepted as well; otherwise a held key would travel on to the parent widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PrayerTapTarget::keyReleaseEvent(QKeyEvent* event) {
    // The release is swallowed because its press was handled here; the base class would let it
    // pass to the parent.
    if (isTargetEnabled() && isActivationKey(event->key())) return event->accept();
    QWidget::keyReleaseEvent(event);
}

void PrayerTapTarget::mousePressEvent(QMouseEvent* event) {
    // When the press is not taken, the base class leaves it to the parent widget, and pressed_
    // stays false so the release is not treated as a tap either.
    if (isTargetEnabled() && options_.handlesTap && event->button() == Qt::LeftButton) {
        pressed_ = true;
        return event->accept();
    }
    QWidget::mousePressEvent(event);
}

void PrayerTapTarget::mouseReleaseEvent(QMouseEvent* event) {
    if (pressed_ && event->button() == Qt::LeftButton) {
        pressed_ = false;
        // The position is in the widget's own coordinates. Dragging out before letting go cancels
        // the tap: in a target 100 wide, a release at x = 120 does nothing.
        if (rect().contains(event->position().toPoint()) && isTargetEnabled()) options_.onTap();
        return event->accept();
    }
    QWidget::mouseReleaseEvent(event);
}

void PrayerTapTarget::enterEvent(QEnterEvent* event) {
    // The raw flag is kept even while the target is disabled; hovered() masks it for the builder.
    hovered_ = true;
    report();
    QWidget::enterEvent(event);
}

void PrayerTapTarget::leaveEvent(QEvent* event) {
    hovered_ = false;
    report();
    QWidget::leaveEvent(event);
}

void PrayerTapTarget::focusInEvent(QFocusEvent* event) {
    focused_ = true;
    report();
    QWidget::focusInEvent(event);
}

void PrayerTapTarget::focusOutEvent(QFocusEvent* event) {
    focused_ = false;
    report();
    QWidget::focusOutEvent(event);
}

void PrayerTapTarget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Focus is taken at the first show only, so a page that is hidden and shown again does not
    // pull it back from where the user left it.
    if (options_.autofocus && !autofocusDone_ && isTargetEnabled()) {
        autofocusDone_ = true;
        setFocus(Qt::OtherFocusReason);
    }
}

void PrayerTapTarget::report() {
    if (builder_) builder_(hovered(), focused());
    update();
}

// ---- PrayerRemaining ----------------------------------------------------------------------------

PrayerRemaining::PrayerRemaining(QWidget* place, Builder builder, std::optional<std::chrono::milliseconds> frozen)
    : QObject(place), place_(place), builder_(std::move(builder)), frozen_(frozen) {
    // A frozen value returns before any connection or event filter exists, so nothing can call the
    // builder again.
    if (frozen_) {
        value_ = *frozen_;
        if (builder_) builder_(value_);
        return;
    }
    // Without a controller the builder starts with zero and no signal is connected. One registered
    // later is then noticed only when the place is shown, as build() looks it up again.
    if (auto* controller = platform::tryFind<PrayerController>()) {
        value_ = controller->remaining.peek();
        connect(&controller->remaining, &platform::RxBase::changed, this, [this] {
            if (following()) build();
        });
    }
    if (builder_) builder_(value_);
    if (place_) place_->installEventFilter(this);
}

bool PrayerRemaining::following() const {
    return !frozen_ && place_ && place_->isVisible() && !platform::Ticker::isMuted(place_);
}

void PrayerRemaining::build() {
    auto* controller = platform::tryFind<PrayerController>();
    if (!controller) return;
    const std::chrono::milliseconds now = controller->remaining.peek();
    // A Show event with an unchanged value ends here and spares the view a rebuild.
    if (now == value_) return;
    value_ = now;
    if (builder_) builder_(value_);
}

bool PrayerRemaining::eventFilter(QObject* watched, QEvent* event) {
    // Qt marks a widget visible before it sends Show, so following() can already be true here.
    // This catches up on changes skipped while the place was hidden. The event is not consumed, so
    // the place still handles it.
    if (watched == place_ && event->type() == QEvent::Show && following()) build();
    return QObject::eventFilter(watched, event);
}

}  // namespace app
