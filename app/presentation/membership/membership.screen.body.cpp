// The membership screen itself: its bar, its sky, and the list of carousel, introduction and
// badge sections, rebuilt when the learner's progress, the user or the badge sources change.

#include "app/presentation/membership/membership.screen.h"

#include "app/data/services/achievements.service.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/coach.service.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/membership/widgets/tier_carousel.widget.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace app {

namespace {

constexpr int kBarSide = 8, kMembershipBodyTitlePx = 18;
constexpr int kListTop = 8, kListBottom = 24, kSide = 16, kIntroTop = 14, kIntroBottom = 2, kSectionsGap = 4, kCellGap = 14;
constexpr QRgb kSkyDark[2] = {0xFF1F2724, 0xFF212322}, kSkyLight[2] = {0xFFF2F9F4, 0xFFF6F9F7};
// The middle colour of the sky sits 42% of the way from the bar to the bottom edge.
constexpr double kSkyMid = 0.42;
// Room kept free for a button at each end of the bar when the title is placed.
constexpr int kBackRoom = 48;

// The introduction card with its margins, centred and capped at 600. Its height follows the
// width it gets (the card wraps to more lines when narrow); a box that only knew the card's wide
// height was squeezed to nothing by the scrolling list.
class IntroBox : public QWidget {
public:
    explicit IntroBox(QWidget* parent) : QWidget(parent), card_(new MembershipIntroCard(this)) {
        // A starting height for the widest card; resizeEvent replaces it once the box has its real
        // width.
        setFixedHeight(heightFor(MembershipScreen::kIntroMax + 2 * kSide));
    }
    MembershipIntroCard* card() const { return card_; }
    QSize sizeHint() const override { return {MembershipScreen::kIntroMax + 2 * kSide, height()}; }

protected:
    // Places the card by hand, then fits the box to it. The new height causes another resize
    // event, which changes nothing more because the height depends only on the width.
    void resizeEvent(QResizeEvent*) override {
        const int w = cardWidth(width());
        card_->setGeometry((width() - w) / 2, kIntroTop, w, card_->heightForWidth(w));
        if (const int h = heightFor(width()); h != height()) setFixedHeight(h);
    }

private:
    // A box 360 wide gives a card of 328. The floor of 0 covers a box narrower than its two
    // margins.
    static int cardWidth(int w) { return std::max(0, std::min(w - 2 * kSide, MembershipScreen::kIntroMax)); }
    int heightFor(int w) const { return kIntroTop + card_->heightForWidth(cardWidth(w)) + kIntroBottom; }
    MembershipIntroCard* card_;
};

}  // namespace

// The order of the calls that fill the column is the order on the screen. The first buildSections
// call appends its widget, so it has to come after the introduction and before the stretch; later
// calls replace that widget in its place.
MembershipScreen::MembershipScreen(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(false);
    // Read once: it decides whether the introduction card is made at all. The info button opens
    // the same subject as a sheet at any time.
    showIntro_ = !CoachService::app().seen(CoachSettings::membershipIntroSeen);
    back_ = new IconButton(QStringLiteral("arrow-right"), 22, 40, [](const ThemeData& t) { return t.colorScheme.onSurface; }, this);
    back_->setToolTip(QStringLiteral("رجوع"));
    back_->setAccessibleName(QStringLiteral("رجوع"));
    connect(back_, &QAbstractButton::clicked, this, [this] {
        if (auto* nav = platform::Nav::tryInstance()) nav->closeRouteOf(this);
    });
    info_ = new IconButton(QStringLiteral("info"), 22, 40, [](const ThemeData& t) { return t.colorScheme.onSurface; }, this);
    info_->setToolTip(QStringLiteral("عضويتك في Tavrel"));
    info_->setAccessibleName(QStringLiteral("عضويتك في Tavrel"));
    connect(info_, &QAbstractButton::clicked, this, [] { showMembershipIntroSheet(); });

    scroll_ = plainScrollArea(this);
    scroll_->setAutoFillBackground(false);
    // See-through over the sky the screen paints.
    scroll_->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    scroll_->viewport()->setStyleSheet(QStringLiteral("background:transparent;"));
    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    column_ = cardColumn(content_, {0, kListTop, 0, kListBottom}, 0);
    const AchievementsSummary now = summary();
    auto* auth = platform::tryFind<AuthService>();
    // Without a service or a signed-in user the carousel gets no name, which is different from an
    // empty one.
    const std::optional<QString> name = auth && auth->user.peek() ? std::optional<QString>(auth->user.peek()->name()) : std::nullopt;
    carousel_ = new TierCarousel(now, name, content_);
    // Set here as well as by the signal, which is connected only afterwards, so the first paint
    // already has the tint of the learner's level.
    position_ = tierIndexOf(now.level());
    connect(carousel_, &TierCarousel::positionChanged, this, [this](double p) {
        position_ = p;
        // Only the bar and the sky follow the carousel; the list stays as it is.
        update(0, 0, width(), height());
    });
    column_->addWidget(carousel_);
    if (showIntro_) {
        auto* box = new IntroBox(content_);
        intro_ = box->card();
        connect(intro_, &MembershipIntroCard::dismissed, this, [this] { dismissIntro(); });
        introBox_ = box;
        column_->addWidget(box);
    }
    column_->addSpacing(kSectionsGap);
    scroll_->setWidget(content_);
    // The width is not final yet. If the first real width calls for another number of columns,
    // resizeEvent builds the sections again.
    buildSections();
    column_->addStretch(1);

    // The receiver for all the service connections below. It is a child of the screen, so they end
    // with it.
    watchers_ = new QObject(this);
    // Gathers changes: while a rebuild is waiting, further signals are ignored, so five changes in
    // a row cost one rebuild.
    auto queue = [this] {
        if (rebuildQueued_) return;
        rebuildQueued_ = true;
        platform::Clock::current().singleShot(0, this, [this] {
            // Cleared before the rebuild, so that a change arriving while it runs can queue
            // another one.
            rebuildQueued_ = false;
            rebuild();
        });
    };
    // Each service may be absent; the screen then simply does not follow that source.
    if (auto* learning = platform::tryFind<LearningService>()) {
        connect(&learning->progress, &platform::RxBase::changed, watchers_, queue);
        connect(&learning->history, &platform::RxBase::changed, watchers_, queue);
        connect(&learning->groupsRevision, &platform::RxBase::changed, watchers_, queue);
    }
    if (auth) connect(&auth->user, &platform::RxBase::changed, watchers_, queue);
    if (auto* sources = platform::tryFind<AchievementSourcesService>()) connect(&sources->revision, &platform::RxBase::changed, watchers_, queue);
    if (auto* achievements = platform::tryFind<AchievementsService>())
        connect(&achievements->revision, &platform::RxBase::changed, watchers_, queue);
    onThemeChanged(this, [this] { update(); });
}

MembershipScreen::~MembershipScreen() = default;

// Without the achievements service the summary is made from the progress alone, with the other
// sources empty. Missing progress counts as an empty list, so a summary always comes back.
AchievementsSummary MembershipScreen::summary() const {
    auto* learning = platform::tryFind<LearningService>();
    const QList<ProgressLevel> progress = learning && learning->progress.peek() ? *learning->progress.peek() : QList<ProgressLevel>{};
    if (auto* achievements = platform::tryFind<AchievementsService>()) return achievements->summaryFor(progress);
    return AchievementsSummary::of(progress, {}, {}, {}, std::nullopt);
}

void MembershipScreen::showEvent(QShowEvent*) {
    // Show events come again whenever the screen is hidden and shown; the loads are started for
    // the first one only.
    if (started_) return;
    started_ = true;
    // After the first frame: the sources the badges count from, each filling in as it comes.
    platform::Clock::current().singleShot(0, this, [this] {
        // The screen may have been hidden between the show event and this later call.
        if (!isVisible()) return;
        if (auto* learning = platform::tryFind<LearningService>()) {
            // Nobody waits for these loads. Their results reach the screen through the change
            // signals connected in the constructor, which queue a rebuild.
            platform::detach(learning->ensureDifferenceGroupsLoaded());
            platform::detach(learning->ensureHistoryLoaded());
        }
        if (auto* sources = platform::tryFind<AchievementSourcesService>()) {
            platform::detach(sources->ensureLoaded());
        }
    });
}

void MembershipScreen::focusInEvent(QFocusEvent* e) {
    // The opened screen gets the keyboard: on wide windows the carousel takes it, so that the
    // arrow keys move it at once.
    if (!carousel_->claimFocus()) QWidget::focusInEvent(e);
}

// The carousel stays and takes the new summary, while the badge sections are made anew.
void MembershipScreen::rebuild() {
    auto* auth = platform::tryFind<AuthService>();
    const std::optional<QString> name = auth && auth->user.peek() ? std::optional<QString>(auth->user.peek()->name()) : std::nullopt;
    carousel_->setSummary(summary(), name);
    // Swapping the sections can change the height of the content and with it the scroll position,
    // so the value is kept and put back.
    const int scrolled = scroll_->verticalScrollBar()->value();
    buildSections();
    scroll_->verticalScrollBar()->setValue(scrolled);
}

// Makes the whole badge grid again for the current width and swaps it for the old one. It runs at
// construction, on data changes and when the number of columns changes.
void MembershipScreen::buildSections() {
    const int k = membershipBadgeColumnsFor(width());
    // Remembered for resizeEvent, which compares it with the number the new width calls for.
    columns_ = k;
    QWidget* old = sections_;
    auto* inner = new QWidget;
    auto* grid = new QGridLayout(inner);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(kCellGap);
    grid->setVerticalSpacing(0);
    // The old tiles live on until the old widget is deleted, but the list must name the new ones
    // only.
    tiles_.clear();
    int row = 0;
    const AchievementsSummary now = summary();
    for (const BadgeGroup& group : now.groups()) {
        // The label spans all columns, and each row of badges is followed by a spacer row. With 3
        // columns and 7 badges, a first group has its label in row 0, badges in rows 1, 3 and 5,
        // spacers in 2, 4 and 6, and the next label goes to row 7.
        grid->addWidget(membershipSectionLabel(group.title, inner), row++, 0, 1, k);
        for (int i = 0; i < group.badges.size(); i += k) {
            for (int c = 0; c < k && i + c < group.badges.size(); ++c) {
                auto* tile = new BadgeMedalTile(group.badges[i + c], inner);
                tiles_ << tile;
                grid->addWidget(tile, row, c, Qt::AlignTop);
            }
            ++row;
            grid->addItem(new QSpacerItem(0, kCellGap, QSizePolicy::Minimum, QSizePolicy::Fixed), row++, 0);
        }
    }
    // Equal stretch keeps the columns the same width, even when the last row of a group is not
    // full.
    for (int c = 0; c < k; ++c) grid->setColumnStretch(c, 1);
    auto* limiter = new WidthLimiter(inner, kSectionsMax);
    auto* wrap = new QWidget(content_);
    auto* wl = cardColumn(wrap, QMargins(kSide, 0, kSide, 0));
    wl->addWidget(limiter);
    if (old) {
        // Replacing keeps the sections in their place above the final stretch. The layout lets go
        // of the old widget without deleting it, so that is done separately, once control is back
        // in the event loop.
        column_->replaceWidget(old, wrap);
        old->deleteLater();
    } else {
        column_->addWidget(wrap);
    }
    sections_ = wrap;
}

// Stores the mark first, so the next membership screen is made without the introduction.
void MembershipScreen::dismissIntro() {
    CoachService::app().markSeen(CoachSettings::membershipIntroSeen);
    showIntro_ = false;
    if (introBox_) {
        introBox_->hide();
        // This runs from a signal of the card inside the box, so deleting the box at once would
        // destroy the sender during its own signal. Hiding it closes the gap in the list right
        // away. The card goes with the box, hence both pointers are cleared.
        introBox_->deleteLater();
        introBox_ = nullptr;
        intro_ = nullptr;
    }
}

// The position can lie between two tiers while the carousel moves. A negative one is read as 0.
QColor MembershipScreen::appBarColor() const { return membershipTintAt(AppTheme::of(this).isDark(), position_ < 0 ? 0 : position_); }

// The bar's buttons and the scroll area are placed by hand, not by a layout, with the two buttons
// swapping sides in a right-to-left layout.
void MembershipScreen::resizeEvent(QResizeEvent*) {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QSize b = back_->sizeHint(), i = info_->sizeHint();
    back_->setGeometry(rtl ? width() - kBarSide - b.width() : kBarSide, (kAppBar - b.height()) / 2, b.width(), b.height());
    info_->setGeometry(rtl ? kBarSide : width() - kBarSide - i.width(), (kAppBar - i.height()) / 2, i.width(), i.height());
    // The floor of 0 covers a window lower than the bar.
    scroll_->setGeometry(0, kAppBar, width(), std::max(0, height() - kAppBar));
    // The body's width decides the columns (the scroll area follows it a moment later).
    if (membershipBadgeColumnsFor(width()) != columns_) buildSections();
}

void MembershipScreen::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const bool dark = t.isDark();
    const QColor tint = appBarColor();
    QPainter p(this);
    p.setLayoutDirection(Qt::LayoutDirectionAuto);  // each text by its own letters
    p.fillRect(QRect(0, 0, width(), kAppBar), tint);
    // The sky under the bar: the same tint, fading into the page.
    QLinearGradient g(0, kAppBar, 0, height());
    // The gradient starts in the bar's own tint, so no edge shows between the two. It belongs to
    // the screen and not to the list, and stays still while the badges scroll over it.
    g.setColorAt(0, tint);
    g.setColorAt(kSkyMid, QColor::fromRgba(dark ? kSkyDark[0] : kSkyLight[0]));
    g.setColorAt(1, QColor::fromRgba(dark ? kSkyDark[1] : kSkyLight[1]));
    p.fillRect(QRect(0, kAppBar, width(), height() - kAppBar), g);
    p.setFont(themeFont(this, kMembershipBodyTitlePx, 700));
    p.setPen(t.colorScheme.onSurface);
    // Leaves 8 + 48 = 56 free on both sides, so the title clears the buttons in either layout
    // direction.
    drawPageText(p, QRect(kBarSide + kBackRoom, 0, width() - 2 * (kBarSide + kBackRoom), kAppBar), Qt::AlignVCenter | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft),
                 QStringLiteral("عضويتي"), layoutDirection());
}

void openMembershipScreen() {
    platform::Nav* nav = platform::Nav::tryInstance();
    if (!nav) return;
    // The task is detached, so the caller goes on at once and does not learn when the screen
    // closes. Without a navigator the call does nothing.
    platform::detach(
        nav->pushPage(platform::Page{QStringLiteral("/membership"), [] { return static_cast<QWidget*>(new MembershipScreen); }, nullptr, std::nullopt}));
}

}  // namespace app
