/*
 * Builds the prompt that invites a guest to sign in, and the bottom sheet that shows it. The
 * prompt is a plain column that reports a tap through its callback, so it can be used outside the
 * sheet. The sheet wraps it with a grabber and a button to go on as a guest, and both buttons
 * close it with a result. The coroutine waits for that result, runs the caller's sign-in if it was
 * chosen, and then returns the answer.
 */
#include "app/presentation/shared/guest_sign_in.sheet.h"

#include "app/infrastructure/theme/revision_theme.h"

#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/icon_tile.h"
#include "app/infrastructure/widgets/layout_verbs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <memory>

namespace app {

namespace {

// The prompt.
constexpr int kHeroDiameter = 72;
constexpr int kHeroIconSize = 36;
constexpr int kHeroGap = 16;
constexpr int kTitleGap = 8;
constexpr int kMessageGap = 20;
constexpr int kFeatureGap = 12;
// Measured from the last feature line to the button; the prompt takes off the gap that line has
// already added.
constexpr int kButtonGap = 20;
constexpr double kMessageLineHeight = 1.6;
// A feature line.
constexpr int kTileSize = 40;
constexpr int kTileRadius = 12;
constexpr int kTileIconSize = 20;
constexpr int kTileGap = 12;
// The sheet.
constexpr double kBarrierOpacity = 0.4;
constexpr int kSheetPadding = 20;
constexpr int kGuestButtonGap = 4;

// The row is created without a parent, so the caller must add it to a layout, which takes
// ownership.
QWidget* featureRow(const GuestSignInFeature& feature) {
    const ThemeData& t = AppTheme::of(nullptr);
    auto* row = new QWidget;
    auto* l = cardRow(row, {0, 0, 0, 0}, kTileGap);
    // Aligned to the top so that the tile stays beside the title when the description wraps over
    // several lines.
    l->addWidget(iconTile(feature.icon, kTileSize, kTileIconSize,
                          {.radius = kTileRadius, .fill = [](const ThemeData& t) { return t.appColors.primarySurface; }},
                          [](const ThemeData& t) { return t.appColors.primary; }),
                 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(textLabel(feature.title, t.textTheme.bodyMedium.withWeight(700), TextTone::onSurface));
    texts->addWidget(textLabel(feature.description, t.textTheme.bodySmall, TextTone::onSurfaceVariant));
    l->addLayout(texts, 1);
    return row;
}

}  // namespace

// The list is built at the first call and lives until the program ends, so the returned reference
// stays valid.
const QList<GuestSignInFeature>& guestProgressFeatures() {
    static const QList<GuestSignInFeature> features{
        {QStringLiteral("bookmark-check"), QStringLiteral("حفظ التقدم"),
         QStringLiteral("احتفظ بالجذور التي تعلمتها على جميع أجهزتك")},
        {QStringLiteral("folder-plus"), QStringLiteral("مجموعات مخصصة"),
         QStringLiteral("أنشئ مجموعاتك الخاصة للجذور ونظّمها كما تريد")},
        {QStringLiteral("chart-column"), QStringLiteral("إحصائيات مفصلة"), QStringLiteral("تابع رحلتك ومستوى تقدمك اليومي")},
        {QStringLiteral("lock-open"), QStringLiteral("كل الميزات"), QStringLiteral("افتح كامل وظائف التطبيق ومحتواه")},
    };
    return features;
}

GuestSignInPrompt::GuestSignInPrompt(QString title, QString message, QList<GuestSignInFeature> features,
                                     std::function<void()> onSignIn, QString icon, QWidget* parent)
    : QWidget(parent) {
    const ThemeData& t = AppTheme::of(nullptr);
    auto* col = cardColumn(this, {0, 0, 0, 0}, 0);
    // A circle.
    const RoleSurface::Look hero{.radius = kHeroDiameter / 2.0, .fill = [](const ThemeData& t) {
                                     // A theme may leave primaryContainer unset; the invalid
                                     // colour is then replaced by primary so that the circle is
                                     // still filled.
                                     const QColor c = t.colorScheme.primaryContainer;
                                     return c.isValid() ? c : t.colorScheme.primary;
                                 }};
    col->addWidget(iconTile(icon, kHeroDiameter, kHeroIconSize, hero, [](const ThemeData& t) {
                       return t.colorScheme.primary;
                   }),
                   0, Qt::AlignHCenter);
    col->addSpacing(kHeroGap);
    col->addWidget(textLabel(title, t.textTheme.titleLarge.withWeight(800), TextTone::onSurface, Qt::AlignCenter));
    col->addSpacing(kTitleGap);
    // Created empty because the markup set later depends on the font that the label ends up with.
    QLabel* text = textLabel(QString(), t.textTheme.bodyMedium, TextTone::onSurfaceVariant, Qt::AlignCenter);
    // The line height is a multiple of the font size; rich text measures it against the font's
    // own line spacing, which for Arabic faces is well above the size.
    const QFont font = text->font();
    // pixelSize() is -1 for a font set in points, so the size is then converted through the screen
    // resolution: 12 points at 96 dpi are 12 * 96 / 72 = 16 pixels.
    const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * text->logicalDpiY() / 72.0;
    const double spacing = QFontMetricsF(font).lineSpacing();
    // For a size of 16 and a line spacing of 24 this is 100 * 1.6 * 16 / 24, rounded to 107
    // percent. A font that reports no spacing gets 100, which avoids dividing by zero.
    const int percent = spacing > 0 ? int(std::lround(100 * kMessageLineHeight * size / spacing)) : 100;
    text->setTextFormat(Qt::RichText);
    // The percentage never drops below 100, so a tall face is not squeezed: a spacing of 30 gives
    // 85 and is raised to 100. The message is escaped to show as plain text, and it is filled in
    // last, so a %1 inside it is not taken for a placeholder.
    text->setText(QStringLiteral("<div style=\"line-height:%1%\">%2</div>").arg(std::max(percent, 100)).arg(message.toHtmlEscaped()));
    col->addWidget(text);
    col->addSpacing(kMessageGap);
    for (const GuestSignInFeature& f : features) {
        col->addWidget(featureRow(f));
        col->addSpacing(kFeatureGap);
    }
    // The loop leaves a feature gap after its last row, so only 20 - 12 = 8 is added then; with no
    // features the full 20 is added. The button sits 20 below in both cases.
    col->addSpacing(kButtonGap - (features.isEmpty() ? 0 : kFeatureGap));
    auto* button = new QPushButton(QStringLiteral("تسجيل الدخول"));
    button->setObjectName("guestSignInButton");
    // Tinted like the button's label, again whenever the theme changes.
    auto tint = [button] {
        button->setIcon(platform::SvgIcon::icon(appIconPath(QStringLiteral("log-in")),
                                                AppTheme::of(button).colorScheme.onPrimary, {18, 18}));
    };
    // The first icon is set directly, as the subscription below covers later changes.
    tint();
    onThemeChanged(button, tint);
    // The callback is moved into the connection and lives as long as it does. An empty one makes
    // the click do nothing.
    connect(button, &QPushButton::clicked, this, [onSignIn = std::move(onSignIn)] {
        if (onSignIn) onSignIn();
    });
    col->addWidget(button);
}

// Gives true when sign-in was chosen, false when the guest button was, and no value when the sheet
// closed without a result.
QCoro::Task<std::optional<bool>> showGuestProgressSignInSheet(std::function<void()> onSignIn, QString title,
                                                              QString message, bool review) {
    auto signIn = std::make_shared<std::function<void()>>(std::move(onSignIn));
    // Shared between the click handler and this coroutine, so the choice can still be read after
    // the sheet's widgets are gone.
    auto chose = std::make_shared<bool>(false);
    auto builder = [title, message, signIn, chose, review]() -> QWidget* {
        auto* body = new QWidget;
        body->setObjectName("guestProgressSheet");
        RevisionTheme::apply(body, review);
        auto* col = cardColumn(body, {kSheetPadding, 0, kSheetPadding, 0}, 0);
        col->addWidget(new SheetGrabber(QMargins(0, 12, 0, 12)), 0, Qt::AlignHCenter);
        // A guarded pointer turns null when the body is deleted, so a late click finds nothing to
        // close instead of a dangling widget.
        QPointer<QWidget> self = body;
        col->addWidget(new GuestSignInPrompt(title, message, guestProgressFeatures(),
                                             [self, chose] {
                                                 if (!self) return;
                                                 *chose = true;
                                                 // The choice is recorded before this call, because
                                                 // closing is what lets the waiting coroutine go on
                                                 // and read it.
                                                 closeAppSheet(self, true);
                                             },
                                             QStringLiteral("cloud-off")));
        col->addSpacing(kGuestButtonGap);
        auto* guest = new QPushButton(QStringLiteral("المتابعة كزائر"));
        guest->setObjectName("guestContinueButton");
        guest->setProperty("variant", "text");
        guest->setProperty("tone", "muted");
        QObject::connect(guest, &QPushButton::clicked, body, [self] {
            // The choice flag stays false here, so the sign-in callback is not run.
            if (self) closeAppSheet(self, false);
        });
        col->addWidget(guest, 0, Qt::AlignHCenter);
        col->addSpacing(int(GetSizes::bottomPadding()));
        return body;
    };
    AppSheetOptions options;
    options.presentation = AppSheetPresentation::bottom;
    options.isScrollControlled = true;
    options.surfaceBackground = true;
    options.barrierColor = QColor::fromRgbF(0, 0, 0, kBarrierOpacity);
    QCoro::Task<QVariant> shown = showAppSheet(builder, options);
    // The builder and options are locals of this coroutine and stay alive in its frame while it is
    // suspended.
    const QVariant result = co_await std::move(shown);
    // The sign-in runs only once the sheet is gone.
    if (*chose && *signIn) (*signIn)();
    // An invalid result means that neither button answered, which callers can tell apart from an
    // explicit false.
    if (!result.isValid()) co_return std::nullopt;
    co_return result.toBool();
}

}  // namespace app
