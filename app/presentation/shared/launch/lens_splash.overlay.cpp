/*
 * Plays a launch animation over its window once per process, then fades and hides itself. One
 * runner moves seq_ from 0 to 1 over 2400 ms, and painting derives the layers from that value
 * through the timed phases, so a frame does not depend on the one before. The end of the sequence,
 * a press or a key leads to startFade(), whose end calls finish(). The played flag, the playing
 * signal and the decoded image are statics shared by all overlays, while covering_ decides when
 * the widgets below get painted.
 */
#include "app/presentation/shared/launch/lens_splash.overlay.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/tavrel_mark.painter.h"
#include "platform/async/frame.h"
#include "platform/diagnostics/process_stats.h"
#include "platform/time/clock.h"
#include "platform/views/curves.h"

#include <QFuture>
#include <QApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

namespace app {

namespace {

// The scene, as fractions of the shorter side (capped).
constexpr double kMaxSide = TavrelMark::kStageMaxSide;
constexpr double kLensBoxFraction = 0.788;
constexpr double kLensRadiusFraction = 0.52;
constexpr double kMarkFraction = TavrelMark::kStageMarkFraction;
constexpr double kDriftX = 0.127;
constexpr double kDriftY = -0.424;
constexpr double kFinalTintDark = 0.08;
constexpr double kFinalTintLight = 0.06;
constexpr double kCalligraphyZoom = 2.4;

// The painter.
constexpr double kRingWidth = 1.2;
constexpr double kRingOpacity = 0.9;
constexpr double kDiscFadeIn = 0.3;
constexpr double kInkPartBase = 0.9;  // square, crescent and triangle grow from 90%

// The tagline.
constexpr double kTagSize = 17;
constexpr double kTagLineHeight = 1.4;
constexpr int kTagWeight = 600;
constexpr double kTagSideMargin = 24;
constexpr double kTagBottomFraction = 0.1;
constexpr double kTagRise = 8;

const char kTagline[] = "من الجذور إلى المعنى";
const char kCalligraphyAsset[] = "assets/images/splash_calligraphy.png";

// One timed step of the 2400 ms sequence.
struct Phase {
    int startMs, endMs;
    platform::CubicBezier curve;
    double at(double t) const {
        // For kTravel at t = 0.5, x is 1200 ms and the curve gets (1200 - 850) / 600 = 0.583. The
        // two early returns also keep a phase of zero length from dividing by zero.
        const double x = LensSplashOverlay::kSequenceMs * t;
        if (x <= startMs) return 0;
        if (x >= endMs) return 1;
        return curve.transform((x - startMs) / (endMs - startMs));
    }
};

constexpr Phase kOpen{0, 650, platform::Curves::easeOutQuint};
constexpr Phase kTravel{850, 1450, platform::Curves::fastOutSlowIn};
constexpr Phase kRingFade{850, 1110, platform::Curves::easeOut};
// Has to equal the end of kTravel: at this moment paintEvent swaps the moving disc for the circle
// of the mark, and a different time would show a jump.
constexpr int kLandedMs = 1450;
constexpr Phase kTagPhase{1600, 2050, platform::Curves::easeOutQuint};

// The latest end here, 2070 ms for red, equals kRestMs, when the overlay stops covering the screen
// below. A part that ended later would still be growing while that screen is painted.
Phase phaseOf(MarkPart part) {
    using platform::Curves::easeOutExpo;
    switch (part) {
        case MarkPart::square: return {1350, 1800, easeOutExpo};
        case MarkPart::triangle: return {1410, 1860, easeOutExpo};
        case MarkPart::crescent: return {1470, 1920, easeOutExpo};
        case MarkPart::blue: return {1550, 1930, easeOutExpo};
        case MarkPart::green: return {1620, 2000, easeOutExpo};
        case MarkPart::red: return {1690, 2070, easeOutExpo};
        // The circle has no growth of its own; paintEvent switches it on at kLandedMs.
        case MarkPart::circle: break;
    }
    return {0, 0, easeOutExpo};
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }
QPointF lerp(QPointF a, QPointF b, double t) { return a + (b - a) * t; }

QColor partColor(MarkPart part, const AppColors& c) {
    switch (part) {
        case MarkPart::blue: return c.primary;
        case MarkPart::red: return c.danger;
        case MarkPart::green: return c.success;
        default: return c.foreground;
    }
}

bool& playedFlag() {
    static bool played = false;
    return played;
}

platform::Rx<bool>& playingRx() {
    static auto* rx = new platform::Rx<bool>(false);  // lives as long as the process
    return *rx;
}

}  // namespace

const platform::Rx<bool>& LensSplashOverlay::playing() { return playingRx(); }

// The decoded calligraphy stays cached; just the flag and the signal go back to their start.
void LensSplashOverlay::resetPlayedForTests() {
    playedFlag() = false;
    playingRx().set(false);
}

namespace {

QFuture<QImage>& calligraphyDecode() {
    static QFuture<QImage> decode;
    return decode;
}

}  // namespace

void LensSplashOverlay::preloadCalligraphy() {
    QFuture<QImage>& decode = calligraphyDecode();
    // A started decode makes the future valid, so later calls return here and the file is read
    // once. The check and the assignment below are not locked, so calls belong on one thread.
    if (decode.isValid()) return;
    platform::startupStep("splash-image");
    decode = QtConcurrent::run([path = assetPath(QString::fromLatin1(kCalligraphyAsset))] {
        // Named as PNG: left to guess, the reader loads every image-format plugin to ask each.
        QImageReader reader(path, "png");
        reader.setAutoDetectImageFormat(false);
        // Only its shape is drawn (tinted with the ink), so only its alpha is kept.
        return reader.read().convertToFormat(QImage::Format_Alpha8);
    });
}

const QImage& LensSplashOverlay::calligraphy() {
    // Starts the decode if nobody has, because result() needs a started future; it then blocks
    // until the worker ends. The static keeps whatever came out, a null image included, so a
    // failed read is not tried again.
    preloadCalligraphy();
    static const QImage image = calligraphyDecode().result();
    return image;
}

void paintCalligraphySilhouette(QPainter& p, const QRectF& box, const QColor& ink, double opacity) {
    const QImage& src = LensSplashOverlay::calligraphy();
    // A failed load leaves here, before a painter would be opened on an image without pixels.
    if (src.isNull() || opacity <= 0) return;
    // One tinted copy per ink colour: the theme changes rarely, frames often.
    static QImage tinted;
    // There is one slot, so two inks drawn in turn would rebuild the copy on every call.
    static QColor tintedWith;
    if (tinted.isNull() || tintedWith != ink) {
        tinted = QImage(src.size(), QImage::Format_ARGB32_Premultiplied);
        tinted.fill(ink);
        QPainter tp(&tinted);
        // DestinationIn keeps the ink already filled in and multiplies it by the alpha of src:
        // where that is 128 of 255 about half the ink stays, where it is 0 none does.
        tp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tp.drawImage(0, 0, src);
        tintedWith = ink;
    }
    const QSizeF fitted = QSizeF(src.size()).scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    p.save();
    // Multiplied, not replaced: paintEvent lowers the painter's opacity during the fade, and the
    // silhouette has to go down with the rest.
    p.setOpacity(p.opacity() * opacity);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, tinted);
    p.restore();
}

LensSplashOverlay::Scene LensSplashOverlay::sceneFor(QSizeF size, bool dark) {
    Scene s;
    s.side = std::min({size.width(), size.height(), kMaxSide});
    s.centre = QPointF(size.width() / 2, size.height() / 2);
    // With a side of 500, d is 394 and lensRadius 204.88. That is a little more than half of d
    // (197), so the open lens reaches past the box's edges and cuts off just its corners.
    const double d = kLensBoxFraction * s.side;
    s.lensBox = QRectF(s.centre - QPointF(d / 2, d / 2), QSizeF(d, d));
    s.lensRadius = kLensRadiusFraction * d;
    s.markScale = kMarkFraction * s.side / TavrelMark::kWidth;
    const QSizeF mark(TavrelMark::kWidth * s.markScale, TavrelMark::kHeight * s.markScale);
    s.markRect = QRectF(s.centre - QPointF(mark.width() / 2, mark.height() / 2), mark);
    const QRectF circle = TavrelMark::circleBounds();
    // Target and radius use the same scale and origin as markRect, so the travelling disc ends
    // where the mark's own circle is then drawn.
    s.circleTarget = s.markRect.topLeft() + circle.center() * s.markScale;
    s.circleRadius = s.markScale * circle.width() / 2;
    // The negative y fraction moves the picture up: with a side of 500 the drift is 63.5 to the
    // right and 212 up.
    s.drift = QPointF(kDriftX * s.side, kDriftY * s.side);
    s.finalTint = dark ? kFinalTintDark : kFinalTintLight;
    return s;
}

LensSplashOverlay::LensSplashOverlay(QWidget* parent) : QWidget(parent) {
    setObjectName("lensSplash");
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // A later overlay in the same process is born finished. It does not become owner_, so
    // destroying it leaves `playing` alone.
    if (playedFlag()) {
        done_ = true;
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        hide();
        return;
    }
    playedFlag() = true;
    owner_ = true;
    playingRx().set(true);
    setCovering(true);
    onThemeChanged(this);
    // From the first frame on: the window may hold the focus before the overlay is shown.
    qApp->installEventFilter(this);
    takingKeys_ = true;
}

void LensSplashOverlay::stopTakingKeys() {
    // startFade(), finish() and the destructor all come here, and the exchange lets just the first
    // one remove the filter. This may happen inside eventFilter() itself, by way of skip(), which
    // Qt allows.
    if (!std::exchange(takingKeys_, false)) return;
    qApp->removeEventFilter(this);
}

bool LensSplashOverlay::eventFilter(QObject* watched, QEvent* event) {
    // Installed on the application, the filter sees the events of other objects too, such as the
    // QWindow that gets a key before its widgets do. The widget check also makes the cast below
    // valid.
    if (event->type() != QEvent::KeyPress || !takingKeys_ || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != window() || !isVisible()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    // A modifier alone may be the start of a chord meant for the desktop.
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return false;
    default: break;
    }
    skip();
    return true;
}

LensSplashOverlay::~LensSplashOverlay() {
    stopTakingKeys();
    seqRunner_.stop();
    fadeRunner_.stop();
    // An overlay removed midway has to lower the signal itself, or its listeners would go on
    // waiting; after finish() it is already false.
    if (owner_ && !done_) playingRx().set(false);
}

void LensSplashOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (done_) {
        hide();
        return;
    }
    // Being hidden and shown again must not restart the sequence.
    if (!started_) start();
}

void LensSplashOverlay::start() {
    started_ = true;
    if (AppTheme::instance().reduceMotion.peek()) {
        preloadCalligraphy();  // the first frame, at rest, draws it; a missing image leaves its layer empty
        // At 1 every phase is past its end, so the finished mark and tagline are drawn without any
        // movement.
        setSeq(1);
        // At rest from the start: the screen below is painted once the first frame is out.
        platform::afterNextFrame(this, [this] { setCovering(false); });
        platform::Clock::current().singleShot(kReducedHoldMs, this, [this] {
            // A press or key during the hold may already have started or finished the fade.
            if (!done_ && isVisible() && !fading_) startFade();
        });
        return;
    }
    // The tween is linear because the phases apply their own curves to the elapsed time; easing
    // here would bend them twice.
    seqRunner_.run(platform::Tween{0, 1, kSequenceMs, platform::Curves::linear},
                   [this](double v) {
                       setSeq(v);
                       // True from v = 0.8625 (2070 / 2400) on. Later ticks call it again, which
                       // setCovering() ignores.
                       if (kSequenceMs * v >= kRestMs) setCovering(false);
                   },
                   [this] { startFade(); });
}

void LensSplashOverlay::setCovering(bool covering) {
    if (covering_ == covering) return;
    covering_ = covering;
    // Opaque, it clips whatever lies below out of every paint, the hidden first frame's included.
    setAttribute(Qt::WA_OpaquePaintEvent, covering);
    // Now that the overlay is not opaque, repainting its area brings the widgets below along.
    if (!covering) update();
}

void LensSplashOverlay::setSeq(double v) {
    if (v == seq_) return;
    seq_ = v;
    update();
}

void LensSplashOverlay::startFade() {
    if (fading_ || fadeFinished_) return;
    fading_ = true;
    // Has to precede the first translucent frame. A skip can arrive while the overlay still
    // covers, and the widgets below would then be missing under the fading picture.
    setCovering(false);
    stopTakingKeys();
    // While it fades, the screen below already takes the pointer and the keys.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    fadeRunner_.run(platform::Tween{0, 1, kFadeMs, platform::Curves::linear},
                    [this](double v) {
                        fade_ = v;
                        update();
                    },
                    [this] {
                        fading_ = false;
                        fadeFinished_ = true;
                        finish();
                    });
}

void LensSplashOverlay::skip() {
    if (fading_ || fadeFinished_ || done_) return;
    // seq_ stays where it was, so the fade takes the scene as it stands and does not jump to the
    // finished mark.
    seqRunner_.stop();
    startFade();
}

void LensSplashOverlay::finish() {
    if (done_) return;
    done_ = true;
    setCovering(false);
    stopTakingKeys();
    // Whoever holds the overlay may show it again: done, it stays empty and lets everything through.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    hide();
    // Comes last, so that listeners find the overlay already done and hidden.
    playingRx().set(false);
}

void LensSplashOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
    skip();
}

void LensSplashOverlay::paintEvent(QPaintEvent*) {
    if (done_) return;
    const ThemeData& theme = AppTheme::of(this);
    const AppColors& c = theme.appColors;
    const double t = seq_;

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(1 - fade_);
    p.fillRect(rect(), c.background);
    // Before the sequence moves (the start's first frame) the lens is closed and no part has
    // grown: only the background shows, and the scene (the mark's paths it measures, read once
    // per process) waits for the next frame.
    if (t <= 0) return;

    const Scene s = sceneFor(size(), theme.isDark());
    const double open = kOpen.at(t);
    const double travel = kTravel.at(t);
    const double ringFade = kRingFade.at(t);
    const double tag = kTagPhase.at(t);
    const bool landed = kSequenceMs * t >= kLandedMs;

    // Calligraphy: clipped by the lens, then zoomed and drifted away as the lens closes.
    const double clipRadius = s.lensRadius * open;
    if (clipRadius > 0) {
        p.save();
        const QPointF bc = s.lensBox.center();
        // The transforms apply from the last to the first: the box centre goes to the origin, is
        // scaled there and put back, then drifts, so the zoom does not enlarge the drift. The clip
        // is set afterwards and therefore moves and zooms with the picture. At travel 0.5 the
        // scale is 1.7 and half the drift is done.
        p.translate(s.drift * travel);
        p.translate(bc);
        p.scale(lerp(1, kCalligraphyZoom, travel), lerp(1, kCalligraphyZoom, travel));
        p.translate(-bc);
        QPainterPath clip;
        clip.addEllipse(bc, clipRadius, clipRadius);
        p.setClipPath(clip);
        paintCalligraphySilhouette(p, s.lensBox, c.textStrong, lerp(1, s.finalTint, travel));
        p.restore();
    }

    // The ring stays at the lens's centre and is gone by 1110 ms, while the disc travels on until
    // 1450 ms.
    const double ringOpacity = (1 - ringFade) * kRingOpacity;
    if (ringOpacity > 0 && clipRadius > 0) {
        QColor ring = c.textStrong;
        ring.setAlphaF(ringOpacity);
        p.setPen(QPen(ring, kRingWidth));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(s.centre, clipRadius, clipRadius);
    }

    // Travel 0.15 gives half opacity, and from 0.3 on the disc is solid. It drops to 0 on landing
    // because the mark's circle takes over in the same frame.
    const double discOpacity = landed ? 0 : std::clamp(travel / kDiscFadeIn, 0.0, 1.0);
    if (discOpacity > 0) {
        QColor ink = c.foreground;
        ink.setAlphaF(discOpacity);
        const double r = lerp(s.lensRadius, s.circleRadius, travel);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(lerp(s.centre, s.circleTarget, travel), r, r);
    }

    p.setPen(Qt::NoPen);
    for (MarkPart part : kMarkParts) {
        if (part == MarkPart::circle) {
            if (landed) p.fillPath(TavrelMark::placedPart(part, s.markRect), c.foreground);
            continue;
        }
        const double a = phaseOf(part).at(t);
        if (a <= 0) continue;
        // Jewels grow from nothing, the other parts from 90%: at a = 0.5 the factors are 0.5 and
        // 0.95. The same a is the opacity, so a part reaches full size and full colour together.
        const double b = isJewel(part) ? 0.0 : kInkPartBase;
        QColor colour = partColor(part, c);
        colour.setAlphaF(a);
        p.fillPath(TavrelMark::placedPart(part, s.markRect, b + (1 - b) * a), colour);
    }

    if (tag > 0) {
        AppTheme::loadFonts();  // the start's first frames draw no text and do not wait for them
        QFont f = theme.textTheme.titleMedium.font();
        f.setPixelSize(int(kTagSize));
        f.setWeight(QFont::Weight(kTagWeight));
        p.setFont(f);
        QColor ink = c.textStrong;
        ink.setAlphaF(tag);
        p.setPen(ink);
        const double lineH = kTagSize * kTagLineHeight;
        // In a height of 800 the line's bottom starts at 728 and rises to 720 as tag goes from 0
        // to 1.
        const double bottom = height() - kTagBottomFraction * height() + kTagRise * (1 - tag);
        drawPageText(p, QRectF(kTagSideMargin, bottom - lineH, width() - 2 * kTagSideMargin, lineH),
                     Qt::AlignCenter, QString::fromUtf8(kTagline), layoutDirection());
    }
}

}  // namespace app
