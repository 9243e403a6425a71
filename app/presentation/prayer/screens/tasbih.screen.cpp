/*
 * A counter for repeated phrases with two modes: free counting, which goes up in rounds of kRound
 * and is saved, and a chosen preset, which counts down from its goal to zero. The screen holds the
 * state; the ring and the tiles are painted faces that read it back whenever they paint. A tap
 * changes the numbers, then sync() passes them to the labels, tiles and ring, and after that the
 * free counts are saved or a finished preset is celebrated. rebuild() replaces the body's widgets
 * when the layout changes and ends in sync(), so the state outlives them.
 */
#include "app/presentation/prayer/screens/tasbih.screen.h"

#include "app/data/services/tasbih.service.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/services/haptics.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/prayer/widgets/prayer_tool_parts.h"
#include "app/presentation/prayer/widgets/prayer_widgets.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "platform/views/ticker.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/page_text.h"

#include <QConicalGradient>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace app {

namespace {

// Colours.
const QColor kTasbihAccent(0xFF7B6FC4);
const QColor kTasbihAccentEnd(0xFF55489C);
// The pulse.
constexpr double kPulseDepth = 0.12;
// The ring.
constexpr double kTasbihRingInset = 13;
constexpr double kTasbihRingStroke = 10;
constexpr double kTasbihTrackAlpha = 0.08;
constexpr double kFocusRingAlpha = 0.45;
constexpr double kCountSize = 56;
constexpr double kLabelSize = 13;
// Layout.
constexpr double kTasbihWideFrom = 600;
constexpr double kRingMargin = 140;
constexpr double kRingMin = 200;
constexpr double kRingMax = 320;
constexpr double kSide = 40;
constexpr double kTasbihGap = 48;
constexpr double kPresetMin = 240;
constexpr double kPresetMax = 360;
constexpr double kColumnRing = 234;
constexpr int kInnerGap = 24;
constexpr double kColumnMaxWidth = 480;
// Stats.
constexpr double kStatValueSize = 20;
constexpr double kStatLabelSize = 12;
constexpr int kDividerHeight = 32;
// Preset tiles.
constexpr int kTileHeight = 56;
constexpr double kTileRadius = 14;
constexpr double kTileTextSize = 15;
constexpr double kSelectedFillAlpha = 0.14;
constexpr double kHoverFillAlpha = 0.06;
constexpr int kTileGap = 10;

// The colour of the number and of a finished label; once a preset is done they take the theme's
// success colour.
QColor accentOf(bool done, const ThemeData& t) { return done ? t.appColors.success : kTasbihAccent; }

// The painted ring with the number and its label; it takes no input itself (its tap target does).
class RingFace final : public QWidget {
public:
    RingFace(const TasbihScreen* screen, const PrayerTapTarget* target, QWidget* parent)
        : QWidget(parent), screen_(screen), target_(target) {
        // Lets clicks pass through to the tap target underneath, which this face covers
        // completely.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        const bool done = screen_->isDone();
        const QColor start = done ? t.appColors.success : kTasbihAccent;
        const QColor end = done ? t.appColors.success : kTasbihAccentEnd;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(width() / 2.0, height() / 2.0);
        // The pulse scales the ring and its contents about the centre.
        const double s = screen_->pulseScale();
        // Scaling works from the origin, so the centre is moved there and back; without the two
        // shifts the ring would shrink towards the top left corner.
        p.translate(c);
        p.scale(s, s);
        p.translate(-c);
        // For a side of 234 the centre is at 117 and r is 104. The 10 px stroke then ends at 109,
        // and the focus circle at radius 115 keeps clear of it.
        const double r = c.x() - kTasbihRingInset;
        if (target_->focused()) {
            p.setPen(QPen(withAlphaF(kTasbihAccent, kFocusRingAlpha), 2));
            p.drawEllipse(c, c.x() - 2, c.y() - 2);
        }
        const QRectF circle(c.x() - r, c.y() - r, 2 * r, 2 * r);
        p.setPen(QPen(withAlphaF(t.colorScheme.onSurface, kTasbihTrackAlpha), kTasbihRingStroke));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle);
        // Clamped because the value becomes an angle below, and a count outside its range would
        // sweep more than one turn or the wrong way.
        const double progress = std::clamp(screen_->progress(), 0.0, 1.0);
        if (progress > 0) {
            // The gradient starts at 12 o'clock and runs counter-clockwise while the arc runs
            // clockwise, so position 1 lies where the arc begins. That is why the start colour
            // sits at 1 and the end colour at 0.
            QConicalGradient g(c, 90);  // Qt sweeps the other way: stops reversed
            g.setColorAt(0, end);
            g.setColorAt(1, start);
            p.setPen(QPen(QBrush(g), kTasbihRingStroke, Qt::SolidLine, Qt::RoundCap));
            // drawArc counts in sixteenths of a degree, and a negative span goes clockwise from
            // the top. 10 of 33 is 0.303 of 5760, so the span is -1745. A full ring is drawn as an
            // ellipse, which has no rounded ends.
            if (progress >= 1) p.drawEllipse(circle);
            else p.drawArc(circle, 90 * 16, -int(std::round(progress * 360 * 16)));
        }
        p.setPen(accentOf(done, t));
        // The number shrinks with a ring smaller than 234 but does not grow with a larger one: 200
        // gives about 47.9, 320 still 56.
        p.setFont(toolFont(this, kCountSize * std::min(1.0, width() / 234.0), 900));
        drawTabularText(p, QString::number(screen_->count()), QRectF(0, c.y() - 44, width(), 64), Qt::AlignHCenter);
        p.setPen(done ? accentOf(true, t) : t.appColors.textMuted);
        p.setFont(toolFont(this, kLabelSize, done ? 700 : 500));
        drawPageText(p, QRectF(kTasbihRingInset * 2, c.y() + 24, width() - kTasbihRingInset * 4, 22), Qt::AlignCenter, screen_->ringLabel(), layoutDirection());
    }

private:
    const TasbihScreen* screen_;
    const PrayerTapTarget* target_;
};

// One preset: its text at the start and its goal with "×" at the end; its look blends over
// 180 ms as it is selected, hovered or focused.
class TileFace final : public QWidget {
public:
    TileFace(const TasbihScreen* screen, const PrayerTapTarget* target, int index, QWidget* parent)
        : QWidget(parent), screen_(screen), target_(target), index_(index), runner_(new platform::TweenRunner(this)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // A theme change sets the new colours at once; only changes of selection, hover and focus
        // are blended.
        onThemeChanged(this, [this] { restyle(false); });
        restyle(false);
    }
    void restyle(bool animate = true) {
        const Look target = lookNow();
        // An unchanged look still needs a repaint, because the text's colour and weight are read
        // from the screen in paintEvent(). A blend already on its way to this look runs on.
        if (target == to_) return update();
        // Taken before to_ and blend_ change, since blended() reads both. A tile interrupted
        // halfway continues from the look it has now and does not jump.
        from_ = blended();
        to_ = target;
        // blend_ is set to 1 and the runner stopped, so that an earlier blend cannot overwrite the
        // final look.
        if (!animate || AppTheme::instance().reduceMotion.peek()) {
            blend_ = 1;
            runner_->stop();
            return update();
        }
        blend_ = 0;
        runner_->run(platform::Tween{0, 1, TasbihScreen::kPulseMs, platform::Curves::easeOut}, [this](double v) {
            blend_ = v;
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        const bool selected = screen_->selected() == index_;
        const Look look = blended();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The one pixel left on each side holds the outer half of the 2 px focus border, which
        // would be cut off at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(look.border, look.borderWidth));
        p.setBrush(look.fill);
        p.drawRoundedRect(r, kTileRadius, kTileRadius);
        const TasbihScreen::Preset& preset = TasbihScreen::kPresets[size_t(index_)];
        p.setPen(selected ? kTasbihAccent : t.colorScheme.onSurface);
        p.setFont(toolFont(this, kTileTextSize, selected ? 700 : 500));
        const QRectF text = r.adjusted(16, 0, -16, 0);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Start and end are turned into left and right by hand: in a right-to-left layout the text
        // sits on the right and the goal on the left.
        drawPageText(p, text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), QString::fromUtf8(preset.text), layoutDirection());
        p.setPen(selected ? kTasbihAccent : t.appColors.textMuted);
        p.setFont(toolFont(this, kTileTextSize - 1, 700));
        drawPageText(p, text, Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight),
                     QString::number(preset.goal) + QStringLiteral("×"), layoutDirection());
    }

private:
    struct Look {
        QColor fill, border;
        double borderWidth = 1;
        // Compares the colours and the width, which is how restyle() tells whether there is
        // anything to blend.
        bool operator==(const Look&) const = default;
    };
    Look lookNow() const {
        const ThemeData& t = AppTheme::of(this);
        const bool selected = screen_->selected() == index_;
        Look l{t.colorScheme.surface, selected ? withAlphaF(kTasbihAccent, 0.5) : t.colorScheme.outline, 1};
        if (selected) l.fill = withAlphaF(kTasbihAccent, kSelectedFillAlpha);
        else if (target_->hovered()) l.fill = withAlphaF(kTasbihAccent, kHoverFillAlpha);
        if (target_->focused()) l.border = kTasbihAccent, l.borderWidth = 2;
        return l;
    }
    Look blended() const {
        // At 1 the target is returned as it is, without interpolation. Halfway from an unfocused
        // to a focused tile the border is 1 + (2 - 1) * 0.5 = 1.5 wide.
        if (blend_ >= 1) return to_;
        return {lerpColor(from_.fill, to_.fill, blend_), lerpColor(from_.border, to_.border, blend_),
                from_.borderWidth + (to_.borderWidth - from_.borderWidth) * blend_};
    }

    const TasbihScreen* screen_;
    const PrayerTapTarget* target_;
    int index_;
    platform::TweenRunner* runner_;
    Look from_, to_;
    double blend_ = 1;
};

// A painted child filling its target.
void fill(QWidget* target, QWidget* face) {
    auto* l = cardColumn(target, {});
    l->addWidget(face);
}

}  // namespace

// The position in this table is the preset's identity: selected_, the tiles and _selectDhikr() use
// it as an index. The goals have to be above zero, as a preset with nothing remaining ignores
// taps.
const std::array<TasbihScreen::Preset, 4> TasbihScreen::kPresets{{
    {"سبحان الله", 33},
    {"الحمد لله", 33},
    {"الله أكبر", 33},
    {"لا إله إلا الله", 100},
}};

TasbihScreen::Layout TasbihScreen::layoutFor(double width, double height) {
    Layout l;
    if (width >= kTasbihWideFrom && width > height) {
        l.row = true;
        // The height sets the ring, then the width caps it so that the presets keep 240 px. At 600
        // by 500 the height allows 320 but the width only 600 - 40 - 48 - 240 = 272. kSide is the
        // sum of both side margins; rebuild() gives half to each side.
        l.ring = std::min(std::clamp(height - kRingMargin, kRingMin, kRingMax), width - kSide - kTasbihGap - kPresetMin);
        l.presetWidth = std::clamp(width - kSide - kTasbihGap - l.ring, kPresetMin, kPresetMax);
        return l;
    }
    l.ring = kColumnRing;
    return l;
}

TasbihScreen::TasbihScreen(QWidget* parent) : QWidget(parent), counts_(platform::tryFind<TasbihService>()) {
    setObjectName(QStringLiteral("tasbihScreen"));
    setLayoutDirection(Qt::RightToLeft);
    // The stored counts are read before rebuild() below, whose sync() shows them. Without the
    // service the counter still works but keeps its numbers in memory only.
    if (counts_) {
        const TasbihService::Counts stored = counts_->load(kRound);
        freeCount_ = stored.count;
        freeRounds_ = stored.rounds;
    }
    auto* reset = new QPushButton(QStringLiteral("إعادة"));
    reset->setFlat(true);
    reset->setCursor(Qt::PointingHandCursor);
    // The colour is kTasbihAccent written out for the style sheet; change the two together.
    reset->setStyleSheet(QStringLiteral("QPushButton { color: #7B6FC4; font-weight: 700; border: none; padding: 0; background: transparent; }"));
    connect(reset, &QPushButton::clicked, this, [this] { _reset(); });
    resetButton_ = reset;
    page_ = new PrayerToolPage(QStringLiteral("المسبحة الرقمية"), kTasbihAccent, reset);
    auto* outer = cardColumn(this, {});
    outer->addWidget(page_);
    auto* pulse = new platform::Ticker(this);
    // pulse() and pulseScale() find the ticker by this name, so the three strings have to agree.
    pulse->setObjectName(QStringLiteral("tasbihPulse"));
    connect(pulse, &platform::Ticker::tick, this, [this, pulse](qint64 elapsed) {
        // Stops before the repaint is requested: pulseScale() answers 1.0 for an inactive ticker,
        // so the last frame returns the ring to its full size.
        if (elapsed >= kPulseMs) pulse->stop();
        if (ring_) ring_->update();
        for (QWidget* w : ring_ ? ring_->findChildren<QWidget*>() : QList<QWidget*>{}) w->update();
    });
    rebuild();
}

TasbihScreen::~TasbihScreen() = default;

int TasbihScreen::goal() const { return isFree() ? kRound : presetGoal_; }
int TasbihScreen::count() const { return isFree() ? freeCount_ : remaining_; }

// Free counting fills the ring towards kRound and starts again with each round. A preset fills it
// by what is done: a goal of 33 with 23 remaining gives 10 / 33. The test for a positive goal
// avoids a division by zero.
double TasbihScreen::progress() const {
    if (isFree()) return double(freeCount_) / kRound;
    return presetGoal_ > 0 ? double(presetGoal_ - remaining_) / presetGoal_ : 0.0;
}

QString TasbihScreen::ringLabel() const {
    // Has to come before the last return, which uses selected_ as an index and so needs a chosen
    // preset.
    if (isFree()) return QStringLiteral("اضغط للتسبيح");
    if (isDone()) return QStringLiteral("أتممت الذكر ✓");
    return QString::fromUtf8(kPresets[size_t(selected_)].text);
}

double TasbihScreen::pulseScale() const {
    auto* ticker = findChild<platform::Ticker*>(QStringLiteral("tasbihPulse"));
    if (!ticker || !ticker->isActive()) return 1.0;
    const double t = std::clamp(double(ticker->elapsed()) / double(kPulseMs), 0.0, 1.0);
    // Half a sine wave: full size at both ends and 1 - 0.12 = 0.88 in the middle.
    return 1.0 - kPulseDepth * std::sin(std::numbers::pi * t);
}

void TasbihScreen::pulse() {
    if (auto* ticker = findChild<platform::Ticker*>(QStringLiteral("tasbihPulse"))) {
        // Stopped first so that a tap during a running pulse begins it again from full size.
        ticker->stop();
        ticker->start();
    }
}

void TasbihScreen::_tap() {
    // A finished preset ignores taps, with no vibration or pulse, until it is reset or another
    // choice is made; this also keeps remaining_ from going below zero.
    if (!isFree() && remaining_ == 0) return;
    Haptics::selectionClick();
    pulse();
    if (!isFree()) {
        remaining_ -= 1;
    } else if (freeCount_ + 1 < kRound) {
        freeCount_ += 1;
    } else {
        // The tap that would bring the count to kRound adds a round and sets the count to 0, so
        // kRound itself is not shown as a count.
        freeRounds_ += 1;
        freeCount_ = 0;
    }
    sync();
    // Only free counts are saved. In a preset the celebration comes on the tap that reaches zero,
    // and the check at the top keeps later taps from repeating it.
    if (isFree()) persist();
    else if (remaining_ == 0) celebrate();
}

void TasbihScreen::_selectDhikr(int index) {
    if (index < 0 || index >= int(kPresets.size())) return;
    Haptics::selectionClick();
    pulse();
    // Choosing the selected preset again returns to free counting. freeCount_ and freeRounds_ are
    // not touched by a preset, so counting goes on where it was left. Any other choice starts at
    // its full goal.
    if (index == selected_) {
        selected_ = -1;
    } else {
        selected_ = index;
        presetGoal_ = remaining_ = kPresets[size_t(index)].goal;
    }
    sync();
    // Moves focus from the tile to the ring, so that the keyboard acts on the counter next and
    // does not toggle the preset again.
    if (ring_) ring_->setFocus(Qt::OtherFocusReason);
}

// Acts on the current mode alone. In free counting both count and rounds go to zero and are saved;
// a preset returns to its goal and stays selected, with the free counts left as they are.
void TasbihScreen::_reset() {
    if (isFree()) {
        freeCount_ = freeRounds_ = 0;
        persist();
    } else {
        remaining_ = presetGoal_;
    }
    sync();
}

void TasbihScreen::persist() {
    // Not awaited: a failed write leaves the counts in memory.
    if (counts_) counts_->save({freeCount_, freeRounds_});
}

void TasbihScreen::celebrate() {
    // The delayed vibrations are tied to this object, so deleting it drops those still waiting
    // from an earlier celebration and two sequences do not mix. As a child of the screen it also
    // ends with it.
    delete celebration_;
    celebration_ = new QObject(this);
    QObject* context = celebration_;
    Haptics::mediumImpact();
    auto& clock = platform::Clock::current();
    // One medium impact now, a heavy one after kCelebrateGapMs and another after twice that time;
    // the second delay starts only when the first has run out.
    clock.singleShot(kCelebrateGapMs, context, [context] {
        Haptics::heavyImpact();
        platform::Clock::current().singleShot(kCelebrateGapMs, context, [] { Haptics::heavyImpact(); });
    });
}

void TasbihScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const Layout next = layoutFor(width(), std::max(0, height() - page_->header()->sizeHint().height()));
    // built_ stays false after a build at zero width, so the next resize builds again even if the
    // layout's numbers come out equal.
    if (!built_ || next.row != layout_.row || next.ring != layout_.ring || next.presetWidth != layout_.presetWidth) rebuild();
}

void TasbihScreen::rebuild() {
    // Read before ring_ is replaced, and given to the new ring at the end, once it is part of the
    // page. Otherwise a resize would take the keyboard away from the counter.
    const bool hadFocus = ring_ && ring_->hasFocus();
    layout_ = layoutFor(width(), std::max(0, height() - page_->header()->sizeHint().height()));
    built_ = width() > 0;
    // These lists refer to widgets of the previous body; they are emptied before the new ones are
    // added, and sync() depends on their order and size.
    tiles_.clear();
    tileFaces_.clear();
    stats_.clear();

    auto* area = plainScrollArea(nullptr, {.horizontal = Qt::ScrollBarAsNeeded, .clearViewport = false});
    area->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* content = new QWidget;

    PrayerTapTarget::Options ringOptions;
    ringOptions.onTap = [this] { _tap(); };
    ringOptions.autofocus = true;
    ringOptions.handlesTap = true;
    ring_ = new PrayerTapTarget(ringOptions, {});
    ring_->setObjectName(QStringLiteral("tasbih ring"));
    ring_->setAccessibleName(QStringLiteral("المسبحة"));
    ring_->setFixedSize(int(layout_.ring), int(layout_.ring));
    fill(ring_, new RingFace(this, ring_, ring_));

    // The stats: the goal, a divider, then rounds or what is left.
    auto* stats = new QWidget;
    auto* statsRow = cardRow(stats, {}, 20);
    auto stat = [this](const QString& label) {
        auto* box = new QWidget;
        auto* col = cardColumn(box, {}, 2);
        auto* value = new ToolText(QString(), kStatValueSize, 700);
        value->setAlignment(Qt::AlignCenter);
        auto* caption = new ToolText(label, kStatLabelSize, 500, &ToolText::muted);
        caption->setAlignment(Qt::AlignCenter);
        col->addWidget(value);
        col->addWidget(caption);
        // Two calls append value, caption, value, caption. sync() addresses them by position, so
        // the goal has to be created before the second figure.
        stats_ << value << caption;
        return box;
    };
    auto* divider = new QWidget;
    divider->setFixedSize(1, kDividerHeight);
    divider->setStyleSheet(QStringLiteral("background: rgba(128,128,128,0.35);"));
    statsRow->addStretch(1);
    statsRow->addWidget(stat(QStringLiteral("الهدف")));
    statsRow->addWidget(divider, 0, Qt::AlignVCenter);
    // The caption is left empty because it depends on the mode; sync() fills it in.
    statsRow->addWidget(stat(QString()));
    statsRow->addStretch(1);

    auto* presets = new QWidget;
    auto* presetColumn = cardColumn(presets, {}, kTileGap);
    for (int i = 0; i < int(kPresets.size()); ++i) {
        PrayerTapTarget::Options o;
        o.onTap = [this, i] { _selectDhikr(i); };
        o.handlesTap = true;
        o.autofocus = false;
        o.selected = selected_ == i;
        // The tile's callback needs the face, and the face needs the finished tile. The shared
        // pointer is therefore captured empty and set after both exist; a callback that comes
        // earlier, or after the face is gone, finds null and does nothing.
        auto face = std::make_shared<QPointer<TileFace>>();
        auto* tile = new PrayerTapTarget(o, [face](bool, bool) {
            if (*face) (*face)->restyle();
        });
        tile->setAccessibleName(QString::fromUtf8(kPresets[size_t(i)].text));
        tile->setFixedHeight(kTileHeight);
        *face = new TileFace(this, tile, i, tile);
        fill(tile, *face);
        tileFaces_ << face->data();
        presetColumn->addWidget(tile);
        tiles_ << tile;
    }

    if (layout_.row) {
        presets->setFixedWidth(int(layout_.presetWidth));
        auto* row = cardRow(content, QMargins(int(kSide / 2), 20, int(kSide / 2), 20), int(kTasbihGap));
        auto* left = new QWidget;
        auto* leftColumn = cardColumn(left, {}, kInnerGap);
        leftColumn->addWidget(ring_, 0, Qt::AlignHCenter);
        leftColumn->addWidget(stats);
        row->addStretch(1);
        row->addWidget(left, 0, Qt::AlignVCenter);
        row->addWidget(presets, 0, Qt::AlignVCenter);
        row->addStretch(1);
    } else {
        auto* column = new QWidget;
        auto* col = cardColumn(column, QMargins(20, 20, 20, 20), kInnerGap);
        col->addWidget(ring_, 0, Qt::AlignHCenter);
        col->addWidget(stats);
        col->addWidget(presets);
        col->addStretch(1);
        auto* outer = cardColumn(content, {});
        // On a compact window the column takes the full width; on wider ones it is limited to 480
        // px.
        const bool compact = WindowClasses::fromConstraints(width()) == WindowClass::compact;
        outer->addWidget(compact ? column : new WidthLimiter(column, kColumnMaxWidth));
    }
    area->setWidget(content);
    page_->setBody(area);
    // The labels have no numbers until this call, and the second caption has no text.
    sync();
    if (hadFocus) ring_->setFocus(Qt::OtherFocusReason);
}

void TasbihScreen::sync() {
    // Positions 0 and 2 are the values and 3 is the second caption; 1, the goal's caption, does
    // not change. The second figure is the number of rounds in free counting and what is left in a
    // preset.
    if (stats_.size() == 4) {
        static_cast<QLabel*>(stats_[0])->setText(QString::number(goal()));
        static_cast<QLabel*>(stats_[2])->setText(QString::number(isFree() ? freeRounds_ : remaining_));
        static_cast<QLabel*>(stats_[3])->setText(isFree() ? QStringLiteral("الجولات") : QStringLiteral("المتبقّي"));
    }
    for (int i = 0; i < tiles_.size(); ++i) {
        tiles_[i]->setSelected(selected_ == i);
        // restyle() blends to the new look if the selection changed, and otherwise only repaints.
        if (i < tileFaces_.size() && tileFaces_[i]) static_cast<TileFace*>(tileFaces_[i].data())->restyle();
    }
    if (ring_) {
        // The ring's face keeps no copy of the count and reads it from the screen as it paints, so
        // a repaint is enough to show the new number.
        ring_->update();
        for (QWidget* w : ring_->findChildren<QWidget*>()) w->update();
    }
}

}  // namespace app
