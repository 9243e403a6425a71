/*
 * Builds a row of small colour chips from a snapshot of the colouring configuration, and builds it
 * again when that configuration's version changes. A rebuild deletes the old row, reads a fresh
 * snapshot, fills a new row with chips and dividers or with one pencil button, then fits the
 * scroll area to it. Clicking a chip or the pencil opens the colouring sheet. Nothing about the
 * chips is stored apart from the row, so the lookups search its children by type or object name.
 */
#include "app/presentation/mushaf/widgets/mushaf_legend.widget.h"

#include "app/data/services/mushaf_color_config.service.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/shared/glass/mushaf_glass_element.h"
#include "app/presentation/mushaf/widgets/mushaf_reader_sheets.h"
#include "platform/registry/registry.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace app {

namespace {

// The edit button's muted outline and icon.
constexpr quint32 kEditLight = 0x522F4857;
constexpr quint32 kEditDark = 0xA6FFFFFF;
constexpr int kPencil = 14;
// The divider: a line at the middle of its box, its ends clear of the chips' corners.
constexpr QMarginsF kDividerInset{MushafOccurrenceLegend::kDividerBox / 2, 2, MushafOccurrenceLegend::kDividerBox / 2 - 1, 1};
constexpr double kDividerAlpha = 0.35;


// The button's 24 px box equals a chip's (20 plus a margin of 2 on both sides), so the row needs
// the same height with the pencil as with chips.
KitButton* newEditButton() {
    KitButton::Style style{.radius = MushafOccurrenceLegend::kEditRadius,
                           .inset = 0.5,
                           .washShape = KitButton::Shape::circle,
                           .washInset = 0,
                           .look = [](const ThemeData& t, const KitButton::State& s) {
                               // The tone is picked inside the look function, from the theme
                               // passed in, so it is not frozen at the theme the button was
                               // created under.
                               const QColor muted = argb(t.isDark() ? kEditDark : kEditLight);
                               KitButton::Look look{.border = muted, .ink = muted};
                               if (s.hovered || s.pressed) look.wash = withAlpha(muted, 0.12);
                               return look;
                           },
                           .washFirst = true,
                           .iconSize = kPencil,
                           .hint = QSize(MushafOccurrenceLegend::kEditBox, MushafOccurrenceLegend::kEditBox),
                           .fixedSize = QSize(MushafOccurrenceLegend::kEditBox, MushafOccurrenceLegend::kEditBox)};
    auto* button = new KitButton(std::move(style), {}, QStringLiteral("pencil"));
    // editButton() finds the button by this exact name; change both together.
    button->setObjectName(QStringLiteral("mushaf.legend.edit"));
    button->setToolTip(QStringLiteral("خيارات تلوين الكلمات"));
    return button;
}

// A short upright line between the kinds of chips, a tone of the muted text colour.
QWidget* divider() {
    auto* line = new Hairline(Qt::Vertical, [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; },
                              {.inset = kDividerInset, .alpha = kDividerAlpha});
    // dividerCount() counts children bearing this name, so the two strings must stay equal.
    line->setObjectName(QStringLiteral("mushaf.legend.divider"));
    line->setFixedSize(MushafOccurrenceLegend::kDividerBox, MushafOccurrenceLegend::kDividerHeight);
    return line;
}

}  // namespace

MushafLegendChip::MushafLegendChip(Kind kind, QColor color, QString label, QWidget* parent)
    : QAbstractButton(parent), kind_(kind), color_(std::move(color)), label_(std::move(label)) {
    setObjectName(QStringLiteral("mushaf.legend.chip"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    if (kind_ != Kind::label) setToolTip(label_);
    // An occurrence chip shows a bare count: a screen reader says what it counts.
    else setAccessibleName(QString::fromUtf8("لون التكرار %1").arg(label_));
}

// Tries 12, 11 and so on down to 7 px and returns the first size whose text is at most 18 px wide,
// which leaves 1 px free on either side of the 20 px box.
double MushafLegendChip::labelSize() const {
    QFont f = font();
    // Shrinks in steps of 1 until the label fits the chip.
    for (double size = kLabelSize; size > kMinLabelSize; size -= 1) {
        f.setPixelSize(int(size));
        if (QFontMetricsF(f).horizontalAdvance(label_) <= kBox - 2) return size;
    }
    // The smallest size is returned without being measured, so a very long label can still be
    // wider than the box.
    return kMinLabelSize;
}

// With a fill alpha of 0.2, pure red over a white surface gives about (255, 204, 204).
QColor MushafLegendChip::labelBackdrop(const QColor& color, const QColor& surface) {
    QColor tint = color;
    tint.setAlphaF(kFillAlpha);
    return composite(tint, surface);
}

// The ink starts at 0.8 alpha and is checked against the tinted chip, not the bare surface,
// because the tint is what lies behind the text.
QColor MushafLegendChip::labelInk(const QColor& color, const QColor& surface) {
    QColor ink = color;
    ink.setAlphaF(kLabelAlpha);
    return readableInk(ink, labelBackdrop(color, surface));
}

void MushafLegendChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(kMargin, kMargin, kBox, kBox);
    QColor fill = color_;
    fill.setAlphaF(kFillAlpha);
    p.setPen(QPen(color_, 1));
    p.setBrush(fill);
    // A 1 px pen straddles its path, so the half-pixel inset keeps the whole outline inside the
    // box and on whole pixels.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    // The box is centred at (12, 12), so the mark runs from 7 to 17 both ways.
    const QRectF mark(box.center().x() - kMark / 2, box.center().y() - kMark / 2, kMark, kMark);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    switch (kind_) {
        case Kind::label: {
            QFont f = font();
            f.setPixelSize(int(labelSize()));
            f.setWeight(QFont::DemiBold);
            p.setFont(f);
            // Replaces the NoPen set above, which suits the filled shapes but would leave the text
            // undrawn.
            p.setPen(labelInk(color_, AppTheme::of(this).colorScheme.surface));
            p.setLayoutDirection(Qt::LeftToRight);
            drawPageText(p, box, Qt::AlignCenter, label_, layoutDirection());
            break;
        }
        case Kind::triangle: {
            QPainterPath tri;
            tri.moveTo(mark.center().x(), mark.top());
            tri.lineTo(mark.right(), mark.bottom());
            tri.lineTo(mark.left(), mark.bottom());
            tri.closeSubpath();
            p.drawPath(tri);
            break;
        }
        case Kind::dot: p.drawEllipse(mark); break;
    }
}

MushafOccurrenceLegend::MushafOccurrenceLegend(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("mushaf.legend"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row stretches with the viewport but not below its minimum width, so fixed-size chips
    // overflow and scroll instead of being squeezed.
    setWidgetResizable(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    // The row inherits this direction, so the first chip added sits at the right.
    setLayoutDirection(Qt::RightToLeft);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    if (auto* config = platform::tryFind<MushafColorConfigService>()) {
        // A first load changes the colourings without a new version, so it must come before
        // the chips are read.
        if (!config->loaded()) config->load(false);
        platform::ever(config->configVersion, this, [this] { rebuild(); });
    }
    rebuild();
}

void MushafOccurrenceLegend::rebuild() {
    // takeWidget() hands ownership back, so the old row must be deleted here. Its chips go with
    // it: pointers obtained from chips() or editButton() do not survive a rebuild.
    delete takeWidget();
    row_ = new QWidget;
    row_->setAutoFillBackground(false);
    auto* l = cardRow(row_, {kSide, kVertical, kSide, kVertical}, 0);
    MushafLegendSnapshot legend;
    if (auto* config = platform::tryFind<MushafColorConfigService>()) legend = config->legend();
    const auto add = [&](MushafLegendChip::Kind kind, const QList<MushafLegendEntry>& entries, int tab) {
        for (const auto& e : entries) {
            auto* chip = new MushafLegendChip(kind, e.color, e.label);
            connect(chip, &QAbstractButton::clicked, this, [tab] { openColoringSheet(tab); });
            l->addWidget(chip);
        }
    };
    if (!legend.hasAny()) {
        auto* edit = newEditButton();
        connect(edit, &QAbstractButton::clicked, this, [] { openColoringSheet(); });
        l->addWidget(edit);
    } else {
        add(MushafLegendChip::Kind::label, legend.occurrences, 0);
        // A divider needs a run on both sides. Occurrences and groups without roots get one here
        // and none below; all three runs get two; a single run gets none.
        if (!legend.occurrences.isEmpty() && (!legend.roots.isEmpty() || !legend.groups.isEmpty()))
            l->addWidget(divider());
        add(MushafLegendChip::Kind::triangle, legend.roots, 1);
        if (!legend.roots.isEmpty() && !legend.groups.isEmpty()) l->addWidget(divider());
        add(MushafLegendChip::Kind::dot, legend.groups, 2);
    }
    setWidget(row_);
    // setWidget() turns the row's background fill on, so it has to be switched off again after
    // that call.
    row_->setAutoFillBackground(false);
    setFixedHeight(row_->sizeHint().height());
    // The width hint may have changed even when the height has not, so the parent layout is told
    // to ask again.
    updateGeometry();
}

QList<MushafLegendChip*> MushafOccurrenceLegend::chips() const {
    return row_ ? row_->findChildren<MushafLegendChip*>() : QList<MushafLegendChip*>{};
}
int MushafOccurrenceLegend::dividerCount() const {
    int n = 0;
    if (row_)
        for (auto* w : row_->findChildren<QWidget*>())
            if (w->objectName() == QLatin1String("mushaf.legend.divider")) ++n;
    return n;
}
// Null while chips are shown, since the pencil is added only to an empty legend.
QAbstractButton* MushafOccurrenceLegend::editButton() const {
    return row_ ? row_->findChild<QAbstractButton*>(QStringLiteral("mushaf.legend.edit")) : nullptr;
}

// A row 600 px wide asks for 420 and scrolls the rest; a narrower one asks for just its own width.
QSize MushafOccurrenceLegend::sizeHint() const {
    const QSize row = row_ ? row_->sizeHint() : QSize();
    return {std::min(row.width(), kMaxWidth), row.height()};
}

QSize MushafOccurrenceLegend::minimumSizeHint() const {
    // The scroll area's own minimum makes room for scroll bars that never show: a legend smaller
    // than that (the lone edit button) would keep a wider box than what it holds.
    const QSize row = row_ ? row_->sizeHint() : QSize();
    return {std::min(row.width(), QScrollArea::minimumSizeHint().width()), row.height()};
}

}  // namespace app
