#pragma once
// One flashcards session: builds the deck of its source (shuffled, then cut to the limit), looks
// each card up lazily one ahead of the card on screen, follows the card on screen and counts
// the ratings. Free practice: nothing of a session is stored or sent.

#include "app/infrastructure/errors/failures.h"
#include "app/presentation/practice/flashcards/models/flashcard.model.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QFutureInterface>
#include <QHash>
#include <QSet>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class SearchService;

class FlashcardsController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr const char* kSuggestedEmpty = "رائع! لقد تعلّمت كل الجذور المقترحة. جرّب مجموعة أو جذورك المتعلّمة.";
    static constexpr const char* kLearnedEmpty = "لم تتعلّم أي جذر بعد. تعلّم بعض الجذور ثم عُد للمراجعة بالبطاقات.";
    static constexpr const char* kGroupEmpty = "هذه المجموعة لا تحتوي على جذور بعد.";
    static constexpr const char* kTopicEmpty = "هذا الموضوع لا يحتوي على جذور بعد.";
    static constexpr const char* kBuildFailed = "تعذّر تجهيز البطاقات، حاول مرة أخرى.";

    explicit FlashcardsController(FlashcardConfig config, QObject* parent = nullptr);
    ~FlashcardsController() override;

    const FlashcardConfig config;
    platform::Rx<bool> loading{true};
    platform::Rx<std::optional<QString>> error;
    // Why the deck's roots could not be fetched (the learner's progress or groups): the deck is
    // then not known, which is not "no cards".
    platform::Rx<std::optional<Failure>> loadFailure;
    platform::RxList<Flashcard> cards;
    platform::Rx<int> index{0};
    platform::Rx<bool> finished{false};
    platform::Rx<QSet<QString>> knownRoots;
    platform::Rx<QSet<QString>> reviewRoots;

    void onInit() override;

    // Completes when the card at i has been looked up (at once outside the deck or when it is
    // loaded); one look-up per index between restarts.
    QCoro::Task<> ensureLoaded(int i);
    // Looks the card at i up again after its look-up failed.
    void retryCard(int i);
    void markSeen(int i);
    void rate(const QString& root, bool remembered);
    void finish() { finished = true; }
    void restart();
    // Builds the deck again (the failed state's retry).
    void retry() { build(); }

    int total() const { return int(cards.peek().size()); }
    int seenCount() const { return int(seenIndexes_.size()); }
    const QSet<int>& seenIndexes() const { return seenIndexes_; }
    // Whether a look-up has been started for i since the last restart.
    bool hasHydration(int i) const { return hydrations_.contains(i); }
    // Whether a look-up of this pass is still running.
    bool isLookingUp() const;

private:
    struct Pending {
        QFutureInterface<void> promise;
        bool done = false;
    };
    QCoro::Task<> build();
    QCoro::Task<QList<Flashcard>> deckOf(FlashcardSource source);
    QCoro::Task<QList<Flashcard>> suggestedDeck();
    QCoro::Task<QList<Flashcard>> learnedDeck();
    QCoro::Task<QList<Flashcard>> groupDeck();
    QCoro::Task<> ensureProgress();
    QCoro::Task<> hydrate(int i, std::shared_ptr<Pending> pending);
    QCoro::Task<std::optional<QuranAyah>> firstAyah(QString root);
    QCoro::Task<std::optional<QString>> surahName(int surah);
    void shuffleCards(QList<Flashcard>& list) const;

    std::shared_ptr<SearchService> search_;
    std::optional<Failure> fetchFailure_;  // the failure of this build's fetch
    QSet<int> seenIndexes_;
    QHash<int, std::shared_ptr<Pending>> hydrations_;
    QHash<int, QString> surahNames_;
    quint64 generation_ = 0;  // bumped by restart: a look-up of an older pass writes its card only
};

}  // namespace app
