/*
 * Reads, writes and words the choices behind a composed topic group. Reading accepts a plural or a
 * singular key for each axis, while writing uses the plural keys, which reading tries first. The
 * phrase for continuing is built from the stored tokens through the two label functions.
 */
#include "app/presentation/learning_journey/learning_journey.open.h"

#include <QJsonArray>

namespace app {

namespace {

// The singular key is consulted only when the plural one is absent or null, so {"difficulties":
// [], "difficulty": "easy"} gives an empty list. Items that are not text are dropped like blank
// ones.
QStringList axis(const QJsonObject& json, const QString& plural, const QString& singular) {
    QJsonValue v = json.value(plural);
    if (v.isUndefined() || v.isNull()) v = json.value(singular);
    QStringList out;
    if (v.isArray()) {
        for (const QJsonValue& item : v.toArray()) {
            const QString t = item.isString() ? item.toString().trimmed() : QString();
            if (!t.isEmpty()) out << t;
        }
    } else if (v.isString()) {
        const QString t = v.toString().trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

// Tokens with an empty label are skipped, so a list of blanks yields an empty string and its axis
// drops out of the phrase.
QString joinLabels(const QStringList& tokens, QString (*label)(const QString&)) {
    QStringList labels;
    for (const QString& t : tokens) {
        const QString l = label(t);
        if (!l.isEmpty()) labels << l;
    }
    return labels.join(QStringLiteral("، "));
}

}  // namespace

TopicGroupComposeOptions TopicGroupComposeOptions::fromJson(const QJsonObject& json) {
    return {axis(json, QStringLiteral("difficulties"), QStringLiteral("difficulty")),
            axis(json, QStringLiteral("frequencies"), QStringLiteral("frequency"))};
}

QJsonObject TopicGroupComposeOptions::toJson() const {
    return {{QStringLiteral("difficulties"), QJsonArray::fromStringList(difficulties)},
            {QStringLiteral("frequencies"), QJsonArray::fromStringList(frequencies)}};
}

QStringList TopicGroupComposeOptions::tokens() const { return difficulties + frequencies; }

QString TopicGroupComposeOptions::continueLearningPhrase() const {
    const QString d = joinLabels(difficulties, topicGroupDifficultyLabel);
    const QString f = joinLabels(frequencies, topicGroupFrequencyLabel);
    const QString base = QStringLiteral("واصل التعلّم بنفس الخيارات");
    if (d.isEmpty() && f.isEmpty()) return base;
    // The tokens easy and most end the phrase with ": سهل وكثيرة التكرار". The conjunction has no
    // space after it because Arabic writes it joined to the next word.
    if (!d.isEmpty() && !f.isEmpty()) return base + QStringLiteral(": ") + d + QStringLiteral(" و") + f;
    return base + QStringLiteral(": ") + (d.isEmpty() ? f : d);
}

QString topicGroupDifficultyLabel(const QString& token) {
    const QString t = token.trimmed();
    if (t.compare(QLatin1String("easy"), Qt::CaseInsensitive) == 0) return QStringLiteral("سهل");
    if (t.compare(QLatin1String("hard"), Qt::CaseInsensitive) == 0) return QStringLiteral("صعب");
    return t;
}

QString topicGroupFrequencyLabel(const QString& token) {
    const QString t = token.trimmed();
    if (t.compare(QLatin1String("most"), Qt::CaseInsensitive) == 0) return QStringLiteral("كثيرة التكرار");
    if (t.compare(QLatin1String("least"), Qt::CaseInsensitive) == 0) return QStringLiteral("قليلة التكرار");
    return t;
}

}  // namespace app
