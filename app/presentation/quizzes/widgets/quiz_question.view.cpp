/*
 * Shows the running question and takes its answer: the card with the text, the grid of choices,
 * the progress line with counter and clock, and a wrapper for the digit keys. The widgets do not
 * know each other; each holds the same controller, reads its values and updates when they change.
 * Answers from tiles and from keys both end in the controller's tapChoice(). The card swaps
 * questions by taking pictures of itself before and after and painting those while the real card
 * is hidden.
 */
#include "app/presentation/quizzes/widgets/quiz_question.view.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/theme/tabular_figures.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/role_surface.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/quizzes/controllers/quizzes.controller.h"
#include "app/presentation/shared/questions/quiz_choice_tile.h"
#include "app/presentation/shared/questions/quiz.style.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {
// The question card
constexpr int kQuestionSize = 17;
constexpr double kQuestionLineHeight = 1.7;
constexpr double kCardRadius = 20;
// Share of the window's height the question text may take: a window 790 high gives int(268.6) =
// 268.
constexpr double kTextMaxShare = 0.34;
constexpr int kCardPadding = 20;
constexpr double kOldShrink = 0.04;
// The old picture is gone at 0.6 of the run and the new one starts to appear at 0.2, so the two
// overlap in between.
constexpr double kOldFadeSpan = 0.6;
constexpr double kNewFrom = 0.96;
constexpr double kNewDelay = 0.2;
// The choices grid
constexpr int kChoiceGap = 10;
// The progress bar
constexpr int kQuizQuestionViewLineHeight = 4;
constexpr double kTrackAlpha = 0.15;
constexpr double kFillAlpha = 0.80;
constexpr int kFillMs = 350;
constexpr int kRowGap = 9;
constexpr int kRowHeight = 28;
constexpr int kClockGlyph = 15;
constexpr int kClockGap = 5;
constexpr int kClockSize = 13;
constexpr QRgb kClockWarning = 0xFFFF8080;
constexpr double kClockAlpha = 0.75;
// Seconds left at which the clock changes colour; the limit itself counts, so it changes at 30,
// not 29.
constexpr int kWarnFrom = 30;
constexpr int kPulseFrom = 10;
constexpr double kPulseScale = 1.14;
// Half a beat: up takes 650 ms and down another 650, so a full beat lasts 1300.
constexpr int kPulseMs = 650;
constexpr double kPillAlpha = 0.14;

// The question card's box: the surface with a soft border.
class CardBox : public RoleSurface {
public:
    CardBox()
        : RoleSurface({.radius = kCardRadius,
                       .fill = &RoleSurface::surface,
                       .border = [](const ThemeData& t) { return withAlpha(t.colorScheme.outlineVariant, 0.35); }}) {}
};

// The question text: centred lines 1.7 times the size apart, as rich text's line height.
QString questionHtml(const QString& text) {
    // The text is escaped before the line breaks are put in: the other way round the <br> tags
    // would be escaped too and show as text. The line height comes out as 170%.
    return QStringLiteral("<div align=\"center\" style=\"line-height:%1%;\">%2</div>")
        .arg(int(kQuestionLineHeight * 100))
        .arg(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
}
}  // namespace

// --- the question card -----------------------------------------------------------------------

QuizQuestionHeader::QuizQuestionHeader(QuizzesController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("quiz.question"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    card_ = new CardBox;
    // The card is hidden during a change while its pictures are painted in its place. Keeping its
    // size then stops the choices from jumping and leaves paintEvent() a valid geometry to draw
    // in.
    QSizePolicy keep = card_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    card_->setSizePolicy(keep);
    auto* inner = new QVBoxLayout(card_);
    inner->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    scroll_ = plainScrollArea();
    // Lets the surface painted by the card show through the scroll area and its content.
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    text_ = new QLabel;
    text_->setObjectName(QStringLiteral("quiz.question.text"));
    text_->setWordWrap(true);
    text_->setTextFormat(Qt::RichText);
    text_->setAlignment(Qt::AlignCenter);
    text_->setProperty("tone", "onSurface");
    text_->setAutoFillBackground(false);
    scroll_->setWidget(text_);
    inner->addWidget(scroll_);
    col->addWidget(card_);
    platform::ever(controller_->question, this, [this] { onQuestion(); });
    // A new theme can bring another font, and with it another text height, so the cap is worked
    // out again.
    onThemeChanged(this, [this] {
        text_->setFont(AppTheme::of(this).textTheme.bodyLarge.withSize(kQuestionSize).withWeight(QFont::Bold).font());
        capText();
    });
    text_->setFont(AppTheme::of(this).textTheme.bodyLarge.withSize(kQuestionSize).withWeight(QFont::Bold).font());
    // Shows a question that is already there, as when the area is rebuilt in the middle of a quiz.
    onQuestion();
}

QString QuizQuestionHeader::shownText() const {
    const auto& q = controller_->question.peek();
    // Taken from the controller because the label holds HTML, not the plain text. Empty while no
    // question is shown.
    return shownId_ && q ? q->questionText : QString();
}

void QuizQuestionHeader::capText() {
    // The text area is at most a third of the window's height and scrolls beyond it.
    const QWidget* win = window();
    const int cap = int((win ? win->height() : 800) * kTextMaxShare);
    // Width left for the text inside the padding: a card of 600 gives 560. Before the first layout
    // the card may be narrower than its padding, hence the lower bound.
    const int w = std::max(50, card_->width() - 2 * kCardPadding);
    const int needed = text_->heightForWidth(w);
    // The area is as high as the text needs, up to the cap: with a cap of 268 a text of 120 gets
    // 120, and one of 400 gets 268 and scrolls. If no height for the width is known, the size hint
    // is used.
    scroll_->setFixedHeight(std::max(1, std::min(cap, needed > 0 ? needed : text_->sizeHint().height())));
}

void QuizQuestionHeader::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Another width wraps the text differently, so its height has to be found again.
    capText();
}

void QuizQuestionHeader::onQuestion() {
    const std::optional<RootQuestion>& q = controller_->question.peek();
    if (!q) {
        // Stopped before the card is hidden, so a change still running cannot go on moving t_ or
        // show the card again.
        change_.stop();
        shownId_.reset();
        text_->clear();
        card_->hide();
        t_ = 1;
        update();
        return;
    }
    // The same question set again changes nothing and starts no animation.
    if (shownId_ == q->id) return;
    const bool first = !shownId_ || !card_->isVisible();
    // Animating needs an old card on screen to take a picture of. Without one, with reduced
    // motion, or while another change runs, the text is swapped directly.
    if (change_.isRunning() || first || AppTheme::instance().reduceMotion.peek() || !isVisible()) {
        // A change during a change, or the first question: the new one shows at once.
        change_.stop();
        shownId_ = q->id;
        text_->setText(questionHtml(q->questionText));
        capText();
        card_->show();
        t_ = 1;
        update();
        return;
    }
    // The order matters from here: the old picture before the text changes, the new one after the
    // text and its height are set, and only then is the card hidden.
    old_ = card_->grab();
    shownId_ = q->id;
    text_->setText(questionHtml(q->questionText));
    capText();
    // Applies the new height now. Otherwise the layout would wait for the event loop and the
    // second picture would show the new text in the old box.
    if (layout()) layout()->activate();
    new_ = card_->grab();
    card_->hide();
    // Below 1 with the card hidden is the state in which paintEvent() draws the pictures.
    t_ = 0;
    // Linear, because the fades use t_ as it is; paintEvent() applies the easing to the movement
    // itself.
    change_.run(platform::Tween{0, 1, kChangeMs, platform::Curves::linear},
                [this](double v) {
                    t_ = v;
                    update();
                },
                [this] {
                    t_ = 1;
                    // The pictures are dropped as soon as the real card is back; they are needed
                    // only during the change.
                    old_ = {};
                    new_ = {};
                    card_->show();
                    update();
                });
}

void QuizQuestionHeader::paintEvent(QPaintEvent*) {
    // Outside a change the card paints itself and there is nothing to draw here.
    if (t_ >= 1 || card_->isVisible()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect box = card_->geometry();
    // The pictures slide a full card width, so they are cut at the card's box and do not run over
    // the margins.
    p.setClipRect(box);
    const double e = platform::Curves::easeInOutCubic.transform(t_);
    const double w = box.width();
    // The start side is the right in right-to-left text.
    const double toStart = layoutDirection() == Qt::RightToLeft ? 1 : -1;
    auto draw = [&](const QPixmap& pm, double dx, double scale, double opacity) {
        if (pm.isNull() || opacity <= 0) return;
        p.save();
        p.setOpacity(opacity);
        // The origin moves to the middle of the box, so that scaling shrinks the picture evenly
        // towards its centre.
        p.translate(box.center().x() + dx, box.center().y());
        p.scale(scale, scale);
        // On a dense screen the picture has more pixels than its size in the layout: 400 wide at a
        // ratio of 2 holds 800. The target uses the layout size, the source the pixels.
        const QSizeF s = pm.deviceIndependentSize();
        p.drawPixmap(QRectF(-s.width() / 2, -s.height() / 2, s.width(), s.height()), pm, QRectF(pm.rect()));
        p.restore();
    };
    // The old picture leaves towards the start while the new one comes in from the end. Halfway,
    // at t_ = 0.5, both are at scale 0.98 and half a width from the centre; the old one has an
    // opacity of about 0.17 and the new one 0.375.
    draw(old_, toStart * w * e, 1 - kOldShrink * e, std::clamp(1 - t_ / kOldFadeSpan, 0.0, 1.0));
    draw(new_, -toStart * w * (1 - e), kNewFrom + (1 - kNewFrom) * e, std::clamp((t_ - kNewDelay) / (1 - kNewDelay), 0.0, 1.0));
}

// --- the choices grid ------------------------------------------------------------------------

QuizChoicesGrid::QuizChoicesGrid(QuizzesController* controller, QWidget* parent)
    : ChoicesGrid(
          {&controller->question,
           {&controller->phase, &controller->answerResult, &controller->selectedChoiceId},
           [controller](const QString& id) { controller->tapChoice(id); },
           [controller](const QString& id) {
               // Read on each call, so a tile gets its state from the controller as it is now.
               // Before there is a result, has_value() is false and the two values after it carry
               // no verdict.
               const auto& result = controller->answerResult.peek();
               return quizChoiceState(controller->phase.peek() == QuizPhase::questioning, result.has_value(),
                                      result ? result->isCorrect : false, result ? result->correctChoice : QString(),
                                      controller->selectedChoiceId.peek(), id);
           },
           {},
           false},
          kChoiceGap, parent) {
    setObjectName(QStringLiteral("quiz.choices"));
}

// --- the progress bar ------------------------------------------------------------------------

QuizProgressBar::QuizProgressBar(QuizzesController* controller, QWidget* parent) : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("quiz.progress"));
    setFixedHeight(kQuizQuestionViewLineHeight + kRowGap + kRowHeight);
    // Set before the first refresh(), so a bar built in the middle of a quiz starts at its place
    // instead of growing from zero.
    fill_ = targetFill();
    platform::ever(controller_->questionNumber, this, [this] { refresh(); });
    platform::ever(controller_->countdown.elapsedSeconds, this, [this] { refresh(); });
    // A tick only repaints; the scale is worked out from the elapsed time when painting.
    connect(&pulse_, &platform::Ticker::tick, this, [this] { update(); });
    refresh();
}

QSize QuizProgressBar::sizeHint() const { return {300, kQuizQuestionViewLineHeight + kRowGap + kRowHeight}; }

double QuizProgressBar::targetFill() const {
    const auto& limit = controller_->settings.questionLimit;
    // Without a limit there is no share to show and only the track is drawn. This also keeps zero
    // out of the division below.
    if (!limit || *limit < 1) return 0;
    // Question 3 of 10 fills 0.3 of the line. A number past the limit stays at a full line.
    return std::clamp(double(controller_->questionNumber.peek()) / *limit, 0.0, 1.0);
}

void QuizProgressBar::refresh() {
    const double target = targetFill();
    // Runs from the fill on screen, not from the last target, so a new target during a run does
    // not make the line jump. With reduced motion the fill is set directly.
    if (target != fill_ && !AppTheme::instance().reduceMotion.peek())
        fillTween_.run(platform::Tween{fill_, target, kFillMs, platform::Curves::easeOutCubic}, [this](double v) {
            fill_ = v;
            update();
        });
    else fill_ = target;
    const auto remaining = controller_->countdown.remainingSeconds();
    // Needs a remaining time of at most 10 seconds; a quiz without one does not pulse, nor does
    // one with reduced motion.
    const bool pulse = remaining && *remaining <= kPulseFrom && !AppTheme::instance().reduceMotion.peek();
    // Started only when idle: refresh() runs each second, and the beat is measured from the
    // ticker's elapsed time.
    if (pulse && !pulse_.isActive()) pulse_.start();
    else if (!pulse && pulse_.isActive()) pulse_.stop();
    // Needed even when the fill stays the same, as the counter and the clock are painted here too.
    update();
}

QString QuizProgressBar::counterText() const {
    const int n = controller_->questionNumber.peek();
    const auto& limit = controller_->settings.questionLimit;
    if (limit) return QStringLiteral("السؤال %1 / %2").arg(n).arg(*limit);
    return QStringLiteral("السؤال %1").arg(n);
}

QString QuizProgressBar::clockText() const {
    return controller_->countdown.text();
}

QColor QuizProgressBar::clockColor() const {
    const auto remaining = controller_->countdown.remainingSeconds();
    if (remaining && *remaining <= kWarnFrom) return argb(kClockWarning);
    return withAlpha(Qt::white, kClockAlpha);
}

double QuizProgressBar::pulseScale() const {
    if (!pulse_.isActive()) return 1;
    // Up over one half-period and down over the next, eased both ways.
    const qint64 phase = pulse_.elapsed() % (2 * kPulseMs);
    const double half = double(phase % kPulseMs) / kPulseMs;
    const double eased = platform::Curves::easeInOut.transform(half);
    const double up = phase < kPulseMs ? eased : 1 - eased;
    return 1 + (kPulseScale - 1) * up;
}

void QuizProgressBar::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A painter does not mirror by itself, so each position below is chosen for both directions.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF line(0, 0, width(), kQuizQuestionViewLineHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::white, kTrackAlpha));
    p.drawRoundedRect(line, kQuizQuestionViewLineHeight / 2.0, kQuizQuestionViewLineHeight / 2.0);
    if (fill_ > 0) {
        // At a width of 600 and a fill of 0.3 the bar is 180 wide and starts at 420 in
        // right-to-left text, growing leftwards.
        const double w = width() * fill_;
        p.setBrush(withAlpha(Qt::white, kFillAlpha));
        p.drawRoundedRect(QRectF(rtl ? width() - w : 0, 0, w, kQuizQuestionViewLineHeight), kQuizQuestionViewLineHeight / 2.0, kQuizQuestionViewLineHeight / 2.0);
    }
    const QRectF row(0, kQuizQuestionViewLineHeight + kRowGap, width(), kRowHeight);
    // The counter in its pill at the end side.
    QFont counterFont = t.textTheme.labelMedium.withWeight(QFont::DemiBold).font();
    p.setFont(counterFont);
    const QString counter = counterText();
    // The extra 20 leaves 10 on each side of the text within the pill.
    const double cw = QFontMetricsF(counterFont).horizontalAdvance(counter) + 20;
    const QRectF pill(rtl ? row.left() : row.right() - cw, row.top(), cw, row.height());
    p.setBrush(withAlpha(Qt::white, kPillAlpha));
    p.drawRoundedRect(pill, row.height() / 2, row.height() / 2);
    p.setPen(Qt::white);
    drawPageText(p, pill, Qt::AlignCenter, counter, layoutDirection());
    // The clock at the start side.
    QFont clockFont = t.textTheme.labelLarge.withSize(kClockSize).withWeight(QFont::Bold).font();
    const QString clock = clockText();
    // Tabular: the clock keeps its width and its digits their places as it counts.
    const double tw = tabularTextWidth(clock, clockFont);
    const double total = kClockGlyph + kClockGap + tw;
    const QRectF clockBox(rtl ? row.right() - total : row.left(), row.top(), total, row.height());
    p.save();
    const double s = pulseScale();
    // Scales about the clock's own centre, so it swells in place instead of drifting away from the
    // corner. The restore at the end undoes it.
    p.translate(clockBox.center());
    p.scale(s, s);
    p.translate(-clockBox.center());
    const QColor c = clockColor();
    const QRectF glyph(rtl ? clockBox.right() - kClockGlyph : clockBox.left(), clockBox.center().y() - kClockGlyph / 2.0,
                       kClockGlyph, kClockGlyph);
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("timer")), c, glyph);
    p.setFont(clockFont);
    p.setPen(c);
    const QRectF text(rtl ? clockBox.left() : clockBox.left() + kClockGlyph + kClockGap, clockBox.top(), tw + 1, clockBox.height());
    // Digits read left to right whatever the page's direction.
    QTextOption ltr(Qt::AlignCenter);
    ltr.setTextDirection(Qt::LeftToRight);
    drawTabularText(p, text, clock, ltr);
    p.restore();
}

// --- the answer keys -------------------------------------------------------------------------

QuizAnswerKeys::QuizAnswerKeys(QuizzesController* controller, QWidget* child, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("quiz.keys"));
    // Lets the widget hold the keyboard focus, without which the digit keys would not reach it.
    setFocusPolicy(Qt::StrongFocus);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(child);
}

void QuizAnswerKeys::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The focus is taken on the first show only; a later show leaves it wherever it is.
    if (focused_) return;
    focused_ = true;
    setFocus(Qt::OtherFocusReason);
}

void QuizAnswerKeys::keyPressEvent(QKeyEvent* e) {
    const int key = e->key();
    if (key >= Qt::Key_1 && key <= Qt::Key_6) {
        // Qt numbers the digit keys in sequence, so key 3 gives index 2, the third choice.
        const int index = key - Qt::Key_1;
        const std::optional<RootQuestion>& q = controller_->question.peek();
        // A key for a choice the question does not have does nothing; further choices are tapped.
        if (q && index < q->choices.size()) controller_->tapChoice(q->choices[index].id);
        // Accepted even without a matching choice, so a digit from 1 to 6 does not travel on to
        // the parents. Other keys, Escape among them, are passed to the base class, which lets
        // them reach the screen.
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace app
