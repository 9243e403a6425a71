/*
 * Turns a served revision batch into the arguments of a journey and words its due counts in
 * Arabic. The ordered lists are built first and the map is derived from them through toMap, so
 * each key and value is written in one place. No state is kept between calls. An absent value
 * becomes a null in the arguments, and a general line or no line at all in the texts.
 */
#include "app/presentation/shared/journey/revision_round.h"

#include "app/infrastructure/utils/counted_phrases.h"

#include <QVariantList>

namespace app {

namespace {

// An absent value is still listed under its key, as a null, so the set of keys is the same for
// every batch.
QVariant orNull(const std::optional<qint64>& v) { return v ? QVariant(*v) : QVariant::fromValue(nullptr); }
QVariant orNull(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant::fromValue(nullptr); }

QVariantMap toMap(const OrderedArguments& ordered) {
    QVariantMap out;
    for (const auto& [key, value] : ordered) out.insert(key, value);
    return out;
}

}  // namespace

OrderedArguments revisionBatchInfoInOrder(const RevisionBatch& batch) {
    return {{QStringLiteral("planId"), orNull(batch.planId)},
            {QStringLiteral("planName"), orNull(batch.planName)},
            {QStringLiteral("take"), batch.take},
            {QStringLiteral("rootsCount"), batch.rootsCount},
            {QStringLiteral("dueCount"), batch.dueCount},
            {QStringLiteral("overdueCount"), batch.overdueCount},
            {QStringLiteral("knownDueCount"), batch.knownDueCount},
            {QStringLiteral("backlog"), batch.backlog},
            {QStringLiteral("nextDueInDays"), orNull(batch.nextDueInDays)}};
}

OrderedArguments revisionJourneyArgumentsInOrder(const RevisionBatch& batch) {
    QVariantList chunks;
    QVariantList roots;
    for (const RevisionRoot& r : batch.roots) {
        // The inner list is wrapped in a QVariant so that it stays one element; streaming the bare
        // list would append its items and lose the chunks.
        chunks << QVariant(QVariantList{r.root});
        roots << r.toJson().toVariantMap();
    }
    return {{QStringLiteral("title"), batch.planName ? *batch.planName : QStringLiteral("مراجعة اليوم")},
            {QStringLiteral("type"), QStringLiteral("single")},
            {QStringLiteral("chunks"), chunks},
            {QStringLiteral("rootsScope"), QStringLiteral("all")},
            {QStringLiteral("revisionSession"), true},
            {QStringLiteral("revisionRoots"), roots},
            {QStringLiteral("revisionBatch"), toMap(revisionBatchInfoInOrder(batch))}};
}

QVariantMap buildRevisionJourneyArguments(const RevisionBatch& batch) { return toMap(revisionJourneyArgumentsInOrder(batch)); }

QString revisionNothingDueLine(std::optional<qint64> days) {
    const QString base = QStringLiteral("لا شيء مستحقٌّ الآن");
    // Absent, 0 and negative days give the base line alone. 1 gives the word for tomorrow, and
    // from 2 on the count stands in the genitive, which the preposition before it requires.
    if (!days || *days <= 0) return base;
    const QString phrase =
        *days == 1 ? QStringLiteral("غدًا") : QStringLiteral("بعد ") + arabicCount(*days, nouns::day(), ArabicCase::genitive);
    return base + QStringLiteral(" · أقرب موعد ") + phrase;
}

std::optional<QString> revisionPlanDueLine(std::optional<qint64> due) {
    if (!due || *due <= 0) return std::nullopt;
    return arabicCount(*due, nouns::dueRoot()) + QStringLiteral(" اليوم");
}

QString revisionShortcutSubtitle(std::optional<qint64> due, std::optional<qint64> knownDue, bool signedIn) {
    const QString review = QStringLiteral("راجع ما تعلّمته");
    if (!signedIn || !due) return review;
    // An absent knownDue is not equal to 0, so due 0 gives the nothing-due line only with a known
    // 0 beside it.
    if (*due <= 0) return knownDue == 0 ? QStringLiteral("لا شيء مستحقٌّ الآن") : review;
    return arabicCount(*due, nouns::dueRoot());
}

}  // namespace app
