#pragma once
// A duo: two roots learned together.

#include <QJsonObject>
#include <QString>

namespace app {

struct DuoRootRef {
    QString root;
    // "id" must be a number (checked, not kept).
    static DuoRootRef fromJson(const QJsonObject& json);
    bool operator==(const DuoRootRef&) const = default;
};

struct DuoLearningPair {
    qint64 id = 0;
    DuoRootRef firstRoot;
    DuoRootRef secondRoot;
    bool learned = false;
    // "id", "first_root" and "second_root" are required.
    static DuoLearningPair fromJson(const QJsonObject& json);
    DuoLearningPair withLearned() const;
    bool operator==(const DuoLearningPair&) const = default;
};

}  // namespace app
