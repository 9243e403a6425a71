#pragma once
// The body of every reader sheet and docked panel, a glass surface of the kit: a top-to-bottom
// fill with a thin outline and, unless solid, a sheen over its top; a floating sheet blurs what
// lies behind it, a docked one lies on an opaque backing so the page never shows through. The shell resolves the look again
// when the theme mode, the transparency flag or the page theme changes and hands it to every kit
// element inside; the sheet theme (accent as primary) surrounds its content.

#include "app/infrastructure/widgets/glass.h"
#include "app/presentation/shared/glass/mushaf_glass_element.h"

namespace app {

class MushafSheetShell : public GlassBase, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr double kBlurSigma = 24;
    static constexpr double kSheetRadius = 28;  // the top corners of sheets that rise from the bottom
    // A bottom sheet rounds only its top corners; a dialog or side panel all four.
    static MushafCorners sheetCorners(bool bottomSheet) {
        return bottomSheet ? MushafCorners::top(kSheetRadius) : MushafCorners::all(kSheetRadius);
    }

    MushafSheetShell(GlassPalette spec, QWidget* content, MushafCorners corners, bool floating,
                     QWidget* parent = nullptr);
    // A shell round content, laid edge to edge as the host's only child.
    static MushafSheetShell* fill(QWidget* host, GlassPalette spec, QWidget* content, MushafCorners corners,
                                  bool floating = true);

    QWidget* content() const { return child(); }
    MushafCorners corners() const { return corners_; }
    bool floating() const { return floating_; }
    // Whether a backdrop blur is painted (floating and not solid).
    bool blursBackdrop() const { return floating_ && !spec().solid; }
    // Solid by its look (which follows "remove transparency" and the page theme).
    bool isOpaque() const override { return spec().solid; }
    // Resolves the look for this place now and hands it to every element inside.
    void refreshSpec();

    bool hasHeightForWidth() const override;
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

signals:
    void specApplied();

protected:
    void paintGlass(QPainter& p, const QRectF& shape) override;
    void paintOpaque(QPainter& p, const QRectF& shape) override;
    double cornerRadius(const QRectF&) const override { return 0; }  // the corners are its own
    void specChanged() override;

private:
    // The fill, the sheen (unless solid) and the rim, on the shell's corners.
    void paintSheet(QPainter& p, const QRectF& r);
    MushafCorners corners_;
    bool floating_;
};

}  // namespace app
