#pragma once
// A root (or a name or a letter) as a 9:16 poster in one of six looks, composed of blocks: the
// letters, the semantic line, the statistic tiles, the letter stones, the core meaning (which
// shrinks to the room left), the big occurrences number, the forms chart and a witness verse.

#include "app/presentation/shared/ayah_share/ayah_share_chrome.h"
#include "app/presentation/shared/ayah_share/root_share_data.h"

namespace app {

// How the root band came out (what the tests check).
struct RootBandLayout {
    QRectF area;
    double gap = 0;
    double meaningSize = 0;    // 0 without a meaning
    double meaningHeight = 0;  // the body's slot
    QList<double> blockHeights;
};

class RootShareCard : public SharePosterFrame {
    Q_OBJECT
public:
    RootShareCard(RootShareData data, RootShareStyle style, QWidget* parent = nullptr);
    void setData(RootShareData data);
    void setStyle(RootShareStyle style);
    const RootShareData& data() const { return data_; }
    RootShareStyle style() const { return style_; }

    RootBandLayout bandLayout() const;
    // The glass look's panel (its height follows the content).
    QRectF glassPanelRect() const;

    static double stoneSize(int count, double width);
    static double formsChartHeight(int forms);

protected:
    void paintPoster(PosterCanvas& canvas) const override;

private:
    RootShareData data_;
    RootShareStyle style_;
};

}  // namespace app
