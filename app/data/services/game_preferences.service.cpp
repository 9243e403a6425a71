/*
 * Stores a game's setup as separate settings, one per field and per option, with reading and
 * writing building their keys through the same two helpers so that what was stored is found again.
 */
#include "app/data/services/game_preferences.service.h"

#include "platform/registry/shared_lookup.h"

namespace app {

namespace {

QString fieldOf(const QString& gameId, const QString& field) { return gameId + QLatin1Char('_') + field; }
// The "opt_" part keeps an option apart from a field of the same name: for game "x", option
// "players" gives "x_opt_players" and the field gives "x_players".
QString optionOf(const QString& gameId, const QString& key) { return fieldOf(gameId, QStringLiteral("opt_") + key); }

}  // namespace

GamePreferencesService GamePreferencesService::app() {
    return GamePreferencesService(platform::tryFindShared<StorageProvider>());
}

StoredGameSetup GamePreferencesService::setup(const QString& gameId, const QStringList& optionKeys) const {
    const SettingStore s = settings();
    StoredGameSetup out;
    out.difficulty = s.stored(GameSettings::setupText, fieldOf(gameId, QStringLiteral("difficulty")));
    out.players = s.stored(GameSettings::setupNumber, fieldOf(gameId, QStringLiteral("players")));
    out.askMeaning = s.stored(GameSettings::setupFlag, fieldOf(gameId, QStringLiteral("meaning")));
    // An option with nothing stored is left out, so the list can be shorter than the keys asked
    // for.
    for (const QString& key : optionKeys)
        if (const auto value = s.stored(GameSettings::setupText, optionOf(gameId, key))) out.options.append({key, *value});
    return out;
}

void GamePreferencesService::storeSetup(const QString& gameId, const StoredGameSetup& setup) {
    SettingStore s = settings();
    // A field that is none is skipped, not cleared: its earlier stored value stays.
    if (setup.difficulty) s.set(GameSettings::setupText, fieldOf(gameId, QStringLiteral("difficulty")), *setup.difficulty);
    if (setup.players) s.set(GameSettings::setupNumber, fieldOf(gameId, QStringLiteral("players")), *setup.players);
    if (setup.askMeaning) s.set(GameSettings::setupFlag, fieldOf(gameId, QStringLiteral("meaning")), *setup.askMeaning);
    for (const auto& [key, value] : setup.options) s.set(GameSettings::setupText, optionOf(gameId, key), value);
}

}  // namespace app
