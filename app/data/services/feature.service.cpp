/*
 * Flattens a root and its chosen features into one line, group after group in a fixed order; a
 * group with no values adds nothing, so a root alone gives just its ROOT part.
 */
#include "app/data/services/feature.service.h"

#include <QStringList>

namespace app::FeatureService {

QString buildFeatureContains(const QString& root, const FeatureContainsModel& model) {
    QStringList parts{QStringLiteral("ROOT: ") + root};
    auto add = [&](const char* prefix, const QStringList& values) {
        for (const QString& v : values) parts << QLatin1String(prefix) + v;
    };
    add("LEM:", model.lemmas);
    add("TENSE:", model.tense);
    add("VOICE:", model.voice);
    add("MOOD:", model.mood);
    add("DEF:", model.definiteness);
    add("", model.nounCase);
    add("", model.participle);
    return parts.join(QLatin1Char(','));
}

}  // namespace app::FeatureService
