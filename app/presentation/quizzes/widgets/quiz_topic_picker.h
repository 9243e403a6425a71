#pragma once
// The quiz's topic choice: the root pool picker in the quiz accent, topics only.

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace app {

struct QuizTopic {
    qint64 id = 0;
    QString name;
    bool operator==(const QuizTopic&) const = default;
};

// The picked topic, or none when the picker was closed or the pick carries no id.
QCoro::Task<std::optional<QuizTopic>> showQuizTopicPickerSheet();

}  // namespace app
