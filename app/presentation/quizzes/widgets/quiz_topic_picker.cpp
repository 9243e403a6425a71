/*
 * Opens the shared root pool picker without its groups and reduces the answer to the id and label
 * a quiz needs.
 */
#include "app/presentation/quizzes/widgets/quiz_topic_picker.h"

#include "app/infrastructure/theme/color_math.h"
#include "app/presentation/shared/questions/quiz.style.h"
#include "app/presentation/shared/root_pool_picker.h"

namespace app {

QCoro::Task<std::optional<QuizTopic>> showQuizTopicPickerSheet() {
    QCoro::Task<std::optional<RootPoolPick>> picking = showRootPoolPicker(argb(kQuizAccent), /*includeGroups=*/false);
    const std::optional<RootPoolPick> pick = co_await std::move(picking);
    std::optional<QuizTopic> out;
    // The pick must be tested before its id is read, since both are optional.
    if (pick && pick->id) out = QuizTopic{*pick->id, pick->label};
    co_return out;
}

}  // namespace app
