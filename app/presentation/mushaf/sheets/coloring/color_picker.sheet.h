#pragma once
// The one colour picker of the mushaf: a preview of the working colour with its code and a way
// back to the colour it opened with, the 80-colour palette, and behind "ضبط يدوي" three OKLCH
// sliders (hue, saturation as a share of the most vivid colour the screen shows, lightness) that
// never leave the sRGB gamut. "اختيار" returns the working colour, "إلغاء" or a dismissal nothing.

#include "app/presentation/mushaf/sheets/coloring/coloring_widgets.h"

#include <QCoro/QCoroTask>

#include <optional>

class QScrollArea;

namespace app {

class MushafSheetShell;

// A small pill with a dot of the opening colour and "الأصلي".
class ColorRevertChip : public MushafGlassButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;
    static constexpr int kDot = 14;
    static constexpr int kPadH = 10;
    static constexpr int kGap = 6;
    static constexpr double kLabelSize = 12;
    static constexpr int kLabelWeight = 700;
    ColorRevertChip(GlassPalette spec, QColor color, std::function<void()> onTap, QWidget* parent = nullptr);
    void setColor(QColor color);
    QColor color() const { return color_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TextStyle labelStyle() const;
    QColor color_;
};

// The working colour in a swatch (its changes fade over 160 ms), its code left to right over
// "من اللوحة" or "مخصص", and the revert chip while the colour differs from the opening one.
class ColorSelectionPreview : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr int kSwatch = 52;
    static constexpr double kSwatchRadius = 16;
    static constexpr double kSwatchBorderAlpha = 0.18;
    static constexpr qint64 kFadeMs = 160;
    static constexpr int kGap = 12;
    static constexpr double kHexSize = 16;
    static constexpr int kHexWeight = 800;

    ColorSelectionPreview(GlassPalette spec, std::function<void()> onRevert, QWidget* parent = nullptr);
    void setState(QColor color, bool fromPalette, std::optional<QColor> revert);
    QColor color() const { return color_; }
    QColor shownColor() const;
    QString hexText() const;
    QString subtitleText() const;
    // The revert chip, or null while it is hidden.
    ColorRevertChip* revertChip() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QColor color_, from_;
    double fade_ = 1;
    bool fromPalette_ = false;
    ColorRevertChip* chip_;
    platform::TweenRunner runner_;
};

// Rows of ten square cells; the cells of the selected RGB carry a frame and a tick in the ink of
// their colour (changes fade over 140 ms). A tap picks the cell's colour.
class ColorPaletteGrid : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr int kPerRow = 10;
    static constexpr int kGap = 4;
    static constexpr double kCellRadius = 7;
    static constexpr qint64 kMarkMs = 140;
    static constexpr double kSelectedBorder = 2;
    static constexpr double kFaintBorderAlpha = 0.12;
    static constexpr double kTickShare = 0.55;

    ColorPaletteGrid(GlassPalette spec, QList<QColor> colors, QColor selected, std::function<void(QColor)> onPick,
                     QWidget* parent = nullptr);
    void setSelected(QColor selected);
    const QList<QColor>& colors() const { return colors_; }
    int rowCount() const { return int((colors_.size() + kPerRow - 1) / kPerRow); }
    bool isMarked(int index) const;
    // Where cell index is drawn (index = row x 10 + column, columns from the start edge).
    QRectF cellRect(int index) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    double cellSize(int w) const;
    QList<QColor> colors_;
    QColor selected_;
    std::function<void(QColor)> onPick_;
    QList<double> marks_, markFrom_;
    platform::TweenRunner runner_;
};

// A 32-high strip, always left to right: the gradient track 11 px in from both ends and a 22 px
// thumb; a press or a horizontal drag anywhere on it sets (x - 11) / (width - 22), within 0..1.
class ColorGradientSlider : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;
    static constexpr int kEnd = 11;
    static constexpr int kThumb = 22;
    static constexpr double kTrackHeight = 12;
    static constexpr double kThumbRing = 2.5;

    ColorGradientSlider(GlassPalette spec, std::function<void(double)> onChanged, QWidget* parent = nullptr);
    void setState(double value, QList<QColor> stops, QColor thumb);
    double value() const { return value_; }
    const QList<QColor>& stops() const { return stops_; }
    QRectF thumbRect() const;
    // The value a pointer at x gives.
    double valueAt(double x) const;
    QSize sizeHint() const override { return {240, kHeight}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    double value_ = 0;
    QList<QColor> stops_;
    QColor thumb_;
    std::function<void(double)> onChanged_;
};

// The three sliders "اللون", "التشبع" and "الإضاءة" over the working colour.
class ColorOklchSliders : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr int kLabelGap = 2;
    static constexpr int kSliderGap = 10;
    static constexpr int kHueStops = 13;
    static constexpr double kHueStopStep = 30;
    static constexpr double kHueMinSaturation = 0.6;
    static constexpr int kSaturationStops = 7;
    static constexpr int kLightnessStops = 9;

    struct Change {
        std::optional<double> lightness, saturation, hue;
    };
    ColorOklchSliders(GlassPalette spec, std::function<void(Change)> onChange, QWidget* parent = nullptr);
    void setState(double lightness, double saturation, double hue, QColor thumb);
    ColorGradientSlider* hueSlider() const { return hue_; }
    ColorGradientSlider* saturationSlider() const { return saturation_; }
    ColorGradientSlider* lightnessSlider() const { return lightness_; }

private:
    ColorGradientSlider *hue_, *saturation_, *lightness_;
};

class GlobalColorPickerSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxHeightShare = 0.92;
    static constexpr double kInitialHue = 25;
    static constexpr qint64 kManualMs = 180;
    static constexpr double kSeedChroma = 0.0001;
    static constexpr int kWidth = 460;

    GlobalColorPickerSheet(QString title, QColor initial, QList<QColor> palette, bool asBottomSheet,
                           QWidget* parent = nullptr);

    QColor initial() const { return initial_; }
    QColor temp() const { return temp_; }
    double lightness() const { return lightness_; }
    double saturation() const { return saturation_; }
    double hue() const { return hue_; }
    bool manual() const { return manual_; }
    bool fromPalette() const;

    // A palette or revert pick: the colour itself, the sliders reseeded from it.
    void select(QColor color);
    // A slider move: the given values replace the held ones, the colour is recomputed.
    void setOklch(std::optional<double> lightness, std::optional<double> saturation, std::optional<double> hue);
    void seedFrom(QColor color);
    void setManual(bool on);
    // How far the sliders' card is open (0..1, animated).
    double manualShown() const { return manualShown_; }
    void choose();
    void cancel();

    ColorSelectionPreview* preview() const { return preview_; }
    ColorPaletteGrid* grid() const { return grid_; }
    ColorOklchSliders* sliders() const { return sliders_; }
    MushafSwitchRow* manualRow() const { return manualRow_; }
    GlassDialogButton* cancelButton() const { return cancel_; }
    GlassDialogButton* chooseButton() const { return choose_; }
    MushafSheetShell* shell() const { return shell_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override { return {kWidth, heightForWidth(kWidth)}; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void refresh();
    void placeSliders();
    int maxHeight() const;

    QColor initial_, temp_;
    QList<QColor> palette_;
    double lightness_ = 0, saturation_ = 0, hue_ = kInitialHue;
    bool manual_ = false;
    double manualShown_ = 0;
    platform::TweenRunner manualRunner_;
    QWidget* inner_ = nullptr;
    QWidget* footer_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    MushafSheetShell* shell_ = nullptr;
    ColorSelectionPreview* preview_ = nullptr;
    ColorPaletteGrid* grid_ = nullptr;
    MushafSwitchRow* manualRow_ = nullptr;
    QWidget* manualBody_ = nullptr;
    ColorOklchSliders* sliders_ = nullptr;
    GlassDialogButton* cancel_ = nullptr;
    GlassDialogButton* choose_ = nullptr;
};

// Opens the picker over the app; the chosen colour, or nothing when cancelled or dismissed.
QCoro::Task<std::optional<QColor>> showGlobalColorPickerBottomSheet(QColor initial, QString title);

}  // namespace app
