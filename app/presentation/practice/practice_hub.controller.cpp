/*
 * Greets a visitor to the hub after a short pause and turns taps on the practice cards into
 * navigation. Becoming ready starts a coroutine that ends at once if the stored flag is set;
 * otherwise it waits, checks that the hub is still the current page and shows the dialog, whose
 * answer decides whether the flag is stored. Quiz, review and flashcards go to their openers
 * without being awaited, while the fourth mode shows a snack bar.
 */
#include "app/presentation/practice/practice_hub.controller.h"

#include "app/data/services/coach.service.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/practice/practice.open.h"
#include "platform/navigation/nav.h"
#include "platform/time/clock.h"

#include <QLabel>
#include <QVBoxLayout>

namespace app {

void PracticeHubController::onReady() { maybeShowWelcome(); }

QCoro::Task<> PracticeHubController::maybeShowWelcome() {
    // Held in the coroutine's frame across both awaits, because isClosed() is called on this
    // object after the delay, when the page may already be gone.
    auto alive = keepAlive();
    if (CoachService::app().seen(CoachSettings::practiceHubWelcomeSeen)) co_return;
    auto waiting = platform::Clock::current().delay(kWelcomeDelayMs);
    co_await std::move(waiting);
    // Left meanwhile, or a mode was pushed on top (a deep link): no dialog over another screen.
    auto* nav = platform::Nav::tryInstance();
    // Returning here leaves the flag unset, so a later visit can still show the welcome.
    if (isClosed() || !nav || nav->current().name != QLatin1String(kPracticeHubRoute)) co_return;
    auto showing = showPracticeWelcomeDialog();
    const std::optional<bool> result = co_await std::move(showing);
    // Only a ticked box closed with the button is remembered.
    if (result.value_or(false)) CoachService::app().markSeen(CoachSettings::practiceHubWelcomeSeen);
}

void PracticeHubController::openQuiz() { openQuizConfig(); }
void PracticeHubController::openReview() { openReviewScreen(); }
void PracticeHubController::openFlashcards() { openFlashcardsConfig(); }

void PracticeHubController::openTafakkur() {
    // Nothing opens: the reflection cards are announced only.
    auto* nav = platform::Nav::tryInstance();
    if (!nav) return;
    platform::SnackBar bar;
    bar.message = QStringLiteral("بطاقات التفكر قيد التجهيز");
    bar.content = [] {
        auto* box = new QWidget;
        auto* col = cardColumn(box, {16, 12, 16, 12}, 2);
        auto* title = new QLabel(QStringLiteral("قريباً"));
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        title->setStyleSheet(QStringLiteral("color:#ffffff;"));
        auto* text = new QLabel(QStringLiteral("بطاقات التفكر قيد التجهيز"));
        text->setStyleSheet(QStringLiteral("color:rgba(255,255,255,220);"));
        col->addWidget(title);
        col->addWidget(text);
        // A sheet without a selector also reaches the child labels, so they share this background
        // and keep the text colours they set themselves.
        box->setStyleSheet(QStringLiteral("background:#303030;"));
        box->setAttribute(Qt::WA_StyledBackground, true);
        return box;
    };
    nav->showSnackBar(std::move(bar));
}

}  // namespace app
