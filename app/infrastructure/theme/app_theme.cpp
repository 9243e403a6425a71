/*
 * Builds the light and dark themes, keeps the current one and carries it to the application's
 * font, palette and style sheet. A change of mode or of the platform's darkness reaches
 * recompute(), which picks the target and either settles it at once or blends current_ towards it
 * frame by frame. Both ways end in settle(), which stores the exact target, applies it and raises
 * settled_ so that readers refresh. Widgets look their theme up through AppTheme::of, where a
 * local theme on the widget or its nearest ancestor comes before the application's. Nothing
 * reaches QApplication until one of the two install methods has run.
 */
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/page_direction.style.h"
#include "app/infrastructure/theme/ui_fonts.h"

#include "app/infrastructure/theme/color_math.h"
#include "platform/views/ticker.h"

#include <QApplication>
#include <QHash>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr quint32 kAppThemeWhite = 0xFFFFFFFF;
constexpr quint32 kAppThemeBlack = 0xFF000000;

// Montserrat for Latin letters and digits, Cairo for Arabic, the book face for what Cairo lacks
// (the Quranic script's small signs, extended letters, general punctuation), then the signs
// (arrows, stars, check marks) and the emoji.
const QStringList kUiFamilies = {QStringLiteral("Montserrat"), QStringLiteral("Cairo"), ui_fonts::kBookFamily,
                                 ui_fonts::kSymbolFamily, ui_fonts::kEmojiFamily};

// The height is a factor of the size, not a length: 16 at 1.5 gives a line of 24. Families and
// colour stay unset until AppTextTheme::apply.
TextStyle style(double size, int weight, double height) {
    TextStyle s;
    s.size = size;
    s.weight = weight;
    s.height = height;
    return s;
}

// Themes set on single widgets, keyed by address. The key serves as an address only and is not
// dereferenced here, so the entry can still be removed while the widget is being destroyed.
struct LocalThemes {
    QHash<const QWidget*, ThemeData> themes;
};
LocalThemes& localThemes() {
    static LocalThemes l;
    return l;
}

}  // namespace

ColorScheme ColorScheme::light() {
    ColorScheme s;
    s.brightness = Brightness::light;
    // This blue, the green below and their 0x14 containers are also written out in
    // AppColors::light(). The two sets travel in one theme, so a change here needs the same change
    // there.
    s.primary = argb(0xFF4363D8);
    s.onPrimary = argb(kAppThemeWhite);
    s.primaryContainer = argb(0x144363D8);
    s.secondary = argb(0xFF34A043);
    // Black labels on the green and coral fills: white reads at under 3.3:1 on them.
    s.onSecondary = argb(kAppThemeBlack);
    s.secondaryContainer = argb(0x1434A043);
    s.tertiary = argb(0xFFF25D5A);
    s.onTertiary = argb(kAppThemeBlack);
    s.tertiaryContainer = argb(0x14F25D5A);
    s.error = argb(0xFFD03200);
    s.onError = argb(kAppThemeWhite);
    s.surface = argb(kAppThemeWhite);
    s.onSurface = argb(kAppThemeBlack);
    s.onSurfaceVariant = argb(0xFF2F4857);
    s.outline = argb(0x52485752);
    s.outlineVariant = argb(0xFF5E6D77);
    s.shadow = argb(0x14000000);
    return s;
}

ColorScheme ColorScheme::dark() {
    ColorScheme s;
    s.brightness = Brightness::dark;
    s.primary = argb(0xFF22AFFF);
    s.onPrimary = argb(kAppThemeBlack);
    s.primaryContainer = argb(0x1422AFFF);
    s.secondary = argb(0xFF3CB44B);
    s.onSecondary = argb(kAppThemeBlack);
    s.secondaryContainer = argb(0x143CB44B);
    s.tertiary = argb(0xFFF46A67);
    s.onTertiary = argb(kAppThemeBlack);
    s.tertiaryContainer = argb(0x14F46A67);
    s.error = argb(0xFFFF6E40);
    s.onError = argb(kAppThemeBlack);
    s.surface = argb(0xFF1E1E1E);
    s.onSurface = argb(kAppThemeWhite);
    s.onSurfaceVariant = argb(0xA6FFFFFF);
    s.outline = argb(0x52C9C9C9);
    s.outlineVariant = argb(0xA6FFFFFF);
    s.shadow = argb(0x14000000);
    return s;
}

const AppTextTheme& appTextTheme() {
    // Built once, on the first call, and shared from then on. It holds sizes, weights and heights
    // only; each theme takes a coloured copy through apply().
    static const AppTextTheme theme = [] {
        AppTextTheme t;
        t.displayLarge = style(48, 700, 1.0);
        // Left at the usual Material 3 scale.
        t.displayMedium = style(45, 400, 52.0 / 45);
        // The .0 matters in these quotients: 44.0 / 36 is 1.22, while 44 / 36 would be integer
        // division and give 1.
        t.displaySmall = style(36, 400, 44.0 / 36);
        t.headlineLarge = style(32, 400, 40.0 / 32);
        t.headlineMedium = style(28, 400, 36.0 / 28);
        t.headlineSmall = style(24, 400, 32.0 / 24);
        t.titleLarge = style(24, 700, 1.3333333333333333);
        t.titleMedium = style(20, 700, 1.4);
        t.titleSmall = style(18, 700, 1.4444444444444444);
        t.bodyLarge = style(16, 400, 1.5);
        t.bodyMedium = style(14, 400, 1.4285714285714286);
        t.bodySmall = style(12, 400, 1.5);
        t.labelLarge = style(14, 500, 20.0 / 14);
        t.labelMedium = style(12, 500, 1.3333333333333333);
        t.labelSmall = style(10, 500, 1.4);
        return t;
    }();
    return theme;
}

AppTextTheme AppTextTheme::apply(const QStringList& families, const QColor& color) const {
    AppTextTheme t = *this;
    // The loop reaches the styles of the copy by address, so the shared table stays as it was. A
    // style added to AppTextTheme must be listed here too, or it would miss the theme's families
    // and colour.
    for (TextStyle* s : {&t.displayLarge, &t.displayMedium, &t.displaySmall, &t.headlineLarge, &t.headlineMedium,
                         &t.headlineSmall, &t.titleLarge, &t.titleMedium, &t.titleSmall, &t.bodyLarge, &t.bodyMedium,
                         &t.bodySmall, &t.labelLarge, &t.labelMedium, &t.labelSmall}) {
        s->families = families;
        s->color = color;
    }
    return t;
}

QPalette ThemeData::palette() const {
    // Translates the scheme into Qt's palette roles for whatever the style sheet does not cover.
    // All three groups are written out; only the text and button text roles differ in the disabled
    // group, the others repeat the same colour.
    const ColorScheme& s = colorScheme;
    QPalette p;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = g == QPalette::Disabled;
        // The disabled text colours in styleSheet() use the same 0.38, so widgets drawn from the
        // palette and from the sheet fade alike.
        const QColor text = disabled ? withAlpha(s.onSurface, 0.38) : s.onSurface;
        p.setColor(g, QPalette::Window, scaffoldBackground);
        p.setColor(g, QPalette::WindowText, text);
        p.setColor(g, QPalette::Base, s.surface);
        p.setColor(g, QPalette::AlternateBase, appColors.surfaceSoft);
        p.setColor(g, QPalette::Text, text);
        p.setColor(g, QPalette::Button, s.surface);
        p.setColor(g, QPalette::ButtonText, disabled ? text : s.primary);
        p.setColor(g, QPalette::BrightText, s.onPrimary);
        p.setColor(g, QPalette::Highlight, s.primary);
        p.setColor(g, QPalette::HighlightedText, s.onPrimary);
        p.setColor(g, QPalette::PlaceholderText, s.outlineVariant);
        p.setColor(g, QPalette::ToolTipBase, s.onSurfaceVariant);
        p.setColor(g, QPalette::ToolTipText, s.surface);
        p.setColor(g, QPalette::Link, s.primary);
        p.setColor(g, QPalette::LinkVisited, s.primary);
        p.setColor(g, QPalette::Light, appColors.surfaceSoft);
        p.setColor(g, QPalette::Midlight, appColors.hairline);
        p.setColor(g, QPalette::Mid, s.outline);
        p.setColor(g, QPalette::Dark, s.outlineVariant);
        p.setColor(g, QPalette::Shadow, s.shadow);
    }
    return p;
}

QFont ThemeData::font() const {
    QFont f;
    f.setFamilies(withSubstitutes(fontFamilies));
    f.setPixelSize(14);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QString ThemeData::styleSheet() const {
    // Builds one sheet for the whole application from blocks of rules. Qt resolves conflicts as
    // CSS does: the selector with more conditions wins and, between equals, the later rule. So
    // [variant="text"][tone="danger"] overrides [variant="text"] wherever it stands, while rules
    // of equal weight depend on the order of the blocks, which has to be kept.
    const ColorScheme& s = colorScheme;
    // Without a valid container colour the cards are filled with the full primary instead.
    const QColor container = s.primaryContainer.isValid() ? s.primaryContainer : s.primary;
    QString css;
    // Elevated (the default push button), outlined and text buttons.
    css += QStringLiteral(
               "QPushButton{background:%1;color:%2;border:none;border-radius:25px;min-height:50px;"
               "padding:0 20px;font-size:14px;font-weight:600;}"
               "QPushButton:hover{background:%3;}"
               "QPushButton:disabled{background:%4;color:%5;}")
               .arg(cssColor(s.primary), cssColor(s.onPrimary), cssColor(s.primary.lighter(110)),
                    cssColor(withAlpha(s.onSurface, 0.12)), cssColor(withAlpha(s.onSurface, 0.38)));
    // Both variants build on the plain QPushButton rule and state only what differs: outlined
    // keeps its radius of 25, its height of 50 and its padding, while text resets them. The
    // multi-argument arg() fills all markers in one pass, so %1 can serve both variants.
    css += QStringLiteral(
               "QPushButton[variant=\"outlined\"]{background:transparent;color:%1;border:1px solid %2;}"
               "QPushButton[variant=\"outlined\"]:hover{background:%3;}"
               "QPushButton[variant=\"text\"]{background:transparent;color:%1;border:none;min-height:0;"
               "border-radius:4px;padding:4px 8px;font-size:10px;font-weight:700;}"
               "QPushButton[variant=\"text\"]:hover{background:%3;}")
               .arg(cssColor(s.primary), cssColor(s.outline), cssColor(withAlpha(s.primary, 0.08)));
    // A green pill for actions that find something (the advanced search's button).
    css += QStringLiteral(
               "QPushButton[variant=\"success\"]{background:%1;color:#ffffff;border-radius:28px;}"
               "QPushButton[variant=\"success\"]:hover{background:%2;}"
               "QPushButton[variant=\"success\"]:disabled{background:%3;color:%4;}")
               .arg(cssColor(appColors.success.isValid() ? appColors.success : QColor(0xFF3CB44B)),
                    cssColor((appColors.success.isValid() ? appColors.success : QColor(0xFF3CB44B)).lighter(110)),
                    cssColor(withAlpha(s.onSurface, 0.12)), cssColor(withAlpha(s.onSurface, 0.38)));
    // A gold pill for the remaining and distinctive roots (the plans' gold).
    css += QStringLiteral(
               "QPushButton[variant=\"gold\"]{background:#F0B429;color:#3D2C00;border-radius:14px;min-height:0;"
               "font-size:14px;font-weight:700;}"
               "QPushButton[variant=\"gold\"]:hover{background:#F5C24D;}"
               "QPushButton[variant=\"gold\"]:disabled{background:%1;color:%2;}")
               .arg(cssColor(withAlpha(s.onSurface, 0.10)), cssColor(withAlpha(s.onSurface, 0.38)));
    // A quiet text button (a way out beside the main action).
    css += QStringLiteral("QPushButton[variant=\"text\"][tone=\"muted\"]{color:%1;font-size:13px;font-weight:600;}")
               .arg(cssColor(s.onSurfaceVariant));
    // A text button in reading size (a form's way to its other form), underlined when asked.
    css += QStringLiteral(
               "QPushButton[variant=\"link\"]{background:transparent;color:%1;border:none;min-height:40px;"
               "border-radius:20px;padding:0 12px;font-size:14px;font-weight:600;}"
               "QPushButton[variant=\"link\"]:hover{background:%2;}"
               "QPushButton[variant=\"link\"]:disabled{background:transparent;color:%3;}"
               "QPushButton[variant=\"link\"][underline=\"true\"]{text-decoration:underline;}")
               .arg(cssColor(s.primary), cssColor(withAlpha(s.primary, 0.08)), cssColor(withAlpha(s.onSurface, 0.38)));
    // Text fields: 1-pixel outline with radius 4, primary when focused with radius 30.
    css += QStringLiteral(
               "QLineEdit{border:1px solid %1;border-radius:4px;padding:12px;background:transparent;color:%2;"
               "selection-background-color:%3;}"
               "QLineEdit:focus{border:1px solid %3;border-radius:30px;}"
               // The reader sheets' fields draw their own box round a bare line edit.
               "QLineEdit[role=\"glassField\"],QLineEdit[role=\"glassField\"]:focus{border:none;border-radius:0;"
               "padding:0;background:transparent;}"
               // The input inside a search view: the view draws the frame.
               "QLineEdit[role=\"bare\"],QLineEdit[role=\"bare\"]:focus{border:none;padding:4px;background:transparent;}"
               "QPlainTextEdit,QTextEdit{border:1px solid %1;border-radius:4px;padding:8px;background:transparent;}"
               "QPlainTextEdit:focus,QTextEdit:focus{border:1px solid %3;}"
               // A field inside a frame that draws its own outline (the chat composer).
               "QPlainTextEdit[role=\"bare\"],QPlainTextEdit[role=\"bare\"]:focus{border:none;padding:0;"
               "background:transparent;color:%2;}"
               // Read-only Markdown text sits in the page like a label.
               "QTextEdit[role=\"markdown\"],QTextEdit[role=\"markdown\"]:focus{border:none;padding:0;"
               "background:transparent;color:%2;selection-background-color:%3;}"
               "QTextEdit[role=\"markdown\"][tone=\"outlineVariant\"]{color:%4;}"
               // A meaning in the muted body colour (review panel, journey cards).
               "QTextEdit[role=\"markdown\"][tone=\"onSurfaceVariant\"]{color:%5;}"
               // Text on an accent-coloured card (the back of the root flip card).
               "QTextEdit[role=\"markdown\"][tone=\"onAccent\"]{color:#ffffff;selection-background-color:#66ffffff;}")
               .arg(cssColor(s.outline), cssColor(s.onSurface), cssColor(s.primary), cssColor(s.outlineVariant),
                    cssColor(s.onSurfaceVariant));
    // A filled search field without an outline (the browse lists of groups).
    css += QStringLiteral(
               "QLineEdit[role=\"filledSearch\"],QLineEdit[role=\"filledSearch\"]:focus{border:none;border-radius:12px;"
               "padding:0 8px;background:%1;color:%2;}")
               .arg(cssColor(withAlpha(s.onSurface, s.isDark() ? 0.10 : 0.06)), cssColor(s.onSurface));
    // Cards and dividers.
    css += QStringLiteral(
               "QFrame[role=\"card\"]{background:%1;border-radius:4px;border:none;}"
               "QFrame[role=\"divider\"]{background:%2;border:none;min-height:1px;max-height:1px;}")
               .arg(cssColor(container), cssColor(s.outline));
    // Scroll bars: the thumb always shows; the track only while the pointer is on the bar.
    css += QStringLiteral(
               "QScrollBar:vertical{background:transparent;width:10px;margin:0;border:none;}"
               "QScrollBar:horizontal{background:transparent;height:10px;margin:0;border:none;}"
               "QScrollBar:vertical:hover,QScrollBar:horizontal:hover{background:%1;border:1px solid %2;}"
               "QScrollBar::handle{background:%3;border-radius:4px;margin:2px;}"
               "QScrollBar::handle:vertical{min-height:24px;}"
               "QScrollBar::handle:horizontal{min-width:24px;}"
               "QScrollBar::handle:hover{background:%4;}"
               "QScrollBar::handle:pressed{background:%5;}"
               "QScrollBar::add-line,QScrollBar::sub-line{width:0;height:0;border:none;background:none;}"
               "QScrollBar::add-page,QScrollBar::sub-page{background:none;}")
               .arg(cssColor(withAlpha(s.onSurface, 0.06)), cssColor(withAlpha(s.onSurface, 0.1)),
                    cssColor(withAlpha(s.onSurface, 0.18)), cssColor(withAlpha(s.onSurface, 0.38)),
                    cssColor(withAlpha(s.onSurface, 0.56)));
    // A compact outlined button for filter headers.
    css += QStringLiteral(
               "QPushButton[variant=\"compactOutlined\"]{background:transparent;color:%1;border:1px solid %1;"
               "border-radius:11px;padding:2px 12px;min-width:40px;min-height:18px;max-height:22px;font-size:10px;"
               "font-weight:500;}")
               .arg(cssColor(s.outline));
    // Compact buttons of cards over a canvas (the relation map's node card): filled and text.
    css += QStringLiteral(
               "QPushButton[variant=\"compactFilled\"]{background:%1;color:%2;border:none;border-radius:16px;"
               "padding:0 14px;min-height:32px;max-height:32px;font-size:12px;font-weight:600;}"
               "QPushButton[variant=\"compactFilled\"]:hover{background:%3;}"
               "QPushButton[variant=\"compactText\"]{background:transparent;color:%1;border:none;border-radius:16px;"
               "padding:0 12px;min-height:32px;max-height:32px;font-size:12px;font-weight:600;}"
               "QPushButton[variant=\"compactText\"]:hover{background:%4;}"
               "QPushButton[variant=\"compactText\"]:disabled{color:%5;}"
               "QPushButton[variant=\"compactFilled\"]:disabled{background:%6;color:%5;}")
               .arg(cssColor(s.primary), cssColor(s.onPrimary), cssColor(s.primary.lighter(110)),
                    cssColor(withAlpha(s.primary, 0.08)), cssColor(withAlpha(s.onSurface, 0.38)),
                    cssColor(withAlpha(s.onSurface, 0.12)));
    // A compact button on an accent-coloured card: translucent white, as the card's own actions.
    css += QStringLiteral(
        "QPushButton[variant=\"onAccent\"]{background:#1fffffff;color:#ffffff;border:1px solid #59ffffff;"
        "border-radius:12px;padding:0 14px;min-height:32px;max-height:32px;font-size:12px;font-weight:700;}"
        "QPushButton[variant=\"onAccent\"]:hover{background:#33ffffff;}");
    // The tonal sibling of the compact filled button (a second action beside it).
    css += QStringLiteral(
               "QPushButton[variant=\"compactTonal\"]{background:%1;color:%2;border:none;border-radius:16px;"
               "padding:0 14px;min-height:32px;max-height:32px;font-size:12px;font-weight:600;}"
               "QPushButton[variant=\"compactTonal\"]:hover{background:%3;}"
               "QPushButton[variant=\"compactTonal\"]:disabled{background:%4;color:%5;}")
               .arg(cssColor(withAlpha(s.primary, 0.14)), cssColor(s.primary), cssColor(withAlpha(s.primary, 0.22)),
                    cssColor(withAlpha(s.onSurface, 0.08)), cssColor(withAlpha(s.onSurface, 0.38)));
    // Icon-only tool buttons, and the round surface button that floats on cards.
    css += QStringLiteral(
               "QToolButton[variant=\"icon\"]{border:none;background:transparent;padding:6px;}"
               "QToolButton[variant=\"floating\"]{background:%1;border:none;}"
               // The verse card's study button: 17 px icon, 5 px padding, round.
               "QToolButton#ayahStudyButton{border-radius:13px;}")
               .arg(cssColor(s.surface));
    // Text tones (setTextTone): labels take their colour from here, never from a sheet of their own.
    css += QStringLiteral(
               "QLabel[tone=\"onSurface\"]{color:%1;}"
               "QLabel[tone=\"onSurfaceVariant\"]{color:%2;}"
               "QLabel[tone=\"primary\"]{color:%3;}"
               "QLabel[tone=\"outlineVariant\"]{color:%4;}"
               "QLabel[tone=\"textStrong\"]{color:%5;}"
               // Text on an accent-coloured card (the back of the root flip card).
               "QLabel[tone=\"onAccent\"]{color:#ffffff;}")
               .arg(cssColor(s.onSurface), cssColor(s.onSurfaceVariant), cssColor(s.primary),
                    cssColor(s.outlineVariant), cssColor(appColors.textStrong));
    // Surfaces: the loading row of lists and the small dialogs.
    css += QStringLiteral(
               "QFrame[role=\"skeletonRow\"]{background:%1;border:1px solid %2;border-radius:16px;}"
               "QFrame[role=\"dialog\"]{background:%1;border-radius:28px;}")
               .arg(cssColor(s.surface), cssColor(withAlpha(s.outline, s.outline.alphaF() * 0.5)));
    // The 40-high buttons of forms and sheets, the success accent of Quran notes, the danger pill
    // of confirmations and the delete text button.
    css += QStringLiteral(
               "QPushButton[size=\"compact\"]{min-height:40px;max-height:40px;border-radius:20px;}"
               "QPushButton[accent=\"success\"]{background:%1;color:white;}"
               "QPushButton[accent=\"success\"]:disabled{background:%2;color:%3;}"
               "QPushButton[variant=\"dangerPill\"]{background:%4;color:%5;border:1px solid %5;border-radius:15px;"
               "min-height:30px;max-height:30px;padding:0 18px;}"
               "QPushButton[variant=\"text\"][tone=\"danger\"]{color:%6;font-size:13px;font-weight:600;}"
               "QPushButton[variant=\"text\"][tone=\"plain\"]{font-size:13px;font-weight:600;}")
               .arg(cssColor(appColors.success), cssColor(withAlpha(s.onSurface, 0.12)),
                    cssColor(withAlpha(s.onSurface, 0.38)), cssColor(withAlpha(QColor(0xFFE53935), 0.3)),
                    cssColor(QColor(0xFFE53935)), cssColor(s.error));
    // Texts and text buttons on the progress cards' fixed dark panels, and their soft raised button.
    css += QStringLiteral(
        "QLabel[tone=\"onDark\"]{color:#ffffff;font-size:17px;font-weight:800;}"
        "QLabel[tone=\"onDarkMuted\"]{color:rgba(255,255,255,168);font-size:12px;}"
        "QPushButton[variant=\"text\"][tone=\"onDark\"]{color:#C9D6FF;font-size:13px;font-weight:700;padding:4px 2px;}"
        "QPushButton[shape=\"soft\"]{border-radius:10px;min-height:40px;max-height:40px;padding:0 18px;}");
    // The same two colours as ToolTipBase and ToolTipText in palette(), so a tooltip looks the
    // same from either source.
    css += QStringLiteral("QToolTip{background:%1;color:%2;border:none;padding:4px 8px;border-radius:4px;}")
               .arg(cssColor(s.onSurfaceVariant), cssColor(s.surface));
    return css;
}

ThemeData ThemeData::lerp(const ThemeData& o, double t) const {
    // What is not mixed below comes whole from the nearer side: at t = 0.4 the scheme, text theme
    // and families are still this theme's, at 0.5 they are already the other's.
    ThemeData r = t < 0.5 ? *this : o;
    r.appColors = appColors.lerp(&o.appColors, t);
    r.appTextStyles = appTextStyles.lerp(&o.appTextStyles, t);
    // Blended only when both sides carry an accent. With one missing, r keeps what the side chosen
    // above had, which may be none.
    if (railAccent && o.railAccent) r.railAccent = railAccent->lerp(&*o.railAccent, t);
    r.scaffoldBackground = lerpColor(scaffoldBackground, o.scaffoldBackground, t);
    return r;
}

// ---------------------------------------------------------------------------------------------

AppTheme& AppTheme::instance() {
    static AppTheme* theme = new AppTheme();  // lives for the whole process
    return *theme;
}

// Blends the painted colours from one theme to the next; the application's palette and style
// sheet change once, at the end.
class AppTheme::Blend : public platform::TweenRunner {
public:
    using TweenRunner::TweenRunner;
};

// blend_ is created by the first animated switch, so null means that none has run yet.
bool AppTheme::isTransitioning() const { return blend_ && blend_->isRunning(); }

// target_ copies the value in current_, so current_ has to be initialised first, that is, declared
// before target_ in the class. Both start light until recompute() picks otherwise.
AppTheme::AppTheme() : current_(light()), target_(current_.peek()) {
    qRegisterMetaType<app::ThemeMode>();
    auto follow = [this] { recompute(); };
    // Both sources lead to the same function, which returns early when the result is the same:
    // outside a running blend, a platform change does nothing while the mode is fixed to light or
    // dark.
    platform::ever(mode, this, follow);
    platform::ever(platformDark, this, follow);
}

ThemeData AppTheme::light() { return appThemeData(ColorScheme::light(), AppColors::light()); }
ThemeData AppTheme::dark() { return appThemeData(ColorScheme::dark(), AppColors::dark()); }

// The scheme and the colour set are passed apart but have to belong together: the text theme takes
// onSurface from the scheme, while the style sheet reads both. railAccent stays unset here, which
// railAccentOf() answers with the defaults.
ThemeData AppTheme::appThemeData(const ColorScheme& scheme, const AppColors& colors) {
    ThemeData t;
    t.colorScheme = scheme;
    t.appColors = colors;
    t.appTextStyles = AppTextStyles::regular();
    t.fontFamilies = kUiFamilies;
    t.textTheme = appTextTheme().apply(kUiFamilies, scheme.onSurface);
    t.scaffoldBackground = scheme.surface;
    return t;
}

int AppTheme::loadFonts() {
    // The value -1 marks that nothing has been loaded. install() and releaseStyleSheet() may both
    // come here, and the second call returns the stored count without adding the substitutions
    // twice.
    static int loaded = -1;
    if (loaded >= 0) return loaded;
    const ui_fonts::Registered& registered = ui_fonts::await();
    ui_fonts::install();
    loaded = registered.count;
    const QSet<QString>& families = registered.families;
    // Some packaged subsets carry a variant name as their family ("Montserrat Thin" for every
    // weight); map the family the theme asks for onto it.
    for (const QString& wanted : kUiFamilies) {
        if (families.contains(wanted)) continue;
        QString best;
        for (const QString& family : families) {
            // The space keeps longer, unrelated names out: for Montserrat, "Montserrat Thin"
            // qualifies and "MontserratX" would not. Of several variants the shortest name wins,
            // so "Montserrat Thin" with 15 characters beats "Montserrat ExtraLight" with 21.
            if (family.startsWith(wanted + QLatin1Char(' ')) && (best.isEmpty() || family.size() < best.size()))
                best = family;
        }
        if (!best.isEmpty()) QFont::insertSubstitution(wanted, best);
    }
    return loaded;
}

void AppTheme::install() {
    // Fonts come first, since applyToApplication() sets a font that names these families.
    // installed_ must be true before that call, or it returns at once.
    loadFonts();
    installed_ = true;
    applyToApplication();
}

void AppTheme::installHoldingStyleSheet() {
    // Sets the font and palette but holds back the sheet, together with the applied() signal. No
    // fonts are loaded here; releaseStyleSheet() does that and has to be called for the sheet to
    // appear.
    styleSheetHeld_ = true;
    installed_ = true;
    applyToApplication();
}

void AppTheme::releaseStyleSheet() {
    if (!styleSheetHeld_) return;
    // Cleared before applying, because applyToApplication() stops short of the sheet while the
    // flag is set. A switch made during the hold is included, as the current theme is read afresh.
    styleSheetHeld_ = false;
    loadFonts();
    applyToApplication();
}

void AppTheme::applyToApplication() {
    // Lets the theme change before start-up has finished: without a QApplication or an install
    // only current_ changes, and the later install brings it across.
    if (!qApp || !installed_) return;
    PageDirectionStyle::install();
    const ThemeData& t = current_.peek();
    QApplication::setFont(t.font());
    QApplication::setPalette(t.palette());
    if (styleSheetHeld_) return;
    qApp->setStyleSheet(t.styleSheet());
    // Sent after the sheet, so a listener finds the font, palette and sheet of the new theme in
    // place.
    emit applied();
}

void AppTheme::recompute() {
    bool dark = false;
    switch (mode.peek()) {
    case ThemeMode::light: dark = false; break;
    case ThemeMode::dark: dark = true; break;
    case ThemeMode::system: dark = platformDark.peek(); break;
    }
    // The qualified names are needed: the local variable dark hides the static method of that
    // name.
    ThemeData next = dark ? AppTheme::dark() : AppTheme::light();
    // Compared with the target, not with current_, which holds a mix during a blend. While a blend
    // runs the early return is skipped, and even an equal target goes through the steps below
    // again.
    if (next == target_ && !isTransitioning()) return;
    // Set before run(), since the frames and the final settle() read target_ and not a copy.
    target_ = next;
    // Animation needs all four: an installed theme, a duration above zero, motion not reduced, and
    // a current theme that differs from the next. A change to dark before any install therefore
    // settles at once.
    const bool animate = installed_ && transitionMs > 0 && !reduceMotion.peek() && !(current_.peek() == next);
    if (!animate) {
        // A blend still under way would go on writing its mixes over the settled theme.
        if (blend_) blend_->stop();
        settle(std::move(next));
        return;
    }
    if (!blend_) blend_ = new Blend(this);
    // A copy, because each frame overwrites current_. Taking the present value also lets a switch
    // made half way turn round from the mixed colours without a jump.
    const ThemeData from = current_.peek();
    blend_->run(
        platform::Tween{0, 1, transitionMs, platform::Curves::easeInOut},
        [this, from](double t) {
            // At t = 1 nothing is set here: the finishing callback settles the exact target, so
            // readers do not get the last value twice.
            if (t < 1) current_.set(from.lerp(target_, t));
        },
        [this] { settle(target_); });
}

void AppTheme::settle(ThemeData theme) {
    // The order counts: the new theme is stored first because applyToApplication() reads it from
    // current_, and settled_ rises last so that refresh callbacks find the application already
    // restyled. The counter gives a different value on each switch.
    current_.set(std::move(theme));
    applyToApplication();
    settled_.set(settled_.peek() + 1);
}

// Announced only: the mode is the stored setting's, and follows it once stored (wired at start-up).
void AppTheme::requestMode(ThemeMode m) { emit modeRequested(m); }

void AppTheme::setLocalTheme(QWidget* widget, const ThemeData& theme) {
    if (!widget) return;
    auto& l = localThemes();
    // The clean-up is connected only if the widget has no entry yet, so replacing a theme adds no
    // second connection. This has to be asked before the insert.
    if (!l.themes.contains(widget))
        QObject::connect(widget, &QObject::destroyed, [widget] { localThemes().themes.remove(widget); });
    l.themes.insert(widget, theme);
    // Asks for a repaint only. settled_ is not raised, so callbacks given to onThemeChanged() do
    // not run for a local theme.
    widget->update();
}

// Removing a widget without an entry does nothing. No repaint is requested here, so the change
// shows at the widget's next paint.
void AppTheme::clearLocalTheme(QWidget* widget) { localThemes().themes.remove(widget); }

const ThemeData& AppTheme::of(const QWidget* widget) {
    instance().settled_.get();  // tracked: a reader follows a switch once it settles, never per frame
    const ThemeData& app = instance().current_.peek();
    const auto& l = localThemes().themes;
    if (!l.isEmpty()) {
        // The walk begins at the widget itself, so the nearest theme wins: with one theme on a
        // dialog and another on a card in it, a label in the card gets the card's. A null widget
        // falls through to the application's theme.
        for (const QWidget* w = widget; w; w = w->parentWidget()) {
            auto it = l.constFind(w);
            // The reference points into the shared hash, so a caller should not keep it across a
            // later setLocalTheme() or clearLocalTheme().
            if (it != l.cend()) return *it;
        }
    }
    return app;
}

RailAccent railAccentOf(const QWidget* w) {
    const ThemeData& t = AppTheme::of(w);
    return t.railAccent ? *t.railAccent : RailAccent::defaults();
}

void onThemeChanged(QWidget* widget, std::function<void()> fn) {
    // The QPointer turns null with the widget, so a notification that arrives late does nothing.
    const QPointer<QWidget> w(widget);
    auto repaint = [w] {
        if (w) w->update();
    };
    auto refresh = [w, fn] {
        if (!w) return;
        if (fn) fn();
        w->update();
    };
    auto& theme = AppTheme::instance();
    // Frames of a blend only repaint; fn, which may be costly, runs when a switch has settled or
    // removeTransparency changes. A switch without a blend triggers both the repaint and the
    // refresh.
    platform::ever(theme.currentRx(), widget, repaint);
    platform::ever(theme.settledRx(), widget, refresh);
    platform::ever(theme.removeTransparency, widget, refresh);
}

void setTextTone(QWidget* widget, TextTone tone) {
    // Indexed by the value of TextTone, so the order has to match the enum, and each name has to
    // match a QLabel[tone=...] rule in styleSheet(), where the colour comes from.
    static const char* const names[] = {"onSurface", "onSurfaceVariant", "primary", "outlineVariant", "textStrong"};
    widget->setProperty("tone", QString::fromLatin1(names[int(tone)]));
}

bool reducedMotion() { return AppTheme::instance().reduceMotion.peek(); }

// Durations pass through unless motion is reduced, when each becomes 0. The setting is read at the
// time of the call, so a result kept by the caller does not follow a later change.
int motionMs(qint64 ms) { return reducedMotion() ? 0 : int(ms); }

QFont themeFont(const QWidget* w, double px, int weight) {
    QFont f = AppTheme::of(w).font();
    // Qt accepts only pixel sizes above zero, so 0.4, which rounds to 0, becomes 1; 13.5 becomes
    // 14.
    f.setPixelSize(std::max(1, int(std::round(px))));
    f.setWeight(QFont::Weight(weight));
    return f;
}

QFont bodyFont(const ThemeData& t, double size, int weight) {
    TextStyle s = t.textTheme.bodyMedium.withSize(size).withWeight(weight);
    // A theme that was not built by appThemeData() may have a text theme without families; its
    // general families step in then.
    if (s.families.isEmpty()) s = s.withFamilies(t.fontFamilies);
    return s.font();
}

}  // namespace app
