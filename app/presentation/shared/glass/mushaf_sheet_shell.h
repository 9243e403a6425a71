#pragma once
// The body of every reader sheet and docked panel: a top-to-bottom fill with a thin outline and,
// unless solid, a sheen over its top; a floating sheet blurs what lies behind it, a docked one
// lies on an opaque backing so the page never shows through. The shell resolves the look again
// when the theme mode, the transparency flag or the page theme changes and hands it to every kit
// element inside; the sheet theme (accent as primary) surrounds its content.

#include "app/presentation/shared/glass/mushaf_glass_element.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace app {

class MushafSheetShell : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr double kBlurSigma = 24;
    static constexpr double kSheenStop = 0.28;
    static constexpr double kBorderWidth = 1;
    static constexpr double kSheetRadius = 28;  // the top corners of sheets that rise from the bottom

    MushafSheetShell(MushafGlassSpec spec, QWidget* content, MushafCorners corners, bool floating,
                     QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    MushafCorners corners() const { return corners_; }
    bool floating() const { return floating_; }
    // Whether a backdrop blur is painted (floating and not solid).
    bool blursBackdrop() const { return floating_ && !spec().solid; }
    // Resolves the look for this place now and hands it to every element inside.
    void refreshSpec();

    bool hasHeightForWidth() const override;
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

signals:
    void specApplied();

protected:
    void paintEvent(QPaintEvent*) override;
    void specChanged() override;

private:
    QPointer<QWidget> content_;
    QVBoxLayout* layout_;
    MushafCorners corners_;
    bool floating_;
};

}  // namespace app
