/*
 * A pill-shaped button that gives a light haptic tap and pushes the learning-path route, passing
 * its purpose along as a parameter. The purpose also picks the label, which serves as accessible
 * name, as drawn text and as the measure for the width. Everything is painted by hand, with the
 * outer margin kept inside the widget's own width.
 */
#include "app/presentation/learning_journey/widgets/pocket_map_button.h"

#include "app/infrastructure/services/haptics.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/navigation/nav.h"
#include "platform/async/detach.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace app {

namespace {

constexpr int kEndMargin = 12;
constexpr int kHeight = 32;
constexpr int kPadH = 14;
constexpr int kTextSize = 13;
constexpr QRgb kDarkPill = 0xFF2A2D34;
constexpr QRgb kLightPill = 0xFFFFFFFF;
constexpr double kPocketShadowAlpha = 0.10;

}  // namespace

PocketMapButton::PocketMapButton(LearningPathPurpose purpose, QWidget* parent) : TapWidget(parent), purpose_(purpose) {
    setObjectName(QStringLiteral("pocketMapButton"));
    setAccessibleName(text());
    setFixedHeight(kHeight);
    onThemeChanged(this);
}

QString PocketMapButton::text() const {
    return purpose_ == LearningPathPurpose::review ? QStringLiteral("خطة مراجعتي") : QStringLiteral("رحلتي");
}

// The width holds the text, the padding on both sides and the end margin: a text 60 wide gives 60
// + 28 + 12 = 100, of which the pill covers 88. The font must match the one in paintEvent, or the
// label no longer fits.
QSize PocketMapButton::sizeHint() const {
    const int textWidth = int(std::ceil(QFontMetricsF(bodyFont(AppTheme::of(this), kTextSize, 700)).horizontalAdvance(text())));
    return {textWidth + 2 * kPadH + kEndMargin, kHeight};
}

void PocketMapButton::activate() {
    Haptics::lightImpact();
    // Without a navigator the tap ends after the haptic. The push is a coroutine that nobody
    // awaits here, hence the detach.
    if (auto* nav = platform::Nav::tryInstance())
        platform::detach(nav->push(QStringLiteral("/learning-path"), QVariantMap{{QStringLiteral("purpose"), LearningPathPurposes::toApi(purpose_)}}));
}

void PocketMapButton::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const RailAccent accent = railAccentOf(this);
    const bool dark = t.isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The margin sits at the end side.
    const QRectF pill = isRightToLeft() ? QRectF(kEndMargin, 0, width() - kEndMargin, height()).adjusted(0.5, 0.5, -0.5, -1.5)
                                        : QRectF(0, 0, width() - kEndMargin, height()).adjusted(0.5, 0.5, -0.5, -1.5);
    QPainterPath shape;
    shape.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    // The shadow is the same shape one pixel lower. The pill's bottom edge is drawn 1.5 short of
    // the widget's, which leaves room for it: 30.5 + 1 stays within the height of 32.
    p.fillPath(shape.translated(0, 1), withAlpha(Qt::black, kPocketShadowAlpha));
    p.fillPath(shape, QColor::fromRgba(dark ? kDarkPill : kLightPill));
    if (hasFocus()) {
        p.setPen(QPen(withAlpha(accent.accent, 0.6), 1.5));
        p.drawPath(shape);
    }
    p.setPen(dark ? accent.accent : accent.accentDeep);
    p.setFont(bodyFont(t, kTextSize, 700));
    // The text is centred in the pill, not in the widget, as the end margin would otherwise push
    // it off centre.
    drawPageText(p, pill, Qt::TextDontClip | Qt::AlignCenter, text(), layoutDirection());
}

}  // namespace app
