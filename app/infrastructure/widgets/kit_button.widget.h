#pragma once
// The kit's one plain button: a shape (rounded box, pill or circle) with a ground, a border and a
// hover or press wash, and an icon and a text in one ink. What each state looks like is a
// function of the theme, read at paint time, so every button follows a theme change without a
// class of its own; the named presets are the looks that recur across screens.

#include "app/infrastructure/theme/app_theme.h"

#include <QAbstractButton>
#include <QBrush>
#include <QFont>
#include <QMargins>

#include <functional>
#include <optional>

namespace app {

class KitButton : public QAbstractButton {
    Q_OBJECT
public:
    // What the look of a moment depends on.
    struct State {
        bool hovered = false, pressed = false, checked = false, enabled = true, focused = false;
        QSizeF size;  // the widget's, for a gradient across it
        const QWidget* widget = nullptr;  // for a look read at the button's place
    };
    // The look of one state. An invalid colour or an empty brush paints nothing; without an ink
    // the content is not drawn.
    struct Look {
        QBrush fill;           // the shape's ground, with the border in one stroke
        QColor border;
        double borderWidth = 1;
        QColor wash;           // over the ground, in the wash's own shape
        QColor ink;            // the text and the icon
        QColor iconInk;        // the icon's, when it differs
        double inkOpacity = 1;
        std::optional<QFont> font;  // this state's font instead of the widget's
        QColor captionInk;          // the caption's, when it differs from the ink
        QString icon;               // this state's icon instead of the button's
    };
    using LookOf = std::function<Look(const ThemeData&, const State&)>;
    using ColorOf = std::function<QColor(const ThemeData&)>;

    enum class Shape { rounded, pill, circle };
    struct Style {
        Shape shape = Shape::rounded;
        double radius = 0;  // of a rounded box
        double inset = 0;   // of the shape inside the widget
        // The wash's shape and inset when they differ from the ground's.
        std::optional<Shape> washShape;
        std::optional<double> washInset;
        LookOf look;
        std::optional<QFont> font;
        // A second line under the text, the pair centred in the content box (text only).
        QString caption;
        std::optional<QFont> captionFont;
        bool washFirst = false;  // the wash under the ground and border instead of over them
        int iconSize = 0;
        int iconGap = 0;          // between the icon and the text
        // The icon at the start padding (leads) or the end padding (trails) and the text in the
        // rest; else the pair is centred.
        bool iconLeads = false;
        bool iconTrails = false;
        // In a centred pair: the icon after the text in reading order, and the text measured in
        // fractions of a pixel rather than whole ones.
        bool iconAfter = false;
        bool fractionalText = false;
        bool mirrorIcon = false;  // an icon drawn for left to right, mirrored in right to left
        QMargins padding;         // around the content, for the size hint
        int height = 0;           // the hint's height (0: the content's and the padding)
        // The whole hint, when the screen gives it (an invalid size: none, as a bare widget has).
        std::optional<QSize> hint;
        // The hint measured by the button's own rule, ahead of the above.
        std::function<QSize(const KitButton&)> hintOf;
        QSize fixedSize;          // set once, when given
        int fixedHeight = 0;
        std::optional<Qt::FocusPolicy> focus;  // the button's own (strong focus) unless given
        Qt::CursorShape cursor = Qt::PointingHandCursor;
        bool checkable = false;
        int textFlags = Qt::AlignCenter;
    };

    explicit KitButton(Style style, QString text = {}, QString icon = {}, QWidget* parent = nullptr);

    const Style& style() const { return style_; }
    // Runs fn on every click (nothing when fn is empty).
    KitButton* onTap(std::function<void()> fn);
    void setIconName(QString icon);
    QString iconName() const { return icon_; }
    State state() const;
    // The look the button paints now.
    Look look() const;
    QSize sizeHint() const override;

    // Named looks. Colours are given as functions of the theme; alphas are the wash's.
    // Text (and icon) in one ink, a wash of it under the pointer and the press.
    static Style ghost(ColorOf ink, double radius, double hoverAlpha, double pressAlpha);
    // An icon in a circle that takes a wash of its ink under the pointer (and the press, and the
    // focus when asked); a disabled one none.
    static Style iconCircle(ColorOf ink, int box, int iconSize, double hoverAlpha, std::optional<double> pressAlpha = {},
                            bool focusWashes = false);
    // An icon on a filled, optionally outlined circle; the fill brightens under the pointer.
    static Style tonalCircle(ColorOf fill, ColorOf hoverFill, ColorOf border, ColorOf ink, int box, int iconSize,
                             double inset);
    // A pill with a ground, an outline and a text; the checked look when it is checkable.
    static Style pill(LookOf look, int height, double inset = 1);

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    Style style_;
    QString icon_;
};

}  // namespace app
