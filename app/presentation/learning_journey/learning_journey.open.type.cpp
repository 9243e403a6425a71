/*
 * Turns the loosely typed arguments of a journey into typed values, and the journey enums into
 * names and back. LearningJourneyArguments::read takes a QVariant map, settles the journey type
 * first, and lets that type decide which of the chunk, difference group and duo id parsers run.
 * The parsers look at the stored type of a value and drop or blank out an item they can't read, so
 * one bad item does not cost the whole list. The reverse name lookups compare against the forward
 * name functions, which keeps each spelling in one place.
 */
#include "app/presentation/learning_journey/learning_journey.open.h"

#include <QJsonObject>
#include <QMetaType>

#include <cmath>
#include <exception>

namespace app {

namespace {

// Tests the stored type and converts nothing, so a number is not taken for text although QVariant
// could turn it into a string.
bool isText(const QVariant& v) { return v.metaType().id() == QMetaType::QString; }
// Needs a real bool: the number 1 and the text "true" both come out false.
bool isTrue(const QVariant& v) { return v.metaType().id() == QMetaType::Bool && v.toBool(); }

// A list value: QVariantList, or a list of texts.
std::optional<QVariantList> asList(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::QVariantList: return v.toList();
    case QMetaType::QStringList: {
        QVariantList out;
        // Each text is wrapped in a QVariant, so callers walk one kind of list whichever form came
        // in.
        for (const QString& s : v.toStringList()) out << s;
        return out;
    }
    default: return std::nullopt;
    }
}

bool isMapValue(const QVariant& v) { return v.metaType().id() == QMetaType::QVariantMap; }

}  // namespace

QString learningJourneyTypeName(LearningJourneyType type) {
    switch (type) {
    case LearningJourneyType::single: return QStringLiteral("single");
    case LearningJourneyType::binary: return QStringLiteral("binary");
    case LearningJourneyType::groups: return QStringLiteral("groups");
    case LearningJourneyType::difference: return QStringLiteral("difference");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer. The
    // switch has no default, so the compiler can still warn about an enumerator that is not
    // handled.
    return QStringLiteral("single");
}

QString learningJourneyRootStatusName(LearningJourneyRootStatus status) {
    switch (status) {
    case LearningJourneyRootStatus::unlearned: return QStringLiteral("unlearned");
    case LearningJourneyRootStatus::read: return QStringLiteral("read");
    case LearningJourneyRootStatus::needsReview: return QStringLiteral("needsReview");
    case LearningJourneyRootStatus::learned: return QStringLiteral("learned");
    }
    return QStringLiteral("unlearned");
}

QString learningJourneyScopeName(LearningJourneyScope scope) {
    switch (scope) {
    case LearningJourneyScope::all: return QStringLiteral("all");
    case LearningJourneyScope::newOnly: return QStringLiteral("newOnly");
    case LearningJourneyScope::groupsOnly: return QStringLiteral("groupsOnly");
    case LearningJourneyScope::custom: return QStringLiteral("custom");
    }
    return QStringLiteral("newOnly");
}

QString toString(LearningJourneyType type) { return QStringLiteral("LearningJourneyType.") + learningJourneyTypeName(type); }
QString toString(LearningJourneyRootStatus status) {
    return QStringLiteral("LearningJourneyRootStatus.") + learningJourneyRootStatusName(status);
}
QString toString(LearningJourneyScope scope) {
    return QStringLiteral("LearningJourneyScope.") + learningJourneyScopeName(scope);
}

std::optional<LearningJourneyRootStatus> learningJourneyRootStatusFromName(const QString& name) {
    // The match is exact: case counts and spaces are not trimmed. A status left out of
    // kLearningJourneyRootStatuses can't be found by name.
    for (LearningJourneyRootStatus s : kLearningJourneyRootStatuses)
        if (learningJourneyRootStatusName(s) == name) return s;
    return std::nullopt;
}

std::optional<LearningJourneyScope> learningJourneyScopeFromName(const QString& name) {
    // The scopes are listed by hand here, so a new one must be added to this list as well as to
    // learningJourneyScopeName.
    for (LearningJourneyScope s : {LearningJourneyScope::all, LearningJourneyScope::newOnly,
                                   LearningJourneyScope::groupsOnly, LearningJourneyScope::custom})
        if (learningJourneyScopeName(s) == name) return s;
    return std::nullopt;
}

QStringList LearningJourneyScopeSelection::statusNames() const {
    QStringList out;
    // Walks the fixed status array and not the set, because a QSet has no dependable order and the
    // names should come out the same each time.
    for (LearningJourneyRootStatus s : kLearningJourneyRootStatuses)
        if (statuses_.contains(s)) out << learningJourneyRootStatusName(s);
    return out;
}

LearningJourneyType learningJourneyTypeFromArgument(const QVariant& value) {
    // A value that already holds the enum passes straight through. Otherwise only text is read,
    // and a missing entry, another type or an unknown word ends as single.
    if (value.metaType() == QMetaType::fromType<LearningJourneyType>()) return value.value<LearningJourneyType>();
    if (!isText(value)) return LearningJourneyType::single;
    const QString t = value.toString().trimmed().toLower();
    if (t == u"binary" || t == u"pair" || t == u"pairs") return LearningJourneyType::binary;
    if (t == u"groups" || t == u"group") return LearningJourneyType::groups;
    if (t == u"difference" || t == u"semantic_difference" || t == u"diff") return LearningJourneyType::difference;
    return LearningJourneyType::single;
}

// Reads a list of root lists. Roots are trimmed, and blank roots, items that are not lists and
// chunks left empty are dropped: [["a", " "], [], "x"] becomes [["a"]].
std::optional<QList<QStringList>> parseJourneyChunks(const QVariant& value) {
    const std::optional<QVariantList> list = asList(value);
    if (!list) return std::nullopt;
    QList<QStringList> chunks;
    for (const QVariant& item : *list) {
        const std::optional<QVariantList> inner = asList(item);
        if (!inner) continue;
        QStringList chunk;
        for (const QVariant& root : *inner) {
            const QString text = root.toString().trimmed();
            if (!text.isEmpty()) chunk << text;
        }
        if (!chunk.isEmpty()) chunks << chunk;
    }
    // An empty result is reported as nullopt, so callers have one form of "no chunks" to test for.
    if (chunks.isEmpty()) return std::nullopt;
    return chunks;
}

std::optional<QList<DifferenceLearningGroup>> parseJourneyDifferenceGroups(const QVariant& value) {
    const std::optional<QVariantList> list = asList(value);
    if (!list) return std::nullopt;
    QList<DifferenceLearningGroup> groups;
    for (const QVariant& item : *list) {
        // A group may come ready made or as a map; other items fall through both branches and are
        // left out.
        if (item.metaType() == QMetaType::fromType<DifferenceLearningGroup>()) {
            groups << item.value<DifferenceLearningGroup>();
        } else if (isMapValue(item)) {
            try {
                groups << DifferenceLearningGroup::fromJson(QJsonObject::fromVariantMap(item.toMap()));
            } catch (const std::exception&) {
                // an unreadable group is skipped like any other stray item
            }
        }
    }
    if (groups.isEmpty()) return std::nullopt;
    return groups;
}

// Keeps one entry per input item, so positions still line up with the source list. An item that
// can't be read becomes an empty optional: [7, " 8 ", "x", 2.9] gives 7, 8, none, 2.
QList<std::optional<qint64>> parseJourneyDuoIds(const QVariant& value) {
    const std::optional<QVariantList> list = asList(value);
    QList<std::optional<qint64>> out;
    if (!list) return out;
    for (const QVariant& item : *list) {
        std::optional<qint64> id;
        switch (item.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong: id = item.toLongLong(); break;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = item.toDouble();
            // NaN and infinity have no integer value, so they leave the id empty. Truncation goes
            // towards zero: -2.9 gives -2.
            if (std::isfinite(d)) id = qint64(std::trunc(d));
            break;
        }
        default: {
            bool ok = false;
            const qint64 parsed = item.toString().trimmed().toLongLong(&ok);
            if (ok) id = parsed;
        }
        }
        out << id;
    }
    return out;
}

// Unlike the duo ids, unreadable entries vanish here: items that are not maps and maps that
// fromJson rejects by throwing leave no gap behind, and the result can be shorter than the input.
QList<RevisionRoot> parseJourneyRevisionRoots(const QVariant& value) {
    QList<RevisionRoot> out;
    const std::optional<QVariantList> list = asList(value);
    if (!list) return out;
    for (const QVariant& item : *list) {
        if (!isMapValue(item)) continue;
        try {
            out << RevisionRoot::fromJson(QJsonObject::fromVariantMap(item.toMap()));
        } catch (const std::exception&) {
        }
    }
    return out;
}

LearningJourneyArguments LearningJourneyArguments::read(const QVariant& arguments) {
    LearningJourneyArguments a;
    // Anything but a map returns the defaults with isMap not set by this function, which lets a
    // caller tell that case from a map with no known keys.
    if (!isMapValue(arguments)) return a;
    const QVariantMap m = arguments.toMap();
    a.isMap = true;
    const QVariant title = m.value(QStringLiteral("title"));
    if (isText(title)) a.title = title.toString().trimmed();
    // Must run before the payload entries below, which are read or skipped according to this type.
    a.type = learningJourneyTypeFromArgument(m.value(QStringLiteral("type")));
    if (a.type != LearningJourneyType::difference) a.chunks = parseJourneyChunks(m.value(QStringLiteral("chunks")));
    const QVariant scope = m.value(QStringLiteral("rootsScope"));
    // Unknown text falls back to newOnly, while an entry that is missing or not text leaves the
    // field's own default.
    if (isText(scope)) a.scope = learningJourneyScopeFromName(scope.toString()).value_or(LearningJourneyScope::newOnly);
    if (const std::optional<QVariantList> filters = asList(m.value(QStringLiteral("rootsStatusFilters")))) {
        // Names that match no status are passed over, so a list of unknown names ends as no
        // statuses.
        for (const QVariant& f : *filters)
            if (auto s = learningJourneyRootStatusFromName(f.toString())) a.statuses.insert(*s);
    }
    const QVariant diffType = m.value(QStringLiteral("differenceType"));
    if (isText(diffType)) a.differenceType = differenceTypeFromName(diffType.toString()).value_or(DifferenceType::diff);
    if (a.type == LearningJourneyType::difference)
        a.differenceGroups = parseJourneyDifferenceGroups(m.value(QStringLiteral("differenceGroups")));
    if (a.type == LearningJourneyType::binary) a.duoIds = parseJourneyDuoIds(m.value(QStringLiteral("duoIds")));
    a.reviewMode = isTrue(m.value(QStringLiteral("reviewMode")));
    a.planSession = isTrue(m.value(QStringLiteral("planSession")));
    a.revisionSession = isTrue(m.value(QStringLiteral("revisionSession")));
    // The two revision entries are looked at only in a revision session; otherwise they are
    // ignored even if the map has them.
    if (a.revisionSession) {
        // Kept as the raw variant, and only when the key exists, so an absent entry stays distinct
        // from one holding an odd value.
        if (m.contains(QStringLiteral("revisionRoots"))) a.revisionRoots = m.value(QStringLiteral("revisionRoots"));
        const QVariant batch = m.value(QStringLiteral("revisionBatch"));
        if (isMapValue(batch)) a.revisionBatch = batch.toMap();
    }
    const QVariant compose = m.value(QStringLiteral("topicGroupCompose"));
    if (isMapValue(compose)) a.topicGroupCompose = TopicGroupComposeOptions::fromJson(QJsonObject::fromVariantMap(compose.toMap()));
    return a;
}

}  // namespace app
