/*
 * Builds the page shown after a quiz, and holds the rules that turn a share of right answers into
 * a percentage, a colour and a verdict. The constructor lays out one scrolling column and keeps
 * pointers to the labels whose text varies; refresh() then fills them, at construction and again
 * after setFigures(). The ring is fed separately: the first showEvent() works out the share and
 * sends it there, animated or at once. Figures that change after that reach the labels but not the
 * ring.
 */
#include "app/presentation/quizzes/widgets/quiz_summary.view.h"

#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/role_surface.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/quizzes/controllers/quizzes.controller.h"
#include "app/presentation/shared/questions/quiz.style.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {
// The score
constexpr int kQuizSummaryViewFillMs = 1000;
// The column
constexpr int kSide = 24;
constexpr int kTop = 32;
constexpr int kBottom = 40;
// The width of the content alone; the side margins are added where the limiter is built.
constexpr int kMaxWidth = 600;
constexpr int kVerdictGap = 20;
constexpr int kSubtitleGap = 8;
constexpr int kCardsGap = 32;
constexpr int kCardSpacing = 12;
constexpr int kButtonsGap = 40;
constexpr int kButtonSpacing = 12;
constexpr int kQuizSummaryViewButtonRadius = 14;
constexpr int kQuizSummaryViewButtonHeight = 50;
// The colours
constexpr QRgb kGreen = 0xFF1DB88A;
constexpr QRgb kRed = 0xFFEF5350;
constexpr QRgb kAmber = 0xFFE07B00;
// In percent and inclusive, so exactly 70 passes. The ring's colour and the verdict both use it,
// but the first compares the rounded figure and the second the exact counts.
constexpr int kHighScore = 70;
// The cards
constexpr double kQuizSummaryViewCardRadius = 16;
constexpr double kCardBorderAlpha = 0.4;
constexpr int kCardGlyph = 28;
// The ring
constexpr int kRingBox = 160;
constexpr double kQuizSummaryViewRingStroke = 12;

// Falls back to the plain surface colour when the theme defines no soft one. The cards' fill and
// the ring's track share it, so they match.
QColor raised(const ThemeData& t) {
    return t.appColors.surfaceSoft.isValid() ? t.appColors.surfaceSoft : t.colorScheme.surface;
}

// One figure with its glyph and caption. The card creates the value label empty and hands it back
// through the out parameter, which must not be null; the view sets the text later through that
// pointer.
class StatCard : public RoleSurface {
public:
    StatCard(const QString& glyph, QColor color, const QString& label, QLabel** value)
        : RoleSurface({.radius = kQuizSummaryViewCardRadius, .fill = raised, .border = [](const ThemeData& t) {
                           return withAlpha(t.colorScheme.outlineVariant, kCardBorderAlpha);
                       }}) {
        setObjectName(QStringLiteral("quiz.stat"));
        auto* col = cardColumn(this, {12, 14, 12, 14}, 4);
        // The colour is captured by value because the icon keeps the function after this
        // constructor returns. It ignores the theme, so a glyph has the same colour in light and
        // dark.
        col->addWidget(new AppIcon(glyph, kCardGlyph, [color](const ThemeData&) { return color; }), 0, Qt::AlignHCenter);
        const AppTextTheme& tt = AppTheme::of(nullptr).textTheme;
        *value = textLabel({}, tt.titleLarge.withWeight(QFont::Black), TextTone::onSurface, Qt::AlignCenter, false);
        col->addWidget(*value);
        col->addWidget(textLabel(label, tt.bodySmall, TextTone::onSurfaceVariant, Qt::AlignCenter, false));
    }
};
}  // namespace

// Rounds to the nearest whole percent: 2 of 3 gives 67, and 16 of 23 (0.6957) gives 70.
int quizScorePercent(double share) { return int(std::lround(share * 100)); }

// Judged on the rounded figure, so the colour agrees with the number written in the ring: 16 of 23
// reads 70% and is green, although quizVerdict() puts the same result below the bar.
QColor quizScoreColor(double share) { return argb(quizScorePercent(share) >= kHighScore ? kGreen : kRed); }

// Compares whole numbers by cross-multiplying, so no rounding enters: 7 of 10 gives 700 against
// 700 and passes, while 16 of 23 gives 1600 against 1610 and fails.
QString quizVerdict(int correct, int incorrect) {
    const int total = correct + incorrect;
    // Has to come first: with no answers the test below would be 0 >= 0 and would praise an empty
    // quiz.
    if (total == 0) return QStringLiteral("لم تُجب على أي سؤال");
    // The exact share, not the rounded figure: 69.6 % is still below the bar.
    if (correct * 100 >= kHighScore * total) return QStringLiteral("أحسنت!");
    return QStringLiteral("استمر في المراجعة");
}

// --- the ring --------------------------------------------------------------------------------

QuizScoreRing::QuizScoreRing(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("quiz.ring"));
    setFixedSize(kRingBox, kRingBox);
    onThemeChanged(this);
}

// Called for each step of the fill. update() only schedules a repaint, so several calls before the
// next paint cost one drawing.
void QuizScoreRing::setValue(double p) {
    p_ = p;
    update();
}

QSize QuizScoreRing::sizeHint() const { return {kRingBox, kRingBox}; }

void QuizScoreRing::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const QColor color = quizScoreColor(p_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on the outline it draws, so the circle is one stroke smaller than the
    // widget: 160 - 12 = 148, set in by 6 on each side. The outer edge then just touches the
    // border and is not cut off.
    const double d = width() - kQuizSummaryViewRingStroke;
    const QRectF circle((width() - d) / 2, (height() - d) / 2, d, d);
    p.setPen(QPen(raised(t), kQuizSummaryViewRingStroke, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle);
    // At zero no arc is drawn, so the round cap cannot leave a coloured dot on the track. Angles
    // are in sixteenths of a degree: the start is 90 * 16 = 1440, and a share of 0.5 spans -2880,
    // half a turn.
    if (p_ > 0) {
        p.setPen(QPen(color, kQuizSummaryViewRingStroke, Qt::SolidLine, Qt::RoundCap));
        // From the top, clockwise (Qt counts angles anticlockwise).
        p.drawArc(circle, 90 * 16, -int(std::round(p_ * 360 * 16)));
    }
    // Arc, figure and colour all come from p_ at each paint, so they move together while the ring
    // fills.
    p.setPen(color);
    p.setFont(t.textTheme.displaySmall.withWeight(QFont::Black).font());
    drawPageText(p, rect(), Qt::AlignCenter, QString::number(quizScorePercent(p_)) + QStringLiteral("%"), layoutDirection());
}

// --- the view --------------------------------------------------------------------------------

QuizSummaryView::QuizSummaryView(int correctCount, int incorrectCount, qint64 elapsedSeconds, std::optional<QString> subtitle,
                                 std::function<void()> onBack, std::function<void()> onRestart, QWidget* parent)
    : QWidget(parent), correct_(correctCount), incorrect_(incorrectCount), seconds_(elapsedSeconds), subtitle_(std::move(subtitle)) {
    setObjectName(QStringLiteral("quiz.summary"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = plainScrollArea(nullptr, {.clearViewport = false});
    auto* content = new QWidget;
    auto* col = cardColumn(content, {kSide, kTop, kSide, kBottom}, 0);
    ring_ = new QuizScoreRing;
    col->addWidget(ring_, 0, Qt::AlignHCenter);
    col->addSpacing(kVerdictGap);
    const AppTextTheme& tt = AppTheme::of(nullptr).textTheme;
    verdict_ = textLabel({}, tt.headlineSmall.withWeight(QFont::ExtraBold), TextTone::onSurface, Qt::AlignCenter);
    verdict_->setObjectName(QStringLiteral("quiz.verdict"));
    col->addWidget(verdict_);
    subtitleLabel_ = textLabel({}, tt.bodyMedium, TextTone::onSurfaceVariant, Qt::AlignCenter);
    subtitleLabel_->setObjectName(QStringLiteral("quiz.subtitle"));
    // The gap is the label's own margin and not spacing in the column, so it disappears with the
    // label when there is no subtitle.
    subtitleLabel_->setContentsMargins(0, kSubtitleGap, 0, 0);
    col->addWidget(subtitleLabel_);
    col->addSpacing(kCardsGap);
    auto* grid = new QGridLayout;
    grid->setSpacing(kCardSpacing);
    struct Card {
        const char* glyph;
        QRgb color;
        const char* label;
    };
    // The order fixes the indexes of values_: refresh() writes right, wrong, total and time to 0
    // to 3, and figures() returns them in that order. Move a card and refresh() must follow.
    const Card cards[] = {{"circle-check", kGreen, "صحيح"},
                          {"circle-x", kRed, "خطأ"},
                          {"circle-help", kQuizAccent, "إجمالي"},
                          {"timer", kAmber, "الوقت"}};
    // Two cards to a row: i = 2 lands in row 1, column 0.
    for (int i = 0; i < 4; ++i) {
        QLabel* value = nullptr;
        grid->addWidget(new StatCard(QString::fromLatin1(cards[i].glyph), argb(cards[i].color), QString::fromUtf8(cards[i].label), &value),
                        i / 2, i % 2);
        values_ << value;
    }
    col->addLayout(grid);
    col->addSpacing(kButtonsGap);
    auto* restart = new QPushButton(QStringLiteral("ابدأ من جديد"));
    restart->setObjectName(QStringLiteral("quiz.restart"));
    restart->setIcon(platform::SvgIcon::icon(appIconPath(QStringLiteral("refresh-cw")), Qt::white, QSize(18, 18)));
    restart->setCursor(Qt::PointingHandCursor);
    restart->setMinimumHeight(kQuizSummaryViewButtonHeight);
    // Each arg() fills the lowest placeholder still open, so the calls must stay in the order
    // accent, radius, hover colour.
    restart->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;font-weight:bold;border:none;border-radius:%2px;}"
                                          "QPushButton:hover{background:%3;}")
                               .arg(cssColor(argb(kQuizAccent)))
                               .arg(kQuizSummaryViewButtonRadius)
                               .arg(cssColor(argb(kQuizAccent).darker(110))));
    // The lambda holds its own copy of the callback, which may be empty; a click then does
    // nothing.
    connect(restart, &QPushButton::clicked, this, [onRestart] {
        if (onRestart) onRestart();
    });
    col->addWidget(restart);
    col->addSpacing(kButtonSpacing);
    auto* back = new QPushButton(QStringLiteral("العودة"));
    back->setObjectName(QStringLiteral("quiz.summary.back"));
    back->setProperty("variant", "outlined");
    back->setCursor(Qt::PointingHandCursor);
    back->setMinimumHeight(kQuizSummaryViewButtonHeight);
    connect(back, &QPushButton::clicked, this, [onBack] {
        if (onBack) onBack();
    });
    col->addWidget(back);
    col->addStretch(1);
    // The limit includes both side margins: 600 + 2 * 24 = 648.
    scroll->setWidget(new WidthLimiter(content, kMaxWidth + 2 * kSide));
    outer->addWidget(scroll);
    // Must come last, since it writes to the verdict, the subtitle and all four value labels.
    refresh();
}

// If this is called before the view is first shown, the ring also fills to the new share, because
// showEvent() reads the counts only then.
void QuizSummaryView::setFigures(int correctCount, int incorrectCount, qint64 elapsedSeconds, std::optional<QString> subtitle) {
    correct_ = correctCount;
    incorrect_ = incorrectCount;
    seconds_ = elapsedSeconds;
    subtitle_ = std::move(subtitle);
    refresh();
}

void QuizSummaryView::refresh() {
    verdict_->setText(quizVerdict(correct_, incorrect_));
    subtitleLabel_->setText(subtitle_.value_or(QString()));
    // Presence decides, not content: a subtitle that is set but empty still takes up its line and
    // gap.
    subtitleLabel_->setVisible(subtitle_.has_value());
    values_[0]->setText(QString::number(correct_));
    values_[1]->setText(QString::number(incorrect_));
    values_[2]->setText(QString::number(correct_ + incorrect_));
    values_[3]->setText(formatQuizTime(seconds_));
}

QString QuizSummaryView::verdict() const { return verdict_->text(); }

QStringList QuizSummaryView::figures() const {
    QStringList out;
    for (QLabel* l : values_) out << l->text();
    return out;
}

void QuizSummaryView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A widget gets a show event each time it reappears; without this flag the ring would refill
    // on every return to the page.
    if (started_) return;
    started_ = true;
    // Once, with the numbers the view had when it came on screen.
    const int total = correct_ + incorrect_;
    // With no answers the share is set to zero, since 0 / 0 would pass NaN to the ring.
    const double share = total ? double(correct_) / total : 0.0;
    // With reduced motion the ring jumps straight to its final value.
    if (AppTheme::instance().reduceMotion.peek()) return ring_->setValue(share);
    // For 7 of 10 the value runs from 0 to 0.7; the ring stays red until the rounded figure
    // reaches 70, then turns green.
    fill_.run(platform::Tween{0, share, kQuizSummaryViewFillMs, platform::Curves::easeOutCubic}, [this](double v) { ring_->setValue(v); });
}

}  // namespace app
