#pragma once
// One learning session on "/learning-journey": its roots loaded chunk by chunk from the route's
// arguments, the answers turned into levels, analytics and revision events, a revision round run
// card by card, a guest's answers kept until sign-in, and the meanings shown on the cards. The
// screen and its views read the observables and call the operations; nothing here draws.
//
// Part files: .load (arguments, chunks, restarts, screen states), .actions (single cards,
// revision rounds, the end), .groups (pairs, groups, difference groups, guests), .meanings.

#include "app/data/models/difference_learning_group.model.h"
#include "app/data/models/learning_group_ref.model.h"
#include "app/data/models/learning_progress.model.h"
#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/quran/quran_ayah.model.h"
#include "app/data/models/revision.model.h"
#include "app/data/models/roots/root_definition.model.h"
#include "app/infrastructure/errors/failures.h"
#include "app/presentation/learning_journey/learning_journey.open.h"
#include "app/presentation/shared/journey/swipe_deck.controller.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QDateTime>
#include <QHash>
#include <QPointF>
#include <QSet>
#include <QVariant>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace platform {
class Binding;
}

namespace app {

class LearningService;
class SearchService;

class LearningJourneyController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr int kBackSwipeHintMs = 3000;
    static constexpr int kConfettiBurstMs = 1200;
    static constexpr int kConfettiShownMs = 5000;
    static constexpr int kGuestPromptAfter = 10;

    LearningJourneyController(std::shared_ptr<SearchService> searchService,
                              std::shared_ptr<LearningService> learningService, QVariant arguments = {});
    ~LearningJourneyController() override;

    std::shared_ptr<SearchService> searchService;
    std::shared_ptr<LearningService> learningService;
    SwipeDeckController* const deckController;

    platform::Rx<QPointF> dragOffset;
    platform::Rx<std::optional<SwipeDeckAction>> armedAction;
    platform::Rx<double> bottomControlsHeight{128.0};
    platform::Rx<std::optional<RootSearchResult>> readingRoot;
    platform::RxMap<int, SwipeDeckAction> cardActions;

    // The meaning cache, keyed by the trimmed root.
    platform::RxMap<QString, QString> meaningsByRoot;
    platform::RxMap<QString, QString> meaningSourceNames;
    QHash<QString, QString> meaningSourceSlugs;
    QSet<QString> requestedMeanings;
    platform::Rx<QSet<QString>> missingMeanings;
    // Why a root's meaning could not be fetched (with missingMeanings, which announces it).
    QHash<QString, std::optional<Failure>> meaningFailures;

    // Raised once per confetti burst; the screen plays one burst per raise.
    platform::Rx<int> confettiBursts{0};
    platform::Rx<bool> showConfetti{false};
    platform::RxList<ProgressSuggestedGroup> suggestions;
    platform::Rx<bool> isLoadingSuggestions{false};
    // The newest suggestions fetch's failure, until one succeeds: the list is then not known.
    platform::Rx<std::optional<Failure>> suggestionsFailure;
    platform::Rx<std::optional<TopicGroupComposeOptions>> topicGroupCompose;
    platform::Rx<QString> title;
    platform::Rx<bool> isLoading{false};
    // A single journey shows its first card while the roots behind it still load (isLoading
    // stays true until they have).
    platform::Rx<bool> isLoadingRest{false};
    platform::Rx<std::optional<QString>> errorMessage;
    platform::RxList<QList<RootSearchResult>> loadedChunks;
    platform::RxMap<QString, QList<QuranAyah>> ayahsByRoot;
    QList<DifferenceLearningGroup> differenceGroups;
    QHash<QString, QuranAyah> differenceAyahs;
    QList<std::optional<LearningGroupRef>> groupRefs;
    QList<std::optional<qint64>> duoIds;
    platform::Rx<QSet<int>> learnedIndices;
    platform::Rx<int> singleIndex{0};
    platform::Rx<bool> isEnded{false};
    QHash<int, double> savedLevels;
    platform::Rx<bool> showSingleTutorial{false};
    platform::Rx<bool> showBackSwipeHint{false};
    bool guestPromptShown = false;
    std::optional<QDateTime> startedAt;
    LearningJourneyType type = LearningJourneyType::single;
    DifferenceType differenceType = DifferenceType::diff;
    QList<QStringList> chunks;
    platform::Rx<int> currentChunkIndex{0};
    platform::Rx<bool> reviewMode{false};
    platform::Rx<bool> planSession{false};
    platform::Rx<bool> revisionSession{false};

    // The revision round.
    QHash<qint64, RevisionRoot> revisionRootsById;
    QHash<QString, RevisionRoot> revisionRootsByRoot;
    std::optional<QVariantMap> revisionBatch;
    QHash<int, QString> cardEventIds;
    platform::Rx<QSet<int>> revealedIndices;
    int roundAnsweredCount = 0;
    int roundForgottenCount = 0;
    QHash<int, int> requeuedCopyIndex;
    QSet<int> requeuedCopies;
    platform::Rx<int> loadGeneration{0};
    bool revisionEventsPending = false;

    void onInit() override;
    void onClose() override;

    // The arguments the controller was opened with (the route's).
    const QVariant& arguments() const { return arguments_; }

    // Loading and chunks.
    QCoro::Task<> loadFromArguments();
    QCoro::Task<> loadChunkAt(int index);
    QCoro::Task<> moveToNextChunk();
    QCoro::Task<> moveToPreviousChunk();
    QCoro::Task<> advanceToNextChunkOrFinish();
    bool hasPreviousChunk() const;
    bool hasNextChunk() const;
    QString progressLabel() const;
    QCoro::Task<> restartWithChunks(QList<QStringList> chunks);
    void restartSameGroup();
    // The argument map restartSameGroup opens.
    QVariantMap sameGroupArguments() const;

    // Card content.
    std::optional<QuranAyah> randomAyahFor(const RootSearchResult& record) const;
    QList<DifferenceItem> differenceItemsFor(const RootSearchResult& record) const;
    QString currentDifferenceSemanticDomain() const;

    // Screen states.
    void dismissSingleTutorial();
    void onSingleBackSwipeAttempt();
    void onSingleIndexChanged(int index);
    bool canGoBackSingle() const { return singleIndex.peek() > 0; }
    void openReadingMode(const RootSearchResult& record);
    void closeReadingMode();

    // Single cards and revision rounds.
    QCoro::Task<> onSingleAction(int index, SwipeDeckAction move);
    void onSingleCompleted();
    QCoro::Task<> markEnded(bool showCompletion = true);
    QCoro::Task<> flushRevisionRound();
    QCoro::Task<> applyRevisionBatch(RevisionBatch batch);
    void revealCard(int index);
    bool isCoveredRevisionCard(const RootSearchResult& record) const;
    std::optional<RevisionRoot> revisionRootAt(int index) const;
    bool isMeaningFirstAt(int index) const;
    bool isOnKnownTail() const;
    int revisionRoundCount() const;
    int learnedCount() const { return int(learnedIndices.peek().size()); }
    int displaySavedCount() const { return learnedCount(); }
    int todayLearnedRootsCount() const;

    // Pairs, groups, difference groups and guests.
    bool isGuest() const;
    void swipeLeft();
    void swipeRight();
    void goToSignInAndFlush(bool replace = false);
    // Asks for the suggested groups again (the ending's retry).
    void retrySuggestions() { loadSuggestions(); }
    // A chunk answer is being saved (further chunk answers are ignored meanwhile).
    bool isAnsweringChunk() const { return answeringChunk_; }

    // Meanings.
    void ensureComprehensiveMeaning(const RootSearchResult& record);
    QString meaningTextFor(const RootSearchResult& record) const;
    bool isMeaningPendingFor(const RootSearchResult& record) const;
    // The failed fetch, when the card has nothing of its own to show instead: not "no meaning".
    std::optional<Failure> meaningFailureFor(const RootSearchResult& record) const;
    void retryMeaning(const RootSearchResult& record);
    QString meaningSourceLabelFor(const RootSearchResult& record) const;
    QString defaultMeaningSourceName() const;
    std::optional<QString> meaningSlugFor(const RootSearchResult& record) const;
    QCoro::Task<Result<QList<RootDefinitionModel>>> definitionsForPicker(RootSearchResult record);
    void applyMeaningSelection(const RootSearchResult& record, const RootDefinitionModel& definition);
    void refreshMeaningsForDefaultChange();

private:
    // Loading.
    void resetRevisionRound();
    void seedRevisionRoots(const QVariant& value);
    void chooseDifferenceExamples(int index, const QList<RootSearchResult>& loaded);
    // Single cards.
    QCoro::Task<std::optional<Failure>> saveRootLevel(RootSearchResult record, double level);
    QCoro::Task<> undoSingleProgress(int index);
    QCoro::Task<> enqueueJourneySeed(int index, SwipeDeckAction move);
    QCoro::Task<> enqueueRevisionEvent(RevisionEvent event);
    QCoro::Task<> onRevisionAction(int index, SwipeDeckAction move);
    void dropRequeuedCopy(int index);
    std::optional<qint64> servedRootIdAt(int index) const;
    void playConfettiBurst();
    std::optional<qint64> currentUserId() const;
    QCoro::Task<> loadSuggestions();
    // Chunks answered whole: a binary pair answers for its group when it has one (asGroup), a
    // whole session root by root.
    QCoro::Task<> applyChunk(bool known, bool asGroup);
    std::optional<LearningGroupRef> groupRefAt(int index) const;
    void recordGuestProgress(const QStringList& roots, double level);
    void recordGuestGroup(const LearningGroupRef& ref, const QStringList& roots, double level);
    void maybePromptGuestSignIn();
    void promptGuestSignIn();
    // Meanings.
    void fetchMeaning(const QString& root);
    QCoro::Task<> runMeaningFetch(QString root, quint64 generation);
    std::optional<QString> defaultSourceSlug() const;

    QVariant arguments_;
    quint64 backHintTimer_ = 0;
    quint64 confettiTimer_ = 0;
    bool answeringChunk_ = false;
    quint64 meaningGeneration_ = 0;
};

// The route "/learning-journey": one controller per opened route, made with the registered
// SearchService and LearningService and the route's arguments.
std::shared_ptr<platform::Binding> learningJourneyControllerBinding();

}  // namespace app
