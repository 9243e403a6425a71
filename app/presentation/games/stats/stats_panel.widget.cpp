/*
 * Supplies the shared parts of the statistics views: the glass panel, the tiles, labels and
 * buttons put inside it, the ready-made invite, retry and skeleton panels, and the game thumbnail.
 * The factory functions build a content widget, give it to a StatsPanel where a frame is needed,
 * and return it without a parent for the caller to place. StatsPanel takes its tap callback at
 * construction, and that callback decides whether it reacts to the pointer at all. A
 * StatsPanelScope placed above a panel switches off the panel's own frame, so several panels can
 * sit in one.
 */
#include "app/presentation/games/stats/stats_panel.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/games/shared/game_paint.h"
#include "app/presentation/games/stats/stats_shared.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// The panel
constexpr double kTopWhite = 0.11;
constexpr double kBottomWhite = 0.045;
constexpr double kBorderAlpha = 0.42;
constexpr double kBorderWidth = 1.2;
constexpr double kShadowAlpha = 0.13;
constexpr double kShadowDown = 6;
constexpr double kShadowBlur = 18;
// Strength of the pressed highlight; hovering uses half of it.
constexpr double kRippleAlpha = 0.12;
// The metric tile
constexpr int kMetricRadius = 14;
constexpr double kMetricValueSize = 19;
constexpr double kMetricLabelSize = 11;
// The pill button
constexpr int kPillHeight = 30;
constexpr int kPrimaryPillHeight = 40;
// The skeleton
constexpr double kPulseLow = 0.45;
constexpr double kPulseHigh = 0.85;
constexpr int kPulseMs = 950;
// The thumbnail
constexpr double kThumbRadiusShare = 0.28;
constexpr double kThumbIconShare = 0.45;
constexpr double kThumbGenericShare = 0.5;

// A painted tile, so its number can shrink to fit.
class MetricTile : public QWidget {
public:
    // An empty color means the neutral white look; a given one tints border, fill and number
    // together.
    MetricTile(QString value, QString label, std::optional<QColor> color)
        : value_(std::move(value)), label_(std::move(label)), color_(color) {
        setObjectName(QStringLiteral("statsMetric"));
        // The number is painted, not held in a label, so it is exposed as a property for lookups.
        setProperty("value", value_);
        setMinimumHeight(62);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {72, 62}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Pulled in by one pixel so the outline is not cut at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(color_ ? withAlpha(*color_, 0.35) : QColor(255, 255, 255, 26), 1));
        p.setBrush(color_ ? withAlpha(*color_, 0.10) : QColor(255, 255, 255, 10));
        p.drawRoundedRect(r, kMetricRadius, kMetricRadius);
        // Starts from the full size at each paint, so a tile that grows gets its larger number
        // back. The loop below stops at 9 pixels even if the value is still too wide.
        QFont vf = cairoFont(kMetricValueSize, QFont::Black);
        // Shrunk until the value fits one line.
        while (vf.pixelSize() > 9 && QFontMetricsF(vf).horizontalAdvance(value_) > r.width() - 10) vf.setPixelSize(vf.pixelSize() - 1);
        p.setFont(vf);
        p.setPen(color_ ? *color_ : QColor(Qt::white));
        // At the height of 62 the frame is 60 tall: the value's box runs from 7 to 40 and the
        // label's from about 36 to 60. The boxes overlap slightly, but each text is centred in its
        // own.
        p.drawText(QRectF(r.left(), r.top() + 6, r.width(), r.height() * 0.55), Qt::AlignCenter, value_);
        const QFont lf = cairoFont(kMetricLabelSize, QFont::Normal);
        p.setFont(lf);
        p.setPen(QColor(255, 255, 255, 140));
        // Unlike the value, a label that is too long keeps its size and ends in an ellipsis.
        p.drawText(QRectF(r.left() + 4, r.top() + r.height() * 0.58, r.width() - 8, r.height() * 0.4), Qt::AlignCenter,
                   QFontMetricsF(lf).elidedText(label_, Qt::ElideRight, r.width() - 8));
    }

private:
    QString value_, label_;
    std::optional<QColor> color_;
};

class Badge : public QWidget {
public:
    Badge(const QString& iconName, QColor color, int size = 40) : color_(color), size_(size) {
        setFixedSize(size, size);
        // Rendered once here and reused at each paint; the icon takes half the badge, 20 for the
        // default 40.
        icon_ = gameIcon(iconName, color, size / 2);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withAlpha(color_, 0.4), 1));
        p.setBrush(withAlpha(color_, 0.14));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        p.drawPixmap((size_ - icon_.width()) / 2, (size_ - icon_.height()) / 2, icon_);
    }

private:
    QColor color_;
    int size_;
    QPixmap icon_;
};

// Placeholder shapes that pulse together.
class SkeletonShapes : public QWidget {
public:
    // The heights follow from the shapes below: the tiles end at 148, and the last of the full
    // version's rows ends at 290.
    explicit SkeletonShapes(bool full) : full_(full) { setMinimumHeight(full ? 300 : 150); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 30));
        const bool rtl = isRightToLeft();
        // Mirrors a horizontal position for right-to-left layouts: in a width of 300, a bar at 52
        // that is 140 wide moves to 300 - 52 - 140 = 108. The middle bar and the four tiles are
        // symmetric and need no mirroring.
        auto at = [&](double x, double w) { return rtl ? width() - x - w : x; };
        p.drawEllipse(QRectF(at(0, 40), 0, 40, 40));
        p.drawRoundedRect(QRectF(at(52, 140), 12, 140, 16), 8, 8);
        p.drawRoundedRect(QRectF(width() / 2.0 - 60, 56, 120, 22), 11, 11);
        // Four tiles share the width left by three gaps: 324 wide gives (324 - 24) / 4 = 75 each.
        const double gap = 8, tile = (width() - 3 * gap) / 4;
        for (int i = 0; i < 4; ++i) p.drawRoundedRect(QRectF(i * (tile + gap), 92, tile, 56), 14, 14);
        if (!full_) return;
        for (int i = 0; i < 3; ++i) {
            // Rows start at 168, 212 and 256; the bar sits 9 lower to line up with the middle of
            // its square.
            const double y = 168 + i * 44;
            p.drawRoundedRect(QRectF(at(0, 34), y, 34, 34), 10, 10);
            p.drawRoundedRect(QRectF(at(46, width() * 0.55), y + 9, width() * 0.55, 14), 7, 7);
        }
    }

private:
    bool full_;
};

}  // namespace

// The format is set to plain text before the text, so a game name that contains markup is shown
// literally instead of being interpreted.
QLabel* statsLabel(const QString& text, double size, QColor color, int weight) {
    auto* l = new QLabel;
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(cairoFont(size, QFont::Weight(weight)));
    setTextColour(l, color);
    return l;
}

// ---- scope and panel

StatsPanelScope::StatsPanelScope(QWidget* child, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("statsPanelScope"));
    setProperty("statsPanelScope", true);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    if (child) v->addWidget(child);
}

// Starts at the parent, so a scope does not count as being inside itself. A null widget, or one
// with no marked ancestor, gives false. The walk happens at each call, so a panel moved into or
// out of a scope is judged by its current place.
bool StatsPanelScope::of(const QWidget* w) {
    for (const QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (p->property("statsPanelScope").toBool()) return true;
    return false;
}

StatsPanel::StatsPanel(QWidget* child, std::function<void()> tap, QMargins padding, std::optional<QColor> tint, QWidget* parent)
    : GlassBase(child, padding, QMargins(6, 4, 6, 10), parent), tap_(std::move(tap)), tint_(tint) {
    setObjectName(QStringLiteral("statsPanel"));
    // Hand cursor and hover tracking depend on the callback, so a panel without one gives no sign
    // of being clickable.
    if (tap_) setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover, bool(tap_));
    // The setting can change while the panel is on screen, and without this it would keep its old
    // look until the next repaint. With this as the context object, the connection ends with the
    // panel.
    connect(&AppTheme::instance().removeTransparency, &platform::RxBase::changed, this, [this] { update(); });
}

QColor StatsPanel::tint() const { return tint_.value_or(stats_colors::gold); }

// Outside a scope the base class does the painting. Inside one, shadow, backdrop and border are
// skipped, because the shared frame stands for them.
void StatsPanel::paintEvent(QPaintEvent* e) {
    if (!StatsPanelScope::of(this)) return GlassBase::paintEvent(e);
    // Inside a shared frame: only the ripple.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintRipple(p, shapeRect());
}

// Painted from back to front: shadow, blurred backdrop, white gradient, border, then the ripple on
// top. Changing the order would cover one layer with another.
void StatsPanel::paintGlass(QPainter& p, const QRectF& shape) {
    paintShadow(p, shape, withAlpha(tint(), kShadowAlpha), QPointF(0, kShadowDown), kShadowBlur, 0);
    paintBackdrop(p, shape, kBlur);
    QPainterPath path;
    path.addRoundedRect(shape, kRadius, kRadius);
    QLinearGradient g(shape.topLeft(), shape.bottomLeft());
    // The shares become alpha values of 28 at the top and 11 at the bottom.
    g.setColorAt(0, QColor(255, 255, 255, int(255 * kTopWhite)));
    g.setColorAt(1, QColor(255, 255, 255, int(255 * kBottomWhite)));
    p.fillPath(path, g);
    p.strokePath(path, QPen(withAlpha(tint(), kBorderAlpha), kBorderWidth));
    paintRipple(p, shape);
}

// The counterpart of paintGlass() without transparency: a solid fill replaces backdrop and
// gradient, while shadow, border and ripple stay the same, so the panel keeps its outline and
// tint.
void StatsPanel::paintOpaque(QPainter& p, const QRectF& shape) {
    paintShadow(p, shape, withAlpha(tint(), kShadowAlpha), QPointF(0, kShadowDown), kShadowBlur, 0);
    QPainterPath path;
    path.addRoundedRect(shape, kRadius, kRadius);
    p.fillPath(path, stats_colors::opaqueFill);
    p.strokePath(path, QPen(withAlpha(tint(), kBorderAlpha), kBorderWidth));
    paintRipple(p, shape);
}

// Called from all three painting paths, so feedback looks the same with or without a frame.
// Pressed wins over hovered: 0.12 against 0.06 of the tint.
void StatsPanel::paintRipple(QPainter& p, const QRectF& shape) {
    if (!tap_ || (!pressed_ && !hovered_)) return;
    QPainterPath path;
    path.addRoundedRect(shape, kRadius, kRadius);
    p.fillPath(path, withAlpha(tint(), pressed_ ? kRippleAlpha : kRippleAlpha / 2));
}

void StatsPanel::mousePressEvent(QMouseEvent* e) {
    // Presses that are not ours go to the base class. A left press on a tappable panel is kept, so
    // the event stays accepted and the matching release comes back to this panel.
    if (!tap_ || e->button() != Qt::LeftButton) return GlassBase::mousePressEvent(e);
    pressed_ = true;
    update();
}

void StatsPanel::mouseReleaseEvent(QMouseEvent* e) {
    if (!tap_ || !pressed_) return GlassBase::mouseReleaseEvent(e);
    // The pressed state is cleared before the callback runs, and the callback comes last, so
    // nothing in the panel is left to do after it.
    pressed_ = false;
    update();
    // Releasing outside the panel cancels the tap.
    if (rect().contains(e->position().toPoint())) tap_();
}

void StatsPanel::enterEvent(QEnterEvent* e) {
    hovered_ = true;
    update();
    GlassBase::enterEvent(e);
}

void StatsPanel::leaveEvent(QEvent* e) {
    hovered_ = false;
    // Dropping the press here means that a release arriving after the pointer has left goes to the
    // base class and does not run the callback.
    pressed_ = false;
    update();
    GlassBase::leaveEvent(e);
}

// ---- small parts

QWidget* statsMetric(const QString& value, const QString& label, std::optional<QColor> color) {
    return new MetricTile(value, label, color);
}

QWidget* statsMicroStat(const QString& label, const QString& value) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("statsMicroStat"));
    auto* h = cardRow(box, {0, 0, 0, 0}, 6);
    h->addWidget(statsLabel(label, 12, QColor(255, 255, 255, 140)));
    QLabel* v = statsLabel(value, 12, Qt::white, QFont::Bold);
    v->setObjectName(QStringLiteral("microValue"));
    h->addWidget(v);
    // The stretch takes the spare width, which keeps label and value next to each other.
    h->addStretch(1);
    return box;
}

QWidget* statsSectionTitle(const QString& title, const QString& trailing) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("statsSectionTitle"));
    auto* h = cardRow(box, {2, 8, 2, 2}, 8);
    auto* bar = new QWidget;
    bar->setFixedSize(4, 18);
    bar->setStyleSheet(QStringLiteral("background: #E8B23F; border-radius: 2px;"));
    h->addWidget(bar);
    h->addWidget(statsLabel(title, 15, Qt::white, QFont::Bold));
    h->addStretch(1);
    QLabel* t = statsLabel(trailing, 12, QColor(255, 255, 255, 140));
    t->setObjectName(QStringLiteral("sectionTrailing"));
    h->addWidget(t);
    return box;
}

// Only the primary button is filled with gold, and it is larger in height, padding and font; the
// other is a faint outlined pill.
KitButton* statsPillButton(const QString& label, std::function<void()> tap, bool primary) {
    KitButton::Style style = KitButton::pill(
        [primary](const ThemeData&, const KitButton::State& s) {
            if (primary)
                return KitButton::Look{.fill = s.hovered ? stats_colors::gold.lighter(110) : stats_colors::gold, .ink = QColor(0x1A, 0x17, 0x30)};
            return KitButton::Look{.fill = QColor(255, 255, 255, s.hovered ? 34 : 20), .border = QColor(255, 255, 255, 40),
                                   .ink = QColor(255, 255, 255, 220)};
        },
        primary ? kPrimaryPillHeight : kPillHeight);
    const int pad = primary ? 22 : 13;
    style.padding = QMargins(pad, 0, pad, 0);
    style.font = cairoFont(primary ? 15 : 12, QFont::Bold);
    style.fixedHeight = primary ? kPrimaryPillHeight : kPillHeight;
    // The label is centred on the whole pill: its padding only sizes the hint.
    style.textFlags = Qt::AlignCenter | Qt::TextDontClip;
    auto* button = new KitButton(std::move(style), label);
    button->onTap(std::move(tap));
    return button;
}

// With no waiting rounds the line explains what an account is for; from 1 upwards it gives the
// count that will be uploaded after signing in.
QWidget* statsSignInInvite(std::function<void()> signIn, int waitingRounds) {
    auto* content = new QWidget;
    auto* v = cardColumn(content, {0, 0, 0, 0}, 10);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new Badge(QStringLiteral("globe"), stats_colors::gold));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(statsLabel(QStringLiteral("نافس لاعبي Tavrel"), 16, Qt::white, QFont::Black));
    QLabel* line = statsLabel(waitingRounds < 1 ? QStringLiteral("الألعاب تعمل بلا حساب — والتسجيل يحفظ نتائجك ويُدخلك الترتيب العالمي")
                                                : QStringLiteral("لديك ") + arabicSavedRounds(waitingRounds) +
                                                      QStringLiteral(" على هذا الجهاز، تُرفع إلى حسابك فور تسجيل دخولك"),
                              12.5, QColor(255, 255, 255, 170));
    line->setObjectName(QStringLiteral("inviteLine"));
    line->setWordWrap(true);
    texts->addWidget(line);
    head->addLayout(texts, 1);
    v->addLayout(head);
    auto* button = statsPillButton(QStringLiteral("تسجيل الدخول"), signIn, true);
    button->setObjectName(QStringLiteral("inviteSignIn"));
    v->addWidget(button, 0, Qt::AlignHCenter);
    // The same callback goes to the button and to the whole panel, so a tap beside the button
    // signs in as well.
    auto* panel = new StatsPanel(content, signIn);
    panel->setObjectName(QStringLiteral("statsSignInInvite"));
    return panel;
}

QWidget* statsRetryPanel(const QString& message, std::function<void()> retry) {
    auto* content = new QWidget;
    auto* h = cardRow(content, {0, 0, 0, 0}, 12);
    auto* cloud = new QLabel;
    cloud->setPixmap(gameIcon(QStringLiteral("cloud-off"), QColor(255, 255, 255, 170), 24));
    h->addWidget(cloud);
    QLabel* text = statsLabel(message, 13, Qt::white, QFont::Bold);
    text->setObjectName(QStringLiteral("retryMessage"));
    text->setWordWrap(true);
    h->addWidget(text, 1);
    // Just a picture: the callback belongs to the panel, so the whole message can be tapped.
    auto* refresh = new QLabel;
    refresh->setPixmap(gameIcon(QStringLiteral("refresh-cw"), stats_colors::gold, 20));
    h->addWidget(refresh);
    auto* panel = new StatsPanel(content, retry);
    panel->setObjectName(QStringLiteral("statsRetryPanel"));
    return panel;
}

QWidget* statsSkeleton(bool full) {
    // The pulse wraps only the shapes, so the panel's frame stays steady while they fade between
    // the two opacities.
    auto* pulse = new SkeletonPulse(new SkeletonShapes(full), kPulseLow, kPulseHigh, kPulseMs);
    auto* panel = new StatsPanel(pulse);
    panel->setObjectName(full ? QStringLiteral("statsSkeletonFull") : QStringLiteral("statsSkeleton"));
    return panel;
}

// ---- thumbnail

GameStatThumb::GameStatThumb(const GameInfo* game, QColor color, int size, QWidget* parent)
    : QWidget(parent), color_(color), size_(size) {
    setFixedSize(size, size);
    // Tries the game's art, then its icon, then a generic gamepad. A file that cannot be loaded
    // leaves art_ null and falls through like a missing one, and so does a null game.
    if (game && !game->image.isEmpty()) art_ = QPixmap(assetPath(game->image));
    if (!art_.isNull()) {
        content_ = QStringLiteral("art");
    } else if (game && !game->iconName.isEmpty() && QSvgRenderer(appIconPath(game->iconName)).isValid()) {
        content_ = QStringLiteral("icon");
        iconName_ = game->iconName;
    } else {
        content_ = QStringLiteral("generic");
        iconName_ = QStringLiteral("gamepad-2");
    }
}

void GameStatThumb::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = size_ * kThumbRadiusShare;
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, withAlpha(color_, 0.14));
    if (content_ == QLatin1String("art")) {
        p.save();
        p.setClipPath(path);
        // Fills the square and lets the clip cut the excess: a 200 by 100 picture at size 46
        // becomes 92 by 46 and is drawn from x = -23.
        const QPixmap scaled = art_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
        // Lifts the clip before the border is drawn, which would otherwise lose its outer half.
        p.restore();
    } else {
        // Rounded down: at size 46 a game's icon is 20 wide and the generic one 23.
        const int side = int(size_ * (content_ == QLatin1String("icon") ? kThumbIconShare : kThumbGenericShare));
        p.drawPixmap((width() - side) / 2, (height() - side) / 2, gameIcon(iconName_, color_, side));
    }
    p.strokePath(path, QPen(withAlpha(color_, 0.4), 1));
}

}  // namespace app
