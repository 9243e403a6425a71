#pragma once
// The practice hub's controller: the welcome dialog on the first visits, and the hub's openers.

#include "platform/registry/controller.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace app {

inline constexpr const char kPracticeHubRoute[] = "/practice-hub";

class PracticeHubController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr qint64 kWelcomeDelayMs = 350;
    PracticeHubController() = default;

    void onReady() override;
    void openQuiz();
    void openReview();
    void openFlashcards();
    void openTafakkur();

    QCoro::Task<> maybeShowWelcome();
};

// The welcome dialog: its don't-show-again flag when closed with its button, none when
// dismissed.
QCoro::Task<std::optional<bool>> showPracticeWelcomeDialog();

}  // namespace app
