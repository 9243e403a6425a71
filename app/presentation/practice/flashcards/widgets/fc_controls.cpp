/*
 * Builds the small controls of the flashcards screens, some put together from shared widgets and
 * some painted by hand. The composed ones (band, app bar, section card) lay out their children
 * once, in the constructor. The painted ones work out their geometry from the widget's size and
 * layout direction at each paint. FcSegmented does not select by itself: a click or an arrow key
 * only reports a value through the callback, and the highlight moves when setSelected is called.
 * FcGradientButton takes its opacity and cursor from whether it holds an action.
 */
#include "app/presentation/practice/flashcards/widgets/fc_controls.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "platform/registry/registry.h"
#include "platform/views/curves.h"
#include "platform/views/svg_icon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The hero.
constexpr double kHeroDiscOpacity = 0.06;
// The app bar.
constexpr double kBackOpacity = 0.85;
constexpr int kBackIconSize = 20;
constexpr int kTitleSpacer = 64;
// The section card.
constexpr int kSectionPadding = 16;
constexpr int kSectionRadius = 18;
constexpr int kSectionTile = 34;
constexpr int kSectionTileRadius = 10;
constexpr int kSectionTileIcon = 18;
constexpr int kSectionTitleSize = 16;
constexpr int kFcControlsSectionGap = 12;
// The segmented choice.
constexpr int kSegmentHeight = 38;
// Taken off both ends of the track before it is divided: a width of 306 with three options leaves
// 300, so 100 for each segment.
constexpr int kSegmentTrackPad = 3;
constexpr int kSegmentRadius = 12;
constexpr int kSegmentTextSize = 13;
constexpr qint64 kSegmentSlideMs = 240;
// The gradient button.
constexpr int kButtonHeight = 56;
constexpr int kButtonRadius = 16;
constexpr int kButtonIcon = 22;
constexpr double kInactiveOpacity = 0.5;
constexpr int kButtonShadow = 6;

// The size, weight and white are fixed when the label is made. The theme is asked without a widget
// because the label has no place in a window yet.
QLabel* whiteLabel(const QString& text, int size, int weight, double alpha = 1) {
    auto* l = new QLabel(text);
    QFont f = AppTheme::of(nullptr).font();
    f.setPixelSize(size);
    f.setWeight(fontWeight(weight));
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, withAlpha(Qt::white, alpha));
    l->setPalette(pal);
    return l;
}

}  // namespace

// The backend is looked up at each call and not kept, so a tap made before one is registered is
// dropped and later taps still find it.
void fcHaptic(HapticImpact impact) {
    if (auto* backend = platform::tryFind<HapticBackend>()) backend->impact(impact);
}

QWidget* FcHero(QWidget* content) {
    return new FeatureHero(content, {FcPalette::kDarkPurple, FcPalette::kDeepPurple, FcPalette::kViolet}, kHeroDiscOpacity);
}

// --- FcHeroAppBar -----------------------------------------------------------------------------

namespace {
class BackLink : public ActionTapWidget {
public:
    explicit BackLink(std::function<void()> onBack) : ActionTapWidget(std::move(onBack)) {
        setAccessibleName(QStringLiteral("رجوع"));
        auto* row = cardRow(this, {0, 4, 0, 4}, 2);
        // The chevron points back: to the right in a right-to-left layout.
        auto* icon = new platform::SvgIconView(appIconPath(QStringLiteral("chevron-right")), withAlpha(Qt::white, kBackOpacity),
                                               kBackIconSize);
        row->addWidget(icon);
        row->addWidget(whiteLabel(QStringLiteral("رجوع"), 14, 600, kBackOpacity));
        // 72 px, the same as the spacing FcHeroAppBar adds after the title. Changing one without
        // the other moves the title off centre.
        setFixedWidth(kTitleSpacer + 8);
    }
};
}  // namespace

FcHeroAppBar::FcHeroAppBar(const QString& title, std::function<void()> onBack, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    back_ = new BackLink(std::move(onBack));
    row->addWidget(back_);
    QLabel* t = whiteLabel(title, 16, 700);
    t->setAlignment(Qt::AlignCenter);
    // Ignored takes the text's own width out of the layout's sums: a long title cannot widen the
    // bar, and the label gets just what the two equal sides leave.
    t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(t, 1);
    row->addSpacing(kTitleSpacer + 8);
}

// --- FcSectionCard ----------------------------------------------------------------------------

namespace {
// The accent-tinted square behind a section's icon. Its fill is a function of the theme and not a
// fixed colour, with a stronger tint on dark (0.18) than on light (0.12).
class Tile : public RoleSurface {
public:
    explicit Tile(const QString& icon)
        : RoleSurface({kSectionTileRadius, [](const ThemeData& t) { return withAlpha(FcPalette::kAccent, t.isDark() ? 0.18 : 0.12); }}) {
        setFixedSize(kSectionTile, kSectionTile);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new platform::SvgIconView(appIconPath(icon), FcPalette::kAccent, kSectionTileIcon), 0, Qt::AlignCenter);
    }
};
}  // namespace

// Fill and hairline are handed over as functions of the theme, so no colour is read here; the
// caller chooses only the radius.
RoleSurface::Look fcSoftCardLook(double radius) {
    return {radius, [](const ThemeData& t) { return t.appColors.surfaceSoft; }, [](const ThemeData& t) { return t.appColors.hairline; }};
}

FcSectionCard::FcSectionCard(const QString& icon, const QString& title, QWidget* content, QWidget* parent)
    : RoleSurface(fcSoftCardLook(kSectionRadius), parent) {
    const ThemeData& t = AppTheme::of(nullptr);
    body_ = cardColumn(this, {kSectionPadding, kSectionPadding, kSectionPadding, kSectionPadding}, kFcControlsSectionGap);
    // A card without a title (the rules card) is only its content.
    if (!title.isEmpty())
        body_->addLayout(titledRow(new Tile(icon),
                                   textLabel(title, t.textTheme.titleMedium.withSize(kSectionTitleSize).withWeight(800),
                                             TextTone::onSurface),
                                   10));
    // Content may be null. The card then holds its title at most, and the owner can add rows
    // through body().
    if (content) body_->addWidget(content);
}

// --- FcSegmented ------------------------------------------------------------------------------

FcSegmented::FcSegmented(QList<Option> options, QVariant selected, std::function<void(QVariant)> onChanged, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), selected_(std::move(selected)), onChanged_(std::move(onChanged)) {
    setFixedHeight(kSegmentHeight);
    setCursor(Qt::PointingHandCursor);
    // Focus by Tab and by click, without which the arrow keys would not reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Set directly, without a slide, so the first paint already has the highlight under the
    // initial value.
    highlight_ = selectedIndex();
    onThemeChanged(this);
}

// With duplicate values the first match wins. The result is also 0 for an empty list, so a caller
// that goes on to index options_ must check for that first, as keyPressEvent does.
int FcSegmented::selectedIndex() const {
    for (int i = 0; i < options_.size(); ++i)
        if (options_[i].first == selected_) return i;
    return 0;  // none matches: the first is highlighted
}

// Does not call onChanged_, so the owner can call it from inside that callback without a loop.
void FcSegmented::setSelected(const QVariant& value) {
    if (value == selected_) return;
    // May lie between two segments when an earlier slide has not ended: a change made at 1.3
    // starts from 1.3 and does not jump.
    const double from = highlight_;
    selected_ = value;
    // Must follow the assignment above, since selectedIndex() searches for selected_ and would
    // otherwise return the old segment.
    const double to = selectedIndex();
    runner_.run(platform::Tween{from, to, kSegmentSlideMs, platform::Curves::easeOutCubic}, [this](double v) {
        highlight_ = v;
        update();
    });
}

// With a width of 306 and three options, segment 0 starts at x = 3 from left to right and at 306 -
// 3 - 100 = 203 from right to left. toAlignedRect rounds outwards, so fractional widths leave no
// gap between neighbours, though they may share a pixel column.
QRect FcSegmented::segmentRect(int i) const {
    // At least 1, to keep an empty option list from dividing by zero.
    const int n = std::max<int>(1, int(options_.size()));
    const double w = double(width() - 2 * kSegmentTrackPad) / n;
    // From the start side: in a right-to-left layout the first option is at the right.
    const double x = layoutDirection() == Qt::RightToLeft ? width() - kSegmentTrackPad - (i + 1) * w : kSegmentTrackPad + i * w;
    return QRectF(x, kSegmentTrackPad, w, height() - 2 * kSegmentTrackPad).toAlignedRect();
}

// Three options ask for 270 px here and accept 120 px as the minimum below; labels that do not fit
// are elided in paintEvent.
QSize FcSegmented::sizeHint() const { return {int(options_.size()) * 90, kSegmentHeight}; }
QSize FcSegmented::minimumSizeHint() const { return {int(options_.size()) * 40, kSegmentHeight}; }

// Painted from back to front: track, highlight, labels, focus ring. The labels change weight and
// colour at once with the selection, while the highlight is still on its way.
void FcSegmented::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(t.colorScheme.onSurface, t.isDark() ? 0.08 : 0.06));
    p.drawRoundedRect(rect(), kSegmentRadius, kSegmentRadius);
    const int n = std::max<int>(1, int(options_.size()));
    const double w = double(width() - 2 * kSegmentTrackPad) / n;
    // The same formula as segmentRect, but with the fractional highlight_ and no rounding: at 0.5,
    // with segments of 100 px, it starts at 53 from left to right. The two must be changed
    // together, or the highlight stops beside its segment.
    const double x = layoutDirection() == Qt::RightToLeft ? width() - kSegmentTrackPad - (highlight_ + 1) * w
                                                          : kSegmentTrackPad + highlight_ * w;
    const QRectF hi(x, kSegmentTrackPad, w, height() - 2 * kSegmentTrackPad);
    p.setBrush(t.isDark() ? withAlpha(FcPalette::kAccent, 0.32) : QColor(Qt::white));
    p.setPen(QPen(withAlpha(FcPalette::kAccent, 0.45), 1));
    p.drawRoundedRect(hi, kSegmentRadius - 2, kSegmentRadius - 2);
    const int sel = selectedIndex();
    for (int i = 0; i < options_.size(); ++i) {
        QFont f = t.font();
        f.setPixelSize(kSegmentTextSize);
        f.setWeight(fontWeight(i == sel ? 800 : 600));
        p.setFont(f);
        p.setPen(i == sel ? (t.isDark() ? QColor(Qt::white) : FcPalette::kDeepPurple) : t.colorScheme.onSurfaceVariant);
        const QRect r = segmentRect(i);
        drawPageText(p, r, Qt::AlignCenter, QFontMetrics(f).elidedText(options_[i].second, Qt::ElideRight, r.width() - 6), layoutDirection());
    }
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(FcPalette::kAccent, 1.5));
        // Drawn 1 px inside the edge, so that the 1.5 px pen is not cut off by the widget's
        // bounds.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kSegmentRadius, kSegmentRadius);
    }
}

// A release in the padding of the track hits no segment and reports nothing. Where rounding makes
// two segments share a pixel column, the lower index gets it.
void FcSegmented::mouseReleaseEvent(QMouseEvent* e) {
    for (int i = 0; i < options_.size(); ++i)
        if (segmentRect(i).contains(e->position().toPoint())) {
            if (onChanged_) onChanged_(options_[i].first);
            return;
        }
}

void FcSegmented::keyPressEvent(QKeyEvent* e) {
    // The arrows move in reading order: the next option lies to the left in right-to-left.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int step = 0;
    if (e->key() == Qt::Key_Left) step = rtl ? 1 : -1;
    else if (e->key() == Qt::Key_Right) step = rtl ? -1 : 1;
    if (step && !options_.isEmpty()) {
        // The ends do not wrap: with three options, a step on from index 2 stays at 2 and reports
        // the same value again. The check for an empty list above is needed because clamp requires
        // its upper bound not to lie below the lower one.
        const int next = std::clamp(selectedIndex() + step, 0, int(options_.size()) - 1);
        if (onChanged_) onChanged_(options_[next].first);
        return;
    }
    QWidget::keyPressEvent(e);
}

// --- FcGradientButton -------------------------------------------------------------------------

FcGradientButton::FcGradientButton(const QString& label, const QString& icon, std::function<void()> action, QWidget* parent)
    : ActionTapWidget(std::move(action), parent), label_(label), icon_(icon) {
    // 56 px for the button and 6 px below it for the shadow, which would be cut off otherwise.
    setFixedHeight(kButtonHeight + kButtonShadow);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label);
    // Asks onTap_ and not the parameter, which has been moved from by now.
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// An empty function turns the button off. Cursor and paint both depend on onTap_, so both are
// refreshed here.
void FcGradientButton::setAction(std::function<void()> action) {
    onTap_ = std::move(action);
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QSize FcGradientButton::sizeHint() const { return {320, kButtonHeight + kButtonShadow}; }

void FcGradientButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so shadow, gradient, icon and label fade together.
    p.setOpacity(onTap_ ? 1.0 : kInactiveOpacity);
    const QRectF r(0, 0, width(), kButtonHeight);
    // A soft shadow in the deep purple under the button.
    for (int i = kButtonShadow; i > 0; --i) {
        // Six copies shifted down by 6 to 1 px at 5% each. They add up near the button, where all
        // six overlap, and thin out to a single layer in the lowest pixel row.
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(FcPalette::kDeepPurple, 0.05));
        p.drawRoundedRect(r.adjusted(4, i, -4, i), kButtonRadius, kButtonRadius);
    }
    QLinearGradient g(r.topRight(), r.bottomLeft());
    g.setColorAt(0, FcPalette::kViolet);
    g.setColorAt(1, FcPalette::kDeepPurple);
    p.setBrush(g);
    p.drawRoundedRect(r, kButtonRadius, kButtonRadius);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(Qt::white), 2));
        p.drawRoundedRect(r.adjusted(2, 2, -2, -2), kButtonRadius - 2, kButtonRadius - 2);
    }
    QFont f = AppTheme::of(this).font();
    f.setPixelSize(16);
    f.setWeight(QFont::Bold);
    p.setFont(f);
    const QFontMetricsF fm(f);
    const double tw = fm.horizontalAdvance(label_);
    // Icon, gap and label are centred as one group. With a label of 70 px in a width of 320 the
    // total is 100 and the start 110: from left to right the icon is at 110 and the text at 140,
    // from right to left the text is at 110 and the icon at 188.
    const double total = tw + 8 + kButtonIcon;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double start = (width() - total) / 2;
    // Icon first in reading order.
    const QRectF iconRect(rtl ? start + tw + 8 : start, (kButtonHeight - kButtonIcon) / 2.0, kButtonIcon, kButtonIcon);
    const QRectF textRect(rtl ? start : start + kButtonIcon + 8, 0, tw + 2, kButtonHeight);
    platform::SvgIcon::paint(p, appIconPath(icon_), Qt::white, iconRect);
    p.setPen(Qt::white);
    drawPageText(p, textRect, Qt::AlignCenter, label_, layoutDirection());
}

}  // namespace app
