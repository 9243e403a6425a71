/*
 * Defines the difficulty levels and turns them into a name and an Arabic label. The lookup by name
 * compares against gameDifficultyName itself, so both directions stay in step.
 */
#pragma once
// The three difficulties every configurable game offers, stored by name.

#include <QString>

#include <optional>

namespace app {

enum class GameDifficulty { easy, medium, hard };

inline QString gameDifficultyName(GameDifficulty d) {
    switch (d) {
    case GameDifficulty::medium: return QStringLiteral("medium");
    case GameDifficulty::hard: return QStringLiteral("hard");
    case GameDifficulty::easy: break;
    }
    // easy leaves the switch by break, so a value outside the enumerators ends up here as well.
    return QStringLiteral("easy");
}

inline QString gameDifficultyLabel(GameDifficulty d) {
    switch (d) {
    case GameDifficulty::medium: return QStringLiteral("متوسط");
    case GameDifficulty::hard: return QStringLiteral("صعب");
    case GameDifficulty::easy: break;
    }
    return QStringLiteral("سهل");
}

// The match is exact, case included; an unknown name gives nullopt and leaves the default to the
// caller.
inline std::optional<GameDifficulty> gameDifficultyByName(const QString& name) {
    for (GameDifficulty d : {GameDifficulty::easy, GameDifficulty::medium, GameDifficulty::hard})
        if (gameDifficultyName(d) == name) return d;
    return std::nullopt;
}

}  // namespace app
