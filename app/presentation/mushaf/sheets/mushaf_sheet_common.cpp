/*
 * Draws two buttons for the reader's sheets and holds the small helpers those sheets call. Each
 * button fixes its size in the constructor and paints from the palette that spec() returns,
 * handing its shape to paintWash for the hover and press feedback. The drawer helpers share one
 * stored callback, so a sheet can open the drawer without knowing the screen behind it.
 */
#include "app/presentation/mushaf/sheets/mushaf_sheet_common.h"

#include "app/data/models/quran/quran_facts.h"
#include "platform/navigation/nav.h"

#include <QPainter>

namespace app {


namespace {

// Kept in juz order and indexed from zero: juz 1 is entry 0 and juz 30 is entry 29.
const char* const kJuzOrdinals[quran::kJuzCount] = {
    "الأول",          "الثاني",          "الثالث",          "الرابع",          "الخامس",
    "السادس",         "السابع",          "الثامن",          "التاسع",          "العاشر",
    "الحادي عشر",     "الثاني عشر",      "الثالث عشر",      "الرابع عشر",      "الخامس عشر",
    "السادس عشر",     "السابع عشر",      "الثامن عشر",      "التاسع عشر",      "العشرون",
    "الحادي والعشرون", "الثاني والعشرون", "الثالث والعشرون", "الرابع والعشرون", "الخامس والعشرون",
    "السادس والعشرون", "السابع والعشرون", "الثامن والعشرون", "التاسع والعشرون", "الثلاثون",
};

// The static is built on first use and returned by reference, so the setter and the caller work on
// the same object.
std::function<void()>& drawerOpener() {
    static std::function<void()> opener;
    return opener;
}

}  // namespace

// --- Plain icon button ------------------------------------------------------------------------

MushafPlainIconButton::MushafPlainIconButton(GlassPalette spec, QString icon, int box, int iconSize,
                                             GlassIconButton::InkOf ink, QString tooltip, std::function<void()> onTap,
                                             QWidget* parent)
    : MushafGlassButton(std::move(spec), std::move(onTap), parent), icon_(std::move(icon)), box_(box),
      iconSize_(iconSize), ink_(std::move(ink)) {
    setFixedSize(box_, box_);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
}

void MushafPlainIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An empty ink callback falls back to the muted text colour. The same ink then serves both the
    // wash and the icon.
    const QColor ink = ink_ ? ink_(spec()) : spec().mutedText;
    QPainterPath shape;
    // One pixel inside the widget, so the antialiased edge is not cut off.
    shape.addEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    paintWash(p, shape, ink);
    // Dividing by 2.0 keeps half pixels: a 19 px icon in a 44 px box starts at 12.5.
    glass_paint::drawIcon(p, icon_, ink, QRectF((width() - iconSize_) / 2.0, (height() - iconSize_) / 2.0, iconSize_, iconSize_));
}

// --- Accent button ----------------------------------------------------------------------------

MushafAccentButton::MushafAccentButton(GlassPalette spec, QString label, std::function<void()> onTap, QWidget* parent)
    : MushafLabelButton(std::move(spec), std::move(label), std::move(onTap), parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // 50 + 2 + 22 gives 74 px; barRect() takes the same margins off again, which leaves a 50 px
    // bar starting at y = 2.
    setFixedHeight(kHeight + kShadowRoom.top() + kShadowRoom.bottom());
}

QRectF MushafAccentButton::barRect() const { return QRectF(rect()).marginsRemoved(QMarginsF(kShadowRoom)); }

QList<GlassShadow> MushafAccentButton::shadows() const {
    if (spec().solid) return {};
    return {GlassShadow{spec().chipFill(kShadowAlpha), kShadowOffset, kShadowBlur}};
}

QSize MushafAccentButton::sizeHint() const { return {200, kHeight + kShadowRoom.top() + kShadowRoom.bottom()}; }

void MushafAccentButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const GlassPalette& s = spec();
    const QRectF bar = barRect();
    // The shadow is painted first so that the accent fill covers the part under the bar.
    glass_paint::paintShadows(p, bar, kRadius, shadows());
    const QPainterPath shape = glass_paint::roundedPath(bar, kRadius);
    p.fillPath(shape, s.accent);
    paintWash(p, shape, s.onAccent);
    const TextStyle style = AppTheme::instance().target().textTheme.titleSmall.withSize(kLabelSize)
                                .withWeight(kLabelWeight).withColor(s.onAccent);
    glass_paint::drawLine(p, bar, label_, style, Qt::AlignCenter);
}

// --- Shared helpers ---------------------------------------------------------------------------

QString mushafJuzOrdinal(int juz) {
    // Must stay ahead of the lookup: 0 or 31 would read outside the table.
    if (!quran::isJuz(juz)) return {};
    return QString::fromUtf8(kJuzOrdinals[juz - 1]);
}

void setMushafDrawerOpener(std::function<void()> opener) { drawerOpener() = std::move(opener); }

void openMushafDrawerFromSheet() {
    // Calling an empty std::function throws, hence the test.
    if (drawerOpener()) drawerOpener()();
}

AppSheetPresentation mushafSheetPresentation() {
    auto* nav = platform::Nav::tryInstance();
    // Without a navigator or an overlay the choice is made for a width of 0.
    QWidget* root = nav ? nav->overlayContext() : nullptr;
    return AppSheetPresentations::resolve(AppSheetPresentation::autoChoice, root ? root->width() : 0);
}

void mushafSelectionClick() {}

}  // namespace app
