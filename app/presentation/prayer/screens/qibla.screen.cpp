/*
 * Shows a qibla bearing as a number, a painted dial and a line of guidance, or a message while
 * there is no bearing. The screen reads the bearing and the place name from the controller and
 * builds its body anew in rebuild(), which runs at construction, after a change of either value,
 * and when a resize alters the layout. layoutFor() chooses between a row and a column from the
 * width and the height left under the header. The dial and the chip take the bearing in their
 * constructors and do not follow later changes, so a new bearing needs new widgets.
 */
#include "app/presentation/prayer/screens/qibla.screen.h"

#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/role_surface.widget.h"
#include "app/presentation/prayer/controllers/prayer.controller.h"
#include "app/presentation/prayer/widgets/prayer_tool_parts.h"
#include "app/presentation/prayer/widgets/prayer_widgets.h"
#include "platform/registry/registry.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

// Colours.
const QColor kQiblaAccent(0xFF4079B5);
const QColor kFaceDark(0xFF252525);
const QColor kFaceLight(0xFFEDEDED);
// Layout.
constexpr double kWideFrom = 600;
constexpr double kHeightMargin = 36;
constexpr double kCompassMin = 220;
constexpr double kCompassMax = 360;
constexpr double kSidePadding = 20;
constexpr double kQiblaGap = 48;
constexpr double kInfoMin = 260;
constexpr double kInfoMax = 340;
constexpr double kColumnCompass = 280;
// The dial.
constexpr double kRimInset = 11;
constexpr double kInnerInset = 24;
constexpr double kHaloWidth = 3;
constexpr double kHaloAlpha = 0.08;
constexpr double kInnerOutlineAlpha = 0.10;
constexpr double kCardinalInset = 22;
constexpr double kCardinalSize = 15;
constexpr double kCardinalFaintAlpha = 0.55;
constexpr double kTickAlphaDark = 0.22;
constexpr double kTickAlphaLight = 0.16;
constexpr double kTailAlpha = 0.18;
// The information block.
constexpr double kDegreesSize = 44;
constexpr double kFromSize = 14;
constexpr double kChipMaxWidth = 320;
constexpr double kChipRadius = 14;
constexpr double kChipLineSize = 13;
constexpr double kChipSmallSize = 12;
constexpr int kInfoGap = 12;

// Clockwise from north in steps of 45°, because qiblaBearingName() uses the rounded bearing / 45
// as the index.
const char* const kNames[8] = {"الشمال",  "الشمال الشرقي", "الشرق",  "الجنوب الشرقي",
                               "الجنوب", "الجنوب الغربي", "الغرب", "الشمال الغربي"};

// The dial with north up and the needle along the bearing.
class CompassDial final : public QWidget {
public:
    // The bearing stays fixed for the widget's life, so the accessible name is set once here. Both
    // sides are cut to the same whole number of pixels; paintEvent() relies on that square when it
    // takes its radius from half the width alone.
    CompassDial(double bearing, double side, QWidget* parent) : QWidget(parent), bearing_(bearing) {
        setFixedSize(int(side), int(side));
        setAccessibleName(QStringLiteral("اتجاه القبلة %1°").arg(qiblaRounded(bearing)));
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        const bool dark = t.isDark();
        const QColor ink = t.colorScheme.onSurface;
        const QColor north = t.colorScheme.error;
        const QColor surface = t.colorScheme.surface;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(width() / 2.0, height() / 2.0);
        // For a side of 280 the centre is at 140, the face radius R is 129 and the inner disc
        // radius b is 105.
        const double R = c.x() - kRimInset;
        const double b = R - kInnerInset;
        // Halo, face, inner disc.
        p.setPen(QPen(withAlphaF(ink, kHaloAlpha), kHaloWidth));
        p.setBrush(Qt::NoBrush);
        // The halo's radius is R + 5 and its stroke is 3 wide, so it ends at R + 6.5, within the
        // 11 px that kRimInset keeps free at the widget's edge.
        p.drawEllipse(c, R + kHaloWidth + 2, R + kHaloWidth + 2);
        p.setPen(Qt::NoPen);
        p.setBrush(dark ? kFaceDark : kFaceLight);
        p.drawEllipse(c, R, R);
        p.setPen(QPen(withAlphaF(ink, kInnerOutlineAlpha), 1));
        p.setBrush(surface);
        // Covers the middle of the face and leaves a band 24 px wide at the rim. The longest tick
        // is 20 px, so the ticks stay in that band. The needle comes last because it has to lie
        // over the disc.
        p.drawEllipse(c, b, b);
        drawTicks(p, c, R, withAlphaF(ink, dark ? kTickAlphaDark : kTickAlphaLight));
        drawCardinals(p, c, R - kCardinalInset, north, withAlphaF(ink, kCardinalFaintAlpha));
        drawNeedle(p, c, b, ink, surface);
    }

private:
    // The point at a compass angle: 0° is straight up and angles grow clockwise. Sine goes to x
    // and cosine is subtracted from y because y grows downwards; 90° gives (c.x + radius, c.y).
    static QPointF at(QPointF c, double radius, double degrees) {
        const double a = qDegreesToRadians(degrees);
        return {c.x() + radius * std::sin(a), c.y() - radius * std::cos(a)};
    }
    void drawTicks(QPainter& p, QPointF c, double R, QColor color) {
        // 72 ticks, one each 5°. The test for 90 has to come before the one for 45, as 90 is a
        // multiple of both: 0, 90, 180 and 270 get the long tick, 45, 135, 225 and 315 the middle
        // one.
        for (int i = 0; i < 72; ++i) {
            const int deg = i * 5;
            double length = 7, width = 0.8;
            if (deg % 90 == 0) length = 20, width = 2.5;
            else if (deg % 45 == 0) length = 13, width = 1.5;
            // A flat cap ends the line exactly at R; a square or round one would add half the
            // pen's width beyond the rim.
            p.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(at(c, R, deg), at(c, R - length, deg));
        }
    }
    void drawCardinals(QPainter& p, QPointF c, double radius, QColor north, QColor faint) {
        p.setFont(toolFont(this, kCardinalSize, 800));
        const char* letters[4] = {"N", "E", "S", "W"};
        for (int i = 0; i < 4; ++i) {
            // The text box is 28 by 24 and centred on the point, so the letters stay upright
            // instead of turning with the angle.
            const QPointF pt = at(c, radius, i * 90);
            p.setPen(i == 0 ? north : faint);
            drawPageText(p, QRectF(pt.x() - 14, pt.y() - 12, 28, 24), Qt::AlignCenter, QString::fromLatin1(letters[i]), layoutDirection());
        }
    }
    void drawNeedle(QPainter& p, QPointF c, double b, QColor ink, QColor surface) {
        p.save();
        p.translate(c);
        // From here the needle is drawn as if it pointed straight up from the origin. A positive
        // angle turns clockwise in QPainter, the same sense as the bearing, so no sign change is
        // needed. The restore() at the end undoes both the shift and the turn.
        p.rotate(bearing_);
        const double head = b - 18;
        // With b = 105 the half width is 7.35 and the tip lies 87 px from the centre; the floor of
        // 7 keeps the needle visible on a small dial.
        const double half = std::max(7.0, b * 0.07);
        QPainterPath tail;
        tail.moveTo(-half, 0);
        tail.lineTo(half, 0);
        tail.lineTo(0, b * 0.62);
        tail.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(withAlphaF(ink, kTailAlpha));
        p.drawPath(tail);
        QPainterPath needle;
        needle.moveTo(-half, 0);
        needle.lineTo(half, 0);
        needle.lineTo(0, -head);
        needle.closeSubpath();
        p.setBrush(kQiblaAccent);
        p.drawPath(needle);
        // The block mark at the tip: a rounded square with a darker band across its top.
        const double s = std::max(14.0, b * 0.13);
        // The square overlaps the tip by a tenth of its side so that no gap shows. With b = 105, s
        // is 14 and the block spans -99.6 to -85.6, over the tip at -87 and still inside the inner
        // disc.
        const QRectF block(-s / 2, -head - s * 0.9, s, s);
        p.setBrush(kQiblaAccent);
        p.drawRoundedRect(block, 3, 3);
        p.setBrush(kQiblaAccent.darker(160));
        p.drawRect(QRectF(block.left(), block.top() + s * 0.22, s, s * 0.18));
        // The hub.
        p.setPen(QPen(kQiblaAccent, 3));
        p.setBrush(surface);
        // Drawn over the shared base of the needle and the tail, and 3 px wider than their half
        // width, so the seam between them is hidden.
        p.drawEllipse(QPointF(0, 0), half + 3, half + 3);
        p.restore();
    }

    double bearing_;
};

// The neutral chip with the two guidance lines.
class GuidanceChip final : public RoleSurface {
public:
    explicit GuidanceChip(double bearing, QWidget* parent = nullptr)
        : RoleSurface({.radius = kChipRadius, .fill = &RoleSurface::surface, .border = &RoleSurface::outline}, parent) {
        auto* l = cardColumn(this, QMargins(14, 12, 14, 12), 6);
        auto* first = new ToolText(QStringLiteral("البوصلة غير مدعومة على هذا الجهاز"), kChipLineSize, 600, &ToolText::muted);
        const QString how = QStringLiteral("اجعل أعلى الدائرة نحو الشمال، فالقبلة على ") + QString::number(qiblaRounded(bearing)) +
                            QStringLiteral("° مع عقارب الساعة، نحو ") + qiblaBearingName(bearing);
        auto* second = new ToolText(how, kChipSmallSize, 400, &ToolText::muted);
        // The casts give both labels one common type, which the braced list needs to be looped
        // over.
        for (QLabel* label : {static_cast<QLabel*>(first), static_cast<QLabel*>(second)}) {
            label->setAlignment(Qt::AlignCenter);
            label->setWordWrap(true);
            l->addWidget(label);
        }
        setMaximumWidth(int(kChipMaxWidth));
    }
};

}  // namespace

long qiblaRounded(double degrees) { return std::lround(degrees); }

QString qiblaBearingName(double degrees) {
    // Brings the bearing into 0 to 360 first: fmod keeps the sign of its input, so -90 stays -90
    // and becomes 270 by the addition, which names the west.
    double x = std::fmod(degrees, 360.0);
    if (x < 0) x += 360.0;
    // A tiny negative remainder plus 360 can round to exactly 360.0, which is north again.
    if (x >= 360.0) x = 0;
    // Each name covers 22.5° to either side of its direction. 136 / 45 is 3.02 and gives index 3;
    // 350 / 45 is 7.78, rounds to 8, and the mask wraps it to 0, north.
    const long index = std::lround(x / 45.0) & 7;
    return QString::fromUtf8(kNames[index]);
}

QiblaScreen::Layout QiblaScreen::layoutFor(double width, double height) {
    Layout l;
    // A row needs both enough width and a landscape shape; a square or tall area gets the column
    // even when it is wide.
    if (width >= kWideFrom && width > height) {
        l.row = true;
        // The height sets the dial's side, then the width caps it so that the information column
        // keeps at least 260 px. At 600 by 500 the height allows 360 but the width only 600 - 40 -
        // 48 - 260 = 252, still above kCompassMin.
        l.compass = std::min(std::clamp(height - kHeightMargin, kCompassMin, kCompassMax), width - 2 * kSidePadding - kQiblaGap - kInfoMin);
        // Takes what the dial leaves, within its limits: at 800 by 400 the dial is 360, 352 px
        // remain, and the column stops at 340.
        l.infoWidth = std::clamp(width - 2 * kSidePadding - kQiblaGap - l.compass, kInfoMin, kInfoMax);
        return l;
    }
    l.compass = kColumnCompass;
    return l;
}

QiblaScreen::QiblaScreen(QWidget* parent)
    : QWidget(parent), controller_(platform::tryFind<PrayerController>()), page_(new PrayerToolPage(QStringLiteral("اتجاه القبلة"), kQiblaAccent)) {
    setObjectName(QStringLiteral("qiblaScreen"));
    setLayoutDirection(Qt::RightToLeft);
    auto* outer = cardColumn(this, {});
    outer->addWidget(page_);
    // Without a controller nothing is observed and the page stays on the message. The place is
    // watched as well as the bearing, since its name appears in the text.
    if (controller_) {
        platform::ever(controller_->qibla, this, [this] { rebuild(); });
        platform::ever(controller_->location, this, [this] { rebuild(); });
    }
    rebuild();
}

QString QiblaScreen::state() const { return compass_ ? QStringLiteral("compass") : QStringLiteral("message"); }

void QiblaScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The message does not depend on the size, and rebuild() computes the layout afresh once a
    // bearing arrives.
    if (!compass_) return;
    const Layout next = layoutFor(width(), std::max(0, height() - page_->header()->sizeHint().height()));
    // In a column the layout has the same values at each size, so ordinary resizing there does not
    // recreate the widgets.
    if (next.row != layout_.row || next.compass != layout_.compass || next.infoWidth != layout_.infoWidth) rebuild();
}

void QiblaScreen::rebuild() {
    const std::optional<double> bearing = controller_ ? controller_->qibla.peek() : std::nullopt;
    // Cleared before the bearing is tested, so that state() answers "message" and resizeEvent()
    // returns early if the function leaves at the message branch.
    compass_ = nullptr;
    if (!bearing) {
        auto* message = new ToolText(QStringLiteral("تعذّر تحديد اتجاه القبلة"), 15, 500, &ToolText::muted);
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        page_->setBody(message);
        return;
    }
    // The body's size: the page less its header.
    const int headerHeight = page_->header()->sizeHint().height();
    layout_ = layoutFor(width(), std::max(0, height() - headerHeight));

    auto* area = plainScrollArea(nullptr, {.horizontal = Qt::ScrollBarAsNeeded, .clearViewport = false});
    // The second selector reaches the content widget, which is the viewport's child and so two
    // levels below the scroll area.
    area->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* content = new QWidget;
    compass_ = new CompassDial(*bearing, layout_.compass, content);

    auto* info = new QWidget;
    auto* infoColumn = cardColumn(info, {}, kInfoGap);
    auto* degrees = new ToolText(QString::number(qiblaRounded(*bearing)) + QStringLiteral("°"), kDegreesSize, 800,
                                 [](const ThemeData&) { return kQiblaAccent; });
    degrees->setObjectName(QStringLiteral("qiblaDegrees"));
    const QString name = controller_ ? controller_->location.peek().name : QString();
    auto* from = new ToolText(QStringLiteral("اتجاه القبلة من ") + name, kFromSize, 500, &ToolText::muted);
    auto* chip = new GuidanceChip(*bearing);
    // The alignment is applied to the labels and again to their places in the column: the first
    // moves the text within a label, the second the label within the column.
    const Qt::Alignment align = layout_.row ? Qt::AlignLeading : Qt::AlignHCenter;
    degrees->setAlignment(align);
    from->setAlignment(align);
    infoColumn->addWidget(degrees, 0, align);
    infoColumn->addWidget(from, 0, align);
    infoColumn->addWidget(chip, 0, align);

    if (layout_.row) {
        info->setFixedWidth(int(layout_.infoWidth));
        auto* row = cardRow(content, QMargins(int(kSidePadding), 18, int(kSidePadding), 18), int(kQiblaGap));
        row->addStretch(1);
        row->addWidget(compass_, 0, Qt::AlignVCenter);
        row->addWidget(info, 0, Qt::AlignVCenter);
        row->addStretch(1);
    } else {
        auto* column = cardColumn(content, QMargins(int(kSidePadding), 20, int(kSidePadding), 20), 24);
        // The stretches above and below share the spare height equally and so keep the dial and
        // the text in the middle.
        column->addStretch(1);
        column->addWidget(compass_, 0, Qt::AlignHCenter);
        column->addWidget(info);
        column->addStretch(1);
    }
    area->setWidget(content);
    page_->setBody(area);
}

}  // namespace app
