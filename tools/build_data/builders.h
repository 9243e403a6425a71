#pragma once

#include <QString>

namespace tools {

void buildQuranDatabase(const QString& quranDir, const QString& outPath);
void buildSeeds(const QString& quranDir, const QString& lexiconPath, const QString& rootsOut,
                const QString& asmaHorofOut);
void buildTimings(const QString& recitationJson, int reciterId, const QString& outPath);
// The azkar items with their category, count and text.
void buildAzkar(const QString& sourceJson, const QString& outPath);

// Writes bytes to a temporary file beside the target and renames it into place.
void writeAtomically(const QString& path, const QByteArray& bytes);

}  // namespace tools
