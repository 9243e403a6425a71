/*
 * Holds the word games in one static list, built on first use, and looks up and opens games from
 * it. A helper turns each row into a full entry, deriving the image path from the id and, where a
 * gated screen is given, a builder that finds its set-up spec by the same id. A second one-time
 * step gives the guessing game its ungated builder. Opening a game finds its entry and hands that
 * builder to the navigator as a page, so the id ties together the row, image, spec and route.
 */
#include "app/presentation/games/games_registry.h"

#include "app/infrastructure/widgets/app_icon.h"
#include "app/presentation/games/anagram/anagram_game.screen.h"
#include "app/presentation/games/builder/builder_game.screen.h"
#include "app/presentation/games/cards/cards_game.screen.h"
#include "app/presentation/games/circle/circle_game.screen.h"
#include "app/presentation/games/grid/grid_game.screen.h"
#include "app/presentation/games/guess_root/guess_root_game.screen.h"
#include "app/presentation/games/matrix/matrix_game.screen.h"
#include "app/presentation/games/memory/memory_game.screen.h"
#include "app/presentation/games/seek/seek_game.screen.h"
#include "app/presentation/games/swap/swap_game.screen.h"
#include "app/presentation/games/odd_one_out/odd_one_out_game.screen.h"
#include "app/presentation/games/quranic/quranic_game.screen.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/games/crossword/crossword_game.screen.h"
#include "platform/navigation/nav.h"

namespace app {

namespace {

// A game behind the set-up gate (`gated`), which starts a fresh round view of the game's own per
// start; the gate reads the set-up options of the game's id.
using GatedScreen = QWidget* (*)(const GameSetupSpec&);

// The id must be a Latin-1 string, unique in the list, since lookups return the first match.
// Colours are 0xAARRGGBB and need their leading FF: fromRgba keeps the alpha byte, so 0x00E8B23F
// would be fully transparent.
GameInfo entry(const char* id, const QString& title, QRgb color, QRgb deep, const char* icon, GatedScreen gated = nullptr) {
    GameInfo g;
    g.id = QString::fromLatin1(id);
    g.title = title;
    g.color = QColor::fromRgba(color);
    g.deepColor = QColor::fromRgba(deep);
    g.iconName = QString::fromLatin1(icon);
    // The id is also the file name: "crossword" gives "assets/images/games/crossword.png", so
    // renaming an id means renaming its picture.
    g.image = QStringLiteral("assets/images/games/") + g.id + QStringLiteral(".png");
    // The spec is looked up when the screen is built, not while the list is being filled. The
    // result of of() is dereferenced without a check, so an id with a gated screen must have a
    // set-up spec. The lambda holds its own copy of the id and doesn't depend on g, which is a
    // local here.
    if (gated) g.builder = [gated, id = g.id] { return gated(*GameSetupSpec::of(id)); };
    return g;
}

QList<GameInfo>& games() {
    static QList<GameInfo> list = {
        entry("crossword", QStringLiteral("الكلمات المتقاطعة"), 0xFFE8B23F, 0xFFA97A15, "grid-4x4", gatedRoundScreen<CrosswordRoundView>),
        entry("word_wheel", QStringLiteral("دائرة الجذور"), 0xFF7B6FC4, 0xFF55489C, "circles-overlap", gatedRoundScreen<CircleRoundView>),
        entry("root_grid", QStringLiteral("شبكة الجذور"), 0xFF33C79E, 0xFF1E8F73, "network-star", gatedRoundScreen<GridRoundView>),
        entry("letter_matrix", QStringLiteral("مصفوفة الحروف"), 0xFF4079B5, 0xFF2C5684, "layout-grid", gatedRoundScreen<MatrixRoundView>),
        entry("root_builder", QStringLiteral("ركّب الجذور"), 0xFFA06AE8, 0xFF6E3BB0, "blocks-stacked", gatedRoundScreen<BuilderRoundView>),
        entry("letter_cards", QStringLiteral("بطاقات الحروف"), 0xFFE8913F, 0xFFB0651F, "playing-cards", gatedRoundScreen<CardsRoundView>),
        entry("anagram", QStringLiteral("لعبة التقليب"), 0xFFE85D7A, 0xFFC13E5B, "refresh-cw", gatedRoundScreen<AnagramRoundView>),
        entry("letter_swap", QStringLiteral("الحرف المتغيّر"), 0xFF4A9FD8, 0xFF2C6FA8, "arrow-left-right", gatedRoundScreen<SwapRoundView>),
        entry("root_seek", QStringLiteral("جد الجذر"), 0xFF7CBF3F, 0xFF4E8C24, "search", gatedRoundScreen<SeekRoundView>),
        entry("memory_pairs", QStringLiteral("لعبة الذاكرة"), 0xFFB265D8, 0xFF8B3FB8, "board-panels", gatedRoundScreen<MemoryRoundView>),
        entry("odd_one_out", QStringLiteral("العنصر المختلف"), 0xFFE09A33, 0xFFB86E12, "funnel", gatedRoundScreen<OddOneOutRoundView>),
        entry("guess_root", QStringLiteral("أحزر الجذر"), 0xFFF2603F, 0xFFB33520, "theatre-masks"),
        entry("quranic_sort", QStringLiteral("ورد في القرآن؟"), 0xFF3FA9A5, 0xFF1F7A78, "split", gatedRoundScreen<QuranicRoundView>),
    };
    // A static initialiser runs once, so the builder is set on the first call and later calls go
    // straight to the return. It must come after the list, which it changes in place.
    static const bool withScreens = [] {
        // The guessing game opens a screen of its own, outside the set-up gate.
        for (GameInfo& g : list)
            if (g.id == QLatin1String("guess_root")) g.builder = [] { return new GuessRootGameScreen; };
        return true;
    }();
    Q_UNUSED(withScreens);
    return list;
}

}  // namespace

QWidget* GameInfo::icon(QColor colour, int size) const {
    // The colour is captured and the theme argument ignored, so the icon keeps this colour under
    // any theme. It's created without a parent, so the caller has to place it in a layout or own
    // it.
    return new AppIcon(iconName, size, [colour](const ThemeData&) { return colour; });
}

const QList<GameInfo>& kTavrelGames() { return games(); }

// The pointer refers into the static list and stays valid as long as nobody adds, removes or
// reorders entries. Ids are compared exactly, including case.
const GameInfo* findGame(const QString& id) {
    for (const GameInfo& g : games())
        if (g.id == id) return &g;
    return nullptr;
}

bool openGameScreen(const QString& id) {
    const GameInfo* game = findGame(id);
    platform::Nav* nav = platform::Nav::tryInstance();
    // All three are checked before a page is made, so an unknown id, an entry without a builder or
    // an absent navigator returns false with nothing pushed.
    if (!game || !game->builder || !nav) return false;
    platform::Page page;
    page.name = QStringLiteral("/games/") + id;
    // The page receives the builder, not a finished widget; no screen is created in this function.
    page.screen = game->builder;
    nav->pushPage(page);
    return true;
}

}  // namespace app
