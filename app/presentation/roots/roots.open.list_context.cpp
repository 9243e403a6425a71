/*
 * Gives each kind of root list its rows, key and lookups. The two subclasses add no fields and
 * only fill the base's, so copying one into a plain RootListContext loses nothing.
 */
#include "app/presentation/roots/roots.open.h"

namespace app {

const QList<RootModel>& RootListContext::rows() const {
    static const QList<RootModel> empty;
    return rows_ ? *rows_ : empty;
}

QString RootListContext::key() const {
    switch (kind_) {
    case Kind::topic: return QStringLiteral("topic:") + QString::number(topic_ ? topic_->rootTopicId : 0);
    case Kind::index: return QStringLiteral("index:") + groupKey_;
    case Kind::none: break;
    }
    // A colon-free key can never equal a "topic:" or "index:" one.
    return QStringLiteral("none");
}

int RootListContext::indexOf(const std::optional<QString>& text) const {
    const QString wanted = text.value_or(QString()).trimmed();
    if (wanted.isEmpty()) return -1;
    const QList<RootModel>& list = rows();
    for (int i = 0; i < list.size(); ++i) {
        // A row without a root counts as blank and cannot match, since wanted is not empty here.
        if (list.at(i).root.value_or(QString()).trimmed() == wanted) return i;
    }
    return -1;
}

std::optional<RootModel> RootListContext::rowAt(int i) const {
    const QList<RootModel>& list = rows();
    // Stepping one past either end, or passing on indexOf's -1, needs no check by the caller.
    if (i < 0 || i >= list.size()) return std::nullopt;
    return list.at(i);
}

bool RootListContext::operator==(const RootListContext& other) const {
    // rows_ compares pointers, not contents: a copy equals its source, but lists built separately
    // from the same rows differ.
    return kind_ == other.kind_ && rows_ == other.rows_ && topic_ == other.topic_ && groupKey_ == other.groupKey_ &&
           title_ == other.title_ && category_ == other.category_;
}

TopicGroupList::TopicGroupList(RootTopicRoot topic, QList<RootModel> rows) {
    kind_ = Kind::topic;
    // Copied before topic is moved from on the next line.
    title_ = topic.topic;
    topic_ = std::move(topic);
    rows_ = std::make_shared<const QList<RootModel>>(std::move(rows));
    category_ = WordCategory::root;
}

IndexGroupList::IndexGroupList(QString groupKey, QString title, QList<RootModel> rows, WordCategory category) {
    kind_ = Kind::index;
    groupKey_ = std::move(groupKey);
    title_ = std::move(title);
    rows_ = std::make_shared<const QList<RootModel>>(std::move(rows));
    category_ = category;
}

}  // namespace app
