/*
 * Paints and animates the small controls of a round screen by hand with QPainter, leaving the page
 * code to push in state through setters. A setter stores its values and, where something moves,
 * starts a platform::Ticker; its tick turns elapsed milliseconds into a progress value, asks for a
 * repaint or moves a child, and stops the ticker at the end. Painting reads the stored state, so
 * drawing never advances an animation. Under reduce motion the button sink, message fade and chip
 * pop-in jump to their end state. Text and colour choices live in small const methods that
 * painting and sizing share, so the two stay in agreement.
 */
#include "app/presentation/games/shared/arcade_widgets.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/progress_ring.widget.h"
#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/shared/games/game_keys.h"
#include "app/presentation/games/shared/game_paint.h"
#include "app/presentation/games/shared/look_fade.h"
#include "platform/accessibility/semantics.h"
#include "platform/views/curves.h"
#include "platform/views/ticker.h"

#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QPainterPath>

#include <cmath>

namespace app {

namespace {

// Colours that carry meaning
const QColor kTagInk = QColor::fromRgba(0xFF1B1533);
// The arcade button
constexpr int kButtonRadius = 16;
constexpr int kButtonLabelSize = 16;
constexpr int kButtonPadX = 22;
constexpr int kButtonPadY = 15;
// Counts twice: it is the distance the face travels when pressed and the extra height reserved
// below the face for the base, so sizeHint and paintEvent must both use it.
constexpr int kButtonDrop = 5;
constexpr double kBaseDarken = 0.45;
constexpr double kShadowOpacity = 0.35;
constexpr int kShadowDown = 4;
constexpr int kShadowBlur = 14;
// The shake
constexpr double kShakeSwings = 5 * M_PI;
constexpr double kShakeReach = 7;
// The message line
constexpr int kLineRadius = 12;
constexpr double kLineFill = 0.12;
constexpr double kLineBorder = 0.38;
constexpr double kLineTextSize = 12.5;
constexpr int kLineSide = 16;
constexpr int kLineInsetX = 12;
constexpr int kLineInsetY = 5;
// Taken off the widget's width before the pill is measured, so even the longest message leaves 38
// pixels free on each side.
constexpr int kLineSpareWidth = 76;
// The progress line
constexpr int kBarHeight = 22;
constexpr int kProgressSide = 16;
constexpr int kTagGap = 8;
constexpr double kTrackOpacity = 0.07;
// The pop-ups
constexpr double kPopupBase = 4;
constexpr double kPopupRise = 42;
constexpr int kPopupPointsSize = 22;
constexpr int kPopupWordSize = 12;
// The best-score line
constexpr int kBestTextSize = 13;
constexpr int kTrophySize = 17;
// The chips
constexpr int kChipHeight = 40;
constexpr int kChipPadX = 14;
constexpr int kChipRadius = 14;
constexpr int kChipTextSize = 16;
constexpr int kChipGap = 8;

// The root is brought to its canonical form first and split into letters second, so chips and the
// message line show one root the same way.
QString spaced(const QString& root) { return AppUtils::splitRootLetters(canonicalGameRoot(root)); }

}  // namespace

// ---- GameButton

GameButton::GameButton(QString label, ArcadePalette palette, bool quiet, std::function<void()> tap, QWidget* parent)
    : GameKeyButton(parent), palette_(palette), quiet_(quiet) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFont(cairoFont(kButtonLabelSize, QFont::Black));
    // Connected only when a callback was given, because calling an empty std::function throws.
    if (tap) connect(this, &QAbstractButton::clicked, this, [tap = std::move(tap)] { tap(); });
    if (!quiet_) {
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(withAlpha(palette_.accent, kShadowOpacity));
        shadow->setOffset(0, kShadowDown);
        shadow->setBlurRadius(kShadowBlur);
        setGraphicsEffect(shadow);
    }
    sinkTicker_ = new platform::Ticker(this);
    // Moves linearly from where the face stood when the sink began to its target. Going from 0 to
    // 1, a tick at 40 ms gives t = 0.5 and a sink of 0.5; min() keeps a late tick from
    // overshooting.
    connect(sinkTicker_, &platform::Ticker::tick, this, [this](qint64 ms) {
        const double t = std::min(1.0, double(ms) / kSinkMs);
        sink_ = sinkFrom_ + (sinkTarget_ - sinkFrom_) * t;
        if (t >= 1) sinkTicker_->stop();
        update();
    });
    // Pressing, sliding off and releasing each move the face (sliding off runs nothing).
    connect(this, &QAbstractButton::pressed, this, [this] { sinkTo(1); });
    // QAbstractButton also emits released when the pointer slides off a held button, so the face
    // comes back up without a click.
    connect(this, &QAbstractButton::released, this, [this] { sinkTo(0); });
}

// Starts from the current position rather than from an end, so a button let go halfway down rises
// from there without a jump.
void GameButton::sinkTo(double target) {
    // Nothing to do when the face already rests at the target. All three tests matter: a running
    // ticker or a differing position means the movement is not over yet.
    if (target == sinkTarget_ && !sinkTicker_->isActive() && sink_ == target) return;
    sinkTarget_ = target;
    sinkFrom_ = sink_;
    if (AppTheme::instance().reduceMotion.peek()) {
        sinkTicker_->stop();
        sink_ = target;
        update();
        return;
    }
    sinkTicker_->start();
}

// Without a palette there are no colours to fill with, so the button is forced quiet whatever the
// flag says; the default palette passed on is then not used for painting.
GameButton::GameButton(QString label, std::function<void()> tap, std::optional<ArcadePalette> palette, bool quiet, QWidget* parent)
    : GameButton(std::move(label), palette.value_or(ArcadePalette{}), quiet || !palette, std::move(tap), parent) {}

// Adds 22 pixels on either side of the text, 15 above and below it, and 5 more for the base, so
// the padding around the label stays even on the face alone.
QSize GameButton::sizeHint() const {
    const QFontMetrics m(font());
    return {m.horizontalAdvance(text()) + 2 * kButtonPadX, m.height() + 2 * kButtonPadY + kButtonDrop};
}

void GameButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps a one-pixel outline inside the widget and on whole pixels.
    const QRectF all = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double drop = sink_ * kButtonDrop;
    // The face is shorter than the widget by the drop and slides down by it. Raised, it leaves the
    // lowest 5 pixels to the base; at sink 0.5 it sits 2.5 pixels lower; at sink 1 it covers the
    // base exactly.
    QRectF face = all.adjusted(0, 0, 0, -kButtonDrop).translated(0, drop);
    if (!quiet_) {
        // The base is the palette's shade with each channel cut to 55 percent. It must be drawn
        // before the face, which covers all but its lower edge.
        const QColor base = QColor::fromRgbF(palette_.shade.redF() * (1 - kBaseDarken), palette_.shade.greenF() * (1 - kBaseDarken),
                                             palette_.shade.blueF() * (1 - kBaseDarken));
        p.setPen(Qt::NoPen);
        p.setBrush(base);
        p.drawRoundedRect(all.adjusted(0, kButtonDrop, 0, 0), kButtonRadius, kButtonRadius);
        QLinearGradient g(face.topLeft(), face.bottomLeft());
        g.setColorAt(0, palette_.accent);
        g.setColorAt(1, palette_.shade);
        p.setBrush(g);
        p.drawRoundedRect(face, kButtonRadius, kButtonRadius);
        p.setPen(Qt::white);
    } else {
        // The quiet look has no base, yet its face still uses the sunk rectangle, so it moves on a
        // press as the filled one does.
        p.setPen(QPen(withAlpha(Qt::white, 0.12), 1));
        p.setBrush(withAlpha(Qt::white, 0.08));
        p.drawRoundedRect(face, kButtonRadius, kButtonRadius);
        p.setPen(withAlpha(Qt::white, 0.7));
    }
    p.setFont(font());
    // Text and focus ring are placed by the face rather than the widget, so they sink along with
    // it.
    p.drawText(face, Qt::AlignCenter, text());
    if (hasFocus()) drawGameFocusRing(p, face, kButtonRadius);
}

void GameKeyButton::keyPressEvent(QKeyEvent* e) {
    // Keys that the helper does not take go on to QAbstractButton, which keeps Space working as a
    // press.
    if (!GameKeys::clickOnEnter(*this, *e)) QAbstractButton::keyPressEvent(e);
}

// ---- ShakeOnTrigger

ShakeOnTrigger::ShakeOnTrigger(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    // The wrapper becomes the child's parent and so deletes it. The child must not be null, since
    // sizing and placing use it without a check.
    child_->setParent(this);
    ticker_ = new platform::Ticker(this);
    connect(ticker_, &platform::Ticker::tick, this, [this](qint64 ms) {
        const double t = std::min(1.0, double(ms) / kShakeMs);
        offset_ = offsetAt(t);
        if (t >= 1) {
            offset_ = 0;
            ticker_->stop();
        }
        place();
    });
}

// Builds shake, frame, layout, child from the outside in, so the margin moves together with the
// child. The result has no parent; the caller must place it in a layout or give it one.
ShakeOnTrigger* ShakeOnTrigger::aroundMargin(QWidget* child, int margin) {
    auto* frame = new QWidget;
    auto* box = new QVBoxLayout(frame);
    box->setContentsMargins(margin, margin, margin, margin);
    box->addWidget(child);
    return new ShakeOnTrigger(frame);
}

// Turns a lasting yes/no state into a trigger that changes only on the step from no to yes. The
// calls true, true, false, true give the triggers 1, 1, none, 2, which makes two shakes.
void ShakeOnTrigger::setRefused(bool refused) {
    if (refused && !refused_) ++refusals_;
    refused_ = refused;
    setTrigger(refused ? std::optional<int>(refusals_) : std::nullopt);
}

// A sine wave whose height shrinks in a straight line to zero. At t = 0.1 the sine is 1 and the
// offset 7 × 0.9 = 6.3 pixels to the right; at t = 0.3 it is -1 and gives 4.9 to the left. Both
// ends are zero, so the child starts and finishes in place.
double ShakeOnTrigger::offsetAt(double t) { return std::sin(kShakeSwings * t) * kShakeReach * (1 - t); }

void ShakeOnTrigger::setTrigger(std::optional<int> trigger) {
    // Compared before the old value is overwritten. Clearing to none is silent but forgets the
    // last value, so the same number sent afterwards counts as new; repeating it without a clear
    // does nothing.
    const bool fresh = trigger && trigger != trigger_;
    trigger_ = trigger;
    if (!fresh) return;
    playGameSound(GameSound::wrong);
    // A trigger that arrives during a shake ends the running one and begins again.
    ticker_->stop();
    ticker_->start();
}

QSize ShakeOnTrigger::sizeHint() const { return child_->sizeHint(); }
QSize ShakeOnTrigger::minimumSizeHint() const { return child_->minimumSizeHint(); }
void ShakeOnTrigger::resizeEvent(QResizeEvent*) { place(); }
// The child keeps the full size of the wrapper and only its left edge moves, rounded to whole
// pixels. Whatever slides past the wrapper's edge is clipped, and a resize during a shake keeps
// the current offset.
void ShakeOnTrigger::place() { child_->setGeometry(QRect(QPoint(int(std::round(offset_)), 0), size())); }

// ---- GameMessageLine

GameMessageLine::GameMessageLine(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(48);
    setMaximumHeight(58);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    fadeTicker_ = new platform::Ticker(this);
    connect(fadeTicker_, &platform::Ticker::tick, this, [this](qint64 ms) {
        fade_ = std::min(1.0, double(ms) / kFadeMs);
        if (fade_ >= 1) fadeTicker_->stop();
        update();
    });
}

// Decides which of the two messages wins, then starts a cross-fade if the visible text changed.
// The news tests must run before the members are overwritten, since they compare the new inputs
// with the stored ones.
void GameMessageLine::setInputs(const QString& root, const QString& meaning, const QString& hint, int hintSerial) {
    const bool newFound = (root != root_ || meaning != meaning_) && !meaning.isEmpty();
    // A serial of -1 marks the first call, which only records the state: a hint present from the
    // start is not treated as new and makes no sound.
    const bool newHint = serial_ >= 0 && (hintSerial != serial_ || (hint != hint_ && !hint.isEmpty()));
    // Only a rising serial plays the sound. A serial that falls, or a hint whose wording changes
    // under the same serial, stays silent.
    if (serial_ >= 0 && hintSerial > serial_) playGameSound(GameSound::hint);
    // Text and colour are read here because both are computed from the members replaced below;
    // later they would describe the new message.
    const QString before = text();
    const QColor beforeColour = colour();
    // When a found root and a hint arrive in the same call, the found root wins.
    if (newFound) showHint_ = false;
    else if (newHint) showHint_ = true;
    root_ = root;
    meaning_ = meaning;
    hint_ = hint;
    serial_ = hintSerial;
    // The fade follows the text, not the inputs: a change to the message that is not on show
    // starts nothing.
    if (text() != before) {
        oldText_ = before;
        oldColour_ = beforeColour;
        // A line that is not visible skips the fade as well, so it does not open in the middle of
        // an old transition.
        if (AppTheme::instance().reduceMotion.peek() || !isVisible()) {
            fade_ = 1;
            fadeTicker_->stop();
        } else {
            fade_ = 0;
            fadeTicker_->start();
        }
    }
    update();
}

QColor GameMessageLine::colour() const { return showsHint() ? kArcadeGold : kArcadeGreen; }

// A hint shows when it is the latest news or when there is no complete found root to show instead.
// An empty hint never shows, so clearing it brings back the found root even if showHint_ is still
// set.
bool GameMessageLine::showsHint() const {
    const bool found = !root_.isEmpty() && !meaning_.isEmpty();
    return !hint_.isEmpty() && (showHint_ || !found);
}

// Empty when there is neither a hint nor a root with its meaning; a root whose meaning is missing
// counts as nothing found.
QString GameMessageLine::text() const {
    if (showsHint()) return hint_;
    if (!root_.isEmpty() && !meaning_.isEmpty()) return spaced(root_) + QStringLiteral(" — ") + meaning_;
    return {};
}

void GameMessageLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The old text fades out as the new one fades in; an empty line draws nothing.
    if (fade_ < 1 && !oldText_.isEmpty()) drawLine(p, oldText_, oldColour_, 1 - fade_);
    if (!text().isEmpty()) drawLine(p, text(), colour(), fade_);
}

// Sets the opacity itself on every call, so the old and new texts can be drawn one after the other
// on one painter without resetting it.
void GameMessageLine::drawLine(QPainter& p, const QString& shown, const QColor& colour, double opacity) const {
    p.setOpacity(opacity);
    p.setFont(cairoFont(kLineTextSize, QFont::ExtraBold));
    // At a width of 320 the pill may take 244 pixels, which leaves 220 for the text between its
    // insets. max() keeps a very narrow widget from giving a negative width here.
    const int maxWidth = std::max(0, width() - kLineSpareWidth);
    const QFontMetrics m(p.font());
    // The height of 1000 is only room to measure in, so that wrapping is limited by the width
    // alone.
    const QRect textBox = m.boundingRect(QRect(0, 0, maxWidth - 2 * kLineInsetX, 1000), Qt::TextWordWrap | Qt::AlignCenter, shown);
    const int w = std::min(maxWidth, textBox.width() + 2 * kLineInsetX);
    // The pill grows to two lines of text at the most and stays within the widget's height less 4
    // pixels.
    const int h = std::min(height() - 4, std::min(textBox.height(), 2 * m.height()) + 2 * kLineInsetY);
    const QRectF pill((width() - w) / 2.0, (height() - h) / 2.0, w, h);
    p.setPen(QPen(withAlpha(colour, kLineBorder), 1));
    p.setBrush(withAlpha(colour, kLineFill));
    p.drawRoundedRect(pill, kLineRadius, kLineRadius);
    p.setPen(colour);
    // Eliding works on a single line, so the allowance is twice the inner width, matching the two
    // lines the pill has room for.
    const QString elided = m.elidedText(shown, Qt::ElideRight, (w - 2 * kLineInsetX) * 2);
    drawPageText(p, pill.adjusted(kLineInsetX, kLineInsetY, -kLineInsetX, -kLineInsetY), Qt::AlignCenter | Qt::TextWordWrap, elided, layoutDirection());
    Q_UNUSED(kLineSide);
}

// ---- GameProgressLine

GameProgressLine::GameProgressLine(ArcadePalette palette, QWidget* parent) : QWidget(parent), palette_(palette) {
    setFixedHeight(46);
}

// A total of zero or less gives an empty bar instead of a division by zero, and going past the
// goal stops at full: 8 of 6 gives 1.
double GameProgressLine::fractionOf(int done, int total) {
    if (total <= 0) return 0;
    return std::clamp(double(done) / total, 0.0, 1.0);
}

void GameProgressLine::setProgress(int done, int total, RoundStage stage, std::optional<QString> label) {
    done_ = done;
    total_ = total;
    stage_ = stage;
    label_ = std::move(label);
    update();
}

// A label handed to setProgress replaces the count; an empty string given that way is still a
// label and shows as blank.
QString GameProgressLine::label() const {
    return label_.value_or(gameNumber(done_) + QStringLiteral(" من ") + gameNumber(total_));
}

void GameProgressLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // At the fixed height of 46, taking 12 from top and bottom leaves 22, which is the height of
    // the bar.
    QRectF row = QRectF(rect()).adjusted(kProgressSide, 12, -kProgressSide, -12);
    if (stage_ == RoundStage::bonus) {
        const QString tag = QStringLiteral("وقت إضافي");
        p.setFont(cairoFont(11, QFont::Black));
        const int tw = p.fontMetrics().horizontalAdvance(tag) + 18;
        // The tag comes first in reading order: at the right edge.
        const QRectF tagBox(row.right() - tw, row.center().y() - 10, tw, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(kArcadeGold);
        p.drawRoundedRect(tagBox, 10, 10);
        p.setPen(kTagInk);
        p.drawText(tagBox, Qt::AlignCenter, tag);
        // The row ends before the tag, so the bar drawn next gets narrower instead of running
        // under it.
        row.setRight(tagBox.left() - kTagGap);
    }
    const QRectF bar(row.left(), row.center().y() - kBarHeight / 2.0, row.width(), kBarHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::white, kTrackOpacity));
    p.drawRoundedRect(bar, kBarHeight / 2.0, kBarHeight / 2.0);
    const double f = fractionOf(done_, total_);
    if (f > 0) {
        // The fill grows from the start edge, the right in this layout.
        const QRectF fill(bar.right() - bar.width() * f, bar.top(), bar.width() * f, bar.height());
        QLinearGradient g(fill.topRight(), fill.topLeft());
        g.setColorAt(0, palette_.accent);
        g.setColorAt(1, kArcadeGreen);
        p.setBrush(g);
        p.drawRoundedRect(fill, kBarHeight / 2.0, kBarHeight / 2.0);
    }
    p.setPen(Qt::white);
    p.setFont(cairoFont(12.5, QFont::ExtraBold));
    // "1 من 6" starts with a digit: the direction is told, not guessed from the first letter.
    p.setLayoutDirection(Qt::RightToLeft);
    p.drawText(bar, Qt::AlignCenter, label());
}

// ---- ScorePopupHost

const QStringList& ScorePopupHost::praiseWords() {
    static const QStringList words = {QStringLiteral("رائع!"), QStringLiteral("ممتاز!"), QStringLiteral("أحسنت!"),
                                      QStringLiteral("جميل!"), QStringLiteral("مذهل!")};
    return words;
}

ScorePopupHost::ScorePopupHost(QWidget* parent) : QWidget(parent) {
    // The pop-ups lie over other widgets, so clicks have to pass through to what is beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Taller than the 120 × 40 box so that the rising pop-ups are not cut.
    resize(kBox.width(), kBox.height() + int(kPopupRise) + 40);
    ticker_ = new platform::Ticker(this);
    connect(ticker_, &platform::Ticker::tick, this, [this](qint64 ms) { step(ms); });
}

double ScorePopupHost::riseAt(double t) { return kPopupBase + kPopupRise * t; }
// Falls slowly at first and quickly near the end: still 0.75 at t = 0.5, and 0 at t = 1. The clamp
// covers values of t outside the range.
double ScorePopupHost::opacityAt(double t) { return std::clamp(1 - t * t, 0.0, 1.0); }
// Grows from 0.8 to 1.2 of full size, going a little beyond 1.2 on the way because the curve
// overshoots before it settles.
double ScorePopupHost::scaleAt(double t) { return 0.8 + 0.4 * platform::Curves::easeOutBack.transform(t); }

// Having its own show(int) hides QWidget::show() for callers that hold this type; to make the host
// visible they can use setVisible(true).
void ScorePopupHost::show(int points) {
    // The id doubles as the position in the word list: ids 0 to 4 take the five words in order,
    // and id 5 starts over.
    const QString word = praiseWords().at(nextId_ % praiseWords().size());
    // All live pop-ups share one clock, so it may return to zero only while the ticker is idle.
    // Resetting it with others on screen would put their start times in the future.
    if (!ticker_->isActive()) {
        now_ = 0;
        ticker_->start();
    }
    live_.append({nextId_, points, word, now_});
    ++nextId_;
    raise();
    update();
}

void ScorePopupHost::step(qint64 now) {
    now_ = now;
    // A pop-up leaves once its own age reaches 950 ms, whatever the age of the others, so several
    // can overlap.
    live_.erase(std::remove_if(live_.begin(), live_.end(), [&](const Popup& p) { return now - p.startedAt >= kPopupMs; }),
                live_.end());
    // Nothing left to draw: the ticker stops, so an idle HUD costs nothing.
    if (live_.isEmpty()) ticker_->stop();
    update();
}

void ScorePopupHost::paintEvent(QPaintEvent*) {
    if (live_.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont pointsFont = cairoFont(kPopupPointsSize, QFont::Black);
    const QFont wordFont = cairoFont(kPopupWordSize, QFont::Black);
    for (const Popup& popup : live_) {
        // Time is eased once here and the same t drives rise, opacity and scale, so they stay in
        // step: fast at the start, slow towards the end.
        const double t = platform::Curves::easeOutCubic.transform(std::clamp(double(now_ - popup.startedAt) / kPopupMs, 0.0, 1.0));
        // In the initial height of 122, the box spans 78 to 118 at t = 0 and 36 to 76 at t = 1,
        // which leaves room above it for the enlarged scale.
        const double bottom = height() - riseAt(t);
        const QRectF box(0, bottom - kBox.height(), width(), kBox.height());
        p.save();
        p.setOpacity(opacityAt(t));
        // Moving the origin to the centre of the box and back makes the pop-up grow around its
        // middle instead of from the widget's corner.
        p.translate(box.center());
        p.scale(scaleAt(t), scaleAt(t));
        p.translate(-box.center());
        p.setFont(pointsFont);
        // The points take 62 percent of the box, 24.8 of its 40 pixels, and the word below gets
        // the other 15.2.
        const QRectF top(box.left(), box.top(), box.width(), box.height() * 0.62);
        const QString text = gameSignedNumber(popup.points);
        p.setPen(withAlpha(kArcadeGold, 0.35));
        // "+15" reads as a number, its sign first, on any page.
        constexpr int kPointsFlags = Qt::AlignCenter | Qt::TextForceLeftToRight;
        // Two faint copies one pixel to either side thicken the number; they go first so that the
        // solid one lies on top.
        for (int dx : {-1, 1}) p.drawText(top.translated(dx, 0), kPointsFlags, text);
        p.setPen(kArcadeGold);
        p.drawText(top, kPointsFlags, text);
        p.setFont(wordFont);
        p.setPen(kArcadeGreen);
        drawPageText(p, QRectF(box.left(), top.bottom(), box.width(), box.height() - top.height()), Qt::AlignCenter, popup.word, layoutDirection());
        p.restore();
    }
}

// ---- BestScoreTarget

BestScoreTarget::BestScoreTarget(QWidget* parent) : QWidget(parent) { setFont(cairoFont(kBestTextSize, QFont::Bold)); }

void BestScoreTarget::setScores(int best, int current) {
    best_ = best;
    current_ = current;
    // The text and the presence of the trophy both affect sizeHint, so the layout has to be told
    // as well as the painter.
    updateGeometry();
    update();
}

// A best score under 1 means there is no record yet. The record counts as beaten only when passed:
// with a best of 50, a current score of 50 still shows the record and 51 shows the success line.
QString BestScoreTarget::text() const {
    if (best_ < 1) return QStringLiteral("أول جولة لك — اصنع رقمك القياسي!");
    if (current_ > best_) return QStringLiteral("تجاوزت رقمك القياسي!");
    return QStringLiteral("الرقم القياسي: ") + gameNumber(best_);
}

// Tests the same conditions in the same order as text(); change both together or the colour will
// not suit the words.
QColor BestScoreTarget::textColor() const {
    if (best_ < 1) return withAlpha(Qt::white, 0.4);
    if (current_ > best_) return kArcadeGreen;
    return withAlpha(Qt::white, 0.7);
}

QSize BestScoreTarget::sizeHint() const {
    const QFontMetrics m(font());
    return {m.horizontalAdvance(text()) + (best_ >= 1 ? kTrophySize + 6 : 0), std::max(m.height(), kTrophySize)};
}

void BestScoreTarget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font());
    const QFontMetrics m(font());
    const int textWidth = m.horizontalAdvance(text());
    const int total = textWidth + (best_ >= 1 ? kTrophySize + 6 : 0);
    // Right edge of trophy and text centred as one block. With a width of 300 and a text of 100,
    // the block is 123 wide and ends at 211.5: the trophy starts at 194.5 and the text fills 88.5
    // to 188.5, with 6 between them.
    const double right = (width() + total) / 2.0;
    if (best_ >= 1) {
        // A small cup: the trophy, in gold or green.
        const QColor cup = current_ > best_ ? kArcadeGreen : kArcadeGold;
        const QRectF icon(right - kTrophySize, (height() - kTrophySize) / 2.0, kTrophySize, kTrophySize);
        QPainterPath path;
        // The bowl is a straight rim closed by one curve back to its start; the stem and the foot
        // are separate shapes below it.
        path.moveTo(icon.left() + 3, icon.top() + 2);
        path.lineTo(icon.right() - 3, icon.top() + 2);
        path.cubicTo(icon.right() - 3, icon.center().y() + 3, icon.left() + 3, icon.center().y() + 3, icon.left() + 3, icon.top() + 2);
        p.setPen(Qt::NoPen);
        p.setBrush(cup);
        p.drawPath(path);
        p.drawRect(QRectF(icon.center().x() - 1.2, icon.center().y() + 1, 2.4, 4));
        p.drawRoundedRect(QRectF(icon.left() + 4, icon.bottom() - 4, icon.width() - 8, 2.6), 1, 1);
    }
    p.setPen(textColor());
    drawPageText(p, QRectF(right - total, 0, textWidth, height()), Qt::AlignCenter, text(), layoutDirection());
}

// ---- ArcadeRootChip

ArcadeRootChip::ArcadeRootChip(QString root, bool found, bool highlighted, bool hidden, std::function<void()> tap, QWidget* parent)
    : GameKeyButton(parent), root_(std::move(root)), found_(found), highlighted_(highlighted), hidden_(hidden),
      looks_(new LookFader(this)) {
    // A new chip takes its look at once; fading is kept for later changes through setLook.
    retargetLook(false);
    setFont(cairoFont(kChipTextSize, QFont::Black));
    // Uses the shown text and not the root, so assistive tools do not read out the answer of a
    // hidden chip.
    setAccessibleName(shownText());
    // A hidden chip ignores its callback, so it cannot be opened before its root is revealed.
    if (tap && !hidden_) {
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [tap = std::move(tap)] { tap(); });
    } else {
        setFocusPolicy(Qt::NoFocus);
        // A chip that opens nothing is read as its text, not as a button to press.
        platform::Semantics text;
        text.role = QAccessible::StaticText;
        platform::declareSemantics(this, std::move(text));
    }
}

void ArcadeRootChip::setLook(bool found, bool highlighted) {
    // Repeated calls with the same state leave early, so a fade already under way is not started
    // again.
    if (found == found_ && highlighted == highlighted_) return;
    found_ = found;
    highlighted_ = highlighted;
    retargetLook(true);
}

// The states are ranked: hidden beats highlighted, highlighted beats found, and found beats plain.
// Colours and border width get the same duration so that they change together.
void ArcadeRootChip::retargetLook(bool animated) {
    QColor ink = withAlpha(Qt::white, 0.85), fill = withAlpha(Qt::white, 0.04), border = withAlpha(Qt::white, 0.14);
    double width = 1;
    if (hidden_) {
        ink = withAlpha(Qt::white, 0.3);
    } else if (highlighted_) {
        ink = kArcadeGold;
        fill = withAlpha(kArcadeGold, 0.16);
        border = kArcadeGold;
        width = 1.6;
    } else if (found_) {
        ink = kArcadeGreen;
        fill = withAlpha(kArcadeGreen, 0.12);
        border = withAlpha(kArcadeGreen, 0.5);
    }
    looks_->retarget(ink_, ink, kLookMs, animated);
    looks_->retarget(fill_, fill, kLookMs, animated);
    looks_->retarget(border_, border, kLookMs, animated);
    looks_->retarget(borderWidth_, width, kLookMs, animated);
}

QString ArcadeRootChip::shownText() const {
    return hidden_ ? AppUtils::splitRootLetters(QStringLiteral("؟؟؟")) : spaced(root_);
}

QSize ArcadeRootChip::sizeHint() const {
    return {QFontMetrics(font()).horizontalAdvance(shownText()) + 2 * kChipPadX, kChipHeight};
}

// The ticker is created on the first pop-in and reused later. Under reduce motion none is started,
// and popScale stays at 1.
void ArcadeRootChip::popIn() {
    if (AppTheme::instance().reduceMotion.peek()) return;
    if (!pop_) {
        pop_ = new platform::Ticker(this);
        connect(pop_, &platform::Ticker::tick, this, [this](qint64 ms) {
            popElapsed_ = ms;
            if (ms >= kPopInMs) pop_->stop();
            update();
        });
    }
    // Cleared before the repaint; otherwise the first frame of a repeated pop-in would use the
    // elapsed time left from the last one and flash at full size.
    popElapsed_ = 0;
    pop_->start();
    update();
}

double ArcadeRootChip::popScale() const {
    // The running ticker is the sign that a pop-in is under way, so stopping it is enough to bring
    // the chip back to its exact size.
    if (!pop_ || !pop_->isActive()) return 1;
    return elasticOut(std::clamp(double(popElapsed_) / kPopInMs, 0.0, 1.0));
}

void ArcadeRootChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (const double scale = popScale(); scale != 1) {
        // There is nothing to see at a scale of zero, and a negative one would draw the chip
        // mirrored.
        if (scale <= 0) return;
        const QPointF centre = QRectF(rect()).center();
        p.translate(centre);
        p.scale(scale, scale);
        p.translate(-centre);
    }
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(border_.at(), borderWidth_.at()));
    p.setBrush(fill_.at());
    p.drawRoundedRect(box, kChipRadius, kChipRadius);
    p.setPen(ink_.at());
    p.setFont(font());
    p.drawText(box, Qt::AlignCenter, shownText());
    if (hasFocus()) drawGameFocusRing(p, box, kChipRadius);
}

// ---- ChipFlow

ChipFlow::ChipFlow(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Takes ownership of the chips passed in and deletes at once the ones no longer listed, so
// pointers to those kept elsewhere must not be used after this call.
void ChipFlow::setChips(QList<QWidget*> chips) {
    // Chips that stay (a strip that keeps its found roots) are moved, not made again.
    for (QWidget* old : std::as_const(chips_))
        if (!chips.contains(old)) delete old;
    chips_ = std::move(chips);
    for (QWidget* c : chips_) {
        c->setParent(this);
        // Changing a widget's parent hides it, so a newly adopted chip would stay invisible
        // without this.
        c->show();
    }
    // Placed directly, because new chips in an unchanged width bring no resize event.
    layoutChips(width(), true);
    updateGeometry();
}

// One routine both measures and places: with apply false it only returns the height, so
// heightForWidth cannot disagree with the real layout.
int ChipFlow::layoutChips(int width, bool apply) const {
    // Lines filled from the right, each centred.
    QList<QList<QWidget*>> lines;
    QList<int> widths;
    int lineWidth = 0;
    for (QWidget* c : chips_) {
        const int w = c->sizeHint().width();
        // At a width of 200 with chips of 80, 80 and 60, the second fits since 80 + 8 + 80 = 168,
        // while the third would need 236 and opens a new line. A chip wider than the whole width
        // still gets a line of its own.
        if (!lines.isEmpty() && lineWidth + kChipGap + w <= width) {
            lines.last() << c;
            lineWidth += kChipGap + w;
            widths.last() = lineWidth;
        } else {
            lines.append({c});
            lineWidth = w;
            widths << w;
        }
    }
    int y = 0;
    for (int i = 0; i < lines.size(); ++i) {
        // Starts at the right end of the centred line and walks left. For the line of 168 in 200,
        // x begins at 184: the first chip spans 104 to 184 and the second 16 to 96.
        int x = (width + widths.at(i)) / 2;
        for (QWidget* c : lines.at(i)) {
            const QSize s = c->sizeHint();
            x -= s.width();
            if (apply) c->setGeometry(x, y, s.width(), s.height());
            x -= kChipGap;
        }
        // Lines advance by a fixed 48 pixels whatever the chips report, so a chip taller than 40
        // would reach into the gap or the next line.
        y += kChipHeight + kChipGap;
    }
    // The gap after the last line is taken off: two lines give 96 - 8 = 88, and no chips give 0.
    return lines.isEmpty() ? 0 : y - kChipGap;
}

int ChipFlow::heightForWidth(int width) const { return layoutChips(width, false); }

QSize ChipFlow::sizeHint() const {
    // The floor of 200 keeps a flow that has little or no width yet from asking for one line per
    // chip.
    const int w = std::max(width(), 200);
    return {w, heightForWidth(w)};
}

void ChipFlow::resizeEvent(QResizeEvent*) { layoutChips(width(), true); }

QWidget* gameLoadingPage() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->addStretch(1);
    // Equal stretches above and below keep the ring in the middle. The page is returned without a
    // parent, so the caller has to take it over.
    layout->addWidget(new ProgressRing(36, 3, [](const ThemeData&) { return withAlpha(Qt::white, 0.7); }), 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return box;
}

QWidget* gameErrorPage(QLabel* text) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(new AppIcon(QStringLiteral("cloud-off"), 40, [](const ThemeData&) { return withAlpha(Qt::white, 0.4); }), 0,
                      Qt::AlignHCenter);
    // Adding the label to the layout makes the page its parent, so it is deleted along with the
    // page.
    column->addWidget(text);
    column->addStretch(1);
    return box;
}

QLabel* arcadeLabel(const QString& text, double size, QFont::Weight weight, QColor colour, bool centred) {
    auto* l = new QLabel(text);
    l->setFont(cairoFont(size, weight));
    if (centred) l->setAlignment(Qt::AlignCenter);
    // Wrapping lets a long text grow in height instead of forcing its column wider.
    l->setWordWrap(true);
    setTextColour(l, colour);
    return l;
}

}  // namespace app
