/*
 * Draws a card that splits the learned words into three mastery stages, as a ring with a legend of
 * chips. Progress from LearningService goes through recount, which fills stages_, total_ and
 * countUnknown_, and then refresh, which hands them to the labels, the chips and the ring. Taps on
 * the ring or a chip meet in toggleStage, which alone changes selected_. The ring keeps no counts
 * and reads the card's members while painting, so a change to them needs a ring update. One stage
 * index serves the arcs, the hit test and the chips, so their order must agree.
 */
#include "app/presentation/progress/widgets/level_donut_card.widget.h"

#include "app/data/models/learning_level_progression.model.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/tap.widget.h"
#include "app/infrastructure/widgets/wrapped_label.widget.h"
#include "app/presentation/progress/progress_links.h"
#include "app/presentation/progress/widgets/jewel.widget.h"
#include "platform/accessibility/semantics.h"
#include "platform/registry/registry.h"
#include "platform/views/svg_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace app {

namespace {

// The card.
constexpr double kLevelDonutCardCardRadius = 20;
const QColor kNavyTop = QColor::fromRgba(0xFF1B2550);
const QColor kNavyBottom = QColor::fromRgba(0xFF0E1430);
constexpr int kPadding = 18;
constexpr double kEmblemSize = 120;
constexpr double kEmblemOpacity = 0.06;
constexpr int kRingGap = 16;
constexpr int kLevelDonutCardChipGap = 6;
// The stages.
const QColor kReading = QColor::fromRgba(0xFF7FA0FF);
const QColor kUnderstanding = QColor::fromRgba(0xFFE3BE55);
const QColor kMastery = QColor::fromRgba(0xFF5FD177);
// The ring.
constexpr double kRingArea = 136;
constexpr double kRingWidth = 15;
constexpr double kHoveredWidth = 18;
// The widest stroke decides the ring's inset: the radius is 56.5, so it reaches 56.5 + 10.5 = 67,
// just inside the 68 from centre to edge.
constexpr double kSelectedWidth = 21;
constexpr double kLevelDonutCardTrackOpacity = 0.08;
// Radians taken off each arc, half at either end; at radius 56.5 that is about 9 pixels along the
// circle.
constexpr double kGap = 0.16;
constexpr double kDimmedOpacity = 0.25;
// The hit band is wider than the painted stroke, so a pointer slightly beside an arc still finds
// its stage.
constexpr double kInnerHit = 24.48;
constexpr double kOuterHit = 84.32;
constexpr platform::CubicBezier kGrowCurve = platform::Curves::easeOutCubic;
// The legend chips.
constexpr int kChipMs = 180;
constexpr double kChipRadius = 12;
constexpr double kSelectedFill = 0.30;
constexpr double kIdleFill = 0.07;
constexpr double kIdleBorder = 0.10;
constexpr double kFocusBorder = 0.70;

constexpr double kPi = std::numbers::pi;

// Returns a at t = 0 and b at t = 1, blending alpha as well. QColor::fromRgbF expects channels
// from 0 to 1, so t should stay in that range.
QColor mix(QColor a, QColor b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

}  // namespace

QString DonutStage::countText() const { return known ? QString::number(count) : unknownCountText(); }

// Each counted entry lands in exactly one stage, so total is the sum of the three. A level of 2
// and a missing level give one understanding, one reading and a total of 2.
DonutCounts donutCountsOf(const QList<ProgressLevel>& progress) {
    DonutCounts c;
    for (const ProgressLevel& entry : progress) {
        // An entry with no root, or with a blank one, is left out of the total as well as the
        // stages.
        if (!entry.root || entry.root->trimmed().isEmpty()) continue;
        // Shown as understanding: a display mapping, the ladder itself is not touched.
        const double level = entry.level ? (*entry.level == kFamiliarLevel ? 2.0 : *entry.level) : 0.0;
        // Tested from the top down, so each branch needs only its lower bound; levels below 2,
        // including a missing level taken as 0, end up in reading.
        if (level >= 3) ++c.mastery;
        else if (level >= 2) ++c.understanding;
        else ++c.reading;
        ++c.total;
    }
    return c;
}

// Maps a point in the ring's own coordinates to a stage index. It works on the full shares and
// ignores growth_, so hits follow the finished ring even while it is still growing.
std::optional<int> donutSliceAt(QPointF pos, const std::array<DonutStage, 3>& stages, int total) {
    const QPointF v = pos - QPointF(kRingArea / 2, kRingArea / 2);
    const double d = std::hypot(v.x(), v.y());
    // The total is checked before the loop divides by it. The hole in the middle and the far
    // corners of the square count as misses.
    if (total <= 0 || d < kInnerHit || d > kOuterHit) return std::nullopt;
    // With y pointing down, atan2 runs clockwise from three o'clock; the quarter turn moves zero
    // to twelve. The upper left diagonal gives -135 + 90 = -45 degrees, and the added full turn
    // makes it 315 rather than a negative angle.
    const double angle = std::fmod(std::atan2(v.y(), v.x()) + kPi / 2 + 2 * kPi, 2 * kPi);
    double end = 0;
    for (int i = 0; i < 3; ++i) {
        // Counts of 1, 1 and 2 put the ends at 1.57, 3.14 and 6.28, so an angle of 2.0 falls in
        // stage 1. The painted gaps belong to the stages beside them.
        end += double(stages[i].count) / total * 2 * kPi;
        if (end >= angle) return i;
    }
    // Reached when rounding leaves the last end slightly below the angle, or when the counts add
    // up to less than total.
    return std::nullopt;
}

// Paints the card's state and passes the pointer back to it; the selection and hover rules stay in
// LevelDonutCard.
class DonutRing : public QWidget {
public:
    explicit DonutRing(LevelDonutCard* card) : QWidget(card), card_(card) {
        // donutSliceAt takes the centre from kRingArea, so the widget must keep exactly this size
        // for hits to match the arcs.
        setFixedSize(int(kRingArea), int(kRingArea));
        // Without tracking, Qt sends move events only while a button is held, and hovering would
        // not work.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& theme = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double s = kRingArea;
        const double r = (s - kRingWidth) / 2 - 4;
        const QRectF circle(s / 2 - r, s / 2 - r, 2 * r, 2 * r);
        p.setPen(QPen(withAlpha(Qt::white, kLevelDonutCardTrackOpacity), kRingWidth));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle);
        const int total = card_->total_;
        double start = 0;
        for (int i = 0; i < 3; ++i) {
            const DonutStage& stage = card_->stages_[i];
            const double fraction = total > 0 ? double(stage.count) / total : 0;
            // Scaling each sweep by growth_ also scales the starts that follow, so the arcs fan
            // out together from twelve o'clock.
            const double sweep = fraction * 2 * kPi * card_->growth_;
            const double length = sweep - kGap;
            // A share narrower than the gap draws no arc: 1 word of 40 sweeps 0.157, which is less
            // than 0.16.
            if (length > 0) {
                const bool selected = card_->selected_ == i;
                const bool hovered = card_->hovered_ == i;
                const double width = selected ? kSelectedWidth : hovered ? kHoveredWidth : kRingWidth;
                // Tests whether the optional holds a value, not the index inside it, so stage 0
                // dims the others like the rest do. The hovered arc stays bright.
                const bool dimmed = card_->selected_ && !selected && !hovered;
                p.setPen(QPen(withAlpha(stage.color, dimmed ? kDimmedOpacity : 1.0), width, Qt::SolidLine, Qt::RoundCap));
                // Qt counts degrees anticlockwise from three o'clock; ours run clockwise from twelve.
                const double from = start + kGap / 2;
                // drawArc takes sixteenths of a degree, and a negative span runs clockwise. The
                // first arc starts at 0.08 radians, about 4.6 degrees, which becomes 85.4 in Qt's
                // terms.
                p.drawArc(circle, int(std::lround((90 - from * 180 / kPi) * 16)), int(std::lround(-length * 180 / kPi * 16)));
            }
            // Moves on by the whole sweep, gap included and even when no arc was drawn, so the
            // boundaries stay where donutSliceAt expects them.
            start += sweep;
        }
        // The centre: the total, or the selected stage, cross-faded.
        const auto drawCentre = [&](const QString& number, const QString& caption, QColor color, double opacity) {
            p.setOpacity(opacity);
            p.setPen(color);
            p.setFont(theme.textTheme.headlineSmall.withWeight(800).font());
            drawCardText(p, QRectF(0, s / 2 - 24, s, 30), Qt::AlignCenter, number, layoutDirection());
            p.setPen(withAlpha(Qt::white, 0.7));
            p.setFont(theme.textTheme.labelSmall.withWeight(600).font());
            drawCardText(p, QRectF(0, s / 2 + 6, s, 18), Qt::AlignCenter, caption, layoutDirection());
        };
        const QColor color = card_->selected_ ? card_->stages_[*card_->selected_].color : QColor(Qt::white);
        drawCentre(card_->centreNumber(), card_->centreCaption(), color, card_->fade_);
        // The outgoing text is drawn over the new one with the remaining opacity, so the two
        // opacities sum to 1 during the fade.
        if (card_->fade_ < 1) drawCentre(previousNumber, previousCaption, previousColor, 1 - card_->fade_);
    }
    void mouseMoveEvent(QMouseEvent* e) override { card_->hoverRing(e->position()); }
    void leaveEvent(QEvent*) override { card_->hoverRing(std::nullopt); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) card_->tapRing(e->position());
    }

public:
    // What the centre showed before the last toggle; the card fills these in toggleStage, and they
    // are read only while fade_ is below 1.
    QString previousNumber, previousCaption;
    QColor previousColor = Qt::white;

private:
    LevelDonutCard* card_;
};

// Holds its own copy of a stage, which the card replaces through setStage on each refresh. A tap
// only calls back, and the selected look arrives with the refresh that follows.
class DonutLegendChip : public ActionTapWidget {
public:
    DonutLegendChip(DonutStage stage, std::function<void()> onTap, QWidget* parent)
        : ActionTapWidget(std::move(onTap), parent), stage_(std::move(stage)) {
        setAccessibleName(stage_.label);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        platform::declareSemantics(this, platform::Semantics::choice(QAccessible::Button, [this] { return selected_; }, [this] { tapped(); }));
    }
    // Called for each refresh, also when only counts changed, so the announcement and the
    // animation are kept to real changes of selection. The tween starts at the current t_, which
    // lets a quick second tap reverse it without a jump.
    void setStage(const DonutStage& stage, bool selected) {
        stage_ = stage;
        if (selected != selected_) {
            selected_ = selected;
            platform::announceStateChange(this);
            const double target = selected ? 1 : 0;
            if (AppTheme::instance().reduceMotion.peek()) t_ = target;
            else runner_.run(platform::Tween{t_, target, kChipMs, platform::Curves::easeOut}, [this](double v) {
                    t_ = v;
                    update();
                });
        }
        update();
    }
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override { return {180, 30}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& theme = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        // t_ is 0 when idle and 1 when selected, and it drives the fill, the border and the
        // count's colour together.
        p.setBrush(mix(withAlpha(Qt::white, kIdleFill), withAlpha(stage_.color, kSelectedFill), t_));
        const QColor idleBorder = withAlpha(Qt::white, hasFocus() ? kFocusBorder : kIdleBorder);
        p.setPen(QPen(mix(idleBorder, stage_.color, t_), 1));
        p.drawRoundedRect(r, kChipRadius, kChipRadius);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const double dot = 8;
        const QRectF dotRect(rtl ? r.right() - 12 - dot : r.left() + 12, r.center().y() - dot / 2, dot, dot);
        p.setPen(Qt::NoPen);
        p.setBrush(stage_.color);
        p.drawEllipse(dotRect);
        p.setFont(theme.textTheme.labelMedium.withWeight(700).font());
        p.setPen(withAlpha(Qt::white, 0.9));
        // Label and count share this box and are aligned to opposite sides. The 28 is the 12
        // inset, the 8 dot and 8 of space after it.
        const QRectF text = r.adjusted(rtl ? 12 : 28, 0, rtl ? -28 : -12, 0);
        drawCardText(p, text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), stage_.label, layoutDirection());
        p.setPen(mix(stage_.color, Qt::white, t_));
        p.setFont(theme.textTheme.labelMedium.withWeight(800).font());
        drawCardText(p, text, Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight), stage_.countText(), layoutDirection());
    }

private:
    DonutStage stage_;
    bool selected_ = false;
    double t_ = 0;
    platform::TweenRunner runner_;
};

// Builds the stages first, as the chips copy them, then the children, and reads the data last.
LevelDonutCard::LevelDonutCard(QWidget* parent) : QWidget(parent) {
    stages_ = {DonutStage{QStringLiteral("قراءة"), kReading, 0}, DonutStage{QStringLiteral("فهم"), kUnderstanding, 0},
               DonutStage{QStringLiteral("تمكّن"), kMastery, 0}};
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = cardRow(this, {kPadding, kPadding, kPadding, kPadding}, kRingGap);
    ring_ = new DonutRing(this);
    row->addWidget(ring_, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(kLevelDonutCardChipGap);
    title_ = new QLabel(this);
    title_->setProperty("tone", "onDark");
    hint_ = new WrappedLabel(this);
    hint_->setProperty("tone", "onDarkMuted");
    column->addWidget(title_);
    column->addWidget(hint_);
    for (int i = 0; i < 3; ++i) {
        // Captures i by value, because the callback runs long after the loop variable is gone.
        chips_[i] = new DonutLegendChip(stages_[i], [this, i] { toggleStage(i); }, this);
        column->addWidget(chips_[i]);
    }
    roadmap_ = new QPushButton(QStringLiteral("عرض المستويات"), this);
    roadmap_->setProperty("variant", "text");
    roadmap_->setProperty("tone", "onDark");
    roadmap_->setCursor(Qt::PointingHandCursor);
    roadmap_->setLayoutDirection(Qt::LeftToRight);  // the chevron after the text, pointing left
    connect(roadmap_, &QPushButton::clicked, this, [] { openLevelsRoadmap(); });
    column->addWidget(roadmap_, 0, Qt::AlignLeft);
    row->addLayout(column, 1);

    // The service may not be registered; the card then gets no updates and shows zero counts. Both
    // values are watched because recount reads the failure state as well as the list.
    if (auto* learning = platform::Registry::instance().tryFind<LearningService>()) {
        platform::ever(learning->progress, this, [this] { recount(); });
        platform::ever(learning->progressFailure, this, [this] { recount(); });
    }
    // Must follow the creation of the ring, labels, chips and button, since it ends in refresh,
    // which uses them without null checks.
    recount();
    onThemeChanged(this, [this] { refresh(); });
}

// Rebuilds the counts from the whole list each time, so repeated calls cannot add up. A missing
// service or an empty progress value counts as an empty list. selected_ is left alone, so a
// selection survives new data.
void LevelDonutCard::recount() {
    auto* learning = platform::Registry::instance().tryFind<LearningService>();
    const DonutCounts c =
        donutCountsOf(learning && learning->progress.peek() ? *learning->progress.peek() : QList<ProgressLevel>());
    stages_[0].count = c.reading;
    stages_[1].count = c.understanding;
    stages_[2].count = c.mastery;
    total_ = c.total;
    countUnknown_ = learning && learning->progressFailed();
    // Marks the stages so that countText shows the unknown text; otherwise a failed load would
    // read as a real zero.
    for (DonutStage& stage : stages_) stage.known = !countUnknown_;
    refresh();
}

// Pushes the current state into the child widgets and repaints. It does not read the service, so
// theme changes and selections can use it without a recount.
void LevelDonutCard::refresh() {
    title_->setText(levelTitle());
    hint_->setText(hintText());
    roadmap_->setIcon(platform::SvgIcon::icon(appIconPath(QStringLiteral("chevron-left")), QColor(0xC9, 0xD6, 0xFF), {14, 14}));
    for (int i = 0; i < 3; ++i) chips_[i]->setStage(stages_[i], selected_ == i);
    // After a failed load the spoken name carries the failure text in place of the counts, as the
    // visible hint does.
    if (countUnknown_) setAccessibleName(levelTitle() + QStringLiteral("، ") + hintText());
    else setAccessibleName(levelTitle() + QStringLiteral("، ") + arabicCount(total_, nouns::word()) + QStringLiteral(" تعلّمتها: ") +
                      QString::number(stages_[0].count) + QStringLiteral(" قراءة، ") + QString::number(stages_[1].count) +
                      QStringLiteral(" فهم، ") + QString::number(stages_[2].count) + QStringLiteral(" تمكّن"));
    ring_->update();
    update();
}

// The ring grows on the first show only; grown_ is set before either branch, so hiding and showing
// the card again does not replay it.
void LevelDonutCard::showEvent(QShowEvent*) {
    if (grown_) return;
    grown_ = true;
    if (AppTheme::instance().reduceMotion.peek()) {
        growth_ = 1;
        ring_->update();
        return;
    }
    growRunner_.run(platform::Tween{0, 1, kGrowMs, kGrowCurve}, [this](double v) {
        growth_ = v;
        ring_->update();
    });
}

QString LevelDonutCard::levelTitle() const {
    return QStringLiteral("المستوى ") + (countUnknown_ ? unknownCountText() : LearningLevelProgression::getProgressInfo(total_).name);
}

QString LevelDonutCard::hintText() const {
    if (countUnknown_) return progressLoadFailedText();
    return total_ > 0 ? QStringLiteral("المس الحلقة لتستكشف مراحل الإتقان") : QStringLiteral("ابدأ التعلّم لتنمو الحلقة");
}

// A failed load takes priority over the selection, so no stage count is shown as if it were known.
QString LevelDonutCard::centreNumber() const {
    if (countUnknown_) return unknownCountText();
    return QString::number(selected_ ? stages_[*selected_].count : total_);
}

QString LevelDonutCard::centreCaption() const {
    return selected_ ? stages_[*selected_].label : QStringLiteral("كلمة تعلّمتها");
}

QWidget* LevelDonutCard::ring() const { return ring_; }

QList<QWidget*> LevelDonutCard::legendChips() const {
    return {chips_[0], chips_[1], chips_[2]};
}

// Selects a stage, or clears the selection if that stage is already selected, and starts the
// centre's cross-fade.
void LevelDonutCard::toggleStage(int index) {
    // Taken before selected_ changes, because centreNumber and centreCaption read it. With 12
    // words and 5 in reading, a first tap on reading stores 12 here and fades to 5.
    ring_->previousNumber = centreNumber();
    ring_->previousCaption = centreCaption();
    ring_->previousColor = selected_ ? stages_[*selected_].color : QColor(Qt::white);
    if (selected_ == index) selected_.reset();
    else selected_ = index;
    if (AppTheme::instance().reduceMotion.peek()) {
        fade_ = 1;
    } else {
        fade_ = 0;
        fadeRunner_.run(platform::Tween{0, 1, kFadeMs, platform::Curves::easeOut}, [this](double v) {
            fade_ = v;
            ring_->update();
        });
    }
    // Needed at once and not just on the animation's ticks, since the chips learn of the new
    // selection only here.
    refresh();
}

// A hit toggles its stage. A miss inside the ring's square, such as the centre, clears the
// selection if there is one.
void LevelDonutCard::tapRing(QPointF pos) {
    const std::optional<int> hit = donutSliceAt(pos, stages_, total_);
    if (!hit) {
        if (!selected_) return;
        // The index is passed by value, so toggleStage can still compare it after it resets
        // selected_.
        toggleStage(*selected_);
        return;
    }
    toggleStage(*hit);
}

// Receives no position when the pointer leaves the ring, which clears the hover like a miss does.
void LevelDonutCard::hoverRing(std::optional<QPointF> pos) {
    const std::optional<int> hit = pos ? donutSliceAt(*pos, stages_, total_) : std::nullopt;
    // Move events come far more often than the stage changes, so this avoids a repaint for each of
    // them.
    if (hit == hovered_) return;
    hovered_ = hit;
    ring_->setCursor(hovered_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    ring_->update();
}

void LevelDonutCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(panel, kLevelDonutCardCardRadius, kLevelDonutCardCardRadius);
    QLinearGradient bg(panel.topLeft(), panel.bottomRight());
    bg.setColorAt(0, kNavyTop);
    bg.setColorAt(1, kNavyBottom);
    p.fillPath(clip, bg);
    // The emblem hangs 24 past the start side and 28 below the panel, and the clip cuts it along
    // the rounded corner.
    p.setClipPath(clip);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The lower start corner.
    const QRectF emblem(rtl ? panel.right() - kEmblemSize + 24 : panel.left() - 24, panel.bottom() - kEmblemSize + 28,
                        kEmblemSize, kEmblemSize);
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("sparkles")), withAlpha(Qt::white, kEmblemOpacity), emblem);
}

}  // namespace app
