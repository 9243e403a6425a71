/*
 * Draws and times the page that hosts a game: a title bar and a body laid out inside a keyboard
 * scope, over a gradient, a halo and drifting dots. Clock callbacks move now_ and phase_ in
 * drift(), which asks for repaints, and paintEvent() works out the picture from those two and the
 * blend's end points. A change of the shared turn tint or of the palette goes through
 * tintChanged(), which starts a blend on that same drift clock. Showing the page starts the
 * frames; hiding it stops them and leaves now_ as it stood. GameStageLayout is separate size
 * arithmetic for arranging a round.
 */
#include "app/presentation/games/shared/game_scaffold.h"

#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/games/shared/game_paint.h"
#include "app/presentation/games/shared/game_turn_tint.h"
#include "app/presentation/games/shared/still_label.h"
#include "platform/navigation/nav.h"
#include "platform/time/clock.h"
#include "platform/views/ticker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

// The page
const QColor kPageBase = QColor::fromRgba(0xFF0C0B1A);
const QColor kTopBase = QColor::fromRgba(0xFF191734);
constexpr double kTintOpacity = 0.42;
constexpr int kBlendMs = 420;
// The halo
constexpr double kHaloHeight = 420;
constexpr double kHaloAbove = 140;
constexpr double kHaloOpacity = 0.28;
constexpr double kHaloTintedOpacity = 0.38;
// The particles
constexpr double kBlurSigma = 3;
// The dots rise at most 50 px a second on a tall page, soft-edged: 20 frames a second move them
// under 3 px a step, and every frame more would wake and paint the idle page for nothing. A turn
// colour blends in at the full frame rate.
constexpr qint64 kDriftFrameMs = 50;
constexpr qint64 kBlendFrameMs = platform::Ticker::kFrameMs;
// The title bar
constexpr int kBarSide = 16;
constexpr int kBarTop = 8;
constexpr int kBarMaxWidth = 1100;
constexpr int kGameScaffoldTitleSize = 19;
constexpr double kTitleSpacing = 0.2;
constexpr int kTrailingMaxWidth = 108;
constexpr int kButtonSize = 48;
constexpr int kBackIconSize = 24;
constexpr double kButtonFill = 0.08;
constexpr double kButtonBorder = 0.12;

// A repeatable pseudo-random number from 0 up to 1: the same x gives the same result, so a
// particle keeps its traits from frame to frame without storing them. Subtracting the floor keeps
// negative products in range too: -0.3 becomes 0.7.
double hash(double x) {
    const double v = std::sin(x) * 43758.5453;
    return v - std::floor(v);
}

double easeOut(double t) { return 1 - (1 - t) * (1 - t) * (1 - t); }

// The round back button: a faint glass circle with a white arrow.
KitButton* glassBackButton(QWidget* parent) {
    KitButton::Style style{.shape = KitButton::Shape::circle,
                           .inset = 0.5,
                           .look = [](const ThemeData&, const KitButton::State& s) {
                               // Hovering lifts the fill's opacity from 0.08 to 0.128; border and
                               // ink stay the same.
                               return KitButton::Look{.fill = withAlpha(Qt::white, kButtonFill * (s.hovered ? 1.6 : 1)),
                                                      .border = withAlpha(Qt::white, kButtonBorder), .ink = Qt::white};
                           },
                           .iconSize = kBackIconSize,
                           .fixedSize = QSize(kButtonSize, kButtonSize),
                           .focus = Qt::TabFocus};
    auto* button = new KitButton(std::move(style), {}, QStringLiteral("arrow-right"), parent);
    button->setToolTip(QStringLiteral("رجوع"));
    button->setAccessibleName(QStringLiteral("رجوع"));
    return button;
}

}  // namespace

QColor GameScaffold::topColorFor(const std::optional<QColor>& tint) {
    return tint ? composite(withAlpha(*tint, kTintOpacity), kTopBase) : kTopBase;
}

// A pure function of phase and size, so the region to repaint and the painting itself agree on
// where the dots are. Radius and whiteness depend on the index alone, which lets paintEvent() keep
// one image per index for any phase or page size.
QList<GameScaffold::Particle> GameScaffold::particlesAt(double t, QSizeF size) {
    QList<Particle> out;
    const double w = size.width(), h = size.height();
    for (int i = 0; i < kParticles; ++i) {
        const double c = i * 127.1;
        const double speed = hash(c + 311.7) * 0.65 + 0.35;
        // The hash offset spreads the dots over the height at phase 0, and fmod sends a dot that
        // has reached the top back to the bottom.
        const double rise = std::fmod(t * speed + hash(c + 623.4), 1.0);
        const double sway = std::sin(speed * 2 * M_PI * t + i);
        const double twinkle = std::sin(2 * i + 3 * 2 * M_PI * t);
        // Height runs from 1.15 h, below the page, to -0.15 h, above it, so the wrap from top to
        // bottom happens out of sight. The sway adds up to 14 px to either side.
        const QPointF centre(hash(c + 935.1) * w + 14 * sway, (1.15 - 1.3 * rise) * h);
        const double radius = hash(c + 1246.8) * 2.4 + 1;
        const bool white = hash(c + 1558.5) > 0.6;
        // The twinkle goes from -1 to 1, so the bracket spans 0.35 to 1 and the opacity 0.17 to
        // 0.3.
        const double opacity = ((twinkle * 0.5 + 0.5) * 0.65 + 0.35) * 0.2 + 0.1;
        out.append({centre, radius, white, opacity});
    }
    return out;
}

GameScaffold::GameScaffold(QString title, ArcadePalette palette, QWidget* body, QWidget* trailing, QWidget* parent)
    : QWidget(parent), palette_(palette) {
    // Qt does not clear the background first, so paintEvent() has to cover every exposed pixel
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont font(QStringLiteral("Cairo"));
    setFont(font);
    QPalette pal = this->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Text, Qt::white);
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scope_ = new GameKeyboardScope(this);
    scope_->onEscape = [this] { back(); };
    outer->addWidget(scope_);

    auto* content = new QWidget;
    auto* column = cardColumn(content, {0, 0, 0, 0}, 0);
    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(kBarSide, kBarTop, kBarSide, 0);
    auto* bar = new QWidget;
    bar->setMaximumWidth(kBarMaxWidth);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    auto* backButton = glassBackButton(bar);
    connect(backButton, &QAbstractButton::clicked, this, [this] { back(); });
    title_ = new StillLabel(title, bar);
    QFont titleFont = font;
    titleFont.setPixelSize(kGameScaffoldTitleSize);
    titleFont.setWeight(QFont::Black);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, kTitleSpacing);
    title_->setFont(titleFont);
    title_->setAlignment(Qt::AlignCenter);
    setTextColour(title_, Qt::white);
    // The title's own width is ignored, so a long title cannot widen the bar or the page; it gets
    // what the back button and the trailing widget leave.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    barLayout->addWidget(backButton);
    barLayout->addWidget(title_, 1);
    if (trailing) {
        trailing->setMaximumWidth(kTrailingMaxWidth);
        barLayout->addWidget(trailing);
    } else {
        // An empty space as wide as the back button balances it, which keeps the title centred on
        // the bar.
        barLayout->addSpacing(kButtonSize);
    }
    barRow->addStretch(1);
    // The bar takes nearly all the width until it meets its maximum; past that the two equal
    // stretches share the rest and centre it.
    barRow->addWidget(bar, 100);
    barRow->addStretch(1);
    column->addLayout(barRow);
    if (body) column->addWidget(body, 1);
    scope_->setContent(content);

    // Both ends of the blend start equal and blendStart_ stays at -1, so a page opened in the
    // middle of a team round shows its tint at once, with no blend.
    topFrom_ = topTo_ = topColorFor(gameTurnTint().peek());
    haloFrom_ = haloTo_ = gameTurnTint().peek().value_or(palette_.glow);
    haloAlphaFrom_ = haloAlphaTo_ = gameTurnTint().peek() ? kHaloTintedOpacity : kHaloOpacity;
    connect(&gameTurnTint(), &platform::RxBase::changed, this, [this] { tintChanged(); });
}

// The end is inclusive: a blend begun at 1000 still counts at 1420 and is over at 1421. A negative
// start means no blend has ever begun.
bool GameScaffold::blendingAt(qint64 ms) const { return blendStart_ >= 0 && ms - blendStart_ <= kBlendMs; }

// Keeps at most one frame pending: an earlier one is cancelled before the next is set. Calling it
// again in mid-wait is therefore fine, and tintChanged() does so to swap the slow drift interval
// for the blend's.
void GameScaffold::scheduleDrift() {
    platform::Clock& clock = platform::Clock::current();
    if (driftFrame_) clock.cancel(*driftFrame_);
    driftFrame_ = clock.singleShot(blendingAt(now_) ? kBlendFrameMs : kDriftFrameMs, this, [this] {
        // This frame has fired, so its id is dropped before scheduleDrift() runs again and would
        // try to cancel it.
        driftFrame_.reset();
        // A page inside a paused subtree (a hidden tab) keeps its place and paints nothing.
        if (!platform::Ticker::isMuted(this)) drift(platform::Clock::current().elapsedMs() - driftStart_);
        scheduleDrift();
    });
}

void GameScaffold::drift(qint64 ms) {
    // The first frame after a blend paints the settled backdrop whole.
    const bool blending = blendingAt(ms) || blendingAt(now_);
    now_ = ms;
    // The phase loops every 24 seconds: at 30000 ms the remainder is 6000 and the phase 0.25.
    phase_ = double(ms % kDriftMs) / kDriftMs;
    // While a tint blends the whole backdrop changes; otherwise only the dots move, and only the
    // spots they leave and reach are painted again, not the page and every control on it.
    if (blending) {
        update();
        return;
    }
    const QRegion now = particleRegion();
    update(now.united(lastDots_));
    lastDots_ = now;
}

QRegion GameScaffold::particleRegion() const {
    QRegion region;
    for (const Particle& particle : particlesAt(phase_, size())) {
        // The reach must cover the whole soft disc that paintEvent() draws, which is the radius
        // plus three sigmas, with one pixel more for its margin. A dot of radius 1 needs 11 px
        // each way. Change this together with the disc, or edges are left unpainted.
        const double reach = particle.radius + 3 * kBlurSigma + 1;
        region += QRectF(particle.centre.x() - reach, particle.centre.y() - reach, 2 * reach, 2 * reach).toAlignedRect();
    }
    return region;
}

void GameScaffold::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    lastDots_ = particleRegion();
    // The drift goes on from where it stood (and the blend clock with it).
    driftStart_ = platform::Clock::current().elapsedMs() - now_;
    scheduleDrift();
}

void GameScaffold::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // A page under another (the set-up page behind a round) draws nothing: no frames.
    if (driftFrame_) platform::Clock::current().cancel(*driftFrame_);
    // An empty id is also what isDrifting() reports and what keeps tintChanged() from starting
    // frames on a hidden page.
    driftFrame_.reset();
}

GameScaffold::~GameScaffold() {
    if (driftFrame_) platform::Clock::current().cancel(*driftFrame_);
    // The next page starts untinted.
    gameTurnTint() = std::nullopt;
}

bool GameScaffold::isDrifting() const { return driftFrame_.has_value(); }

QColor GameScaffold::shownTopColor() const {
    // Without a blend the target counts as reached. The clamp holds the colour on the target for
    // as long as the drift runs on after the blend.
    const double k = blendStart_ < 0 ? 1 : easeOut(std::clamp(double(now_ - blendStart_) / kBlendMs, 0.0, 1.0));
    return lerpColor(topFrom_, topTo_, k);
}

QColor GameScaffold::shownHaloColor() const {
    const double k = blendStart_ < 0 ? 1 : easeOut(std::clamp(double(now_ - blendStart_) / kBlendMs, 0.0, 1.0));
    return lerpColor(haloFrom_, haloTo_, k);
}

// Moves only the phase, not now_, so on a drifting page the next frame replaces the value with the
// clock's own.
void GameScaffold::setDriftPhase(double t) {
    phase_ = t;
    update();
}

void GameScaffold::setArcadePalette(ArcadePalette palette) {
    if (palette == palette_) return;
    // Stored before tintChanged(), which reads the new glow from it. While a turn tint is set the
    // halo keeps the tint, but the dots take the new accent at the next paint.
    palette_ = palette;
    tintChanged();
}

void GameScaffold::back() {
    if (onBack) return onBack();
    if (platform::Nav* nav = platform::Nav::tryInstance()) nav->pop();
}

// Starts a blend from whatever is on screen, so a change in the middle of another blend does not
// jump. The three starting values must be worked out before the targets are overwritten. Halfway
// through a halo going from 0.28 to 0.38, k is 0.875 and the new blend leaves from 0.3675.
void GameScaffold::tintChanged() {
    const double k = blendStart_ < 0 ? 1 : easeOut(std::clamp(double(now_ - blendStart_) / kBlendMs, 0.0, 1.0));
    topFrom_ = lerpColor(topFrom_, topTo_, k);
    haloFrom_ = lerpColor(haloFrom_, haloTo_, k);
    haloAlphaFrom_ = haloAlphaFrom_ + (haloAlphaTo_ - haloAlphaFrom_) * k;
    const std::optional<QColor> tint = gameTurnTint().peek();
    topTo_ = topColorFor(tint);
    haloTo_ = tint.value_or(palette_.glow);
    haloAlphaTo_ = tint ? kHaloTintedOpacity : kHaloOpacity;
    // Timed on the drift clock, which stands still while the page is hidden: a tint that changes
    // then blends in once the page is shown again.
    blendStart_ = now_;
    update();
    // The blend runs at the full frame rate from its first frame.
    if (driftFrame_) scheduleDrift();
}

void GameScaffold::paintBackdrop(QPainter& p, QSize size, const QColor& top, const QColor& halo, double haloAlpha) const {
    QLinearGradient base(0, 0, 0, size.height());
    base.setColorAt(0, top);
    base.setColorAt(1, kPageBase);
    p.fillRect(QRect(QPoint(), size), base);

    const QRectF haloBand(0, -kHaloAbove, size.width(), kHaloHeight);
    // A circle half the page wide, which the scaling below flattens to the band's height. On a
    // page 1000 px wide the scale is 0.42, so a radius of 500 becomes 210 vertically.
    QRadialGradient glow(haloBand.center(), haloBand.width() / 2);
    glow.setColorAt(0, withAlpha(halo, haloAlpha));
    glow.setColorAt(1, withAlpha(halo, 0));
    p.save();
    // Moving the centre to the origin and back keeps the halo's centre in place while only its
    // height is scaled. The lower limit of 1 avoids dividing by a zero width.
    p.translate(haloBand.center());
    p.scale(1, haloBand.height() / std::max(1.0, haloBand.width()));
    p.translate(-haloBand.center());
    // The rectangle is given before scaling, as a square of the page's width; scaled, it fills
    // exactly the halo band, from 140 px above the page to 280 px below its top edge.
    p.fillRect(QRectF(haloBand.left(), haloBand.center().y() - haloBand.width() / 2, haloBand.width(), haloBand.width()), glow);
    p.restore();
}

void GameScaffold::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double k = blendStart_ < 0 ? 1 : easeOut(std::clamp(double(now_ - blendStart_) / kBlendMs, 0.0, 1.0));
    const QColor top = shownTopColor();
    const QColor halo = shownHaloColor();
    const double haloAlpha = haloAlphaFrom_ + (haloAlphaTo_ - haloAlphaFrom_) * k;
    const qreal dpr = devicePixelRatioF();

    if (k < 1) {
        // A blend changes every pixel each frame: painted directly.
        paintBackdrop(p, size(), top, halo, haloAlpha);
    } else {
        // The key names everything paintBackdrop() depends on that can change: size, pixel ratio,
        // both colours and the halo's opacity. A new input to it must be added here, or an
        // outdated image would be shown.
        const QString key = QStringLiteral("%1x%2@%3 %4 %5 %6")
                                .arg(width())
                                .arg(height())
                                .arg(dpr)
                                .arg(top.rgba())
                                .arg(halo.rgba())
                                .arg(haloAlpha);
        if (key != backdropKey_) {
            backdropKey_ = key;
            backdrop_ = QImage((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
            backdrop_.setDevicePixelRatio(dpr);
            QPainter bp(&backdrop_);
            bp.setRenderHint(QPainter::Antialiasing);
            paintBackdrop(bp, size(), top, halo, haloAlpha);
        }
        // Only the spots the frame repaints, each a plain copy: one draw of the whole image under
        // a clip of many small spots would still sweep (and thread) across the page.
        for (const QRect& r : e->region()) p.drawImage(r, backdrop_, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
    }

    // The dots: one soft disc per particle, made once for its radius and colour.
    const QList<Particle> particles = particlesAt(phase_, size());
    // Page size and phase are left out because neither affects a dot's radius or colour. Opacity
    // changes with each frame, so it is applied when drawing and not baked into the image.
    const QString dotsKey = QStringLiteral("%1@%2").arg(palette_.accent.rgba()).arg(dpr);
    if (dotsKey != dotsKey_) {
        dotsKey_ = dotsKey;
        dots_.clear();
        for (const Particle& particle : particles) {
            const QColor colour = particle.white ? QColor(Qt::white) : palette_.accent;
            // A soft edge of three sigmas stands for the blur.
            const double reach = particle.radius + 3 * kBlurSigma;
            // Two spare pixels keep the disc's smoothed edge inside the image. Radius 1 at a pixel
            // ratio of 2 has a reach of 10, so the side is 40 + 2 = 42 pixels.
            const int side = int(std::ceil(2 * reach * dpr)) + 2;
            QImage dot(side, side, QImage::Format_ARGB32_Premultiplied);
            dot.fill(Qt::transparent);
            dot.setDevicePixelRatio(dpr);
            QPainter dp(&dot);
            dp.setRenderHint(QPainter::Antialiasing);
            const QPointF c(side / (2 * dpr), side / (2 * dpr));
            QRadialGradient g(c, reach);
            g.setColorAt(0, colour);
            // The strength falls to 0.6 at the particle's own radius and to nothing at the full
            // reach; for radius 1 this stop lies at 0.1.
            g.setColorAt(particle.radius / reach, withAlpha(colour, 0.6));
            g.setColorAt(1, withAlpha(colour, 0));
            dp.setPen(Qt::NoPen);
            dp.setBrush(g);
            dp.drawEllipse(c, reach, reach);
            dots_ << dot;
        }
    }
    // Dot centres fall between pixels, and smooth sampling lets them glide instead of stepping.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < particles.size() && i < dots_.size(); ++i) {
        const QImage& dot = dots_.at(i);
        const QSizeF shown = dot.deviceIndependentSize();
        p.setOpacity(particles.at(i).opacity);
        p.drawImage(QRectF(particles.at(i).centre - QPointF(shown.width() / 2, shown.height() / 2), shown), dot);
    }
    p.setOpacity(1);
}


bool GameStageLayout::isWide(QSizeF available) {
    const double w = available.width(), h = available.height();
    if (!std::isfinite(w) || !std::isfinite(h)) return false;
    return w >= 900 && h > 0 && w / h > 1.2;
}

// A width of 1100 gives 1068 * 0.36 = 384.48; below 1032 the pane stays at 360, and from about
// 1199 on it stays at 420.
double GameStageLayout::infoPaneWidthFor(double width) { return std::clamp((width - 32) * 0.36, 360.0, 420.0); }

// The board gets its share but leaves 250 px for the rest, and never drops under 42% of the
// height. With a share of 0.6, a height of 800 gives 480; a height of 400 would leave only 150, so
// the floor of 168 wins.
double GameStageLayout::stackedFieldHeight(double height, double boardShare) {
    return std::max(0.42 * height, std::min(boardShare * height, height - 250));
}

}  // namespace app
