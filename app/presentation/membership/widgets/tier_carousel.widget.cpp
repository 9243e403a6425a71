/*
 * Builds the five level cards into a pager, keeps the arrows, the keyboard and the focus ring in
 * step with the pager's position, and opens one card into a details view. currentIndex_ is set
 * when the carousel is made and decides each card's status; a rebuild takes new stars but keeps
 * that index and the page on view. openDetails() takes a picture of the app, shows a
 * TierDetailsView over it and, where motion is allowed, flies the card there. The view works out
 * its rows once; a ticker then moves unfold_ from 0 to 1, and the panel's height and the rows'
 * opacity follow from it.
 */
#include "app/presentation/membership/widgets/tier_carousel.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/membership/widgets/membership_effects.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/navigation/nav_root.h"
#include "platform/time/clock.h"
#include "platform/views/curves.h"
#include "platform/views/page_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace app {

namespace {

// The carousel.
constexpr double kCompactFraction = 0.82, kCardPage = 380, kWideRoom = 112, kNeighbourShrink = 0.07;
constexpr int kPagePad = 5, kCardTop = 14, kArrowEdge = 8, kArrowBox = 40;
constexpr double kRingH = 136, kRingRadius = 25, kRingWidth = 2;
// The details.
constexpr double kDetailsMax = 560, kDetailsSide = 16, kCardGap = 18, kPanelGap = 8, kTierCarouselPanelRadius = 20, kPanelBorderAlpha = 0.28;
constexpr double kPanelPadX = 18, kPanelPadTop = 10, kPanelPadBottom = 16, kBottomGap = 16, kDim = 0.45;
constexpr double kStatPad = 9, kIconCell = 22, kIconPx = 14, kStatPx = 13, kMeterGap = 7, kMeterH = 5, kMeterTrack = 0.14;
constexpr double kDividerTop = 10, kDividerBottom = 4, kDividerPx = 11, kDividerGap = 8, kLineAlpha = 0.14, kAxisPad = 6, kAxisPx = 11;
constexpr QRgb kStarColor = 0xFFE0A100, kPassedColor = 0xFF3CB44B;
// Markers rather than colours: the painter swaps them for the palette's line and accent colours.
// Both have alpha 0, so they can't be mistaken for the opaque colours above.
constexpr QRgb kSecondary = 0, kAccent = 1;
// The details route.
constexpr int kDetailsOpenMs = 430, kDetailsCloseMs = 340;

// The level's hero name, as its "tier-" tag reads.
QString tierHeroName(MembershipLevel level) {
    // Indexed by the enum's value, so the order must stay that of MembershipLevel; the clamp keeps
    // an odd value inside the table.
    static const char* const names[] = {"member", "silver", "gold", "diamond", "ambassador"};
    return QString::fromLatin1(names[std::clamp(int(level), 0, 4)]);
}

// The tapped card on its way into the details, above every route in the navigator's overlay:
// the details' own card, drawn from the carousel card's place to its own; the real card shows
// once it has landed.
class TierCardFlight : public FlightOverlay {
public:
    // The target is hidden for as long as the flight lasts, so the card isn't seen twice;
    // isCardFlying() reads that same hidden state.
    TierCardFlight(QWidget* target, QRect from, int ms)
        : FlightOverlay(target, from, ms, [](QWidget& card, bool flying) { card.setVisible(!flying); }) {}

protected:
    // The card is rendered once, on the first frame, and later frames only scale that picture into
    // the box reached. grab() also works on a hidden widget, which the target is during the
    // flight.
    void paintFlight(QPainter& p, const QRectF& now) override {
        if (picture_.isNull()) picture_ = target()->grab();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(now, picture_, QRectF(picture_.rect()));
    }

private:
    QPixmap picture_;
};

// Once the details close, the keyboard goes back to the carousel that had it: the navigator
// would leave it on whichever control of the screen came next in the focus chain.
QCoro::Task<> keyboardBackAfter(QPointer<TierCarousel> carousel, bool hadFocus, QCoro::Task<QVariant> showing) {
    // The parameters are taken by value because they must outlive the call: the coroutine sleeps
    // here until the route has closed. The carousel may be destroyed meanwhile, and the QPointer
    // is then null.
    co_await std::move(showing);
    if (!carousel || !hadFocus || !carousel->isVisible()) co_return;
    QWidget* now = QApplication::focusWidget();
    // Takes the focus when nothing has it or when it sits elsewhere in the carousel's own window;
    // a control in another window keeps it. With OtherFocusReason the ring stays off until an
    // arrow key is pressed.
    if (!now || carousel->window()->isAncestorOf(now)) carousel->setFocus(Qt::OtherFocusReason);
}

}  // namespace

// The opening time is also the one handed to the card's flight, so the fade and the flight last
// equally long.
platform::Transition tierDetailsTransition() {
    platform::Transition t = platform::Transition::fade(kDetailsOpenMs).closingIn(kDetailsCloseMs);
    t.curve = QEasingCurve::OutCubic;
    return t;
}

// On wide windows the fraction is chosen so that a page comes out 380 wide whatever the window.
// The 112 is the two side insets of 56 that arrange() takes off the pager: at a width of 1000 the
// pager is 888 wide, 380 / 888 gives 0.428, and 0.428 × 888 is 380 again.
double membershipTierViewportFraction(double w) {
    if (w < TierCarousel::kCompactBelow) return kCompactFraction;
    return std::min(kCompactFraction, kCardPage / (w - kWideRoom));
}

// Gives -1 for a value outside the five levels. The carousel then opens on page 0, and statusOf()
// reports no card as current and the first four as locked.
int tierIndexOf(MembershipLevel level) {
    const int i = int(level);
    return i >= 0 && i <= 4 ? i : -1;
}

// Unlike tierIndexOf(), an index out of range is moved to the nearest level, so -1 gives the first
// one.
MembershipLevel tierAt(int index) { return MembershipLevel(std::clamp(index, 0, 4)); }

// The order matters: buildPages() reads currentIndex_ and needs a pager to fill, and it calls
// arrange() while the arrows are still null. The closing arrange() is the one that first places
// the arrows.
TierCarousel::TierCarousel(const AchievementsSummary& summary, std::optional<QString> userName, QWidget* parent)
    : QWidget(parent), summary_(summary), userName_(std::move(userName)) {
    currentIndex_ = tierIndexOf(summary_.level());
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("درجات العضوية"));
    setFixedHeight(kHeight);
    pager_ = newPager();
    buildPages();
    pager_->jumpToPage(std::max(0, currentIndex_));
    followPager();
    auto tonal = [](const ThemeData& t) { return withAlpha(t.colorScheme.primary, 0.14); };
    leftArrow_ = new IconButton(QStringLiteral("chevron-left"), 22, kArrowBox, {}, this);
    rightArrow_ = new IconButton(QStringLiteral("chevron-right"), 22, kArrowBox, {}, this);
    for (IconButton* a : {leftArrow_, rightArrow_}) {
        a->setFill(tonal);
        // A click on an arrow must not take the keyboard from the carousel, which handles the keys
        // itself.
        a->setFocusPolicy(Qt::NoFocus);
    }
    connect(leftArrow_, &QAbstractButton::clicked, this, [this] { stepTowards(true); });
    connect(rightArrow_, &QAbstractButton::clicked, this, [this] { stepTowards(false); });
    arrange();
}

// Used for the first pager and for each replacement, so a rebuilt carousel moves and shrinks its
// neighbours just as before.
platform::PageView* TierCarousel::newPager() {
    auto* pager = new platform::PageView(this);
    pager->setNeighbourShrink(kNeighbourShrink);
    pager->setAnimationMs(kStepMs);
    pager->setFocusPolicy(Qt::NoFocus);
    return pager;
}

// Once the first pages are in: the arrows and the position follow every move of the pager.
void TierCarousel::followPager() {
    // Bound to the carousel, not to one pager: it reads pager_ when it runs. The connections do
    // belong to one pager, so each new pager needs followPager() again.
    auto feed = [this] {
        emit positionChanged(pager_->position());
        updateArrows();
    };
    connect(pager_, &platform::PageView::scrollUpdated, this, feed);
    connect(pager_, &platform::PageView::pageChanged, this, feed);
    connect(pager_, &platform::PageView::scrollEnded, this, feed);
}

// Fills the empty pager on the first build; later it throws away the old cards and puts a new
// pager in place. The page to show is read first, while pager_ is still the old one: a rebuild
// returns to the page on view, the first build goes to the learner's level.
void TierCarousel::buildPages() {
    // Each card is made once per build and handed to the pager ready; only its scale moves.
    const int page = pager_->count() ? pageIndex() : std::max(0, currentIndex_);
    auto* old = pager_;
    for (int i = 0; i < old->count(); ++i) delete old->page(i);
    if (old->count()) {
        pager_ = newPager();
        followPager();
        // Deleted once control is back in the event loop, so a call under way in the old pager can
        // still return into it.
        old->deleteLater();
        // A new child lies on top of its siblings, so it would cover the arrows.
        pager_->lower();
    }
    for (int i = 0; i < 5; ++i) {
        auto* card = new GemMembershipCard(tierAt(i), statusOf(i), summary_.stars(), userName_);
        card->setFocusPolicy(Qt::NoFocus);
        // The index is captured by value: a tap on a neighbour opens that neighbour's details, not
        // those of the centre page.
        connect(card, &QAbstractButton::clicked, this, [this, i] { openDetails(i); });
        // The top margin, the card and the bottom margin add up to kHeight, so the bottom one
        // follows if the card's height changes. The side margins of 5 leave 10 between two cards
        // before the neighbours shrink.
        auto* box = new CardShadowBox(card, QMargins(kPagePad, kCardTop, kPagePad, kHeight - kCardTop - GemMembershipCard::kHeight));
        pager_->addPage(box);
    }
    pager_->jumpToPage(page);
    // Qt leaves a child hidden when it is created under a parent already on screen, as happens in
    // a rebuild, so it has to be shown by hand.
    pager_->show();
    arrange();
}

// A rebuild replaces the pager and all five cards, so it is skipped when the star total and the
// name, the two values the cards are given from here, are unchanged.
void TierCarousel::setSummary(const AchievementsSummary& summary, std::optional<QString> userName) {
    if (summary.stars() == summary_.stars() && userName == userName_) return;
    summary_ = summary;
    userName_ = std::move(userName);
    buildPages();
}

// The last level is tested first, so it shows as an invitation even when it is the learner's own.
// With currentIndex_ 2, cards 0 and 1 are passed, 2 is current, 3 is locked and 4 is the
// invitation.
CardStatus TierCarousel::statusOf(int i) const {
    if (i == 4) return CardStatus::invitation;
    if (i == currentIndex_) return CardStatus::current;
    return i < currentIndex_ ? CardStatus::passed : CardStatus::locked;
}

// The page nearest the centre, also in mid-swipe: position 1.4 gives 1 and 1.5 gives 2.
int TierCarousel::pageIndex() const { return int(std::lround(pager_->position())); }

double TierCarousel::pagePosition() const { return pager_->position(); }

// Takes a side of the screen, not a direction of reading. left == rtl means forward: Left in a
// right-to-left layout or Right in a left-to-right one adds 1, the other two subtract 1.
void TierCarousel::stepTowards(bool left) {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Pages run right to left in a right-to-left layout: Left leads to the next level there.
    const int target = std::clamp(left == rtl ? pageIndex() + 1 : pageIndex() - 1, 0, 4);
    // At either end the clamp brings the target back to the present page, so nothing moves and no
    // position is reported.
    if (target == pageIndex()) return;
    if (reducedMotion()) pager_->jumpToPage(target);
    else pager_->animateToPage(target);
    emit positionChanged(pager_->position());
    updateArrows();
}

void TierCarousel::resizeEvent(QResizeEvent*) { arrange(); }

// Runs on each resize and after each build. When wide, the pager gives up 56 on each side; an
// arrow takes 8 + 40 = 48 of that, which leaves 8 between it and the pager. Below kCompactBelow
// the pager has the full width and the arrows are hidden.
void TierCarousel::arrange() {
    const bool wide = width() >= kCompactBelow;
    const int inset = wide ? kSideInset : 0;
    pager_->setViewportFraction(membershipTierViewportFraction(width()));
    pager_->setGeometry(inset, 0, width() - 2 * inset, kHeight);
    // True during the first build, which runs before the constructor makes the arrows.
    if (!leftArrow_) return;
    leftArrow_->setVisible(wide);
    rightArrow_->setVisible(wide);
    leftArrow_->setGeometry(kArrowEdge, (kHeight - kArrowBox) / 2, kArrowBox, kArrowBox);
    rightArrow_->setGeometry(width() - kArrowEdge - kArrowBox, (kHeight - kArrowBox) / 2, kArrowBox, kArrowBox);
    leftArrow_->raise();
    rightArrow_->raise();
    // Tried again on each layout, since a carousel that was too narrow or not yet visible may
    // qualify now.
    claimFocus();
    updateArrows();
}

// Returns whether the carousel has the keyboard afterwards, not whether this call got it. A
// narrow, hidden or inactive carousel takes nothing.
bool TierCarousel::claimFocus() {
    if (width() < kCompactBelow || hasFocus() || !isVisible() || !window()->isActiveWindow()) return hasFocus();
    // Only while no control holds the keyboard: nothing, or the screen around the carousel.
    QWidget* now = QApplication::focusWidget();
    // An ancestor holding the focus counts as the screen around the carousel and gives way; any
    // other widget is a control in use and keeps it.
    if (now && !now->isAncestorOf(this)) return false;
    setFocus(Qt::OtherFocusReason);
    return hasFocus();
}

// Names and enables the arrows by the same left == rtl rule as stepTowards(), so an arrow's label
// matches where it leads. The forward arrow goes dead on page 4, the backward one on page 0.
void TierCarousel::updateArrows() {
    if (!leftArrow_) return;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double pos = pager_->position();
    const int index = pos >= 0 ? int(std::lround(pos)) : pageIndex();
    for (bool left : {true, false}) {
        IconButton* a = left ? leftArrow_ : rightArrow_;
        const bool forward = left == rtl;
        a->setToolTip(forward ? QStringLiteral("الدرجة التالية") : QStringLiteral("الدرجة السابقة"));
        a->setAccessibleName(a->toolTip());
        a->setEnabled(forward ? index < 4 : index > 0);
    }
}

void TierCarousel::keyPressEvent(QKeyEvent* e) {
    // The keyboard is in use: its highlight shows from the first key on.
    if (!focusRing_ && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right)) {
        focusRing_ = true;
        update();
    }
    switch (e->key()) {
        // The handled keys return without reaching QWidget, whose handler ignores the event and so
        // lets it travel on to the parent.
        case Qt::Key_Left: stepTowards(true); return;
        case Qt::Key_Right: stepTowards(false); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: openDetails(pageIndex()); return;
        default: QWidget::keyPressEvent(e);
    }
}

void TierCarousel::focusInEvent(QFocusEvent* e) {
    // The ring appears when the focus came by keyboard. A click, or the OtherFocusReason used by
    // claimFocus() and keyboardBackAfter(), leaves it off until Left or Right is pressed.
    focusRing_ = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason || e->reason() == Qt::ShortcutFocusReason;
    update();
    QWidget::focusInEvent(e);
}

void TierCarousel::focusOutEvent(QFocusEvent* e) {
    focusRing_ = false;
    update();
    QWidget::focusOutEvent(e);
}

void TierCarousel::paintEvent(QPaintEvent*) {
    if (!focusRing_) return;
    // Drawn under the pages' cards would hide it: the ring lies over the centre page's edge.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One page's width less 1 on each side, centred. At a width of 1000 the page is 380, so the
    // ring is 378 wide and starts at 311; its height of 136 leaves 10 above and below.
    const double w = pager_->width() * pager_->viewportFraction() - 2;
    const QRectF ring((width() - w) / 2, (kHeight - kRingH) / 2, w, kRingH);
    p.setPen(QPen(AppTheme::of(this).colorScheme.primary, kRingWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(ring, kRingRadius, kRingRadius);
}

// Opens the details of any card, centred or not. Without a navigator or its root it does nothing.
void TierCarousel::openDetails(int index) {
    platform::Nav* nav = platform::Nav::tryInstance();
    if (!nav || !nav->root()) return;
    // Taken before the sheet is shown, or the sheet would be in its own backdrop. The focus is
    // read now for the same reason: the details may take it once they open.
    const QImage behind = nav->root()->grab().toImage();
    const bool hadFocus = hasFocus();
    AppSheetOptions options = AppSheetOptions::unframed(AppSheetPresentation::dialog, QStringLiteral("/tier-details"));
    // The view paints its own blurred picture and dimming over the whole route, so the sheet's
    // barrier and margins are switched off.
    options.barrierColor = Qt::transparent;
    options.route.margins = QMargins();
    options.route.transition = tierDetailsTransition();
    const MembershipLevel level = tierAt(index);
    const CardStatus status = statusOf(index);
    // Copies, as the builder captures them by value and so doesn't depend on the carousel's
    // members.
    const AchievementsSummary summary = summary_;
    const std::optional<QString> name = userName_;
    // The card flies from its page under the "tier-" hero of its level.
    std::optional<QRect> from;
    if (QWidget* page = pager_ ? pager_->page(index) : nullptr)
        if (auto* card = page->findChild<GemMembershipCard*>(); card && card->isVisible())
            from = QRect(card->mapTo(card->window(), QPoint()), card->size());
    // A flight needs a card on screen to start from, motion allowed and an overlay to draw in.
    // Without one of these the card is left visible in the details from the start.
    const bool fly = from && !reducedMotion() && nav->overlayContext();
    // Filled by the builder below; a null pointer after the call means there is no view to fly to.
    QPointer<TierDetailsView> details;
    QCoro::Task<QVariant> showing = showAppSheet(
        [level, status, summary, name, behind, fly, &details] {
            auto* view = new TierDetailsView(level, status, summary, name, behind);
            // Out of the route's opening picture: the flight brings the card.
            if (fly) view->card()->parentWidget()->hide();
            view->setObjectName(QStringLiteral("tier-") + tierHeroName(level));
            details = view;
            return static_cast<QWidget*>(view);
        },
        options);
    if (fly && details) details->flyFrom(*from, kDetailsOpenMs);
    // Nobody waits for the sheet here, so the task is handed to a detached coroutine that owns it
    // until the details close.
    platform::detach(keyboardBackAfter(QPointer<TierCarousel>(this), hadFocus, std::move(showing)));
}

// Flies to the box that holds the card, so the grabbed picture and the hiding both cover the box
// as a whole.
void TierDetailsView::flyFrom(QRect fromInWindow, int ms) {
    FlightOverlay::launch([&] {
        auto* flight = new TierCardFlight(cardBox_, fromInWindow, ms);
        flight->setObjectName(QStringLiteral("tier.flight"));
        return flight;
    });
}

// isHidden() is the box's own state: it stays false for a box whose parent is merely not shown
// yet, where !isVisible() would already be true.
bool TierDetailsView::isCardFlying() const { return cardBox_ && cardBox_->isHidden(); }

// Turns a level and its status into the panel's rows, in the order they are drawn. Stat rows may
// carry a meter from 0 to 1; the reward row holds nothing but its kind, as the painter draws the
// ribbon itself.
QList<TierDetailRow> tierDetailRows(MembershipLevel level, CardStatus status, const AchievementsSummary& summary) {
    using Kind = TierDetailRow::Kind;
    const int stars = summary.stars();
    const int threshold = MembershipLevels::minStars(level);
    QList<TierDetailRow> rows;
    const TierDetailRow reward{Kind::reward};
    switch (status) {
        case CardStatus::current: {
            rows << TierDetailRow{Kind::stat, QStringLiteral("★"),
                                  QStringLiteral("رصيدك ") + arabicCount(stars, nouns::star()) + QStringLiteral(" من ") + QString::number(kTotalStars),
                                  kStarColor, double(stars) / kTotalStars};
            // Diamond is left out even if it has a next level, so its panel shows neither the
            // stars still missing nor the reward row.
            if (const auto next = MembershipLevels::next(level); next && level != MembershipLevel::diamond) {
                rows << TierDetailRow{Kind::stat, QStringLiteral("⬆"),
                                      QStringLiteral("بقي ") + QString::number(summary.starsToNext().value_or(0)) + " " +
                                          MembershipLevels::towardLabel(*next),
                                      kAccent};
                rows << reward;
            }
            rows << TierDetailRow{Kind::divider};
            for (const BadgeGroup& g : summary.groups()) {
                int sum = 0;
                for (const BadgeState& b : g.badges) sum += b.stars();
                TierDetailRow axis{Kind::axis, {}, g.title};
                axis.stars = sum;
                // Each badge counts for up to 4 stars, so a group of 5 badges with 7 stars earned
                // reads as 7 of 20.
                axis.maximum = 4 * int(g.badges.size());
                rows << axis;
            }
            break;
        }
        case CardStatus::passed:
            rows << TierDetailRow{Kind::stat, QStringLiteral("✓"), QStringLiteral("ملكت هذه الدرجة وتجاوزتها"), kPassedColor} << reward;
            break;
        case CardStatus::locked:
            // With a threshold of 50 and 20 stars, 30 remain and the meter stands at 0.4. A
            // threshold of 0 would divide by zero, so it counts as full.
            rows << TierDetailRow{Kind::stat, QStringLiteral("🔒"),
                                  QStringLiteral("تُفتح عند ") + arabicCount(threshold, nouns::star(), ArabicCase::genitive) + QStringLiteral(" — بقي ") +
                                      QString::number(threshold - stars) + QStringLiteral(" من رصيدك"),
                                  kSecondary, threshold > 0 ? std::clamp(double(stars) / threshold, 0.0, 1.0) : 1.0}
                 << reward;
            break;
        case CardStatus::invitation:
            rows << TierDetailRow{Kind::stat, QStringLiteral("✉️"), QStringLiteral("درجة السفير بالدعوة فقط — لأبرز سفراء Tavrel"), kSecondary}
                 << reward;
            break;
    }
    return rows;
}

// The rows are worked out here once, so an open view keeps the figures it was opened with. The
// focus policy lets the view receive Escape.
TierDetailsView::TierDetailsView(MembershipLevel level, CardStatus status, const AchievementsSummary& summary,
                                 std::optional<QString> userName, QImage behind, QWidget* parent)
    : QWidget(parent), level_(level), status_(status), rows_(tierDetailRows(level, status, summary)), backdrop_(std::move(behind), kBlurSigma) {
    setFocusPolicy(Qt::StrongFocus);
    card_ = new GemMembershipCard(level, status, summary.stars(), std::move(userName));
    connect(card_, &QAbstractButton::clicked, this, [this] { close(); });
    cardBox_ = new CardShadowBox(card_, QMargins(0, 0, 0, 0), this);
    connect(&ticker_, &platform::Ticker::tick, this, [this](qint64 ms) {
        // Elapsed time as a share of kUnfoldMs: 360 ms gives 0.5. The ticker stops itself at 1,
        // and the view then rests on its final frame.
        unfold_ = std::clamp(double(ms) / kUnfoldMs, 0.0, 1.0);
        if (unfold_ >= 1) ticker_.stop();
        update();
    });
}

void TierDetailsView::showEvent(QShowEvent*) {
    // A view hidden and shown again must not unfold a second time.
    if (started_) return;
    started_ = true;
    if (reducedMotion()) {
        unfold_ = 1;
        return;
    }
    // The panel starts 380 ms after the view is shown, 50 ms less than the card's flight takes,
    // and is fully unfolded 720 ms later.
    platform::Clock::current().singleShot(kUnfoldDelayMs, this, [this] { ticker_.start(); });
}

// The card keeps 16 free on each side until it reaches 560: a view 400 wide gives 368, one 1000
// wide gives 560 starting at 220.
void TierDetailsView::resizeEvent(QResizeEvent*) {
    const double w = std::min(width() - 2 * kDetailsSide, kDetailsMax);
    cardBox_->setGeometry(int((width() - w) / 2), int(kCardGap), int(w), GemMembershipCard::kHeight);
}

// Adds up the same heights that paintEvent() gives each kind of row. A change to a row's fonts or
// padding has to be made in both, or the panel ends up too short or too tall for its rows.
double TierDetailsView::rowsHeight() const {
    const QFontMetricsF sm(themeFont(this, kStatPx, 700)), dm(themeFont(this, kDividerPx, 800)), am(themeFont(this, kAxisPx, 800));
    double h = 0;
    for (const TierDetailRow& r : rows_) {
        switch (r.kind) {
            case TierDetailRow::Kind::stat: h += 2 * kStatPad + sm.height() * 1.45 + (r.meter ? kMeterGap + kMeterH : 0); break;
            case TierDetailRow::Kind::reward: h += 2 * kStatPad + 22; break;
            case TierDetailRow::Kind::divider: h += kDividerTop + kDividerBottom + dm.height(); break;
            case TierDetailRow::Kind::axis: h += 2 * kAxisPad + std::max(sm.height(), am.height()); break;
        }
    }
    return h;
}

// The panel hangs below the card and is as tall as its rows, or as the room left above the bottom
// gap if that is less. It opens during the first half of the unfold: at unfold_ 0.25 the curve is
// already given 0.5.
QRectF TierDetailsView::panelRect() const {
    const QRectF card = cardBox_->geometry();
    const double full = kPanelPadTop + rowsHeight() + kPanelPadBottom;
    const double room = height() - card.bottom() - kPanelGap - kBottomGap;
    const double shown = std::min(full, room) * platform::Curves::easeOutCubic.transform(std::clamp(unfold_ / 0.5, 0.0, 1.0));
    return QRectF(card.left(), card.bottom() + kPanelGap, card.width(), shown);
}

// The single way out for the card's click, a tap outside the panel and Escape; it closes the route
// this view is in.
void TierDetailsView::close() {
    if (auto* nav = platform::Nav::tryInstance()) nav->closeRouteOf(this);
}

// Tests the panel as it stands at that moment, so a tap below its edge while it is still opening
// closes the details.
void TierDetailsView::mouseReleaseEvent(QMouseEvent* e) {
    // The darkened screen and the empty parts close it; the panel keeps it.
    if (panelRect().contains(e->position())) return;
    close();
}

void TierDetailsView::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) return close();
    QWidget::keyPressEvent(e);
}

void TierDetailsView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setLayoutDirection(Qt::LayoutDirectionAuto);  // each text by its own letters
    p.setRenderHint(QPainter::Antialiasing);
    backdrop_.paint(p, rect());
    p.fillRect(rect(), withAlpha(Qt::black, kDim));
    const QRectF panel = panelRect();
    // Before the unfold begins, or with no room under the card, just the backdrop and the dimming
    // are drawn.
    if (panel.height() <= 0.5) return;
    const TierPalette& pal = TierPalette::of(level_);
    // Maps the palette's alignment points, -1 to 1 on each axis, onto the panel: (-1, -1) is the
    // top left corner and (0, 0) the centre. The gradient therefore stretches as the panel grows.
    auto at = [&](QPointF a) { return QPointF(panel.left() + (a.x() + 1) / 2 * panel.width(), panel.top() + (a.y() + 1) / 2 * panel.height()); };
    QLinearGradient g(at(pal.begin), at(pal.end));
    g.setColorAt(0, QColor::fromRgba(pal.gradientStart));
    g.setColorAt(1, QColor::fromRgba(pal.gradientEnd));
    QPainterPath body;
    body.addRoundedRect(panel, kTierCarouselPanelRadius, kTierCarouselPanelRadius);
    p.fillPath(body, g);
    p.setPen(QPen(withAlpha(QColor::fromRgba(pal.accentColor), kPanelBorderAlpha), 1));
    p.drawPath(body);
    // Set after the border, whose outer half would otherwise be cut off. The rows are laid out at
    // their final places, so this clip is what hides those the panel hasn't reached yet.
    p.setClipPath(body);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QColor title = QColor::fromRgba(pal.titleColor), secondary = QColor::fromRgba(pal.lineColor), accent = QColor::fromRgba(pal.accentColor);
    const QFont stat = themeFont(this, kStatPx, 700), icon = themeFont(this, kIconPx, 500), divider = themeFont(this, kDividerPx, 800),
                axisF = themeFont(this, kAxisPx, 800);
    const QFontMetricsF sm(stat);
    double y = panel.top() + kPanelPadTop;
    const double left = panel.left() + kPanelPadX, width = panel.width() - 2 * kPanelPadX;
    // The left edge of an item w wide at the reading start: with left 100, width 300 and w 22 that
    // is 378 in a right-to-left layout, else 100.
    auto startX = [&](double w) { return rtl ? left + width - w : left; };
    const Qt::Alignment start = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    const Qt::Alignment end = (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
    for (int i = 0; i < rows_.size(); ++i) {
        const TierDetailRow& r = rows_[i];
        // Each row fades in and slides up in its own span of the unfold.
        const double s = std::min(0.3 + 0.1 * i, 0.72), e = std::min(0.3 + 0.1 * i + 0.38, 1.0);
        // Row 0 runs over 0.3 to 0.68 of the unfold and row 3 over 0.6 to 0.98. From row 5 on all
        // share 0.72 to 1.0; the caps end each row with the unfold and keep e above s, so the
        // division is never by zero.
        const double c = platform::Curves::easeOutCubic.transform(std::clamp((unfold_ - s) / (e - s), 0.0, 1.0));
        p.setOpacity(c);
        const double rowTop = y;
        double rowH = 0;
        switch (r.kind) {
            case TierDetailRow::Kind::stat: {
                rowH = 2 * kStatPad + sm.height() * 1.45 + (r.meter ? kMeterGap + kMeterH : 0);
                // Starts a tenth of the row's height too low and settles at 0. Only stat rows use
                // it; y still advances by the full height, so the rows below don't move.
                const double dy = (1 - c) * rowH * 0.1;
                const QColor ic = r.iconColor == kSecondary ? secondary : r.iconColor == kAccent ? accent : QColor::fromRgba(r.iconColor);
                p.setFont(icon);
                p.setPen(ic);
                drawPageText(p, QRectF(startX(kIconCell), rowTop + kStatPad + dy, kIconCell, sm.height() * 1.45), Qt::AlignCenter, r.icon, layoutDirection());
                p.setFont(stat);
                p.setPen(title);
                const QRectF text(rtl ? left : left + kIconCell, rowTop + kStatPad + dy, width - kIconCell, sm.height() * 1.45);
                // The row is one line high, so a longer text is cut with an ellipsis instead of
                // wrapping.
                drawPageText(p, text, start, sm.elidedText(r.text, Qt::ElideRight, text.width()), layoutDirection());
                if (r.meter) {
                    // The meter lines up with the text, not the icon, and fills from the reading
                    // start: 0.4 of a track 200 wide colours 80, from the right in a right-to-left
                    // layout.
                    const QRectF track(rtl ? left : left + kIconCell, text.bottom() + kMeterGap, width - kIconCell, kMeterH);
                    p.setPen(Qt::NoPen);
                    p.setBrush(withAlpha(Qt::white, kMeterTrack));
                    p.drawRoundedRect(track, kMeterH / 2, kMeterH / 2);
                    const double fw = track.width() * std::clamp(*r.meter, 0.0, 1.0);
                    p.setBrush(accent);
                    if (fw > 0)
                        p.drawRoundedRect(rtl ? QRectF(track.right() - fw, track.top(), fw, kMeterH) : QRectF(track.left(), track.top(), fw, kMeterH),
                                          kMeterH / 2, kMeterH / 2);
                }
                break;
            }
            case TierDetailRow::Kind::reward: {
                rowH = 2 * kStatPad + 22;
                const QFont base = themeFont(this, 12, 700);
                const QSizeF ribbon = DevRibbon::sizeOf(base, false);
                // The ribbon's right edge in both directions: next to the icon cell at the right,
                // or one ribbon's width beyond the cell at the left.
                const double x = rtl ? left + width - kIconCell : left + kIconCell + ribbon.width();
                DevRibbon::paint(p, base, QPointF(x, rowTop + kStatPad + (22 - ribbon.height()) / 2), false);
                break;
            }
            case TierDetailRow::Kind::divider: {
                const QFontMetricsF dm(divider);
                rowH = kDividerTop + kDividerBottom + dm.height();
                const QString label = QStringLiteral("نجومك في المحاور");
                const double lw = dm.horizontalAdvance(label);
                p.setFont(divider);
                p.setPen(secondary);
                drawPageText(p, QRectF(startX(lw), rowTop + kDividerTop, lw, dm.height()), Qt::AlignCenter, label, layoutDirection());
                const double lineY = rowTop + kDividerTop + dm.height() / 2;
                p.setPen(QPen(withAlpha(Qt::white, kLineAlpha), 1));
                // The rule runs at half the label's height and fills what the label leaves free,
                // stopping 8 short of it.
                if (rtl) p.drawLine(QPointF(left, lineY), QPointF(left + width - lw - kDividerGap, lineY));
                else p.drawLine(QPointF(left + lw + kDividerGap, lineY), QPointF(left + width, lineY));
                break;
            }
            case TierDetailRow::Kind::axis: {
                const QFontMetricsF am(axisF);
                rowH = 2 * kAxisPad + std::max(sm.height(), am.height());
                const QString count = QStringLiteral("★ ") + QString::number(r.stars) + QStringLiteral(" من ") + QString::number(r.maximum);
                // The title's box is shortened by the count's width plus 4, which keeps the two
                // apart.
                const double cw = am.horizontalAdvance(count) + 4;
                const QRectF box(left, rowTop + kAxisPad, width, rowH - 2 * kAxisPad);
                p.setFont(stat);
                p.setPen(title);
                drawPageText(p, rtl ? box.adjusted(cw, 0, 0, 0) : box.adjusted(0, 0, -cw, 0), start, r.text, layoutDirection());
                p.setFont(axisF);
                p.setPen(r.stars == 0 ? secondary : accent);
                drawPageText(p, box, end, count, layoutDirection());
                break;
            }
        }
        // Added whatever the row's opacity, so rows still invisible already hold their places.
        y += rowH;
    }
}

}  // namespace app
