#pragma once
// A verse as a 9:16 poster in one of six looks. Each look is a fixed stack of layers; the verse is
// fitted into the room its look leaves: smaller type, then tighter lines and gaps, then no surah
// title.

#include "app/data/models/quran/quran_ayah.model.h"
#include "app/presentation/shared/ayah_share/ayah_share_chrome.h"
#include "app/presentation/shared/ayah_share/root_share_data.h"

#include <optional>

namespace app {

// How the verse band came out for an area (what the tests check).
struct AyahBandLayout {
    double fontSize = 0;
    double lineHeight = 0;
    double gap = 0;
    bool titleShown = false;
    double available = 0;  // the verse's share of the band
    double verseBox = 0;
    QRectF verseRect;      // in poster units
    int stage = 0;         // 0 fitted as designed, 1 tighter lines and gaps, 2 without the title
};

class AyahShareCard : public SharePosterFrame {
    Q_OBJECT
public:
    AyahShareCard(QuranAyah verse, AyahShareStyle style, AyahShareSurahInfo surah,
                  std::optional<QString> credit = std::nullopt, QWidget* parent = nullptr);

    void setStyle(AyahShareStyle style);
    void setSurah(AyahShareSurahInfo surah);
    void setCredit(std::optional<QString> credit);
    AyahShareStyle style() const { return style_; }
    const QuranAyah& verse() const { return verse_; }
    const std::optional<QString>& credit() const { return credit_; }

    // The verse band of the current style, laid out in its area (fitted once for the verse, the
    // style, the surah and the credit).
    AyahBandLayout bandLayout() const;
    // The verse spans of the current style at a size and line height.
    QList<AyahSpan> spansAt(double fontSize, double lineHeight) const;

protected:
    void paintPoster(PosterCanvas& canvas) const override;

private:
    QuranAyah verse_;
    AyahShareStyle style_;
    AyahShareSurahInfo surah_;
    std::optional<QString> credit_;
    mutable std::optional<AyahBandLayout> band_;
    AyahBandLayout fitBand() const;
};

// "سورة " + name + " · الآية " + n, or "الآية " + n without a name.
QString ayahShareReference(const QString& surahName, int verse);

}  // namespace app
