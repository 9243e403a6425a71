#pragma once
// The openers through which every screen reaches the practice modes; each pushes its screen
// without a route name. The flashcards and quiz openers complete when the pushed screen closes.

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace app {

QCoro::Task<> openFlashcardsConfig();

// The quiz configuration; completes when it leaves the stack (closed, or replaced by the quiz).
QCoro::Task<> openQuizConfig();

// The review list, narrowed to the root when one is given, with its own ReviewController that
// lives as long as the screen's route. Returns at once.
void openReviewScreen(std::optional<QString> root = std::nullopt);

}  // namespace app
