#pragma once
// Small ready-made controls: an animated toggle switch, a styled dropdown, text that shrinks to
// fit, and a wheel picker that snaps to an item.

#include "platform/views/ticker.h"

#include <QAbstractButton>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QStringList>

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
    double position_ = 0;
    bool dragging_ = false;
    double dragStartY_ = 0, dragStartPos_ = 0;
    TweenRunner runner_;
    QColor text_ = QColor(0, 0, 0, 0x80), selectedText_ = QColor(Qt::black), band_ = QColor(0x43, 0x63, 0xD8, 0x14);
};

}  // namespace platform
