#pragma once
// The tools gateway, shown on narrow windows and to signed-out users: the prayer card and one
// medallion card per section in a centred column (two rows of two); a medallion opens its
// section, pushed as a page of its own.

#include "app/infrastructure/deep_links/deep_link_target.h"
#include "app/presentation/prayer/prayer.tab.h"
#include "app/presentation/tools/widgets/tools_section.style.h"
#include "platform/views/ticker.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;

namespace app {

class MedallionOrbit;

// The dashed ring round a medallion's disc: dashes 3 long every 9.5 along the outline.
struct DashedCirclePainter {
    static constexpr double kStroke = 1.6, kDash = 3, kEvery = 9.5;
    QColor color;
    void paint(QPainter& p, const QRectF& area) const;
    // The dash count the outline of that area holds.
    static int dashesFor(const QRectF& area);
    bool shouldRepaint(const DashedCirclePainter& old) const { return old.color != color; }
};

class MedallionCard : public QWidget {
    Q_OBJECT
public:
    // The card
    static constexpr int kTopMargin = 32;
    static constexpr double kRadius = 18;
    static constexpr double kShadowOpacity = 0.13, kShadowDy = 4, kShadowBlur = 14;
    static constexpr double kBorderOpacity = 0.22, kBorderWidth = 1.4;
    static constexpr double kWatermarkOpacity = 0.08;
    static constexpr int kWatermark = 54, kWatermarkEnd = 12, kWatermarkBottom = 14;
    // The text
    static constexpr int kPadSide = 12, kPadTop = 44, kPadBottom = 14;
    static constexpr int kTitleGap = 8, kSubtitleGap = 3;
    static constexpr double kSubtitleSize = 10.5, kSubtitleLine = 1.35, kSubtitleBoxLine = 14.175;
    static constexpr int kSubtitleLines = 3;
    // The medallion
    static constexpr int kBox = 84, kDisc = 64, kDiscBorder = 4, kDiscIcon = 26;
    static constexpr double kRingOpacity = 0.45;
    static constexpr double kDiscShadowOpacity = 0.35, kDiscShadowDy = 5, kDiscShadowBlur = 12;
    static constexpr int kDot = 7;
    static constexpr double kDotGlowOpacity = 0.70, kDotGlowBlur = 6;
    static constexpr qint64 kTurnMs = 10000;
    // The press
    static constexpr double kPressedScale = 0.96;
    static constexpr qint64 kPressMs = 140;
    // The medallion rises this far above the card's top margin; the widget keeps room for it.
    static constexpr int kOverhang = kBox / 2 - kTopMargin;

    MedallionCard(ToolsSection section, double phase, std::function<void()> onTap, QWidget* parent = nullptr);

    ToolsSection section() const { return section_; }
    double phase() const { return phase_; }
    // The orbit now, 0..1 of a turn (the phase not added).
    double orbitValue() const;
    bool isOrbiting() const;
    double pressScale() const { return scale_; }
    QWidget* medallion() const;
    int heightForWidth(int w) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void changeEvent(QEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void setPressed(bool pressed);
    void syncOrbit();
    QRectF cardRect() const;
    ToolsSection section_;
    double phase_;
    std::function<void()> onTap_;
    MedallionOrbit* medallion_;
    bool pressed_ = false;
    double scale_ = 1;
    platform::TweenRunner press_{this};
    void paintCard(QPainter& p);
    // What the kept drawing of the card was made for.
    struct LayerKey {
        QRgb colors[4] = {};
        QFont title, subtitle;
        qreal dpr = 0;
        QSize size;
        bool focus = false;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const LayerKey&) const = default;
    };
    QImage shadow_;
    QSize shadowFor_;
    QPixmap layer_;
    LayerKey layerKey_;
};

class ToolsGatewayView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 20, kTopGap = 8, kBottomGap = 16, kBottomOutsideShell = 84;
    static constexpr int kColumn = 560;
    static constexpr int kCardGap = 46, kRowGap = 44, kPairGap = 12;

    explicit ToolsGatewayView(double topInset, QWidget* parent = nullptr);

    // The room kept below the list, to clear the shell's dock.
    static double bottomRoom(const QWidget* context);
    QScrollArea* scrollArea() const { return area_; }
    QWidget* column() const { return column_; }
    PrayerHeroCard* prayerCard() const { return prayer_; }
    MedallionCard* medallion(ToolsSection section) const;
    // The section a medallion opens, and the fraction of a turn its dot starts from.
    static double phaseOf(ToolsSection section);

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void place();
    MedallionCard* makeMedallion(ToolsSection section);
    double topInset_;
    QScrollArea* area_;
    QWidget* content_;
    QWidget* column_;
    QPointer<PrayerHeroCard> prayer_;
    QList<MedallionCard*> medallions_;
};

}  // namespace app
