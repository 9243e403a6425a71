#pragma once
// The "features_contains" text the service filters verse lists by, built from a root and the
// chosen features.

#include "app/data/models/roots/feature_contains.model.h"

#include <QString>

namespace app::FeatureService {

// "ROOT: <root>" (one blank after that colon only), then "LEM:", "TENSE:", "VOICE:", "MOOD:" and
// "DEF:" parts, then case and participle codes bare; joined by "," without blanks.
QString buildFeatureContains(const QString& root, const FeatureContainsModel& model);

}  // namespace app::FeatureService
