#pragma once
// A game page in a navigator on the offscreen platform, opened from the registry and started as
// a user does: the set-up page's choices and its start button clicked with a press, the event
// loop running, then the release; the board then played the same way; and the screenshots of
// each state at 420 × 860 (stacked) and 1280 × 800 (beside).

#include "app/presentation/games/games_registry.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/games/shared/game_round.view.h"
#include "app/presentation/games/shared/game_scaffold.h"
#include "app/presentation/shared/games/game_keyboard_scope.h"
#include "tests/app/presentation/games/rounds/round_fixture.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/shots.h"
#include "tests/support/user_input.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPair>
#include <QScrollArea>

#include <memory>

namespace games_testing {

class GameScreenFixture : public RoundFixture {
protected:
    // The window's size while a test runs (the shots resize it and come back).
    virtual QSize windowSize() const { return {420, 860}; }
    // The main page's binding (none: the fixture's services stand alone).
    virtual std::shared_ptr<platform::Binding> mainPageBinding() const { return nullptr; }

    void SetUp() override { openWindow(); }
    // A fresh window of windowSize() on the main page.
    void openWindow() {
        root.reset();
        navtest::settle();
        root = std::make_unique<platform::NavRoot>();
        root->resize(windowSize());
        // As the app lays out its window.
        root->setLayoutDirection(Qt::RightToLeft);
        root->nav().setAnimationsEnabled(false);
        root->nav().setRoutes({navtest::page("/main", mainPageBinding())});
        navtest::resultOf(root->nav().offAll("/main"));
        root->show();
        navtest::settle();
    }
    void TearDown() override {
        root.reset();
        navtest::settle();
    }

    // The set-up page of the game on top.
    app::GameSetupScreen* setupPage() const {
        auto* gate = root->findChild<app::GameSetupGate*>();
        return gate ? gate->setupScreen() : nullptr;
    }
    // Opens the game from the registry, clicks the chosen team count, difficulty and options on
    // its set-up page and then its start button, and waits for the round to leave loading.
    template <typename View>
    View* open(const QString& id, int teams = 1, const QString& difficulty = {},
               const QList<QPair<QString, QString>>& options = {}) {
        EXPECT_TRUE(app::openGameScreen(id));
        navtest::settle();
        app::GameSetupScreen* setup = setupPage();
        if (!setup) return nullptr;
        QList<QPair<QString, QString>> choices = options;
        if (teams > 1) choices.prepend({QStringLiteral("players"), QString::number(teams)});
        if (!difficulty.isEmpty()) choices.append({QStringLiteral("difficulty"), difficulty});
        for (const auto& [group, value] : choices)
            if (QAbstractButton* chip = setup->chip(group, value)) click(chip);
        click(setup->startButton());
        navtest::settle();
        auto* view = root->findChild<View*>();
        if (view) pumpUntil([&] { return view->roundController()->phase.peek() != app::RoundPhase::loading; });
        pump();
        return view;
    }
    // A user's click at the point (the centre by default), scrolled into view first as a user
    // scrolls to it; the views follow on the next turns.
    static void click(QWidget* target, QPointF at = {}) {
        if (!target) return;
        for (QWidget* p = target->parentWidget(); p; p = p->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(p)) {
                area->ensureWidgetVisible(target);
                pump();
                break;
            }
        testing_support::userClick(target, at.toPoint());
        pump();
    }
    // A press at the first point, a drag through the others and a release at the last.
    static void trace(QWidget* target, const QList<QPointF>& points, int stepsPerLeg = 4) {
        QList<QPoint> whole;
        for (const QPointF& p : points) whole << p.toPoint();
        testing_support::userTrace(target, whole, stepsPerLeg);
        pump();
    }
    // A key as the page's keyboard scope receives it.
    static void key(app::GameRoundView* view, int code, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, code, mods, text);
        QCoreApplication::sendEvent(view->scaffold()->keyboardScope(), &press);
        pump();
    }
    // The page at each size, after settleMs on the virtual clock for the looks that blend in.
    void shot(const QString& name, const QList<QSize>& sizes = {QSize(420, 860), QSize(1280, 800)}, qint64 settleMs = 0) {
        for (const QSize size : sizes) {
            root->resize(size);
            navtest::settle();
            if (settleMs > 0) advance(settleMs);
            pump();
            EXPECT_TRUE(testing_support::saveShot(root->grab(), name + QStringLiteral("_") + QString::number(size.width()) + ".png"));
        }
        root->resize(windowSize());
        navtest::settle();
    }

    std::unique_ptr<platform::NavRoot> root;
};

}  // namespace games_testing
