/*
 * Builds the round's page once and then keeps it in step with the controller. Commands flow one
 * way, from the board, the guess chips, the redeal button and the key map into the controller's
 * methods; state flows back through refresh(), which reads the controller's Rx values and sets the
 * board's inputs, the shake trigger and the countdown text. The widgets don't enforce the game's
 * phases: a guess that comes too late is refused by the controller. Once the round ends,
 * buildEndSheet() turns the result figures into the sheet.
 */
#include "app/presentation/games/anagram/anagram_game.screen.h"

#include "app/data/services/game_scores.service.h"
#include "app/data/services/root_pool.service.h"
#include "app/data/services/root_topics.service.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/games/anagram/anagram_game.controller.h"
#include "app/presentation/games/anagram/widgets/anagram_board.h"
#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/shared/games/game_keys.h"
#include "app/presentation/games/shared/game_paint.h"
#include "app/presentation/games/shared/game_result.sheet.h"
#include "app/presentation/games/shared/letter_picks.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace app {

namespace {

// The guess prompt
constexpr int kRedFromSeconds = 5;
constexpr int kHeadlineSize = 19;
constexpr int kPromptTextSize = 14;
constexpr int kClockTextSize = 14;
constexpr int kChipSize = 64;
constexpr int kChipGap = 12;
// The redeal control
constexpr int kRedealSize = 52;
constexpr int kRedealRadius = 16;
constexpr int kRedealIconSize = 22;

// One round guess chip: its number, "خمّن n جذور" to assistive technology.
KitButton* guessChip(int n, ArcadePalette palette) {
    KitButton::Style style{.shape = KitButton::Shape::circle,
                           .inset = 1.5,
                           .look = [palette](const ThemeData&, const KitButton::State& s) {
                               QLinearGradient g(0, 0, 0, s.size.height());
                               g.setColorAt(0, palette.accent);
                               g.setColorAt(1, palette.shade);
                               return KitButton::Look{.fill = g, .border = withAlpha(Qt::white, s.pressed || s.hovered ? 0.5 : 0.2),
                                                      .borderWidth = 1.5, .ink = Qt::white};
                           },
                           .font = cairoFont(24, QFont::Black),
                           .fixedSize = QSize(kChipSize, kChipSize)};
    auto* chip = new KitButton(std::move(style), gameNumber(n));
    // Accusative, because the counted noun is the object of the verb before it.
    chip->setAccessibleName(QStringLiteral("خمّن ") + arabicCount(n, nouns::root(), ArabicCase::accusative));
    return chip;
}

// The 52 × 52 redeal square: another class of letters at once.
KitButton* newRedealButton(ArcadePalette palette) {
    KitButton::Style style{.radius = kRedealRadius,
                           .inset = 0.5,
                           .look = [palette](const ThemeData&, const KitButton::State& s) {
                               // A copy, so that the 0.45 alpha fades the border and not the ink,
                               // which takes the accent as it is.
                               QColor border = palette.accent;
                               border.setAlphaF(0.45f);
                               return KitButton::Look{.fill = withAlpha(Qt::white, s.pressed ? 0.14 : 0.08), .border = border, .ink = palette.accent};
                           },
                           .iconSize = kRedealIconSize,
                           .fixedSize = QSize(kRedealSize, kRedealSize)};
    auto* button = new KitButton(std::move(style), {}, QStringLiteral("refresh-cw"));
    // The button has an icon and an empty label, so its meaning reaches the user through the
    // tooltip and the accessible name.
    button->setToolTip(QStringLiteral("حروف أخرى"));
    button->setAccessibleName(QStringLiteral("حروف أخرى"));
    return button;
}

}  // namespace

GameKeyResult anagramGameScreenOnAnagramKey(AnagramGameController& c, const QKeyEvent& event) {
    // Repeats go through like presses; a held digit still submits once, because the first one
    // leaves the guessing phase.
    if (!GameKeys::isKeyDown(event) && !GameKeys::isKeyRepeat(event)) return GameKeyResult::ignored;
    const RoundPhase phase = c.phase.peek();
    if (phase == RoundPhase::guessing) {
        const std::optional<int> digit = GameKeys::digitOf(event);
        if (digit && *digit >= AnagramGameController::kMinGuess && *digit <= AnagramGameController::kMaxGuess) {
            c.submitGuess(*digit);
            return GameKeyResult::handled;
        }
        return GameKeyResult::ignored;
    }
    if (phase != RoundPhase::playing) return GameKeyResult::ignored;
    const auto tap = [&c](int tile) { c.onTileTap(tile); };
    // Typed letters go through onTileTap(), so they meet the same verdict and range checks as a
    // pressed tile.
    return onLetterPickKey(event, {c.letters(), c.selection.peek(), c.selection.peek(), tap, tap, [&c] { c.clearSelection(); }});
}

AnagramRoundView::AnagramRoundView(const GameSetupResult& setup, QWidget* parent)
    : RoundViewOf(lookOf(QStringLiteral("anagram"), QStringLiteral("تعذّر تحميل مجموعات التقليب")), parent) {
    // The callbacks below capture c as a raw pointer, so they hold good just as long as own()
    // keeps the controller alive.
    AnagramGameController* c = own(std::make_shared<AnagramGameController>(
        platform::tryFindShared<RootPoolService>(),
        platform::tryFindShared<RootTopicsService>(),
        platform::tryFindShared<GameScoresService>()));
    c->configure(setup);

    board_ = new AnagramBoard(look_.palette, [c](int i) { c->onTileTap(i); }, [c] { c->clearSelection(); });
    // buildPage() gets this wrapper in place of board_, so that the whole board can shake.
    shake_ = new ShakeOnTrigger(board_);

    prompt_ = new QWidget;
    auto* column = cardColumn(prompt_, {20, 16, 20, 16}, 10);
    column->addStretch(1);
    column->addWidget(arcadeLabel(QStringLiteral("اختر رقمًا أولًا لتبدأ الجولة"), kHeadlineSize, QFont::Black, Qt::white));
    column->addWidget(arcadeLabel(QStringLiteral("كم جذرًا تخبّئه الحروف التي تحت؟ خمّن — الصواب يُكسبك نقاطًا إضافية، والخطأ لا يكلّفك شيئًا."),
                            kPromptTextSize, QFont::Normal, withAlpha(Qt::white, 0.75)));
    auto* clockRow = new QHBoxLayout;
    clockRow->addStretch(1);
    clock_ = arcadeLabel(QString(), kClockTextSize, QFont::Bold, look_.palette.accent);
    auto* timerIcon = new AppIcon(QStringLiteral("timer"), 18, [this](const ThemeData&) {
        // The null test covers a colour asked for when there is no controller. refresh() tests the
        // same limit for the clock text, so the icon and the words both use red from 5 s down.
        return controller() && controller()->guessSecondsLeft.peek() <= kRedFromSeconds ? kArcadeRed : look_.palette.accent;
    });
    clockRow->addWidget(timerIcon);
    clockRow->addWidget(clock_);
    clockRow->addStretch(1);
    column->addLayout(clockRow);
    auto* chipRow = new QHBoxLayout;
    chipRow->setSpacing(kChipGap);
    chipRow->addStretch(1);
    // The chips, the key map and submitGuess() share these two bounds: 3 to 6 makes four chips,
    // and a new bound moves all three.
    for (int n = AnagramGameController::kMinGuess; n <= AnagramGameController::kMaxGuess; ++n) {
        auto* chip = guessChip(n, look_.palette);
        connect(chip, &QAbstractButton::clicked, this, [c, n] { c->submitGuess(n); });
        chips_ << chip;
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    column->addLayout(chipRow);
    column->addStretch(1);

    auto* redeal = newRedealButton(look_.palette);
    connect(redeal, &QAbstractButton::clicked, this, [c] { c->newRound(); });
    redeal_ = redeal;

    // refresh() uses board_, shake_, clock_ and redeal_ without null tests, so the four are set
    // before the view is handed on.
    adopt();
    buildPage(shake_, redeal_, prompt_);
}

bool AnagramRoundView::showsExtraInfo() const { return controller()->phase.peek() == RoundPhase::guessing; }

// Towards the player's own guess: the count of the letters' roots stays theirs to find out.
int AnagramRoundView::progressTotal() const { return controller()->guess.peek().value_or(0); }

std::optional<QString> AnagramRoundView::progressLabel() const {
    return QStringLiteral("كوّنت ") + arabicCount(controller()->foundRoots.peek().size(), nouns::anagram(), ArabicCase::accusative);
}

int AnagramRoundView::roundLimitSeconds() const { return AnagramGameController::kRoundSeconds; }

void AnagramRoundView::refresh() {
    AnagramGameController* c = controller();
    const RoundPhase phase = c->phase.get();
    // The value is dropped: letters() reads round with peek(), so this get() is what ties the
    // refresh to a new round.
    c->round.get();
    const bool showing = c->showingSolutions.get();
    AnagramBoard::Inputs inputs;
    inputs.letters = c->letters();
    // Solutions borrow the selection's place: the board draws a solution path just as it draws the
    // player's own order.
    inputs.order = showing ? c->solutionPath.get() : c->selection.get();
    inputs.result = c->lastResult.get();
    inputs.tint = c->turnColor();
    // Guessing gives a dimmed board without input, playing a bright one with input, and an ended
    // round neither, so solutions show at full strength.
    inputs.interactive = phase == RoundPhase::playing;
    inputs.dimmed = phase == RoundPhase::guessing;
    board_->setInputs(inputs);
    const std::optional<AnagramSubmitResult> result = c->lastResult.peek();
    const int tick = c->shakeTick.get();
    // shakeTick rises with each wrong or repeated word, so two misses in a row give two different
    // triggers, while an accepted word or a cleared verdict gives none.
    shake_->setTrigger(result && *result != AnagramSubmitResult::accepted ? std::optional<int>(tick) : std::nullopt);
    const int left = c->guessSecondsLeft.get();
    clock_->setText(QStringLiteral("تبدأ الجولة تلقائيًا خلال ") + gameNumber(left) + QStringLiteral(" ث"));
    setTextColour(clock_, left <= kRedFromSeconds ? kArcadeRed : look_.palette.accent);
    redeal_->setVisible(phase != RoundPhase::ended);
    GameRoundView::refresh();
}

GameKeyResult AnagramRoundView::onKey(const QKeyEvent& event) { return anagramGameScreenOnAnagramKey(*controller(), event); }

QWidget* AnagramRoundView::buildEndSheet() {
    GameResultInputs in = roundResultInputs();
    in.title = starsHeadline(in.stars, QStringLiteral("أحسنت! وجدت كل التقليبات"), QStringLiteral("اقتربت — بقي القليل"));
    // A subtitle already set by roundResultInputs() wins. Otherwise the number of missed roots
    // fills it, and a round with nothing missed is left without one.
    if (!in.subtitle && !in.missedRoots.isEmpty())
        in.subtitle = QStringLiteral("بقي ") + gameNumber(in.missedRoots.size()) + QStringLiteral(" من تقليبات هذه المجموعة");
    in.titleSections(QStringLiteral("تقليبات كوّنتها"), QStringLiteral("تقليبات فاتتك"));
    return new GameResultSheet(in);
}

}  // namespace app
