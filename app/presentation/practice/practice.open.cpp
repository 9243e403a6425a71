/*
 * Opens the practice screens by pushing pages straight onto the navigator. The flashcards and quiz
 * openers are coroutines that await the push, so a caller awaiting them resumes once the page's
 * task completes, and the page's result is dropped. The review opener does not wait, and its page
 * carries a binding that registers the controller the list needs. Without a navigator all three
 * return without doing anything.
 */
#include "app/presentation/practice/practice.open.h"

#include "app/data/services/learning.service.h"
#include "app/data/services/needs_review_store.h"
#include "app/data/services/search.service.h"
#include "app/presentation/practice/flashcards/flashcards_config.screen.h"
#include "app/presentation/practice/review/review.controller.h"
#include "app/presentation/practice/review/review.screen.h"
#include "app/presentation/quizzes/quizzes.open.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

namespace app {

namespace {
// The navigator's names for these unnamed screens; they are not in the route table.
const QString kQuizConfigPage = QStringLiteral("/quiz-config");
const QString kReviewPage = QStringLiteral("/review");
}  // namespace

QCoro::Task<> openFlashcardsConfig() {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) co_return;
    // No arguments: every visit starts from the defaults.
    auto pushed = nav->pushPage(platform::Page{QStringLiteral("/flashcards-config"), [] { return new FlashcardsConfigScreen; },
                                               nullptr, std::nullopt});
    co_await std::move(pushed);
}

QCoro::Task<> openQuizConfig() {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) co_return;
    QCoro::Task<QVariant> pushed =
        nav->pushPage(platform::Page{kQuizConfigPage, [] { return makeQuizConfigScreen(); }, nullptr, std::nullopt});
    co_await std::move(pushed);
}

void openReviewScreen(std::optional<QString> root) {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) return;
    // Registers a factory, not an instance: the controller and its three service lookups are made
    // when the controller is first asked for.
    auto binding = platform::makeBinding([] {
        platform::Registry::instance().lazyPut<ReviewController>([] {
            auto& r = platform::Registry::instance();
            return std::make_shared<ReviewController>(r.findShared<LearningService>(), r.findShared<SearchService>(),
                                                      r.findShared<NeedsReviewStore>());
        });
    });
    // The root is captured by copy because the builder can run after this function has returned.
    // The task is dropped, so nothing here waits for the screen to close.
    nav->pushPage(platform::Page{kReviewPage, [root] { return new ReviewScreen(root); }, binding, std::nullopt});
}

}  // namespace app
