#pragma once
// One flowing paragraph of the continuous mode: the words of a run of consecutive verse lines of
// one page in the page's own font, wrapped at the column's width into centred right-to-left lines.
// Each wrapped line is shaped and painted as a mushaf line is (verse bands, word tints, occurrence
// numbers), and the highlights fade with the page overlay's fade groups and timings.

#include "app/presentation/mushaf/layout/mushaf_line.layout.h"
#include "app/presentation/mushaf/widgets/mushaf_highlight_fade.h"
#include "app/presentation/mushaf/widgets/mushaf_line.painter.h"

#include <QRawFont>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace app {

class ContinuousBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr double kLineHeight = 1.9;
    static constexpr double kHitSlop = 6;

    struct Content {
        int page = 0;
        QList<WordRun> runs;
        QStringList texts;
        QString fontFamily;
        double fontSize = 24;
        MushafPageTheme theme;
        MushafDigitStyle digitStyle;
        QRawFont font;
    };

    ContinuousBlock(Content content, MushafOverlayInputs* inputs, QWidget* parent = nullptr);
    ~ContinuousBlock() override;

    // Lays the paragraph out for a width (once per width) and gives its height.
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    std::optional<MushafWordHit> hitTest(QPointF point) const;
    int page() const { return content_.page; }
    // The wrapped lines (word indexes of runs), for tests.
    const std::vector<QList<int>>& lines() const { return lines_; }
    // The shaped wrapped lines, for tests.
    const std::vector<LineLayoutPtr>& lineLayouts() const { return layouts_; }
    MushafPageOverlayState* overlayState() const { return overlay_.get(); }
    MushafFadeClock* fadeClock() const { return clock_; }
    // The text bitmaps that the lines between `top` and `bottom` (in the block, laid out at its
    // width) lack for a paint at this pixel ratio, with their shaped lines.
    std::vector<std::pair<LineLayoutPtr, LineTextJob>> textJobs(double top, double bottom, double pixelRatio) const;
    void setAnimate(bool animate);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutFor(int width) const;
    double lineHeight() const { return kLineHeight * content_.fontSize; }
    double scale() const { return content_.fontSize / 100.0; }

    Content content_;
    MushafOverlayInputs* inputs_;
    MushafFadeClock* clock_;
    bool animate_ = true;
    // Words shaped once as one line: their widths and the separator, at the reference size.
    std::vector<double> wordWidths_;
    double separator_ = 0;
    mutable int laidOutWidth_ = -1;
    mutable std::vector<QList<int>> lines_;
    mutable PageRenderModelPtr model_;
    mutable std::vector<LineLayoutPtr> layouts_;
    mutable std::vector<LineFit> fits_;
    mutable std::unique_ptr<MushafPageOverlayState> overlay_;
    mutable std::vector<std::unique_ptr<MushafLinePainter>> painters_;
    mutable std::vector<QMetaObject::Connection> lineConnections_;
};

}  // namespace app
