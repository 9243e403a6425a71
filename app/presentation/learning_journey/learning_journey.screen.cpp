#include "app/presentation/learning_journey/learning_journey.screen.h"

#include "app/data/services/learning.service.h"
#include "app/data/services/revision.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/layout.verbs.h"
#include "app/presentation/learning_journey/controllers/learning_journey.controller.h"
#include "app/presentation/learning_journey/learning_journey_launcher.h"
#include "app/presentation/learning_journey/widgets/swipe_deck.h"
#include "app/presentation/revision/revision_flow.h"
#include "app/presentation/revision/revision_session_args.h"
#include "app/presentation/revision/revision_theme.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

// The frame.
constexpr int kSideMargin = 16;
constexpr int kDeckMaxWidth = 600;
constexpr int kCardRadius = 24;
constexpr int kCardPadding = 20;
constexpr int kCardGap = 12;
// The moves: one colour and one pair of labels each, all through the journey.
constexpr QRgb kNextColor = 0xFF22A06B;
constexpr QRgb kRevisionColor = 0xFFE07B00;
constexpr QRgb kSkipColor = 0xFF3B82F6;
constexpr QRgb kBackColor = 0xFF757575;
constexpr int kActionHeight = 48;
constexpr int kActionRadius = 16;
constexpr int kBarPadH = 24;
constexpr int kBarPadTop = 8;
constexpr int kBarPadBottom = 16;

QString moveLabel(SwipeDeckAction move, bool revision) {
    switch (move) {
    case SwipeDeckAction::next: return revision ? QStringLiteral("أتذكّره") : QStringLiteral("تعلمت");
    case SwipeDeckAction::revision: return revision ? QStringLiteral("بصعوبة") : QStringLiteral("مراجعة");
    case SwipeDeckAction::skip: return revision ? QStringLiteral("نسيته") : QStringLiteral("تخطي");
    case SwipeDeckAction::back: return QStringLiteral("تراجع");
    }
    return {};
}

QColor moveColor(SwipeDeckAction move) {
    switch (move) {
    case SwipeDeckAction::next: return QColor::fromRgba(kNextColor);
    case SwipeDeckAction::revision: return QColor::fromRgba(kRevisionColor);
    case SwipeDeckAction::skip: return QColor::fromRgba(kSkipColor);
    case SwipeDeckAction::back: return QColor::fromRgba(kBackColor);
    }
    return {};
}

QString keyHint(SwipeDeckAction move) {
    switch (move) {
    case SwipeDeckAction::next: return QStringLiteral("→");
    case SwipeDeckAction::revision: return QStringLiteral("↑");
    case SwipeDeckAction::skip: return QStringLiteral("↓");
    case SwipeDeckAction::back: return QStringLiteral("←");
    }
    return {};
}

// A card surface painted with the theme at paint time.
class CardFrame : public QWidget {
public:
    explicit CardFrame(QWidget* parent = nullptr) : QWidget(parent) { onThemeChanged(this); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(t.appColors.hairline, 1));
        p.setBrush(t.colorScheme.surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    }
};

// One of the four moves: its colour, its label and the key that does the same.
class MoveButton : public QPushButton {
public:
    MoveButton(SwipeDeckAction move, bool revision, QWidget* parent = nullptr)
        : QPushButton(moveLabel(move, revision), parent), move_(move) {
        setObjectName(QStringLiteral("journeyMove_") + swipeDeckActionName(move));
        setMinimumHeight(kActionHeight);
        setCursor(Qt::PointingHandCursor);
        setToolTip(moveLabel(move, revision) + QStringLiteral(" (") + keyHint(move) + QStringLiteral(")"));
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = moveColor(move_);
        if (!isEnabled()) fill.setAlphaF(0.35);
        else if (isDown()) fill = fill.darker(115);
        else if (underMouse()) fill = fill.lighter(108);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kActionRadius, kActionRadius);
        p.setPen(Qt::white);
        p.setFont(t.textTheme.labelLarge.withWeight(700).font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    SwipeDeckAction move_;
};

}  // namespace

LearningJourneyScreen::LearningJourneyScreen(std::shared_ptr<LearningJourneyController> controller, QWidget* parent)
    : QWidget(parent), controller_(controller ? std::move(controller)
                                              : platform::Registry::instance().findShared<LearningJourneyController>()) {
    setObjectName("learningJourneyScreen");
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::StrongFocus);
    RevisionTheme::apply(this, controller_->revisionSession.peek());
    const ThemeData& t = AppTheme::of(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    close_ = new QPushButton(QStringLiteral("✕"));
    close_->setObjectName("journeyClose");
    close_->setProperty("variant", "text");
    close_->setToolTip(QStringLiteral("إغلاق"));
    close_->setFixedSize(40, 40);
    connect(close_, &QPushButton::clicked, this, [this] {
        if (auto* nav = platform::Nav::tryInstance()) nav->closeRouteOf(this);
    });
    bar->addWidget(close_);
    title_ = textLabel(QString(), t.textTheme.titleMedium.withWeight(800), TextTone::onSurface, Qt::AlignCenter);
    title_->setObjectName("journeyTitle");
    bar->addWidget(title_, 1);
    bar->addSpacing(40);
    col->addLayout(bar);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    col->addLayout(body_, 1);

    LearningJourneyController* c = controller_.get();
    for (const platform::RxBase* rx : std::initializer_list<const platform::RxBase*>{
             &c->isLoading, &c->errorMessage, &c->isEnded, &c->loadedChunks, &c->currentChunkIndex, &c->loadGeneration,
             &c->suggestions, &c->isLoadingSuggestions})
        platform::ever(*rx, this, [this] { scheduleRebuild(); });
    for (const platform::RxBase* rx : std::initializer_list<const platform::RxBase*>{
             &c->title, &c->singleIndex, &c->showBackSwipeHint, &c->learnedIndices})
        platform::ever(*rx, this, [this] { refreshChrome(); });
    rebuild();
}

LearningJourneyScreen::~LearningJourneyScreen() = default;

void LearningJourneyScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    setFocus();
}

void LearningJourneyScreen::scheduleRebuild() {
    if (rebuildPending_) return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildPending_ = false;
        rebuild();
    });
}

void LearningJourneyScreen::refreshChrome() {
    const LearningJourneyController& c = *controller_;
    title_->setText(c.title.peek().isEmpty() ? QStringLiteral("رحلة التعلم") : c.title.peek());
    if (progress_) {
        const int n = int(c.loadedChunks.peek().size());
        const int i = std::min(c.singleIndex.peek() + 1, n);
        progress_->setText(c.type == LearningJourneyType::single ? QStringLiteral("%1 / %2").arg(i).arg(n) : c.progressLabel());
    }
    if (hint_) hint_->setVisible(c.showBackSwipeHint.peek());
}

void LearningJourneyScreen::rebuild() {
    const LearningJourneyController& c = *controller_;
    View view = View::session;
    if (c.isLoading.peek()) view = View::loading;
    else if (c.errorMessage.peek() || c.chunks.isEmpty()) view = View::message;
    else if (c.isEnded.peek()) view = View::ended;
    // A single deck keeps its identity while a round appends copies of skipped cards.
    QString key = QString::number(int(view));
    if (view == View::session) {
        key += QStringLiteral("/%1").arg(c.loadGeneration.peek());
        if (c.type != LearningJourneyType::single) key += QStringLiteral("/c%1").arg(c.currentChunkIndex.peek());
        else if (!c.revisionSession.peek()) key += QStringLiteral("/n%1").arg(c.loadedChunks.peek().size());
    } else if (view == View::ended) {
        key += QStringLiteral("/%1/%2").arg(c.isLoadingSuggestions.peek()).arg(c.suggestions.peek().size());
    }
    if (key == builtKey_ && content_) {
        if (deck_) deck_->setItemCount(int(c.loadedChunks.peek().size()));
        refreshChrome();
        return;
    }
    builtKey_ = key;
    delete content_;
    content_ = nullptr;
    const ThemeData& t = AppTheme::of(this);
    switch (view) {
    case View::loading:
        content_ = textLabel(QStringLiteral("جارٍ التحميل…"), t.textTheme.bodyLarge, TextTone::onSurfaceVariant, Qt::AlignCenter);
        break;
    case View::message:
        content_ = textLabel(c.errorMessage.peek().value_or(QStringLiteral("لا توجد جذور متاحة حالياً")), t.textTheme.bodyLarge,
                             TextTone::onSurface, Qt::AlignCenter);
        content_->setObjectName("journeyMessage");
        break;
    case View::ended: content_ = buildCompletion(); break;
    case View::session:
    case View::none: content_ = c.type == LearningJourneyType::single ? buildSingle() : buildChunk(); break;
    }
    body_->addWidget(content_);
    refreshChrome();
}

QWidget* LearningJourneyScreen::rootCard(int index, bool stack) {
    LearningJourneyController* c = controller_.get();
    const ThemeData& t = AppTheme::of(this);
    const QList<RootSearchResult> entry = index >= 0 && index < c->loadedChunks.peek().size() ? c->loadedChunks.peek()[index]
                                                                                              : QList<RootSearchResult>{};
    auto* card = new CardFrame;
    card->setObjectName("journeyCard");
    card->setLayoutDirection(Qt::RightToLeft);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    col->setSpacing(10);
    if (entry.isEmpty()) return card;
    const RootSearchResult record = entry.first();
    c->ensureComprehensiveMeaning(record);
    QLabel* name = textLabel(record.root.value_or(QString()), t.textTheme.displaySmall.withWeight(800), TextTone::onSurface,
                             Qt::AlignCenter);
    name->setObjectName("journeyRootName");
    col->addWidget(name);
    QLabel* source = textLabel(QString(), t.textTheme.labelMedium, TextTone::primary, Qt::AlignCenter);
    col->addWidget(source);
    QLabel* meaning = textLabel(QString(), t.textTheme.bodyLarge, TextTone::onSurface, Qt::AlignJustify | Qt::AlignTop);
    meaning->setObjectName("journeyMeaning");
    meaning->setWordWrap(true);
    meaning->setTextFormat(Qt::PlainText);
    col->addWidget(meaning, stack ? 0 : 1);
    auto* reveal = new QPushButton(QStringLiteral("اكشف المعنى"));
    reveal->setObjectName("journeyReveal");
    col->addWidget(reveal, 0, Qt::AlignHCenter);
    QPointer<LearningJourneyController> weak = c;
    connect(reveal, &QPushButton::clicked, card, [weak, index] {
        if (weak) weak->revealCard(index);
    });
    auto update = [weak, record, source, meaning, reveal] {
        if (!weak) return;
        const bool covered = weak->isCoveredRevisionCard(record) && !weak->revealedIndices.peek().contains(weak->singleIndex.peek());
        source->setText(weak->meaningSourceLabelFor(record));
        meaning->setText(covered ? QStringLiteral("تذكّر معنى الجذر، ثم اكشفه")
                                 : (weak->isMeaningPendingFor(record) ? QStringLiteral("…") : weak->meaningTextFor(record)));
        reveal->setVisible(covered);
    };
    update();
    platform::ever(c->meaningsByRoot, card, update);
    platform::ever(c->missingMeanings, card, update);
    platform::ever(c->revealedIndices, card, update);
    if (const std::optional<QuranAyah> ayah = c->randomAyahFor(record)) {
        AyahCardSettings settings;
        settings.ayah = *ayah;
        settings.sourceTag = QStringLiteral("learning-journey");
        settings.fontSize = 18;
        col->addWidget(new AyahCard(settings));
    }
    for (const DifferenceItem& item : c->differenceItemsFor(record)) {
        QLabel* line = textLabel(item.word + QStringLiteral(": ") + item.difference, t.textTheme.bodyMedium,
                                 TextTone::onSurfaceVariant);
        line->setWordWrap(true);
        col->addWidget(line);
    }
    if (!stack) col->addStretch(1);
    return card;
}

QWidget* LearningJourneyScreen::buildSingle() {
    LearningJourneyController* c = controller_.get();
    const ThemeData& t = AppTheme::of(this);
    auto* page = new QWidget;
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget;
    column->setMaximumWidth(kDeckMaxWidth);
    outer->addWidget(column);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    progress_ = textLabel(QString(), t.textTheme.labelLarge.withWeight(700), TextTone::onSurfaceVariant, Qt::AlignCenter);
    progress_->setObjectName("journeyProgress");
    col->addWidget(progress_);
    if (c->isOnKnownTail())
        col->addWidget(textLabel(QStringLiteral("تأكيد سريع"), t.textTheme.labelLarge.withWeight(800), TextTone::primary,
                                 Qt::AlignCenter));
    QPointer<LearningJourneyController> weak = c;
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
    callbacks.onDragOffset = [weak](QPointF o) {
        if (weak) weak->dragOffset = o;
    };
    callbacks.onArmedChanged = [weak](std::optional<SwipeDeckAction> a) {
        if (weak) weak->armedAction = a;
    };
    deck_ = new SwipeDeck(int(c->loadedChunks.peek().size()), [this](int index) { return rootCard(index, false); }, callbacks,
                          c->singleIndex.peek(), true, c->deckController, QMargins(kSideMargin, 10, kSideMargin, 12));
    deck_->setObjectName("journeyDeck");
    col->addWidget(deck_, 1);
    hint_ = textLabel(QStringLiteral("للرجوع إلى الجذر السابق، اضغط زر «تراجع» بالأسفل"), t.textTheme.bodySmall,
                      TextTone::onSurfaceVariant, Qt::AlignCenter);
    hint_->setObjectName("journeyBackHint");
    hint_->setVisible(false);
    col->addWidget(hint_);
    col->addWidget(buildActionBar());
    return page;
}

QWidget* LearningJourneyScreen::buildActionBar() {
    LearningJourneyController* c = controller_.get();
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(kBarPadH, kBarPadTop, kBarPadH, kBarPadBottom);
    row->setSpacing(8);
    const bool revision = c->revisionSession.peek();
    for (SwipeDeckAction move : {SwipeDeckAction::next, SwipeDeckAction::revision, SwipeDeckAction::skip, SwipeDeckAction::back}) {
        auto* b = new MoveButton(move, revision);
        QPointer<LearningJourneyController> weak = c;
        connect(b, &QPushButton::clicked, this, [weak, move] {
            if (weak && !weak->isEnded.peek()) weak->deckController->trigger(move);
        });
        row->addWidget(b, 1);
    }
    return bar;
}

QWidget* LearningJourneyScreen::buildPager() {
    LearningJourneyController* c = controller_.get();
    const ThemeData& t = AppTheme::of(this);
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(kBarPadH, kBarPadTop, kBarPadH, kBarPadBottom);
    const bool review = c->reviewMode.peek();
    auto* forward = new QPushButton(review ? QStringLiteral("التالي") : QStringLiteral("تعلمت الجذر"));
    forward->setObjectName("journeyPagerNext");
    forward->setEnabled(!review || c->hasNextChunk());
    auto* backward = new QPushButton(review ? QStringLiteral("السابق") : QStringLiteral("تحتاج مراجعة"));
    backward->setObjectName("journeyPagerPrevious");
    backward->setProperty("variant", "outlined");
    backward->setEnabled(!review || c->hasPreviousChunk());
    QPointer<LearningJourneyController> weak = c;
    connect(forward, &QPushButton::clicked, this, [weak] {
        if (weak) weak->swipeRight();
    });
    connect(backward, &QPushButton::clicked, this, [weak] {
        if (weak) weak->swipeLeft();
    });
    row->addWidget(forward, 1);
    progress_ = textLabel(c->progressLabel(), t.textTheme.labelLarge.withWeight(800), TextTone::onSurface, Qt::AlignCenter);
    progress_->setObjectName("journeyProgress");
    row->addWidget(progress_);
    row->addWidget(backward, 1);
    return bar;
}

QWidget* LearningJourneyScreen::buildChunk() {
    LearningJourneyController* c = controller_.get();
    const ThemeData& t = AppTheme::of(this);
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    const int index = c->currentChunkIndex.peek();
    const bool shown = index >= 0 && index < c->loadedChunks.peek().size() && !c->loadedChunks.peek()[index].isEmpty() &&
                       (c->type != LearningJourneyType::binary || c->loadedChunks.peek()[index].size() >= 2);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    auto* list = new QVBoxLayout(inner);
    list->setContentsMargins(kSideMargin, 0, kSideMargin, 12);
    list->setSpacing(kCardGap);
    if (!shown) {
        list->addWidget(textLabel(QStringLiteral("لا يوجد جذور للتعلم"), t.textTheme.bodyLarge, TextTone::onSurface, Qt::AlignCenter));
    } else {
        if (c->type == LearningJourneyType::groups && c->chunks.size() > 1)
            list->addWidget(textLabel(QStringLiteral("المجموعة %1 من %2").arg(index + 1).arg(c->chunks.size()),
                                      t.textTheme.labelLarge, TextTone::onSurfaceVariant, Qt::AlignCenter));
        if (c->type == LearningJourneyType::difference && !c->currentDifferenceSemanticDomain().isEmpty())
            list->addWidget(textLabel(c->currentDifferenceSemanticDomain(), t.textTheme.titleMedium.withWeight(800),
                                      TextTone::primary, Qt::AlignCenter));
        // Each root of the chunk as its own card: the chunk's entry holds them in order.
        const QList<RootSearchResult> roots = c->loadedChunks.peek()[index];
        for (int i = 0; i < roots.size(); ++i) {
            // rootCard reads the entry's first root: hand it a one-root view of this root.
            QWidget* card = new CardFrame;
            auto* cc = new QVBoxLayout(card);
            cc->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
            const RootSearchResult& r = roots[i];
            c->ensureComprehensiveMeaning(r);
            cc->addWidget(textLabel(r.root.value_or(QString()), t.textTheme.headlineSmall.withWeight(800), TextTone::onSurface,
                                    Qt::AlignCenter));
            QLabel* meaning = textLabel(QString(), t.textTheme.bodyMedium, TextTone::onSurface);
            meaning->setWordWrap(true);
            meaning->setTextFormat(Qt::PlainText);
            QPointer<LearningJourneyController> weak = c;
            auto update = [weak, r, meaning] {
                if (weak) meaning->setText(weak->meaningTextFor(r));
            };
            update();
            platform::ever(c->meaningsByRoot, card, update);
            cc->addWidget(meaning);
            if (const std::optional<QuranAyah> ayah = c->randomAyahFor(r)) {
                AyahCardSettings settings;
                settings.ayah = *ayah;
                settings.sourceTag = QStringLiteral("learning-journey");
                cc->addWidget(new AyahCard(settings));
            }
            for (const DifferenceItem& item : c->differenceItemsFor(r)) {
                QLabel* line = textLabel(item.word + QStringLiteral(": ") + item.difference, t.textTheme.bodySmall,
                                         TextTone::onSurfaceVariant);
                line->setWordWrap(true);
                cc->addWidget(line);
            }
            list->addWidget(card);
        }
    }
    list->addStretch(1);
    scroll->setWidget(inner);
    col->addWidget(scroll, 1);
    col->addWidget(buildPager());
    col->addWidget(textLabel(QStringLiteral("تعلمت اليوم %1 جذراً").arg(c->todayLearnedRootsCount()), t.textTheme.bodySmall,
                             TextTone::onSurfaceVariant, Qt::AlignCenter));
    return page;
}

QWidget* LearningJourneyScreen::buildCompletion() {
    LearningJourneyController* c = controller_.get();
    const ThemeData& t = AppTheme::of(this);
    auto* page = new QWidget;
    page->setObjectName("journeyCompletion");
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(12);
    col->addStretch(1);
    const bool revision = c->revisionSession.peek();
    col->addWidget(textLabel(revision ? QStringLiteral("انتهت جولة المراجعة") : QStringLiteral("أحسنت!"),
                             t.textTheme.headlineMedium.withWeight(800), TextTone::onSurface, Qt::AlignCenter));
    const QString line = revision ? QStringLiteral("راجعت ") + arabicRootCount(c->roundAnsweredCount)
                                  : QStringLiteral("تعلّمت ") + arabicRootCount(c->learnedCount());
    QLabel* summary = textLabel(line, t.textTheme.bodyLarge, TextTone::onSurfaceVariant, Qt::AlignCenter);
    summary->setObjectName("journeySummary");
    col->addWidget(summary);
    QPointer<LearningJourneyController> weak = c;
    auto addButton = [&](const QString& label, const char* name, std::function<void()> action, bool primary) {
        auto* b = new QPushButton(label);
        b->setObjectName(name);
        if (!primary) b->setProperty("variant", "outlined");
        b->setMinimumHeight(44);
        b->setMaximumWidth(420);
        connect(b, &QPushButton::clicked, this, std::move(action));
        col->addWidget(b, 0, Qt::AlignHCenter);
        return b;
    };
    if (revision) {
        addButton(QStringLiteral("جولة أخرى"), "journeyAnotherRound", [weak, summary] {
            auto run = [](QPointer<LearningJourneyController> weak, QPointer<QLabel> summary) -> QCoro::Task<> {
                auto* service = platform::tryFind<RevisionService>();
                if (!weak || !service) co_return;
                QCoro::Task<> flush = weak->flushRevisionRound();
                co_await std::move(flush);
                QCoro::Task<Result<RevisionBatch>> next = service->fetchNextRoots(false, storedDailyRootsGoal());
                const Result<RevisionBatch> batch = co_await std::move(next);
                if (!weak) co_return;
                if (!batch) {
                    GetSnackbars::shortSnackbar(batch.error().userMessage());
                    co_return;
                }
                if (batch->rootsCount == 0) {
                    if (summary) summary->setText(revisionNothingDueLine(batch->nextDueInDays));
                    co_return;
                }
                QCoro::Task<> apply = weak->applyRevisionBatch(*batch);
                co_await std::move(apply);
            };
            run(weak, summary);
        }, true);
    } else {
        if (c->isGuest())
            addButton(QStringLiteral("سجّل الدخول لحفظ تقدمك"), "journeyGuestSignIn", [weak] {
                if (weak) weak->goToSignInAndFlush(true);
            }, true);
        if (const auto compose = c->topicGroupCompose.peek())
            addButton(compose->continueLearningPhrase(), "journeyContinueCompose", [compose] {
                auto run = [](TopicGroupComposeOptions options) -> QCoro::Task<> {
                    auto* learning = platform::tryFind<LearningService>();
                    if (!learning) co_return;
                    QCoro::Task<Result<QStringList>> fetch = learning->fetchTopicGroupSuggestion(options.tokens());
                    const Result<QStringList> roots = co_await std::move(fetch);
                    if (!roots) {
                        GetSnackbars::shortSnackbar(roots.error().userMessage());
                        co_return;
                    }
                    if (roots->isEmpty()) {
                        GetSnackbars::shortSnackbar(QStringLiteral("لا توجد جذور لهذا التكوين"));
                        co_return;
                    }
                    QCoro::Task<> replacing = replaceLearningJourneyForComposedTopicGroup(*roots, options);
                    co_await std::move(replacing);
                };
                run(*compose);
            }, true);
        for (const ProgressSuggestedGroup& g : c->suggestions.peek().mid(0, 3))
            addButton(g.name, "journeySuggestion", [g] { replaceLearningJourneyForSuggestion(g); }, false);
        addButton(QStringLiteral("أعد نفس المجموعة"), "journeyRestart", [weak] {
            if (weak) weak->restartSameGroup();
        }, false);
    }
    addButton(QStringLiteral("إغلاق"), "journeyDone", [this] {
        if (auto* nav = platform::Nav::tryInstance()) nav->closeRouteOf(this);
    }, false);
    col->addStretch(1);
    return page;
}

bool LearningJourneyScreen::handleKey(QKeyEvent* event) {
    LearningJourneyController* c = controller_.get();
    const bool session = !c->isLoading.peek() && !c->errorMessage.peek() && !c->chunks.isEmpty() && !c->isEnded.peek();
    if (!session) return false;
    SwipeDeckKeys keys;
    if (c->type == LearningJourneyType::single && !c->reviewMode.peek()) {
        QPointer<LearningJourneyController> weak = c;
        keys.onRight = [weak] { weak->deckController->next(); };
        keys.onUp = [weak] { weak->deckController->revision(); };
        keys.onDown = [weak] { weak->deckController->skip(); };
        keys.onLeft = [weak] {
            if (weak->singleIndex.peek() > 0) weak->deckController->back();
        };
        keys.backspaceAsLeft = true;
        if (c->revisionSession.peek())
            keys.onSpace = [weak] {
                const int top = weak->singleIndex.peek();
                if (top >= 0 && top < weak->loadedChunks.peek().size()) weak->revealCard(top);
            };
    } else {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QPointer<LearningJourneyController> weak = c;
        auto forward = [weak] {
            if (weak->reviewMode.peek() && !weak->hasNextChunk()) return;
            weak->swipeRight();
        };
        auto backward = [weak] {
            if (weak->reviewMode.peek() && !weak->hasPreviousChunk()) return;
            weak->swipeLeft();
        };
        keys.onRight = rtl ? std::function<void()>(forward) : std::function<void()>(backward);
        keys.onLeft = rtl ? std::function<void()>(backward) : std::function<void()>(forward);
    }
    return keys.handle(event);
}

void LearningJourneyScreen::keyPressEvent(QKeyEvent* event) {
    if (handleKey(event)) return;
    QWidget::keyPressEvent(event);
}

}  // namespace app
