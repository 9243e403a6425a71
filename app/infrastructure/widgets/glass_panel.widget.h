#pragma once
// A frosted panel and a pill button in a palette of their own (a feature that keeps its own
// look apart from the app palette, as the heatmap does). Every panel of a window blurs through
// the window's one shared backdrop capture, and keeps the blurred piece it got until it moves,
// resizes or the palette changes, so that a repaint inside it (a hover ring) asks for no new
// capture. With "remove transparency" on, both are opaque.

#include "app/infrastructure/widgets/glass.h"
#include "app/infrastructure/widgets/glass.style.h"

#include <QAbstractButton>
#include <QImage>

namespace app {

// The palette in force at a widget, read at paint time. The palettes are constants: a panel
// tells them apart by identity, so a change of palette is a change of address.
using GlassPaletteOf = const GlassPalette& (*)(const QWidget*);

class GlassPanel : public GlassBase {
    Q_OBJECT
public:
    static constexpr double kRadius = 22;
    static constexpr int kBottomMargin = 12;

    GlassPanel(QWidget* child, QMargins padding, GlassPaletteOf palette, QWidget* parent = nullptr);
    // How many times this panel asked the shared capture for its backdrop.
    int backdropRequests() const { return backdropRequests_; }

protected:
    void paintGlass(QPainter& p, const QRectF& shape) override;
    void paintOpaque(QPainter& p, const QRectF& shape) override;
    double cornerRadius(const QRectF&) const override { return kRadius; }

private:
    struct Key {
        QPoint at;
        QSize size, window;
        const GlassPalette* palette = nullptr;
        bool operator==(const Key&) const = default;
    };
    GlassPaletteOf palette_;
    Key key_;
    QImage backdrop_;
    int backdropRequests_ = 0;
};

class GlassButton : public QAbstractButton {
    Q_OBJECT
public:
    // primary: filled in the accent; else a glass pill.
    GlassButton(QString label, bool primary, GlassPaletteOf palette, QWidget* parent = nullptr);
    bool isPrimary() const { return primary_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    // The pill, its press and its label, with a painter already open on the button (a painter
    // opened after a backdrop capture inside the same paint would draw nowhere).
    void paintFace(QPainter& p);

private:
    QMargins padding() const;
    bool primary_;
    GlassPaletteOf palette_;
};

}  // namespace app
