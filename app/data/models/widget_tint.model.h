#pragma once
// The colour of the home-screen widget, as the user picks it in the settings. A closed set of
// eight tints; the id is what the settings keep under "widget_tint".

#include <QColor>
#include <QList>
#include <QString>

namespace app {

class WidgetTint {
public:
    enum Value { navy, beige, green, rose, black, white, violet, blue };

    constexpr WidgetTint() = default;
    constexpr WidgetTint(Value v) : value_(v) {}  // NOLINT: a tint reads like its value

    constexpr Value value() const { return value_; }
    constexpr operator Value() const { return value_; }  // NOLINT: lets tints be switched on

    // The stored form, equal to the value's name.
    QString id() const;
    // The Arabic label under the picker's swatch.
    QString label() const;
    // The widget's background colour.
    QColor color() const;
    // How opaque the background is drawn over the widget (0..1).
    double opacity() const;
    // Light tints take the dark navy ink instead of white.
    bool isLight() const;
    // The ink of text and of the picker's check mark on this tint.
    QColor ink() const;
    // The tint at its opacity over the picker's grey; always opaque.
    QColor swatch() const;

    // The tint whose id equals the text exactly; navy for anything else.
    static WidgetTint fromId(const QString& id);
    // All eight, in the picker's order.
    static const QList<WidgetTint>& values();

    static constexpr unsigned kDarkInk = 0xFF1B2540;
    static constexpr unsigned kSwatchBase = 0xFF8A94A6;

private:
    Value value_ = navy;
};

}  // namespace app
