/*
 * Draws the parts of an exam screen: a row with question number and time, a card for the current
 * question, the grid of choices, and the closing summary with its score ring. The first three read
 * the controller's observable values and update themselves when these change; a tapped choice goes
 * back to the controller through tapChoice. The summary knows no controller: it gets plain
 * figures, pushes them through refresh into the ring, texts, stat tiles and main button, and
 * reports clicks through the given callbacks. Question changes and the ring's first filling are
 * tweens that write a member and repaint, so painting reads only the present state.
 */
#include "app/presentation/competition/widgets/exam_parts.h"

#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/theme/tabular_figures.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/text_lines.h"
#include "app/presentation/shared/competition/competition.style.h"
#include "app/presentation/competition/controllers/competition_exam.controller.h"
#include "app/presentation/shared/questions/quiz_choice_tile.h"
#include "platform/async/detach.h"
#include "platform/views/curves.h"
#include "platform/views/svg_icon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {
// The pills
constexpr double kPillHeight = 32;
// Padding, icon size and gap enter both the pill widths and the positions inside them. The
// question pill is its text plus 24; the timer pill is its text plus 24, 16 and 6.
constexpr double kPillPadding = 12;
constexpr double kPillIcon = 16;
constexpr double kPillIconGap = 6;
constexpr QRgb kExamPartsPillGround = 0xFFFFB300;
constexpr double kPillGroundAlpha = 0.12;
// The question card
constexpr double kExamPartsCardRadius = 18;
// Used for measuring the height and again for painting; the two must agree, or the text would wrap
// differently from the height it was given.
constexpr double kCardPadding = 20;
constexpr double kQuestionLineHeight = 1.7;
constexpr int kChangeMs = 300;
// A share of the card's width, not pixels: a card 400 wide shifts by 24.
constexpr double kChangeShift = 0.06;
// The choices
constexpr int kChoiceGap = 10;
// The summary
constexpr int kRingSize = 160;
constexpr double kRingStroke = 12;
constexpr int kRingMs = 1000;
constexpr QRgb kPassGreen = 0xFF1DB88A;
constexpr QRgb kWrongRed = 0xFFEF5350;
constexpr QRgb kTimeAmber = 0xFFE07B00;
constexpr int kSummaryGap = 14;
constexpr int kStatGap = 12;
// The tile's fixed offsets are laid out for this height: icon from 12 to 34, value from 36 to 66,
// label from 66 to 88. A smaller height would cut the label.
constexpr int kStatHeight = 96;
constexpr double kStatRadius = 16;
constexpr int kExamPartsActionHeight = 52;

QColor examPartsAccent() { return QColor::fromRgba(kExamAccent); }
// The highest surface container: the surface a step towards on-surface.
QColor container(const ThemeData& t) {
    // Each channel moves a fraction k of the way from surface to on-surface. In a light theme with
    // white surface and black on-surface, 1.0 becomes 0.94; in a dark one with black surface and
    // white on-surface, 0 becomes 0.10.
    const QColor s = t.colorScheme.surface, o = t.colorScheme.onSurface;
    const double k = t.isDark() ? 0.10 : 0.06;
    return QColor::fromRgbF(s.redF() + (o.redF() - s.redF()) * k, s.greenF() + (o.greenF() - s.greenF()) * k,
                            s.blueF() + (o.blueF() - s.blueF()) * k);
}

// Looked up from the theme at each paint, so a theme change needs no more than a repaint here.
QFont pillFont(const QWidget* w) {
    return AppTheme::of(w).textTheme.labelLarge.withWeight(QFont::Bold).font();
}

// Leaves the painter without a pen and with the pill's brush, so callers set their pen again
// before drawing text.
void paintPill(QPainter& p, const QRectF& box) {
    p.setPen(Qt::NoPen);
    p.setBrush(fadedBy(QColor::fromRgba(kExamPartsPillGround), kPillGroundAlpha));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}

// A stat tile: icon, value, label.
class StatCard : public QWidget {
public:
    StatCard(QString icon, QColor color, QString label) : icon_(std::move(icon)), color_(color), label_(std::move(label)) {
        setFixedHeight(kStatHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        onThemeChanged(this, [this] { update(); });
    }
    // The accessible name joins label and value, since the painted text is not otherwise exposed
    // by a plain QWidget.
    void setValue(QString v) {
        value_ = std::move(v);
        setAccessibleName(label_ + QLatin1Char(' ') + value_);
        update();
    }
    QString value() const { return value_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side keeps the outline, one pixel wide and centred on the path,
        // inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(fadedBy(t.colorScheme.outlineVariant, 0.5), 1));
        p.setBrush(container(t));
        p.drawRoundedRect(box, kStatRadius, kStatRadius);
        const double icon = 22;
        platform::SvgIcon::paint(p, appIconPath(icon_), color_, QRectF(box.center().x() - icon / 2, box.top() + 12, icon, icon));
        QFont vf = t.textTheme.titleLarge.withWeight(QFont::Black).font();
        p.setFont(vf);
        p.setPen(t.colorScheme.onSurface);
        drawPageText(p, QRectF(box.left(), box.top() + 36, box.width(), 30), Qt::AlignCenter, value_, layoutDirection());
        QFont lf = t.textTheme.bodySmall.font();
        p.setFont(lf);
        p.setPen(t.colorScheme.onSurfaceVariant);
        drawPageText(p, QRectF(box.left(), box.top() + 66, box.width(), 22), Qt::AlignCenter, label_, layoutDirection());
    }

private:
    QString icon_;
    QColor color_;
    QString label_;
    QString value_;
};

}  // namespace

// With no known total the "of" part is dropped, so that the pill does not read "question 1 of 0".
QString examQuestionPillText(qint64 number, qint64 total) {
    if (total < 1) return QStringLiteral("السؤال ") + QString::number(number);
    return QStringLiteral("السؤال ") + QString::number(number) + QStringLiteral(" من ") + QString::number(total);
}

// --- the counter and the timer ---------------------------------------------------------------

ExamCounterTimerRow::ExamCounterTimerRow(CompetitionExamController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("exam.counterRow"));
    // The row draws straight from the controller and keeps no copy, so these subscriptions are
    // what bring it up to date. A further value shown in the row needs its own entry here.
    for (const platform::RxBase* rx : std::initializer_list<const platform::RxBase*>{
             &controller_->answeredCount, &controller_->totalQuestions, &controller_->countdown.elapsedSeconds})
        platform::ever(*rx, this, [this] {
            setAccessibleName(questionText() + QStringLiteral("، ") + timeText());
            update();
        });
    onThemeChanged(this, [this] { update(); });
}

QString ExamCounterTimerRow::questionText() const {
    return examQuestionPillText(controller_->questionNumber(), controller_->totalQuestions.peek());
}
QString ExamCounterTimerRow::timeText() const { return controller_->formattedTime(); }
// The extra 8 leaves 4 above and 4 below the pill, as paintEvent centres it by height.
QSize ExamCounterTimerRow::sizeHint() const { return {300, int(kPillHeight) + 8}; }

void ExamCounterTimerRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont f = pillFont(this);
    p.setFont(f);
    const QFontMetricsF fm(f);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double y = (height() - kPillHeight) / 2;
    // The question pill at the start side, the timer at the end.
    const QString q = questionText();
    const double qw = fm.horizontalAdvance(q) + 2 * kPillPadding;
    // One pixel stays free at the outer edge. With a width of 300 and a pill of 120, the pill
    // starts at 179 from right to left and at 1 from left to right.
    const QRectF qBox(rtl ? width() - qw - 1 : 1, y, qw, kPillHeight);
    paintPill(p, qBox);
    p.setPen(examPartsAccent());
    QTextOption o(Qt::AlignCenter);
    o.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    drawPageText(p, qBox, q, o, layoutDirection());
    // A time of up to five characters gets the width of "00:00", so the pill keeps its size as the
    // seconds run. Only a longer text, such as "1:02:03", widens it.
    const QString time = timeText();
    // The clock in equal cells per digit (tabular figures), so that its digits keep their places.
    const double tw = tabularTextWidth(time.size() > 5 ? time : QStringLiteral("00:00"), f) + 2 * kPillPadding + kPillIcon + kPillIconGap;
    const QRectF tBox(rtl ? 1 : width() - tw - 1, y, tw, kPillHeight);
    paintPill(p, tBox);
    const double inner = tBox.width() - 2 * kPillPadding;
    const double iconX = rtl ? tBox.right() - kPillPadding - kPillIcon : tBox.left() + kPillPadding;
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("timer")), examPartsAccent(),
                             QRectF(iconX, tBox.center().y() - kPillIcon / 2, kPillIcon, kPillIcon));
    // The icon sits at the start side and the text takes what is left: in a pill 86 wide, 62
    // remain inside the padding and 40 after icon and gap. From right to left the text begins at
    // the left padding, otherwise just after the icon.
    const QRectF textBox(rtl ? tBox.left() + kPillPadding : iconX + kPillIcon + kPillIconGap, tBox.top(),
                         inner - kPillIcon - kPillIconGap, tBox.height());
    p.setPen(examPartsAccent());  // the icon's painting leaves its own pen behind
    QTextOption clock(Qt::AlignCenter);
    // The clock is read from left to right even in a mirrored layout; the direction of the widget
    // must not reorder its parts.
    clock.setTextDirection(Qt::LeftToRight);
    drawTabularText(p, textBox, time, clock);
}

// --- the question card -----------------------------------------------------------------------

ExamQuestionCard::ExamQuestionCard(CompetitionExamController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("exam.question"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Later questions come through this subscription; the direct call at the end of the
    // constructor takes up one that is already there.
    platform::ever(controller_->question, this, [this] { onQuestion(); });
    // The theme brings the font, and with it the height of the wrapped text, so the layout has to
    // ask again besides the repaint.
    onThemeChanged(this, [this] {
        updateGeometry();
        update();
    });
    onQuestion();
}

QString ExamQuestionCard::shownText() const { return shown_; }

namespace {
QFont questionFont(const QWidget* w) { return AppTheme::of(w).textTheme.titleMedium.withWeight(QFont::Bold).font(); }

// The text's lines laid out at the width, centred, each line kQuestionLineHeight of the font.
double layoutText(const QString& text, const QFont& font, double width, QTextLayout& layout) {
    // Fills the caller's layout and returns the total height, so one routine serves both measuring
    // and drawing. The direction is right to left whatever the widget's own is. A font 20 high
    // gives lines of 34.
    layout.setText(text);
    layout.setFont(font);
    QTextOption o(Qt::AlignHCenter);
    o.setTextDirection(Qt::RightToLeft);
    o.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(o);
    return layOutEvenLines(layout, width, QFontMetricsF(font).height() * kQuestionLineHeight);
}
}  // namespace

// Measures the new question's text and falls back to the leaving one only when the new is empty;
// with neither, the card takes no height. At width 400 the text gets 360, and two lines of 34 make
// 68 + 40 = 108. The text width is held at 40 or more for very narrow cards, and the result is
// rounded up so that no fraction of a line is cut.
int ExamQuestionCard::heightForWidth(int w) const {
    if (shown_.isEmpty() && leaving_.isEmpty()) return 0;
    QTextLayout layout;
    const double h = layoutText(shown_.isEmpty() ? leaving_ : shown_, questionFont(this), std::max(40.0, w - 2 * kCardPadding), layout);
    return int(std::ceil(h + 2 * kCardPadding));
}

QSize ExamQuestionCard::sizeHint() const { return {400, heightForWidth(400)}; }

// Brings the card in line with the controller's question. No question empties the card, the same
// id changes nothing, and another id swaps the text, sliding only when a question was shown
// before, the card is visible and motion is not reduced.
void ExamQuestionCard::onQuestion() {
    const std::optional<RootQuestion>& q = controller_->question.peek();
    if (!q) {
        // The tween is stopped before the state is cleared, so that its callbacks do not write t_
        // afterwards.
        change_.stop();
        shownId_.reset();
        shown_.clear();
        leaving_.clear();
        t_ = 1;
        updateGeometry();
        update();
        return;
    }
    // The id alone tells questions apart, so hearing of the same one again does not restart the
    // slide.
    if (shownId_ == q->id) return;
    const bool animate = shownId_.has_value() && isVisible() && !AppTheme::instance().reduceMotion.peek();
    // Must come before shown_ is overwritten, as this is the only hold on the old text. An empty
    // leaving_ makes paintEvent draw the new card alone.
    leaving_ = animate ? shown_ : QString();
    shownId_ = q->id;
    shown_ = q->questionText;
    setAccessibleName(shown_);
    // The height follows the new text from the start of the slide; the old text is drawn in the
    // new box.
    updateGeometry();
    if (!animate) {
        t_ = 1;
        update();
        return;
    }
    // Set before the tween starts, so that a paint before its first step still shows the old card
    // in full. At the end leaving_ is cleared, which returns paintEvent to drawing a single card.
    t_ = 0;
    change_.run(platform::Tween{0, 1, kChangeMs, platform::Curves::easeOutCubic},
                [this](double v) {
                    t_ = v;
                    update();
                },
                [this] {
                    t_ = 1;
                    leaving_.clear();
                    update();
                });
}

void ExamQuestionCard::paintCard(QPainter& p, const QRectF& box, const QString& text) const {
    const ThemeData& t = AppTheme::of(this);
    p.setPen(Qt::NoPen);
    p.setBrush(container(t));
    p.drawRoundedRect(box, kExamPartsCardRadius, kExamPartsCardRadius);
    QTextLayout layout;
    // Wraps at the same inner width that heightForWidth measured and centres the block in the box.
    // A text 68 high in a box of 108 starts at 20; a leaving text of 102 in that same box starts
    // at 3.
    const double h = layoutText(text, questionFont(this), box.width() - 2 * kCardPadding, layout);
    p.setPen(t.colorScheme.onSurface);
    layout.draw(&p, QPointF(box.left() + kCardPadding, box.top() + (box.height() - h) / 2));
}

void ExamQuestionCard::paintEvent(QPaintEvent*) {
    if (shown_.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    if (t_ >= 1 || leaving_.isEmpty()) {
        paintCard(p, box, shown_);
        return;
    }
    // The old card leaves towards the right as it fades; the new one comes from there.
    const double shift = box.width() * kChangeShift;
    // The old card's opacity and shift are undone before the new one sets its own, or the two
    // shifts would add up. At width 400 and t_ = 0.25 the old card is 6 to the right at opacity
    // 0.75, and the new one 18 to the right at 0.25.
    p.save();
    p.setOpacity(1 - t_);
    p.translate(shift * t_, 0);
    paintCard(p, box, leaving_);
    p.restore();
    p.setOpacity(t_);
    p.translate(shift * (1 - t_), 0);
    paintCard(p, box, shown_);
}

// --- the choices -----------------------------------------------------------------------------

ExamChoicesGrid::ExamChoicesGrid(CompetitionExamController* controller, QWidget* parent)
    : ChoicesGrid({&controller->question,
                   {&controller->phase, &controller->reveal, &controller->selectedChoice},
                   [controller](const QString& id) { platform::detach(controller->tapChoice(id)); },
                   [controller](const QString& id) {
                       // The tile state is worked out afresh from phase, reveal and selected
                       // choice, the three values listed above. Before an answer is revealed, the
                       // correct flag is false and the correct choice empty; the checks on reveal
                       // keep it from being read while it holds nothing.
                       const std::optional<ExamAnswerReveal>& reveal = controller->reveal.peek();
                       return quizChoiceState(controller->phase.peek() == CompetitionExamPhase::questioning, reveal.has_value(),
                                              reveal && reveal->isCorrect, reveal ? reveal->correctChoice : QString(),
                                              controller->selectedChoice.peek(), id);
                   },
                   QStringLiteral("exam.choice.%1"),
                   true},
                  kChoiceGap, parent) {
    setObjectName(QStringLiteral("exam.choices"));
}

// --- the summary -----------------------------------------------------------------------------

ExamScoreRing::ExamScoreRing(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("exam.ring"));
    setFixedSize(kRingSize, kRingSize);
    onThemeChanged(this, [this] { update(); });
}

// The summary calls this on every refresh, also when only other figures changed, so equal values
// end here without a repaint. progress_ is stored before the name is set, because centreText reads
// it.
void ExamScoreRing::setState(double progress, QColor color) {
    if (progress == progress_ && color == color_) return;
    progress_ = progress;
    color_ = color;
    setAccessibleName(centreText());
    update();
}

// Taken from the progress being drawn, not the final mark, so the number counts up with the arc:
// 0.456 reads 46%.
QString ExamScoreRing::centreText() const { return QString::number(std::lround(progress_ * 100)) + QStringLiteral("%"); }

void ExamScoreRing::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so the circle is pulled in by half the stroke: in 160 with a
    // stroke of 12 it runs from 6 to 154, and its outer edge just touches the widget's.
    const QRectF box = QRectF(rect()).adjusted(kRingStroke / 2, kRingStroke / 2, -kRingStroke / 2, -kRingStroke / 2);
    p.setPen(QPen(container(t), kRingStroke));
    p.drawEllipse(box);
    // Qt measures arcs in sixteenths of a degree from three o'clock, counter-clockwise when
    // positive; hence the start at 90 * 16 and the minus sign. A progress of 0.8 spans -4608, that
    // is 288 degrees clockwise. At zero only the track is drawn, so the round caps leave no mark.
    if (progress_ > 0) {
        QPen arc(color_, kRingStroke);
        arc.setCapStyle(Qt::RoundCap);
        p.setPen(arc);
        // From the top, clockwise.
        p.drawArc(box, 90 * 16, -int(std::round(progress_ * 360 * 16)));
    }
    QFont f = t.textTheme.displaySmall.withWeight(QFont::Black).font();
    p.setFont(f);
    p.setPen(color_);
    drawPageText(p, rect(), Qt::AlignCenter, centreText(), layoutDirection());
}

// Builds the widgets with empty texts where these depend on the figures, and leaves the filling to
// refresh. That call has to stay last, since refresh uses the ring, labels, tiles and main button
// without testing for null.
ExamSummaryView::ExamSummaryView(ExamSummaryFigures figures, std::function<void()> onBack, std::function<void()> onRetry,
                                 std::function<void()> onCertificate, QWidget* parent)
    : QWidget(parent), figures_(figures), onRetry_(std::move(onRetry)), onCertificate_(std::move(onCertificate)) {
    setObjectName(QStringLiteral("exam.summary"));
    const AppTextTheme& tt = AppTheme::of(nullptr).textTheme;
    auto* col = cardColumn(this, QMargins(16, 24, 16, 24), kSummaryGap);
    ring_ = new ExamScoreRing;
    col->addWidget(ring_, 0, Qt::AlignHCenter);
    headline_ = textLabel(QString(), tt.titleLarge.withWeight(QFont::Bold), TextTone::onSurface, Qt::AlignCenter);
    headline_->setObjectName(QStringLiteral("exam.summary.headline"));
    col->addWidget(headline_);
    line_ = textLabel(QString(), tt.bodyMedium, TextTone::onSurfaceVariant, Qt::AlignCenter);
    line_->setObjectName(QStringLiteral("exam.summary.line"));
    col->addWidget(line_);
    auto* cards = new QGridLayout;
    cards->setSpacing(kStatGap);
    auto* correct = new StatCard(QStringLiteral("circle-check"), QColor::fromRgba(kPassGreen), QStringLiteral("صحيح"));
    auto* wrong = new StatCard(QStringLiteral("circle-x"), QColor::fromRgba(kWrongRed), QStringLiteral("خطأ"));
    auto* mark = new StatCard(QStringLiteral("badge"), examPartsAccent(), QStringLiteral("الدرجة"));
    auto* time = new StatCard(QStringLiteral("timer"), QColor::fromRgba(kTimeAmber), QStringLiteral("الوقت"));
    int i = 0;
    // This order is shared with the values array in refresh: correct, wrong, mark, time. Changing
    // one without the other puts figures under the wrong label. Two tiles go to a row, so the
    // third, i = 2, lands in row 1, column 0.
    for (StatCard* c : {correct, wrong, mark, time}) {
        c->setObjectName(QStringLiteral("exam.summary.stat.%1").arg(i));
        cards->addWidget(c, i / 2, i % 2);
        stats_ << c;
        ++i;
    }
    col->addLayout(cards);
    col->addSpacing(6);
    main_ = new CompetitionButton(QString(), QString(), true);
    main_->setObjectName(QStringLiteral("exam.summary.main"));
    main_->setMinimumHeightHint(kExamPartsActionHeight);
    // The figures are read at the click, not when connecting, so the action matches the label
    // after setFigures. Both passed cases, with and without a certificate, go to onCertificate_.
    connect(main_, &QAbstractButton::clicked, this, [this] {
        if (figures_.passed) {
            if (onCertificate_) onCertificate_();
        } else if (onRetry_) {
            onRetry_();
        }
    });
    col->addWidget(main_);
    back_ = new CompetitionButton(QString(), QStringLiteral("العودة للمسابقة"), false);
    back_->setObjectName(QStringLiteral("exam.summary.back"));
    back_->setMinimumHeightHint(kExamPartsActionHeight);
    // The callback lives in this connection alone and has no member; it is moved in here, so
    // onBack is not to be used further down the constructor.
    connect(back_, &QAbstractButton::clicked, this, [onBack = std::move(onBack)] {
        if (onBack) onBack();
    });
    col->addWidget(back_);
    col->addStretch(1);
    refresh();
}

// Equal figures end here, so repeated rebuilds by the owner cost nothing. New ones may switch the
// main button between retry and certificate.
void ExamSummaryView::setFigures(ExamSummaryFigures figures) {
    if (figures == figures_) return;
    figures_ = figures;
    refresh();
}

void ExamSummaryView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (started_) return;
    // Set before either path below, because refresh holds the ring at its starting value until
    // this flag is true.
    started_ = true;
    // Once, when first shown: later rebuilds keep the ring where it is.
    const double target = std::clamp(double(figures_.mark) / 100.0, 0.0, 1.0);
    // With reduced motion the ring goes straight to its target. A mark of 85 gives 0.85; marks
    // outside 0 to 100 are clamped, so the arc never passes a full turn.
    if (AppTheme::instance().reduceMotion.peek()) {
        progress_ = target;
        return refresh();
    }
    // Each step goes through refresh, so the whole summary is set again many times within the
    // second; whatever is added to refresh should be cheap and harmless to repeat.
    anim_.run(platform::Tween{0, target, kRingMs, platform::Curves::easeOutCubic}, [this](double v) {
        progress_ = v;
        refresh();
    });
}

void ExamSummaryView::refresh() {
    const ExamSummaryFigures& f = figures_;
    const QColor ringColor = f.passed ? QColor::fromRgba(kPassGreen) : AppTheme::of(this).colorScheme.error;
    // Once shown and with no tween running, the ring takes the mark at once, so later figures
    // apply without a second animation. Before the first show it keeps its starting value, and
    // during the tween the steps own progress_.
    if (!anim_.isRunning() && started_) progress_ = std::clamp(double(f.mark) / 100.0, 0.0, 1.0);
    ring_->setState(progress_, ringColor);
    headline_->setText(f.passed ? QStringLiteral("مبارك، لقد اجتزت الاختبار!") : QStringLiteral("لم تجتز الاختبار"));
    line_->setText(f.passed ? QStringLiteral("يمكنك الآن الحصول على شهادة هذا المستوى.")
                            : QStringLiteral("تحتاج ٨٠٪ أو أكثر للنجاح. راجع الجذور وحاول مجدداً."));
    const QString values[] = {QString::number(f.correctCount), QString::number(f.wrongCount),
                              QString::number(f.mark) + QStringLiteral("%"), formatExamTime(f.elapsedSeconds)};
    // The cast holds because the constructor puts only StatCard objects into stats_. The second
    // bound keeps the index inside the four values should more tiles be added.
    for (int i = 0; i < stats_.size() && i < 4; ++i) static_cast<StatCard*>(stats_[i])->setValue(values[i]);
    // Passing is asked first: a failed attempt offers the retry even if the figures say a
    // certificate exists. After a pass, the certificate only decides between showing it and
    // getting it.
    if (f.passed && f.hasCertificate) {
        main_->setIconName(QStringLiteral("certificate"));
        main_->setLabel(QStringLiteral("عرض الشهادة"));
    } else if (f.passed) {
        main_->setIconName(QStringLiteral("badge"));
        main_->setLabel(QStringLiteral("احصل على الشهادة"));
    } else {
        main_->setIconName(QStringLiteral("refresh-cw"));
        main_->setLabel(QStringLiteral("إعادة الاختبار"));
    }
}

}  // namespace app
