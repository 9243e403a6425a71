// The middle of the journey screen during a session and its bottom controls.
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/presentation/learning_journey/learning_journey.screen.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/glass.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/learning_journey/controllers/learning_journey.controller.h"
#include "app/presentation/learning_journey/widgets/journey_progress.h"
#include "app/presentation/learning_journey/widgets/journey_screen_parts.h"
#include "app/presentation/learning_journey/widgets/journey_stack_card.h"
#include "app/presentation/learning_journey/widgets/root_name_card.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

// The session body
constexpr int kCardGap = 12;
constexpr int kGroupLabelGap = 10;
// Like kGroupLabelGap, this is the whole distance wanted; buildChunk adds only its difference from
// kCardGap.
constexpr int kDomainGap = 10;
// The leading FF is the alpha byte, which QColor::fromRgba keeps, so the accent is opaque.
constexpr QRgb kDomainAccent = 0xFFFF8D28;
// The bottom controls
constexpr int kControlsPadH = 24;
constexpr int kControlsPadTop = 8;
constexpr int kControlsPadBottom = 16;
constexpr int kControlsGap = 8;
// The pager pill
constexpr int kPagerGap = 24;
// The fade under the pager: cards scroll beneath it, so the pill and the day's count stand on
// the screen's own colour instead of on the cards' text.
constexpr double kScrimTopAlpha = 0.0;
// The fade is steep at first and nearly flat after: for a height of 100, alpha climbs from 0 to
// 0.85 in the first 45 pixels and only to 0.96 over the other 55.
constexpr double kScrimMidStop = 0.45;
constexpr double kScrimMidAlpha = 0.85;
constexpr double kScrimBottomAlpha = 0.96;

class ControlsScrim final : public QWidget {
public:
    ControlsScrim() { onThemeChanged(this); }

protected:
    void paintEvent(QPaintEvent*) override {
        // The colour is looked up at each paint and not stored, so a repaint after a theme change
        // picks up the new background.
        const QColor base = AppTheme::of(this).scaffoldBackground;
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, withAlpha(base, kScrimTopAlpha));
        g.setColorAt(kScrimMidStop, withAlpha(base, kScrimMidAlpha));
        g.setColorAt(1, withAlpha(base, kScrimBottomAlpha));
        QPainter p(this);
        p.fillRect(rect(), g);
    }
};

QScrollArea* scrollOf(QWidget* inner) {
    auto* scroll = plainScrollArea();
    scroll->setObjectName(QStringLiteral("journeyCardsScroll"));
    inner->setAutoFillBackground(false);
    // The scroll area owns inner from here on. Qt expects the widget's layout to be in place by
    // this call, which is why buildChunk wraps its column as the last step.
    scroll->setWidget(inner);
    return scroll;
}

// A column of at most `width` in the middle of the row.
QWidget* centred(QWidget* content, int width) {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    // No stretches are needed: a box layout centres a widget whose maximum width is smaller than
    // its cell when no alignment is given.
    content->setMaximumWidth(width);
    row->addWidget(content);
    return holder;
}

}  // namespace

// Builds the swipe deck of a single journey. The deck asks for cards by index through a builder
// and reports moves through callbacks; both pass to the controller, which owns the session state,
// so the deck can be thrown away and made again by rebuild().
QWidget* LearningJourneyScreen::buildSingle() {
    LearningJourneyController* c = controller_.get();
    auto* page = new QWidget;
    page->setObjectName("journeySingle");
    auto* col = cardColumn(page, {0, 0, 0, 0}, 0);
    col->addWidget(new JourneyProgressStrip(c));
    if (c->isOnKnownTail()) col->addWidget(journeyQuickCheckChip());
    // The callbacks and the builder hold a guarded pointer, so one that runs after the controller
    // is gone does nothing.
    QPointer<LearningJourneyController> weak = c;
    // Taken once and copied into the builder. A later change of the pane needs a new deck, and
    // rebuild() sees to that by putting the pane in its key.
    const bool pane = usesMeaningPane();
    SwipeDeck::Callbacks callbacks;
    callbacks.onAction = [weak](int index, SwipeDeckAction move) {
        if (weak) weak->onSingleAction(index, move);
    };
    callbacks.onCompleted = [weak] {
        if (weak) weak->onSingleCompleted();
    };
    callbacks.onIndexChanged = [weak](int index) {
        if (weak) weak->onSingleIndexChanged(index);
    };
    callbacks.onBackSwipeAttempt = [weak] {
        if (weak) weak->onSingleBackSwipeAttempt();
    };
    callbacks.onDragOffset = [this, weak](QPointF o) {
        if (weak) weak->dragOffset = o;
        // There may be no deck to update: deck_ is assigned only after the constructor below
        // returns, and rebuild() clears it.
        if (!deck_) return;
        // The card tints itself by the move a release would make: a new look, a new picture.
        if (auto* card = qobject_cast<RootNameCard*>(deck_->topCard()))
            if (card->setDragOffset(o)) deck_->invalidateTopPicture();
    };
    callbacks.onArmedChanged = [weak](std::optional<SwipeDeckAction> a) {
        if (weak) weak->armedAction = a;
    };
    auto build = [weak, pane](int index) -> QWidget* {
        if (!weak) return nullptr;
        const auto& chunks = weak->loadedChunks.peek();
        // An index out of range or an entry without roots gets a blank card. That keeps first()
        // below from being called on an empty list.
        if (index < 0 || index >= chunks.size() || chunks[index].isEmpty()) return new QWidget;
        const RootSearchResult root = chunks[index].first();
        weak->ensureComprehensiveMeaning(root);
        RootNameCard::Options o;
        o.root = root;
        o.controller = weak;
        // Read while the card is built, so a reveal shows only once the card is built again; the
        // watch further down does that.
        o.revealed = weak->revealedIndices.peek().contains(index);
        o.meaningFirst = weak->isMeaningFirstAt(index);
        o.meaningInPane = pane;
        o.onOpenReading = [weak, root] {
            if (weak) weak->openReadingMode(root);
        };
        o.onReveal = [weak, index] {
            if (weak) weak->revealCard(index);
        };
        return new RootNameCard(o);
    };
    // One card per loaded entry. Starting at singleIndex lets a deck that is built anew, after a
    // resize for instance, resume at the card the learner had reached.
    deck_ = new SwipeDeck(int(c->loadedChunks.peek().size()), build, callbacks, c->singleIndex.peek(), true, c->deckController,
                          journeyDeckInsets(c->bottomControlsHeight.peek()));
    deck_->setObjectName("journeyDeck");
    // A card turned face up is built again.
    platform::ever(c->revealedIndices, deck_, [this] {
        if (deck_) deck_->rebuildTopCard();
    });
    col->addWidget(deck_, 1);
    return page;
}

QWidget* LearningJourneyScreen::stackCard(const RootSearchResult& root) {
    LearningJourneyController* c = controller_.get();
    JourneyStackCard::Options o;
    o.root = root;
    o.ayah = c->randomAyahFor(root);
    // Inflection is shown in groups alone; pairs and differences hide it.
    o.hideInflection = c->type != LearningJourneyType::groups;
    if (c->type == LearningJourneyType::difference) o.differenceItems = c->differenceItemsFor(root);
    return new JourneyStackCard(o);
}

QWidget* LearningJourneyScreen::buildChunk() {
    LearningJourneyController* c = controller_.get();
    const ThemeData& t = AppTheme::of(this);
    const JourneyLayout l = layout();
    // The controls float over the list, so it needs free room at its end. With controls measured
    // at 100, eventFilter stores 116 and the gap becomes 128.
    const double gap = c->bottomControlsHeight.peek() + 12;
    const int index = c->currentChunkIndex.peek();
    const auto& chunks = c->loadedChunks.peek();
    // An index outside the loaded entries yields an empty list, which leads to the message below
    // and not to a read out of range.
    const QList<RootSearchResult> entry = index >= 0 && index < chunks.size() ? chunks[index] : QList<RootSearchResult>{};
    // A pair with a single root counts as missing too, since the loop below takes two cards for a
    // pair without checking again.
    const bool missing = entry.isEmpty() || (c->type == LearningJourneyType::binary && entry.size() < 2);
    if (missing) {
        QLabel* label = textLabel(QStringLiteral("لا يوجد جذور للتعلم"), t.textTheme.bodyLarge, TextTone::onSurface, Qt::AlignCenter);
        label->setObjectName("journeyMessage");
        return label;
    }
    auto* inner = new QWidget;
    inner->setObjectName("journeyChunk");
    auto* col = new QVBoxLayout(inner);
    col->setSpacing(kCardGap);
    const int width = JourneyLayout::columnWidth(l.columns);
    QList<QWidget*> cards;
    // A pair shows its first two roots even if the entry holds more.
    const qsizetype count = c->type == LearningJourneyType::binary ? 2 : entry.size();
    for (qsizetype i = 0; i < count; ++i) cards << stackCard(entry[i]);
    // The total comes from chunks and not from loadedChunks. The index starts at 0, so index 0 of
    // 3 reads as 1 of 3, and a lone group gets no label.
    if (c->type == LearningJourneyType::groups && c->chunks.size() > 1) {
        QLabel* label = textLabel(QStringLiteral("المجموعة %1 من %2").arg(index + 1).arg(c->chunks.size()),
                                  t.textTheme.labelLarge.withWeight(700), TextTone::onSurfaceVariant, Qt::AlignCenter);
        label->setObjectName("journeyGroupLabel");
        col->addWidget(label);
        // The column already puts kCardGap between its items, so this is a correction of 10 - 12 =
        // -2 and not the gap itself.
        col->addSpacing(kGroupLabelGap - kCardGap);
    }
    if (c->type == LearningJourneyType::difference) {
        const QString domain = c->currentDifferenceSemanticDomain();
        if (!domain.isEmpty()) {
            col->addWidget(centred(new DifferenceDomainCard(domain, QColor::fromRgba(kDomainAccent), c->differenceType), width));
            col->addSpacing(kDomainGap - kCardGap);
        }
    }
    if (l.columns > 1) col->addWidget(centred(journeyCardRows(cards, l.columns), width));
    else
        for (QWidget* card : cards) col->addWidget(centred(card, width));
    // Takes up the spare height, so a short list stays at the top and its cards are not pulled
    // apart.
    col->addStretch(1);
    // Every list ends above the floating controls, one-column groups too: a shorter end left the
    // last card's verse under the pager pill.
    col->setContentsMargins(0, 0, 0, int(gap));
    return scrollOf(inner);
}

// Builds the controls that rebuild() lays over the bottom of the deck column. The deck of a single
// journey gets the back swipe hint, the action bar and the session stats; the other cases get the
// pager and the count of the day.
QWidget* LearningJourneyScreen::buildBottomControls() {
    LearningJourneyController* c = controller_.get();
    const ThemeData& t = AppTheme::of(this);
    // A single journey in review mode takes the pager as well, though its body is still the deck.
    const bool single = c->type == LearningJourneyType::single && !c->reviewMode.peek();
    // The deck keeps its cards above the controls; pairs, groups and differences scroll under them.
    QWidget* box = single ? new QWidget : new ControlsScrim;
    box->setObjectName("journeyBottomControls");
    auto* col = cardColumn(box, {kControlsPadH, kControlsPadTop, kControlsPadH, kControlsPadBottom}, 0);
    if (single) {
        auto* hint = new BackSwipeHint;
        hint->setShown(c->showBackSwipeHint.peek());
        platform::ever(c->showBackSwipeHint, hint, [hint, c] { hint->setShown(c->showBackSwipeHint.peek()); });
        col->addWidget(hint);
    }
    // Only this inner part is measured for the room kept under the cards. The hint lies outside it
    // and takes no part in that height.
    auto* measured = new QWidget;
    measured->setObjectName("journeyMeasured");
    auto* inner = cardColumn(measured, {0, 0, 0, 0}, kControlsGap);
    if (single) {
        inner->addWidget(new SingleActionBar(
            c, c->revisionSession.peek() ? std::optional(MoveLabels::revisionSession()) : std::nullopt, true));
        inner->addWidget(new SessionStatsRow(c));
    } else {
        inner->addWidget(buildPager());
        QLabel* today = textLabel(QStringLiteral("تعلمت اليوم ") + arabicCount(c->todayLearnedRootsCount(), nouns::root(), ArabicCase::accusative),
                                  t.textTheme.bodySmall,
                                  TextTone::onSurfaceVariant, Qt::AlignCenter);
        today->setObjectName("journeyToday");
        inner->addWidget(today);
    }
    col->addWidget(measured);
    // eventFilter compares the watched object with measured_, so the member must point to the new
    // widget before its resize events matter.
    measured_ = measured;
    measured->installEventFilter(this);
    box->setAttribute(Qt::WA_TranslucentBackground);
    return box;
}

QWidget* LearningJourneyScreen::buildPager() {
    LearningJourneyController* c = controller_.get();
    const ThemeData& t = AppTheme::of(this);
    // The same pair of actions drives the left and right keys in handleKey, so buttons and keys
    // stay in step.
    const auto [previous, next] = journeyPagerActions(c);
    const bool review = c->reviewMode.peek();
    auto* inner = new QWidget;
    auto* row = cardRow(inner, {0, 0, 0, 0}, 0);
    // The screen runs right to left, so the widget added first stands at the right end, where its
    // chevron points. Review mode changes only the labels; the two actions come from
    // journeyPagerActions either way.
    auto* forward = new ActionPillButton(QStringLiteral("chevron-right"), review ? QStringLiteral("التالي")
                                                                              : QStringLiteral("تعلمت الجذر"),
                                         next, false);
    forward->setObjectName("journeyPagerNext");
    row->addWidget(forward);
    row->addSpacing(kPagerGap);
    QLabel* progress = textLabel(c->progressLabel(), t.textTheme.labelMedium.withWeight(800), TextTone::onSurface, Qt::AlignCenter);
    progress->setObjectName("journeyProgress");
    row->addWidget(progress);
    row->addSpacing(kPagerGap);
    auto* backward = new ActionPillButton(QStringLiteral("chevron-left"), review ? QStringLiteral("السابق")
                                                                              : QStringLiteral("تحتاج مراجعة"),
                                          previous, true);
    backward->setObjectName("journeyPagerPrevious");
    row->addWidget(backward);
    GlassPill::Style style;
    style.radius = 32;
    style.padding = QMargins(12, 8, 12, 8);
    style.blurSigma = 5;
    style.shadowBlur = 20;
    auto* pill = new GlassPill(inner, style);
    pill->setObjectName("journeyPager");
    auto* holder = new QWidget;
    auto* center = new QHBoxLayout(holder);
    center->setContentsMargins(0, 0, 0, 0);
    // Equal stretches on both sides leave the pill at its natural width in the middle of the row.
    center->addStretch(1);
    center->addWidget(pill);
    center->addStretch(1);
    return holder;
}

}  // namespace app
