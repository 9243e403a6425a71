#pragma once
// The continuous text's size slider: 0.5 to 3.0 in steps of 0.5, drawn in the glass accent with
// a value indicator while it is held and no tick marks. Every step of a drag is reported as it
// happens; the end of a drag (or one key press) is reported once, so that the owner stores the
// value only then. The smallest value sits at the start edge (the right in right to left).

#include "app/presentation/shared/glass/mushaf_glass_element.h"

#include <QWidget>

#include <functional>

namespace app {

class MushafScaleSlider : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr double kMin = 0.5;
    static constexpr double kMax = 3.0;
    static constexpr double kStep = 0.5;
    static constexpr int kHeight = 58;
    static constexpr int kSidePad = 14;
    static constexpr double kTrack = 4;
    static constexpr double kThumb = 20;
    static constexpr QSizeF kIndicator{46, 26};
    static constexpr double kIndicatorRadius = 9;
    static constexpr double kIndicatorGap = 6;
    static constexpr double kInactiveAlpha = 0.22;

    using Label = std::function<QString(double)>;
    MushafScaleSlider(GlassPalette spec, double value, std::function<void(double)> onChanged,
                      std::function<void(double)> onChangeEnd, Label label, QWidget* parent = nullptr);

    double value() const { return value_; }
    // Shows a value set elsewhere; ignored while the user holds the slider.
    void setValue(double value);
    bool dragging() const { return dragging_; }
    // Where a value sits along the track, in the widget's coordinates (tests press there).
    QPointF positionOf(double value) const;
    QSize sizeHint() const override { return {280, kHeight}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    double valueAt(double x) const;
    void moveTo(double value);
    double trackY() const;

    double value_;
    std::function<void(double)> onChanged_, onChangeEnd_;
    Label label_;
    bool dragging_ = false;
};

}  // namespace app
