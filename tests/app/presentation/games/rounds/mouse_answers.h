#pragma once
// One answer of each game given by hand: its control clicked, or its letters traced, with a press,
// the event loop running, then the release. Each answer tells whether the game took it.

#include "tests/app/presentation/games/rounds/game_screen_fixture.h"

#include <QList>
#include <QPointF>

#include <functional>

namespace app {
class CellTraceBoard;
}

namespace games_testing {

// The fixture's hand, open to the answers.
class MouseHand : public GameScreenFixture {
public:
    using GameScreenFixture::advance;
    using GameScreenFixture::click;
    using GameScreenFixture::trace;

    static QList<QPointF> centres(const app::CellTraceBoard* board, const QList<int>& cells);
};

using MouseAnswer = std::function<bool(MouseHand&, app::GameRoundView*)>;

struct MouseCase {
    const char* id;
    MouseAnswer answer;
};

// Every game that plays in a round view, in the registry's order.
const QList<MouseCase>& mouseAnswers();
const MouseCase& mouseAnswerFor(const QString& id);

}  // namespace games_testing
