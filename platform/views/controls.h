#pragma once
// Small ready-made controls: an animated toggle switch, a styled dropdown, text that shrinks to
// fit, and a wheel picker that snaps to an item (flat rows, or items laid on a turning drum).

#include "platform/views/ticker.h"

#include <QAbstractButton>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QStringList>

#include <functional>
#include <optional>

namespace platform {

class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    struct Colors {
        QColor activeTrack = QColor(0x43, 0x63, 0xD8);
        QColor inactiveTrack = QColor(0, 0, 0, 0x30);
        QColor thumb = QColor(Qt::white);
    };
    void setColors(Colors c);
    // 0 (off) .. 1 (on); follows the checked state over animationMs.
    double thumbPosition() const { return pos_; }
    void setAnimationMs(int ms) { animationMs_ = ms; }
    QSize sizeHint() const override { return {46, 26}; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint&) const override { return true; }

private:
    Colors colors_;
    double pos_ = 0;
    int animationMs_ = 180;
    TweenRunner runner_;
};

// A combo box with a rounded outline, theme colours and a chevron.
class StyledDropdown : public QComboBox {
    Q_OBJECT
public:
    struct Style {
        QColor text = QColor(Qt::black), background = QColor(Qt::white), border = QColor(0, 0, 0, 0x40),
               accent = QColor(0x43, 0x63, 0xD8);
        int radius = 12;
        int height = 40;
        QString chevronPath;  // an SVG file for the arrow, optional
    };
    explicit StyledDropdown(QWidget* parent = nullptr);
    void setDropdownStyle(const Style& s);
    const Style& dropdownStyle() const { return style_; }

private:
    Style style_;
};

// A label whose font shrinks (down to minSize) until the text fits its width and line count.
class AutoSizeText : public QLabel {
    Q_OBJECT
public:
    explicit AutoSizeText(const QString& text = {}, QWidget* parent = nullptr);
    void setSizeRange(double minSize, double maxSize);
    void setMaxLines(int lines);
    double fittedSize() const { return fitted_; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

private:
    void fit();
    double min_ = 8, max_ = 14, fitted_ = 14;
    int lines_ = 1;
    bool fitting_ = false;
};

// A vertical wheel of items; wheel, drag and arrow keys move it and it snaps to an item.
class WheelPicker : public QWidget {
    Q_OBJECT
public:
    explicit WheelPicker(QStringList items, QWidget* parent = nullptr);
    void setItemHeight(int h);
    void setVisibleCount(int n);
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int i, bool animate = false);
    // The scroll position in items (fractional while moving).
    double position() const { return position_; }
    QSize sizeHint() const override;
    void setColors(QColor text, QColor selectedText, QColor band);
    // The item texts' alignment and, when minPixelSize > 0, how far a long text may shrink to
    // fit its line (inset from both sides); off by default.
    void setTextAlignment(Qt::Alignment alignment);
    void setShrinkToFit(int minPixelSize, int sideInset = 8);
    // From the start of a drag, wheel or key scroll until the wheel has settled on an item.
    bool isScrolling() const { return scrolling_; }

    // New items; the selection and the position are kept within them, without a signal (the
    // owner picks the selection it wants next).
    void setItems(QStringList items);
    int count() const { return int(items_.size()); }
    // Lays the items on a drum whose diameter is ratio x the wheel's height, drawn smaller with
    // their depth by the perspective; 0 keeps flat rows.
    void setDiameterRatio(double ratio, double perspective = 0);
    // The opacity of every item off the middle; none fades them with their distance.
    void setOffCenterOpacity(std::optional<double> opacity);
    // Paints an item in place of the plain text: its upright box (the drum's squeeze is already
    // applied to the painter), its index and whether it lies in the middle (the selected item at rest).
    using ItemPainter = std::function<void(QPainter& p, const QRectF& box, int index, bool selected)>;
    void setItemPainter(ItemPainter painter);
    // The index the wheel is moving to (the selected one once it rests).
    int targetIndex() const { return target_; }
    // Where the middle of item i is drawn now, in the wheel's coordinates (none when off the drum).
    std::optional<double> itemCenterY(int i) const;

signals:
    void selectedIndexChanged(int index);
    void scrollStarted();
    void scrollEnded();

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void snap();
    void setPosition(double p);
    void setScrolling(bool scrolling);
    QStringList items_;
    bool scrolling_ = false;
    Qt::Alignment alignment_ = Qt::AlignCenter;
    int shrinkMin_ = 0, sideInset_ = 0;
    int itemHeight_ = 40, visible_ = 5;
    int selected_ = 0;
    int target_ = 0;
    double diameterRatio_ = 0, perspective_ = 0;
    std::optional<double> offCenterOpacity_;
    ItemPainter itemPainter_;
    double position_ = 0;
    bool dragging_ = false;
    double dragStartY_ = 0, dragStartPos_ = 0;
    TweenRunner runner_;
    QColor text_ = QColor(0, 0, 0, 0x80), selectedText_ = QColor(Qt::black), band_ = QColor(0x43, 0x63, 0xD8, 0x14);
};

}  // namespace platform
