/*
 * Shows the party match as two stacked worlds, a scaffold for the set-up, results and review pages
 * and a keyboard scope for the turns. One observer, rebuild, reads the controller's state and
 * makes a text key of what the current view's structure depends on. A changed key replaces the
 * view, while an unchanged one only passes fresh values to the countdown or play stage. Taps and
 * keys go to the controller, whose new state comes back through the same observer. The team name
 * editors belong to the screen and are lent to the step that shows them.
 */
#include "app/presentation/games/guess_root/guess_root_game.screen.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/data/services/game_scores.service.h"
#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/games/guess_root/widgets/guess_root_controls.h"
#include "app/presentation/games/guess_root/widgets/guess_root_results.h"
#include "app/presentation/games/guess_root/widgets/guess_root_turn.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/shared/games/game_keys.h"
#include "app/presentation/games/shared/game_scaffold.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace app {

namespace {

constexpr double kSetupWidth = 600;

// Words the limit of a turn for its intro: a time for the full round, a number of roots for the
// other two systems.
QString limitLabel(const GuessRootSettings& s) {
    switch (s.turnSystem()) {
    case GuessRootTurnSystem::fullRound: return arabicCount(s.roundSeconds(), nouns::second());
    case GuessRootTurnSystem::oneRoot: return QStringLiteral("جذر واحد");
    case GuessRootTurnSystem::fixedRoots: return arabicCount(s.rootsPerTurn(), nouns::root());
    }
    return {};
}

// The four phases shown in the round world. Loading, errors, results and review count as set-up
// views and appear in the scaffold.
bool isRoundPhase(GuessRootPhase p) {
    return p == GuessRootPhase::turnIntro || p == GuessRootPhase::countdown || p == GuessRootPhase::playing || p == GuessRootPhase::roundEnd;
}

}  // namespace

// Maps a key to the one action that fits the current phase. Escape is looked at first and leaves
// from any phase. A key that does not fit breaks out of the switch and is reported as ignored, so
// that others may still use it.
GameKeyResult guessRootGameScreenOnKey(GuessRootGameController& c, const QKeyEvent& e, const std::function<void()>& leave) {
    if (GameKeys::isEscape(e)) {
        if (leave) leave();
        return GameKeyResult::handled;
    }
    switch (c.phase.peek()) {
    case GuessRootPhase::howToPlay:
        if (!GameKeys::isEnter(e)) break;
        c.openMatchSettings();
        return GameKeyResult::handled;
    case GuessRootPhase::matchSettings:
        if (!GameKeys::isEnter(e)) break;
        c.startMatch();
        return GameKeyResult::handled;
    case GuessRootPhase::turnIntro:
        if (!GameKeys::isActivate(e)) break;
        c.beginTurn();
        return GameKeyResult::handled;
    case GuessRootPhase::playing:
        // Only a plain key press judges a card; a release or a press with a chord must not count,
        // or one stroke could score twice.
        if (!GameKeys::isKeyDown(e) || GameKeys::hasChord(e)) break;
        // Up marks the root as guessed and Down skips it.
        if (e.key() == Qt::Key_Up) {
            c.markCorrect();
            return GameKeyResult::handled;
        }
        if (e.key() == Qt::Key_Down) {
            c.skipRoot();
            return GameKeyResult::handled;
        }
        break;
    case GuessRootPhase::roundEnd:
        if (!GameKeys::isActivate(e)) break;
        c.nextTurn();
        return GameKeyResult::handled;
    // The remaining phases, such as countdown and results, have no key of their own apart from
    // Escape.
    default: break;
    }
    return GameKeyResult::ignored;
}

// Builds the lasting frame once; the views inside it come and go with the phase. The tag is made
// from the screen's own address, so two screens open at once keep separate controllers in the
// registry.
GuessRootGameScreen::GuessRootGameScreen(QWidget* parent) : QWidget(parent), tag_(QString::number(reinterpret_cast<quintptr>(this))) {
    // A missing root pool is not checked here, as the controller answers a null one with its error
    // phase.
    controller_ = std::make_shared<GuessRootGameController>(findGameService<RootPoolService>(), findGameService<GameScoresService>());
    GuessRootGameController* c = controller_.get();

    // The four name editors outlive the steps that show them, so typing is never lost.
    nameKeeper_ = new QWidget(this);
    // Hidden, so an editor parked here also reports itself as not visible. The Return handler
    // below relies on that to pass over unused teams.
    nameKeeper_->hide();
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit(nameKeeper_);
        field->setMaxLength(TeamNameField::kMaxLength);
        // textEdited fires for the user's typing but not for text set by code, so filling a field
        // never writes back into the settings.
        connect(field, &QLineEdit::textEdited, this, [c, i](const QString& text) { c->setTeamName(i, text); });
        // With two teams, Return in the first field moves to the second. In the second it does
        // nothing, because fields 3 and 4 are parked out of sight.
        connect(field, &QLineEdit::returnPressed, this, [this, i] {
            // The keyboard action moves on to the next name.
            for (int j = i + 1; j < 4; ++j)
                if (names_.at(j)->isVisible()) return names_.at(j)->setFocus();
        });
        names_[i] = field;
    }

    auto* setupBody = new QWidget;
    setupPages_ = new QStackedLayout;
    auto* pagesHost = new QWidget;
    pagesHost->setLayout(setupPages_);
    auto* bodyColumn = new QVBoxLayout(setupBody);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    // Caps the width of the set-up pages at 600, so they do not stretch across a wide window.
    bodyColumn->addWidget(new WidthLimiter(pagesHost, kSetupWidth));
    // Both worlds send their keys to handleKey, so the same rules hold whichever of them is on
    // show.
    new GameKeyListener(setupBody, [this](const QKeyEvent& e) { return handleKey(e); }, 0, true);
    scaffold_ = new GameScaffold(QStringLiteral("أحزر الجذر"), guessRootPalette(), setupBody);
    scaffold_->onBack = [this] { leave(); };

    roundScope_ = new GameKeyboardScope;
    roundScope_->onKey = [this](const QKeyEvent& e) { return handleKey(e); };
    roundScope_->onEscape = [this] { leave(); };
    auto* roundHost = new QWidget;
    roundPages_ = new QStackedLayout(roundHost);
    roundScope_->setContent(roundHost);

    worlds_ = new QStackedLayout(this);
    worlds_->addWidget(scaffold_);
    worlds_->addWidget(roundScope_);

    platform::Registry::instance().put<GuessRootGameController>(controller_, tag_);
    // Comes last because rebuild uses both page stacks, the scaffold, the round scope and all four
    // name fields.
    platform::observe(this, [this] { rebuild(); });
}

GuessRootGameScreen::~GuessRootGameScreen() {
    // Deleting the controller from the registry runs its close: timers stop, the lock is released.
    platform::Registry::instance().remove<GuessRootGameController>(tag_, true);
}

bool GuessRootGameScreen::inRoundWorld() const { return worlds_->currentWidget() == roundScope_; }

GameKeyResult GuessRootGameScreen::handleKey(const QKeyEvent& event) {
    return guessRootGameScreenOnKey(*controller_, event, [this] { leave(); });
}

// Leaves the game by popping the page. Without a navigator, as when the screen stands alone, it
// does nothing.
void GuessRootGameScreen::leave() {
    if (platform::Nav* nav = platform::Nav::tryInstance()) nav->pop();
}

// Takes the name editors back from the rows that show them. This must happen before the old view
// is deleted, because Qt deletes children along with their parent and names_ would then point to
// destroyed fields.
void GuessRootGameScreen::keepNameFields() {
    for (QLineEdit* field : names_)
        if (field->parentWidget() != nameKeeper_)
            if (auto* row = qobject_cast<TeamNameField*>(field->parentWidget())) row->release(nameKeeper_);
}

// Brings the screen in line with the controller. The first half picks or builds the view and the
// second feeds the live one. The get() calls whose result is dropped matter too: they make this
// run again when those values change, even though the code below reads them by peek() or through
// queries.
void GuessRootGameScreen::rebuild() {
    GuessRootGameController* c = controller_.get();
    const GuessRootPhase phase = c->phase.get();
    const GuessRootSettings s = c->settings.get();
    const int turn = c->turnIndex.get();
    c->catalogueSerial.get();
    c->bestScore.get();
    c->teamScores.get();
    c->plays.get();
    c->isNewBest.get();
    c->previousBest.get();
    const int countdown = c->countdownValue.get();
    const int seconds = c->secondsLeft.get();
    c->cardIndex.get();
    c->turnCards.get();
    const int verdicts = c->verdictCount.get();
    const std::optional<bool> last = c->lastVerdict.get();
    c->turnEndedByClock.get();

    // The key holds the phase and whatever the view is built from. In play at turn index 2 it is
    // "6/2", and it stays so as the clock ticks or cards are judged, so the stage is kept.
    QString key = QString::number(int(phase));
    switch (phase) {
    // The team names are left out on purpose of the key: typing changes the settings, and a
    // rebuild at each letter would pull the field from under the cursor.
    case GuessRootPhase::howToPlay: key += QStringLiteral("/%1/%2").arg(int(s.mode())).arg(s.teamCount()); break;
    case GuessRootPhase::matchSettings:
        // Each of these values is drawn into the page when it is built, the chosen chips for
        // example, so a change to one needs a new page.
        key += QStringLiteral("/%1/%2/%3/%4/%5/%6")
                   .arg(int(s.turnSystem()))
                   .arg(s.roundSeconds())
                   .arg(s.rootsPerTurn())
                   .arg(s.cyclesPerTeam())
                   .arg(int(s.showMeaning()))
                   .arg(c->bestScore.peek());
        key += QStringLiteral("/%1/%2").arg(int(s.mode())).arg(s.teamCount());
        break;
    case GuessRootPhase::turnIntro:
    case GuessRootPhase::countdown:
    case GuessRootPhase::playing: key += QStringLiteral("/%1").arg(turn); break;
    case GuessRootPhase::roundEnd: key += QStringLiteral("/%1/%2").arg(turn).arg(c->plays.peek().size()); break;
    // The match number sets the results of a replay apart from those of the match before.
    case GuessRootPhase::results: key += QStringLiteral("/%1/%2").arg(c->matchGeneration).arg(int(c->isNewBest.peek())); break;
    default: break;
    }
    if (key != builtKey_) {
        builtKey_ = key;
        // Before the old view is given up, so the editors are already back with their keeper when
        // it goes.
        keepNameFields();
        // Both pointers lead into the old view. Cleared here, they are set again only if the new
        // view has such a part, and the updates at the end skip what is null.
        stage_ = nullptr;
        countdown_ = nullptr;
        // Deleted later and not at once, since this can run inside a click on a button of that
        // very view, such as a mode card.
        if (view_) view_->deleteLater();
        if (isRoundPhase(phase)) {
            view_ = buildRoundView(phase);
            // Zero means that no set-up step was on show, so coming back from a match does not
            // animate the dots.
            shownStep_ = 0;
            roundPages_->addWidget(view_);
            roundPages_->setCurrentWidget(view_);
            worlds_->setCurrentWidget(roundScope_);
            // The scope needs the focus for the arrow and activation keys to reach handleKey.
            roundScope_->setFocus(Qt::OtherFocusReason);
        } else {
            view_ = buildSetupView(phase);
            // From one set-up step to the other, the step dots move between their looks.
            const int step = phase == GuessRootPhase::howToPlay ? 1 : phase == GuessRootPhase::matchSettings ? 2 : 0;
            // Only a move between the two steps animates, from 1 to 2 or back. A rebuild of the
            // same step after a changed choice, or an arrival from another page, does not.
            if (auto* page = qobject_cast<GuessRootStep*>(view_.data()); page && shownStep_ != 0 && shownStep_ != step)
                page->arriveFrom(shownStep_);
            shownStep_ = step;
            setupPages_->addWidget(view_);
            setupPages_->setCurrentWidget(view_);
            worlds_->setCurrentWidget(scaffold_);
            // Takes the focus only when nothing on this screen has it, so focus that is already
            // inside is left where it is.
            if (QApplication::focusWidget() == nullptr || !isAncestorOf(QApplication::focusWidget()))
                scaffold_->keyboardScope()->setFocus(Qt::OtherFocusReason);
        }
    }
    // These updates run on every pass, also just after a new view was built, which is how a fresh
    // countdown or stage gets its first values.
    if (countdown_) countdown_->setValue(countdown);
    if (stage_) {
        PlayStage::Inputs in;
        // May be empty for a moment: judging the last card moves the index past the end before the
        // phase changes.
        in.card = c->currentCard();
        in.teamName = c->currentTeamName();
        in.style = TeamStyle::ofTeam(c->currentTeam());
        in.showMeaning = s.showMeaning();
        in.secondsLeft = seconds;
        in.clockSeconds = s.turnClockSeconds();
        in.rootsLeft = c->rootsLeftInTurn();
        in.score = c->currentTeamScore();
        // The count goes along with the verdict because two equal verdicts in a row would
        // otherwise look like no change.
        in.verdictCount = verdicts;
        in.lastVerdict = last;
        in.correct = [c] { c->markCorrect(); };
        in.skip = [c] { c->skipRoot(); };
        // Leaving a turn goes back to the first set-up step and not out of the game, so the chosen
        // settings can be used again.
        in.exit = [c] { c->openSetup(); };
        stage_->setInputs(in);
    }
}

// Makes the page for a phase outside the turns. Results and review take their figures as they
// stand now, which is enough because no cards are judged in those phases.
QWidget* GuessRootGameScreen::buildSetupView(GuessRootPhase phase) {
    GuessRootGameController* c = controller_.get();
    switch (phase) {
    case GuessRootPhase::loading:
        return gameLoadingPage();
    case GuessRootPhase::error: {
        QLabel* text = guessRootLabel(QStringLiteral("تعذّر تحميل بيانات الجذور المحلية"), 15, QFont::Bold, withAlpha(Qt::white, 0.7), true);
        text->setAlignment(Qt::AlignCenter);
        return gameErrorPage(text);
    }
    case GuessRootPhase::howToPlay: return howToPlayStep();
    case GuessRootPhase::matchSettings: return matchSettingsStep();
    case GuessRootPhase::results: {
        ResultsBoard::Inputs in;
        in.standings = c->standings();
        in.ranks = GuessRootEngine::ranks(c->teamScores.peek());
        in.scores = c->teamScores.peek();
        in.teamName = [c](int team) { return c->teamNameOf(team); };
        in.headline = c->resultHeadline();
        in.stars = c->starsEarned();
        in.isNewBest = c->isNewBest.peek();
        in.previousBest = c->previousBest.peek();
        in.totalCorrect = c->totalCorrect();
        in.totalShown = c->totalShown();
        in.palette = guessRootPalette();
        // Starts a new match with the same settings, without passing through the set-up steps.
        in.playAgain = [c] { c->playAgain(); };
        in.review = [c] { c->openReview(); };
        in.home = [this] { leave(); };
        return new ResultsBoard(in);
    }
    case GuessRootPhase::review:
        return new RootsReviewList(c->plays.peek(), [c](int team) { return c->teamNameOf(team); }, guessRootPalette(),
                                   [c] { c->closeReview(); });
    default: return new QWidget;
    }
}

// Makes the view of one turn phase and wraps it in the stage styled for the team whose turn it is.
// The team comes from turnIndex, which is part of the key, so the style changes with the turn.
QWidget* GuessRootGameScreen::buildRoundView(GuessRootPhase phase) {
    GuessRootGameController* c = controller_.get();
    const GuessRootSettings s = c->settings.peek();
    const TeamStyle style = TeamStyle::ofTeam(c->currentTeam());
    QWidget* content = nullptr;
    switch (phase) {
    case GuessRootPhase::turnIntro: {
        TurnIntroView::Inputs in;
        in.teamName = c->currentTeamName();
        in.style = style;
        in.mode = s.mode();
        in.score = c->currentTeamScore();
        // The index counts from 0 and the players from 1, so the first of 6 turns reads as 1 of 6.
        in.turnNumber = c->turnIndex.peek() + 1;
        in.turnCount = c->turnCount();
        in.limitLabel = limitLabel(s);
        in.start = [c] { c->beginTurn(); };
        content = new TurnIntroView(in);
        break;
    }
    case GuessRootPhase::countdown:
        // Kept in a member so that rebuild can pass on each new number without replacing the view.
        countdown_ = new TurnCountdownView(style, c->currentMode());
        content = countdown_;
        break;
    case GuessRootPhase::playing:
        // Created bare: its inputs follow at the end of the same rebuild, by the path that serves
        // every later change.
        stage_ = new PlayStage;
        content = stage_;
        break;
    case GuessRootPhase::roundEnd: {
        RoundEndView::Inputs in;
        in.teamName = c->currentTeamName();
        in.style = style;
        in.endedByClock = c->turnEndedByClock.peek();
        in.correct = c->turnCorrect();
        in.skipped = c->turnSkippedCount();
        in.points = c->turnPoints();
        in.total = c->currentTeamScore();
        in.plays = c->turnPlays();
        // After the last turn nextTeam gives -1, and the next name and style keep their defaults.
        if (const int next = c->nextTeam(); next >= 0) {
            in.nextName = c->teamNameOf(next);
            in.nextStyle = TeamStyle::ofTeam(next);
        }
        in.next = [c] { c->nextTurn(); };
        content = new RoundEndView(in);
        break;
    }
    default: content = new QWidget; break;
    }
    return new TeamStage(style, content);
}

// First step: how to play, the mode, the number of teams and their names. A tap changes the
// settings only. The mode and team count are part of the key, so the page is then built anew with
// the new choice marked.
QWidget* GuessRootGameScreen::howToPlayStep() {
    GuessRootGameController* c = controller_.get();
    const GuessRootSettings s = c->settings.peek();
    const ArcadePalette palette = guessRootPalette();
    auto* body = new QWidget;
    auto* v = cardColumn(body, {0, 8, 0, 8}, 10);
    v->addWidget(new GuessRootHowTo(palette));
    v->addWidget(guessRootLabel(QStringLiteral("اختر طريقة اللعب"), 16, QFont::Bold, Qt::white));
    for (GuessRootMode mode : {GuessRootMode::explain, GuessRootMode::act, GuessRootMode::draw, GuessRootMode::random}) {
        auto* card = new GuessRootChoiceCard(mode, s.mode() == mode, palette);
        connect(card, &QAbstractButton::clicked, this, [c, mode] { c->chooseMode(mode); });
        v->addWidget(card);
    }
    QStringList names;
    // The default names come from the team colours and appear as the caption, showing what a team
    // is called if its field stays empty.
    for (int i = 0; i < s.teamCount(); ++i) names << defaultTeamName(GuessRootSettings::colorAt(i));
    // Chip positions start at 0 and team counts at 1, hence the shift both ways: three teams light
    // chip 2, and tapping chip 3 asks for four teams.
    v->addWidget(new GuessRootChips(QStringLiteral("كم فريقًا سيلعب؟"), {teamCountLabel(1), teamCountLabel(2), teamCountLabel(3), teamCountLabel(4)},
                                    s.teamCount() - 1, [c](int i) { c->chooseTeamCount(i + 1); }, palette,
                                    names.join(QStringLiteral(" · "))));
    // Lends the lasting editors to as many rows as there are teams. The others stay with their
    // keeper and hold their text, so lowering the count and raising it again loses no typed name.
    for (int i = 0; i < s.teamCount(); ++i) v->addWidget(new TeamNameField(i, names_.at(i)));
    QLabel* note = guessRootLabel(QStringLiteral("الأسماء اختيارية — اتركها فارغة وسيُسمّى كل فريق بلونه"), 12.5, QFont::Normal,
                                  withAlpha(Qt::white, 0.55), true);
    note->setAlignment(Qt::AlignCenter);
    v->addWidget(note);
    v->addStretch(1);
    return new GuessRootStep(QStringLiteral("كيف تلعبون؟"), QStringLiteral("يظهر جذر على الهاتف، وفريقكم يحاول تخمينه"), 1, 2, palette, {}, body,
                             QStringLiteral("التالي"), [c] { c->openMatchSettings(); });
}

// Second step: the turn system, its limit, the rounds per team and the meaning switch, above a
// summary and the best score. As in the first step, controls write to the settings and the changed
// key redraws the page.
QWidget* GuessRootGameScreen::matchSettingsStep() {
    GuessRootGameController* c = controller_.get();
    const GuessRootSettings s = c->settings.peek();
    const ArcadePalette palette = guessRootPalette();
    auto* body = new QWidget;
    auto* v = cardColumn(body, {0, 8, 0, 8}, 12);
    // The order here is the order of the chips, so one list serves both to find the chosen
    // position and to turn a tapped position back into a system.
    const QList<GuessRootTurnSystem> systems{GuessRootTurnSystem::fullRound, GuessRootTurnSystem::oneRoot, GuessRootTurnSystem::fixedRoots};
    v->addWidget(new GuessRootChips(QStringLiteral("كيف يتم التناوب؟"),
                                    {turnSystemLabel(systems.at(0)), turnSystemLabel(systems.at(1)), turnSystemLabel(systems.at(2))},
                                    int(systems.indexOf(s.turnSystem())), [c, systems](int i) { c->setTurnSystem(systems.at(i)); }, palette,
                                    turnSystemCaption(s.turnSystem())));
    // Turns with a fixed number of roots offer that number; the other two systems offer a duration
    // and the stepper instead.
    if (s.turnSystem() == GuessRootTurnSystem::fixedRoots) {
        const QList<int> counts{3, 5, 8};
        // A value that is none of the presets gives -1, which becomes "no chip lit" and not a
        // wrong choice.
        const qsizetype at = counts.indexOf(s.rootsPerTurn());
        v->addWidget(new GuessRootChips(QStringLiteral("عدد الجذور لكل فريق"), {QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("8")},
                                        at < 0 ? std::nullopt : std::optional<int>(int(at)), [c, counts](int i) { c->setRootsPerTurn(counts.at(i)); },
                                        palette, QStringLiteral("بلا مؤقّت — خذوا راحتكم")));
    } else {
        const QList<int> durations{30, 60, 90};
        // Stepping from 60 asks for 70, and since 70 is not a preset no chip is lit and the
        // stepper's label changes to name a custom duration.
        const qsizetype at = durations.indexOf(s.roundSeconds());
        v->addWidget(new GuessRootChips(QStringLiteral("مدة الجولة"), {QStringLiteral("30 ث"), QStringLiteral("60 ث"), QStringLiteral("90 ث")},
                                        at < 0 ? std::nullopt : std::optional<int>(int(at)),
                                        [c, durations](int i) { c->setRoundSeconds(durations.at(i)); }, palette));
        v->addWidget(new GuessRootStepper(s.roundSeconds(), at >= 0 ? QStringLiteral("أو حدّد مدة مخصصة") : QStringLiteral("مدة مخصصة (ثانية)"),
                                          palette, [c] { c->nudgeRoundSeconds(-1); }, [c] { c->nudgeRoundSeconds(1); }));
    }
    const QList<int> cycles{1, 2, 3};
    const qsizetype cycleAt = cycles.indexOf(s.cyclesPerTeam());
    // The caption multiplies teams by rounds: three teams with two rounds each make 6 turns in
    // all.
    v->addWidget(new GuessRootChips(QStringLiteral("عدد الجولات لكل فريق"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
                                    cycleAt < 0 ? std::nullopt : std::optional<int>(int(cycleAt)),
                                    [c, cycles](int i) { c->setCyclesPerTeam(cycles.at(i)); }, palette,
                                    QStringLiteral("مجموع الأدوار: ") + QString::number(s.teamCount() * s.cyclesPerTeam())));
    v->addWidget(new GuessRootSwitchRow(s.showMeaning(), palette, [c](bool on) { c->setShowMeaning(on); }));
    const GuessRootModeInfo mode = GuessRootModeInfo::of(s.mode());
    QLabel* summary = guessRootLabel(mode.symbol + QStringLiteral(" ") + mode.word + QStringLiteral(" · ") + teamCountLabel(s.teamCount()), 15,
                                     QFont::Bold, withAlpha(Qt::white, 0.8));
    summary->setAlignment(Qt::AlignCenter);
    // The object name lets the summary be found by name among the page's widgets.
    summary->setObjectName(QStringLiteral("guessRootSummary"));
    v->addWidget(summary);
    auto* best = new BestScoreTarget;
    // Read with peek(), as the best score is part of this page's key and a change to it rebuilds
    // the page.
    best->setScores(c->bestScore.peek(), 0);
    v->addWidget(best, 0, Qt::AlignHCenter);
    v->addStretch(1);
    // Unlike the first step, this one gets a back action, which returns to the first step and
    // keeps the settings.
    return new GuessRootStep(QStringLiteral("إعدادات المباراة"), QString(), 2, 2, palette, [c] { c->backOneStep(); }, body,
                             QStringLiteral("ابدأ المباراة"), [c] { c->startMatch(); });
}

}  // namespace app
