/*
 * Shows the sheet that asks which roots a learning session should cover, and hands back the
 * choice, or nothing if the sheet is dismissed. The content widget holds one stage at a time,
 * either a grid of tiles or a set of status chips, and custom_ decides which one buildStage()
 * makes. Tiles and the start button report through onAnswer_, which stores the selection and
 * closes the sheet. Going from one stage to the other rebuilds the stage and cross-fades pictures
 * of both, with progressT_ driving the sheet's height and the painting together.
 */
#include "app/presentation/learning_journey/widgets/learning_journey_scope.sheet.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/tap.widget.h"
#include "app/presentation/learning_journey/learning_journey.open.h"
#include "platform/navigation/nav.h"
#include "platform/views/curves.h"
#include "platform/views/svg_icon.h"
#include "platform/views/ticker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The sheet.
constexpr double kBarrierOpacity = 0.32;
// The side, top and bottom padding feed sizeHint(), placeStage() and paintEvent() alike, so the
// three methods have to keep using the same values or the pictures will not line up with the real
// stage.
constexpr int kPadSide = 16;
constexpr int kPadTop = 10;
constexpr int kPadBottom = 20;
constexpr int kTopRadius = 24;
// The header.
constexpr int kBackChipSize = 36;
constexpr int kBackChipRadius = 12;
constexpr int kBackArrowSize = 19;
constexpr int kHeaderGap = 12;
constexpr int kHeaderBottomGap = 16;
// The grid.
constexpr int kGridGap = 10;
constexpr QRgb kNewAccent = 0xFF0E9A8F;
constexpr QRgb kNewAccent2 = 0xFF0A7A71;
constexpr QRgb kReviewAccent = 0xFF4363D8;
constexpr QRgb kReviewAccent2 = 0xFF2B3F9E;
constexpr QRgb kAllAccent = 0xFF4363D8;
constexpr QRgb kCustomAccent = 0xFF8B54D6;
// The height is fixed and the text does not wrap. The icon box ends at 58 and the text starts at
// 72, while the card ends at 144, so title, 4 px gap and subtitle share 72 px.
constexpr int kHeroHeight = 150;
constexpr int kHeroRadius = 20;
constexpr int kHeroPad = 16;
constexpr int kHeroIconBox = 40;
constexpr int kHeroIconSize = 22;
constexpr int kRingDiameter = 40;
constexpr int kRingStroke = 4;
constexpr int kHeroGhostIcon = 96;
// Also fixed: the title starts at 52.5 (0.5 + 12 + 32 + 8) and the border lies at 95.5, which
// leaves 43 px for two lines and the 2 px between them.
constexpr int kMiniHeight = 96;
constexpr int kMiniRadius = 16;
constexpr int kMiniPad = 12;
constexpr int kMiniIconBox = 32;
constexpr int kMiniIconSize = 18;
constexpr int kBrowseHeight = 44;
// The custom stage.
constexpr int kChipGap = 8;
constexpr int kChipHeight = 38;
constexpr int kChipPadH = 14;
constexpr int kChipAnimMs = 180;
constexpr double kDisabledOpacity = 0.4;
constexpr QRgb kUnlearnedColor = 0xFF0E9A8F;
constexpr QRgb kReadColor = 0xFF4363D8;
constexpr QRgb kNeedsReviewColor = 0xFFE8A400;
constexpr QRgb kLearnedColor = 0xFF3CB44B;
constexpr int kStartGap = 16;
constexpr int kStartHeight = 48;
// The switch between stages.
constexpr int kFadeMs = 220;
// This is the length of the whole switch. The fade runs inside it, so kFadeMs must not exceed it,
// or the pictures would be dropped before the fade had finished.
constexpr int kHeightMs = 240;
constexpr double kSlideFraction = 0.05;

// Reads the alpha byte as well, so the constants need their leading FF to be opaque.
QColor rgb(QRgb c) { return QColor::fromRgba(c); }

QString statusLabel(LearningJourneyRootStatus s) {
    switch (s) {
    case LearningJourneyRootStatus::unlearned: return QStringLiteral("جديد");
    case LearningJourneyRootStatus::read: return QStringLiteral("مقروء");
    case LearningJourneyRootStatus::needsReview: return QStringLiteral("للمراجعة");
    case LearningJourneyRootStatus::learned: return QStringLiteral("متعلَّم");
    }
    // Reached only by a value outside the enumeration. With no default case, a compiler can warn
    // when a new status is added without a label.
    return {};
}

QColor statusColor(LearningJourneyRootStatus s) {
    switch (s) {
    case LearningJourneyRootStatus::unlearned: return rgb(kUnlearnedColor);
    case LearningJourneyRootStatus::read: return rgb(kReadColor);
    case LearningJourneyRootStatus::needsReview: return rgb(kNeedsReviewColor);
    case LearningJourneyRootStatus::learned: return rgb(kLearnedColor);
    }
    // An invalid colour, again only for a value outside the enumeration.
    return {};
}

QFont fontOf(const TextStyle& style) { return style.font(); }

// A tile, a chip: one tap target that paints itself.
class Tappable : public ActionTapWidget {
public:
    explicit Tappable(std::function<void()> onTap, QWidget* parent = nullptr) : ActionTapWidget(std::move(onTap), parent) {
        // Makes Qt repaint the widget when the pointer enters or leaves. MiniTile and BackChip
        // pick their fill from underMouse() while painting, so without this the hover fill could
        // stay stale.
        setAttribute(Qt::WA_Hover);
        onThemeChanged(this);
    }
};

// The large tile at the top of the grid. It paints everything by hand and mirrors each position by
// layoutDirection(). The ring is drawn only when a count is given; a count without a ratio gets an
// empty ring.
class HeroTile : public Tappable {
public:
    HeroTile(QColor accent, QColor accent2, QString icon, QString title, QString subtitle, std::optional<int> count,
             std::optional<double> ratio, std::function<void()> onTap)
        : Tappable(std::move(onTap)), accent_(accent), accent2_(accent2), icon_(std::move(icon)), title_(std::move(title)),
          subtitle_(std::move(subtitle)), count_(count), ratio_(ratio) {
        setFixedHeight(kHeroHeight);
        setAccessibleName(title_);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The card is smaller than the widget to leave room for the shadow, which spreads up to 2
        // px sideways and 4.8 px below the card; painting cannot go outside the widget.
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -6);
        // The soft shadow of the accent colour.
        for (int i = 4; i >= 1; --i) {
            QColor s = accent_;
            s.setAlphaF(0.06);
            p.setPen(Qt::NoPen);
            p.setBrush(s);
            p.drawRoundedRect(r.adjusted(-i * 0.5, i, i * 0.5, i * 1.2), kHeroRadius, kHeroRadius);
        }
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, accent_);
        g.setColorAt(1, accent2_);
        QPainterPath card;
        card.addRoundedRect(r, kHeroRadius, kHeroRadius);
        p.fillPath(card, g);
        p.save();
        // The ghost icon hangs 20 percent of its size, 19.2 px, over the side and the bottom of
        // the card. The clip cuts it along the rounded corner, and the restore below lifts the
        // clip again for the rest of the tile.
        p.setClipPath(card);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The faint copy of the icon in the bottom corner on the end side.
        const QRectF ghost(rtl ? r.left() - kHeroGhostIcon * 0.2 : r.right() - kHeroGhostIcon * 0.8,
                           r.bottom() - kHeroGhostIcon * 0.8, kHeroGhostIcon, kHeroGhostIcon);
        platform::SvgIcon::paint(p, appIconPath(icon_), QColor(255, 255, 255, 40), ghost);
        p.restore();
        // The icon in its framed square, at the start.
        const QRectF box(rtl ? r.right() - kHeroPad - kHeroIconBox : r.left() + kHeroPad, r.top() + kHeroPad, kHeroIconBox,
                         kHeroIconBox);
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
        p.setBrush(QColor(255, 255, 255, 46));
        p.drawRoundedRect(box, 12, 12);
        const double inset = (kHeroIconBox - kHeroIconSize) / 2.0;
        platform::SvgIcon::paint(p, appIconPath(icon_), Qt::white, box.adjusted(inset, inset, -inset, -inset));
        // The ring with the count, at the end.
        if (count_) {
            const QRectF ring(rtl ? r.left() + kHeroPad : r.right() - kHeroPad - kRingDiameter, r.top() + kHeroPad,
                              kRingDiameter, kRingDiameter);
            // A pen is centred on its path, so the arc is pulled in by half the stroke to keep the
            // whole 4 px line within the 40 px ring.
            const QRectF arc = ring.adjusted(kRingStroke / 2.0, kRingStroke / 2.0, -kRingStroke / 2.0, -kRingStroke / 2.0);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(255, 255, 255, 60), kRingStroke));
            p.drawEllipse(arc);
            const double share = std::clamp(ratio_.value_or(0.0), 0.0, 1.0);
            p.setPen(QPen(Qt::white, kRingStroke, Qt::SolidLine, Qt::RoundCap));
            // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock.
            // Starting at 90 * 16 puts the start at the top, and the negative span runs clockwise:
            // a share of 0.25 gives -1440, a quarter turn.
            p.drawArc(arc, 90 * 16, int(-share * 360 * 16));
            QFont f = fontOf(t.textTheme.labelLarge.withWeight(800));
            p.setFont(f);
            p.setPen(Qt::white);
            QTextOption o(Qt::AlignCenter);
            o.setTextDirection(Qt::LeftToRight);
            drawPageText(p, ring, QString::number(*count_), o, layoutDirection());
        }
        // The title with its star pill, and the subtitle.
        const double textTop = box.bottom() + 14;
        QFont titleFont = fontOf(t.textTheme.titleMedium.withWeight(800));
        QFont subFont = fontOf(t.textTheme.bodySmall);
        const QFontMetricsF tm(titleFont);
        const double width = r.width() - 2 * kHeroPad;
        const double pillW = 26;
        // The star pill follows directly after the title, so its 26 px and the 8 px gap are taken
        // off before eliding. With 292 px of inner width the title gets at most 258, and the pill
        // still fits inside the padding.
        const QString title = tm.elidedText(title_, Qt::ElideRight, width - pillW - 8);
        const double titleW = tm.horizontalAdvance(title);
        p.setFont(titleFont);
        p.setPen(Qt::white);
        // The rectangle is exactly as wide as the elided text, because the pill is placed against
        // its end edge rather than against the edge of the tile.
        const QRectF titleRect(rtl ? r.right() - kHeroPad - titleW : r.left() + kHeroPad, textTop, titleW, tm.height());
        drawPageText(p, titleRect, Qt::AlignVCenter | Qt::AlignLeft, title, layoutDirection());
        const QRectF pill(rtl ? titleRect.left() - 8 - pillW : titleRect.right() + 8, textTop + (tm.height() - 18) / 2, pillW,
                          18);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 56));
        p.drawRoundedRect(pill, 9, 9);
        p.setPen(Qt::white);
        p.setFont(subFont);
        drawPageText(p, pill, Qt::AlignCenter, QStringLiteral("★"), layoutDirection());
        const QFontMetricsF sm(subFont);
        p.setPen(QColor(255, 255, 255, 220));
        QTextOption so((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        so.setTextDirection(layoutDirection());
        drawPageText(p, QRectF(r.left() + kHeroPad, titleRect.bottom() + 4, width, sm.height()),
                     sm.elidedText(subtitle_, Qt::ElideRight, width), so, layoutDirection());
    }

private:
    QColor accent_, accent2_;
    QString icon_, title_, subtitle_;
    std::optional<int> count_;
    std::optional<double> ratio_;
};

// The small tile of the grid's second row. It takes its surface colours from the theme, unlike the
// hero, and uses the accent for the icon and, at 12 percent, for the square behind it.
class MiniTile : public Tappable {
public:
    MiniTile(QColor accent, QString icon, QString title, QString subtitle, std::function<void()> onTap)
        : Tappable(std::move(onTap)), accent_(accent), icon_(std::move(icon)), title_(std::move(title)),
          subtitle_(std::move(subtitle)) {
        setFixedHeight(kMiniHeight);
        setAccessibleName(title_);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel of inset centres the 1 px outline on whole pixels, which keeps it sharp and
        // inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(t.appColors.hairline, 1));
        p.setBrush(underMouse() ? t.appColors.surfaceSoft : t.colorScheme.surface);
        p.drawRoundedRect(r, kMiniRadius, kMiniRadius);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF box(rtl ? r.right() - kMiniPad - kMiniIconBox : r.left() + kMiniPad, r.top() + kMiniPad, kMiniIconBox,
                         kMiniIconBox);
        QColor faint = accent_;
        faint.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(faint);
        p.drawRoundedRect(box, 10, 10);
        const double inset = (kMiniIconBox - kMiniIconSize) / 2.0;
        platform::SvgIcon::paint(p, appIconPath(icon_), accent_, box.adjusted(inset, inset, -inset, -inset));
        const double width = r.width() - 2 * kMiniPad;
        QFont titleFont = fontOf(t.textTheme.titleSmall.withWeight(800));
        QFont subFont = fontOf(t.textTheme.bodySmall);
        const QFontMetricsF tm(titleFont), sm(subFont);
        QTextOption o((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        o.setTextDirection(layoutDirection());
        p.setFont(titleFont);
        p.setPen(t.colorScheme.onSurface);
        const double top = box.bottom() + 8;
        drawPageText(p, QRectF(r.left() + kMiniPad, top, width, tm.height()), tm.elidedText(title_, Qt::ElideRight, width), o, layoutDirection());
        p.setFont(subFont);
        p.setPen(t.appColors.textMuted);
        drawPageText(p, QRectF(r.left() + kMiniPad, top + tm.height() + 2, width, sm.height()),
                     sm.elidedText(subtitle_, Qt::ElideRight, width), o, layoutDirection());
    }

private:
    QColor accent_;
    QString icon_, title_, subtitle_;
};

// One selectable status. The constructor fixes whether it is enabled, while the selection can
// change later through setSelected(). The look depends on t_, which goes from 0 (unselected) to 1
// (selected) and blends fill, outline, text and check mark together.
class StatusChip : public Tappable {
public:
    StatusChip(QString label, std::optional<int> count, QColor color, bool selected, bool enabled, std::function<void()> onTap)
        : Tappable(std::move(onTap)), label_(std::move(label)), count_(count), color_(color), selected_(selected),
          runner_(new platform::TweenRunner(this)) {
        setEnabled(enabled);
        setFixedHeight(kChipHeight);
        setAccessibleName(label_);
        // The first state is set directly, so a chip that is created selected appears that way
        // without an animation.
        t_ = selected ? 1 : 0;
    }
    void setSelected(bool on) {
        // Without this check, a repeated call with the same state would start a needless
        // animation.
        if (on == selected_) return;
        selected_ = on;
        if (AppTheme::instance().reduceMotion.peek()) {
            t_ = on ? 1 : 0;
            update();
            return;
        }
        // The tween starts at the present t_, not at 0 or 1, so a chip tapped again halfway turns
        // back from where it is instead of jumping.
        runner_->run({t_, on ? 1.0 : 0.0, kChipAnimMs, platform::Curves::easeOut}, [this](double v) {
            t_ = v;
            update();
        });
    }
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override {
        const ThemeData& t = AppTheme::of(this);
        const QFontMetrics fm(fontOf(t.textTheme.labelLarge.withWeight(700)));
        // Room for the check mark is reserved even when it is not shown, so selecting a chip never
        // changes its width or rewraps the row. The 18 covers the 16 px mark plus the 2 px of
        // slack that paintEvent() gives the count; the 6 is the gap after the mark.
        int w = 2 * kChipPadH + fm.horizontalAdvance(label_) + 18 + 6;
        if (count_) w += 6 + fm.horizontalAdvance(QString::number(*count_));
        return {w, kChipHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled()) p.setOpacity(kDisabledOpacity);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = t.colorScheme.surface;
        // Linear blend of all four channels: k = 0 gives a, k = 1 gives b.
        const auto mix = [](QColor a, QColor b, double k) {
            return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * k, a.greenF() + (b.greenF() - a.greenF()) * k,
                                    a.blueF() + (b.blueF() - a.blueF()) * k, a.alphaF() + (b.alphaF() - a.alphaF()) * k);
        };
        fill = mix(fill, color_, t_);
        QColor outline = t.colorScheme.outlineVariant;
        outline = mix(outline, color_, t_);
        p.setPen(QPen(outline, 1));
        p.setBrush(fill);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        QFont f = fontOf(t.textTheme.labelLarge.withWeight(700));
        const QFontMetricsF fm(f);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        double x = rtl ? r.right() - kChipPadH : r.left() + kChipPadH;
        // Hands out the next slot of width w and moves x past it, starting from the start edge:
        // leftwards in a right-to-left layout, rightwards otherwise. Calls must therefore follow
        // reading order, and a call whose result is ignored simply makes a gap.
        const auto advance = [&](double w) -> QRectF {
            QRectF box(rtl ? x - w : x, r.top(), w, r.height());
            x += rtl ? -w : w;
            return box;
        };
        // At rest an unselected chip gives the mark no slot and its label starts right at the
        // padding. Once t_ passes the threshold, the label moves over by 22 px, and the mark fades
        // in through its alpha.
        if (t_ > 0.01) {
            QRectF check = advance(16);
            platform::SvgIcon::paint(p, appIconPath(QStringLiteral("check")), QColor(255, 255, 255, int(255 * t_)),
                                     QRectF(check.left(), check.center().y() - 8, 16, 16));
            advance(6);
        }
        p.setFont(f);
        p.setPen(mix(t.colorScheme.onSurface, Qt::white, t_));
        drawPageText(p, advance(fm.horizontalAdvance(label_)), Qt::AlignCenter, label_, layoutDirection());
        if (count_) {
            advance(6);
            const QString n = QString::number(*count_);
            p.setPen(mix(color_, Qt::white, t_));
            QTextOption o(Qt::AlignCenter);
            o.setTextDirection(Qt::LeftToRight);
            drawPageText(p, advance(fm.horizontalAdvance(n) + 2), n, o, layoutDirection());
        }
    }

private:
    QString label_;
    std::optional<int> count_;
    QColor color_;
    bool selected_;
    double t_ = 0;
    platform::TweenRunner* runner_;
};

// The header's way back from the custom stage to the grid; buildHeader() adds it only while
// custom_ is set.
class BackChip : public Tappable {
public:
    explicit BackChip(std::function<void()> onTap) : Tappable(std::move(onTap)) {
        setFixedSize(kBackChipSize, kBackChipSize);
        setAccessibleName(QStringLiteral("رجوع"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor border = t.colorScheme.onSurface;
        border.setAlphaF(0.08);
        p.setPen(QPen(border, 1));
        p.setBrush(underMouse() ? t.appColors.surfaceSoft : t.colorScheme.surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kBackChipRadius, kBackChipRadius);
        // Back points to the start side: right in a right-to-left layout.
        const QString icon = layoutDirection() == Qt::RightToLeft ? QStringLiteral("arrow-right") : QStringLiteral("arrow-left");
        const double inset = (kBackChipSize - kBackArrowSize) / 2.0;
        platform::SvgIcon::paint(p, appIconPath(icon), t.colorScheme.onSurface,
                                 QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }
};

// Chips wrapped onto as many lines as they need.
class ChipWrap : public QWidget {
public:
    explicit ChipWrap(QWidget* parent = nullptr) : QWidget(parent) {}
    void add(QWidget* w) {
        w->setParent(this);
        items_ << w;
    }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the same placing code that resizeEvent() uses, so the height reported to the
    // layout agrees with where the chips really go.
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    // With width 300 and chips 120, 100 and 90 wide, the first two take the line up to 228. The
    // third would end at 236 + 90 = 326, so it moves down to y = 38 + 8 = 46 and the result is 84.
    // An empty list gives 0.
    int place(int width, bool apply) const {
        int x = 0, y = 0, line = 0;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (QWidget* w : items_) {
            const QSize s = w->sizeHint();
            // The x > 0 test keeps a chip that is wider than the whole row on its current line;
            // otherwise it would leave an empty line above itself.
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += line + kChipGap;
                line = 0;
            }
            if (apply) w->setGeometry(rtl ? width - x - s.width() : x, y, s.width(), s.height());
            x += s.width() + kChipGap;
            line = std::max(line, s.height());
        }
        return y + line;
    }
    QList<QWidget*> items_;
};

}  // namespace

LearningJourneyScopeSheetContent::LearningJourneyScopeSheetContent(bool showBrowse, std::optional<QString> title,
                                                                   QStringList roots,
                                                                   std::optional<QList<ProgressLevel>> progress,
                                                                   std::function<void(LearningJourneyScopeSelection)> onAnswer,
                                                                   QWidget* parent)
    : QWidget(parent), showBrowse_(showBrowse), title_(std::move(title)), roots_(std::move(roots)),
      progress_(std::move(progress)), onAnswer_(std::move(onAnswer)), runner_(new platform::TweenRunner(this)) {
    setObjectName("learningJourneyScopeSheet");
    // Child widgets inherit this direction, and the tiles and chips read it to choose their sides.
    setLayoutDirection(Qt::RightToLeft);
    new SheetGrabber(QMargins(), this);
    stage_ = buildStage();
    stage_->setParent(this);
    onThemeChanged(this);
}

LearningJourneyScopeSheetContent::~LearningJourneyScopeSheetContent() = default;

// Counts the roots by status on the first call and keeps the result, so a later change to roots_
// or progress_ would not show unless counts_ were reset. Every listed status starts at 0, and a
// root that appears twice in roots_ is counted twice.
const QHash<LearningJourneyRootStatus, int>& LearningJourneyScopeSheetContent::counts() {
    if (!counts_) {
        QHash<LearningJourneyRootStatus, int> c;
        for (LearningJourneyRootStatus s : kLearningJourneyRootStatuses) c.insert(s, 0);
        for (const QString& r : roots_) c[rootStatusForLearningJourney(r, progress_)] += 1;
        counts_ = c;
    }
    return *counts_;
}

int LearningJourneyScopeSheetContent::selectedTotal() {
    int sum = 0;
    for (LearningJourneyRootStatus s : selected_) sum += counts().value(s);
    return sum;
}

// The custom stage has its own hint. On the grid the trimmed title, if there is one, comes first,
// followed by a general prompt when there are no counts, the number of new roots when some remain,
// or a line saying that all are done.
QString LearningJourneyScopeSheetContent::contextLine() {
    if (custom_) return QStringLiteral("اختر حالة أو أكثر ثم ابدأ");
    const QString t = title_.value_or(QString()).trimmed();
    const QString prefix = t.isEmpty() ? QString() : t + QStringLiteral(" · ");
    if (!hasCounts()) return prefix + QStringLiteral("اختر نطاق التعلّم");
    if (newCount() > 0) return prefix + QStringLiteral("بقي لك ") + arabicCount(newCount(), nouns::newRoot());
    return prefix + QStringLiteral("أتممت كل الجذور — راجعها لتثبيتها");
}

QWidget* LearningJourneyScopeSheetContent::buildHeader() {
    const ThemeData& t = AppTheme::of(this);
    auto* header = new QWidget;
    auto* row = cardRow(header, {0, 0, 0, 0}, kHeaderGap);
    if (custom_) row->addWidget(new BackChip([this] { backToGrid(); }), 0, Qt::AlignVCenter);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    QLabel* title = textLabel(custom_ ? QStringLiteral("مزيجك الخاص") : QStringLiteral("ما الذي تريد تعلّمه؟"),
                              t.textTheme.titleLarge.withWeight(800), TextTone::onSurface);
    title->setObjectName("scopeSheetTitle");
    col->addWidget(title);
    auto* line = new QLabel;
    line->setObjectName("scopeSheetContext");
    line->setFont(t.textTheme.bodyMedium.font());
    setTextTone(line, TextTone::onSurfaceVariant);
    const QString text = contextLine();
    line->setToolTip(text);
    // The 2000 px limit only cuts extremely long text. The tooltip keeps the full wording.
    line->setText(QFontMetrics(line->font()).elidedText(text, Qt::ElideRight, 2000));
    line->setMinimumWidth(0);
    // With this policy and no minimum width, a long line cannot force the header, and so the
    // sheet, to grow wider.
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    col->addWidget(line);
    row->addLayout(col, 1);
    return header;
}

QWidget* LearningJourneyScopeSheetContent::buildGrid() {
    auto* grid = new QWidget;
    auto* col = cardColumn(grid, {0, 0, 0, 0}, kGridGap);
    // Unknown progress is treated as if new roots remain, so the sheet then offers the new-only
    // hero, but without a ring.
    const bool newRemain = !hasCounts() || newCount() >= 1;
    const int total = int(roots_.size());
    QWidget* hero;
    if (newRemain) {
        std::optional<int> count;
        std::optional<double> ratio;
        if (hasCounts()) {
            count = newCount();
            // The ring shows the share still to learn, not the share done: 10 new roots out of 40
            // give 0.25. The test for total avoids a division by zero.
            ratio = total > 0 ? double(newCount()) / total : 0.0;
        }
        hero = new HeroTile(rgb(kNewAccent), rgb(kNewAccent2), QStringLiteral("sparkles"), QStringLiteral("جذور جديدة فقط"),
                            QStringLiteral("الوجهة الموصى بها — ما لم تتعلّمه بعد"), count, ratio,
                            [this] { onAnswer_(LearningJourneyScopeSelection::newOnly()); });
        hero->setObjectName("scopeNewOnlyTile");
    } else {
        hero = new HeroTile(rgb(kReviewAccent), rgb(kReviewAccent2), QStringLiteral("refresh-cw"),
                            QStringLiteral("راجع كل الجذور"), QStringLiteral("ثبّت ما تعلّمته بجولة مراجعة كاملة"), total, 1.0,
                            [this] { onAnswer_(LearningJourneyScopeSelection::all()); });
        hero->setObjectName("scopeReviewAllTile");
    }
    col->addWidget(hero);
    auto* row = new QHBoxLayout;
    row->setSpacing(kGridGap);
    // When nothing new remains, the hero already answers with all roots, so this tile is left out
    // and the custom tile takes the full row.
    if (newRemain) {
        const QString sub = hasCounts() ? QStringLiteral("تعلّم ومراجعة · ") + arabicCount(total, nouns::root())
                                        : QStringLiteral("تعلّم ومراجعة كل الجذور");
        auto* all = new MiniTile(rgb(kAllAccent), QStringLiteral("refresh-cw"), QStringLiteral("الكل"), sub,
                                 [this] { onAnswer_(LearningJourneyScopeSelection::all()); });
        all->setObjectName("scopeAllTile");
        row->addWidget(all, 1);
    }
    auto* mix = new MiniTile(rgb(kCustomAccent), QStringLiteral("sliders-horizontal"), QStringLiteral("مزيج خاص"),
                             QStringLiteral("اختر الحالات بنفسك"), [this] { openCustomStage(); });
    mix->setObjectName("scopeCustomTile");
    row->addWidget(mix, 1);
    col->addLayout(row);
    if (showBrowse_) {
        auto* browse = new QPushButton(QStringLiteral("استعراض المجموعات فقط"));
        browse->setObjectName("scopeBrowseButton");
        browse->setFixedHeight(kBrowseHeight);
        connect(browse, &QPushButton::clicked, this, [this] { onAnswer_(LearningJourneyScopeSelection::groupsOnly()); });
        col->addWidget(browse);
    }
    return grid;
}

// Builds one chip per status, in the order of kLearningJourneyRootStatuses, and the start button
// below them. A status with no roots is disabled when counts are known; without counts every chip
// can be chosen.
QWidget* LearningJourneyScopeSheetContent::buildCustomStage() {
    auto* stage = new QWidget;
    auto* col = cardColumn(stage, {0, 0, 0, 0}, 0);
    auto* wrap = new ChipWrap;
    for (LearningJourneyRootStatus s : kLearningJourneyRootStatuses) {
        const std::optional<int> count = hasCounts() ? std::optional<int>(counts().value(s)) : std::nullopt;
        const bool enabled = !hasCounts() || counts().value(s) >= 1;
        auto* chip = new StatusChip(statusLabel(s), count, statusColor(s), selected_.contains(s), enabled,
                                    [this, s] { toggleStatus(s); });
        chip->setObjectName(QStringLiteral("scopeStatusChip_") + learningJourneyRootStatusName(s));
        wrap->add(chip);
    }
    col->addWidget(wrap);
    col->addSpacing(kStartGap);
    auto* start = new QPushButton;
    start->setObjectName("scopeStartButton");
    start->setFixedHeight(kStartHeight);
    connect(start, &QPushButton::clicked, this, [this] {
        // The selection is read at the moment of the click, and an empty one is never sent as an
        // answer.
        if (!selected_.isEmpty()) onAnswer_(LearningJourneyScopeSelection::custom(selected_));
    });
    col->addWidget(start);
    // The button is passed in directly because stage_ does not yet point to the stage being built,
    // so it could not be found by name here.
    refreshStartButton(start);
    return stage;
}

// Reads custom_ to choose the parts, so the flag must be set before the call. The stage comes back
// without a parent, and the caller has to attach it.
QWidget* LearningJourneyScopeSheetContent::buildStage() {
    auto* stage = new QWidget;
    auto* col = cardColumn(stage, {0, 0, 0, 0}, 0);
    col->addWidget(buildHeader());
    col->addSpacing(kHeaderBottomGap);
    col->addWidget(custom_ ? buildCustomStage() : buildGrid());
    return stage;
}

// Flips the status in selected_, which holds the actual choice, and then brings the chip and the
// start button into line with it.
void LearningJourneyScopeSheetContent::toggleStatus(LearningJourneyRootStatus s) {
    if (selected_.contains(s)) selected_.remove(s);
    else selected_.insert(s);
    if (!stage_) return;
    // The chip is found by its object name. The cast is correct only as long as nothing but a
    // StatusChip in the stage carries a name with this prefix.
    for (auto* chip : stage_->findChildren<QWidget*>(QStringLiteral("scopeStatusChip_") + learningJourneyRootStatusName(s)))
        static_cast<StatusChip*>(chip)->setSelected(selected_.contains(s));
    refreshStartButton(stage_->findChild<QPushButton*>("scopeStartButton"));
}

// The button is enabled only with a selection, and its text follows the state. With counts it
// names the total: statuses of 5 and 7 roots chosen together give 12.
void LearningJourneyScopeSheetContent::refreshStartButton(QPushButton* start) {
    if (!start) return;
    start->setEnabled(!selected_.isEmpty());
    if (selected_.isEmpty()) start->setText(QStringLiteral("اختر حالة لتبدأ"));
    else if (hasCounts())
        start->setText(QStringLiteral("ابدأ التعلّم · ") + arabicCount(selectedTotal(), nouns::root()));
    else start->setText(QStringLiteral("ابدأ التعلّم"));
}

void LearningJourneyScopeSheetContent::openCustomStage() {
    if (custom_) return;
    custom_ = true;
    switchStage();
}

void LearningJourneyScopeSheetContent::backToGrid() {
    if (!custom_) return;
    custom_ = false;
    // Leaving the custom stage drops the choice, so opening it again starts with no chip selected.
    selected_.clear();
    switchStage();
}

// The layout is activated first so that pending changes are included. A stage with wrapped chips
// has a height that depends on the width, so its plain size hint would not be enough.
int LearningJourneyScopeSheetContent::stageHeightFor(QWidget* stage, int width) const {
    if (QLayout* l = stage->layout()) {
        l->activate();
        if (l->hasHeightForWidth()) return l->totalHeightForWidth(width);
    }
    return stage->sizeHint().height();
}

// Replaces the stage after custom_ has changed. The old one is measured and grabbed first, then
// the new one is built and measured, and finally either shown at once or faded in from a picture
// while the real widget stays hidden.
void LearningJourneyScopeSheetContent::switchStage() {
    const int width = std::max(1, this->width() - 2 * kPadSide);
    QWidget* old = stage_;
    fromHeight_ = old ? old->height() : 0;
    fromPicture_ = old ? old->grab() : QPixmap();
    // While this is null, sizeHint() and placeStage() leave the stage out, should either run
    // during the build.
    stage_ = nullptr;
    QWidget* next = buildStage();
    stage_ = next;
    // Attaching comes before measuring and grabbing, because the new stage takes its right-to-left
    // direction from this widget and would otherwise be drawn mirrored.
    next->setParent(this);
    toHeight_ = stageHeightFor(next, width);
    delete old;
    // The fade is skipped under reduced motion, while the sheet is not visible, when there is no
    // old picture, or when an existing Nav has its animations turned off.
    const bool animate = !AppTheme::instance().reduceMotion.peek() && isVisible() && !fromPicture_.isNull() &&
                         (!platform::Nav::tryInstance() || platform::Nav::tryInstance()->animationsEnabled());
    if (!animate) {
        progressT_ = 1.0;
        placeStage();
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        next->show();
        updateGeometry();
        if (QWidget* w = window()) w->updateGeometry();
        return;
    }
    // The stage has not been laid out yet, so it needs its final size before the grab, or the
    // picture would not match what appears at the end.
    next->resize(width, toHeight_);
    next->ensurePolished();
    toPicture_ = next->grab();
    // During the switch paintEvent() draws the two pictures; a visible stage would cover them.
    next->hide();
    progressT_ = 0.0;
    // The tween is linear, so progressT_ is plain elapsed time. sizeHint() and paintEvent() each
    // apply their own curves to it. Each step also announces new geometry, so that the sheet can
    // follow the changing height.
    runner_->run({0.0, 1.0, kHeightMs, platform::Curves::linear},
                 [this](double v) {
                     progressT_ = v;
                     updateGeometry();
                     placeStage();
                     update();
                 },
                 [this] {
                     progressT_ = 1.0;
                     // The pictures are released once the real stage takes over.
                     fromPicture_ = {};
                     toPicture_ = {};
                     placeStage();
                     if (stage_) stage_->show();
                     updateGeometry();
                     update();
                 });
}

// During a switch the stage part moves from fromHeight_ to toHeight_: with 300 and 200, an eased
// value of 0.5 gives 250. Otherwise the stage is measured at the inner width, which is at least
// 320 - 32 = 288 even before the widget has a size.
QSize LearningJourneyScopeSheetContent::sizeHint() const {
    const int width = std::max(320, this->width());
    int stageH = stage_ ? stageHeightFor(stage_, width - 2 * kPadSide) : 0;
    if (progressT_ < 1.0) {
        const double k = platform::Curves::easeOutQuart.transform(progressT_);
        stageH = int(std::lround(fromHeight_ + (toHeight_ - fromHeight_) * k));
    }
    return {width, kPadTop + SheetGrabber().sizeHint().height() + 12 + stageH + kPadBottom + int(GetSizes::bottomPadding())};
}

// Centres the grabber and puts the stage 12 px below it. sizeHint() and paintEvent() repeat this
// same offset, so a change here has to be made there too.
void LearningJourneyScopeSheetContent::placeStage() {
    const int grabberH = SheetGrabber().sizeHint().height();
    if (auto* grabber = findChild<SheetGrabber*>(QString(), Qt::FindDirectChildrenOnly))
        grabber->setGeometry((width() - grabber->sizeHint().width()) / 2, kPadTop, grabber->sizeHint().width(), grabberH);
    if (!stage_) return;
    // Never below 1, so a very narrow widget cannot produce a zero or negative width.
    const int w = std::max(1, width() - 2 * kPadSide);
    stage_->setGeometry(kPadSide, kPadTop + grabberH + 12, w, stageHeightFor(stage_, w));
}

void LearningJourneyScopeSheetContent::resizeEvent(QResizeEvent*) { placeStage(); }

void LearningJourneyScopeSheetContent::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    const QRectF r(rect());
    // The shape reaches 24 px below the widget, so its lower corners fall outside and only the top
    // ones look rounded.
    body.addRoundedRect(r.adjusted(0, 0, 0, kTopRadius), kTopRadius, kTopRadius);
    p.fillPath(body, t.colorScheme.surface);
    // With no switch running, the stage widget draws itself and the background is all that is
    // needed.
    if (progressT_ >= 1.0) return;
    const int grabberH = SheetGrabber().sizeHint().height();
    const QPointF origin(kPadSide, kPadTop + grabberH + 12);
    const double tMs = progressT_ * kHeightMs;
    // Turns the shared time into the shorter fade: halfway, at 120 ms, it stands at 120 / 220,
    // about 0.55, and from 220 ms on it stays at 1.
    const double fade = std::clamp(tMs / kFadeMs, 0.0, 1.0);
    const double in = platform::Curves::easeOutQuart.transform(fade);
    const double out = 1.0 - platform::Curves::easeIn.transform(fade);
    // With a width of 392 the inner width is 360 and the shift is 18 px. The old picture drifts
    // right by that much as it fades out, while the new one starts there and settles at 0.
    const double slide = kSlideFraction * (width() - 2 * kPadSide);
    // Keeps both pictures below the grabber and out of the bottom padding, since either can be
    // taller than the sheet is at that moment.
    p.setClipRect(QRectF(0, origin.y(), width(), height() - origin.y() - kPadBottom + 1));
    if (!fromPicture_.isNull()) {
        p.setOpacity(out);
        p.drawPixmap(origin + QPointF(slide * (1 - out), 0), fromPicture_);
    }
    if (!toPicture_.isNull()) {
        p.setOpacity(in);
        p.drawPixmap(origin + QPointF(slide * (1 - in), 0), toPicture_);
    }
}

// Opens the sheet and waits for it to close. The result is empty when the sheet closes without a
// value or when no choice was stored.
QCoro::Task<std::optional<LearningJourneyScopeSelection>> showLearningJourneyScopeSheet(
    std::optional<QList<ProgressLevel>> progress, QStringList roots, bool showBrowseGroupsOption, std::optional<QString> title) {
    // Shared between this coroutine and the callback inside the sheet, so the choice can still be
    // read after the content widget is gone.
    auto answer = std::make_shared<std::optional<LearningJourneyScopeSelection>>();
    auto builder = [=]() -> QWidget* {
        // The callback needs the content widget, which does not exist until its constructor
        // returns, so it gets this holder, filled in just below. The QPointer turns null when the
        // widget is destroyed, and it does not keep the widget alive.
        auto self = std::make_shared<QPointer<QWidget>>();
        // The answer is kept aside; the sheet closes with a plain flag.
        auto* content = new LearningJourneyScopeSheetContent(showBrowseGroupsOption, title, roots, progress,
                                                             [self, answer](LearningJourneyScopeSelection s) {
                                                                 *answer = s;
                                                                 if (*self) closeAppSheet(*self, true);
                                                             });
        *self = content;
        return content;
    };
    // The content paints its own background and rounded top in paintEvent().
    AppSheetOptions options = AppSheetOptions::selfDrawn(AppSheetPresentation::bottom, kBarrierOpacity);
    QCoro::Task<QVariant> shown = showAppSheet(builder, options);
    const QVariant result = co_await std::move(shown);
    // Both are checked: an invalid result means the sheet closed without the flag, and the stored
    // answer is what actually carries the choice.
    if (!result.isValid() || !*answer) co_return std::nullopt;
    std::optional<LearningJourneyScopeSelection> out = *answer;
    co_return out;
}

}  // namespace app
