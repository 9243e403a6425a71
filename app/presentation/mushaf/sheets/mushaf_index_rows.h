#pragma once
// The rows of the reader's index: one layout for a surah (a verse-end medallion with its
// number, the name drawn in the surah-name font, its first page over its verse count) and for
// a juz (a number chip, the juz's ordinal name, its first page). Every row is one painted
// button of the same height, with a hairline under all but the last and an accent wash while
// it marks the reader's place.

#include "app/data/models/quran/quran_surah.model.h"
#include "app/presentation/shared/glass/mushaf_glass_views.h"

#include <functional>

namespace app {

struct MushafIndexRowData {
    enum class Leading { medallion, chip };
    Leading leading = Leading::chip;
    int number = 0;
    // The text title; a surah with name glyphs draws those instead.
    QString title;
    QString ligature;
    QString trailingTop;
    QString trailingBottom;
    // Where a tap leads.
    int page = 1;

    static MushafIndexRowData ofSurah(const QuranSurah& surah);
    static MushafIndexRowData ofJuz(int juz);
};

class MushafIndexRow : public MushafGlassButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    static constexpr int kInsetH = 20;
    static constexpr int kLeading = 34;
    static constexpr int kLeadingGap = 12;
    static constexpr int kTrailingGap = 10;
    static constexpr int kDividerStart = 66;
    static constexpr int kDividerEnd = 20;
    static constexpr double kHighlightAlpha = 0.1;
    static constexpr double kMedallionAlpha = 0.85;
    static constexpr double kChipRadius = 11;
    static constexpr double kChipAlpha = 0.14;
    static constexpr double kNameSize = 20;
    static constexpr double kNameHeight = 1.2;

    MushafIndexRow(GlassPalette spec, MushafIndexRowData data, bool divider, std::function<void(int)> onJump,
                   QWidget* parent = nullptr);
    const MushafIndexRowData& data() const { return data_; }
    bool hasDivider() const { return divider_; }
    void setDivider(bool divider);
    bool highlighted() const { return highlighted_; }
    void setHighlighted(bool on);
    // Whether the title is drawn from the surah-name glyphs (else as text).
    bool drawsNameGlyphs() const;
    QSize sizeHint() const override { return {320, kHeight}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void paintLeading(QPainter& p, const QRectF& box) const;
    // Draws the name glyphs at the start of the box; false when the font cannot.
    bool paintNameGlyphs(QPainter& p, const QRectF& box) const;

    MushafIndexRowData data_;
    bool divider_;
    bool highlighted_ = false;
};

}  // namespace app
