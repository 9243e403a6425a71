#pragma once
// The one ordered list of the thirteen word games: id, title, colours, icon, art and the screen
// that opens the game. Everything that lists, labels or opens a game reads it.

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace app {

enum class GameStatus { available };

struct GameInfo {
    QString id;
    QString title;
    QColor color;
    QColor deepColor;
    QString iconName;  // an outline icon of the icon package
    QString image;     // "assets/images/games/<id>.png"
    GameStatus status = GameStatus::available;
    // The game's screen; games whose screen is not in this build open none.
    std::function<QWidget*()> builder;
    // The outline icon, square at size, stroked in colour.
    QWidget* icon(QColor colour, int size) const;
};

const QList<GameInfo>& kTavrelGames();
// The first entry with that id, or null.
const GameInfo* findGame(const QString& id);
// Pushes the game's screen; false when the game has none in this build.
bool openGameScreen(const QString& id);

}  // namespace app
