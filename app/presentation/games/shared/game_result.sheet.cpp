/*
 * Shows how a round ended: stars, score, balance, badges and roots in a column that scrolls above
 * two fixed buttons. showRoundEndSheet() opens a view from the builder it is given, and builds
 * another when a resize calls for a different presentation. GameResultSheet fills the column from
 * its inputs, the body measures and scrolls it, and the frame paints the surface, limits the
 * height and ties Enter to a new round. The stars and the score start moving when they are shown,
 * or stand at their end state under reduced motion.
 */
#include "app/presentation/games/shared/game_result.sheet.h"

#include "app/data/services/game_points.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/shared/games/game_keyboard_scope.h"
#include "app/presentation/shared/games/game_keys.h"
#include "app/presentation/games/shared/game_paint.h"
#include "app/presentation/shared/games/games_dark.h"
#include "app/presentation/games/shared/multi_team_round.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/views/curves.h"
#include "platform/views/svg_icon.h"
#include "platform/views/ticker.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTextOption>
#include <QPainterPath>
#include <QScreen>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace app {

// The counts are taken at the moment of the call, so both root lists must be filled first.
void GameResultInputs::titleSections(const QString& foundLabel, const QString& missedLabel) {
    foundTitle = countedTitle(foundLabel, foundRoots.size());
    missedTitle = countedTitle(missedLabel, missedRoots.size());
}

namespace {

// The grabber
constexpr QSize kGrabber{38, 4};
constexpr double kGrabberOpacity = 0.18;
constexpr int kGrabberGap = 16;
// The sheet
const QColor kSheetColour = QColor::fromRgba(0xFF201D3A);
constexpr double kBorderOpacity = 0.35;
constexpr int kSheetRadius = 28;
constexpr int kSheetPadding = 20;
constexpr int kSheetTopPadding = 14;
constexpr double kMaxHeightShare = 0.85;
constexpr int kBottomInsetExtra = 26;
// The stars
constexpr int kMiddleStar = 46;
constexpr int kSideStar = 38;
constexpr int kStarGap = 3;
constexpr qint64 kStarPopMs = 500;
constexpr qint64 kStarPopStepMs = 220;
constexpr double kStarDelayStep = 0.22;
constexpr double kStarDelayMax = 0.9;
// The texts
constexpr int kGameResultTitleSize = 21;
constexpr double kSubtitleSize = 13.5;
constexpr int kTeamHeadlineSize = 17;
constexpr int kTeamNameSize = 11;
constexpr int kTeamScoreSize = 19;
constexpr int kSectionSize = 13;
// The score panel
constexpr int kScoreRadius = 18;
constexpr int kScoreSize = 44;
constexpr qint64 kCountUpMs = 900;
// The balance panel
constexpr int kBalanceValueSize = 17;
constexpr int kBalanceLabelSize = 13;
constexpr int kBalanceRadius = 16;
constexpr int kBalanceLine = 30;
constexpr int kBalancePadX = 16;
constexpr int kBalancePadY = 8;
// The badges
constexpr int kBadgeGap = 8;
constexpr int kNewBestTextSize = 15;
constexpr int kNewBestIcon = 20;
// The body
constexpr int kBodyBottomPadding = 14;
constexpr int kFadeBand = 14;
constexpr int kActionsGap = 8;
// The confetti
const QList<QColor> kConfettiColours = {QColor::fromRgba(0xFF9D8CFF), QColor::fromRgba(0xFF4FD8EB), QColor::fromRgba(0xFFFFD166),
                                        QColor::fromRgba(0xFF4ADE80), QColor(Qt::white)};

// Ten points, 36 degrees apart, alternate between the outer radius and 0.45 of it, starting
// straight up. The radius comes from the width alone, so the box should be square.
QPainterPath starPath(QRectF box) {
    QPainterPath path;
    const QPointF c = box.center();
    const double outer = box.width() / 2, inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF p(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        i == 0 ? path.moveTo(p) : path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

// "عرض جميع الحلول على اللوحة": a gold text button with a search icon.
KitButton* solutionsButton(std::function<void()> tap) {
    KitButton::Style style = KitButton::ghost([](const ThemeData&) { return kArcadeGold; }, 12, 0.08, 0.16);
    style.font = cairoFont(14, QFont::Bold);
    style.iconSize = 18;
    style.iconGap = 8;
    style.padding = QMargins(12, 0, 12, 0);
    style.height = 40;
    auto* button = new KitButton(std::move(style), QStringLiteral("عرض جميع الحلول على اللوحة"), QStringLiteral("search"));
    button->setAccessibleName(button->text());
    button->setObjectName(QStringLiteral("showSolutions"));
    return button->onTap(std::move(tap));
}

}  // namespace

QWidget* resultRootChips(const QStringList& roots, bool found) {
    auto* flow = new ChipFlow;
    QList<QWidget*> chips;
    for (const QString& root : roots) {
        // The tap's lambda holds its own copy of the root, because it runs long after this loop
        // has ended.
        auto* chip = new ArcadeRootChip(root, found, false, false, [root] { openRootDetailFromGame(root); });
        chip->setObjectName(QStringLiteral("resultRootChip"));
        chip->setProperty("root", root);
        chips << chip;
    }
    flow->setChips(chips);
    return flow;
}

// The rating is clamped before anything uses it, so the spoken text and the painted stars agree: 5
// counts as 3.
StarRating::StarRating(int rating, QWidget* parent) : QWidget(parent), rating_(std::clamp(rating, 0, 3)) {
    setAccessibleName(QStringLiteral("%1 من 3").arg(rating_));
    ticker_ = new platform::Ticker(this);
    connect(ticker_, &platform::Ticker::tick, this, [this](qint64 ms) {
        elapsed_ = ms;
        // The last star to pop sets the end: three stars take 500 + 2 × 220 = 940 ms. The time is
        // stored before the stop, so the final repaint shows the stars at full size.
        if (rating_ == 0 || ms >= kStarPopMs + kStarPopStepMs * (rating_ - 1)) ticker_->stop();
        update();
    });
}

// Two side stars, the middle one and six gaps make 76 + 46 + 18 = 140. The paint centres the same
// sum, so both must change together.
QSize StarRating::sizeHint() const { return {kSideStar * 2 + kMiddleStar + 6 * kStarGap, kMiddleStar + 8}; }

// Each star has its own duration and waits for a share of it. The third has 940 ms and a share of
// 0.44, so it starts near 414 ms and ends at 940, while the first starts at once. Unearned stars
// keep full size throughout, so their outlines are there from the beginning.
double StarRating::scaleAt(int i, qint64 ms) const {
    if (i >= rating_) return 1;
    const double duration = double(kStarPopMs + kStarPopStepMs * i);
    const double start = std::min(kStarDelayMax, kStarDelayStep * i);
    const double t = std::clamp((ms / duration - start) / (1 - start), 0.0, 1.0);
    return elasticOut(t);
}

void StarRating::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (reducedMotion()) {
        // 1160 ms lies past the end of the last pop, so each scale comes out as 1.
        elapsed_ = kStarPopMs + kStarPopStepMs * 3;
        return;
    }
    // The elapsed time guards against a replay when the widget is hidden and shown again.
    if (rating_ > 0 && elapsed_ == 0 && !ticker_->isActive()) ticker_->start();
}

void StarRating::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // In reading order: the first star stands at the start edge (the right in Arabic).
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // x advances in reading order and is mirrored for right-to-left. In a width of 140 it starts
    // at 3, which puts the first star's left edge at 140 - 3 - 38 = 99.
    double x = (width() - (kSideStar * 2 + kMiddleStar + 6 * kStarGap)) / 2.0 + kStarGap;
    for (int i = 0; i < 3; ++i) {
        const int size = i == 1 ? kMiddleStar : kSideStar;
        const QRectF full(rtl ? width() - x - size : x, (height() - size) / 2.0, size, size);
        x += size + 2 * kStarGap;
        const double k = currentScale(i);
        // A star that has barely begun to pop is left out, glow included.
        if (k <= 0.01) continue;
        const QPointF c = full.center();
        const QRectF box(c.x() - size * k / 2, c.y() - size * k / 2, size * k, size * k);
        if (i < rating_) {
            // The glow: soft rings fading out around the star.
            p.setPen(Qt::NoPen);
            // Widest first: the rings reach 7.5, 5 and 2.5 beyond the star with opacities 0.09,
            // 0.18 and 0.27, so the glow builds up towards the star.
            for (int ring = 3; ring >= 1; --ring) {
                p.setBrush(withAlpha(kArcadeGold, 0.09 * (4 - ring)));
                p.drawPath(starPath(box.adjusted(-2.5 * ring, -2.5 * ring, 2.5 * ring, 2.5 * ring)));
            }
            p.setBrush(kArcadeGold);
            p.setPen(QPen(kArcadeGold, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // The inset of 1.5 makes up for the half of the 3-pixel outline that falls outside the
            // path.
            p.drawPath(starPath(box.adjusted(1.5, 1.5, -1.5, -1.5)));
        } else {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(255, 255, 255, 46), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(starPath(box));
        }
    }
}

// ---- ArcadeCountUp

ArcadeCountUp::ArcadeCountUp(int value, QFont font, QColor colour, qint64 durationMs, QWidget* parent)
    : QWidget(parent), value_(value), colour_(colour), duration_(durationMs) {
    setFont(font);
    setAccessibleName(gameNumber(value));
    ticker_ = new platform::Ticker(this);
    connect(ticker_, &platform::Ticker::tick, this, [this](qint64 ms) {
        elapsed_ = ms;
        if (ms >= duration_) ticker_->stop();
        update();
    });
}

// The number rises fast and then slows: 80 at half the duration shows 80 × 0.875 = 70. A duration
// of zero or less gives the value itself and avoids the division. From the end on the value is
// returned exactly, without going through the curve.
int ArcadeCountUp::shownAt(qint64 ms) const {
    if (duration_ <= 0 || ms >= duration_) return value_;
    return int(std::round(value_ * platform::Curves::easeOutCubic.transform(double(std::max<qint64>(0, ms)) / duration_)));
}

// Measured on the final value, so the layout doesn't shift while the digits grow.
QSize ArcadeCountUp::sizeHint() const {
    const QFontMetrics m(font());
    return {m.horizontalAdvance(gameNumber(value_)) + 8, m.height()};
}

void ArcadeCountUp::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (reducedMotion()) {
        elapsed_ = duration_;
        return;
    }
    // The count runs once: a later show finds the elapsed time above 0 and leaves the number as it
    // is.
    if (elapsed_ == 0 && !ticker_->isActive()) ticker_->start();
}

void ArcadeCountUp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(colour_);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, gameNumber(shown()));
}

// ---- RoundBalancePanel

RoundBalancePanel::RoundBalancePanel(QWidget* parent) : QWidget(parent) {
    auto& registry = platform::Registry::instance();
    hasService_ = registry.isRegistered<GamePointsService>();
    // Without the service the panel folds to nothing. GameResultSheet asks hasService() as well,
    // to leave out the gap above it.
    if (!hasService_) {
        setFixedHeight(0);
        hide();
        return;
    }
    GamePointsService* points = registry.find<GamePointsService>();
    // One reader serves both values, so a change in either refreshes the two numbers and the
    // spoken text together.
    auto read = [this, points] {
        net_ = points->lastRoundPoints.peek();
        total_ = points->totalPoints.peek();
        setAccessibleName(QStringLiteral("صافي النقاط المضافة للرصيد ") + netShown() + QStringLiteral("، الرصيد الكلي ") + totalShown());
        update();
    };
    read();
    platform::ever(points->lastRoundPoints, this, read);
    platform::ever(points->totalPoints, this, read);
}

// Zero counts as a gain and reads "+0". The number is widened before its sign is turned, since
// negating the smallest int would overflow.
QString RoundBalancePanel::netText(int net) {
    if (net >= 0) return QStringLiteral("+") + gameNumber(net);
    return QString(QChar(0x2212)) + gameNumber(-qint64(net));
}

QColor RoundBalancePanel::netColour(int net) { return net >= 0 ? kArcadeGreen : kArcadeRed; }
QString RoundBalancePanel::netShown() const { return netText(net_); }
QString RoundBalancePanel::totalShown() const { return gameNumber(total_); }

// Two lines of 30 and two paddings of 8 give a height of 76.
QSize RoundBalancePanel::sizeHint() const {
    if (!hasService_) return {0, 0};
    return {320, 2 * kBalanceLine + 2 * kBalancePadY};
}

void RoundBalancePanel::paintEvent(QPaintEvent*) {
    if (!hasService_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlpha(Qt::white, 0.10), 1));
    p.setBrush(withAlpha(Qt::white, 0.05));
    p.drawRoundedRect(r, kBalanceRadius, kBalanceRadius);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const Qt::Alignment labelSide = Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    const Qt::Alignment valueSide = Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight);
    const QFont label = cairoFont(kBalanceLabelSize, QFont::Normal);
    const QFont value = cairoFont(kBalanceValueSize, QFont::Bold);
    const QRectF inner = r.adjusted(kBalancePadX, kBalancePadY, -kBalancePadX, -kBalancePadY);
    const struct {
        QString label, value;
        QColor colour;
    } lines[] = {{QStringLiteral("صافي النقاط المضافة للرصيد"), netShown(), netColour(net_)},
                 {QStringLiteral("الرصيد الكلي"), totalShown(), kArcadeGold}};
    for (int i = 0; i < 2; ++i) {
        const QRectF line(inner.left(), inner.top() + i * kBalanceLine, inner.width(), kBalanceLine);
        p.setFont(value);
        // The value is measured first, in its own font, because the label gets what remains. A
        // value 40 wide takes 44 here, and with the gap of 8 the label loses 52. A label too long
        // for the rest is elided, so the number stays whole.
        const double valueWidth = p.fontMetrics().horizontalAdvance(lines[i].value) + 4;
        p.setPen(lines[i].colour);
        // The value in its own left-to-right run, so a sign stays before its digits.
        p.drawText(line, valueSide, QChar(0x2066) + lines[i].value + QChar(0x2069));
        p.setFont(label);
        p.setPen(withAlpha(Qt::white, 0.7));
        const QRectF labelBox = rtl ? line.adjusted(valueWidth + 8, 0, 0, 0) : line.adjusted(0, 0, -valueWidth - 8, 0);
        p.drawText(labelBox, labelSide, p.fontMetrics().elidedText(lines[i].label, Qt::ElideRight, int(labelBox.width())));
    }
}

// ---- ArcadeConfetti

platform::ConfettiBurst::Throw ArcadeConfetti::arcadeThrow() {
    platform::ConfettiBurst::Throw t;
    // 24 pieces per emission at an emission chance of 0.06 a frame, over 1.4 s of frames.
    constexpr int kPerEmission = 24;
    constexpr double kEmissionChance = 0.06;
    // At 60 frames a second, 1.4 s gives 84 frames. Times 0.06 that is 5.04, rounded to 5
    // emissions, so 120 pieces fly at once. The floor of one emission keeps a very short burst
    // from being empty.
    const int frames = int(kBurstMs / 1000.0 * 60);
    t.count = kPerEmission * std::max(1, int(std::round(frames * kEmissionChance)));
    t.explosive = true;
    t.minForce = 8;
    t.maxForce = 22;
    t.gravity = 0.25;
    t.drag = 0.05;
    t.minSize = {20, 10};
    t.maxSize = {30, 15};
    t.durationMs = kBurstMs;
    return t;
}

ArcadeConfetti::ArcadeConfetti(QWidget* sheet) : platform::ConfettiBurst(sheet) { setColors(kConfettiColours); }

void ArcadeConfetti::burst() {
    ++bursts_;
    // The start point is the middle of the top edge at the current width, so the burst belongs
    // after the layout has given the widget its size.
    fire(QPointF(width() / 2.0, 0), arcadeThrow());
}

// ---- NewBestBadge

NewBestBadge::NewBestBadge(QWidget* parent) : QWidget(parent) {
    setFont(cairoFont(kNewBestTextSize, QFont::Black));
    setAccessibleName(QStringLiteral("نتيجة قياسية جديدة!"));
    setObjectName(QStringLiteral("newBestBadge"));
    ticker_ = new platform::Ticker(this);
    connect(ticker_, &platform::Ticker::tick, this, [this](qint64 ms) {
        // The remainder makes the sweep repeat: the phase climbs from 0 to just under 1 and falls
        // back to 0.
        phase_ = double(ms % kSweepMs) / kSweepMs;
        update();
    });
}

QSize NewBestBadge::sizeHint() const {
    const QFontMetrics m(font());
    return {m.horizontalAdvance(accessibleName()) + kNewBestIcon + 6 + 8, std::max(m.height(), kNewBestIcon) + 4};
}

void NewBestBadge::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The sweep has no end of its own, so it is tied to visibility: hideEvent() stops the ticker
    // and the next show starts it again.
    if (!reducedMotion()) ticker_->start();
}

void NewBestBadge::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    ticker_->stop();
}

void NewBestBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The sweep: gold, gold, white, gold, gold, sliding from left to right across the badge.
    const double w = width();
    // The gradient, as wide as the badge, moves from fully left of it to fully right. At width 200
    // and phase 0.25 it spans -100 to 100, with its white middle on the left edge. Beyond its ends
    // the gradient stays gold, so the jump back to phase 0 doesn't show.
    const double shift = (phase_ * 2 - 1) * w;
    QLinearGradient g(shift, 0, shift + w, 0);
    g.setColorAt(0, kArcadeGold);
    g.setColorAt(0.35, kArcadeGold);
    g.setColorAt(0.5, Qt::white);
    g.setColorAt(0.65, kArcadeGold);
    g.setColorAt(1, kArcadeGold);
    // The accessible name is also the painted text and the basis of sizeHint(), so a change to it
    // changes all three.
    const QString words = accessibleName();
    const int textWidth = fontMetrics().horizontalAdvance(words);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double start = (w - (textWidth + kNewBestIcon + 6)) / 2.0;
    const QRectF icon(rtl ? w - start - kNewBestIcon : start, (height() - kNewBestIcon) / 2.0, kNewBestIcon, kNewBestIcon);
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("trophy")), kArcadeGold, icon);
    p.setPen(QPen(QBrush(g), 1));
    p.setFont(font());
    // Laid out in the page's direction, not the application's: the mark stays after the words.
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(layoutDirection());
    p.drawText(QRectF(rtl ? start : start + kNewBestIcon + 6, 0, textWidth, height()), words, option);
}

// ---- ResultSheetBody

ResultSheetBody::ResultSheetBody(QWidget* content, QLayout* actions, QWidget* parent) : QWidget(parent), actions_(actions) {
    auto* v = cardColumn(this, {0, 0, 0, 0}, 0);
    // Only the content goes into the scroll area. The actions are laid out below it, so they stay
    // in reach however long the root lists get.
    scroll_ = plainScrollArea();
    scroll_->setObjectName(QStringLiteral("resultScroll"));
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("resultContent"));
    holder->setAutoFillBackground(false);
    auto* hv = cardColumn(holder, {0, 0, 0, kBodyBottomPadding}, 0);
    if (content) {
        content->setAutoFillBackground(false);
        hv->addWidget(content);
    }
    scroll_->setWidget(holder);
    // The sheet's own colour shows through; the bar is the games' dark one of the frame.
    clearScrollArea(scroll_);
    // The scroll area has all the stretch, so it is the part that gives way when the frame limits
    // the height.
    v->addWidget(scroll_, 1);
    v->addSpacing(kActionsGap);
    if (actions) v->addLayout(actions);

    // The band that fades the scrolled content into the sheet above the actions.
    class Fade : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            QLinearGradient g(0, 0, 0, height());
            g.setColorAt(0, withAlpha(kSheetColour, 0));
            g.setColorAt(1, kSheetColour);
            p.fillRect(rect(), g);
        }
    };
    // The band is in no layout, since it has to lie over the scroll area, and resizeEvent() places
    // it. Its lower end has the sheet's own colour, so the content seems to sink into the sheet.
    fade_ = new Fade(this);
    // Lets clicks through to the chips that lie under the band.
    fade_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Adds up the full content, the gap and the actions at a given width: 300 + 8 + 48 asks for 356. A
// scroll area's own hint is capped, which would make the sheet scroll although the window has
// room. Height for width is asked first because chips wrap into more rows when the sheet is
// narrow.
int ResultSheetBody::heightFor(int width) const {
    const QWidget* content = scroll_->widget();
    int h = 0;
    if (content) h = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    if (actions_) h += kActionsGap + (actions_->hasHeightForWidth() ? actions_->totalHeightForWidth(width) : actions_->totalSizeHint().height());
    return h;
}

QSize ResultSheetBody::sizeHint() const {
    const QSize own = QWidget::sizeHint();
    return {own.width(), heightFor(width() > 0 ? width() : own.width())};
}

void ResultSheetBody::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Wrapped rows change the content's height with the width: the sheet asks again.
    if (e->size().width() != hintedWidth_) {
        // Remembering the width limits the request to real width changes. The height change that
        // follows from it would otherwise ask again.
        hintedWidth_ = e->size().width();
        updateGeometry();
    }
    const QRect area = scroll_->geometry();
    // The band leaves a visible scroll bar uncovered. In right-to-left the bar stands on the left,
    // so the band starts after it there and ends before it otherwise.
    const int bar = scroll_->verticalScrollBar()->isVisible() ? scroll_->verticalScrollBar()->width() : 0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // QRect::bottom() is the last row inside the area, hence the + 1: an area from 0 with height
    // 300 has its bottom at 299, and the band starts at 286.
    fade_->setGeometry(area.left() + (rtl ? bar : 0), area.bottom() + 1 - kFadeBand, area.width() - bar, kFadeBand);
    fade_->raise();
}

// A shared top score is a tie, whatever the others have. Otherwise the place of the top score
// picks the name: 3, 7, 5 names the second identity. The remainder keeps the index within the
// first four. An empty list gives an empty headline.
QString TeamResultBoard::headlineFor(const QList<int>& scores) {
    if (scores.isEmpty()) return {};
    const int top = *std::max_element(scores.cbegin(), scores.cend());
    if (scores.count(top) > 1) return QStringLiteral("تعادل!");
    return QStringLiteral("فاز ") + GamePlayerIdentity::all()[scores.indexOf(top) % 4].name;
}

TeamResultBoard::TeamResultBoard(QList<int> scores, QWidget* parent) : QWidget(parent) {
    auto* v = cardColumn(this, {0, 0, 0, 0}, 8);
    const int top = scores.isEmpty() ? 0 : *std::max_element(scores.cbegin(), scores.cend());
    const bool tie = scores.count(top) > 1;
    // indexOf() gives -1 for an empty list. Raising it to 0 picks the first colour instead of
    // reading before the list.
    const QColor headColour = tie ? kArcadeGold : GamePlayerIdentity::all()[std::max<qsizetype>(0, scores.indexOf(top)) % 4].color;
    headline_ = arcadeLabel(headlineFor(scores), kTeamHeadlineSize, QFont::Black, headColour);
    v->addWidget(headline_);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // Identities are read here by plain index, so the loop stops at four sides.
    for (int i = 0; i < std::min<qsizetype>(4, scores.size()); ++i) {
        const GamePlayerIdentity& id = GamePlayerIdentity::all()[i];
        // Compared with the top score rather than with one winner, so in a tie each leading side
        // is lit.
        const bool leading = scores.at(i) == top;
        auto* side = new QWidget;
        side->setObjectName(QStringLiteral("teamSide"));
        // The selector names the box itself. A bare rule would pass the border and background on
        // to the labels inside.
        side->setStyleSheet(QStringLiteral("QWidget#teamSide { background: %1; border: %2px solid %3; border-radius: 14px; }")
                                .arg(withAlpha(id.color, leading ? 0.18 : 0.07).name(QColor::HexArgb))
                                .arg(leading ? 2 : 1)
                                .arg(withAlpha(id.color, leading ? 0.75 : 0.25).name(QColor::HexArgb)));
        auto* sv = new QVBoxLayout(side);
        sv->setContentsMargins(8, 6, 8, 6);
        sv->addWidget(arcadeLabel(id.name, kTeamNameSize, QFont::Bold, id.color));
        sv->addWidget(arcadeLabel(gameNumber(scores.at(i)), kTeamScoreSize, QFont::Black, leading ? QColor(Qt::white) : QColor(255, 255, 255, 178)));
        row->addWidget(side, 1);
    }
    v->addLayout(row);
}

// The sheet must have no layout yet, since one is installed here. White text and the base font are
// set on the sheet, so that the content inherits them unless it sets its own.
ResultSheetFrame* ResultSheetFrame::fill(QWidget* sheet, ArcadePalette palette, QWidget* child, std::function<void()> onEnter) {
    auto* frame = new ResultSheetFrame(palette, child, std::move(onEnter));
    auto* outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    setTextColour(sheet, Qt::white);
    sheet->setFont(cairoFont(14, QFont::Normal));
    return frame;
}

// Stacks the grabber above the keyboard scope that holds the child. place() comes last because it
// uses the grabber and the layout made here.
ResultSheetFrame::ResultSheetFrame(ArcadePalette palette, QWidget* child, std::function<void()> onEnter, QWidget* parent)
    : QWidget(parent), palette_(palette) {
    auto* v = cardColumn(this, {kSheetPadding, kSheetTopPadding, kSheetPadding, kSheetPadding}, 0);
    class Grabber : public QWidget {
    public:
        // The gap is part of the grabber's height, 4 + 16 = 20 with the bar painted at the top, so
        // hiding the grabber removes the gap with it.
        Grabber() { setFixedHeight(kGrabber.height() + kGrabberGap); }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(Qt::white, kGrabberOpacity));
            const QRectF bar((width() - kGrabber.width()) / 2.0, 0, kGrabber.width(), kGrabber.height());
            p.drawRoundedRect(bar, kGrabber.height() / 2.0, kGrabber.height() / 2.0);
        }
    };
    grabber_ = new Grabber;
    grabber_->setObjectName(QStringLiteral("resultGrabber"));
    v->addWidget(grabber_);
    scope_ = new GameKeyboardScope(this);
    scope_->onKey = [onEnter](const QKeyEvent& e) {
        // A plain Enter only: Shift+Enter is not a new round either.
        if (!GameKeys::isEnter(e) || (e.modifiers() & Qt::ShiftModifier)) return GameKeyResult::ignored;
        // The action may be empty, and Enter is still reported as handled then.
        if (onEnter) onEnter();
        return GameKeyResult::handled;
    };
    scope_->setContent(child);
    v->addWidget(scope_);
    GamesDark::apply(this);
    place();
}

bool ResultSheetFrame::showsGrabber(const QWidget* inside) { return AppSheetScope::of(inside) == AppSheetPresentation::bottom; }

// isVisible() would be false until the whole window is shown. isHidden() reflects what place() has
// decided, even before that.
bool ResultSheetFrame::grabberShown() const { return !grabber_->isHidden(); }

int ResultSheetFrame::resultSheetBottomInset(const QWidget* inside) {
    // The desktop has no system bar inside the window: only the sheet's own 26.
    Q_UNUSED(inside);
    return kBottomInsetExtra;
}

// Fits the frame to its surroundings and may run any number of times: from the constructor, after
// a new parent, at each show and at each resize of the window. Each run therefore sets the margins
// and the height limit in both branches, so nothing is left over from an earlier presentation.
void ResultSheetFrame::place() {
    // The height cap follows the window: watch its resizes once the frame sits in it.
    if (QWidget* top = window(); top != this && top != watchedWindow_) {
        // A frame that moves to another window lets go of the old one, or resizes there would
        // still trigger place().
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = top;
        top->installEventFilter(this);
    }
    bottom_ = showsGrabber(this);
    grabber_->setVisible(bottom_);
    if (bottom_) {
        layout()->setContentsMargins(kSheetPadding, kSheetTopPadding, kSheetPadding, resultSheetBottomInset(this));
        const QWidget* top = window();
        // The window's height counts, or the screen's while the frame is in no window. A window
        // 800 high allows 680, and with no height known there is no limit.
        const int height = top && top != this ? top->height() : (screen() ? screen()->availableGeometry().height() : 0);
        setMaximumHeight(height > 0 ? int(height * kMaxHeightShare) : QWIDGETSIZE_MAX);
    } else {
        layout()->setContentsMargins(kSheetPadding, kSheetPadding, kSheetPadding, kSheetPadding);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    update();
}

bool ResultSheetFrame::eventFilter(QObject* watched, QEvent* e) {
    if (watched == watchedWindow_ && e->type() == QEvent::Resize) {
        place();
        // A new limit changes what the surrounding layout may give the frame, so the layout is
        // asked to work it out again.
        updateGeometry();
    }
    // The resize is only observed: the base result lets it go on to the window.
    return QWidget::eventFilter(watched, e);
}

// Two moments are needed. ParentChange comes when fill() puts the frame into the sheet. When the
// sheet itself is later put into a window the frame gets no such event, and Show covers that case.
bool ResultSheetFrame::event(QEvent* e) {
    // The presentation is known once the frame sits in its sheet.
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show) place();
    return QWidget::event(e);
}

void ResultSheetFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    if (bottom_) {
        // Top corners rounded, a glow above, and only the top edge in the game's colour.
        for (int ring = 4; ring >= 1; --ring) {
            QPainterPath glow;
            glow.addRoundedRect(r.adjusted(0, -2.0 * ring, 0, 0), kSheetRadius + ring, kSheetRadius + ring);
            p.fillPath(glow, withAlpha(palette_.glow, 0.25 / (ring + 1)));
        }
        // The outline ends one pixel below the inset box, exactly on the widget's bottom edge, so
        // no gap shows there. Qt counts angles anticlockwise, so each sweep of -90 turns
        // clockwise: from the left side to the top, then from the top to the right side.
        shape.moveTo(r.left(), r.bottom() + 1);
        shape.lineTo(r.left(), r.top() + kSheetRadius);
        shape.arcTo(QRectF(r.left(), r.top(), 2 * kSheetRadius, 2 * kSheetRadius), 180, -90);
        shape.lineTo(r.right() - kSheetRadius, r.top());
        shape.arcTo(QRectF(r.right() - 2 * kSheetRadius, r.top(), 2 * kSheetRadius, 2 * kSheetRadius), 90, -90);
        shape.lineTo(r.right(), r.bottom() + 1);
        shape.closeSubpath();
        p.fillPath(shape, kSheetColour);
        // An open path for the accent line. It begins and ends 12 below the rounded corners, 40
        // from the top, so the lower sides and the bottom have no border.
        QPainterPath edge;
        edge.moveTo(r.left(), r.top() + kSheetRadius + 12);
        edge.lineTo(r.left(), r.top() + kSheetRadius);
        edge.arcTo(QRectF(r.left(), r.top(), 2 * kSheetRadius, 2 * kSheetRadius), 180, -90);
        edge.lineTo(r.right() - kSheetRadius, r.top());
        edge.arcTo(QRectF(r.right() - 2 * kSheetRadius, r.top(), 2 * kSheetRadius, 2 * kSheetRadius), 90, -90);
        edge.lineTo(r.right(), r.top() + kSheetRadius + 12);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlpha(palette_.accent, kBorderOpacity), 1.5));
        p.drawPath(edge);
        return;
    }
    p.setBrush(kSheetColour);
    p.setPen(QPen(withAlpha(palette_.accent, kBorderOpacity), 1.5));
    p.drawRoundedRect(r, kSheetRadius, kSheetRadius);
}

// Builds the column from top to bottom. An optional part brings its own spacing, so leaving it out
// leaves no double gap. The argument is moved into inputs_ first, and everything after must read
// inputs_.
GameResultSheet::GameResultSheet(GameResultInputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs)) {
    auto* content = new QWidget;
    content->setFont(cairoFont(14, QFont::Normal));
    auto* column = cardColumn(content, {0, 0, 0, 0}, 0);
    column->addWidget(new StarRating(inputs_.stars), 0, Qt::AlignHCenter);
    column->addSpacing(14);
    column->addWidget(arcadeLabel(inputs_.title, kGameResultTitleSize, QFont::Black, Qt::white));
    // A single score is already in the score panel, so the board needs at least two.
    if (inputs_.teamScores.size() >= 2) {
        column->addSpacing(12);
        column->addWidget(new TeamResultBoard(inputs_.teamScores));
    }
    if (inputs_.subtitle) {
        column->addSpacing(8);
        column->addWidget(arcadeLabel(*inputs_.subtitle, kSubtitleSize, QFont::Normal, QColor(255, 255, 255, 178)));
    }
    column->addSpacing(14);
    {
        class ScorePanel : public QWidget {
        public:
            explicit ScorePanel(ArcadePalette palette) : palette_(palette) {}

        protected:
            void paintEvent(QPaintEvent*) override {
                QPainter p(this);
                p.setRenderHint(QPainter::Antialiasing);
                // The card is set in to make room for its shadow. The widest ring reaches 3 to
                // each side and, shifted down by 4, 7 below, which fits the margins of 4 and 8.
                const QRectF r = QRectF(rect()).adjusted(4, 2, -4, -8);
                // A soft shadow in the accent under the card.
                p.setPen(Qt::NoPen);
                for (int ring = 3; ring >= 1; --ring) {
                    p.setBrush(withAlpha(palette_.accent, 0.06 * (4 - ring)));
                    p.drawRoundedRect(r.adjusted(-ring, -ring + 4, ring, ring + 4), kScoreRadius + ring, kScoreRadius + ring);
                }
                QLinearGradient g(r.topLeft(), r.bottomRight());
                g.setColorAt(0, palette_.accent);
                g.setColorAt(1, palette_.shade);
                p.setBrush(g);
                p.drawRoundedRect(r, kScoreRadius, kScoreRadius);
            }

        private:
            ArcadePalette palette_;
        };
        auto* panel = new ScorePanel(inputs_.palette);
        panel->setObjectName(QStringLiteral("scorePanel"));
        auto* pv = cardColumn(panel, {16, 10, 16, 16}, 0);
        auto* count = new ArcadeCountUp(inputs_.score, cairoFont(kScoreSize, QFont::Black), Qt::white, kCountUpMs);
        count->setObjectName(QStringLiteral("scoreCount"));
        pv->addWidget(count);
        pv->addWidget(arcadeLabel(QStringLiteral("نقطة"), 14, QFont::Bold, QColor(255, 255, 255, 220)));
        column->addWidget(panel);
    }
    balance_ = new RoundBalancePanel;
    if (balance_->hasService()) column->addSpacing(12);
    column->addWidget(balance_);
    // An empty builder, or one that returns null, is skipped without leaving a hole in the row.
    for (const auto& build : inputs_.badges)
        if (QWidget* badge = build ? build() : nullptr) badges_ << badge;
    if (inputs_.isNewBest) badges_ << new NewBestBadge;
    if (!badges_.isEmpty()) {
        column->addSpacing(12);
        auto* wrap = new ChipFlow;
        wrap->setObjectName(QStringLiteral("resultBadges"));
        wrap->setChips(badges_);
        column->addWidget(wrap);
    }
    if (!inputs_.foundRoots.isEmpty()) {
        column->addSpacing(14);
        column->addWidget(arcadeLabel(inputs_.foundTitle, kSectionSize, QFont::Bold, QColor(255, 255, 255, 178)));
        column->addSpacing(8);
        column->addWidget(resultRootChips(inputs_.foundRoots, true));
    }
    if (!inputs_.missedRoots.isEmpty()) {
        column->addSpacing(14);
        // Without a title of its own the section gets a general one with the count. The found
        // section has no such fallback and shows its title as given.
        const QString title = inputs_.missedTitle.value_or(countedTitle(QStringLiteral("جذور موجودة"), inputs_.missedRoots.size()));
        column->addWidget(arcadeLabel(title, kSectionSize, QFont::Bold, QColor(255, 255, 255, 178)));
        column->addSpacing(8);
        column->addWidget(resultRootChips(inputs_.missedRoots, false));
    }
    if (inputs_.onShowSolutions) {
        column->addSpacing(14);
        column->addWidget(solutionsButton(inputs_.onShowSolutions), 0, Qt::AlignHCenter);
    }
    // Takes up spare height, so the blocks stay together at the top.
    column->addStretch(1);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    std::function<void()> finish = inputs_.onFinish;
    // Used when the game gives no way to finish. The sheet is closed before the pop, because the
    // pop is meant for the game beneath it. Without a navigator the tap does nothing.
    if (!finish) finish = [this] {
        // The sheet and the game beneath it.
        if (platform::Nav* nav = platform::Nav::tryInstance()) {
            closeAppSheet(this);
            nav->pop();
        }
    };
    // A retry takes the place of the finish button, so the sheet never offers both.
    auto* secondary = inputs_.onRetry ? new GameButton(QStringLiteral("إعادة المحاولة"), inputs_.onRetry)
                                      : new GameButton(QStringLiteral("إنهاء"), finish);
    auto* primary = new GameButton(QStringLiteral("جولة جديدة"), inputs_.onNewRound, inputs_.palette);
    primary->setObjectName(QStringLiteral("newRoundButton"));
    actions->addWidget(secondary, 1);
    actions->addSpacing(10);
    // Stretch 1 against 2: in a width of 310 the gap takes 10 and the buttons get about 100 and
    // 200.
    actions->addWidget(primary, 2);
    newRound_ = primary;
    secondary_ = secondary;

    body_ = new ResultSheetBody(content, actions);
    // Enter gets the same action as the new round button.
    frame_ = ResultSheetFrame::fill(this, inputs_.palette, body_, inputs_.onNewRound);

    // Created after the frame, because later siblings stack on top and the pieces should fall in
    // front of the sheet.
    confetti_ = new ArcadeConfetti(this);
}

void GameResultSheet::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The flag lets one sheet burst once, even if it is hidden and shown again. The timer below
    // has the confetti as its context, so its call is dropped if the sheet is gone by then.
    if (burstScheduled_ || !firesConfetti()) return;
    burstScheduled_ = true;
    // Right after the first frame.
    QTimer::singleShot(0, confetti_, [c = confetti_] { c->burst(); });
}

// Finds the chips by the object name that resultRootChips() gives them, so the two names must stay
// the same. Found and missed roots both come back.
QList<QWidget*> GameResultSheet::rootChips() const {
    QList<QWidget*> out;
    for (QWidget* w : findChildren<QWidget*>(QStringLiteral("resultRootChip"))) out << w;
    return out;
}

namespace {

// Closes the sheet that holds its view once the window's width asks for another presentation.
class PresentationWatch : public QObject {
public:
    // The watch is a child of the view and goes away with it. Without a window nothing is watched,
    // and the sheet keeps its first presentation.
    PresentationWatch(QWidget* view, QWidget* window, AppSheetPresentation shownAs, std::shared_ptr<bool> relaid)
        : QObject(view), view_(view), window_(window), shownAs_(shownAs), relaid_(std::move(relaid)) {
        if (window_) window_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // A resize within the same presentation is ignored. Once the flag is set, the further
        // resizes of a window being dragged don't schedule a second close.
        if (watched == window_ && e->type() == QEvent::Resize && !*relaid_ &&
            AppSheetPresentations::resolve(AppSheetPresentation::autoChoice, window_->width()) != shownAs_) {
            *relaid_ = true;
            // Out of the resize itself: the sheet closes, then opens again laid out anew.
            QTimer::singleShot(0, view_, [view = view_] {
                // Closing ends the wait in showRoundEndSheet(), which reads the flag and opens the
                // next sheet.
                if (view) closeAppSheet(view);
            });
        }
        return QObject::eventFilter(watched, e);
    }

private:
    QPointer<QWidget> view_;
    QPointer<QWidget> window_;
    AppSheetPresentation shownAs_;
    std::shared_ptr<bool> relaid_;
};

}  // namespace

// The builder is called once per pass, so it must return a new widget each time. It is taken by
// value because the coroutine still needs it after its caller has moved on.
QCoro::Task<> showRoundEndSheet(std::function<QWidget*()> builder) {
    // Outside the loop, so a sheet that reopens in another layout doesn't repeat the sound.
    playGameSound(GameSound::roundEnd);
    AppSheetOptions options = AppSheetOptions::selfDrawn();
    for (;;) {
        platform::Nav* nav = platform::Nav::tryInstance();
        // With no navigator or window the width counts as 0, and the watch has nothing to follow.
        QPointer<QWidget> window = nav ? nav->overlayContext() : nullptr;
        const AppSheetPresentation shownAs = AppSheetPresentations::resolve(options.presentation, window ? window->width() : 0);
        // A new flag for each pass: one left at true would reopen the sheet after the player
        // closes it.
        auto relaid = std::make_shared<bool>(false);
        std::function<QWidget*()> build = [builder, window, shownAs, relaid]() -> QWidget* {
            QWidget* view = builder();
            // The new watch needs no owner here, since it makes itself a child of the view.
            new PresentationWatch(view, window, shownAs, relaid);
            return view;
        };
        auto showing = showAppSheet(std::move(build), options);
        co_await std::move(showing);
        // The flag tells the two endings apart. False means the sheet was closed for good and the
        // coroutine ends. True means the watch closed it, so the loop reads the window's width
        // again and shows a sheet laid out for it.
        if (!*relaid) co_return;
    }
}

}  // namespace app
