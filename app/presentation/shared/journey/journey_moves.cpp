/*
 * Gives each swipe move its label, colour, icon name and arrow, and builds text buttons with a
 * tinted icon. The move lookups are plain switches with no state, while the labels come in two
 * sets, for learning and for revision. journeyButton() stands apart from them: it dresses a new or
 * given button and redraws its icon when the theme changes.
 */
#include "app/presentation/shared/journey/journey_moves.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "platform/views/svg_icon.h"

#include <QIcon>
#include <QPainter>
#include <QPushButton>

namespace app {

// Filled by position in the order back, next, revision, skip; two swapped strings would still
// compile.
MoveLabels MoveLabels::learning() {
    return {QStringLiteral("تراجع"), QStringLiteral("تعلمت"), QStringLiteral("مراجعة"), QStringLiteral("تخطي")};
}

MoveLabels MoveLabels::revisionSession() {
    return {QStringLiteral("تراجع"), QStringLiteral("أتذكّره"), QStringLiteral("بصعوبة"), QStringLiteral("نسيته")};
}

// Both sets are built once, on the first call, and live until the program ends, so the returned
// reference can be kept.
const MoveLabels& MoveLabels::of(bool revisionSession) {
    static const MoveLabels learn = learning();
    static const MoveLabels review = MoveLabels::revisionSession();
    return revisionSession ? review : learn;
}

// Having no default lets the compiler warn when a new move lacks a case; the last return serves
// values outside the enum.
QString MoveLabels::of(SwipeDeckAction move) const {
    switch (move) {
    case SwipeDeckAction::next: return next;
    case SwipeDeckAction::revision: return revision;
    case SwipeDeckAction::skip: return skip;
    case SwipeDeckAction::back: return back;
    }
    return {};
}

QColor moveColor(SwipeDeckAction move) {
    switch (move) {
    case SwipeDeckAction::next: return QColor::fromRgba(kMoveNextColor);
    case SwipeDeckAction::revision: return QColor::fromRgba(kMoveRevisionColor);
    case SwipeDeckAction::skip: return QColor::fromRgba(kMoveSkipColor);
    case SwipeDeckAction::back: return QColor::fromRgba(kMoveBackColor);
    }
    return {};
}

QString moveIcon(SwipeDeckAction move) {
    switch (move) {
    case SwipeDeckAction::next: return QStringLiteral("check");
    case SwipeDeckAction::revision: return QStringLiteral("arrow-up");
    case SwipeDeckAction::skip: return QStringLiteral("arrow-down");
    case SwipeDeckAction::back: return QStringLiteral("undo-2");
    }
    return {};
}

QString moveKeyHint(SwipeDeckAction move) {
    switch (move) {
    case SwipeDeckAction::next: return QStringLiteral("→");
    case SwipeDeckAction::revision: return QStringLiteral("↑");
    case SwipeDeckAction::skip: return QStringLiteral("↓");
    case SwipeDeckAction::back: return QStringLiteral("←");
    }
    return {};
}

namespace {
constexpr int kIconGap = 6;
}  // namespace

// A button created here has no parent, so the caller must put it in a layout or own it. A null or
// empty variant means filled: no property is set and the icon defaults to onPrimary.
QPushButton* journeyButton(const QString& label, const QString& icon, const char* variant, bool iconAfter,
                           std::function<QColor(const ThemeData&)> colorOf, int iconSize, QPushButton* into) {
    QPushButton* b = into ? into : new QPushButton;
    b->setText(label);
    if (variant && *variant) b->setProperty("variant", QString::fromLatin1(variant));
    b->setCursor(Qt::PointingHandCursor);
    // A push button draws its icon before the text in its own direction: turning the direction
    // over puts it after the label (the label still shapes right to left).
    if (iconAfter) b->setLayoutDirection(Qt::LeftToRight);
    if (!icon.isEmpty()) {
        // The style sets the icon flush against the label: the picture carries the gap on the
        // label's side (after the icon in right-to-left, before it when turned over).
        b->setIconSize(QSize(iconSize + kIconGap, iconSize));
        // Everything is captured by value because this runs again long after the call has
        // returned; filled is settled now so that the variant pointer needn't outlive it.
        auto tint = [b, icon, colorOf, iconSize, iconAfter, filled = !(variant && *variant)] {
            const ThemeData& t = AppTheme::of(b);
            const QColor c = colorOf ? colorOf(t) : (filled ? t.colorScheme.onPrimary : t.colorScheme.primary);
            const QPixmap glyph = platform::SvgIcon::pixmap(appIconPath(icon), c, QSize(iconSize, iconSize), 2.0);
            // Sized in device pixels: an 18 px icon at ratio 2 needs 48 x 36 for its 24 x 18
            // logical area.
            QPixmap padded(QSize(iconSize + kIconGap, iconSize) * glyph.devicePixelRatio());
            padded.setDevicePixelRatio(glyph.devicePixelRatio());
            padded.fill(Qt::transparent);
            {
                // The block ends the painter before the pixmap is handed to QIcon.
                QPainter p(&padded);
                p.drawPixmap(QPointF(iconAfter ? 0 : kIconGap, 0), glyph);
            }
            b->setIcon(QIcon(padded));
        };
        tint();
        onThemeChanged(b, tint);
    }
    return b;
}

}  // namespace app
