#pragma once
// The morphological features a verse list is narrowed to (tense, voice and mood of verbs; case,
// participle kind and definiteness of nouns), with the fixed table of codes and Arabic labels
// that the filters sheet shows.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace app {

struct FeatureItem {
    QString code;
    QString label;
};
struct FeatureGroup {
    QString key;    // "tense", "voice", "mood", "case", "participle", "definiteness"
    QString title;  // the Arabic group title
    QList<FeatureItem> items;
};
struct FeaturePart {
    QString partOfSpeech;  // "verb" or "noun"
    QList<FeatureGroup> groups;
};

class FeatureContainsModel {
public:
    QString pos;  // "V", "N" or empty, as the caller gives it
    QStringList lemmas;
    QStringList tense;
    QStringList voice;
    QStringList mood;
    QStringList nounCase;
    QStringList participle;
    QStringList definiteness;

    // The table in its order: verb groups, then noun groups.
    static const QList<FeaturePart>& featureContains();
    // Codes that are not texts, of the other part of speech or unknown are dropped.
    static FeatureContainsModel fromScreen(const QVariantList& codes, const QString& pos, const QStringList& lemmas);
    static FeatureContainsModel fromScreen(const QStringList& codes, const QString& pos, const QStringList& lemmas);
    static QStringList resolveFeatureValues(const QStringList& codes);
    QString toString() const;
    bool operator==(const FeatureContainsModel&) const = default;
};

// The "features_contains" text the service filters verse lists by. It sits with the model, not
// with the services, because the roots repository sends it.
namespace FeatureService {
// "ROOT: <root>" (one blank after that colon only), then "LEM:", "TENSE:", "VOICE:", "MOOD:" and
// "DEF:" parts, then case and participle codes bare; joined by "," without blanks.
QString buildFeatureContains(const QString& root, const FeatureContainsModel& model);
}  // namespace FeatureService

}  // namespace app
