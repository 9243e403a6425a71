/*
 * Turns a revision batch into the arguments that open the learning journey in revision mode, and
 * words the Arabic lines saying what is due and when. The arguments are built as ordered lists and
 * then copied into a QVariantMap, which sorts by key, so the written order survives only in the
 * two functions that return the lists. The due lines follow the Arabic count forms: one, two,
 * three to ten, and eleven upwards.
 */
#include "app/presentation/revision/revision_session_args.h"

#include <QVariantList>

namespace app {

namespace {

// A missing value becomes a variant holding a null pointer, so its key stays in the map and a
// reader can tell null from absent.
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
        // Each root becomes a chunk of its own: three roots give [[a], [b], [c]]. The explicit
        // QVariant is needed because appending a bare list would join its elements and give [a, b,
        // c].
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
    // An unknown, zero or negative number of days names no next date.
    if (!days || *days <= 0) return base;
    QString phrase;
    // One day and two days have words of their own without a digit; 5 takes the plural noun and 11
    // the singular form.
    if (*days == 1) phrase = QStringLiteral("غدًا");
    else if (*days == 2) phrase = QStringLiteral("بعد يومين");
    else if (*days <= 10) phrase = QStringLiteral("بعد ") + QString::number(*days) + QStringLiteral(" أيام");
    else phrase = QStringLiteral("بعد ") + QString::number(*days) + QStringLiteral(" يومًا");
    return base + QStringLiteral(" · أقرب موعد ") + phrase;
}

std::optional<QString> revisionPlanDueLine(std::optional<qint64> due) {
    // None tells the caller that there is no line to show, for an unknown count as well as for
    // zero.
    if (!due || *due <= 0) return std::nullopt;
    if (*due == 1) return QStringLiteral("جذر واحد مستحق اليوم");
    if (*due == 2) return QStringLiteral("جذران مستحقّان اليوم");
    if (*due <= 10) return QString::number(*due) + QStringLiteral(" جذور مستحقة اليوم");
    return QString::number(*due) + QStringLiteral(" جذرًا مستحقًا اليوم");
}

QString revisionShortcutSubtitle(std::optional<qint64> due, std::optional<qint64> knownDue, bool signedIn) {
    const QString review = QStringLiteral("راجع ما تعلّمته");
    if (!signedIn || !due) return review;
    // Nothing due is stated only when knownDue is present and zero; an empty optional never equals
    // 0, so an unknown count falls back to the general invitation.
    if (*due <= 0) return knownDue == 0 ? QStringLiteral("لا شيء مستحقٌّ الآن") : review;
    if (*due == 1) return QStringLiteral("جذر واحد مستحق");
    if (*due == 2) return QStringLiteral("جذران مستحقّان");
    if (*due <= 10) return QString::number(*due) + QStringLiteral(" جذور مستحقة");
    return QString::number(*due) + QStringLiteral(" جذرًا مستحقًا");
}

}  // namespace app
