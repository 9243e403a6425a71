/*
 * Draws the floating recitation bar of the reader: a play circle between two slots whose controls
 * depend on the audio state, plus a chip that leads back to the recited verse. Changes in the
 * audio service run refresh(), which gives each slot a keyed content; a changed slot cross-fades
 * and calls relayout(). That measures the row, lets morphTo() animate the glass towards the new
 * size, then arranges glass and chip. When mounted over the chrome, place() sets the geometry from
 * the chrome's shown fraction. The placing_ flag and the keys keep these steps from running into
 * each other.
 */
#include "app/presentation/mushaf/player/mushaf_player_pill.widget.h"

#include "app/data/services/mushaf_audio.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/glass.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/painted_button.widget.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_audio_highlight.controller.h"
#include "app/presentation/mushaf/player/mushaf_player_options.sheet.h"
#include "app/presentation/mushaf/player/mushaf_reciter.sheet.h"
#include "app/presentation/mushaf/widgets/mushaf_chrome.overlay.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/registry/rx.h"
#include "platform/views/curves.h"
#include "platform/views/svg_icon.h"
#include "platform/views/ticker.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

namespace app {

namespace {

// The pill
constexpr double kPillRadius = 18;
// Also part of restingHeight(), so a change here moves whatever keeps room for the pill: 40 + 4 +
// 4 = 48.
constexpr QMargins kPillPadding{4, 4, 4, 4};
constexpr qint64 kMorphMs = 250;
// The slots
constexpr qint64 kSwitchMs = 200;
// The scale at zero opacity; it rises linearly with the opacity, so a half-faded picture is drawn
// at 0.92 + 0.08 * 0.5 = 0.96.
constexpr double kSwitchScaleFrom = 0.92;
constexpr int kButtonBox = 40;
constexpr int kButtonIcon = 24;
constexpr int kEndGap = 2;
constexpr int kCompactGap = 4;
constexpr double kHoverAlpha = 0.08;
constexpr double kPressAlpha = 0.14;
// The play circle
constexpr int kCircle = 40;
constexpr int kCircleContent = 22;
constexpr double kRingStroke = 2;
constexpr double kRingInset = 2;
constexpr qint64 kRingTurnMs = 1000;
// The speed chip
constexpr int kMushafPlayerPillChipHeight = 32;
constexpr double kChipRadius = 8;
constexpr double kChipOutlineAlpha = 0.35;
constexpr int kMushafPlayerPillChipPadding = 10;
constexpr double kChipText = 13;
// The reciter button
constexpr int kReciterMaxText = 190;
constexpr int kReciterPadding = 8;
constexpr int kReciterChevron = 18;
constexpr int kReciterChevronGap = 4;
constexpr double kReciterText = 14;
// The resume chip
constexpr double kResumeRadius = 20;
constexpr QMargins kResumePadding{14, 8, 14, 8};
constexpr int kResumeIcon = 18;
constexpr int kResumeIconGap = 6;
constexpr double kResumeText = 13.5;
constexpr int kResumeGap = 8;

// Haptics have no native side on the desktop: the selection click is kept as a call.
void mushafPlayerPillSelectionHaptic() {}

// The font takes whole pixels, so the size is rounded: 13.5 becomes 14. Measuring and painting
// must both go through here with the same size and weight, or labels would be cut or sit off
// centre.
QFont textFont(const QWidget* w, double size, int weight) {
    QFont f = AppTheme::of(w).font();
    f.setPixelSize(int(std::lround(size)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// Loading, seeking and paused count as active too, so the expanded controls stay while a chapter
// loads. An error collapses the pill just as idle does.
bool isActiveState(MushafAudioState s) { return s != MushafAudioState::idle && s != MushafAudioState::error; }

// A pressed button gets the stronger wash even when hovered as well. Keyboard focus looks like
// hover, and a disabled button gets no wash at all.
void paintWash(QPainter& p, const QAbstractButton* b, const QPainterPath& shape, const QColor& ink) {
    if (!b->isEnabled() || !(b->isDown() || b->underMouse() || b->hasFocus())) return;
    p.fillPath(shape, withAlpha(ink, b->isDown() ? kPressAlpha : kHoverAlpha));
}

}  // namespace

namespace player_pill {

// A 40 by 40 icon button whose outline icon may mirror in right-to-left layout.
KitButton* iconButton(const QString& name, QString icon, const QString& tooltip, bool mirrors, KitButton::ColorOf ink) {
    // The tooltip doubles as the accessible name, since an icon has no text to read out. The
    // button comes back without a parent; the row it is added to takes it over.
    KitButton::Style style = KitButton::iconCircle(std::move(ink), kButtonBox, kButtonIcon, kHoverAlpha, kPressAlpha, true);
    style.inset = 1;
    style.mirrorIcon = mirrors;
    style.focus = Qt::TabFocus;
    auto* button = new KitButton(std::move(style), {}, std::move(icon));
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    return button;
}

QColor onSurface(const ThemeData& t) { return t.colorScheme.onSurface; }

// Holds one side's content; a new content (by its key) fades and grows in while the old one
// fades and shrinks out. While it switches, both are painted from pictures of themselves.
class SlotSwitcher : public QWidget {
public:
    // onSize runs once when an animated switch starts and again from finish(), because the size
    // hint may differ between the two. Both callbacks are kept for the switcher's lifetime, so
    // what they capture must outlive it.
    SlotSwitcher(std::function<bool()> reduceMotion, std::function<void()> onSize)
        : reduceMotion_(std::move(reduceMotion)), onSize_(std::move(onSize)) {
        runner_ = new platform::TweenRunner(this);
    }
    QString key() const { return key_; }
    QWidget* content() const { return content_; }
    // Decides who paints: while true, paintEvent() draws the pictures and the real content stays
    // hidden; otherwise the content paints itself as an ordinary child.
    bool switching() const { return runner_->isRunning(); }

    // Takes the content (none for an empty slot); a content under the same key is dropped.
    void setContent(const QString& key, QWidget* content) {
        // The switcher owns what it is handed, even when it declines it: a caller must not touch
        // the widget after passing it under the present key. Passing null repeatedly for an empty
        // slot costs nothing.
        if (key == key_) {
            delete content;
            return;
        }
        // Stays invalid (-1 by -1) when there was no old content, so expandedTo() in sizeHint()
        // then leaves the new size as it is.
        QSize outSize;
        out_ = QPixmap();
        if (content_) {
            outSize = content_->size();
            // The picture has to be taken before the old widget is hidden and scheduled for
            // deletion. It is skipped when no animation will follow.
            if (!reduceMotion_() && isVisible()) out_ = content_->grab();
            // The tap that led here may come from inside the old content.
            content_->hide();
            content_->deleteLater();
        }
        key_ = key;
        content_ = content;
        in_ = QPixmap();
        if (content_) {
            // Reparenting hides the widget and can change its inherited style and font, so
            // polishing and the layout pass come after it. The size must be settled before the
            // picture is taken below.
            content_->setParent(this);
            content_->ensurePolished();
            if (content_->layout()) content_->layout()->activate();
            content_->resize(content_->sizeHint());
        }
        // Without animation, a switch still under way is stopped first so that its ticks cannot go
        // on over the new content. finish() then shows the content and reports the size at once.
        if (reduceMotion_() || !isVisible()) {
            runner_->stop();
            t_ = 1;
            finish();
            return;
        }
        if (content_) in_ = content_->grab();
        // Keeps the live widget from showing on top of its own picture. It also makes
        // MushafPlayerPill::control() pass over its buttons until finish() shows them.
        if (content_) content_->hide();
        outSize_ = outSize;
        t_ = 0;
        // The runner goes linearly because paintEvent() applies a different curve to each picture.
        // It must be started, and outSize_ set, before onSize_() is called: the sizeHint() read
        // from there depends on both.
        runner_->run({0, 1, kSwitchMs, platform::Curves::linear}, [this](double t) {
            t_ = t;
            update();
        }, [this] { finish(); });
        updateGeometry();
        onSize_();
        update();
    }

    // During a switch the slot is as large as the bigger of the two contents, so neither is cut.
    // An 80 by 40 row leaving for an empty slot keeps 80 by 40 until finish(), and then the hint
    // drops to 0 by 0.
    QSize sizeHint() const override {
        const QSize now = content_ ? content_->sizeHint() : QSize(0, 0);
        if (!switching()) return now;
        return now.expandedTo(outSize_);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The content is not in a layout, so it is centred by hand at its own preferred size.
    // relayout() calls this as well as resizeEvent(), since a content can change its size while
    // the slot keeps its own.
    void placeContent() {
        if (!content_) return;
        const QSize s = content_->sizeHint();
        content_->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
    }

protected:
    void resizeEvent(QResizeEvent*) override { placeContent(); }
    void paintEvent(QPaintEvent*) override {
        if (!switching()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const auto draw = [&](const QPixmap& pm, double v) {
            if (pm.isNull() || v <= 0) return;
            // The picture is in device pixels; on a screen with ratio 2 an 80 pixel wide grab
            // stands for 40 logical pixels, and this is the unit the painter works in.
            const QSizeF size = pm.deviceIndependentSize();
            const double s = kSwitchScaleFrom + (1 - kSwitchScaleFrom) * v;
            p.save();
            p.setOpacity(v);
            // Moving the origin to the centre before scaling makes the picture grow and shrink
            // around its middle rather than from its top left corner.
            p.translate(width() / 2.0, height() / 2.0);
            p.scale(s, s);
            p.drawPixmap(QPointF(-size.width() / 2, -size.height() / 2), pm);
            p.restore();
        };
        // The old picture takes the time backwards, so at t = 0 it is fully opaque and the new one
        // is not drawn, and at t = 1 the reverse holds.
        draw(out_, platform::Curves::easeIn.transform(1 - t_));
        draw(in_, platform::Curves::easeOut.transform(t_));
    }

private:
    // Ends a switch, animated or not. outSize_ is reset before the size is reported, so sizeHint()
    // answers with the new content alone. onSize_() comes last because the relayout it starts
    // needs the content placed and shown.
    void finish() {
        out_ = in_ = QPixmap();
        outSize_ = {};
        if (content_) {
            placeContent();
            content_->show();
        }
        updateGeometry();
        update();
        onSize_();
    }
    std::function<bool()> reduceMotion_;
    std::function<void()> onSize_;
    platform::TweenRunner* runner_;
    QString key_;
    QPointer<QWidget> content_;
    QPixmap in_, out_;
    QSize outSize_;
    double t_ = 1;
};

// The 40 by 40 circle in the middle: play, pause, a progress ring or retry, by the state.
class PlayCircle : public QAbstractButton {
public:
    // Each tick just asks for a repaint; the angle is worked out from the elapsed time in
    // paintEvent(), so a late or dropped frame does not slow the turn.
    explicit PlayCircle(std::function<bool()> reduceMotion) : reduceMotion_(std::move(reduceMotion)) {
        setObjectName(QStringLiteral("mushaf-play-circle"));
        setFixedSize(kCircle, kCircle);
        setFocusPolicy(Qt::TabFocus);
        ring_ = new platform::Ticker(this);
        connect(ring_, &platform::Ticker::tick, this, [this] { update(); });
        onThemeChanged(this);
    }
    MushafAudioState state() const { return state_; }
    // These are the states in which a click has no meaning. The button is disabled for them, and
    // they are the same ones content() reports as "progress".
    bool spinning() const {
        return state_ == MushafAudioState::loadingChapter || state_ == MushafAudioState::seekingLoop ||
               state_ == MushafAudioState::switchingChapter;
    }
    QString content() const {
        // Apart from "progress", the result is used as an icon name, and setState() uses it as the
        // key for the accessible name. A new value therefore needs an entry in both places.
        switch (state_) {
            case MushafAudioState::playing: return QStringLiteral("pause");
            case MushafAudioState::error: return QStringLiteral("refresh-cw");
            case MushafAudioState::idle:
            case MushafAudioState::paused: return QStringLiteral("play");
            default: return QStringLiteral("progress");
        }
    }
    void setState(MushafAudioState s) {
        state_ = s;
        // Disabling also removes the wash, as paintWash() skips disabled buttons. The cursor is
        // set along with it so the pointer does not promise a click.
        setEnabled(!spinning());
        setCursor(spinning() ? Qt::ArrowCursor : Qt::PointingHandCursor);
        static const QHash<QString, QString> names{{"pause", QStringLiteral("إيقاف مؤقت")},
                                                   {"refresh-cw", QStringLiteral("إعادة المحاولة")},
                                                   {"play", QStringLiteral("تشغيل")},
                                                   {"progress", QStringLiteral("جارٍ التحميل")}};
        setAccessibleName(names.value(content()));
        // With reduced motion the ticker stays stopped, and the busy state is shown as a ring that
        // stands still.
        if (spinning() && !reduceMotion_()) ring_->start();
        else ring_->stop();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme& s = AppTheme::of(this).colorScheme;
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        p.fillPath(circle, s.secondary);
        paintWash(p, this, circle, s.onSecondary);
        // The 22 pixel icon box sits in the middle of the 40 pixel circle, from 9 to 31 on both
        // axes.
        const QRectF box((width() - kCircleContent) / 2.0, (height() - kCircleContent) / 2.0, kCircleContent,
                         kCircleContent);
        if (!spinning()) {
            platform::SvgIcon::paint(p, appIconPath(content()), s.onSecondary, box);
            return;
        }
        const QRectF ring = box.adjusted(kRingInset, kRingInset, -kRingInset, -kRingInset);
        // Runs from 0 up to 1 each second: 250 ms gives 0.25, which the arc below turns into a
        // start angle of -90 degrees.
        const double turn = ring_->isActive() ? double(ring_->elapsed() % kRingTurnMs) / kRingTurnMs : 0;
        QPen pen(s.onSecondary, kRingStroke);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign
        // makes the ring turn clockwise. The arc spans 270 degrees and leaves a quarter open,
        // without which the turning would not be visible.
        p.drawArc(ring, int(-turn * 360 * 16), 270 * 16);
    }
    // The wash depends on underMouse(), so entering and leaving both need a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    std::function<bool()> reduceMotion_;
    platform::Ticker* ring_;
    MushafAudioState state_ = MushafAudioState::idle;
};

// A painted button of the pill: a pointing hand, tab focus, and its wash repainted on hover and
// with the theme.
class PillButton : public PaintedButton {
public:
    explicit PillButton(const QString& name) {
        setObjectName(name);
        setFocusPolicy(Qt::TabFocus);
    }
    // A new label, said as `spoken` followed by it.
    void setLabel(const QString& label, const QString& spoken) {
        // refresh() sets labels on any change it follows, so an equal label ends here without a
        // new layout pass. updateGeometry() below matters because the width hints of the labelled
        // buttons come from the text.
        if (label == text()) return;
        setText(label);
        setAccessibleName(spoken + label);
        updateGeometry();
        update();
    }
};

// The outlined chip with the speed, laid out left to right.
class SpeedChip : public PillButton {
public:
    SpeedChip() : PillButton(QStringLiteral("mushaf.player.speed")) { setLayoutDirection(Qt::LeftToRight); }
    // Hides the base method rather than overriding it, so the spoken prefix is added just when the
    // call is made through a SpeedChip. This is why refresh() casts to the exact type.
    void setLabel(const QString& label) { PillButton::setLabel(label, QStringLiteral("سرعة التلاوة ")); }
    QSize sizeHint() const override {
        const QFontMetricsF m(textFont(this, kChipText, 700));
        // The text width is rounded up so the last glyph is not cut: 27.3 gives 28, plus 10 on
        // each side makes 48.
        return {int(std::ceil(m.horizontalAdvance(text()))) + 2 * kMushafPlayerPillChipPadding, kMushafPlayerPillChipHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme& s = AppTheme::of(this).colorScheme;
        // Keeps the chip 32 high and centred if the button is taller. The half pixel on each side
        // puts the 1 pixel outline on whole pixels, which keeps it sharp.
        const QRectF r = QRectF(rect()).adjusted(0.5, (height() - kMushafPlayerPillChipHeight) / 2.0 + 0.5, -0.5,
                                                  -(height() - kMushafPlayerPillChipHeight) / 2.0 - 0.5);
        QPainterPath shape;
        shape.addRoundedRect(r, kChipRadius, kChipRadius);
        paintWash(p, this, shape, s.onSurface);
        p.strokePath(shape, QPen(withAlpha(s.outline, kChipOutlineAlpha), 1));
        p.setFont(textFont(this, kChipText, 700));
        p.setPen(s.onSurface);
        drawPageText(p, r, Qt::AlignCenter, text(), layoutDirection());
    }
};

// The chosen reciter's name with a down chevron: opens the reciter sheet.
class ReciterButton : public PillButton {
public:
    ReciterButton() : PillButton(QStringLiteral("mushaf.player.reciter")) { setToolTip(QStringLiteral("القارئ")); }
    // Said with what it is: a name alone does not tell that it opens the reciters.
    void setLabel(const QString& label) { PillButton::setLabel(label, QStringLiteral("القارئ: ")); }
    QSize sizeHint() const override {
        const QFontMetricsF m(textFont(this, kReciterText, 600));
        // Long names are capped at 190 and elided in paintEvent(). A name of 240 gives a button 8
        // + 190 + 4 + 18 + 8 = 228 wide.
        const int w = std::min(kReciterMaxText, int(std::ceil(m.horizontalAdvance(text()))));
        return {kReciterPadding + w + kReciterChevronGap + kReciterChevron + kReciterPadding, kButtonBox};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme& s = AppTheme::of(this).colorScheme;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0, 2, 0, -2), 14, 14);
        paintWash(p, this, shape, s.onSurface);
        const QFont f = textFont(this, kReciterText, 600);
        p.setFont(f);
        p.setPen(s.onSurface);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The inverse of sizeHint(): a width of 228 leaves 190 for the text. Right to left, the
        // text then runs from 30 to 220 and the chevron from 8 to 26, with the gap of 4 between
        // them. Changing one of the two sums means changing the other.
        const double textW = width() - 2 * kReciterPadding - kReciterChevronGap - kReciterChevron;
        const QRectF textRect(rtl ? width() - kReciterPadding - textW : kReciterPadding, 0, textW, height());
        const QString shown = QFontMetricsF(f).elidedText(text(), Qt::ElideRight, textW);
        drawPageText(p, textRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), shown, layoutDirection());
        const double cx = rtl ? kReciterPadding : width() - kReciterPadding - kReciterChevron;
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("chevron-down")), s.onSurfaceVariant,
                                 QRectF(cx, (height() - kReciterChevron) / 2.0, kReciterChevron, kReciterChevron));
    }
};

// "العودة إلى الآية": the way back to the recited verse.
class ResumeButton : public PillButton {
public:
    ResumeButton() : PillButton(QStringLiteral("mushaf.player.resume")) { setText(QStringLiteral("العودة إلى الآية")); }
    // The icon and the text share a line, so the taller of them sets the height, with 8 above and
    // below: at least 34.
    QSize sizeHint() const override {
        const QFontMetricsF m(textFont(this, kResumeText, 700));
        return {kResumePadding.left() + kResumeIcon + kResumeIconGap + int(std::ceil(m.horizontalAdvance(text()))) +
                    kResumePadding.right(),
                kResumePadding.top() + std::max(kResumeIcon, int(std::ceil(m.height()))) + kResumePadding.bottom()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme& s = AppTheme::of(this).colorScheme;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kResumeRadius, kResumeRadius);
        paintWash(p, this, shape, s.onSurface);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The icon leads in reading order, so it stands on the right in right-to-left layout and
        // the text takes what is left of it.
        const double iconX = rtl ? width() - kResumePadding.right() - kResumeIcon : kResumePadding.left();
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("locate-fixed")), s.secondary,
                                 QRectF(iconX, (height() - kResumeIcon) / 2.0, kResumeIcon, kResumeIcon));
        p.setFont(textFont(this, kResumeText, 700));
        p.setPen(s.onSurface);
        const double textW = width() - kResumePadding.left() - kResumePadding.right() - kResumeIcon - kResumeIconGap;
        const QRectF textRect(rtl ? kResumePadding.left() : kResumePadding.left() + kResumeIcon + kResumeIconGap, 0,
                              textW, height());
        drawPageText(p, textRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text(), layoutDirection());
    }
};

}  // namespace player_pill


namespace {

// The gaps pair up with the items by position, each standing after its item; a shorter list leaves
// the remaining items without one. {next, speed, options} with {2, 2} gets a gap after next and
// after speed, none after options. The returned row has no parent until a switcher takes it.
QWidget* rowOf(std::initializer_list<QWidget*> items, std::initializer_list<int> gapsAfter = {}) {
    auto* w = new QWidget;
    auto* row = cardRow(w, {0, 0, 0, 0}, 0);
    auto gap = gapsAfter.begin();
    for (QWidget* item : items) {
        row->addWidget(item, 0, Qt::AlignVCenter);
        if (gap != gapsAfter.end()) {
            if (*gap > 0) row->addSpacing(*gap);
            ++gap;
        }
    }
    return w;
}

}  // namespace

MushafPlayerPill::MushafPlayerPill(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mushaf.player"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_TranslucentBackground);
    // Both lookups may come back null. Without audio the pill stays hidden; without the highlight
    // controller it works but does not offer the way back to the verse.
    audio_ = platform::tryFind<MushafAudioService>();
    highlight_ = platform::tryFind<MushafAudioHighlightController>();
    morph_ = new platform::TweenRunner(this);

    const auto reduce = [this] { return reduceMotion(); };
    // Can be handed over before surface_ exists: a switcher calls it from setContent() and
    // finish(), which are first reached through refresh() at the end of the constructor.
    const auto resized = [this] { relayout(); };
    resume_ = new player_pill::SlotSwitcher(reduce, resized);
    resume_->setParent(this);
    body_ = new QWidget;
    // The row sits in the body without a layout, so that the body can be smaller or larger than
    // the row while the glass morphs. relayout() positions it by hand.
    row_ = new QWidget(body_);
    auto* row = cardRow(row_, {0, 0, 0, 0}, 0);
    start_ = new player_pill::SlotSwitcher(reduce, resized);
    circle_ = new player_pill::PlayCircle(reduce);
    end_ = new player_pill::SlotSwitcher(reduce, resized);
    row->addWidget(start_, 0, Qt::AlignVCenter);
    row->addWidget(circle_, 0, Qt::AlignVCenter);
    row->addWidget(end_, 0, Qt::AlignVCenter);
    surface_ = new GlassSurface(body_, kPillRadius, kPillPadding, std::nullopt, this);
    surface_->setObjectName(QStringLiteral("mushaf.player.surface"));

    if (!audio_) {
        // No recitation in this build of the reader: nothing to offer.
        hide();
        return;
    }
    connect(circle_, &QAbstractButton::clicked, this, [this] {
        // The state is read at the moment of the click, not when the button was last drawn. The
        // default branch covers the busy states, in which the circle is disabled.
        switch (audio_->state.peek()) {
            case MushafAudioState::idle: {
                auto* reader = platform::tryFind<MushafController>();
                // Recitation starts at the page being read, or at page 1 when no reader controller
                // is registered. The audio calls are coroutines that nobody here waits for; the
                // pill learns of their effect through the state it watches.
                platform::detach(audio_->playFromPage(reader ? reader->currentPage().peek() : 1));
                break;
            }
            case MushafAudioState::playing: {
                platform::detach(audio_->pause());
                break;
            }
            case MushafAudioState::paused: {
                platform::detach(audio_->resume());
                break;
            }
            case MushafAudioState::error: {
                platform::detach(audio_->retry());
                break;
            }
            default: break;
        }
    });
    platform::ever(audio_->state, this, [this] { refresh(); });
    platform::ever(audio_->speed, this, [this] { refresh(); });
    platform::ever(audio_->selectedReciter, this, [this] { refresh(); });
    // The reciter's label is looked up by displayNameOf(), so it has to be looked up again when
    // the list of recitations changes.
    platform::ever(audio_->recitations, this, [this] { refresh(); });
    // Following affects just the chip, so the slots are left alone. If the chip does change, its
    // switcher calls relayout() itself.
    if (highlight_) platform::ever(highlight_->followPlayback, this, [this] { refreshResume(); });
    refresh();
}

MushafPlayerPill::~MushafPlayerPill() = default;

// The pill becomes a sibling of the bottom bar, owned by their common parent. It filters the
// events of both, since its place depends on the area's size and on the chrome moving its bar.
// chrome_ must be set before place(), which does nothing without it.
MushafPlayerPill* MushafPlayerPill::mountOver(MushafChromeOverlay* chrome) {
    QWidget* bar = chrome->bottomBar();
    QWidget* area = bar->parentWidget();
    auto* pill = new MushafPlayerPill(area);
    pill->chrome_ = chrome;
    area->installEventFilter(pill);
    bar->installEventFilter(pill);
    pill->place();
    return pill;
}

int MushafPlayerPill::restingHeight() { return kCircle + kPillPadding.top() + kPillPadding.bottom(); }

bool MushafPlayerPill::reduceMotion() const { return AppTheme::instance().reduceMotion.peek(); }

bool MushafPlayerPill::isActive() const { return audio_ && isActiveState(audio_->state.peek()); }
QString MushafPlayerPill::startSlotKey() const { return start_->key(); }
QString MushafPlayerPill::endSlotKey() const { return end_->key(); }
QString MushafPlayerPill::resumeKey() const { return resume_->key(); }
bool MushafPlayerPill::resumeChipShown() const { return resume_->key() == QLatin1String("resume-visible"); }
QAbstractButton* MushafPlayerPill::playCircle() const { return circle_; }
QWidget* MushafPlayerPill::surface() const { return surface_; }
// The width at this moment of the morph, without the padding and shadow of the glass.
int MushafPlayerPill::drawnWidth() const { return bodySize_.width(); }

// During a switch an old and a new control may exist under the same name. isVisibleTo() is used
// rather than isVisible(), so a control is still found while the pill as a whole is hidden. Null
// means that no such control is offered at present.
QAbstractButton* MushafPlayerPill::control(const QString& name) const {
    // A content on its way out (or still coming in) is not shown.
    for (auto* b : findChildren<QAbstractButton*>(name))
        if (b->isVisibleTo(this)) return b;
    return nullptr;
}

QString MushafPlayerPill::reciterLabel() const {
    auto* b = control(QStringLiteral("mushaf.player.reciter"));
    return b ? b->text() : QString();
}

QString MushafPlayerPill::speedLabel() const {
    auto* b = control(QStringLiteral("mushaf.player.speed"));
    return b ? b->text() : QString();
}

// Brings the whole pill in line with the audio service and may be called as often as needed: the
// keys stop a slot from being rebuilt when its kind of content has not changed. Requires audio_.
void MushafPlayerPill::refresh() {
    const MushafAudioState state = audio_->state.peek();
    const bool active = isActiveState(state);
    circle_->setState(state);

    // The key is tested before the buttons are built, otherwise each change of speed would create
    // a row just for setContent() to delete it. The collapsed branch builds nothing, so it can
    // skip the test.
    if (active && start_->key() != QLatin1String("start-expanded")) {
        auto* stop = player_pill::iconButton(QStringLiteral("mushaf.player.stop"), QStringLiteral("square"),
                                    QStringLiteral("إيقاف"), false, [](const ThemeData& t) { return t.colorScheme.error; });
        auto* previous = player_pill::iconButton(QStringLiteral("mushaf.player.previous"), QStringLiteral("skip-back"),
                                        QStringLiteral("الآية السابقة"), true, player_pill::onSurface);
        connect(stop, &QAbstractButton::clicked, this, [this] {
            platform::detach(audio_->stop());
        });
        connect(previous, &QAbstractButton::clicked, this, [this] {
            platform::detach(audio_->previousAyah());
        });
        start_->setContent(QStringLiteral("start-expanded"), rowOf({stop, previous}));
    } else if (!active) {
        start_->setContent(QStringLiteral("start-collapsed"), nullptr);
    }

    if (active) {
        if (end_->key() != QLatin1String("end-expanded")) {
            auto* next = player_pill::iconButton(QStringLiteral("mushaf.player.next"), QStringLiteral("skip-forward"),
                                        QStringLiteral("الآية التالية"), true, player_pill::onSurface);
            auto* speed = new player_pill::SpeedChip;
            auto* options = player_pill::iconButton(QStringLiteral("mushaf.player.options"), QStringLiteral("ellipsis-vertical"),
                                           QStringLiteral("خيارات الاستماع"), false, player_pill::onSurface);
            connect(next, &QAbstractButton::clicked, this, [this] {
                platform::detach(audio_->nextAyah());
            });
            connect(speed, &QAbstractButton::clicked, this, [this] {
                mushafPlayerPillSelectionHaptic();
                platform::detach(audio_->cycleSpeed());
            });
            connect(options, &QAbstractButton::clicked, this, [] {
                platform::detach(MushafPlayerOptionsSheet::show());
            });
            // Set before setContent(), which measures the row and takes its picture.
            speed->setLabel(mushafSpeedLabel(audio_->speed.peek()));
            end_->setContent(QStringLiteral("end-expanded"), rowOf({next, speed, options}, {kEndGap, kEndGap}));
        }
    } else if (end_->key() != QLatin1String("end-collapsed")) {
        auto* reciter = new player_pill::ReciterButton;
        connect(reciter, &QAbstractButton::clicked, this, [] {
            platform::detach(MushafReciterSheet::show());
        });
        auto* holder = new QWidget;
        auto* l = cardRow(holder, {0, 0, 0, 0}, 0);
        // Stands between the circle and the name; the holder exists to carry this gap, so it
        // disappears together with the button.
        l->addSpacing(kCompactGap);
        l->addWidget(reciter);
        end_->setContent(QStringLiteral("end-collapsed"), holder);
    }
    // The live parts of the end slot follow the speed and the reciter's name.
    if (QWidget* content = end_->content()) {
        // The elements have no meta-object of their own: found by name, then by type.
        if (auto* speed = dynamic_cast<player_pill::SpeedChip*>(content->findChild<QAbstractButton*>(QStringLiteral("mushaf.player.speed"))))
            speed->setLabel(mushafSpeedLabel(audio_->speed.peek()));
        // At most one of the two controls is in the slot, and the cast of a missing one gives
        // null. With no known name for the selected reciter, the label invites the user to choose
        // one.
        if (auto* reciter =
                dynamic_cast<player_pill::ReciterButton*>(content->findChild<QAbstractButton*>(QStringLiteral("mushaf.player.reciter"))))
            reciter->setLabel(audio_->displayNameOf(audio_->selectedReciter.peek()).value_or(QStringLiteral("اختر القارئ")));
        // A new label changes the preferred width, but the switcher's content has no outer layout
        // to resize it, so the new size is applied here and passed up through updateGeometry().
        content->layout()->activate();
        content->resize(content->sizeHint());
        end_->updateGeometry();
    }
    // The chip comes before relayout() because its size counts in the width that is laid out.
    refreshResume();
    relayout();
}

void MushafPlayerPill::refreshResume() {
    if (!audio_) return;
    // Without a highlight controller the reader counts as following, so the chip, whose click
    // needs that controller, does not appear.
    const bool following = !highlight_ || highlight_->followPlayback.peek();
    const bool shown = isActiveState(audio_->state.peek()) && !following;
    if (!shown) {
        resume_->setContent(QStringLiteral("resume-hidden"), nullptr);
        return;
    }
    // Leaves before building a button that the switcher would throw away.
    if (resume_->key() == QLatin1String("resume-visible")) return;
    auto* button = new player_pill::ResumeButton;
    connect(button, &QAbstractButton::clicked, this, [this] {
        if (highlight_) highlight_->resumeFollow();
    });
    auto* chip = new GlassSurface(button, kResumeRadius, {}, std::nullopt);
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chip);
    resume_->setContent(QStringLiteral("resume-visible"), holder);
}

void MushafPlayerPill::morphTo(QSize target) {
    // relayout() runs on each tick of the morph and comes back here with the same target. Without
    // this test each tick would start the morph anew from the current size and it would hardly get
    // anywhere.
    if (target == morphTarget_ && (morph_->isRunning() || bodySize_ == target)) return;
    morphTarget_ = target;
    // Jumps straight to the size when there is nothing to animate from, as in the first layout, or
    // nobody to see it.
    if (reduceMotion() || bodySize_.isEmpty() || !isVisible()) {
        morph_->stop();
        bodySize_ = target;
        return;
    }
    // Starting from the drawn size, not from the last target, lets a change in mid-morph go on
    // without a jump. From 200 to 300 wide, an eased t of 0.25 draws 225.
    const QSize from = bodySize_;
    morph_->run({0, 1, kMorphMs, platform::Curves::easeInOut}, [this, from, target](double t) {
        bodySize_ = QSize(int(std::lround(from.width() + (target.width() - from.width()) * t)),
                          int(std::lround(from.height() + (target.height() - from.height()) * t)));
        relayout();
    });
}

// The one path by which a changed size reaches the screen, run by the slots, the morph and outside
// resizes. The order matters: row, body, slots, glass, then the arrangement, each measured from
// the one before.
void MushafPlayerPill::relayout() {
    row_->layout()->activate();
    const QSize rowSize = row_->sizeHint();
    morphTo(rowSize);
    // The row keeps its own size, centred in the drawn glass, which clips it while it morphs.
    body_->setFixedSize(bodySize_);
    // The offset is negative while the body is narrower than the row: a body of 100 around a row
    // of 160 puts it at -30, so 30 pixels are clipped on each side.
    row_->setGeometry((bodySize_.width() - rowSize.width()) / 2, (bodySize_.height() - rowSize.height()) / 2,
                      rowSize.width(), rowSize.height());
    // The slots need their final geometry before their contents can be centred in them.
    row_->layout()->activate();
    start_->placeContent();
    end_->placeContent();
    const QMargins m = surface_->shadowMargins() + kPillPadding;
    surface_->resize(bodySize_.width() + m.left() + m.right(), bodySize_.height() + m.top() + m.bottom());
    // Arranged here for a pill that stands without chrome; with chrome, place() arranges again for
    // the width it really gets.
    arrange(std::max(width(), sizeHint().width()));
    updateGeometry();
    if (chrome_) place();
}

int MushafPlayerPill::chipGap() const {
    // The chip stands beside the pill, not above it, so that it keeps to the pill's room
    // over the page; the gap runs between the two glasses, their shadows overlap.
    if (resume_->sizeHint().isEmpty()) return 0;
    // Each glass widget includes its shadow, so the widgets must overlap for the visible edges to
    // stand 8 apart. With shadows of 20 on either side this is 8 - 20 - 20 = -32.
    const QMargins shadow = surface_->shadowMargins();
    return kResumeGap - shadow.left() - shadow.right();
}

// Widths here include the shadows. With w = 400, a pill of 200, a chip of 100 and a gap of -20,
// the group is 280 wide and starts at 60; right to left, the chip stands at 60 and the pill at
// 140, overlapping by 20.
void MushafPlayerPill::arrange(int w) {
    const QSize chip = resume_->sizeHint();
    const QSize pill = surface_->size();
    const int h = std::max(pill.height(), chip.height());
    const int group = pill.width() + chipGap() + chip.width();
    // In reading order the pill, then the chip, centred together.
    const int start = (w - group) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int pillX = rtl ? w - start - pill.width() : start;
    const int chipX = rtl ? start : start + pill.width() + chipGap();
    surface_->move(pillX, h - pill.height());
    // The chip is centred on the height of the pill, which itself stands at the bottom of the
    // taller of the two.
    resume_->setGeometry(chipX, h - pill.height() + (pill.height() - chip.height()) / 2, chip.width(), chip.height());
}

// Built from the size drawn now, not from the morph's target, so the widget grows along with the
// glass. The sums must match those in relayout() and arrange().
QSize MushafPlayerPill::sizeHint() const {
    const QMargins m = surface_->shadowMargins() + kPillPadding;
    const QSize pill(bodySize_.width() + m.left() + m.right(), bodySize_.height() + m.top() + m.bottom());
    const QSize chip = resume_->sizeHint();
    return {pill.width() + chipGap() + chip.width(), std::max(pill.height(), chip.height())};
}

void MushafPlayerPill::resizeEvent(QResizeEvent*) {
    // place() sets the geometry itself and arranges afterwards; without the flag its resize would
    // lead back through relayout() into place().
    if (!placing_) relayout();
}

void MushafPlayerPill::place() {
    if (!chrome_ || placing_ || !audio_) return;
    QWidget* area = parentWidget();
    if (!area) return;
    // Held until the last line, so a new early return between the two would leave the pill unable
    // to move again.
    placing_ = true;
    const double shown = chrome_->shown();
    const QSize s = sizeHint();
    // The margin on both sides comes off first, then the maximum width applies. An area narrower
    // than the margins gives 0 rather than a negative width.
    const int room = std::min(kMaxWidth, std::max(0, area->width() - 2 * kSide));
    const int w = std::min(s.width(), std::max(room, 0));
    const int x = (area->width() - w) / 2;
    // The glass, not its shadow, stands kBottom above the area's bottom: the chrome's room
    // above the bottom row ends where the glass does.
    const int y = area->height() - kBottom - s.height() + surface_->shadowMargins().bottom() +
                  int(std::lround((1 - shown) * kSlide * s.height()));
    setGeometry(x, y, w, s.height());
    // Needed because resizeEvent() is held off here, and because w may be less than the size hint.
    arrange(w);
    // Hidden with the chrome: nothing shows and nothing takes a pointer.
    setVisible(shown > 0);
    // The opacity effect exists just for the partial stages. Once fully shown or fully hidden it
    // is taken off, so the pill at rest is painted directly instead of through an offscreen
    // picture.
    if (shown > 0 && shown < 1) {
        if (!fade_) {
            fade_ = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(fade_);
        }
        fade_->setOpacity(shown);
    } else if (fade_) {
        setGraphicsEffect(nullptr);  // deletes the effect
        fade_ = nullptr;
    }
    raise();
    placing_ = false;
}

// Only listens: returning false lets the area and the bar handle their events as usual.
bool MushafPlayerPill::eventFilter(QObject* watched, QEvent* event) {
    if (!chrome_) return false;
    switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Hide: place(); break;
        // The event arrives while the new child is still being attached, so the raise waits for
        // the next turn of the event loop. With the pill as its context, the call is dropped if
        // the pill is destroyed first.
        case QEvent::ChildAdded:
            // A view laid over the area later (the mode view) must not cover the pill.
            if (watched == parentWidget()) QTimer::singleShot(0, this, [this] { raise(); });
            break;
        default: break;
    }
    return false;
}

}  // namespace app
