/*
 * Builds the small pieces several pages share: loading skeletons, a hero header, chips, a
 * work-in-progress badge, a theme switch, a figure card and the sign-in prompts. Those that paint
 * themselves read the theme inside paintEvent(), and onThemeChanged() refreshes them where colours
 * or sizes depend on it. The sign-in parts all go through AuthState, which hides whether a flag
 * has been bound from elsewhere; AuthWall swaps its content on that flag, and both the wall and
 * the dialog open the same sign-in route.
 */
#include "app/infrastructure/widgets/shared_controls.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/accessibility/semantics.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/views/ticker.h"
#include "platform/views/svg_icon.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app {


// --- skeletons --------------------------------------------------------------------------------

SkeletonPulse::SkeletonPulse(QWidget* child, double minOpacity, double maxOpacity, int durationMs, QWidget* parent)
    : QWidget(parent),
      minOpacity_(minOpacity),
      maxOpacity_(maxOpacity),
      durationMs_(std::max(1, durationMs)),
      ticker_(new platform::Ticker(this)) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (child) l->addWidget(child);
    // The opacity is applied to the whole widget, so the bones placed inside it fade together and
    // need no animation of their own.
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(minOpacity);
    setGraphicsEffect(effect);
    // The constructor keeps the duration at 1 or more, so the remainder and the division below
    // never meet a zero. The effect is the connection's context, so ticks stop reaching the lambda
    // once it is destroyed.
    connect(ticker_, &platform::Ticker::tick, effect, [this, effect](qint64 ms) {
        // Forward then back, evenly: one cycle is twice the duration.
        const double phase = double(ms % (2 * durationMs_)) / durationMs_;
        // Folds the second half of the cycle back down. With a duration of 1000 ms, a tick at 1500
        // gives phase 1.5 and up 0.5, halfway between the two opacities on the way back.
        const double up = phase <= 1 ? phase : 2 - phase;
        effect->setOpacity(minOpacity_ + (maxOpacity_ - minOpacity_) * up);
    });
}

void SkeletonPulse::showEvent(QShowEvent*) {
    // Each showing pulses from the low end.
    if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect())) e->setOpacity(minOpacity_);
    ticker_->start();
}
// A hidden skeleton does not tick, so one left in a page after loading costs no repaints.
void SkeletonPulse::hideEvent(QHideEvent*) { ticker_->stop(); }

// Reads the live effect rather than a stored number, and answers fully opaque if the widget no
// longer carries an opacity effect.
double SkeletonPulse::opacity() const {
    auto* e = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    return e ? e->opacity() : 1.0;
}

SkeletonBone::SkeletonBone(std::optional<double> width, double height, double radius, std::optional<QColor> color,
                           QWidget* parent)
    : QWidget(parent), width_(width), height_(height), radius_(radius), color_(color) {
    // Without a width the bone stretches to fill its row, as a line of text would; with one it is
    // fixed both ways.
    setSizePolicy(width_ ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (width_) setFixedWidth(int(*width_));
    setFixedHeight(int(height_));
    onThemeChanged(this);
}

QSize SkeletonBone::sizeHint() const { return {int(width_.value_or(0)), int(height_)}; }

void SkeletonBone::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color_ ? *color_ : withAlpha(AppTheme::of(this).colorScheme.onSurface, 0.12));
    p.drawRoundedRect(rect(), radius_, radius_);
}

// Mimics a list row: two text lines at the leading side and a round mark at the end. The card
// comes back without a parent, so the caller must put it into a layout or delete it.
QWidget* skeletonRowCard() {
    auto* card = new QFrame;
    card->setObjectName("skeletonRowCard");
    card->setProperty("role", "skeletonRow");
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    auto* col = new QVBoxLayout;
    col->setSpacing(8);
    // The alignment keeps the bone at the side where reading starts, so it lands on the right in a
    // right-to-left layout.
    col->addWidget(new SkeletonBone(150, 15, 7), 0, Qt::AlignLeading);
    col->addWidget(new SkeletonBone(96, 11, 7), 0, Qt::AlignLeading);
    row->addLayout(col, 1);
    row->addSpacing(12);
    // A radius of 17 on a 34 pixel square makes a full circle.
    row->addWidget(new SkeletonBone(34, 34, 17));
    return card;
}

// --- FeatureHero ------------------------------------------------------------------------------

FeatureHero::FeatureHero(QWidget* child, QList<QColor> colors, double circleOpacity, QWidget* parent)
    : QWidget(parent), colors_(std::move(colors)), circleOpacity_(circleOpacity) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(20, 8, 20, 18);  // the system's top inset is 0 on desktop
    if (child) l->addWidget(child);
}

void FeatureHero::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The circles drawn later reach past the edges on purpose; the clip cuts them at the box.
    p.setClipRect(rect());
    QLinearGradient g(rect().topRight(), rect().bottomLeft());
    // Spreads the colours evenly: three of them land at 0, 0.5 and 1. A single colour is put at 0
    // separately, because the division would be 0 by 0.
    for (int i = 0; i < colors_.size(); ++i) g.setColorAt(colors_.size() == 1 ? 0 : double(i) / (colors_.size() - 1), colors_[i]);
    p.fillRect(rect(), g);
    p.setPen(Qt::NoPen);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double w = width(), h = height();
    auto circle = [&](double x, double y, double d, double a) {
        // The smaller circles ask for slightly less than the given opacity, so a value under 0.02
        // would turn negative without this floor.
        p.setBrush(withAlpha(Qt::white, std::max(0.0, a)));
        p.drawEllipse(QRectF(x, y, d, d));
    };
    // Hangs 30 pixels past the right edge and 40 above the top. This circle and the last one stay
    // on the right in both directions; only the middle one changes sides.
    circle(w + 30 - 160, -40, 160, circleOpacity_);
    // Ten pixels in from the left, or from the right in a right-to-left layout: at a width of 400
    // the 100 pixel circle then starts at 290.
    const double startX = rtl ? w - 10 - 100 : 10;
    circle(startX, h + 24 - 100, 100, circleOpacity_ - 0.01);
    circle(w - 90 - 60, 54, 60, circleOpacity_ - 0.02);
}

// --- AppChip ----------------------------------------------------------------------------------

AppChip::AppChip(Options o, QWidget* parent) : QWidget(parent), o_(std::move(o)) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A chip with an action is a button (selected when marked); one without is a text to read.
    const auto name = [this] { return o_.count ? shownLabel() + QLatin1Char(' ') + *o_.count : shownLabel(); };
    // The label, the count and the selected state are handed over as functions, so they are worked
    // out from the options when asked for and not frozen here.
    if (o_.onTap) {
        platform::declareSemantics(this, platform::Semantics::choice(
                                             QAccessible::Button, [this] { return o_.selected; },
                                             [this] {
                                                 if (o_.onTap) o_.onTap();
                                             },
                                             name));
    } else {
        platform::Semantics text;
        text.role = QAccessible::StaticText;
        text.name = name;
        platform::declareSemantics(this, std::move(text));
    }
    // The theme sets the chip's font and so its width, which means a theme change has to trigger a
    // new layout as well as a repaint.
    onThemeChanged(this, [this] { updateGeometry(); });
}

// Works on its own copy of the label: it drops the small high meem (U+06E2) and turns the small
// yeh (U+06E6) into the ordinary letter yeh (U+064A).
QString AppChip::cleanLabel(QString label) {
    label.remove(QChar(0x06E2));
    label.replace(QChar(0x06E6), QChar(0x064A));
    return label;
}

// Large wins over the Quran font here, while chipStyle() decides the other way round: a chip with
// both is 30 high and uses the Quran style at size 16.
int AppChip::chipHeight() const { return o_.large ? 30 : o_.quranFont ? 26 : 22; }

namespace {
TextStyle chipStyle(const ThemeData& t, bool quranFont, bool large) {
    if (quranFont) return t.appTextStyles.quranText.withSize(16).withHeight(1.0);
    TextStyle s = t.textTheme.bodySmall;
    if (large) s.size = 14;
    return s;
}
}  // namespace

// The widths must agree with those in paintChip(). A 40 pixel label with a normal count takes 12 +
// 40 + 6 + 20 = 78, and without a count 12 + 40 + 12 = 64.
QSize AppChip::sizeHint() const {
    const ThemeData& t = AppTheme::of(this);
    const QFontMetrics fm(chipStyle(t, o_.quranFont, o_.large).font());
    int w = 12 + fm.horizontalAdvance(shownLabel());
    w += o_.count ? 6 + (o_.large ? 30 : 20) : 12;
    return {w, chipHeight()};
}

// A chip is drawn once per look and size into a picture shared by every chip like it: a list of
// chips repainted would fill each outline and shape each label again.
void AppChip::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const ColorScheme& s = t.colorScheme;
    const qreal dpr = devicePixelRatioF();
    // The key has to hold everything paintChip() reads: text, size, pixel ratio, direction, state,
    // fonts and colours. An input added there but not here would let a chip show another one's
    // picture.
    QStringList parts{shownLabel(), o_.count.value_or(QStringLiteral("-")), QString::number(width()), QString::number(height()),
                      QString::number(dpr), QString::number(int(layoutDirection())), QString::number(int(o_.selected)),
                      QString::number(int(o_.quranFont)), QString::number(int(o_.large)),
                      chipStyle(t, o_.quranFont, o_.large).font().key(), t.textTheme.labelSmall.font().key()};
    for (const std::optional<QColor>& c : {o_.color, o_.selectedColor, o_.textColor, o_.selectedTextColor, o_.border})
        parts << (c ? QString::number(c->rgba(), 16) : QStringLiteral("-"));
    // The theme's colours are part of the key too, so a theme change leads to new pictures instead
    // of old ones.
    for (const QColor& c : {s.primary, s.onPrimary, s.outline, s.outlineVariant, t.appColors.frost, t.appColors.primarySurface})
        parts << QString::number(c.rgba(), 16);
    const QString key = QStringLiteral("appChip|") + parts.join(QLatin1Char('|'));
    QPixmap picture;
    // The cache may drop entries at any time, so a miss is normal and simply draws the picture
    // again.
    if (!QPixmapCache::find(key, &picture)) {
        // The picture is sized in device pixels: a 100 by 22 chip at a ratio of 1.5 needs 150 by
        // 33. Setting the ratio lets paintChip() go on working in widget units.
        picture = QPixmap((QSizeF(size()) * dpr).toSize());
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        paintChip(p);
        // Painting has to be finished before the picture is shared with the cache.
        p.end();
        QPixmapCache::insert(key, picture);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, picture);
}

void AppChip::paintChip(QPainter& p) const {
    const ThemeData& t = AppTheme::of(this);
    const ColorScheme& s = t.colorScheme;
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the 1 pixel border falls on whole pixels and is not cut off at the edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Low chips become pills: a height of 22 leaves 21 after the inset and a radius of 10.5. The
    // limit of 16 matters only for taller ones.
    const double radius = std::min(16.0, r.height() / 2);
    QColor fill, border, text;
    // The selected look has no border colour of its own: it reuses the fill, so the chip keeps the
    // same outline and size in both states.
    if (o_.selected) {
        fill = o_.selectedColor.value_or(s.primary);
        border = fill;
        text = o_.selectedTextColor.value_or(s.onPrimary);
    } else {
        fill = o_.color.value_or(Qt::transparent);
        border = o_.border.value_or(s.outline);
        text = o_.textColor.value_or(s.outlineVariant);
    }
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int badge = o_.count ? (o_.large ? 30 : 20) : 0;
    // Takes back the paddings that sizeHint() added: a 78 wide chip with a normal count leaves 78
    // - 12 - 26 = 40 for the label.
    const int textW = width() - 12 - (o_.count ? 6 + badge : 12);
    QRectF textRect(rtl ? width() - 12 - textW : 12, 0, textW, height());
    p.setFont(chipStyle(t, o_.quranFont, o_.large).font());
    p.setPen(text);
    drawPageText(p, textRect, Qt::AlignCenter, shownLabel(), layoutDirection());
    if (o_.count) {
        // The badge sits flush with the end of the chip, which is the left edge in a right-to-left
        // layout.
        const double x = rtl ? 0 : width() - badge;
        const QRectF disc(x, (height() - badge) / 2.0, badge, badge);
        p.setPen(Qt::NoPen);
        p.setBrush(o_.selected ? t.appColors.frost : t.appColors.primarySurface);
        p.drawEllipse(disc);
        TextStyle ls = t.textTheme.labelSmall;
        QFont f = ls.font();
        // Shrinks down to size 6 to fit on one line.
        for (int px = int(ls.size); px > 6; --px) {
            f.setPixelSize(px);
            if (QFontMetrics(f).horizontalAdvance(*o_.count) <= badge - 4) break;
        }
        p.setFont(f);
        p.setPen(s.primary);
        drawPageText(p, disc, Qt::AlignCenter, *o_.count, layoutDirection());
    }
}

void AppChip::mouseReleaseEvent(QMouseEvent* e) {
    // Only a release inside the chip counts, so sliding off before letting go cancels the tap.
    if (rect().contains(e->position().toPoint()) && o_.onTap) o_.onTap();
}

// --- WipBadgeWidget ---------------------------------------------------------------------------

WipBadgeWidget::WipBadgeWidget(std::optional<QString> message, QList<QWidget*> actions, QWidget* parent)
    : QWidget(parent), message_(message.value_or(QStringLiteral("عمل قيد الإنجاز"))) {
    const ThemeData& t = AppTheme::of(this);
    auto* outer = new QVBoxLayout(this);
    // The 8 pixels on top belong to the widget but not to the box, which is why paintEvent()
    // outlines the box's geometry and not its own rectangle.
    outer->setContentsMargins(0, 8, 0, 0);
    box_ = new QWidget;
    auto* col = cardColumn(box_, QMargins(16, 8, 16, 8));
    col->addLayout(titledRow(new AppIcon("badge-info", 20, [](const ThemeData& t) { return t.colorScheme.outlineVariant; }),
                             textLabel(message_, t.textTheme.bodySmall, TextTone::outlineVariant), 16));
    if (!actions.isEmpty()) {
        auto* ar = new QHBoxLayout;
        ar->addStretch(1);
        // Adding the actions to the layout makes them children of the box, so the badge owns them
        // from here on.
        for (QWidget* a : actions) ar->addWidget(a);
        col->addLayout(ar);
    }
    outer->addWidget(box_);
    onThemeChanged(this);
}

void WipBadgeWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ov = AppTheme::of(this).colorScheme.outlineVariant;
    // Moves in by 0.7, half the 1.4 pen, so the dashes stay inside the box.
    const QRectF r = QRectF(box_->geometry()).adjusted(0.7, 0.7, -0.7, -0.7);
    QPainterPath path;
    path.addRoundedRect(r, 8, 8);
    p.fillPath(path, withAlpha(ov, 0.08));
    // Dashes of 5 with gaps of 3 along the outline.
    QPen pen(ov, 1.4);
    // Qt measures dashes in pen widths, hence the division: 5 / 1.4 is about 3.57 widths, which
    // comes out as 5 pixels.
    pen.setDashPattern({5 / 1.4, 3 / 1.4});
    p.strokePath(path, pen);
}

// --- ThemeModeButton --------------------------------------------------------------------------

ThemeModeButton::ThemeModeButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setToolTip(QStringLiteral("تغيير نمط الألوان"));
    setIconSize({24, 24});
    setCursor(Qt::PointingHandCursor);
    setProperty("variant", "icon");
    connect(this, &QToolButton::clicked, this, [] {
        auto& theme = AppTheme::instance();
        // Light goes to dark, and both dark and system go to light, so a press never leads back to
        // following the system.
        theme.requestMode(theme.mode.peek() == ThemeMode::light ? ThemeMode::dark : ThemeMode::light);
    });
    // Both hooks are needed: the mode picks the icon, while the theme supplies the icon's colour
    // in all but the light mode.
    platform::ever(AppTheme::instance().mode, this, [this] { refresh(); });
    onThemeChanged(this, [this] { refresh(); });
    refresh();
}

void ThemeModeButton::refresh() {
    const ColorScheme& s = AppTheme::of(this).colorScheme;
    // The starting icon and colour stand for the system mode; light replaces both, dark only the
    // icon.
    QString icon = QStringLiteral("sun-moon");
    QColor color = s.onSurfaceVariant;
    switch (AppTheme::instance().mode.peek()) {
    case ThemeMode::light: icon = QStringLiteral("sun"); color = argb(0xFFFFCC00); break;
    case ThemeMode::dark: icon = QStringLiteral("moon"); break;
    case ThemeMode::system: break;
    }
    setIcon(platform::SvgIcon::icon(assetPath("assets/icons/" + icon + ".svg"), color));
    // The chosen name is kept as a property because the finished icon no longer tells which file
    // it came from.
    setProperty("iconName", icon);
}

// --- StatsDataCard ----------------------------------------------------------------------------

StatsDataCard::StatsDataCard(QString value, QString label, QWidget* parent) : QFrame(parent) {
    const ThemeData& t = AppTheme::of(this);
    setObjectName("statsDataCard");
    setProperty("role", "card");
    auto* col = cardColumn(this, QMargins(4, 16, 4, 16));
    // Wrapping is turned off so that the figure stays on one line.
    col->addWidget(textLabel(value, t.textTheme.titleLarge, TextTone::primary, Qt::AlignCenter, /*wordWrap=*/false));
    col->addWidget(textLabel(label, t.textTheme.bodySmall, TextTone::textStrong, Qt::AlignCenter));
}

// --- sign-in wall -----------------------------------------------------------------------------

namespace {
// The flag used while none is bound. It starts false and is handed out only as const, so an app
// that binds nothing counts as signed out.
platform::Rx<bool>& ownFlag() {
    static auto* rx = new platform::Rx<bool>(false);
    return *rx;
}
// Returns a reference to the pointer itself, which is what lets bind() assign through it.
const platform::Rx<bool>*& boundFlag() {
    static const platform::Rx<bool>* f = nullptr;
    return f;
}
}  // namespace

const platform::Rx<bool>& AuthState::isLoggedIn() { return boundFlag() ? *boundFlag() : ownFlag(); }
// Only the address is kept, so the flag must outlive its use here; null goes back to the built-in
// one. Binding notifies nobody: a wall picks the new flag up when its refresh() next runs, so bind
// before building walls.
void AuthState::bind(const platform::Rx<bool>* flag) { boundFlag() = flag; }
void AuthState::openSignIn() {
    // Without a navigator the request is dropped. The push is detached because no caller waits for
    // the sign-in page.
    if (auto* nav = platform::Nav::tryInstance()) platform::detach(nav->push(QStringLiteral("/auth")));
}

AuthWall::AuthWall(QString message, QWidget* child, QString title, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), message_(std::move(message)), child_(child) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The content and the invitation share one layout, and refresh() shows one of them at a time.
    // The content is built and kept even while signed out, so it is hidden rather than created on
    // sign-in.
    if (child_) l->addWidget(child_);
    const ThemeData& t = AppTheme::of(this);
    auto* inv = new QWidget;
    auto* col = cardColumn(inv, QMargins(24, 24, 24, 24));
    col->addStretch(1);
    col->addWidget(new AppIcon("lock", 64, [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; }), 0,
                   Qt::AlignHCenter);
    col->addSpacing(24);
    col->addWidget(textLabel(title_, t.textTheme.titleSmall.withWeight(700), TextTone::onSurface, Qt::AlignCenter));
    col->addSpacing(16);
    col->addWidget(textLabel(message_, t.textTheme.bodyMedium, TextTone::onSurfaceVariant, Qt::AlignCenter));
    col->addSpacing(32);
    auto* button = new QPushButton(QStringLiteral("تسجيل الدخول"));
    connect(button, &QPushButton::clicked, this, [] { AuthState::openSignIn(); });
    col->addWidget(button);
    col->addStretch(1);
    inv->setMaximumWidth(480);
    invitation_ = inv;
    l->addWidget(inv, 0, Qt::AlignHCenter);
    // Runs after both parts exist, since refresh() switches their visibility.
    platform::observe(this, [this] { refresh(); });
}

bool AuthWall::showsChild() const { return AuthState::isLoggedIn().peek(); }

void AuthWall::refresh() {
    const bool in = AuthState::isLoggedIn().get();
    // A wall may be made without content; then signing in only hides the invitation.
    if (child_) child_->setVisible(in);
    if (invitation_) invitation_->setVisible(!in);
}

void showAuthRequiredDialog(QString message, std::optional<QString> title) {
    if (!platform::Nav::tryInstance()) return;
    const QString heading = title.value_or(QStringLiteral("تسجيل الدخول مطلوب"));
    const AppSheetOptions o = AppSheetOptions::unframed(AppSheetPresentation::dialog, QStringLiteral("/auth-required"));
    // The builder copies the heading and the message, because the detached work can outlive this
    // function's own variables.
    platform::detach(showAppSheet(
        [heading, message]() -> QWidget* {
            // No widget exists yet to ask for its theme, so the lookup is made without one.
            const ThemeData& t = AppTheme::of(nullptr);
            auto* d = new QFrame;
            d->setObjectName("authRequiredDialog");
            d->setProperty("role", "dialog");
            d->setMinimumWidth(280);
            d->setMaximumWidth(560);
            auto* col = cardColumn(d, QMargins(24, 24, 24, 24));
            col->addLayout(titledRow(new AppIcon("lock", 24, [](const ThemeData& t) { return t.colorScheme.primary; }),
                                     textLabel(heading, t.textTheme.titleSmall, TextTone::onSurface), 8));
            col->addSpacing(16);
            col->addWidget(textLabel(message, t.textTheme.bodyMedium, TextTone::onSurfaceVariant));
            col->addSpacing(24);
            auto* actions = new QHBoxLayout;
            auto* cancel = new QPushButton(QStringLiteral("إلغاء"));
            cancel->setProperty("variant", "text");
            auto* signIn = new QPushButton(QStringLiteral("تسجيل الدخول"));
            signIn->setMinimumWidth(140);
            actions->addStretch(1);
            actions->addWidget(cancel);
            actions->addWidget(signIn);
            col->addLayout(actions);
            QObject::connect(cancel, &QPushButton::clicked, d, [d] { platform::Nav::instance().closeRouteOf(d); });
            QObject::connect(signIn, &QPushButton::clicked, d, [d] {
                // The dialog's route is closed before the sign-in page is requested, so the page
                // is not stacked on a dialog still waiting for an answer.
                platform::Nav::instance().closeRouteOf(d);
                AuthState::openSignIn();
            });
            return d;
        },
        o));
}

}  // namespace app
