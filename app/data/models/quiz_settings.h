#pragma once
// What one quiz asks for: its topic, how many questions and how long. Passed in memory from the
// configuration screen to the "/quizzes" route; it has no stored form.

#include <QMetaType>
#include <QString>

#include <optional>

namespace app {

struct QuizSettings {
    std::optional<int> questionLimit;     // none: open
    std::optional<qint64> timeLimitSeconds;  // none: no time limit
    std::optional<qint64> topicId;        // none: questions from every learned root
    std::optional<QString> topicName;

    bool operator==(const QuizSettings&) const = default;
};

}  // namespace app

Q_DECLARE_METATYPE(app::QuizSettings)
