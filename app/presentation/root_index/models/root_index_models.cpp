/*
 * Turns the index's small values into names, titles and string keys, and reads a typed query into
 * its search form. An IndexSelection holds either a sort mode or a topic index, and its equality,
 * hash and storage id all branch on which one it holds. The key builders join their parts with
 * fixed prefixes or separators, so code that looks something up must build its key with the same
 * function that stored it.
 */
#include "app/presentation/root_index/models/root_index_models.h"

#include "app/infrastructure/text/arabic_fold.h"

#include <QRegularExpression>

namespace app {

std::optional<WordCategory> parseWordCategory(const QString& name) {
    if (name == u"root") return WordCategory::root;
    if (name == u"name") return WordCategory::name;
    if (name == u"harf") return WordCategory::harf;
    return std::nullopt;
}

QString printedWordCategory(WordCategory category) { return QStringLiteral("WordCategory.") + wordCategoryName(category); }

QString sortModeName(SortMode mode) {
    switch (mode) {
    case SortMode::alphabetical: return QStringLiteral("alphabetical");
    case SortMode::part: return QStringLiteral("part");
    case SortMode::surah: return QStringLiteral("surah");
    case SortMode::topic: return QStringLiteral("topic");
    case SortMode::userGroup: return QStringLiteral("userGroup");
    }
    // Reached only by a value outside the enum, for example one cast from a stray integer; the
    // name is then empty.
    return {};
}

QString sortModeTitle(SortMode mode) {
    switch (mode) {
    case SortMode::alphabetical: return QStringLiteral("فهرس الأبجدي");
    case SortMode::part: return QStringLiteral("فهرس الاجزاء");
    case SortMode::surah: return QStringLiteral("فهرس السور");
    case SortMode::topic: return QStringLiteral("فهرس المواضيع");
    case SortMode::userGroup: return QStringLiteral("مجموعات المستخدم");
    }
    return {};
}

QString indexArrangementName(IndexArrangement arrangement) {
    switch (arrangement) {
    case IndexArrangement::single: return QStringLiteral("single");
    case IndexArrangement::split: return QStringLiteral("split");
    case IndexArrangement::desk: return QStringLiteral("desk");
    }
    return {};
}

IndexSelection IndexSelection::ofMode(SortMode mode) {
    IndexSelection s;
    s.mode_ = mode;
    return s;
}

IndexSelection IndexSelection::ofIndex(TopicIndexModel index) {
    IndexSelection s;
    // Keeps mode() meaningful for a topic index, where the default would report alphabetical.
    s.mode_ = SortMode::topic;
    s.index_ = std::move(index);
    return s;
}

QString IndexSelection::storageId() const {
    if (index_) return QStringLiteral("index_%1").arg(index_->id);
    return QStringLiteral("mode_") + sortModeName(mode_);
}

QString IndexSelection::displayTitle() const { return index_ ? index_->name : sortModeTitle(mode_); }

// A mode never equals a topic index, even when that mode is topic. Two topic indexes compare by id
// alone, so a renamed copy is still the same lens.
bool IndexSelection::operator==(const IndexSelection& other) const {
    if (index_.has_value() != other.index_.has_value()) return false;
    if (index_) return index_->id == other.index_->id;
    return mode_ == other.mode_;
}

// Hashes only what operator== compares, as equal selections must hash alike. Adding 1000 puts the
// five modes at 1000 to 1004, away from small topic ids; a clash would cost only speed.
size_t qHash(const IndexSelection& selection, size_t seed) noexcept {
    if (selection.isTopicIndex()) return ::qHash(selection.index().id, seed);
    return ::qHash(int(selection.mode()) + 1000, seed);
}

UserGroupIndex UserGroupIndex::withRoots(QList<RootModel> rows) const {
    UserGroupIndex copy = *this;
    copy.roots = std::move(rows);
    return copy;
}

// The pointers lead into the given list, so it must stay alive and unchanged while the result is
// in use.
QList<const TopicIndexTopicSection*> allTopicsOf(const TopicSections& sections) {
    QList<const TopicIndexTopicSection*> out;
    for (const TopicSectionItem& item : sections) {
        if (const auto* type = std::get_if<TopicIndexTypeSection>(&item)) {
            for (const TopicIndexTopicSection& t : type->topics) out << &t;
        } else {
            out << &std::get<TopicIndexTopicSection>(item);
        }
    }
    return out;
}

QString topicInTypeKey(qint64 typeId, qint64 topicId) { return QStringLiteral("type_%1_topic_%2").arg(typeId).arg(topicId); }
QString bareTopicKey(qint64 topicId) { return QStringLiteral("topic_%1").arg(topicId); }
QString typeLinkKey(qint64 typeId) { return QStringLiteral("type_link_%1").arg(typeId); }
QString userGroupKey(qint64 groupId) { return QStringLiteral("user_group_%1").arg(groupId); }

ParsedIndexQuery parseRootIndexQuery(const QString& text) {
    const QString folded = normalizeArabicForSearch(text.trimmed());
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList pieces = folded.split(spaces, Qt::SkipEmptyParts);
    bool letters = pieces.size() >= 2;
    // Counts code points rather than UTF-16 units, so a letter stored as a surrogate pair still
    // counts as one. "ك ت ب" gives three single letters and becomes "كتب" with rootsOnly set;
    // "كتب" is one piece and stays an ordinary query, as does blank text, whose query is empty.
    for (const QString& p : pieces) letters = letters && p.toUcs4().size() == 1;
    if (letters) return {pieces.join(QString()), true};
    return {folded, false};
}

// A missing part counts as empty but the separator stays: root "كتب" without a form gives "كتب#".
QString rootMatchKey(const RootModel& root) {
    return root.root.value_or(QString()) + QLatin1Char('#') + root.form.value_or(QString());
}

QString peekKey(WordCategory category, const QString& root) { return wordCategoryName(category) + QLatin1Char('|') + root; }

QString globalSearchKey(const ParsedIndexQuery& parsed) {
    return (parsed.rootsOnly ? QStringLiteral("roots:") : QStringLiteral("all:")) + parsed.query;
}

// The last part is empty for a location without a user group: group 7 ends in "#7", a topic index
// in a bare "#".
QString locationKey(const QString& root, const GlobalHitLocation& location) {
    const QString group = location.userGroupId ? QString::number(*location.userGroupId) : QString();
    return root + QLatin1Char('#') + location.indexName + QLatin1Char('#') + location.groupTitle + QLatin1Char('#') + group;
}

}  // namespace app
