#include "app/presentation/games/shared/game_scaffold.h"

#include "app/infrastructure/widgets/app_icon.h"
#include "app/presentation/games/shared/game_turn_tint.h"
#include "platform/navigation/nav.h"
#include "platform/views/ticker.h"

#include <QHBoxLayout>
#include <QLabel>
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
// The dots rise under 2 px a frame at 30 frames a second: more frames would only cost power.
constexpr qint64 kDriftFrameMs = 33;
// The title bar
constexpr int kBarSide = 16;
constexpr int kBarTop = 8;
constexpr int kBarMaxWidth = 1100;
constexpr int kTitleSize = 19;
constexpr double kTitleSpacing = 0.2;
constexpr int kTrailingMaxWidth = 108;
constexpr int kButtonSize = 48;
constexpr int kBackIconSize = 24;
constexpr double kButtonFill = 0.08;
constexpr double kButtonBorder = 0.12;

double hash(double x) {
    const double v = std::sin(x) * 43758.5453;
    return v - std::floor(v);
}

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

QColor blend(const QColor& over, double opacity, const QColor& base) {
    return QColor::fromRgbF(float(over.redF() * opacity + base.redF() * (1 - opacity)),
                            float(over.greenF() * opacity + base.greenF() * (1 - opacity)),
                            float(over.blueF() * opacity + base.blueF() * (1 - opacity)));
}

QColor mix(const QColor& a, const QColor& b, double t) { return blend(b, t, a); }

double easeOut(double t) { return 1 - (1 - t) * (1 - t) * (1 - t); }

// The round back button: a faint glass circle with a white arrow.
class GlassIconButton : public QToolButton {
public:
    explicit GlassIconButton(QWidget* parent) : QToolButton(parent) {
        setFixedSize(kButtonSize, kButtonSize);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setToolTip(QStringLiteral("رجوع"));
        setAccessibleName(QStringLiteral("رجوع"));
        auto* icon = new AppIcon(QStringLiteral("arrow-right"), kBackIconSize, [](const ThemeData&) { return QColor(Qt::white); }, this);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        icon->move((kButtonSize - kBackIconSize) / 2, (kButtonSize - kBackIconSize) / 2);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(withAlpha(Qt::white, kButtonFill * (underMouse() ? 1.6 : 1)));
        p.setPen(QPen(withAlpha(Qt::white, kButtonBorder), 1));
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

}  // namespace

QColor GameScaffold::topColorFor(const std::optional<QColor>& tint) {
    return tint ? blend(*tint, kTintOpacity, kTopBase) : kTopBase;
}

QList<GameScaffold::Particle> GameScaffold::particlesAt(double t, QSizeF size) {
    QList<Particle> out;
    const double w = size.width(), h = size.height();
    for (int i = 0; i < kParticles; ++i) {
        const double c = i * 127.1;
        const double speed = hash(c + 311.7) * 0.65 + 0.35;
        const double rise = std::fmod(t * speed + hash(c + 623.4), 1.0);
        const double sway = std::sin(speed * 2 * M_PI * t + i);
        const double twinkle = std::sin(2 * i + 3 * 2 * M_PI * t);
        const QPointF centre(hash(c + 935.1) * w + 14 * sway, (1.15 - 1.3 * rise) * h);
        const double radius = hash(c + 1246.8) * 2.4 + 1;
        const bool white = hash(c + 1558.5) > 0.6;
        const double opacity = ((twinkle * 0.5 + 0.5) * 0.65 + 0.35) * 0.2 + 0.1;
        out.append({centre, radius, white, opacity});
    }
    return out;
}

GameScaffold::GameScaffold(QString title, ArcadePalette palette, QWidget* body, QWidget* trailing, QWidget* parent)
    : QWidget(parent), palette_(palette) {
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
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(kBarSide, kBarTop, kBarSide, 0);
    auto* bar = new QWidget;
    bar->setMaximumWidth(kBarMaxWidth);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    auto* backButton = new GlassIconButton(bar);
    connect(backButton, &QToolButton::clicked, this, [this] { back(); });
    title_ = new QLabel(title, bar);
    QFont titleFont = font;
    titleFont.setPixelSize(kTitleSize);
    titleFont.setWeight(QFont::Black);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, kTitleSpacing);
    title_->setFont(titleFont);
    title_->setAlignment(Qt::AlignCenter);
    title_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    barLayout->addWidget(backButton);
    barLayout->addWidget(title_, 1);
    if (trailing) {
        trailing->setMaximumWidth(kTrailingMaxWidth);
        barLayout->addWidget(trailing);
    } else {
        barLayout->addSpacing(kButtonSize);
    }
    barRow->addStretch(1);
    barRow->addWidget(bar, 100);
    barRow->addStretch(1);
    column->addLayout(barRow);
    if (body) column->addWidget(body, 1);
    scope_->setContent(content);

    topFrom_ = topTo_ = topColorFor(gameTurnTint().peek());
    haloFrom_ = haloTo_ = gameTurnTint().peek().value_or(palette_.glow);
    haloAlphaFrom_ = haloAlphaTo_ = gameTurnTint().peek() ? kHaloTintedOpacity : kHaloOpacity;
    connect(&gameTurnTint(), &platform::RxBase::changed, this, [this] { tintChanged(); });

    drift_ = new platform::Ticker(this);
    connect(drift_, &platform::Ticker::tick, this, [this](qint64 ms) { drift(ms); });
}

void GameScaffold::drift(qint64 ms) {
    const bool blending = blendStart_ >= 0 && ms - blendStart_ <= kBlendMs;
    if (!blending && ms - lastDrift_ < kDriftFrameMs) return;
    lastDrift_ = ms;
    now_ = ms;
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
        const double reach = particle.radius + 3 * kBlurSigma + 1;
        region += QRectF(particle.centre.x() - reach, particle.centre.y() - reach, 2 * reach, 2 * reach).toAlignedRect();
    }
    return region;
}

void GameScaffold::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    lastDots_ = particleRegion();
    drift_->start();
}

void GameScaffold::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // A page under another (the set-up page behind a round) draws nothing: no frames.
    drift_->stop();
}

GameScaffold::~GameScaffold() {
    // The next page starts untinted.
    gameTurnTint() = std::nullopt;
}

bool GameScaffold::isDrifting() const { return drift_->isActive(); }

QColor GameScaffold::shownTopColor() const {
    const double k = blendStart_ < 0 ? 1 : easeOut(std::clamp(double(now_ - blendStart_) / kBlendMs, 0.0, 1.0));
    return mix(topFrom_, topTo_, k);
}

QColor GameScaffold::shownHaloColor() const {
    const double k = blendStart_ < 0 ? 1 : easeOut(std::clamp(double(now_ - blendStart_) / kBlendMs, 0.0, 1.0));
    return mix(haloFrom_, haloTo_, k);
}

void GameScaffold::setDriftPhase(double t) {
    phase_ = t;
    update();
}

void GameScaffold::setArcadePalette(ArcadePalette palette) {
    if (palette == palette_) return;
    palette_ = palette;
    tintChanged();
}

void GameScaffold::back() {
    if (onBack) return onBack();
    if (platform::Nav* nav = platform::Nav::tryInstance()) nav->pop();
}

void GameScaffold::tintChanged() {
    const double k = blendStart_ < 0 ? 1 : easeOut(std::clamp(double(now_ - blendStart_) / kBlendMs, 0.0, 1.0));
    topFrom_ = mix(topFrom_, topTo_, k);
    haloFrom_ = mix(haloFrom_, haloTo_, k);
    haloAlphaFrom_ = haloAlphaFrom_ + (haloAlphaTo_ - haloAlphaFrom_) * k;
    const std::optional<QColor> tint = gameTurnTint().peek();
    topTo_ = topColorFor(tint);
    haloTo_ = tint.value_or(palette_.glow);
    haloAlphaTo_ = tint ? kHaloTintedOpacity : kHaloOpacity;
    blendStart_ = now_;
    update();
}

void GameScaffold::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double k = blendStart_ < 0 ? 1 : easeOut(std::clamp(double(now_ - blendStart_) / kBlendMs, 0.0, 1.0));
    const QColor top = shownTopColor();
    const QColor halo = shownHaloColor();
    const double haloAlpha = haloAlphaFrom_ + (haloAlphaTo_ - haloAlphaFrom_) * k;

    QLinearGradient base(0, 0, 0, height());
    base.setColorAt(0, top);
    base.setColorAt(1, kPageBase);
    p.fillRect(rect(), base);

    const QRectF haloBand(0, -kHaloAbove, width(), kHaloHeight);
    QRadialGradient glow(haloBand.center(), haloBand.width() / 2);
    glow.setColorAt(0, withAlpha(halo, haloAlpha));
    glow.setColorAt(1, withAlpha(halo, 0));
    p.save();
    p.translate(haloBand.center());
    p.scale(1, haloBand.height() / std::max(1.0, haloBand.width()));
    p.translate(-haloBand.center());
    p.fillRect(QRectF(haloBand.left(), haloBand.center().y() - haloBand.width() / 2, haloBand.width(), haloBand.width()), glow);
    p.restore();

    p.setPen(Qt::NoPen);
    for (const Particle& particle : particlesAt(phase_, size())) {
        // A soft edge of three sigmas stands for the blur.
        const QColor colour = particle.white ? QColor(Qt::white) : palette_.accent;
        const double reach = particle.radius + 3 * kBlurSigma;
        QRadialGradient dot(particle.centre, reach);
        dot.setColorAt(0, withAlpha(colour, particle.opacity));
        dot.setColorAt(particle.radius / reach, withAlpha(colour, particle.opacity * 0.6));
        dot.setColorAt(1, withAlpha(colour, 0));
        p.setBrush(dot);
        p.drawEllipse(particle.centre, reach, reach);
    }
}

bool GameStageLayout::isWide(QSizeF available) {
    const double w = available.width(), h = available.height();
    if (!std::isfinite(w) || !std::isfinite(h)) return false;
    return w >= 900 && h > 0 && w / h > 1.2;
}

double GameStageLayout::infoPaneWidthFor(double width) { return std::clamp((width - 32) * 0.36, 360.0, 420.0); }

double GameStageLayout::stackedFieldHeight(double height, double boardShare) {
    return std::max(0.42 * height, std::min(boardShare * height, height - 250));
}

}  // namespace app
