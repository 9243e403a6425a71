/*
 * Builds the launcher as a scroll area whose canvas holds the carousel and the cards, and keeps it
 * in step with the services. Card data flows one way: an observer calls rebuildCards, which gives
 * each card the entry at its own index. Changes of size, insets or competition end in relayout,
 * which places the widgets by hand and sizes the canvas. The first show starts the fetches, and
 * their results come back through the same observer.
 */
#include "app/presentation/tools/screens/learning.screen.h"

#include "app/data/services/competition.service.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/tools/controllers/tools.controller.h"
#include "app/presentation/tools/widgets/featured_learning_carousel.h"
#include "app/presentation/tools/widgets/root_card.widget.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"

#include <QFrame>
#include <QPointer>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Must equal the number of entries learningCards returns; cards from this index on belong to the
// letter row.
constexpr int kMainCards = 6;

// A card's shadow as a nine-slice tile: a soft ring of the accent around a small rounded square,
// drawn once per accent and stretched along each card's edges. Filling the rings over every
// card on each paint cost more than all the cards together.
constexpr int kShadowRings = 6;
// The outermost ring reaches this far beyond the card, and the pad adds a pixel so that its soft
// edge is not cut off.
constexpr double kShadowGrow = RootCard::kShadowBlur / 2;
constexpr int kShadowPad = int(kShadowGrow) + 1;
// The core is four pixels wider than its two rounded corners, which leaves a straight stretch
// between them.
constexpr int kShadowCore = int(2 * RootCard::kRadius) + 4;
// A margin covers the pad, one corner and a pixel more. Two margins leave at least two pixels of
// the tile's side, and that middle is the part that gets stretched.
constexpr int kShadowMargin = kShadowPad + int(RootCard::kRadius) + 1;

QPixmap shadowTile(const QColor& accent, qreal dpr) {
    static QHash<QString, QPixmap> tiles;
    // The pixel ratio is part of the key, since a tile drawn for one screen would be blurred or
    // oversampled on another.
    const QString key = accent.name(QColor::HexArgb) + QLatin1Char('@') + QString::number(dpr);
    if (auto it = tiles.constFind(key); it != tiles.cend()) return *it;
    const int side = kShadowCore + 2 * kShadowPad;
    QImage img(QSize(side, side) * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF core(kShadowPad, kShadowPad, kShadowCore, kShadowCore);
        QColor shade = accent;
        shade.setAlphaF(RootCard::kShadowAlpha / kShadowRings);
        // The rings are filled shapes laid over each other from the largest to the smallest. The
        // core is covered by all six and the outer rim by one, so the shade fades outwards, and
        // each fill carries a sixth of the full alpha.
        for (int i = kShadowRings; i >= 1; --i) {
            const double grow = kShadowGrow * i / kShadowRings;
            QPainterPath ring;
            ring.addRoundedRect(core.adjusted(-grow, -grow, grow, grow), RootCard::kRadius + grow, RootCard::kRadius + grow);
            p.fillPath(ring, shade);
        }
    }
    const QPixmap tile = QPixmap::fromImage(img);
    tiles.insert(key, tile);
    return tile;
}

// The cards' canvas paints their shadows behind them, so that a card's shadow may fall into the
// gaps that the card's own rectangle does not cover.
class CardsCanvas final : public QWidget {
public:
    explicit CardsCanvas(QWidget* parent) : QWidget(parent) {}
    QList<RootCard*> cards;

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        const QMargins margins(kShadowMargin, kShadowMargin, kShadowMargin, kShadowMargin);
        for (RootCard* c : cards) {
            if (!c->isVisible()) continue;
            // The card's rectangle is moved down by the shadow's offset and widened by the pad, so
            // the tile's core falls on the shifted card outline.
            const QRect target = c->geometry().translated(0, int(RootCard::kShadowDy)).adjusted(-kShadowPad, -kShadowPad, kShadowPad, kShadowPad);
            // Tested against the widened rectangle, because a repaint may touch a shadow without
            // touching its card.
            if (!e->rect().intersects(target)) continue;
            qDrawBorderPixmap(&p, target, margins, shadowTile(c->data().accent, devicePixelRatioF()));
        }
    }
};

std::shared_ptr<LearningService> learningService() {
    return platform::tryFindShared<LearningService>();
}

}  // namespace

LearningScreen::LearningScreen(double topInset, QWidget* parent) : QWidget(parent), topInset_(topInset) {
    setObjectName(QStringLiteral("learningScreen"));
    setLayoutDirection(Qt::RightToLeft);
    scroll_ = plainScrollArea(this);
    scroll_->setObjectName(QStringLiteral("learningScreen.scroll"));
    // The canvas sizes itself to its cards.
    scroll_->setWidgetResizable(false);
    scroll_->setStyleSheet(QString());
    auto* canvas = new CardsCanvas(scroll_);
    canvas->setAutoFillBackground(false);
    content_ = canvas;
    scroll_->setWidget(content_);

    carousel_ = new FeaturedLearningCarousel(
        [] {
            if (ToolsController* tools = ToolsController::to()) tools->openCompetitionTopicsSheet();
        },
        [this] { openPracticeHub(); }, content_);

    auto service = learningService();
    const QList<RootCardData> initial = service ? learningCards(*service) + faalCards(*service) : QList<RootCardData>{};
    for (int i = 0; i < initial.size(); ++i) {
        // The card's data is read at the tap, so that the flow sees the latest counts.
        auto tap = [this, i] {
            if (i < cards_.size()) onCardTap(cards_[i]->data());
        };
        auto* card = new RootCard(initial[i], i >= kMainCards, tap, content_);
        card->setObjectName(QStringLiteral("rootCard.%1").arg(i));
        card->setOnRetry([this, i] {
            if (i < cards_.size()) retryCard(cards_[i]->data());
        });
        cards_ << card;
    }
    canvas->cards = cards_;
    // Without cards value(0) gives null, which setTabOrder ignores.
    setTabOrder(carousel_, cards_.value(0));

    // Only the cards follow the service; only the carousel follows the competition.
    if (service) platform::observe(this, [this] { rebuildCards(); });
    platform::observe(this, [this] {
        std::shared_ptr<CompetitionService> competitions = platform::tryFindShared<CompetitionService>();
        carousel_->setCompetition(competitions ? competitions->competition.get() : std::nullopt);
        // The retry closure holds the service weakly, so the carousel does not keep it alive.
        std::weak_ptr<CompetitionService> owner = competitions;
        carousel_->setCompetitionFailure(competitions ? competitions->competitionFailure.get() : std::nullopt, [owner] {
            if (auto live = owner.lock()) live->loadCompetition();
        });
        // The carousel's height may differ after its content changed, which moves all the cards
        // below it.
        relayout();
    });
    // The room for the shell's dock can change with the window.
    platform::observe(this, [this] {
        // The result is dropped; the call is there for the read, which relayout skips when there
        // are no cards.
        ShellInsets::maybeOf(this);
        relayout();
    });
    onThemeChanged(this, [this] { content_->update(); });
}

// The flag is cleared for a flow that shares the pointer; one holding it weakly, such as
// ensureProgress, sees it expire.
LearningScreen::~LearningScreen() { *alive_ = false; }

// The side insets are taken off first: a width of 1072 leaves 1040 and is wide, 1071 is still
// stacked.
LearningLauncherTier LearningScreen::tierFor(double width) {
    return width - 2 * kSideInset >= kWideFrom ? LearningLauncherTier::wide : LearningLauncherTier::stacked;
}

double LearningScreen::bottomInset() const {
    const std::optional<ShellInsetsData> shell = ShellInsets::maybeOf(this);
    return shell ? shell->navTop() : kOutsideShellBottom;
}

// Updates existing cards and never adds any. The two lists must be joined in the constructor's
// order, as the index decides which card gets which data.
void LearningScreen::rebuildCards() {
    auto service = learningService();
    if (!service) return;
    const QList<RootCardData> data = learningCards(*service, progressLoading_) + faalCards(*service);
    for (int i = 0; i < std::min(data.size(), cards_.size()); ++i) cards_[i]->setData(data[i]);
}

void LearningScreen::showEvent(QShowEvent*) {
    relayout();
    if (refreshed_) return;
    // Set before the timer starts, so showing the screen again does not queue a second refresh.
    refreshed_ = true;
    // After the first frame, while the launcher is still shown.
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) refresh();
    });
}

// Starts the fetches without waiting for any of them, so each card fills in as its own data
// arrives.
void LearningScreen::refresh() {
    auto service = learningService();
    if (!service) return;
    service->fetchDuos();
    service->fetchRootPhotos();
    fetchAllDifferenceGroups();
    ensureProgress();
}

void LearningScreen::fetchAllDifferenceGroups() {
    auto service = learningService();
    if (!service) return;
    for (DifferenceType type : {DifferenceType::diff, DifferenceType::takleb, DifferenceType::fasel, DifferenceType::tanawuFa,
                                DifferenceType::tanawuAin})
        service->fetchDifference(type);
}

QCoro::Task<> LearningScreen::ensureProgress() {
    auto service = learningService();
    // Leaves early when progress is held or a fetch is under way, so repeated calls start no
    // second fetch.
    if (!service || progressLoading_ || service->progress.peek()) co_return;
    std::weak_ptr<bool> alive = alive_;
    progressLoading_ = true;
    // progressLoading_ is not observable, so the cards are rebuilt by hand after each change of
    // it; this first call brings up the single card's skeleton.
    rebuildCards();
    auto fetching = service->fetchProgress();
    co_await std::move(fetching);
    // The screen may have been destroyed during the wait, so no member may be touched before this
    // test.
    if (alive.expired()) co_return;
    // Cleared whether or not progress came; without it the single card leaves its skeleton and
    // shows an empty bar.
    progressLoading_ = false;
    rebuildCards();
}

void LearningScreen::resizeEvent(QResizeEvent*) {
    scroll_->setGeometry(rect());
    relayout();
}

void LearningScreen::relayout() {
    if (!scroll_ || cards_.isEmpty()) return;
    const int width = scroll_->viewport()->width() > 0 ? scroll_->viewport()->width() : this->width();
    const LearningLauncherTier tier = tierFor(width);
    const double cap = tier == LearningLauncherTier::wide ? kWideCap : kStackedCap;
    // Never negative, even in a window narrower than the insets. A stacked width of 800 gives a
    // block of 600 with 100 left on each side.
    const double blockW = std::min(cap, std::max(0.0, width - 2 * kSideInset));
    const double left = (width - blockW) / 2;
    double y = topInset_ + kTopGap;

    // The carousel gets the full width, not the capped block.
    const int carouselH = carousel_->heightForWidth(width);
    carousel_->setGeometry(0, int(y), width, carouselH);
    y += carouselH;

    // Columns: six in the wide tier, else as many as fit with tiles at most 200 wide.
    int columns = kWideColumns;
    if (tier == LearningLauncherTier::stacked)
        columns = std::max(1, int(std::ceil((blockW + kTileSpacing) / (kTileMaxWidth + kTileSpacing))));
    const double tileW = (blockW - (columns - 1) * kTileSpacing) / columns;
    const bool rtl = isRightToLeft();
    auto place = [&](RootCard* card, int index, int cols, double w, double spacing, double top) {
        const int row = index / cols, col = index % cols;
        // Right to left, column 0 sits at the right edge. With a block of 600 from x 100 and tiles
        // of 192, the columns start at 508, 304 and 100.
        const double x = rtl ? left + blockW - (col + 1) * w - col * spacing : left + col * (w + spacing);
        card->setGeometry(QRectF(x, top + row * (kTileHeight + kTileSpacing), w, kTileHeight).toRect());
    };
    for (int i = 0; i < kMainCards && i < cards_.size(); ++i) place(cards_[i], i, columns, tileW, kTileSpacing, y);
    // Division rounded up: six cards in 3 columns take 2 rows, in 4 columns also 2.
    const int mainRows = (kMainCards + columns - 1) / columns;
    y += mainRows * kTileHeight + (mainRows - 1) * kTileSpacing + kRowGap;

    // The letter row: one row of three without a column count, else the grid's columns.
    if (tier == LearningLauncherTier::wide) {
        for (int i = kMainCards; i < cards_.size(); ++i) place(cards_[i], i - kMainCards, columns, tileW, kTileSpacing, y);
        const int rows = (int(cards_.size()) - kMainCards + columns - 1) / columns;
        y += rows * kTileHeight + (rows - 1) * kTileSpacing;
    } else {
        const int n = int(cards_.size()) - kMainCards;
        // The letter cards share the whole block in one row whatever the column count: three in a
        // block of 600 are about 194.7 wide.
        const double w = (blockW - (n - 1) * kLetterRowSpacing) / n;
        for (int i = kMainCards; i < cards_.size(); ++i) place(cards_[i], i - kMainCards, n, w, kLetterRowSpacing, y);
        y += kTileHeight;
    }
    y += kBlockBottomGap + GetSizes::bottomPadding() + bottomInset();
    // The scroll area does not resize its content, so this size sets the scroll range; the height
    // is rounded up to keep the last fraction.
    content_->setFixedSize(width, int(std::ceil(y)));
    // Shadows are painted by the canvas, so they must be redrawn when cards move even if the
    // canvas keeps its size.
    content_->update();
}

}  // namespace app
