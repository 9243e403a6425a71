/*
 * Runs a round of questions that each hide one intruder among their options, from loading the
 * roots to the review after the end. The engine is built from a catalogue of the root pool and
 * deals the questions; answer() then records a pick, and next() goes on to advance(), unless a
 * question about the intruder's meaning comes first. picks and answerResults grow by one entry per
 * answer and share their indexes with the questions, which the score, the stars and the review
 * lists rely on. The board getters serve the live question during play and the chosen one while
 * solutions are shown.
 */
#include "app/presentation/games/odd_one_out/odd_one_out_game.controller.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/data/services/root_pool.service.h"
#include "app/presentation/games/shared/game_economy.h"
#include "app/presentation/games/shared/game_helpers.h"

#include <array>

namespace app {

namespace {

// Entry i names sura i + 1, so the order is part of the data. The size is fixed by kSurahCount:
// one name too many would not compile, while one too few would leave a null entry at the end.
const std::array<const char*, quran::kSurahCount> kSuraNames = {
    "الفاتحة", "البقرة", "آل عمران", "النساء", "المائدة", "الأنعام", "الأعراف", "الأنفال", "التوبة", "يونس", "هود", "يوسف",
    "الرعد", "ابراهيم", "الحجر", "النحل", "الإسراء", "الكهف", "مريم", "طه", "الأنبياء", "الحج", "المؤمنون", "النور",
    "الفرقان", "الشعراء", "النمل", "القصص", "العنكبوت", "الروم", "لقمان", "السجدة", "الأحزاب", "سبإ", "فاطر", "يس",
    "الصافات", "ص", "الزمر", "غافر", "فصلت", "الشورى", "الزخرف", "الدخان", "الجاثية", "الأحقاف", "محمد", "الفتح",
    "الحجرات", "ق", "الذاريات", "الطور", "النجم", "القمر", "الرحمن", "الواقعة", "الحديد", "المجادلة", "الحشر", "الممتحنة",
    "الصف", "الجمعة", "المنافقون", "التغابن", "الطلاق", "التحريم", "الملك", "القلم", "الحاقة", "المعارج", "نوح", "الجن",
    "المزمل", "المدثر", "القيامة", "الانسان", "المرسلات", "النبإ", "النازعات", "عبس", "التكوير", "الإنفطار", "المطففين",
    "الإنشقاق", "البروج", "الطارق", "الأعلى", "الغاشية", "الفجر", "البلد", "الشمس", "الليل", "الضحى", "الشرح", "التين",
    "العلق", "القدر", "البينة", "الزلزلة", "العاديات", "القارعة", "التكاثر", "العصر", "الهمزة", "الفيل", "قريش", "الماعون",
    "الكوثر", "الكافرون", "النصر", "المسد", "الإخلاص", "الفلق", "الناس"};

}  // namespace

OddOneOutGameController::OddOneOutGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores,
                                                 QObject* parent)
    : DealtRoundOf(QStringLiteral("odd_one_out"), std::move(pool), std::move(scores), MeaningHandBack::continuation, parent) {}

OddOneOutConfig OddOneOutGameController::configFor(GameDifficulty d) {
    switch (d) {
    case GameDifficulty::easy: return {4, 0, 6, 0};
    case GameDifficulty::medium: return {5, 4, 6, 120};
    case GameDifficulty::hard: return {6, 4, 6, 110};
    }
    // Reached only by a value outside the enum, which plays as easy.
    return {4, 0, 6, 0};
}

// Takes the number counted from 1, so 2 reads entry 1. A number outside the table gives an empty
// string.
QString OddOneOutGameController::suraName(int sura) {
    if (sura < 1 || sura > int(kSuraNames.size())) return {};
    return QString::fromUtf8(kSuraNames[sura - 1]);
}

std::optional<OddQuestion> OddOneOutGameController::currentQuestion() const {
    const QList<OddQuestion> all = questions();
    // Tested before the clamp, whose upper bound would be -1 for an empty list.
    if (all.isEmpty()) return std::nullopt;
    return all.at(std::clamp(questionIndex.peek(), 0, int(all.size()) - 1));
}

int OddOneOutGameController::correctCount() const { return int(answerResults.peek().count(true)); }

std::optional<OddQuestion> OddOneOutGameController::boardQuestion() const {
    const QList<OddQuestion> all = questions();
    if (all.isEmpty()) return std::nullopt;
    if (showingSolutions.peek()) return all.at(std::clamp(reviewIndex.peek(), 0, int(all.size()) - 1));
    return currentQuestion();
}

// An ended round reveals its board even when the last question shown was never answered.
bool OddOneOutGameController::boardRevealed() const {
    return showingSolutions.peek() || answered.peek() || phase.peek() == RoundPhase::ended;
}

// The ruled-out options belong to the live question alone, so the review shows none.
QSet<int> OddOneOutGameController::boardEliminated() const { return showingSolutions.peek() ? QSet<int>{} : eliminated.peek(); }

int OddOneOutGameController::boardChosenIndex() const {
    if (!showingSolutions.peek()) return chosenIndex.peek();
    const int i = reviewIndex.peek();
    // A question the round never reached has no pick: with 4 picks, review index 5 gives -1.
    return i >= 0 && i < picks.peek().size() ? picks.peek().at(i) : -1;
}

// Goes only as far as the answers given. Together with missedIntruders it covers each question
// once.
QStringList OddOneOutGameController::solvedIntruders() const {
    QStringList out;
    const QList<OddQuestion> all = questions();
    const QList<bool>& results = answerResults.peek();
    for (int i = 0; i < all.size() && i < results.size(); ++i)
        if (results.at(i)) out << all.at(i).options.value(all.at(i).oddIndex);
    return out;
}

QStringList OddOneOutGameController::missedIntruders() const {
    QStringList out;
    const QList<OddQuestion> all = questions();
    const QList<bool>& results = answerResults.peek();
    // Questions left without an answer count as missed, hence the walk over all of them and not
    // just the results.
    for (int i = 0; i < all.size(); ++i)
        if (i >= results.size() || !results.at(i)) out << all.at(i).options.value(all.at(i).oddIndex);
    return out;
}

int OddOneOutGameController::starsEarned() const {
    const int total = questionCount();
    const int right = correctCount();
    // Has to come first: with no questions, 0 >= 0 would earn three stars below.
    if (total == 0) return 0;
    if (right >= total) return 3;
    // Three fifths right, kept in whole numbers. Of 6 questions, 4 right gives 20 >= 18 and two
    // stars, while 3 right gives 15 and only one.
    if (5 * right >= 3 * total) return 2;
    return right >= 1 ? 1 : 0;
}

QStringList OddOneOutGameController::dealAnswers() const {
    QStringList out;
    for (const OddQuestion& q : questions()) out << q.options.value(q.oddIndex);
    return out;
}

// --- start and deal ---------------------------------------------------------------------------

QCoro::Task<bool> OddOneOutGameController::loadGameData() {
    // An empty answer only leaves the sura relation without boards.
    QCoro::Task<QMap<QString, qint64>> loading = pool->ensureSingleSuraLoaded();
    // The loaded map itself is not kept; catalogue() reads the relation from the pool afterwards,
    // so this has to finish before the engine is built.
    co_await std::move(loading);
    co_return true;
}

OddOneOutCatalogue OddOneOutGameController::catalogue() const {
    OddOneOutCatalogue c;
    c.trilaterals = pool->trilateralRoots();
    c.quadrilaterals = pool->quadrilateralRoots();
    c.occurringOnce = pool->trilateralOccurringExactly();
    c.occurringOften = pool->trilateralOccurringMoreThan(1);
    const QMap<qint64, QStringList> bySura = pool->rootsBySingleSura();
    for (auto it = bySura.cbegin(); it != bySura.cend(); ++it)
        c.suraExclusives << SuraExclusiveRoots{int(it.key()), suraName(int(it.key())), it.value()};
    return c;
}

bool OddOneOutGameController::buildEngine() {
    // Any failure of the engine here is a round that cannot be played, never a crash.
    try {
        auto engine = std::make_unique<OddOneOutEngine>(catalogue(), random);
        const OddOneOutConfig c = config();
        // Asks for the smallest board the settings allow: minOptionCount when it is set, otherwise
        // the full optionCount.
        if (!engine->canGenerate(c.minOptionCount > 0 ? c.minOptionCount : c.optionCount)) return false;
        // Stored only after the check, so a failed build leaves engine_ as it was.
        engine_ = std::move(engine);
        return true;
    } catch (...) {
        return false;
    }
}

// picks and answerResults are cleared together, since both are read by question index.
void OddOneOutGameController::resetDeal() {
    questionIndex = 0;
    chosenIndex = -1;
    answered = false;
    answerResults = QList<bool>{};
    picks = QList<int>{};
    eliminated = QSet<int>{};
    hintStep = 0;
    reviewIndex = 0;
}

void OddOneOutGameController::dealRound() {
    // Needs the engine from a successful buildEngine. The question count goes through
    // evenRoundLength first, and an empty deal is thrown so that a round without questions is
    // never returned.
    dealOrFail(round, [this] {
        OddRound dealt = engine_->generate(config().withQuestions(evenRoundLength(config().questions)));
        if (dealt.questions.isEmpty()) throw GameStateError(QStringLiteral("OddOneOutEngine.generate: no question dealt"));
        return dealt;
    });
}

// --- play -------------------------------------------------------------------------------------

void OddOneOutGameController::answer(int index) {
    // One answer per question, and never an option that a hint has ruled out.
    if (isEnding || !isPlaying() || answered.peek()) return;
    const std::optional<OddQuestion> q = currentQuestion();
    if (!q || index < 0 || index >= q->options.size() || eliminated.peek().contains(index)) return;
    // Set before anything else, so a second call for the same question stops at the guard above.
    // showExplanation further down also needs it, as it refuses a board not yet revealed.
    answered = true;
    chosenIndex = index;
    const bool right = index == q->oddIndex;
    if (right) {
        lastAward = bumpStreak();
        const int run = streak.peek();
        // Runs of 2 to 5 play the combo; a first right answer, or a sixth in a row and beyond,
        // plays the plain one.
        playGameHaptic(run >= 2 && run <= 5 ? GameHaptic::combo : GameHaptic::correct);
        awardPoints(lastAward.peek());
        // The review's caught intruders.
        foundRoots.add(q->options.at(index));
    } else {
        playGameHaptic(GameHaptic::wrong);
        chargeWrongAnswer();
        lastAward = 0;
    }
    markTurnResult(right, right ? lastAward.peek() : -3, q->options.at(index));
    // Picks first: a watcher of the results finds the pick and the award in place.
    picks = picks.peek() + QList<int>{index};
    answerResults = answerResults.peek() + QList<bool>{right};
    // After a right answer with meaning questions enabled, the meaning is held back, because
    // next() may ask for the meaning of this very root.
    if (!right || !meaningEnabled) showExplanation(q->oddIndex);
}

// Works for every option, not only the intruder, but solely on a revealed board, so inspecting
// options before answering gives nothing away. A root without a known meaning still succeeds, with
// an empty text.
bool OddOneOutGameController::showExplanation(int index) {
    const std::optional<OddQuestion> q = boardQuestion();
    if (!q || !boardRevealed() || index < 0 || index >= q->options.size()) return false;
    lastRoot = q->options.at(index);
    lastMeaning = pool ? pool->meaningFor(q->options.at(index)).value_or(QString()) : QString();
    return true;
}

void OddOneOutGameController::inspect(int index) {
    if (showExplanation(index)) playGameHaptic(GameHaptic::tap);
}

void OddOneOutGameController::next() {
    if (isEnding || !isPlaying() || !answered.peek() || isAskingMeaning()) return;
    const std::optional<OddQuestion> q = currentQuestion();
    // Only a caught intruder can lead to a meaning question. When one is offered, the round does
    // not advance here; after a wrong pick it moves on directly.
    if (q && chosenIndex.peek() == q->oddIndex && offerMeaningQuestion(q->options.value(q->oddIndex))) return;
    advance();
}

void OddOneOutGameController::advance() {
    if (isEnding || !isPlaying()) return;
    // The loop below tries four passes at most, so it ends even if the turns never become even.
    if (isLastQuestion()) {
        // Turns owed are closed first, so that no team ends a question short.
        for (int i = 0; i < 4 && isDuel() && !turnsAreEven(); ++i) passTurn();
        endRound(true);
        return;
    }
    passTurn();
    questionIndex = questionIndex.peek() + 1;
    answered = false;
    chosenIndex = -1;
    eliminated = QSet<int>{};
    hintMessage = QString();
    // The next question's first hint is its explanation again, while hintsUsed runs on through the
    // round.
    hintStep = 0;
    lastRoot = QString();
    lastMeaning = QString();
    playGameHaptic(GameHaptic::tap);
}

// The first hint on a question gives its explanation, and each later one rules out an option. Both
// refusals, after an answer and with nothing left to rule out, return before any points are
// charged.
void OddOneOutGameController::takeHint() {
    if (isEnding || !isPlaying()) return;
    const std::optional<OddQuestion> q = currentQuestion();
    if (!q) return;
    if (answered.peek()) {
        hintMessage = QString::fromUtf8(kAnsweredNotice);
        playGameHaptic(GameHaptic::warning);
        return;
    }
    // Priced by the hints used so far in the round, so it is read before the count goes up.
    const int cost = GameEconomy::hintCost(hintsUsed.peek());
    QString text;
    if (hintStep.peek() == 0) {
        text = q->explanation;
    } else {
        std::optional<int> candidate;
        // Takes the first option in the question's own order that is still standing: with the
        // order 2, 0, 3 and option 2 already out, the choice is 0.
        for (int i : q->eliminationOrder)
            if (!eliminated.peek().contains(i)) {
                candidate = i;
                break;
            }
        if (!candidate) {
            hintMessage = QString::fromUtf8(kNothingToRuleOut);
            playGameHaptic(GameHaptic::warning);
            return;
        }
        QSet<int> out = eliminated.peek();
        out.insert(*candidate);
        eliminated = out;
        text = QString::fromUtf8(kRuledOut);
    }
    // Never refused: what the score cannot pay goes to the overdraft, a team may go below 0.
    chargePoints(cost);
    hintsUsed = hintsUsed.peek() + 1;
    hintStep = hintStep.peek() + 1;
    hintMessage = text;
    playGameHaptic(GameHaptic::hint);
}

// --- end and review ---------------------------------------------------------------------------

bool OddOneOutGameController::goalReached() const {
    // Counts answers, right or wrong. The first test keeps a round without questions from counting
    // as finished.
    return questionCount() > 0 && answerResults.peek().size() >= questionCount();
}

void OddOneOutGameController::applyEndBonuses(bool completed) {
    // Finishing is not enough: a round with every answer wrong gets no clock bonus.
    if (completed && correctCount() >= 1) awardRoundBonus(GameEconomy::clockBonus(secondsLeft.peek(), points.peek()));
}

GameRoundController::RecordFigures OddOneOutGameController::recordFigures() const {
    return {correctCount(), questionCount(), int(answerResults.peek().size())};
}

QStringList OddOneOutGameController::relationsPlayed() const {
    QStringList out;
    for (const OddQuestion& q : questions()) {
        QString name = oddRelationText(q.relation);
        // Keeps what follows the last dot, so "a.b.c" becomes "c". Without a dot lastIndexOf gives
        // -1, and mid(0) keeps the whole text.
        name = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
        // Each relation is listed once, in the order it was first played.
        if (!out.contains(name)) out << name;
    }
    return out;
}

void OddOneOutGameController::appendReportKeys(RoundProperties& p, bool completed) const {
    p << qMakePair(QStringLiteral("difficulty"), QVariant(gameDifficultyName(difficultyChoice())));
    p << qMakePair(QStringLiteral("players"), QVariant(players.peek()));
    p << qMakePair(QStringLiteral("questions_total"), QVariant(questionCount()));
    p << qMakePair(QStringLiteral("questions_answered"), QVariant(int(answerResults.peek().size())));
    p << qMakePair(QStringLiteral("correct_answers"), QVariant(correctCount()));
    p << qMakePair(QStringLiteral("completed_round"), QVariant(completed));
    p << qMakePair(QStringLiteral("best_streak"), QVariant(bestStreak.peek()));
    p << qMakePair(QStringLiteral("hints_used"), QVariant(hintsUsed.peek()));
    appendMeaningKeys(p);
    p << qMakePair(QStringLiteral("relations_played"), QVariant(relationsPlayed().join(QLatin1Char(','))));
}

void OddOneOutGameController::openSolutions() {
    // The review opens only on an ended round that has questions.
    if (phase.peek() != RoundPhase::ended || questions().isEmpty()) return;
    GameRoundController::openSolutions();
    reviewIndex = 0;
    // Clears the explanation left from play, so the review does not open with the meaning of
    // another question's root.
    lastRoot = QString();
    lastMeaning = QString();
}

// Finds the question by its intruder and moves the review to it. If two questions share an
// intruder the first one is chosen, and a root that is no question's intruder changes nothing.
void OddOneOutGameController::selectSolution(const QString& root) {
    const QList<OddQuestion> all = questions();
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i).options.value(all.at(i).oddIndex) != root) continue;
        reviewIndex = i;
        selectedSolution = root;
        selectedMeaning = meaningOf(root);
        lastRoot = root;
        lastMeaning = selectedMeaning.peek();
        playGameHaptic(GameHaptic::tap);
        return;
    }
}

}  // namespace app
