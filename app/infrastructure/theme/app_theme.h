#pragma once
// The app's two themes, light and dark, built by one builder, and the app-wide theme state:
// the theme mode and the remove-transparency flag (driven by the settings service) and the theme
// in effect, which every themed widget follows live.

#include "app/infrastructure/theme/app_colors.h"
#include "app/infrastructure/theme/text_style.h"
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

    // The theme in effect for the current mode.
    const ThemeData& current() const { return current_.get(); }
    const platform::Rx<ThemeData>& currentRx() const { return current_; }

    static ThemeData light();
    static ThemeData dark();
    // The one theme builder; other screens build their own looks with it.
    static ThemeData appThemeData(const ColorScheme& scheme, const AppColors& colors);
    // A compact outlined button for filter headers, as a style sheet for one QPushButton.
    static QString compactOutlinedButton(const ThemeData& theme);

    // Loads the bundled UI fonts once; returns how many font files were loaded.
    static int loadFonts();
    // Applies the theme to the application (palette, font, style sheet) now and on every change.
    void install();
    bool installed() const { return installed_; }

    // A theme of its own for a widget and everything inside it (revision screens, share posters).
    static void setLocalTheme(QWidget* widget, const ThemeData& theme);
    static void clearLocalTheme(QWidget* widget);
    // The theme at a place in the screen: the nearest local theme, else the app's.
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
    void applyToApplication();

    platform::Rx<ThemeData> current_;
    ThemeData target_;
    bool installed_ = false;
    class Blend;
    Blend* blend_ = nullptr;
};

// Access to the app-wide theme ("Get") and to the theme at a place ("Context").
namespace GetColors {
inline const AppColors& appColors() { return AppTheme::instance().current().appColors; }
inline const AppTextStyles& appTextStyles() { return AppTheme::instance().current().appTextStyles; }
inline const ColorScheme& colors() { return AppTheme::instance().current().colorScheme; }
}  // namespace GetColors

namespace ContextTheme {
inline const AppColors& appColors(const QWidget* w) { return AppTheme::of(w).appColors; }
inline const AppTextStyles& appTextStyles(const QWidget* w) { return AppTheme::of(w).appTextStyles; }
inline const ColorScheme& colors(const QWidget* w) { return AppTheme::of(w).colorScheme; }
inline const AppTextTheme& textTheme(const QWidget* w) { return AppTheme::of(w).textTheme; }
inline QString darkExt(const QWidget* w) { return AppTheme::of(w).darkExt(); }
}  // namespace ContextTheme

// The rail accents of the theme at a place, or the defaults when it carries none.
RailAccent railAccentOf(const QWidget* w);

// Re-runs fn (and repaints the widget) whenever the app's theme or the transparency flag changes.
void onThemeChanged(QWidget* widget, std::function<void()> fn = {});

}  // namespace app

Q_DECLARE_METATYPE(app::ThemeMode)
