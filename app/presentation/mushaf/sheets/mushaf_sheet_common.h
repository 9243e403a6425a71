#pragma once
// Elements the reader's own sheets share beside the glass kit: an icon button without a round
// face, the wide accent button that confirms a sheet, the juz names, how a sheet reaches the
// reader's drawer, and the presentation a sheet will get for the window it opens in.

#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/shared/glass/mushaf_glass_views.h"

#include <functional>

namespace app {

// A bare icon that washes on hover and press; its box is square.
class MushafPlainIconButton : public MushafGlassButton {
    Q_OBJECT
public:
    MushafPlainIconButton(GlassPalette spec, QString icon, int box, int iconSize, GlassIconButton::InkOf ink,
                          QString tooltip, std::function<void()> onTap, QWidget* parent = nullptr);
    QString iconName() const { return icon_; }
    QSize sizeHint() const override { return {box_, box_}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    int box_, iconSize_;
    GlassIconButton::InkOf ink_;
};

// The confirm bar at the foot of a sheet: the accent with its label in the on-accent ink, and
// a soft accent shadow unless the look is solid (the widget keeps room below for it).
class MushafAccentButton : public MushafLabelButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 50;
    static constexpr double kRadius = 16;
    static constexpr double kLabelSize = 15;
    static constexpr int kLabelWeight = 800;
    static constexpr double kShadowAlpha = 0.32;
    static constexpr QPointF kShadowOffset{0, 8};
    static constexpr double kShadowBlur = 18;
    static constexpr QMargins kShadowRoom{0, 2, 0, 22};

    MushafAccentButton(GlassPalette spec, QString label, std::function<void()> onTap, QWidget* parent = nullptr);
    QRectF barRect() const;
    // The shadows drawn under the bar (none when solid).
    QList<GlassShadow> shadows() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// The ordinal name of a juz, 1 to 30, as written after "الجزء " (empty outside).
QString mushafJuzOrdinal(int juz);

// The reader's drawer, as a sheet reaches it: the reader screen sets the opener while it is
// shown; without one nothing happens.
void setMushafDrawerOpener(std::function<void()> opener);
void openMushafDrawerFromSheet();

// What the app's sheet presenter will choose for a sheet opened now.
AppSheetPresentation mushafSheetPresentation();

// A selection haptic; desktops have none, the call keeps its place.
void mushafSelectionClick();

}  // namespace app
