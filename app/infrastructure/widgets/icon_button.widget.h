#pragma once
// A round icon button whose outline icon takes its colour from the theme at paint time, with a
// soft hover and press highlight.

#include "app/infrastructure/theme/app_theme.h"

#include <QAbstractButton>

#include <functional>

namespace app {

class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    using ColorOf = std::function<QColor(const ThemeData&)>;
    // The icon's colour: on-surface-variant (on-surface without one) unless given.
    IconButton(QString iconName, int iconSize = 24, int boxSize = 40, ColorOf color = {}, QWidget* parent = nullptr);

    void setIconName(QString name);
    // A filled (tonal) button: the circle is painted in this colour at rest.
    void setFill(ColorOf fill) {
        fill_ = std::move(fill);
        update();
    }
    QString iconName() const { return iconName_; }
    QColor iconColor() const;
    QSize sizeHint() const override { return {box_, box_}; }

    static QColor variantInk(const ThemeData& theme);

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QString iconName_;
    int iconSize_, box_;
    ColorOf color_;
    ColorOf fill_;
};

}  // namespace app
