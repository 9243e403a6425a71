/*
 * Paints the current root or the closing tally, with a row of verdict pips below it. setInputs()
 * compares the new inputs with the stored ones and starts a text fade, a pip fade, both or
 * neither; each keeps its old value beside the new one. paintEvent() blends the two by textFade_
 * and pipFade_, which the tweens drive from 0 to 1, asking for a repaint at each step.
 */
#include "app/presentation/games/quranic/widgets/quranic_card_face.h"

#include "app/infrastructure/utils/app_utils.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_paint.h"
#include "platform/views/ticker.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The root
constexpr int kRootSize = 54;
constexpr double kRootSpacing = 1;
constexpr double kGlowOpacity = 0.55;
constexpr int kTallySize = 20;
constexpr double kTallyOpacity = 0.7;
constexpr qint64 kFadeMs = 260;
// The pips
constexpr int kPipGap = 6;
constexpr int kPipRow = 14;
constexpr int kPipSize = 11;
constexpr int kPipSide = 3;
constexpr double kPipBorder = 1.4;
const QColor kRight = QColor::fromRgba(0xFF4ADE80);
const QColor kWrong = QColor::fromRgba(0xFFF87171);
constexpr double kPipHollowOpacity = 0.3;
constexpr int kSideInset = 12;

// A card without a verdict has a fully clear fill, so only its faint white outline from
// pipBorder() is seen.
QColor pipFill(const std::optional<bool>& v) {
    if (!v) return QColor(0, 0, 0, 0);
    return *v ? kRight : kWrong;
}

QColor pipBorder(const std::optional<bool>& v) {
    if (!v) return withAlpha(Qt::white, kPipHollowOpacity);
    return *v ? kRight : kWrong;
}

QString shownFor(const QuranicCardFace::Inputs& in) {
    return in.root.isEmpty() ? in.tally : AppUtils::splitRootLetters(canonicalGameRoot(in.root));
}

}  // namespace

QuranicCardFace::QuranicCardFace(ArcadePalette palette, QWidget* parent)
    : QWidget(parent),
      palette_(palette),
      textTween_(new platform::TweenRunner(this)),
      pipTween_(new platform::TweenRunner(this)) {
    setObjectName(QStringLiteral("quranicCardFace"));
    setAttribute(Qt::WA_TranslucentBackground);
}

// The height is 54 + 40 + 6 + 14 = 114; the minimum below drops the spare 40 and comes to 74.
QSize QuranicCardFace::sizeHint() const { return {320, kRootSize + 40 + kPipGap + kPipRow}; }
QSize QuranicCardFace::minimumSizeHint() const { return {160, kRootSize + kPipGap + kPipRow}; }

void QuranicCardFace::setInputs(const Inputs& inputs) {
    // Equal inputs stop here, so a refresh that changes nothing does not restart a running fade.
    if (inputs == in_) return;
    const QString shown = shownFor(inputs);
    // Compares the text as drawn: a new tally while a root is on show starts no fade.
    if (shown != shown_) {
        // Saved before shown_ is replaced. If a fade is still running, the new one starts from the
        // text it was heading for.
        previous_ = shown_;
        shown_ = shown;
        textFade_ = 0;
        textTween_->run({0, 1, kFadeMs, platform::Curves::easeOut}, [this](double v) {
            textFade_ = v;
            update();
        });
    }
    if (inputs.verdicts != in_.verdicts) {
        previousVerdicts_ = in_.verdicts;
        pipFade_ = 0;
        pipTween_->run({0, 1, kFadeMs, platform::Curves::easeOut}, [this](double v) {
            pipFade_ = v;
            update();
        });
    }
    // Must stay below the verdict comparison, which needs the old inputs in in_.
    in_ = inputs;
    setAccessibleName(shown_);
    update();
}

void QuranicCardFace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int pipTop = height() - kPipRow;
    // Ends above the pips; the max keeps the height from going negative in a very low widget.
    const QRectF textBox(kSideInset, 0, width() - 2 * kSideInset, std::max(0, pipTop - kPipGap));

    auto drawText = [&](const QString& text, bool isRoot, double opacity) {
        if (text.isEmpty() || opacity <= 0) return;
        QFont f(QStringLiteral("Cairo"));
        f.setWeight(QFont::Black);
        f.setPixelSize(isRoot ? kRootSize : kTallySize);
        if (isRoot) f.setLetterSpacing(QFont::AbsoluteSpacing, kRootSpacing);
        // Scaled down to fit the card's width and height.
        const QFontMetricsF m(f);
        const double wide = m.horizontalAdvance(text);
        double scale = 1;
        // A 320 wide card leaves 296 for text. A root 370 wide gives a scale of 0.8, so 54 px
        // becomes 43 (43.2 rounded down). The height may lower the scale further, but the size
        // never falls below 10 px.
        if (wide > textBox.width() && wide > 0) scale = textBox.width() / wide;
        if (m.height() > textBox.height() && m.height() > 0) scale = std::min(scale, textBox.height() / m.height());
        if (scale < 1) f.setPixelSize(std::max(10, int(std::floor(f.pixelSize() * scale))));
        p.setFont(f);
        p.setOpacity(opacity);
        if (isRoot) {
            const QColor glow = withAlpha(in_.glow.value_or(palette_.glow), kGlowOpacity);
            // The glow is four shifted copies at half its alpha, drawn first so that the white
            // root lies on top.
            for (const QPointF d : {QPointF(0, 2), QPointF(0, -1), QPointF(1.5, 0.5), QPointF(-1.5, 0.5)}) {
                p.setPen(withAlpha(glow, glow.alphaF() * 0.5));
                p.drawText(textBox.translated(d), Qt::AlignCenter, text);
            }
            p.setPen(Qt::white);
        } else {
            p.setPen(withAlpha(Qt::white, kTallyOpacity));
        }
        p.drawText(textBox, Qt::AlignCenter | Qt::TextWordWrap, text);
        p.setOpacity(1);
    };
    const bool rootNow = !in_.root.isEmpty();
    // The two opacities add up to 1. On the very first text previous_ is empty and drawText()
    // returns at once, so the root simply fades in.
    if (textFade_ < 1) {
        // The previous text is the other kind when the round has just ended.
        const bool previousIsRoot = rootNow || previous_ != in_.tally;
        drawText(previous_, previousIsRoot, 1 - textFade_);
    }
    drawText(shown_, rootNow, textFade_);

    // The pips in card order, the first at the start side.
    const int n = int(in_.verdicts.size());
    if (n == 0) return;
    const int step = kPipSize + 2 * kPipSide;
    // Seven pips at a step of 17 take 119, so in a width of 320 the row starts at 100.5.
    const double rowWidth = n * step;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double left = (width() - rowWidth) / 2;
    for (int i = 0; i < n; ++i) {
        // Right to left, card 0 of seven takes slot 6, the rightmost place.
        const int slot = rtl ? n - 1 - i : i;
        const QRectF pip(left + slot * step + kPipSide, pipTop + (kPipRow - kPipSize) / 2.0, kPipSize, kPipSize);
        const std::optional<bool> now = in_.verdicts.at(i);
        // A card with no earlier entry is treated as unsorted, so its pip fades in from the hollow
        // look.
        const std::optional<bool> before = i < previousVerdicts_.size() ? previousVerdicts_.at(i) : std::nullopt;
        const QColor fill = lerpColor(pipFill(before), pipFill(now), pipFade_);
        const QColor border = lerpColor(pipBorder(before), pipBorder(now), pipFade_);
        if (now) {
            p.setPen(Qt::NoPen);
            // The halo reaches 3 px beyond the pip and grows with the fade to a quarter of full
            // strength.
            p.setBrush(withAlpha(fill, 0.25 * pipFade_));
            p.drawEllipse(pip.adjusted(-3, -3, 3, 3));
        }
        p.setBrush(fill);
        p.setPen(QPen(border, kPipBorder));
        p.drawEllipse(pip);
    }
}

}  // namespace app
