#pragma once
// Who plays and how, as every guess-the-root view shows it: each team's two colours and colour
// word, each play mode's symbol, word, description and instruction, the turn systems' labels,
// and the game's own look.

#include "app/infrastructure/theme/color_math.h"
#include "app/presentation/games/engine/guess_root_engine.h"
#include "app/presentation/shared/games/arcade.style.h"

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;

namespace app {

struct TeamStyle {
    QColor light;
    QColor deep;
    static TeamStyle of(GuessRootTeamColor color);
    static TeamStyle ofTeam(int index) { return of(GuessRootSettings::colorAt(index)); }
    ArcadePalette palette() const { return {light, deep, light}; }
};

struct GuessRootModeInfo {
    QString symbol;
    QString word;
    QString description;
    QString instruction;
    static GuessRootModeInfo of(GuessRootMode mode);
};

// The game's palette: accent, gradient partner and glow.
ArcadePalette guessRootPalette();
QString turnSystemLabel(GuessRootTurnSystem system);
QString turnSystemCaption(GuessRootTurnSystem system);
// "فريق واحد", "فريقان", "3 فرق".
QString teamCountLabel(int count);
// The page's text face; emoji fall back to the bundled emoji face.
QFont guessRootFont(double pixelSize, QFont::Weight weight = QFont::Normal);
// A label that never reads its text as markup (team names are typed by the players).
QLabel* guessRootLabel(const QString& text, double pixelSize, QFont::Weight weight, QColor colour, bool wrap = false);

}  // namespace app
