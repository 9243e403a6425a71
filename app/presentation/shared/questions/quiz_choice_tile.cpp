/*
 * Draws the answer tiles of a multiple-choice question and keeps their states in step with a feed.
 * The grid listens to the feed's question, which can replace the tiles, and to its other
 * observables, which only move states. Each refresh asks the feed for a state per choice id and
 * hands it to the tile, which starts its colour blend, pop or spinner. Those animations only
 * change a few numbers and ask for a repaint; painting derives the whole look from them and the
 * current theme. A tap travels back through the feed with the choice's id and does not change the
 * tile by itself.
 */
#include "app/presentation/shared/questions/quiz_choice_tile.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/text_lines.h"
#include "app/presentation/shared/questions/quiz.style.h"

#include <QEvent>
#include <QGridLayout>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace app {

namespace {
// The tile
constexpr int kBadge = 28;
constexpr double kBadgeRadius = 9;
constexpr int kBadgeGap = 8;
constexpr double kLineHeight = 1.5;
constexpr int kTilePadding = 14;
constexpr double kRadius = 16;
constexpr double kBorder = 1.5;
constexpr int kColorMs = 250;
// The ripple
constexpr double kPressAlpha = 0.14;
constexpr double kHoverAlpha = 0.06;
// The pop
constexpr double kPopFrom = 0.92;
constexpr int kPopMs = 340;
// The badge's contents
constexpr int kRing = 14;
constexpr double kRingStroke = 1.8;
constexpr int kMark = 16;
// Opacities by state
constexpr double kIdleBorder = 0.35;
constexpr double kIdleBadgeBorder = 0.30;
constexpr double kLoadingFill = 0.06;
constexpr double kLoadingBadge = 0.12;
constexpr double kLoadingBadgeBorder = 0.40;
constexpr double kVerdictFill = 0.09;
constexpr double kVerdictBadge = 0.16;
constexpr double kVerdictBadgeBorder = 0.40;

// Measuring and painting both take their font from here, so the reserved height matches the drawn
// lines.
QFont textFont(const ThemeData& t) { return t.textTheme.bodyLarge.withWeight(QFont::DemiBold).font(); }

// Lays the text out in lines of at most width, each kLineHeight times the size apart.
double layoutText(QTextLayout& layout, double width, double lineStep, bool rtl = true) {
    // AlignAbsolute keeps left and right literal. Without it Qt mirrors them under a right-to-left
    // text direction, and AlignRight would put Arabic text on the left.
    QTextOption option(Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    // A single word wider than the tile is broken instead of running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    return layOutEvenLines(layout, width, lineStep);
}
}  // namespace

QString quizChoiceLetter(int index) {
    static const QStringList letters{QStringLiteral("أ"), QStringLiteral("ب"), QStringLiteral("ج"),
                                     QStringLiteral("د"), QStringLiteral("هـ"), QStringLiteral("و")};
    if (index >= 0 && index < letters.size()) return letters[index];
    return QString::number(index + 1);
}

// The checks run in order of precedence: an open question, then a pending verdict, then the
// verdict itself. The right choice is tested before the wrong pick, so a selected tile that
// matches correctChoice turns green whatever resultCorrect says.
ChoiceTileState quizChoiceState(bool questioning, bool hasResult, bool resultCorrect, const QString& correctChoice,
                                const QString& selectedChoiceId, const QString& choiceId) {
    if (questioning) return ChoiceTileState::idle;
    if (!hasResult) return choiceId == selectedChoiceId ? ChoiceTileState::loading : ChoiceTileState::idle;
    // An empty right choice names no tile: a reply without one marks nothing right.
    if (!correctChoice.isEmpty() && choiceId == correctChoice) return ChoiceTileState::correct;
    // With "b" selected, resultCorrect false and an empty correctChoice, "b" turns red and no tile
    // turns green.
    if (choiceId == selectedChoiceId && !resultCorrect) return ChoiceTileState::wrong;
    return ChoiceTileState::idle;
}

QuizChoiceTile::QuizChoiceTile(RootQuestionChoice choice, ChoiceTileState state, QString badgeLabel,
                               std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), choice_(std::move(choice)), state_(state), badge_(std::move(badgeLabel)), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("quiz.choice"));
    setText(choice_.text);
    setAccessibleName(badge_ + QStringLiteral(" ") + choice_.text);
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt repaint the tile when the pointer enters or leaves, which the hover wash in
    // paintEvent relies on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The tap counts only while the tile is open.
        if (state_ == ChoiceTileState::idle && onTap_) onTap_();
    });
    // The ticker carries no value into the paint; each tick only asks for a repaint, and the
    // ring's angle is read from the elapsed time there.
    connect(&spin_, &platform::Ticker::tick, this, [this] { update(); });
    setCursor(state_ == ChoiceTileState::idle ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (state_ == ChoiceTileState::loading) spin_.start();
    // The text font comes from the theme, so a new theme can change the height the tile needs.
    onThemeChanged(this, [this] { updateGeometry(); });
}

void QuizChoiceTile::setState(ChoiceTileState state) {
    // The grid calls this on each tile at every refresh, so an unchanged state must return here;
    // otherwise the blend and the pop would start over each time.
    if (state == state_) return;
    from_ = state_;
    state_ = state;
    setCursor(state_ == ChoiceTileState::idle ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (state_ == ChoiceTileState::loading) spin_.start();
    else spin_.stop();
    // With reduced motion the new colours and full size apply at once: dropping from_ makes
    // paintEvent use the new state's colours unblended.
    const bool still = AppTheme::instance().reduceMotion.peek();
    if (still) {
        blend_ = 1;
        from_.reset();
    } else {
        blend_ = 0;
        colorTween_.run(platform::Tween{0, 1, kColorMs, platform::Curves::easeOut}, [this](double v) {
            blend_ = v;
            update();
        });
    }
    // Only entering a verdict through this method pops the tile; one constructed as right or wrong
    // starts at rest. The easeOutBack curve runs slightly past full size before it settles.
    if ((state_ == ChoiceTileState::correct || state_ == ChoiceTileState::wrong) && !still) {
        scale_ = kPopFrom;
        popTween_.run(platform::Tween{kPopFrom, 1.0, kPopMs, platform::Curves::easeOutBack}, [this](double v) {
            scale_ = v;
            update();
        });
    } else {
        scale_ = 1;
    }
    update();
}

QuizChoiceTile::Colors QuizChoiceTile::colorsOf(ChoiceTileState state) const {
    const ThemeData& t = AppTheme::of(this);
    const QColor accent = argb(kQuizAccent), green = argb(kChoiceGreen), red = argb(kChoiceRed);
    switch (state) {
    case ChoiceTileState::idle: {
        // A theme that leaves its soft surface colour unset gets the plain surface for the badge.
        const QColor badge = t.appColors.surfaceSoft.isValid() ? t.appColors.surfaceSoft : t.colorScheme.surface;
        return {t.colorScheme.surface, withAlpha(t.colorScheme.outlineVariant, kIdleBorder), t.colorScheme.onSurface, badge,
                withAlpha(t.colorScheme.outlineVariant, kIdleBadgeBorder)};
    }
    case ChoiceTileState::loading:
        return {withAlpha(accent, kLoadingFill), accent, accent, withAlpha(accent, kLoadingBadge),
                withAlpha(accent, kLoadingBadgeBorder)};
    case ChoiceTileState::correct:
        return {withAlpha(green, kVerdictFill), green, green, withAlpha(green, kVerdictBadge), withAlpha(green, kVerdictBadgeBorder)};
    case ChoiceTileState::wrong:
        return {withAlpha(red, kVerdictFill), red, red, withAlpha(red, kVerdictBadge), withAlpha(red, kVerdictBadgeBorder)};
    }
    return {};
}

// The text width is the tile's width less both paddings, 240 giving 212, and is never taken below
// 10, so a very narrow tile still yields a usable height. Rounding up keeps a fractional last line
// from being cut.
int QuizChoiceTile::textHeight(int width) const {
    const ThemeData& t = AppTheme::of(this);
    const QFont f = textFont(t);
    QTextLayout layout(choice_.text, f);
    return int(std::ceil(layoutText(layout, std::max(10, width - 2 * kTilePadding), QFontInfo(f).pixelSize() * kLineHeight)));
}

// Padding, badge and gap take 14 + 14 + 28 + 8 = 64, and the wrapped text comes on top.
int QuizChoiceTile::heightForWidth(int width) const { return kTilePadding * 2 + kBadge + kBadgeGap + textHeight(width); }

QSize QuizChoiceTile::sizeHint() const { return {240, heightForWidth(240)}; }

QSize QuizChoiceTile::minimumSizeHint() const { return {120, kTilePadding * 2 + kBadge}; }

void QuizChoiceTile::changeEvent(QEvent* e) {
    QAbstractButton::changeEvent(e);
    if (e->type() == QEvent::LayoutDirectionChange || e->type() == QEvent::FontChange) updateGeometry();
}

void QuizChoiceTile::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    Colors c = colorsOf(state_);
    // Both ends of the blend are worked out afresh at each paint, so a theme change in
    // mid-animation is picked up.
    if (from_ && blend_ < 1) {
        const Colors a = colorsOf(*from_);
        c = {lerpColor(a.fill, c.fill, blend_), lerpColor(a.border, c.border, blend_), lerpColor(a.text, c.text, blend_),
             lerpColor(a.badgeFill, c.badgeFill, blend_), lerpColor(a.badgeBorder, c.badgeBorder, blend_)};
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moving the origin to the centre and back makes the tile scale about its middle. At 0.92 a
    // tile 200 wide has its left edge drawn at 8 and its right at 192.
    if (scale_ != 1) {
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(scale_, scale_);
        p.translate(-width() / 2.0, -height() / 2.0);
    }
    // The pen straddles the outline, so the box is inset by half its width, 0.75, to keep the
    // whole stroke inside the widget.
    const QRectF box = QRectF(rect()).adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2);
    p.setPen(QPen(c.border, kBorder));
    p.setBrush(c.fill);
    p.drawRoundedRect(box, kRadius, kRadius);
    // Only an open tile answers to press and hover, matching the click handler, which ignores taps
    // in other states.
    if (state_ == ChoiceTileState::idle && (isDown() || underMouse())) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(argb(kQuizAccent), isDown() ? kPressAlpha : kHoverAlpha));
        p.drawRoundedRect(box, kRadius, kRadius);
    }
    if (hasFocus()) {
        p.setPen(QPen(withAlpha(argb(kQuizAccent), 0.8), 2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(3, 3, -3, -3), kRadius - 3, kRadius - 3);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The badge sits at the start side: in a tile 240 wide its left edge is at 198 right-to-left
    // and at 14 left-to-right.
    const QRectF badge(rtl ? width() - kTilePadding - kBadge : kTilePadding, kTilePadding, kBadge, kBadge);
    p.setPen(QPen(c.badgeBorder, 1));
    p.setBrush(c.badgeFill);
    p.drawRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), kBadgeRadius, kBadgeRadius);
    switch (state_) {
    case ChoiceTileState::idle:
        p.setPen(t.colorScheme.onSurfaceVariant);
        p.setFont(t.textTheme.labelLarge.withWeight(QFont::Bold).font());
        drawPageText(p, badge, Qt::AlignCenter, badge_, layoutDirection());
        break;
    case ChoiceTileState::loading: {
        const QRectF ring(badge.center().x() - kRing / 2.0, badge.center().y() - kRing / 2.0, kRing, kRing);
        p.setPen(QPen(argb(kQuizAccent), kRingStroke, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // One turn per 1000 of elapsed time: 250 gives 90 degrees. Qt counts arc angles in
        // sixteenths of a degree, counter-clockwise, so the negated start turns the ring
        // clockwise, and the 270-degree span leaves a quarter open.
        const int start = int((spin_.elapsed() % 1000) * 360 / 1000);
        p.drawArc(ring, -start * 16, 270 * 16);
        break;
    }
    case ChoiceTileState::correct:
    case ChoiceTileState::wrong: {
        const QRectF mark(badge.center().x() - kMark / 2.0, badge.center().y() - kMark / 2.0, kMark, kMark);
        platform::SvgIcon::paint(p, appIconPath(state_ == ChoiceTileState::correct ? QStringLiteral("check") : QStringLiteral("x")),
                                 c.text, mark);
        break;
    }
    }
    // Font, line step and width must stay the same as in textHeight, or the text would outgrow or
    // underfill the height the layout gave the tile.
    const QFont f = textFont(t);
    QTextLayout layout(choice_.text, f);
    const double textWidth = width() - 2 * kTilePadding;
    layoutText(layout, textWidth, QFontInfo(f).pixelSize() * kLineHeight, rtl);
    p.setPen(c.text);
    layout.draw(&p, QPointF(kTilePadding, kTilePadding + kBadge + kBadgeGap));
}

// The feed's question pointer, the observables in restateOn and the stateOf and tap functions are
// used without a null check, so the caller must set them all.
ChoicesGrid::ChoicesGrid(Feed feed, int gap, QWidget* parent) : QWidget(parent), feed_(std::move(feed)) {
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(gap);
    platform::ever(*feed_.question, this, [this] { rebuild(); });
    for (const platform::RxBase* rx : feed_.restateOn) platform::ever(*rx, this, [this] { restate(); });
    // Builds tiles for a question the feed already holds when the grid is made.
    rebuild();
}

void ChoicesGrid::rebuild() {
    const std::optional<RootQuestion>& q = feed_.question->peek();
    // The same question published again keeps its tiles and only refreshes their states. If it had
    // no choices before, there are no tiles to keep and it is built again.
    if (q && builtFor_ == q->id && !tiles_.isEmpty()) return restate();
    // Deleting a widget also takes it out of the layout. The list still holds the dead pointers
    // until it is cleared just below.
    for (QuizChoiceTile* t : tiles_) delete t;
    tiles_.clear();
    builtFor_ = q ? std::optional<qint64>(q->id) : std::nullopt;
    if (!q) return;
    const int n = int(q->choices.size());
    for (int i = 0; i < n; ++i) {
        const RootQuestionChoice& c = q->choices[i];
        // The tile is made without a parent; adding it to the layout gives it to the grid, which
        // then owns it. Its handler holds copies of the tap function and the id, so it does not
        // depend on the question staying in the feed.
        auto* tile = new QuizChoiceTile(c, ChoiceTileState::idle, quizChoiceLetter(i), [tap = feed_.tap, id = c.id] { tap(id); });
        if (!feed_.tileName.isEmpty()) tile->setObjectName(feed_.tileName.arg(i));
        tiles_ << tile;
        // With five choices, index 3 goes to row 1, column 1, while index 4 is alone in row 2 and
        // spans both columns.
        const bool lastAlone = (i == n - 1) && (n % 2 == 1);
        grid_->addWidget(tile, i / 2, lastAlone ? 0 : i % 2, 1, lastAlone ? 2 : 1);
    }
    if (feed_.evenColumns) {
        grid_->setColumnStretch(0, 1);
        grid_->setColumnStretch(1, 1);
    }
    // New tiles start open, so this gives them their real states; one that is not open blends in
    // from the open look.
    restate();
}

void ChoicesGrid::restate() {
    for (QuizChoiceTile* t : tiles_) t->setState(feed_.stateOf(t->choice().id));
}

}  // namespace app
