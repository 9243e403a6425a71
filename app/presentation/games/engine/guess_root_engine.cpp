/*
 * Holds the rules of the team guessing game: settings, deck, turns, swipes and scores. The
 * settings fix the deck size as teams times cycles times cards per turn; buildDeck makes that many
 * cards, cardsForTurn cuts out the slice for a turn number, and turnPlan maps the same number to a
 * team. The scoring methods work on a plain list of scores and refer to teams by their position in
 * it.
 */
#include "app/presentation/games/engine/guess_root_engine.h"

#include "app/presentation/games/shared/game_random.h"

#include <algorithm>
#include <numeric>
#include <cmath>

namespace app {

namespace {

constexpr int kTeams = 4;

}  // namespace

QString guessRootModeName(GuessRootMode m) {
    switch (m) {
    case GuessRootMode::act: return QStringLiteral("act");
    case GuessRootMode::draw: return QStringLiteral("draw");
    case GuessRootMode::random: return QStringLiteral("random");
    case GuessRootMode::explain: break;
    }
    return QStringLiteral("explain");
}

QString guessRootText(GuessRootMode m) { return QStringLiteral("GuessRootMode.") + guessRootModeName(m); }

QString guessRootText(GuessRootTurnSystem t) {
    // Indexed by the enum's value, so the names must follow the order of the enumerators.
    static const QStringList names = {"fullRound", "oneRoot", "fixedRoots"};
    return QStringLiteral("GuessRootTurnSystem.") + names.at(int(t));
}

QString guessRootText(GuessRootDeck d) {
    static const QStringList names = {"all", "frequent", "rare", "learned"};
    return QStringLiteral("GuessRootDeck.") + names.at(int(d));
}

QString guessRootText(SwipeVerdict v) {
    return QStringLiteral("SwipeVerdict.") + (v == SwipeVerdict::correct ? "correct" : "skip");
}

QString defaultTeamName(GuessRootTeamColor color) {
    switch (color) {
    case GuessRootTeamColor::green: return QStringLiteral("الفريق الأخضر");
    case GuessRootTeamColor::red: return QStringLiteral("الفريق الأحمر");
    case GuessRootTeamColor::amber: return QStringLiteral("الفريق الأصفر");
    case GuessRootTeamColor::blue: break;
    }
    return QStringLiteral("الفريق الأزرق");
}

// Brings the numbers into range once, so that the methods below can rely on them. The names become
// exactly four trimmed entries, blank where none was given, even when fewer teams play.
GuessRootSettings::GuessRootSettings(GuessRootSettingsInit init) : init_(std::move(init)) {
    init_.teamCount = std::clamp(init_.teamCount, 1, 4);
    init_.roundSeconds = std::clamp(init_.roundSeconds, 20, 180);
    init_.rootsPerTurn = std::clamp(init_.rootsPerTurn, 3, 12);
    init_.cyclesPerTeam = std::clamp(init_.cyclesPerTeam, 1, 5);
    QStringList names;
    for (int i = 0; i < kTeams; ++i) names << init_.teamNames.value(i).trimmed();
    init_.teamNames = names;
}

QString GuessRootSettings::teamNameAt(int index) const {
    if (index < 0 || index >= init_.teamCount) return {};
    const QString name = init_.teamNames.value(index);
    // A name of spaces alone was trimmed to nothing by the constructor, so it gets the colour's
    // default name too.
    return name.isEmpty() ? defaultTeamName(colorAt(index)) : name;
}

GuessRootTeamColor GuessRootSettings::colorAt(int index) { return GuessRootTeamColor(std::clamp(index, 0, 3)); }

int GuessRootSettings::turnClockSeconds() const {
    return init_.turnSystem == GuessRootTurnSystem::fixedRoots ? 0 : init_.roundSeconds;
}

int GuessRootSettings::rootsPerTurnOfSystem() const {
    switch (init_.turnSystem) {
    case GuessRootTurnSystem::oneRoot: return 1;
    case GuessRootTurnSystem::fixedRoots: return init_.rootsPerTurn;
    case GuessRootTurnSystem::fullRound: break;
    }
    // Provides one card per three seconds, rounded up, and at least 8: 60 seconds give (60 + 2) /
    // 3 = 20, while 20 seconds give 7, raised to 8.
    return std::max(8, (init_.roundSeconds + 2) / 3);
}

int GuessRootSettings::deckSize() const { return init_.teamCount * init_.cyclesPerTeam * rootsPerTurnOfSystem(); }

QList<GuessRootDeck> GuessRootCatalogue::availableDecks() const {
    QList<GuessRootDeck> out;
    for (GuessRootDeck d : {GuessRootDeck::all, GuessRootDeck::frequent, GuessRootDeck::rare, GuessRootDeck::learned})
        if (supports(d)) out << d;
    return out;
}

QString GuessRootCard::toString() const {
    return QStringLiteral("GuessRootCard(") + root + QStringLiteral(", ") + guessRootModeName(mode) + QLatin1Char(')');
}

// Gives one verdict per swipe. Firing disarms the gate, and it ignores further positions until one
// comes back within rearmWithin of the centre; that reading rearms it but yields no verdict.
// Without this, a card held past the threshold would be counted at each reading.
std::optional<SwipeVerdict> SwipeGate::read(double position) {
    if (armed_) {
        if (position >= fireAt) {
            armed_ = false;
            return SwipeVerdict::correct;
        }
        if (position <= -fireAt) {
            armed_ = false;
            return SwipeVerdict::skip;
        }
        return std::nullopt;
    }
    if (std::abs(position) <= rearmWithin) armed_ = true;
    return std::nullopt;
}

QList<GuessRootMode> GuessRootEngine::modeSequence(GuessRootMode mode, int count) {
    QList<GuessRootMode> out;
    if (mode != GuessRootMode::random) {
        for (int i = 0; i < count; ++i) out << mode;
        return out;
    }
    while (out.size() < count) {
        QList<GuessRootMode> three = {GuessRootMode::explain, GuessRootMode::act, GuessRootMode::draw};
        shuffleWith(three, random_);
        // Modes come in shuffled blocks of three. When a block would open with the mode that
        // closed the last one, its first moves to the end, so no mode comes twice running: after
        // draw, the block draw, act, explain becomes act, explain, draw.
        if (!out.isEmpty() && three.first() == out.last()) three.append(three.takeFirst());
        for (GuessRootMode m : three)
            if (out.size() < count) out << m;
    }
    return out;
}

QList<GuessRootCard> GuessRootEngine::buildDeck(const GuessRootSettings& settings) {
    const int size = settings.deckSize();
    const QStringList roots = catalogue_.rootsFor(settings.deck());
    // An empty pool must leave here, since the refill loop below would never reach its size.
    if (roots.isEmpty() || size < 1) return {};
    // The pool is used up before it is shuffled again: 10 roots and a size of 24 are dealt as 10 +
    // 10 + 4. A root can therefore follow itself where two shuffles meet.
    QStringList picked = shuffled(roots, random_).mid(0, size);
    while (picked.size() < size) picked += shuffled(roots, random_).mid(0, size - picked.size());
    const QList<GuessRootMode> modes = modeSequence(settings.mode(), size);
    QList<GuessRootCard> cards;
    for (int i = 0; i < size; ++i) cards << GuessRootCard{picked.at(i), catalogue_.meanings.value(picked.at(i)), modes.at(i)};
    return cards;
}

QList<GuessRootCard> GuessRootEngine::cardsForTurn(const QList<GuessRootCard>& cards, int perTurn, int turnIndex) {
    if (turnIndex < 0 || perTurn <= 0) return {};
    // Widened before the multiplication, so that on 64-bit platforms a large turn index does not
    // overflow int. With 5 cards per turn, turn 2 starts at card 10; the last slice may be
    // shorter.
    const qsizetype start = qsizetype(turnIndex) * perTurn;
    if (start >= cards.size()) return {};
    return cards.mid(start, perTurn);
}

// Each team plays once per cycle: 3 teams and 2 cycles give 0, 1, 2, 0, 1, 2.
QList<int> GuessRootEngine::turnPlan(const GuessRootSettings& settings) {
    QList<int> plan;
    for (int c = 0; c < settings.cyclesPerTeam(); ++c)
        for (int t = 0; t < settings.teamCount(); ++t) plan << t;
    return plan;
}

// A skip costs one point against ten for a correct card, and a turn never goes below zero: 2
// correct and 3 skips give 17, none correct and 4 skips give 0.
int GuessRootEngine::turnPoints(int correct, int skips) { return std::max(0, 10 * correct - skips); }

QList<int> GuessRootEngine::winners(const QList<int>& scores) {
    // max_element returns the end iterator for an empty list, which must not be dereferenced.
    if (scores.isEmpty()) return {};
    const int top = *std::max_element(scores.cbegin(), scores.cend());
    QList<int> out;
    for (int i = 0; i < scores.size(); ++i)
        if (scores.at(i) == top) out << i;
    return out;
}

// A rank is one more than the number of higher scores, so ties share a rank and the next one is
// skipped: 30, 20, 30, 10 give 1, 3, 1, 4.
QList<int> GuessRootEngine::ranks(const QList<int>& scores) {
    QList<int> out;
    for (int s : scores) out << 1 + int(std::count_if(scores.cbegin(), scores.cend(), [s](int o) { return o > s; }));
    return out;
}

QList<int> GuessRootEngine::standings(const QList<int>& scores) {
    QList<int> order(scores.size());
    std::iota(order.begin(), order.end(), 0);
    // The stable sort leaves tied teams in their list order: 30, 20, 30, 10 give the positions 0,
    // 2, 1, 3.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return scores.at(a) > scores.at(b); });
    return order;
}

int GuessRootEngine::recordedScore(const QList<int>& scores) {
    if (scores.isEmpty()) return 0;
    return *std::max_element(scores.cbegin(), scores.cend());
}

}  // namespace app
