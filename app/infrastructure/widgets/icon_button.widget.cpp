/*
 * Draws a round button in up to three layers: an optional fill, a wash for hover, press or focus,
 * and an SVG icon. Colour callbacks are run with the current theme at each paint, so the button
 * stores no resolved colour. The constructor also declares the button to the accessibility layer,
 * with a press action and a function that works out its label.
 */
#include "app/infrastructure/widgets/icon_button.widget.h"

#include "app/infrastructure/widgets/app_icon.h"
#include "platform/accessibility/semantics.h"

#include <QHash>
#include <QPainter>

namespace app {

namespace {
// The highlight
constexpr double kHoverOpacity = 0.08;
constexpr double kPressOpacity = 0.14;
}  // namespace

namespace {

// What an icon means on a button that carries no name or tooltip of its own. Icons whose meaning
// depends on where they stand (chevrons) are left to their callers.
QString iconMeaning(const QString& icon) {
    // Built once, on first use; the values point to string literals, which outlive the table. For
    // the eye pair the text names what a press does: eye-off is shown while the password is
    // hidden, so it offers to show it.
    static const QHash<QString, const char*> meanings = {
        {QStringLiteral("x"), "إغلاق"},
        {QStringLiteral("plus"), "إضافة"},
        {QStringLiteral("info"), "معلومات"},
        {QStringLiteral("search"), "بحث"},
        {QStringLiteral("pencil"), "تعديل"},
        {QStringLiteral("menu"), "القائمة"},
        {QStringLiteral("copy"), "نسخ"},
        {QStringLiteral("house"), "الرئيسية"},
        {QStringLiteral("history"), "السجل"},
        {QStringLiteral("funnel"), "تصفية"},
        {QStringLiteral("arrow-right"), "رجوع"},
        {QStringLiteral("arrow-left"), "رجوع"},
        {QStringLiteral("trash-2"), "حذف"},
        {QStringLiteral("ellipsis-vertical"), "المزيد"},
        {QStringLiteral("eye-off"), "إظهار كلمة المرور"},
        {QStringLiteral("eye"), "إخفاء كلمة المرور"},
        {QStringLiteral("grip-vertical"), "اسحب لتغيير الترتيب"},
        {QStringLiteral("share"), "مشاركة"},
        {QStringLiteral("settings"), "الإعدادات"},
    };
    const auto it = meanings.constFind(icon);
    // An unknown icon gives an empty string, so such a button has no label unless its caller sets
    // a name or tooltip.
    return it == meanings.constEnd() ? QString() : QString::fromUtf8(it.value());
}

}  // namespace

IconButton::IconButton(QString iconName, int iconSize, int boxSize, ColorOf color, QWidget* parent)
    : QAbstractButton(parent), iconName_(std::move(iconName)), iconSize_(iconSize), box_(boxSize), color_(std::move(color)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // A fixed square keeps layouts from stretching the button, so its circle stays round.
    setFixedSize(box_, box_);
    onThemeChanged(this);
    // Named by its caller (a name, else a tooltip), else by what its icon means.
    platform::declareSemantics(this, platform::Semantics::button([this] { click(); }, [this] {
        // Read at each call and not captured at construction, so a tooltip set or an icon swapped
        // later is taken into account.
        if (!accessibleName().isEmpty()) return accessibleName();
        if (!toolTip().isEmpty()) return toolTip();
        return iconMeaning(iconName_);
    }));
}

void IconButton::setIconName(QString name) {
    iconName_ = std::move(name);
    update();
}

QColor IconButton::variantInk(const ThemeData& theme) {
    const QColor v = theme.colorScheme.onSurfaceVariant;
    // A QColor that was never set is invalid, which is how a scheme without this role is
    // recognised.
    return v.isValid() ? v : theme.colorScheme.onSurface;
}

QColor IconButton::iconColor() const {
    const ThemeData& theme = AppTheme::of(this);
    return color_ ? color_(theme) : variantInk(theme);
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = iconColor();
    if (fill_) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill_(AppTheme::of(this)));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    // Focus gets the same wash as hover, so keyboard users can see where they are; a press
    // overrides both with 0.14 instead of 0.08.
    if (isDown() || underMouse() || hasFocus()) {
        QColor wash = ink;
        wash.setAlphaF(isDown() ? kPressOpacity : kHoverOpacity);
        p.setPen(Qt::NoPen);
        p.setBrush(wash);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    // Dividing by 2.0 keeps the half: a 23 icon in a 40 box starts at 8.5.
    const QRectF iconRect((width() - iconSize_) / 2.0, (height() - iconSize_) / 2.0, iconSize_, iconSize_);
    platform::SvgIcon::paint(p, appIconPath(iconName_), ink, iconRect);
}

}  // namespace app
