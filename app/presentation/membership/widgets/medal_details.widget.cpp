/*
 * Builds the texts and controls shown with a medal: a heading, a panel of milestone rows and two
 * kinds of button. The heading and the panel paint themselves from a BadgeState of their own.
 * MilestoneRow::of turns a threshold into label, state and counter; the panel's constructor uses
 * these rows for the spoken name, and paintEvent lays them out, mirrored by hand for
 * right-to-left. The buttons are KitButtons whose look is computed from the accent and the
 * button's state.
 */
#include "app/presentation/membership/widgets/medal_details.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/views/svg_icon.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace app {

namespace {

// The heading.
constexpr double kTitlePx = 22, kCaptionPx = 13.5, kCaptionAlpha = 0.65, kHeadingGap = 6;
constexpr double kPillPx = 12, kPillPadX = 12, kPillH = 26, kPillGap = 12;
constexpr QRgb kGold = 0xFFE0A100;
// The milestones.
constexpr double kPanelRadius = 16, kPanelPad = 14, kPanelAlpha = 0.06;
constexpr double kRowH = 48, kRowBarH = 4, kCircle = 28, kCircleGap = 12, kLabelPx = 14, kCounterPx = 12.5;
// The fill carries its own alpha (0x38, about 22 %), so it has to be read with fromRgba; fromRgb
// would make it solid.
constexpr QRgb kReachedFill = 0x383CB44B, kReachedInk = 0xFF5ED66E;
constexpr double kOpenCircleAlpha = 0.08, kOtherStarAlpha = 0.40, kTrackAlpha = 0.12, kDimOpacity = 0.40, kCounterMix = 0.35;
// The calls to action.
constexpr double kCtaPx = 14.5, kCtaIcon = 18, kCtaGap = 8, kOutlineAlpha = 0.55;
// The chip.
constexpr double kChipH = 34, kChipPadX = 14, kChipIcon = 16, kChipPx = 12.5, kChipFill = 0.14, kChipBorder = 0.45, kChipMix = 0.45;

// Wraps the text in a left-to-right isolate (U+2066 to U+2069), so that a counter such as 20 / 50
// keeps its order inside right-to-left text.
QString isolateLtr(const QString& s) { return QChar(0x2066) + s + QChar(0x2069); }

}  // namespace

MedalHeading::MedalHeading(BadgeState badge, QWidget* parent) : QWidget(parent), badge_(std::move(badge)) {
    setAccessibleName(badge_.spec().title + QStringLiteral("، ") + badge_.caption());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Has to add up the same parts as paintEvent, with the same fonts and wrap flags, or the caption
// or pill is cut off. The 1000 is just room for the caption to wrap in; a complete badge adds 12 +
// 26 = 38 px for the pill.
int MedalHeading::heightForWidth(int w) const {
    const QFontMetricsF tm(themeFont(this, kTitlePx, 800)), cm(themeFont(this, kCaptionPx, 500));
    const double cap = cm.boundingRect(QRectF(0, 0, w, 1000), Qt::AlignCenter | Qt::TextWordWrap, badge_.caption()).height();
    double h = tm.height() + kHeadingGap + cap;
    if (badge_.complete()) h += kPillGap + kPillH;
    return int(std::ceil(h));
}

void MedalHeading::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setLayoutDirection(Qt::LayoutDirectionAuto);  // each text by its own letters
    p.setRenderHint(QPainter::Antialiasing);
    const QFont title = themeFont(this, kTitlePx, 800), caption = themeFont(this, kCaptionPx, 500);
    const double th = QFontMetricsF(title).height();
    p.setFont(title);
    p.setPen(Qt::white);
    drawPageText(p, QRectF(0, 0, width(), th), Qt::AlignCenter, badge_.spec().title, layoutDirection());
    p.setFont(caption);
    p.setPen(withAlpha(Qt::white, kCaptionAlpha));
    const QRectF cap = QFontMetricsF(caption).boundingRect(QRectF(0, 0, width(), 1000), Qt::AlignCenter | Qt::TextWordWrap, badge_.caption());
    const QRectF capBox(0, th + kHeadingGap, width(), cap.height());
    drawPageText(p, capBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, badge_.caption(), layoutDirection());
    if (!badge_.complete()) return;
    const QString text = QStringLiteral("اكتمل الوسام ");
    const QFont pill = themeFont(this, kPillPx, 800);
    const double tw = QFontMetricsF(pill).horizontalAdvance(text.trimmed());
    // The pill is as wide as its text plus 12 px on both sides, centred, and sits 12 px under the
    // wrapped caption however many lines that takes.
    const QRectF r((width() - tw - 2 * kPillPadX) / 2, capBox.bottom() + kPillGap, tw + 2 * kPillPadX, kPillH);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kGold));
    p.drawRoundedRect(r, kPillH / 2, kPillH / 2);
    p.setFont(pill);
    p.setPen(QColor(0x3B, 0x2C, 0x05));
    drawPageText(p, r, Qt::AlignCenter, text, layoutDirection());
}

// Gives row i its state, label, counter and opacity. With thresholds 10, 50 and 100, a value of 20
// and stars() at 1, row 0 is reached, row 1 is current with the counter 20 / 50 if it has no label
// of its own, and row 2 is dimmed to 0.40. An index past the thresholds would read as target 0.
MilestoneRow MilestoneRow::of(const BadgeState& badge, int i) {
    MilestoneRow row;
    const QList<int> t = badge.thresholds();
    row.target = t.value(i);
    row.reached = badge.value() >= row.target;
    row.current = !row.reached && i == badge.stars();
    const BadgeSpec& spec = badge.spec();
    // Step labels win over the label for the last threshold, and that wins over the unit text.
    // Rows named in the first two ways are marked labelled, which drops the counter below.
    if (spec.stepLabels) {
        row.label = spec.stepLabels->value(i);
        row.labelled = true;
    } else if (spec.allLabel && i == t.size() - 1) {
        row.label = *spec.allLabel;
        row.labelled = true;
    } else {
        row.label = spec.unit(row.target);
    }
    if (row.current && !row.labelled) row.counter = isolateLtr(QString::number(badge.value()) + QStringLiteral(" / ") + QString::number(row.target));
    row.opacity = row.reached || row.current ? 1.0 : kDimOpacity;
    return row;
}

MilestonePanel::MilestonePanel(BadgeState badge, QColor accent, QWidget* parent)
    : QWidget(parent), badge_(std::move(badge)), accent_(std::move(accent)) {
    // The rows are worked out here from the badge as it is now; paintEvent still asks badge_ for
    // the bar's fraction.
    for (int i = 0; i < badge_.thresholds().size(); ++i) rows_.append(MilestoneRow::of(badge_, i));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QStringList spoken;
    // The state is spoken in words, since colour and dimming do not reach a screen reader.
    for (const MilestoneRow& r : rows_)
        spoken << r.label + (r.reached ? QStringLiteral("، تحقّق") : r.current ? QStringLiteral("، الحالي") : QString());
    setAccessibleName(spoken.join(QStringLiteral("؛ ")));
}

// Has to match paintEvent's layout: four rows give 2 * 14 + 4 * 48 = 220 px.
QSize MilestonePanel::sizeHint() const { return {360, int(2 * kPanelPad + rows_.size() * kRowH)}; }

void MilestonePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setLayoutDirection(Qt::LayoutDirectionAuto);  // each text by its own letters
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::white, kPanelAlpha));
    p.drawRoundedRect(QRectF(rect()), kPanelRadius, kPanelRadius);
    // The painter does not mirror shapes, so start and end sides are chosen by hand below.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QFont label = themeFont(this, kLabelPx, 700), counter = themeFont(this, kCounterPx, 700), star = themeFont(this, 13, 700);
    for (int i = 0; i < rows_.size(); ++i) {
        const MilestoneRow& r = rows_[i];
        const QRectF row(kPanelPad, kPanelPad + i * kRowH, width() - 2 * kPanelPad, kRowH);
        p.setOpacity(r.opacity);
        // The circle at the start side.
        const double cx = rtl ? row.right() - kCircle / 2 : row.left() + kCircle / 2;
        const QRectF circle(cx - kCircle / 2, row.center().y() - kCircle / 2, kCircle, kCircle);
        p.setPen(Qt::NoPen);
        if (r.reached) {
            p.setBrush(QColor::fromRgba(kReachedFill));
            p.drawEllipse(circle);
            platform::SvgIcon::paint(p, appIconPath(QStringLiteral("check")), QColor::fromRgba(kReachedInk), circle.adjusted(6, 6, -6, -6));
        } else {
            p.setBrush(withAlpha(Qt::white, kOpenCircleAlpha));
            p.drawEllipse(circle);
            p.setFont(star);
            p.setPen(r.current ? QColor::fromRgba(kGold) : withAlpha(Qt::white, kOtherStarAlpha));
            drawPageText(p, circle, Qt::AlignCenter, QStringLiteral("★"), layoutDirection());
        }
        // The label, its bar, and the counter at the end side.
        const double textStart = kCircle + kCircleGap;
        const QFontMetricsF cm(counter);
        // The extra 12 px keep the counter off the label. In a left-to-right panel 360 wide with a
        // counter 38 wide, the row spans 14 to 346, and the text starts at 54 and is 332 - 40 - 50
        // = 242 wide.
        const double counterW = r.counter.isEmpty() ? 0 : cm.horizontalAdvance(r.counter) + 12;
        const QRectF text = rtl ? QRectF(row.left() + counterW, row.top(), row.width() - textStart - counterW, row.height())
                                : QRectF(row.left() + textStart, row.top(), row.width() - textStart - counterW, row.height());
        p.setFont(label);
        p.setPen(Qt::white);
        const double lh = QFontMetricsF(label).height();
        // The current row centres label, 6 px gap and 4 px bar as one block; other rows centre the
        // label alone.
        const double labelTop = r.current ? row.center().y() - (lh + 6 + kRowBarH) / 2 : row.center().y() - lh / 2;
        drawPageText(p, QRectF(text.left(), labelTop, text.width(), lh), (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, r.label, layoutDirection());
        if (r.current) {
            const QRectF track(text.left(), labelTop + lh + 6, text.width(), kRowBarH);
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(Qt::white, kTrackAlpha));
            p.drawRoundedRect(track, kRowBarH / 2, kRowBarH / 2);
            const double fw = track.width() * badge_.fraction();
            // Skips the fill at zero progress. The width is taken as it comes, so fraction() has
            // to stay within 0 to 1 to keep the fill on the track.
            if (fw > 0) {
                p.setBrush(accent_);
                const QRectF fill = rtl ? QRectF(track.right() - fw, track.top(), fw, kRowBarH) : QRectF(track.left(), track.top(), fw, kRowBarH);
                p.drawRoundedRect(fill, kRowBarH / 2, kRowBarH / 2);
            }
        }
        if (!r.counter.isEmpty()) {
            p.setFont(counter);
            p.setPen(lerpColor(accent_, Qt::white, kCounterMix));
            const QRectF c = rtl ? QRectF(row.left(), row.top(), counterW, row.height()) : QRectF(row.right() - counterW, row.top(), counterW, row.height());
            drawPageText(p, c, (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, r.counter, layoutDirection());
        }
    }
}

KitButton* medalCtaButton(const QString& label, const QString& icon, QColor accent, bool secondary, QWidget* parent) {
    // The accent and the flag are captured by value because the look is asked for again after this
    // function has returned.
    KitButton::Style style = KitButton::pill(
        [accent, secondary](const ThemeData&, const KitButton::State& s) {
            // Hover, press and keyboard focus share one look: a 12 % accent wash on the outlined
            // button, a lighter accent on the filled one.
            const bool hot = s.hovered || s.pressed || s.focused;
            KitButton::Look l{.ink = secondary ? lerpColor(accent, Qt::white, 0.25) : QColor(Qt::white),
                              .font = themeFont(s.widget, kCtaPx, 800)};
            if (secondary) {
                l.fill = hot ? withAlpha(accent, 0.12) : QColor(Qt::transparent);
                l.border = withAlpha(accent, kOutlineAlpha);
                l.borderWidth = 1.2;
            } else {
                l.fill = hot ? lerpColor(accent, Qt::white, 0.1) : accent;
            }
            return l;
        },
        0, 0.5);
    style.iconSize = int(kCtaIcon);
    style.iconGap = int(kCtaGap);
    style.iconAfter = true;
    style.fractionalText = true;
    style.hint = QSize(320, 48);
    style.fixedHeight = 48;
    auto* button = new KitButton(std::move(style), label, icon, parent);
    button->setAccessibleName(label);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

KitButton* allBadgesChip(QColor accent, QWidget* parent) {
    const QColor ink = lerpColor(accent, Qt::white, kChipMix);
    KitButton::Style style = KitButton::pill(
        [accent, ink](const ThemeData&, const KitButton::State& s) {
            return KitButton::Look{.fill = withAlpha(accent, s.hovered || s.focused ? kChipFill * 1.6 : kChipFill),
                                   .border = withAlpha(accent, kChipBorder),
                                   .ink = ink};
        },
        0, 0.5);
    // Wraps the pill's own look to set the font on it. The capture copies the old function before
    // the assignment replaces it, so the wrapper calls that one and not itself.
    style.look = [look = style.look](const ThemeData& t, const KitButton::State& s) {
        KitButton::Look l = look(t, s);
        l.font = themeFont(s.widget, kChipPx, 800);
        return l;
    };
    style.iconSize = int(kChipIcon);
    style.iconGap = 6;
    style.iconLeads = true;
    style.padding = QMargins(int(kChipPadX), 0, int(kChipPadX), 0);
    // Adds up padding, icon, the 6 px gap and the text in the look's font: 28 + 16 + 6 = 50 px
    // plus the text. A change to the padding, gap or font above has to be made here too.
    style.hintOf = [](const KitButton& b) {
        const double tw = QFontMetricsF(themeFont(&b, kChipPx, 800)).horizontalAdvance(b.text());
        return QSize(int(std::ceil(2 * kChipPadX + kChipIcon + 6 + tw)), int(kChipH));
    };
    auto* chip = new KitButton(std::move(style), QStringLiteral("كل الأوسمة"), QStringLiteral("medal"), parent);
    // One button for assistive technology; its inner texts are not read apart.
    chip->setAccessibleName(QStringLiteral("كل الأوسمة، يفتح صفحة الأوسمة"));
    return chip;
}

}  // namespace app
