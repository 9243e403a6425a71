/*
 * Turns the feature codes chosen for a root into the comma-joined text that verse lists are
 * filtered by. One static table ties each code to its group and Arabic label: fromScreen uses it
 * to sort codes into the model's lists, resolveFeatureValues to find their labels.
 * buildFeatureContains then writes a filled model out behind its root. The group keys in the table
 * and the key tests in fromScreen must stay in step.
 */
#include "app/data/models/roots/feature_contains.model.h"

namespace app {

// Built on the first call and shared by reference afterwards. The order matters: fromScreen picks
// a part by index, 0 for verbs and 1 for nouns, and resolveFeatureValues returns its labels in the
// order of the groups.
const QList<FeaturePart>& FeatureContainsModel::featureContains() {
    static const QList<FeaturePart> table = {
        {QStringLiteral("verb"),
         {{QStringLiteral("tense"), QStringLiteral("زمنه"),
           {{QStringLiteral("PERF"), QStringLiteral("فعل ماض")},
            {QStringLiteral("IMPF"), QStringLiteral("فعل مضارع")},
            {QStringLiteral("IMPV"), QStringLiteral("فعل أمر")}}},
          {QStringLiteral("voice"), QStringLiteral("نوع بنائه"),
           {{QStringLiteral("ACT"), QStringLiteral("مبني للمعلوم")}, {QStringLiteral("PASS"), QStringLiteral("مبني للمجهول")}}},
          {QStringLiteral("mood"), QStringLiteral("حالته الاعرابية"),
           {{QStringLiteral("IND"), QStringLiteral("مرفوع")},
            {QStringLiteral("SUBJ"), QStringLiteral("منصوب")},
            {QStringLiteral("JUS"), QStringLiteral("مجزوم")}}}}},
        {QStringLiteral("noun"),
         {{QStringLiteral("case"), QStringLiteral("حالته الاعرابية"),
           {{QStringLiteral("NOM"), QStringLiteral("مرفوع")},
            {QStringLiteral("ACC"), QStringLiteral("منصوب")},
            {QStringLiteral("GEN"), QStringLiteral("مجرور")}}},
          {QStringLiteral("participle"), QStringLiteral("نوع الكلمة"),
           {{QStringLiteral("ACT_PCPL"), QStringLiteral("اسم فاعل")},
            {QStringLiteral("PASS_PCPL"), QStringLiteral("اسم مفعول")},
            {QStringLiteral("VN"), QStringLiteral("مصدر")}}},
          {QStringLiteral("definiteness"), QStringLiteral("تعريفه"),
           {{QStringLiteral("DEF"), QStringLiteral("معرفة")}, {QStringLiteral("INDEF"), QStringLiteral("نكرة")}}}}},
    };
    return table;
}

// Keeps the entries that hold a QString, in their order, and leaves the sorting to the other
// overload. A number is dropped, not converted to text.
FeatureContainsModel FeatureContainsModel::fromScreen(const QVariantList& codes, const QString& pos,
                                                      const QStringList& lemmas) {
    QStringList texts;
    for (const QVariant& v : codes)
        if (v.typeId() == QMetaType::QString) texts << v.toString();
    return fromScreen(texts, pos, lemmas);
}

FeatureContainsModel FeatureContainsModel::fromScreen(const QStringList& codes, const QString& pos,
                                                      const QStringList& lemmas) {
    FeatureContainsModel m;
    m.pos = pos;
    m.lemmas = lemmas;
    // A code given twice is kept once, at its first position. Lemmas are taken over as given,
    // repeats included.
    QStringList distinct;
    for (const QString& c : codes)
        if (!distinct.contains(c)) distinct << c;
    // "v" in either case selects the verb part; everything else, an empty text included, selects
    // the noun part. With an empty pos, "PERF" is therefore dropped and "NOM" kept.
    const FeaturePart& part = featureContains().at(pos.toLower() == QLatin1String("v") ? 0 : 1);
    // Returns a reference into m, so the append below changes the model itself. A key not tested
    // here ends up in definiteness, so a new group needs its own test.
    auto listFor = [&](const QString& key) -> QStringList& {
        if (key == QLatin1String("tense")) return m.tense;
        if (key == QLatin1String("voice")) return m.voice;
        if (key == QLatin1String("mood")) return m.mood;
        if (key == QLatin1String("case")) return m.nounCase;
        if (key == QLatin1String("participle")) return m.participle;
        return m.definiteness;
    };
    // Codes form the outer loop, so each list keeps the order of choice: for a verb, IMPF, IND,
    // PERF gives tense [IMPF, PERF] and mood [IND].
    for (const QString& code : distinct)
        for (const FeatureGroup& group : part.groups)
            for (const FeatureItem& item : group.items)
                if (item.code == code) listFor(group.key) << code;
    return m;
}

// Searches both parts, with groups outside and codes inside: labels follow the table's group
// order, and the given order within a group. [NOM, PERF] gives "فعل ماض", then "مرفوع". Repeated
// codes repeat their label, and unknown codes add nothing.
QStringList FeatureContainsModel::resolveFeatureValues(const QStringList& codes) {
    QStringList out;
    for (const FeaturePart& part : featureContains())
        for (const FeatureGroup& group : part.groups)
            for (const QString& code : codes)
                for (const FeatureItem& item : group.items)
                    if (item.code == code) out << item.label;
    return out;
}

QString FeatureContainsModel::toString() const {
    auto line = [](const char* name, const QString& value) {
        // Both texts go into one arg call, so a "%1" inside a value is not taken for a
        // placeholder.
        return QStringLiteral("  %1: %2\n").arg(QLatin1String(name), value);
    };
    QString s = QStringLiteral("FeatureContainsModel:\n");
    s += line("pos", pos);
    s += line("lemmas", lemmas.join(QStringLiteral(", ")));
    s += line("tense", tense.join(QStringLiteral(", ")));
    s += line("voice", voice.join(QStringLiteral(", ")));
    s += line("mood", mood.join(QStringLiteral(", ")));
    s += line("nounCase", nounCase.join(QStringLiteral(", ")));
    s += line("participle", participle.join(QStringLiteral(", ")));
    s += line("definiteness", definiteness.join(QStringLiteral(", ")));
    return s;
}

namespace FeatureService {

// For the root "كتب" with tense [PERF] and nounCase [NOM] the result is "ROOT:
// كتب,TENSE:PERF,NOM". Empty lists add no part, so an empty model gives the root part alone; pos
// is not written.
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

}  // namespace FeatureService

}  // namespace app
