#include "app/presentation/practice/open_practice.h"

#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/practice/flashcards/flashcards_config.screen.h"
#include "platform/navigation/nav.h"

namespace app {

namespace {
const QString kNotYet = QStringLiteral("هذا القسم غير متاح بعد في هذه النسخة");
}  // namespace

QCoro::Task<> openFlashcardsConfig() {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) co_return;
    // No arguments: every visit starts from the defaults.
    auto pushed = nav->pushPage(platform::Page{QStringLiteral("/flashcards-config"), [] { return new FlashcardsConfigScreen; },
                                               nullptr, std::nullopt});
    co_await std::move(pushed);
}

bool quizConfigAvailable() { return false; }
bool reviewScreenAvailable() { return false; }

QCoro::Task<> openQuizConfig() {
    // The quiz configuration screen is not in this build yet: say so rather than open nothing.
    GetSnackbars::shortSnackbar(kNotYet);
    co_return;
}

void openReviewScreen(std::optional<QString>) { GetSnackbars::shortSnackbar(kNotYet); }

}  // namespace app
