#pragma once
// What a game's set-up page offers (texts, options, palette), the choice the player starts with,
// and the store that remembers the last started choice of each game.

#include "app/presentation/games/engine/game_difficulty.h"
#include "app/presentation/shared/games/arcade.style.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace app {

struct SetupChoiceItem {
    QString value;
    QString label;
};

// The one kind of option: a choice among items, stored by value.
struct SetupChoice {
    QString key;
    QString title;
    QString hint;
    QList<SetupChoiceItem> items;
    QString defaultValue;
    bool hasValue(const QString& value) const;
};

struct GameSetupSpec {
    QString id;
    QString title;
    QString tagline;
    QStringList howToPlay;
    QList<SetupChoice> options;
    bool showDifficulty = true;
    GameDifficulty defaultDifficulty = GameDifficulty::easy;
    ArcadePalette palette;

    // The set-up of one of the twelve set-up games; none for another id.
    static const GameSetupSpec* of(const QString& gameId);
    static const QList<GameSetupSpec>& all();
};

struct GameSetupResult {
    GameDifficulty difficulty = GameDifficulty::easy;
    int playerCount = 1;
    bool askMeaning = false;
    QMap<QString, QString> values;

    static GameSetupResult fromSpec(const GameSetupSpec& spec);
    struct Changes {
        std::optional<GameDifficulty> difficulty;
        std::optional<int> playerCount;
        std::optional<bool> askMeaning;
        std::optional<QMap<QString, QString>> values;
    };
    GameSetupResult copyWith(const Changes& changes) const;
    QString choice(const QString& key, const QString& fallback) const { return values.value(key, fallback); }
    bool operator==(const GameSetupResult&) const = default;
};

class GameSetupStore {
public:
    // The stored choice, each field falling back to its default on its own.
    static GameSetupResult load(const GameSetupSpec& spec);
    // Writes field by field; a failing write ends it silently.
    static QCoro::Task<> save(GameSetupSpec spec, GameSetupResult result);
};

}  // namespace app
