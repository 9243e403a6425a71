#pragma once
// Guess-the-root, a party game for one to four teams on one device: a player conveys each root
// of the deck to their team (in words, by acting or by drawing) and swipes it up when guessed or
// down to skip. These are its pure rules: the match settings and their bounds, the decks, the
// way each card is played, the turns, the points, ranks and standings, and the swipe gate.

#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>

#include <array>
#include <optional>

namespace app {

class GameRandom;

enum class GuessRootMode { explain, act, draw, random };
enum class GuessRootTurnSystem { fullRound, oneRoot, fixedRoots };
enum class GuessRootDeck { all, frequent, rare, learned };
enum class GuessRootTeamColor { blue, green, red, amber };
enum class SwipeVerdict { correct, skip };

QString guessRootModeName(GuessRootMode m);
// "GuessRootMode." and the value's name; the same form for the other enumerations.
QString guessRootText(GuessRootMode m);
QString guessRootText(GuessRootTurnSystem t);
QString guessRootText(GuessRootDeck d);
QString guessRootText(SwipeVerdict v);
QString defaultTeamName(GuessRootTeamColor color);

struct GuessRootSettingsInit {
    GuessRootMode mode = GuessRootMode::explain;
    int teamCount = 2;
    QStringList teamNames;
    GuessRootTurnSystem turnSystem = GuessRootTurnSystem::fullRound;
    int roundSeconds = 60;
    int rootsPerTurn = 5;
    int cyclesPerTeam = 1;
    bool showMeaning = true;
    GuessRootDeck deck = GuessRootDeck::frequent;
};

class GuessRootSettings {
public:
    explicit GuessRootSettings(GuessRootSettingsInit init = {});

    GuessRootMode mode() const { return init_.mode; }
    int teamCount() const { return init_.teamCount; }
    const QStringList& teamNames() const { return init_.teamNames; }  // always 4 entries
    GuessRootTurnSystem turnSystem() const { return init_.turnSystem; }
    int roundSeconds() const { return init_.roundSeconds; }
    int rootsPerTurn() const { return init_.rootsPerTurn; }
    int cyclesPerTeam() const { return init_.cyclesPerTeam; }
    bool showMeaning() const { return init_.showMeaning; }
    GuessRootDeck deck() const { return init_.deck; }

    // A new settings object through the constructor; edit changes a copy of this one's values.
    template <typename Edit>
    GuessRootSettings copyWith(Edit edit) const {
        GuessRootSettingsInit next = init_;
        edit(next);
        return GuessRootSettings(next);
    }
    QString teamNameAt(int index) const;
    static GuessRootTeamColor colorAt(int index);
    int turnClockSeconds() const;
    int deckSize() const;
    int rootsPerTurnOfSystem() const;

private:
    GuessRootSettingsInit init_;
};

struct GuessRootCatalogue {
    QHash<GuessRootDeck, QStringList> decks;
    QMap<QString, QString> meanings;  // non-empty meanings only
    QStringList rootsFor(GuessRootDeck deck) const { return decks.value(deck); }
    bool supports(GuessRootDeck deck) const { return decks.value(deck).size() > 11; }
    QList<GuessRootDeck> availableDecks() const;
    bool isEmpty() const { return availableDecks().isEmpty(); }
};

struct GuessRootCard {
    QString root;
    QString meaning;
    GuessRootMode mode = GuessRootMode::explain;
    QString toString() const;
    bool operator==(const GuessRootCard&) const = default;
};

struct GuessRootPlay {
    QString root;
    QString explanation;
    GuessRootMode mode = GuessRootMode::explain;
    int team = 0;
    bool guessed = false;
};

class SwipeGate {
public:
    static constexpr double fireAt = 0.62;
    static constexpr double rearmWithin = 0.24;
    bool armed() const { return armed_; }
    std::optional<SwipeVerdict> read(double position);

private:
    bool armed_ = true;
};

class GuessRootEngine {
public:
    GuessRootEngine(GuessRootCatalogue catalogue, GameRandom& random) : catalogue_(std::move(catalogue)), random_(random) {}

    QList<GuessRootCard> buildDeck(const GuessRootSettings& settings);
    QList<GuessRootMode> modeSequence(GuessRootMode mode, int count);

    static QList<GuessRootCard> cardsForTurn(const QList<GuessRootCard>& cards, int perTurn, int turnIndex);
    static QList<int> turnPlan(const GuessRootSettings& settings);
    static int turnPoints(int correct, int skips);
    static QList<int> winners(const QList<int>& scores);
    static QList<int> ranks(const QList<int>& scores);
    static QList<int> standings(const QList<int>& scores);
    static int recordedScore(const QList<int>& scores);

    const GuessRootCatalogue& catalogue() const { return catalogue_; }

private:
    GuessRootCatalogue catalogue_;
    GameRandom& random_;
};

}  // namespace app
