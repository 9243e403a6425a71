#pragma once
// How other screens reach the practice modes: each pushes its screen (no named route) on the
// navigation stack.

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace app {

// The quiz configuration; completes when it leaves the stack (closed, or replaced by the quiz).
QCoro::Task<> openQuizConfig();

// The review list, narrowed to the root when one is given, with its own ReviewController that
// lives as long as the screen's route. Returns at once.
void openReviewScreen(std::optional<QString> root = std::nullopt);

}  // namespace app
