/*
 * Implements the listening options sheet: a verse range picked on wheels, repeat counts, playback
 * speed and a button that plays the range. Opening loads the chapters and a starting range, then
 * builds the sheet over the navigator it was asked from. The sheet's own fields hold the state;
 * small painted controls report taps and wheel turns to it, it changes the fields, and sync()
 * writes them back into the controls. Range and repeats take effect when play is pressed, which
 * also stores them for the next opening, whereas a speed change goes to the audio service at once.
 */
#include "app/presentation/mushaf/player/mushaf_player_options.sheet.h"

#include "app/data/models/quran/word_keys.h"
#include "app/data/services/mushaf_audio.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/player/mushaf_player_sheet_host.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "app/presentation/shared/glass/mushaf_sheet_shell.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/registry/rx.h"
#include "platform/time/clock.h"
#include "platform/views/controls.h"
#include "platform/views/curves.h"
#include "platform/views/ticker.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The sheet
constexpr int kBottomExtra = 18;
// The bottom is zero here because the space below the content is handed over separately, as
// kBottomExtra.
constexpr QMargins kSheetPadding{16, 10, 16, 0};
constexpr int kSectionGap = 14;
constexpr int kTitleGap = 8;
constexpr QMargins kCardPadding{12, 12, 12, 12};
// The bound rows and their wheels
constexpr int kRowHeight = 48;
constexpr double kRowRadius = 14;
constexpr int kRowLabelSlot = 34;
constexpr int kRowPadding = 12;
constexpr double kOpenFill = 0.1;
constexpr double kOpenBorder = 0.5;
constexpr qint64 kChevronMs = 200;
constexpr int kChevron = 18;
// Shared by the folding of the area and the delayed removal of its wheels; the two must stay
// equal, or the wheels would vanish early or linger.
constexpr qint64 kWheelAreaMs = 250;
// Four items of kWheelItem fit exactly: 180 / 45 = 4. Changing either number changes how many
// items a wheel shows.
constexpr int kWheelAreaHeight = 180;
constexpr int kWheelItem = 45;
constexpr int kSurahWheelParts = 3;
constexpr int kAyahWheelParts = 2;
constexpr double kWheelOtherAlpha = 0.7;
constexpr double kBandRadius = 12;
constexpr double kBandAlpha = 0.1;
constexpr int kRowsGap = 8;
// The repeat controls
constexpr int kStepperHeight = 44;
constexpr double kStepperRadius = 14;
constexpr int kStepperValueSlot = 40;
// With the stepper's one-pixel margins above and below, 42 fills kStepperHeight: 42 + 2 = 44.
constexpr int kStepperButton = 42;
constexpr int kStepperIcon = 18;
constexpr double kDisabledAlpha = 0.45;
constexpr int kChipHeight = 44;
constexpr int kChipIcon = 18;
constexpr int kChipPadding = 14;
constexpr double kChipFill = 0.14;
constexpr double kChipActiveBorder = 1.4;
constexpr int kRepeatGap = 10;
// The play button
constexpr int kPlayHeight = 52;
constexpr double kPlayRadius = 16;
constexpr int kPlayIcon = 20;
constexpr int kPlayIconGap = 8;

constexpr const char kSwapped[] = "تم تبديل بداية النطاق ونهايته";

// Haptics have no native side on the desktop: the selection click is kept as a call.
void selectionHaptic() {}

QPainterPath rounded(const QRectF& r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// Gives at least 1, also for a surah that is not in the list. Callers use the result as the upper
// bound of a clamp from 1 and as a wheel's item count, and both need it to be positive.
int verseCountIn(const QList<QuranSurah>& chapters, int surah) {
    for (const QuranSurah& s : chapters)
        if (s.id == surah) return std::max(1, s.versesCount);
    return 1;
}

}  // namespace

namespace player_options {

// One end of the range: "من" or "إلى", the surah and verse, and a chevron that turns when open.
class BoundRow : public MushafGlassButton {
public:
    // The base gets an empty tap callback; the sheet listens to the clicked signal instead.
    BoundRow(GlassPalette spec, QString label) : MushafGlassButton(std::move(spec), {}), label_(std::move(label)) {
        setFixedHeight(kRowHeight);
        turn_ = new platform::TweenRunner(this);
    }
    // Hides the base's setText, which is not virtual, so the accessible name with its "من" or
    // "إلى" prefix is refreshed only when the call goes through a BoundRow pointer.
    void setText(const QString& text) {
        QAbstractButton::setText(text);
        setAccessibleName(label_ + u' ' + text);
        update();
    }
    void setOpen(bool open) {
        // sync() calls this after every change of the sheet, so an unchanged state must return
        // here or the chevron's animation would restart.
        if (open == open_) return;
        open_ = open;
        const double to = open ? 1 : 0;
        if (reducedMotion()) {
            // A turn still running would go on writing angle_ after the jump, so it is stopped
            // first.
            turn_->stop();
            angle_ = to;
            update();
            return;
        }
        // Starts from the present angle, so a row tapped again halfway turns back from where it
        // stands.
        turn_->run({angle_, to, kChevronMs, platform::Curves::easeInOut}, [this](double t) {
            angle_ = t;
            update();
        });
    }
    bool isOpen() const { return open_; }
    double chevronTurn() const { return angle_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const GlassPalette& s = spec();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = rounded(r, kRowRadius);
        p.fillPath(shape, open_ ? s.chipFill(kOpenFill) : s.controlFill);
        p.strokePath(shape, QPen(open_ ? s.chipBorder(kOpenBorder) : s.controlBorder, 1));
        paintWash(p, shape, s.text);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Measures from the start edge and mirrors for right-to-left. In a row 300 wide the label
        // slot (12, 34) lies at x = 12, or at 300 - 12 - 34 = 254 when mirrored.
        const auto span = [&](double from, double w) {  // from the start edge
            return QRectF(rtl ? width() - from - w : from, 0, w, height());
        };
        glass_paint::drawLine(p, span(kRowPadding, kRowLabelSlot), label_, s.rowTitleStyle().withColor(s.accent).withWeight(800),
                              Qt::AlignVCenter | Qt::AlignLeading);
        const double textFrom = kRowPadding + kRowLabelSlot;
        // What remains between label and chevron, less a gap of 8. For a width of 300 the text
        // starts at 46 and gets 300 - 46 - 12 - 18 - 8 = 216, ending at 262 while the chevron
        // starts at 270.
        const double textW = width() - textFrom - kRowPadding - kChevron - 8;
        glass_paint::drawLine(p, span(textFrom, textW), text(), s.rowTitleStyle(), Qt::AlignVCenter | Qt::AlignLeading);
        const QRectF chevron = span(width() - kRowPadding - kChevron, kChevron);
        p.save();
        // The origin moves to the chevron's centre so that it turns in place; angle_ runs from 0
        // to 1, hence 0.5 is a quarter turn.
        p.translate(chevron.center().x(), height() / 2.0);
        p.rotate(180 * angle_);
        glass_paint::drawIcon(p, QStringLiteral("chevron-down"), s.mutedText,
                              QRectF(-kChevron / 2.0, -kChevron / 2.0, kChevron, kChevron));
        p.restore();
    }

private:
    QString label_;
    bool open_ = false;
    double angle_ = 0;
    platform::TweenRunner* turn_;
};

// Below a bound's row: empty, or the two wheels of the open bound; its height follows.
class WheelArea : public QWidget, public MushafGlassElement {
public:
    explicit WheelArea(GlassPalette spec) : MushafGlassElement(std::move(spec)) {
        grow_ = new platform::TweenRunner(this);
        // Starts folded; the area takes no room in the column until a bound is opened.
        setFixedHeight(0);
    }
    platform::WheelPicker* surah() const { return surah_; }
    platform::WheelPicker* ayah() const { return ayah_; }

    // Shows the wheels at these items, or (with no items) takes them away.
    void open(const QStringList& surahs, int surahItem, int ayahCount, int ayahItem,
              std::function<void(int)> onSurah, std::function<void(int)> onAyah) {
        // Must come first: it detaches the wheels of an earlier opening and resets the ayah count,
        // so setAyahs() below builds a new wheel even for an equal count.
        retire();
        onSurah_ = std::move(onSurah);
        onAyah_ = std::move(onAyah);
        surah_ = makeWheel(surahs, surahItem);
        // Connected after makeWheel() has set the starting item, so setting that item is not
        // reported as a choice of the user. The same holds for the ayah wheel.
        connect(surah_, &platform::WheelPicker::selectedIndexChanged, this, [this](int i) {
            if (onSurah_) onSurah_(i);
        });
        setAyahs(ayahCount, ayahItem);
        layoutWheels();
        animateTo(kWheelAreaHeight);
    }
    void setAyahs(int count, int item) {
        // Two surahs of equal length share the wheel as it stands, and item is then ignored, so
        // the wheel keeps its position.
        if (ayah_ && ayahCount_ == count) return;
        ayahCount_ = count;
        QStringList items;
        for (int i = 1; i <= count; ++i) items << QString::number(i);
        // The old wheel is kept aside until its successor exists, then hidden at once and deleted
        // from the event loop, so that no event it may still be handling finds it gone.
        auto* old = ayah_.data();
        ayah_ = makeWheel(items, item);
        connect(ayah_, &platform::WheelPicker::selectedIndexChanged, this, [this](int i) {
            if (onAyah_) onAyah_(i);
        });
        if (old) {
            old->hide();
            old->deleteLater();
        }
        layoutWheels();
    }
    void close() {
        animateTo(0);
        // The wheels still draw while the area folds; they go once it has.
        retire();
    }

protected:
    void resizeEvent(QResizeEvent*) override { layoutWheels(); }
    void paintEvent(QPaintEvent*) override {
        // While the area is less than one item high the band is left out.
        if (height() < kWheelItem) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Measured on the full height, not the present one, so the band stays put while the area
        // unfolds: it covers 67.5 to 112.5.
        const double mid = kWheelAreaHeight / 2.0;
        p.fillPath(rounded(QRectF(0, mid - kWheelItem / 2.0, width(), kWheelItem), kBandRadius), spec().chipFill(kBandAlpha));
    }
    // Retired wheels are no longer held in surah_ and ayah_, so they fold away in their old
    // colours.
    void specChanged() override {
        colour(surah_);
        colour(ayah_);
        update();
    }

private:
    platform::WheelPicker* makeWheel(const QStringList& items, int item) {
        auto* wheel = new platform::WheelPicker(items, this);
        wheel->setItemHeight(kWheelItem);
        wheel->setVisibleCount(kWheelAreaHeight / kWheelItem);
        wheel->setSelectedIndex(item);
        QFont f = AppTheme::of(this).font();
        f.setPixelSize(16);
        wheel->setFont(f);
        colour(wheel);
        wheel->show();
        return wheel;
    }
    void colour(platform::WheelPicker* wheel) {
        if (!wheel) return;
        QColor other = spec().text;
        // Multiplies the text colour's own alpha, so a palette text at 0.8 gives 0.8 * 0.7 = 0.56.
        other.setAlphaF(other.alphaF() * kWheelOtherAlpha);
        wheel->setColors(other, spec().accent, Qt::transparent);
    }
    void layoutWheels() {
        const int w = width();
        // The surah wheel takes three fifths, rounded down, and the ayah wheel whatever is left,
        // so no pixel is lost: a width of 301 splits into 180 and 121.
        const int surahW = w * kSurahWheelParts / (kSurahWheelParts + kAyahWheelParts);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The surah wheel sits at the start edge, which is the right one in right-to-left. Both
        // wheels keep their full height while the area grows, so the animation uncovers them
        // instead of squeezing them.
        if (surah_) surah_->setGeometry(rtl ? w - surahW : 0, 0, surahW, kWheelAreaHeight);
        if (ayah_) ayah_->setGeometry(rtl ? 0 : surahW, 0, w - surahW, kWheelAreaHeight);
    }
    void animateTo(int h) {
        // An area that is not on screen has nothing to animate. The running tween is stopped
        // before the height is set, as its next step would overwrite it.
        if (reducedMotion() || !isVisible()) {
            grow_->stop();
            setFixedHeight(h);
            return;
        }
        // Begins at the current height, so opening during a fold reverses smoothly from there.
        grow_->run({double(height()), double(h), kWheelAreaMs, platform::Curves::easeInOut},
                   [this](double v) { setFixedHeight(int(std::lround(v))); });
    }
    // The wheels being removed may still take this frame's events: they go after it.
    void retire() {
        // Works on both wheels alike: the member is cleared at once, so surah() and ayah() give
        // null from here on, while the widget itself may live a little longer.
        for (QPointer<platform::WheelPicker>* w : {&surah_, &ayah_}) {
            if (!*w) continue;
            QPointer<platform::WheelPicker> old = *w;
            w->clear();
            // A wheel still spinning while it folds away must not change the range any more.
            QObject::disconnect(old, nullptr, this, nullptr);
            // Without an animation there is nothing left to draw, so the wheel goes immediately.
            // Otherwise it stays for the length of the fold, and the guarded pointer covers a
            // wheel destroyed before the timer fires.
            if (reducedMotion() || !isVisible()) delete old.data();
            else platform::Clock::current().singleShot(kWheelAreaMs, this, [old] { delete old.data(); });
        }
        ayahCount_ = 0;
    }

    platform::TweenRunner* grow_;
    QPointer<platform::WheelPicker> surah_, ayah_;
    int ayahCount_ = 0;
    std::function<void(int)> onSurah_, onAyah_;
};

class StepperButton : public MushafGlassButton {
public:
    StepperButton(GlassPalette spec, QString icon, QString name, std::function<void()> onTap)
        : MushafGlassButton(std::move(spec), [onTap] {
              selectionHaptic();
              onTap();
          }),
          icon_(std::move(icon)) {
        setObjectName(name);
        setFixedSize(kStepperButton, kStepperButton);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const GlassPalette& s = spec();
        // Hover and press feedback is drawn for an enabled button only; at a limit the icon is
        // merely faded.
        if (isEnabled()) paintWash(p, rounded(QRectF(rect()).adjusted(3, 3, -3, -3), 10), s.accent);
        const QColor ink = isEnabled() ? s.accent : withAlpha(s.mutedText, s.mutedText.alphaF() * kDisabledAlpha);
        glass_paint::drawIcon(p, icon_, ink,
                              QRectF((width() - kStepperIcon) / 2.0, (height() - kStepperIcon) / 2.0, kStepperIcon, kStepperIcon));
    }

private:
    QString icon_;
};

// A rounded box: minus, the value, plus.
class Stepper : public QWidget, public MushafGlassElement {
public:
    Stepper(GlassPalette spec, const QString& name, int max, std::function<void(int)> onChanged)
        : MushafGlassElement(spec), max_(max), onChanged_(std::move(onChanged)) {
        setObjectName(name);
        setFixedHeight(kStepperHeight);
        // Fixing the direction also keeps the value's painted rectangle, which is computed from
        // the left, between the two buttons.
        setLayoutDirection(Qt::LeftToRight);  // minus, value, plus read as digits do
        // The buttons propose a new value and do not store it. Pressing plus at 3 calls
        // onChanged_(4); the sheet clamps and stores the 4, and its sync() comes back through
        // set(4, ...).
        minus_ = new StepperButton(spec, QStringLiteral("minus"), name + QStringLiteral(".minus"),
                                   [this] { onChanged_(value_ - 1); });
        plus_ = new StepperButton(spec, QStringLiteral("plus"), name + QStringLiteral(".plus"),
                                  [this] { onChanged_(value_ + 1); });
        minus_->setAccessibleName(QStringLiteral("إنقاص"));
        plus_->setAccessibleName(QStringLiteral("زيادة"));
        auto* row = cardRow(this, {1, 1, 1, 1}, 0);
        row->addWidget(minus_);
        // Leaves the gap in which paintEvent() draws the number; there is no label widget for it.
        row->addSpacing(kStepperValueSlot);
        row->addWidget(plus_);
    }
    // Disabling keeps the value and still shows it, faded, so it is there again when the repeat is
    // no longer endless. An enabled stepper loses minus at 1 and plus at max_, which keeps the
    // proposed values within 1 to max_.
    void set(int value, bool enabled) {
        value_ = value;
        enabled_ = enabled;
        minus_->setEnabled(enabled && value > 1);
        plus_->setEnabled(enabled && value < max_);
        update();
    }
    int value() const { return value_; }
    QAbstractButton* minus() const { return minus_; }
    QAbstractButton* plus() const { return plus_; }
    // The leading 2 stands for the side margins of one pixel: 2 + 84 + 40 = 126.
    QSize sizeHint() const override { return {2 + 2 * kStepperButton + kStepperValueSlot, kStepperHeight}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const GlassPalette& s = spec();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kStepperRadius);
        p.fillPath(shape, s.controlFill);
        p.strokePath(shape, QPen(s.controlBorder, 1));
        const QColor ink = enabled_ ? s.text : withAlpha(s.mutedText, s.mutedText.alphaF() * kDisabledAlpha);
        // Starts after the margin and the minus button, at 1 + 42 = 43, and ends at 83 where plus
        // begins. The numbers must match the row built in the constructor.
        glass_paint::drawLine(p, QRectF(1 + kStepperButton, 0, kStepperValueSlot, height()), QString::number(value_),
                              s.rowTitleStyle().withWeight(800).withColor(ink), Qt::AlignCenter, Qt::LeftToRight);
    }
    void specChanged() override { update(); }

private:
    int max_;
    std::function<void(int)> onChanged_;
    StepperButton* minus_;
    StepperButton* plus_;
    int value_ = 1;
    bool enabled_ = true;
};

// "بلا توقف": the range without end.
class InfiniteChip : public MushafGlassButton {
public:
    // A tap does not change active_; the sheet flips its own flag and sync() reports it back
    // through setActive().
    InfiniteChip(GlassPalette spec, std::function<void()> onToggle)
        : MushafGlassButton(std::move(spec), [onToggle] {
              selectionHaptic();
              onToggle();
          }) {
        setObjectName(QStringLiteral("mushaf.options.infinite"));
        setText(QStringLiteral("بلا توقف"));
        setAccessibleName(text());
        setFixedHeight(kChipHeight);
    }
    void setActive(bool active) {
        active_ = active;
        update();
    }
    bool active() const { return active_; }
    // Rounded up so that the label is not cut by a fraction: a text of 60.2 needs 28 + 18 + 6 +
    // 60.2 = 112.2 and gets 113.
    QSize sizeHint() const override {
        return {int(std::ceil(2 * kChipPadding + kChipIcon + 6 + glass_paint::lineWidth(text(), style()))), kChipHeight};
    }
    // The minimum leaves out the label, so a narrow row may squeeze the chip down to its icon and
    // padding.
    QSize minimumSizeHint() const override { return {2 * kChipPadding + kChipIcon, kChipHeight}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const GlassPalette& s = spec();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = rounded(QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7), kStepperRadius);
        p.fillPath(shape, active_ ? s.chipFill(kChipFill) : s.controlFill);
        p.strokePath(shape, QPen(active_ ? s.chipBorder() : s.controlBorder, active_ ? kChipActiveBorder : 1.0));
        paintWash(p, shape, s.accent);
        const QColor ink = active_ ? s.accent : s.mutedText;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const double textW = glass_paint::lineWidth(text(), style());
        // Caps the icon and label at the room between the paddings. A chip 90 wide has 62 for
        // both, which leaves the label 62 - 18 - 6 = 38.
        const double total = std::min(width() - 2.0 * kChipPadding, kChipIcon + 6 + textW);
        const double startX = (width() - total) / 2;
        const QRectF icon(rtl ? startX + total - kChipIcon : startX, (height() - kChipIcon) / 2.0, kChipIcon, kChipIcon);
        glass_paint::drawIcon(p, QStringLiteral("infinity"), ink, icon);
        const QRectF label(rtl ? startX : startX + kChipIcon + 6, 0, total - kChipIcon - 6, height());
        glass_paint::drawLine(p, label, text(), style().withColor(ink), Qt::AlignVCenter | Qt::AlignLeading);
    }

private:
    TextStyle style() const { return spec().rowTitleStyle().withWeight(700); }
    bool active_ = false;
};

// Unlike the chip, it adds no haptic call and hands the tap callback straight to the base.
class PlayButton : public MushafGlassButton {
public:
    PlayButton(GlassPalette spec, std::function<void()> onTap) : MushafGlassButton(std::move(spec), std::move(onTap)) {
        setObjectName(QStringLiteral("mushaf.options.play"));
        setText(QStringLiteral("تشغيل النطاق"));
        setAccessibleName(text());
        setFixedHeight(kPlayHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const GlassPalette& s = spec();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = rounded(QRectF(rect()), kPlayRadius);
        p.fillPath(shape, s.accent);
        paintWash(p, shape, s.onAccent);
        const TextStyle style = s.rowTitleStyle().withSize(16).withWeight(800).withColor(s.onAccent);
        const double textW = glass_paint::lineWidth(text(), style);
        // Icon, gap and text are centred as one group. With a text of 100 in a width of 300 the
        // group is 128 wide and starts at 86; right-to-left puts the icon at its far end, at 194.
        const double total = kPlayIcon + kPlayIconGap + textW;
        const double startX = (width() - total) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        glass_paint::drawIcon(p, QStringLiteral("play"), s.onAccent,
                              QRectF(rtl ? startX + total - kPlayIcon : startX, (height() - kPlayIcon) / 2.0, kPlayIcon, kPlayIcon));
        // One pixel more than the measured text keeps rounding from cutting the line.
        glass_paint::drawLine(p, QRectF(rtl ? startX : startX + kPlayIcon + kPlayIconGap, 0, textW + 1, height()), text(), style,
                              Qt::AlignVCenter | Qt::AlignLeading);
    }
};

}  // namespace player_options


// ----- opening --------------------------------------------------------------------------------

QCoro::Task<> MushafPlayerOptionsSheet::show() {
    auto* audio = platform::tryFind<MushafAudioService>();
    auto* pages = platform::tryFind<MushafPageService>();
    const MushafViewSettingsService settings = MushafViewSettingsService::app();
    // Without the audio, the pages, an open settings store or a navigator, the request ends
    // quietly and no sheet appears.
    if (!audio || !pages || !settings.isOpen() || !platform::Nav::tryInstance()) co_return;
    // The sheet opens over the navigator it was asked from, or not at all: the reader may have
    // closed (and another window taken its place) while the chapters or the range loaded.
    const QPointer<platform::Nav> askedFrom = platform::Nav::tryInstance();
    // The guarded pointer turns null when the navigator is destroyed, and the comparison catches
    // another one having become current. It is checked after each wait that precedes the opening.
    const auto stillThere = [askedFrom] { return askedFrom && platform::Nav::tryInstance() == askedFrom.data(); };
    QList<QuranSurah> chapters;
    // Cached chapters skip the wait, and with it the need to check the navigator again.
    if (pages->cachedChapters()) {
        chapters = *pages->cachedChapters();
    } else {
        auto loading = pages->chapters();
        chapters = co_await std::move(loading);
        if (!stillThere()) co_return;
    }
    // The wheels take their items from this list, so an empty one means no sheet.
    if (chapters.isEmpty()) co_return;
    auto initialTask = initialSpec(audio, settings.option(MushafViewSettings::lastPlayerRange), chapters);
    const RangeSpec initial = co_await std::move(initialTask);
    if (!stillThere()) co_return;
    auto shown = showMushafPlayerSheet(QStringLiteral("/mushaf-player-options"), std::nullopt,
                                       [initial, chapters] { return new MushafPlayerOptionsSheet(initial, chapters); });
    co_await std::move(shown);
}

// Tries four sources in turn: the stored range, the verse now playing, the first verse of the
// reader's current page, and finally 1:1. The last three run to the end of their surah, while a
// stored range is returned as it was read. The text and the list are taken by value, so they stay
// valid while this waits.
QCoro::Task<RangeSpec> MushafPlayerOptionsSheet::initialSpec(MushafAudioService* audio, std::optional<QString> storedRange,
                                                             QList<QuranSurah> chapters) {
    if (const auto& stored = storedRange) {
        const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
        // Text that is not JSON, or is JSON but not an object, falls through to the default like
        // an unreadable range.
        if (doc.isObject()) {
            try {
                RangeSpec spec = RangeSpec::fromJson(doc.object());
                co_return spec;
            } catch (const std::exception&) {
                // A stored range that does not read gives way to the default.
            }
        }
    }
    std::optional<QString> start = audio->playingVerse.peek();
    if (!start) {
        if (auto* reader = platform::tryFind<MushafController>()) {
            auto first = audio->firstVerseOfPage(reader->currentPage().peek());
            start = co_await std::move(first);
        }
    }
    const QString from = start.value_or(QStringLiteral("1:1"));
    int surah = verseKeyParts(from).surah;
    // A key whose surah does not read still has to give a usable end verse; surah 1 stands in for
    // it.
    if (surah <= 0) surah = 1;
    RangeSpec spec;
    spec.fromVerseKey = from;
    // Playing on from 2:255, for instance, offers the range up to 2:286, the last verse of that
    // surah.
    spec.toVerseKey = verseKeyOf(surah, verseCountIn(chapters, surah));
    // Set explicitly, because an absent range repeat means an endless one.
    spec.rangeRepeat = 1;
    spec.perAyahRepeat = 1;
    co_return spec;
}

// ----- the sheet ------------------------------------------------------------------------------

MushafPlayerOptionsSheet::MushafPlayerOptionsSheet(RangeSpec initialRange, QList<QuranSurah> chapters, QWidget* parent)
    : QWidget(parent), chapters_(std::move(chapters)) {
    setObjectName(QStringLiteral("mushaf.options"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_TranslucentBackground);
    audio_ = platform::tryFind<MushafAudioService>();
    settings_ = MushafViewSettingsService::app();

    // At least 1, so that the clamp below has a valid upper bound even with an empty list.
    const int surahs = std::max(1, int(chapters_.size()));
    const auto bound = [&](const QString& key, int& surah, int& ayah) {
        // Read as it can: a part that does not read is 1, and the verse is clamped to the mushaf.
        const VerseRef parts = verseKeyParts(key);
        // The surah is settled first because the verse's limit depends on it: "2:300" becomes
        // surah 2, verse 286.
        surah = std::clamp(parts.surah > 0 ? parts.surah : 1, 1, surahs);
        ayah = std::clamp(parts.ayah > 0 ? parts.ayah : 1, 1, ayahCount(surah));
    };
    bound(initialRange.fromVerseKey, fromSurah_, fromAyah_);
    bound(initialRange.toVerseKey, toSurah_, toAyah_);
    // An absent count selects the endless mode; the stepper then holds 1, ready for when that mode
    // is turned off.
    infinite_ = !initialRange.rangeRepeat.has_value();
    rangeRepeat_ = std::clamp(initialRange.rangeRepeat.value_or(1), 1, kMaxRangeRepeat);
    perAyahRepeat_ = std::clamp(initialRange.perAyahRepeat, 1, kMaxAyahRepeat);

    // The sheet may be built without a parent, as show() does, so the palette then comes from the
    // player sheet's context.
    const GlassPalette spec = mushafGlass(parent ? parent : mushafPlayerSheetContext());
    auto* sheetBody = new MushafSheetScrollBody;
    inner_ = sheetBody;
    QVBoxLayout* column = sheetBody->column(kSheetPadding, kBottomExtra);
    column->addWidget(new MushafGrabber(spec), 0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->addWidget(new MushafSheetTitle(spec, QStringLiteral("خيارات الاستماع")));
    // Adds one titled card to the column. It captures the column and the palette by reference and
    // is used within this constructor only.
    const auto section = [&](const QString& icon, const QString& title, QWidget* content) {
        column->addSpacing(kSectionGap);
        column->addWidget(new MushafSectionTitle(spec, icon, title));
        column->addSpacing(kTitleGap);
        column->addWidget(new MushafGlassCard(spec, content, kCardPadding));
    };

    // The range
    auto* range = new QWidget;
    auto* rangeColumn = cardColumn(range, {0, 0, 0, 0}, 0);
    fromRow_ = new player_options::BoundRow(spec, QStringLiteral("من"));
    fromRow_->setObjectName(QStringLiteral("mushaf.options.from"));
    toRow_ = new player_options::BoundRow(spec, QStringLiteral("إلى"));
    toRow_->setObjectName(QStringLiteral("mushaf.options.to"));
    fromArea_ = new player_options::WheelArea(spec);
    toArea_ = new player_options::WheelArea(spec);
    connect(fromRow_, &QAbstractButton::clicked, this, [this] { toggleBound(Bound::from); });
    connect(toRow_, &QAbstractButton::clicked, this, [this] { toggleBound(Bound::to); });
    // Each wheel area stands directly below its own row, so an opened bound pushes down whatever
    // follows it.
    rangeColumn->addWidget(fromRow_);
    rangeColumn->addWidget(fromArea_);
    rangeColumn->addSpacing(kRowsGap);
    rangeColumn->addWidget(toRow_);
    rangeColumn->addWidget(toArea_);
    section(QStringLiteral("route"), QStringLiteral("نطاق التلاوة"), range);

    // Repeats
    rangeStepper_ = new player_options::Stepper(spec, QStringLiteral("mushaf.options.range"), kMaxRangeRepeat, [this](int v) {
        rangeRepeat_ = std::clamp(v, 1, kMaxRangeRepeat);
        sync();
    });
    infiniteChip_ = new player_options::InfiniteChip(spec, [this] {
        infinite_ = !infinite_;
        sync();
    });
    auto* repeats = new QWidget;
    auto* repeatRow = cardRow(repeats, {0, 0, 0, 0}, kRepeatGap);
    repeatRow->addWidget(rangeStepper_);
    // The chip takes the width the stepper leaves.
    repeatRow->addWidget(infiniteChip_, 1);
    section(QStringLiteral("repeat"), QStringLiteral("تكرار المقطع"), repeats);

    ayahStepper_ = new player_options::Stepper(spec, QStringLiteral("mushaf.options.ayah"), kMaxAyahRepeat, [this](int v) {
        perAyahRepeat_ = std::clamp(v, 1, kMaxAyahRepeat);
        sync();
    });
    auto* perAyah = new QWidget;
    auto* perAyahRow = new QHBoxLayout(perAyah);
    perAyahRow->setContentsMargins(0, 0, 0, 0);
    perAyahRow->addWidget(ayahStepper_);
    perAyahRow->addStretch(1);
    section(QStringLiteral("repeat-1"), QStringLiteral("تكرار كل آية"), perAyah);

    // Speed
    MushafSegmented::Segments speeds;
    for (double v : kMushafPlaybackSpeeds) speeds.append({QVariant(v), mushafSpeedLabel(v)});
    // The current speed need not be one of the offered ones, so the nearest is selected; without
    // an audio service that is the one nearest to 1.0.
    speed_ = new MushafSegmented(spec, speeds, QVariant(nearestMushafPlaybackSpeed(audio_ ? audio_->speed.peek() : 1.0)),
                                 [this](const QVariant& v) {
                                     if (!audio_) return;
                                     platform::detach(audio_->setSpeed(v.toDouble()));
                                 });
    speed_->setObjectName(QStringLiteral("mushaf.options.speed"));
    section(QStringLiteral("gauge"), QStringLiteral("سرعة التلاوة"), speed_);
    // Follows speed changes made elsewhere while the sheet is open. The subscription is bound to
    // the sheet.
    if (audio_)
        platform::ever(audio_->speed, this,
                       [this] { speed_->setSelected(QVariant(nearestMushafPlaybackSpeed(audio_->speed.peek()))); });

    column->addSpacing(kSectionGap + 4);
    play_ = new player_options::PlayButton(spec, [this] {
        platform::detach(playRange());
    });
    column->addWidget(play_);
    column->addSpacing(10);
    auto* note = new MushafMiniLabel(spec, QStringLiteral("تغيير القارئ أثناء التشغيل يوقف التلاوة الحالية"));
    column->addWidget(note);

    auto* scroll = sheetBody->intoScrollArea();
    scroll->setObjectName(QStringLiteral("mushaf.options.scroll"));
    // The content's layout requests are watched so that the sheet's height can follow the folding
    // wheels.
    inner_->installEventFilter(this);
    shell_ = MushafSheetShell::fill(this, spec, scroll, MushafCorners::top(MushafSheetShell::kSheetRadius));
    // Comes last, since it writes to the rows, the steppers and the chip, which must all exist by
    // now.
    sync();
}

MushafPlayerOptionsSheet::~MushafPlayerOptionsSheet() = default;

int MushafPlayerOptionsSheet::ayahCount(int surah) const { return verseCountIn(chapters_, surah); }

QString MushafPlayerOptionsSheet::surahName(int surah) const {
    for (const QuranSurah& s : chapters_)
        if (s.id == surah) return s.name;
    // A surah missing from the list is shown by its number, so the row's text is not left without
    // a surah.
    return QString::number(surah);
}

QSize MushafPlayerOptionsSheet::sizeHint() const {
    // The whole content: the scroll area only scrolls when the window is shorter.
    return inner_->sizeHint();
}

// The width is ignored: the content asks for the same height at any width.
int MushafPlayerOptionsSheet::heightForWidth(int) const { return inner_->sizeHint().height(); }

bool MushafPlayerOptionsSheet::eventFilter(QObject* watched, QEvent* event) {
    // The content grew or shrank (a wheel area folding): the sheet follows it.
    if (watched == inner_ && event->type() == QEvent::LayoutRequest) updateGeometry();
    // Not consumed, so the content still handles its own layout request.
    return false;
}

QString MushafPlayerOptionsSheet::boundText(Bound bound) const {
    const int surah = bound == Bound::from ? fromSurah_ : toSurah_;
    const int ayah = bound == Bound::from ? fromAyah_ : toAyah_;
    return QStringLiteral("سورة ") + surahName(surah) + QStringLiteral(" · آية ") + QString::number(ayah);
}

// Copies the fields into the controls, one way only. Handlers that change the range, the repeats
// or the open bound call it afterwards; repeating it is harmless, as unchanged rows return early.
void MushafPlayerOptionsSheet::sync() {
    fromRow_->setText(boundText(Bound::from));
    toRow_->setText(boundText(Bound::to));
    // An empty openBound_ equals neither value, so both rows then show as closed.
    fromRow_->setOpen(openBound_ == Bound::from);
    toRow_->setOpen(openBound_ == Bound::to);
    // Endless mode greys out the count but keeps it, so switching back restores the number chosen
    // before.
    rangeStepper_->set(rangeRepeat_, !infinite_);
    infiniteChip_->setActive(infinite_);
    ayahStepper_->set(perAyahRepeat_, true);
}

player_options::WheelArea* MushafPlayerOptionsSheet::areaOf(Bound bound) const { return bound == Bound::from ? fromArea_ : toArea_; }

// At most one bound is open. Tapping the open row folds it; tapping the other folds the first and
// opens the second in the same step.
void MushafPlayerOptionsSheet::toggleBound(Bound bound) {
    if (openBound_ == bound) {
        openBound_.reset();
        areaOf(bound)->close();
        sync();
        updateGeometry();
        return;
    }
    if (openBound_) areaOf(*openBound_)->close();
    // Set before the wheels are opened, because their callbacks use openBound_ to tell which end
    // of the range to change and ignore the turn when it is empty.
    openBound_ = bound;
    QStringList names;
    // The wheel's item number stands for the surah id less one, so the chapters must be listed by
    // id from 1 without gaps.
    for (const QuranSurah& s : chapters_) names << s.name;
    const int surah = bound == Bound::from ? fromSurah_ : toSurah_;
    const int ayah = bound == Bound::from ? fromAyah_ : toAyah_;
    // Wheel items count from 0 and verses from 1, hence the subtractions here and the additions in
    // the handlers.
    areaOf(bound)->open(names, surah - 1, ayahCount(surah), ayah - 1, [this](int i) { onWheelSurahChanged(i); },
                        [this](int i) { onWheelAyahChanged(i); });
    sync();
    updateGeometry();
}

void MushafPlayerOptionsSheet::onWheelSurahChanged(int index) {
    if (!openBound_) return;
    selectionHaptic();
    const bool from = openBound_ == Bound::from;
    int& surah = from ? fromSurah_ : toSurah_;
    int& ayah = from ? fromAyah_ : toAyah_;
    surah = std::clamp(index + 1, 1, std::max(1, int(chapters_.size())));
    const int count = ayahCount(surah);
    // A shorter surah pulls the verse back: at verse 286 of surah 2, turning to surah 3 with its
    // 200 verses gives 200. It is done here because rebuilding the ayah wheel does not report its
    // starting item.
    ayah = std::min(ayah, count);
    player_options::WheelArea* area = areaOf(*openBound_);
    const int item = area->ayah() ? area->ayah()->selectedIndex() : 0;
    // Keeps the ayah wheel's position where the new surah is long enough. With item 285 and a
    // count of 200, 285 lies past the last item, 199, so the capped verse less one, 199, is used.
    area->setAyahs(count, item > count - 1 ? ayah - 1 : item);
    sync();
}

void MushafPlayerOptionsSheet::onWheelAyahChanged(int index) {
    if (!openBound_) return;
    selectionHaptic();
    int& surah = openBound_ == Bound::from ? fromSurah_ : toSurah_;
    int& ayah = openBound_ == Bound::from ? fromAyah_ : toAyah_;
    // Clamped against the surah as it is now, which may have changed since the wheel was filled.
    ayah = std::clamp(index + 1, 1, ayahCount(surah));
    sync();
}

QCoro::Task<> MushafPlayerOptionsSheet::playRange() {
    // Works on copies, so putting the ends in order does not alter what the sheet's rows show.
    int fs = fromSurah_, fa = fromAyah_, ts = toSurah_, ta = toAyah_;
    // Pairs compare the surah first and the verse second. From 3:10 to 2:255 counts as reversed
    // and plays as 2:255 to 3:10.
    const bool swapped = std::pair(ts, ta) < std::pair(fs, fa);
    if (swapped) {
        std::swap(fs, ts);
        std::swap(fa, ta);
    }
    RangeSpec range;
    range.fromVerseKey = verseKeyOf(fs, fa);
    range.toVerseKey = verseKeyOf(ts, ta);
    // Left unset for the endless mode, the same convention the constructor reads back.
    if (!infinite_) range.rangeRepeat = rangeRepeat_;
    range.perAyahRepeat = perAyahRepeat_;
    // Stored already in order, and before playback starts, so the next opening offers this range
    // even if playing fails.
    settings_.setOption(MushafViewSettings::lastPlayerRange,
                        QString::fromUtf8(QJsonDocument(range.toJson()).toJson(QJsonDocument::Compact)));
    if (swapped) GetSnackbars::shortSnackbar(QString::fromUtf8(kSwapped));
    // Copied to a local because closing may end this sheet's life. After the close just locals are
    // used, and no member may be touched there.
    MushafAudioService* audio = audio_;
    closeMushafPlayerSheet(this);
    if (audio) {
        // Started without waiting for it, so the playback does not depend on this coroutine or on
        // the sheet.
        platform::detach(audio->playRange(range));
    }
    co_return;
}

QAbstractButton* MushafPlayerOptionsSheet::boundRow(Bound bound) const { return bound == Bound::from ? fromRow_ : toRow_; }
platform::WheelPicker* MushafPlayerOptionsSheet::surahWheel() const {
    // Null while no bound is open; otherwise the wheel of the open one, which is a new object
    // after each opening.
    return openBound_ ? areaOf(*openBound_)->surah() : nullptr;
}
platform::WheelPicker* MushafPlayerOptionsSheet::ayahWheel() const {
    return openBound_ ? areaOf(*openBound_)->ayah() : nullptr;
}
QAbstractButton* MushafPlayerOptionsSheet::rangeMinus() const { return rangeStepper_->minus(); }
QAbstractButton* MushafPlayerOptionsSheet::rangePlus() const { return rangeStepper_->plus(); }
QAbstractButton* MushafPlayerOptionsSheet::ayahMinus() const { return ayahStepper_->minus(); }
QAbstractButton* MushafPlayerOptionsSheet::ayahPlus() const { return ayahStepper_->plus(); }
QAbstractButton* MushafPlayerOptionsSheet::infiniteChip() const { return infiniteChip_; }
QAbstractButton* MushafPlayerOptionsSheet::playButton() const { return play_; }

}  // namespace app
