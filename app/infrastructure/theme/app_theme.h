#pragma once
// The app's two themes, light and dark, built by one builder, and the app-wide theme state:
// the theme mode and the remove-transparency flag (driven by the settings service) and the theme
// in effect, which every themed widget follows live.

#include "app/infrastructure/theme/app_colors.h"
#include "app/infrastructure/theme/text.style.h"
#include "platform/registry/rx.h"

#include <QColor>
#include <QPalette>
#include <QPointer>
#include <QString>

#include <optional>

class QWidget;
class QApplication;

namespace app {

enum class ThemeMode { system, light, dark };
enum class Brightness { light, dark };

// Material 3 colour roles used by the app.
struct ColorScheme {
    Brightness brightness = Brightness::light;
    QColor primary, onPrimary, primaryContainer;
    QColor secondary, onSecondary, secondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer;
    QColor error, onError;
    QColor surface, onSurface, onSurfaceVariant;
    QColor outline, outlineVariant, shadow;

    bool operator==(const ColorScheme&) const = default;
    bool isDark() const { return brightness == Brightness::dark; }

    static ColorScheme light();
    static ColorScheme dark();
};

struct AppTextTheme {
    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle headlineLarge, headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;

    bool operator==(const AppTextTheme&) const = default;
    // The same scale with a family list and a colour applied to every style.
    AppTextTheme apply(const QStringList& families, const QColor& color) const;
};

// The app's type scale (built once on first use).
const AppTextTheme& appTextTheme();

struct ThemeData {
    ColorScheme colorScheme;
    AppColors appColors;
    AppTextStyles appTextStyles;
    AppTextTheme textTheme;
    std::optional<RailAccent> railAccent;  // the base themes carry none
    QStringList fontFamilies;               // "Montserrat" first, Arabic fallback after it
    QColor scaffoldBackground;
    double dialogMinWidth = 280;
    double dialogMaxWidth = 560;

    bool operator==(const ThemeData&) const = default;
    bool isDark() const { return colorScheme.isDark(); }

    QPalette palette() const;
    // The component themes (buttons, fields, cards, dividers, scroll bars) as a style sheet.
    QString styleSheet() const;
    QFont font() const;
    // "_dark" in the dark theme, else "" (appended to asset names).
    QString darkExt() const { return isDark() ? QStringLiteral("_dark") : QString(); }

    ThemeData lerp(const ThemeData& other, double t) const;
};

class AppTheme : public QObject {
    Q_OBJECT
public:
    static AppTheme& instance();

    // Driven by the settings service; every change applies at once across the app.
    platform::Rx<ThemeMode> mode{ThemeMode::system};
    platform::Rx<bool> removeTransparency{false};
    // The platform's own light or dark preference (used by the system mode).
    platform::Rx<bool> platformDark{false};
    // Reduce motion (our own setting; animated views show their end state when on).
    platform::Rx<bool> reduceMotion{false};
    // How long a change of mode blends the colours once the theme is installed (0: at once).
    int transitionMs = 200;
    bool isTransitioning() const;
    // The theme the mode asks for (the end of a running blend).
    const ThemeData& target() const { return target_; }

    // The theme in effect for the current mode (widgets read it through of()).
    const ThemeData& current() const { return current_.get(); }
    // Changes on every frame of a blend: painted widgets repaint on it.
    const platform::Rx<ThemeData>& currentRx() const { return current_; }
    // Changes once per switch, when a blend ends (or at once without one): looks applied by
    // hand and builders that read the theme follow this, so that a blend never rebuilds them.
    const platform::Rx<quint64>& settledRx() const { return settled_; }

    static ThemeData light();
    static ThemeData dark();
    // The one theme builder; other screens build their own looks with it.
    static ThemeData appThemeData(const ColorScheme& scheme, const AppColors& colors);

    // Loads the bundled UI fonts once; returns how many font files were loaded.
    static int loadFonts();
    // Applies the theme to the application (palette, font, style sheet) now and on every change.
    void install();
    // The same, with the style sheet held back until `releaseStyleSheet()`: a tree built before
    // it is styled once, in one pass, instead of being restyled whole each time a built part
    // of it is put into a bigger one. The bundled fonts are awaited there too: what is drawn
    // before (the start's first frame) shows no text, and need not wait for their registration.
    void installHoldingStyleSheet();
    void releaseStyleSheet();
    bool installed() const { return installed_; }

    // A theme of its own for a widget and everything inside it (revision screens, share posters).
    static void setLocalTheme(QWidget* widget, const ThemeData& theme);
    static void clearLocalTheme(QWidget* widget);
    // The theme at a place in the screen: the nearest local theme, else the app's (nullptr: the
    // app's). The one way to read the theme; a builder or effect that calls it follows a switch
    // once, when it settles.
    static const ThemeData& of(const QWidget* widget);

    // The user picked a mode in a control (theme-mode button): it applies now and is announced
    // so that the settings service stores it.
    void requestMode(ThemeMode m);

signals:
    void modeRequested(app::ThemeMode mode);
    // After the application's palette and style sheet were replaced.
    void applied();

private:
    AppTheme();
    void recompute();
    void settle(ThemeData theme);
    void applyToApplication();

    platform::Rx<ThemeData> current_;
    platform::Rx<quint64> settled_{0};
    ThemeData target_;
    bool installed_ = false;
    bool styleSheetHeld_ = false;
    class Blend;
    Blend* blend_ = nullptr;
};

// Text tones that the app style sheet colours: a label's "tone" property names one.
enum class TextTone { onSurface, onSurfaceVariant, primary, outlineVariant, textStrong };
void setTextTone(QWidget* widget, TextTone tone);

// The rail accents of the theme at a place, or the defaults when it carries none.
RailAccent railAccentOf(const QWidget* w);

// Whether the user asked for less motion (read without following later changes).
bool reducedMotion();
// An animation's duration, or none when the user asked for less motion.
int motionMs(qint64 ms);

// The theme's font at a place, at a pixel size (rounded, at least 1) and a CSS-like weight value.
QFont themeFont(const QWidget* w, double px, int weight);
// The theme's body text at a size and a CSS-like weight, in the theme's families when the style
// names none.
QFont bodyFont(const ThemeData& t, double size, int weight);

// Repaints the widget on every frame of a theme blend, and re-runs fn (then repaints) once the
// theme has settled or the transparency flag changed. fn re-applies what cannot be read at paint
// time (an icon's tint, a rich text's colours); it never rebuilds the widget's children.
void onThemeChanged(QWidget* widget, std::function<void()> fn = {});

}  // namespace app

Q_DECLARE_METATYPE(app::ThemeMode)
