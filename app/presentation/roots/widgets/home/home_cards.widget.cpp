/*
 * Builds and paints the cards of the roots home: a colour legend, the guest's sign-in prompt, and
 * the signed-in progress card with its four tappable quarters. ProgressCard works out its streak,
 * ring counts and nearest badge once, in its constructor, and its quarters then paint from those
 * stored or captured values. Each quarter is a Quarter, a button that fills a hover wash and hands
 * the painter to a function supplied by its owner. The card itself paints the background and the
 * dividing rules, while resizeEvent places the quarters and the two ring widgets lying on them.
 * Taps leave through the open and show functions of other screens, with detach starting those that
 * return a task.
 */
#include "app/presentation/roots/widgets/home/home_cards.widget.h"

#include "app/data/models/learning_days.model.h"
#include "app/data/models/learning_level_progression.model.h"
#include "app/data/services/achievements.service.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/heatmap/heatmap.open.h"
#include "app/presentation/main/shell.open.h"
#include "app/presentation/membership/membership.open.h"
#include "app/presentation/progress/progress.open.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/roots/widgets/home/daily_harvest.sheet.h"
#include "app/presentation/roots/widgets/tree/roots_tree_canvas.widget.h"
#include "platform/navigation/nav.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

// The legend.
constexpr double kLegendDot = 8, kLegendGap = 14, kLegendDotGap = 5, kLegendText = 10.5;
// The middle of the three legend dots; the other two take their colours from the theme, so only
// this one stays the same in light and dark.
constexpr QRgb kGold = 0xFFC9A227;
// The guest card.
constexpr int kGuestPad = 16, kGuestBottom = 14, kGuestButton = 44;
// The card radius is shared by the guest card and the progress card, so both outlines keep the
// same corners.
constexpr double kCardRadius = 20, kGuestButtonRadius = 14;
// The progress card.
constexpr double kRuleAlpha = 0.07;
// The horizontal rule uses the X inset at both ends; the vertical rule uses the Y inset at its
// ends and again on either side of the centre, so the rules never cross.
constexpr int kRuleInsetX = 14, kRuleInsetY = 11;
// Also decides the radius in paintRing, which pulls the circle in by half of this so the stroke
// stays inside its box.
constexpr double kRingStroke = 4.5;
// The first colours the flame and the day count, the second the star glyph shown once no badge is
// left to finish.
constexpr QRgb kStreak = 0xFFC07A10, kAmber = 0xFFE0A100;
// Side of the badge medal. It must fit the 50 px lead column at the right of a quarter, which
// leaves 2 px on each side.
constexpr double kMedal = 46;
// Side of the level rings on the map quarter; resizeEvent centres them in the same 50 px lead
// column.
constexpr int kMapRings = 44;

// Takes the colour by value, so the caller's theme colour keeps its own alpha.
QColor alpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// The secondary text colour, falling back to the main text colour for a theme that leaves
// onSurfaceVariant unset, since an invalid colour would not give the intended ink.
QColor muted(const ThemeData& t) {
    return t.colorScheme.onSurfaceVariant.isValid() ? t.colorScheme.onSurfaceVariant : t.colorScheme.onSurface;
}

// One quarter of the progress card: painted by a function, one button for assistive technology.
class Quarter : public QAbstractButton {
public:
    using Paint = std::function<void(QPainter&, const QWidget*)>;
    // The content is drawn by a function, so there is no visible text for a screen reader to find;
    // the spoken label given here is what it announces.
    Quarter(QString spoken, QColor wash, Paint paint, QWidget* parent)
        : QAbstractButton(parent), wash_(wash), paint_(std::move(paint)) {
        setAccessibleName(spoken);
        setCursor(Qt::PointingHandCursor);
        onThemeChanged(this);
    }

protected:
    // The wash goes down before the owner's paint function, so texts and icons lie on top of it.
    // Pressed wins over hovered: 10% of the wash colour against 5%.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) p.fillRect(rect(), alpha(wash_, isDown() ? 0.10 : 0.05));
        paint_(p, this);
    }
    // The wash depends on underMouse(), so crossing the edge has to ask for a repaint; without
    // these two handlers it could appear late or linger after the pointer has left.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    // Both are set once by the constructor. The paint function may capture the card that owns the
    // quarter, which holds because the quarter is the card's child and goes with it.
    QColor wash_;
    Paint paint_;
};

// Draws a title above a subtitle, 1 px apart, centred as one block in the box and aligned to the
// right. Each line is elided to the box width on its own, so a long badge name cannot run under
// the icon column.
void drawTexts(QPainter& p, const QWidget* w, QRectF box, const QString& title, const QString& subtitle, QColor ink, QColor sub) {
    const QFont tf = themeFont(w, 13, 800), sf = themeFont(w, 10, 500);
    const double th = QFontMetricsF(tf).height(), sh = QFontMetricsF(sf).height();
    // With a box from 11 down, 57 high, and lines of 16 and 12, the block is 29 high and starts at
    // 11 + 28 / 2 = 25.
    const double top = box.top() + (box.height() - th - 1 - sh) / 2;
    p.setFont(tf);
    p.setPen(ink);
    drawPageText(p, QRectF(box.left(), top, box.width(), th), Qt::AlignRight | Qt::AlignVCenter,
                 QFontMetricsF(tf).elidedText(title, Qt::ElideRight, box.width()), w->layoutDirection());
    p.setFont(sf);
    p.setPen(sub);
    drawPageText(p, QRectF(box.left(), top + th + 1, box.width(), sh), Qt::AlignRight | Qt::AlignVCenter,
                 QFontMetricsF(sf).elidedText(subtitle, Qt::ElideRight, box.width()), w->layoutDirection());
}

}  // namespace

// The fixed height matches the 18 in sizeHint; the width is free, and paintEvent centres the row
// in whatever it gets.
HomeLevelLegend::HomeLevelLegend(QWidget* parent) : QWidget(parent) {
    setFixedHeight(18);
    onThemeChanged(this);
}

// Measures the whole row first, then draws it from right to left, each label to the left of its
// dot. Labels and colours are paired by index, so the two lists must keep the same order.
void HomeLevelLegend::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont f = themeFont(this, kLegendText, 600);
    const QFontMetricsF m(f);
    const QStringList labels{QStringLiteral("قراءة"), QStringLiteral("فهم بسيط"), QStringLiteral("فهمت جيداً")};
    const QColor colours[3] = {t.colorScheme.primary, QColor::fromRgba(kGold), t.appColors.success};
    // Three entries have two gaps between them, hence twice the gap before the entries are added.
    double total = kLegendGap * 2;
    for (const QString& l : labels) total += kLegendDot + kLegendDotGap + m.horizontalAdvance(l);
    // The right edge of the centred row. At a width of 320 and a total of 200 it is 260, and the
    // last label ends at 60.
    double x = (width() + total) / 2;
    p.setFont(f);
    for (int i = 0; i < 3; ++i) {
        const double tw = m.horizontalAdvance(labels[i]);
        p.setPen(Qt::NoPen);
        p.setBrush(colours[i]);
        p.drawEllipse(QRectF(x - kLegendDot, (height() - kLegendDot) / 2, kLegendDot, kLegendDot));
        p.setPen(muted(t));
        drawPageText(p, QRectF(x - kLegendDot - kLegendDotGap - tw, 0, tw, height()), Qt::AlignCenter, labels[i], layoutDirection());
        // Steps past the dot, its gap and the label just drawn, then one more gap, to the right
        // edge of the next entry.
        x -= kLegendDot + kLegendDotGap + tw + kLegendGap;
    }
}

// A column of title, text and button. The button is a Quarter whose function paints a filled pill,
// so it looks unlike the progress card's quarters but shares their click and accessibility
// behaviour.
HomeGuestCard::HomeGuestCard(QWidget* parent) : QWidget(parent) {
    auto* col = cardColumn(this, {kGuestPad, kGuestPad, kGuestPad, kGuestBottom}, 4);
    auto* title = new QLabel(QStringLiteral("رحلتك لم تبدأ بعد"), this);
    title->setFont(themeFont(this, 15, 800));
    setTextTone(title, TextTone::onSurface);
    col->addWidget(title);
    auto* text = new QLabel(QStringLiteral("سجّل الدخول لتبدأ بتعلّم الجذور، وستنمو شجرتك مع كل جذر تتقنه."), this);
    // Wrapping lets the sentence take more lines on a narrow card instead of forcing the card
    // wider.
    text->setWordWrap(true);
    text->setFont(themeFont(this, 12, 500));
    setTextTone(text, TextTone::onSurfaceVariant);
    col->addWidget(text);
    col->addSpacing(10);
    auto* button = new Quarter(QStringLiteral("تسجيل الدخول"), Qt::white, [](QPainter& p, const QWidget* w) {
        const ThemeData& t = AppTheme::of(w);
        p.setPen(Qt::NoPen);
        p.setBrush(t.colorScheme.primary);
        p.drawRoundedRect(QRectF(w->rect()), kGuestButtonRadius, kGuestButtonRadius);
        p.setFont(themeFont(w, 14, 800));
        p.setPen(t.colorScheme.onPrimary);
        p.drawText(w->rect(), Qt::AlignCenter, QStringLiteral("تسجيل الدخول"));
    }, this);
    button->setText(QStringLiteral("تسجيل الدخول"));
    button->setFixedHeight(kGuestButton);
    // Without a navigator the tap does nothing. The push is started and left to run, as a click
    // handler cannot wait for it.
    connect(button, &QAbstractButton::clicked, this, [] {
        if (auto* nav = platform::Nav::tryInstance()) {
            platform::detach(nav->push(QStringLiteral("/auth")));
        }
    });
    signIn_ = button;
    col->addWidget(button);
    onThemeChanged(this);
}

// Translucent surface with a thin outline; the dark theme lets more of the backdrop through, 72%
// against 94%. The half-pixel inset keeps the 1 px outline wholly inside the widget.
void HomeGuestCard::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(alpha(t.colorScheme.outlineVariant, 0.6), 1));
    p.setBrush(alpha(t.colorScheme.surface, t.isDark() ? 0.72 : 0.94));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
}

// Raises the goal to at least 1, which keeps the division below defined. The fill starts here and
// runs from 0 to the target.
DailyRing::DailyRing(int learnedToday, int goal, QColor colour, QWidget* parent)
    : QWidget(parent), today_(learnedToday), goal_(std::max(1, goal)), colour_(colour) {
    setFixedSize(kSize, kSize);
    // Capped at a full circle: 3 of 10 gives 0.3, and 12 of 10 gives 1.0 rather than a second lap.
    const double target = std::clamp(double(today_) / goal_, 0.0, 1.0);
    // With reduced motion the ring starts at its final value, so the first paint is already the
    // finished one.
    if (AppTheme::instance().reduceMotion.peek()) progress_ = target;
    else
        runner_.run(platform::Tween{0, target, kFillMs, platform::Curves::easeOutCubic}, [this](double v) {
            progress_ = v;
            update();
        });
    onThemeChanged(this);
}

// Static and driven only by its arguments, so it can draw a ring on any painter. It draws the
// track as a full circle and then the arc over it, centred in the box even when the box is not
// square.
void DailyRing::paintRing(QPainter& p, QRectF box, double progress, QColor main, QColor track) {
    const double s = std::min(box.width(), box.height());
    // Half the stroke falls outside the radius. In a 44 px box the radius is 19.75, and adding
    // 2.25 of stroke reaches the edge at 22 exactly.
    const double r = (s - kRingStroke) / 2;
    const QRectF circle(box.center().x() - r, box.center().y() - r, 2 * r, 2 * r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(track, kRingStroke));
    p.drawEllipse(circle);
    // At 0 the arc is skipped, because its round caps could otherwise leave a dot at the top.
    if (progress > 0) {
        p.setPen(QPen(main, kRingStroke, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree from three o'clock, counter-clockwise. So 90 *
        // 16 is the top and a negative span runs clockwise: progress 0.25 gives -1440, a quarter
        // turn.
        p.drawArc(circle, 90 * 16, int(-progress * 360 * 16));
    }
}

// The arc follows the animated progress_, but the middle depends on the real count: a reached goal
// shows the check from the first frame, otherwise the number of today's roots.
void DailyRing::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintRing(p, QRectF(rect()), progress_, colour_, alpha(colour_, t.isDark() ? 0.2 : 0.14));
    if (today_ >= goal_) {
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("check")), colour_, QRectF((kSize - 19) / 2.0, (kSize - 19) / 2.0, 19, 19));
    } else {
        p.setFont(themeFont(this, 15, 800));
        p.setPen(t.colorScheme.onSurface);
        drawPageText(p, rect(), Qt::AlignCenter, QString::number(today_), layoutDirection());
    }
}

// Puts each entry into at most one bucket, by its highest threshold. Levels 0.5, 2.5, 3 and 4 give
// reading 2, understanding 1 and mastery 1; a missing level counts as 0 and lands in none.
ProgressCard::Rings ProgressCard::ringsOf(const QList<ProgressLevel>& progress) {
    Rings r;
    for (const ProgressLevel& p : progress) {
        double level = p.level.value_or(0);
        // 0.5 is treated as a reading level; left as it is, it would fall below the lowest
        // threshold and not be counted.
        if (level == 0.5) level = 2;
        if (level >= 4) ++r.mastery;
        else if (level >= 3) ++r.understanding;
        else if (level >= 2) ++r.reading;
    }
    return r;
}

// The counts, streak and rings are set in the initialiser list because the spoken labels below
// already read them. The quarters are created here without a position; resizeEvent gives them one.
ProgressCard::ProgressCard(int learnedCount, QList<ProgressLevel> progress, int learnedToday, int dailyGoal, QWidget* parent)
    : QWidget(parent), count_(learnedCount), today_(learnedToday), goal_(std::max(1, dailyGoal)),
      streak_(countConsecutiveLearningDays(progress)), rings_(ringsOf(progress)) {
    setFixedHeight(kHeight);
    const ThemeData& theme = AppTheme::of(this);
    const QColor green = treeLevelColor(2, theme.isDark());
    // Three centred lines: the learned count, its word, and the streak with a flame. The function
    // reads the card's members through the captured pointer when it paints.
    stats_ = new Quarter(statsSpokenLabel(), theme.colorScheme.onSurface, [this](QPainter& p, const QWidget* w) {
        const ThemeData& t = AppTheme::of(w);
        const QRectF r = QRectF(w->rect()).adjusted(6, 8, -6, -8);
        p.setFont(themeFont(w, 24, 800));
        p.setPen(t.colorScheme.onSurface);
        drawPageText(p, QRectF(r.left(), r.top(), r.width(), 30), Qt::AlignCenter, QString::number(count_), layoutDirection());
        p.setFont(themeFont(w, 10.5, 500));
        p.setPen(muted(t));
        drawPageText(p, QRectF(r.left(), r.top() + 30, r.width(), 16), Qt::AlignCenter, progressWordLabel(count_), layoutDirection());
        const QFont f = themeFont(w, 10, 800);
        const QString days = QString::number(streak_) + " " + progressDayLabel(streak_);
        // The row is a 12 px flame, a 2 px gap and the text. In a 180 px quarter with 40 px of
        // text the total is 54, the row's right edge 117, the flame spans 105 to 117 and the text
        // 63 to 103.
        const double tw = QFontMetricsF(f).horizontalAdvance(days), total = 12 + 2 + tw;
        const double x = (w->width() + total) / 2;  // right to left: the flame leads
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("flame")), QColor::fromRgba(kStreak), QRectF(x - 12, r.top() + 51, 12, 12));
        p.setFont(f);
        p.setPen(QColor::fromRgba(kStreak));
        drawPageText(p, QRectF(x - total, r.top() + 50, tw, 14), Qt::AlignCenter, days, layoutDirection());
    }, this);
    connect(stats_, &QAbstractButton::clicked, this, [] { openStatisticsScreen(); });
    // The text box leaves out the 50 px lead column with its 10 px margin and a 6 px gap: a 180 px
    // quarter has text from 10 to 114 and the lead from 120 to 170.
    map_ = new Quarter(QStringLiteral("خريطة الجذور، تقدّمك في ") + arabicCount(kQuranicRootCount, nouns::root(), ArabicCase::genitive) +
                           QStringLiteral("، يفتح الخريطة"),
                       theme.colorScheme.primary, [](QPainter& p, const QWidget* w) {
        const ThemeData& t = AppTheme::of(w);
        drawTexts(p, w, QRectF(10, 11, w->width() - 10 - 50 - 6 - 10, w->height() - 22), QStringLiteral("خريطة الجذور"),
                  QStringLiteral("قراءة · فهم · تمكّن"), t.colorScheme.onSurface, muted(t));
    }, this);
    // The heatmap's own rings, as shares of every root the map covers.
    const double total = kQuranicRootCount;
    // The shares are cumulative, as a root at a higher level has also passed the lower ones:
    // buckets of 3, 2 and 1 become 6, 3 and 1 over the total. The total is a double so that these
    // divisions keep their fraction.
    mapRings_ = makeLearningLevelRings({(rings_.reading + rings_.understanding + rings_.mastery) / total,
                                        (rings_.understanding + rings_.mastery) / total, rings_.mastery / total},
                                       kMapRings, !AppTheme::instance().reduceMotion.peek(), map_);
    // The rings lie over the quarter, so mouse input has to pass through them for the whole
    // quarter to act as one button.
    mapRings_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The counts as they were when the card was built go with the tap.
    connect(map_, &QAbstractButton::clicked, this, [counts = std::array<int, 3>{rings_.reading, rings_.understanding, rings_.mastery}] {
        openFullHeatmap(counts);
    });
    // The goal ring is a child widget on the right, so this function paints only the two texts.
    // The subtitle is asked for at each paint.
    mission_ = new Quarter(missionSpokenLabel(), green, [this](QPainter& p, const QWidget* w) {
        const ThemeData& t = AppTheme::of(w);
        drawTexts(p, w, QRectF(10, 12, w->width() - 10 - 50 - 6 - 10, w->height() - 24), QStringLiteral("مهمّة اليوم"),
                  missionSubtitle(), t.colorScheme.onSurface, muted(t));
    }, this);
    ring_ = new DailyRing(today_, goal_, green, mission_);
    ring_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hands over the card's own goal, so the sheet measures against the same number as the ring.
    connect(mission_, &QAbstractButton::clicked, this, [this] {
        platform::detach(showDailyHarvestSheet(goal_));
    });
    // The nearest star: the unfinished badge closest to its next star, or the badges complete.
    AchievementsSummary summary = [&] {
        // With the achievements service registered, it makes the summary; without it, the summary
        // rests on the progress list alone, with the other inputs empty.
        if (auto* achievements = platform::tryFind<AchievementsService>()) return achievements->summaryFor(progress);
        return AchievementsSummary::of(progress, {}, {}, {}, std::nullopt);
    }();
    nearest_ = summary.nearestStar();
    if (nearest_) {
        // A copy, which the paint and click functions capture by value, so they do not depend on
        // nearest_.
        const BadgeState badge = *nearest_;
        const QColor accent = badgeAccentColor(badge.spec().id);
        // The medal is the large drawing scaled down, painted once.
        const QPixmap medal = badgeStateMedal(badge, kMedal, devicePixelRatioF());
        star_ = new Quarter(QStringLiteral("أقرب نجمة: وسام ") + badge.spec().title + QStringLiteral("، ") + badge.caption() +
                                QStringLiteral("، يفتح الوسام"),
                            accent, [badge, medal](QPainter& p, const QWidget* w) {
            const ThemeData& t = AppTheme::of(w);
            const QRectF lead(w->width() - 10 - 50, 0, 50, w->height());
            p.drawPixmap(QPointF(lead.center().x() - kMedal / 2, lead.center().y() - kMedal / 2), medal);
            drawTexts(p, w, QRectF(10, 12, w->width() - 10 - 50 - 6 - 10, w->height() - 24), badge.spec().title, badge.nextStarHint(),
                      t.colorScheme.onSurface, muted(t));
        }, this);
        // The rectangle is worked out at the tap, not here, since the quarter has no final size
        // until resizeEvent has run. It repeats the lead column and centring used by the paint
        // function, then maps the corner to window coordinates; change both together.
        connect(star_, &QAbstractButton::clicked, this, [this, badge] {
            // The medal flies from where this line draws it.
            const QRect lead(star_->width() - 10 - 50, 0, 50, star_->height());
            const QRect medal(lead.center().x() - int(kMedal / 2), lead.center().y() - int(kMedal / 2), int(kMedal), int(kMedal));
            platform::detach(
                openBadgeMedalScreen(badge, true, QRect(star_->mapTo(star_->window(), medal.topLeft()), medal.size())));
        });
    } else {
        // No unfinished badge is left, so the quarter keeps its place but shows a star glyph and
        // opens the membership screen instead of a badge.
        star_ = new Quarter(QStringLiteral("اكتملت كل الأوسمة، يفتح عضويتك"), theme.colorScheme.primary, [](QPainter& p, const QWidget* w) {
            const ThemeData& t = AppTheme::of(w);
            p.setFont(themeFont(w, 26, 400));
            p.setPen(QColor::fromRgba(kAmber));
            p.drawText(QRectF(w->width() - 10 - 50, 0, 50, w->height()), Qt::AlignCenter, QStringLiteral("★"));
            drawTexts(p, w, QRectF(10, 12, w->width() - 10 - 50 - 6 - 10, w->height() - 24), QStringLiteral("اكتملت الأوسمة"),
                      QStringLiteral("56 نجمة"), t.colorScheme.onSurface, muted(t));
        }, this);
        connect(star_, &QAbstractButton::clicked, this, [] { openMembershipScreen(); });
    }
    onThemeChanged(this);
}

// Short form for the quarter: 3 of a goal of 10 reads as "3 of 10", while 12 of 10 switches to a
// sentence with the count alone, as the goal is met.
QString ProgressCard::missionSubtitle() const {
    if (goalReached()) return QStringLiteral("أنجزت ") + QString::number(today_) + QStringLiteral(" اليوم");
    return QString::number(today_) + QStringLiteral(" من ") + QString::number(goal_);
}

// Names the count and goal together even when the goal is met, and ends with what the tap opens,
// which the painted texts leave out.
QString ProgressCard::missionSpokenLabel() const {
    return QStringLiteral("مهمّة اليوم، أنجزت ") + QString::number(today_) + QStringLiteral(" من ") + QString::number(goal_) +
           QStringLiteral("، يفتح تعلّمك اليوم");
}

// Joins the two figures of the quarter into one phrase with their counted words, then says that
// the tap opens the statistics.
QString ProgressCard::statsSpokenLabel() const {
    return QString::number(count_) + " " + progressWordLabel(count_) + QStringLiteral("، ") + QString::number(streak_) + " " +
           progressDayLabel(streak_) + QStringLiteral("، يفتح الإحصائيات");
}

// The right column and top row get the halved sizes and the others the remainder, so an odd width
// leaves no gap: 361 becomes 180 at the right and 181 at the left.
void ProgressCard::resizeEvent(QResizeEvent*) {
    const int w = width() / 2, h = height() / 2;
    // Right to left: the first quarter of each row at the right.
    stats_->setGeometry(width() - w, 0, w, h);
    map_->setGeometry(0, 0, width() - w, h);
    mission_->setGeometry(width() - w, h, w, height() - h);
    star_->setGeometry(0, h, width() - w, height() - h);
    // Reads the quarter's new size, so it must follow setGeometry. The 3 centres the 44 px ring in
    // the 50 px lead column.
    ring_->move(mission_->width() - 10 - 50 + 3, (mission_->height() - DailyRing::kSize) / 2);
    mapRings_->move(map_->width() - 10 - 50 + (50 - kMapRings) / 2, (map_->height() - kMapRings) / 2);
}

// Paints what lies behind the quarters: the surface, the outline and the rules. The outline turns
// from neutral to green once the daily goal is reached.
void ProgressCard::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green = treeLevelColor(2, t.isDark());
    const QColor border = goalReached() ? alpha(green, t.isDark() ? 0.45 : 0.35) : alpha(t.colorScheme.outlineVariant, 0.6);
    p.setPen(QPen(border, 1));
    p.setBrush(alpha(t.colorScheme.surface, t.isDark() ? 0.72 : 0.94));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    const QColor rule = alpha(t.colorScheme.onSurface, kRuleAlpha);
    p.setPen(QPen(rule, 1));
    p.drawLine(QPointF(kRuleInsetX, height() / 2.0), QPointF(width() - kRuleInsetX, height() / 2.0));
    // The vertical rule comes in two pieces with a gap at the centre: at a height of 158 they run
    // from 11 to 68 and from 90 to 147.
    p.drawLine(QPointF(width() / 2.0, kRuleInsetY), QPointF(width() / 2.0, height() / 2.0 - kRuleInsetY));
    p.drawLine(QPointF(width() / 2.0, height() / 2.0 + kRuleInsetY), QPointF(width() / 2.0, height() - kRuleInsetY));
}

}  // namespace app
