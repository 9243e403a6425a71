/*
 * Shows a list of surahs with their verse counts, as a scrolling column or as a pill with a menu,
 * and reports the chosen one through a callback. surahNavEntries() turns grouped verses into the
 * entries that both controls take. The column remakes its rows from its options on each update(),
 * then scrolls to the focused row if the focus changed. The pill takes its entries and focus once,
 * in its constructor, and builds a fresh menu for each click. In both, an empty optional means all
 * surahs.
 */
#include "app/presentation/roots/screens/search_details/surah_nav.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/banded_fill.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/shared/roots/details.style.h"
#include "platform/views/curves.h"
#include "platform/views/effects.h"
#include "platform/views/ticker.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

namespace app {

namespace {
// The rows
constexpr int kRowSide = 12;
constexpr int kRowRadius = 10;
constexpr int kBarHeight = 3;
constexpr int kBarBottom = 6;
constexpr double kTrackOpacity = 0.07;
constexpr double kFillOpacity = 0.35;
constexpr double kSelectedTint = 0.10;
constexpr int kMarkSize = 13;
constexpr int kMarkGap = 6;
constexpr int kRevealMs = 180;
constexpr int kSkeletonRows = 6;
constexpr int kSkeletonCount = 12;
const char* const kRepeatIcon = "repeat-2";
// The menu pill
constexpr int kPillSide = 12;
constexpr int kPillGap = 6;
constexpr int kChevron = 14;
constexpr double kPillTint = 0.06;
constexpr double kPillBorder = 0.18;

const QString kAllSurahs = QString::fromUtf8("كل السور");
const QString kRepeatTip = QString::fromUtf8("في هذه السورة هناك تكرار للجذر في نفس الاية");

QColor valueBlue(const ThemeData& t) { return t.isDark() ? QColor(0xFF8FB4FF) : QColor(0xFF1E4FBF); }

// One row of the column: name, repeat mark, count and the count bar under them.
class SurahIndexRow : public QWidget {
public:
    // The fraction is clamped to 0..1 so the bar cannot outgrow its track. Without an onTap the
    // row keeps the arrow cursor and ignores clicks, which is how the loading rows are made.
    SurahIndexRow(QString name, int count, double fraction, bool selected, bool repeats, std::function<void()> onTap,
                  QWidget* parent = nullptr)
        : QWidget(parent), name_(std::move(name)), count_(count), fraction_(std::clamp(fraction, 0.0, 1.0)),
          selected_(selected), onTap_(std::move(onTap)) {
        setFixedHeight(SurahIndexColumn::kRowHeight);
        setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setAccessibleName(name_);
        setProperty("selected", selected_);
        if (repeats) {
            mark_ = new AppIcon(QString::fromLatin1(kRepeatIcon), kMarkSize,
                                [](const ThemeData& t) { return details_style::accentInk(t); }, this);
            mark_->setToolTip(kRepeatTip);
        }
        onThemeChanged(this);
    }
    bool selected() const { return selected_; }
    QString name() const { return name_; }
    // The name as the row paints it now (shortened to its room).
    QString shownName() const { return measured().shown; }

protected:
    void resizeEvent(QResizeEvent*) override {
        if (!mark_) return;
        const int nameW = std::min(measured().nameWidth, width() - 2 * kRowSide - 60);
        const int x = width() - kRowSide - nameW - kMarkGap - kMarkSize;  // right to left: after the name
        // Centred in the part of the row above the bottom margin: (42 - 6 - 13) / 2 = 11 from the
        // top.
        mark_->setGeometry(x, (height() - kBarBottom - kMarkSize) / 2, kMarkSize, kMarkSize);
    }
    void changeEvent(QEvent* e) override {
        // A font change can leave the width and both text styles equal, so the check in measured()
        // would miss it. A width of -1 matches no real width and forces a new measurement.
        if (e->type() == QEvent::FontChange || e->type() == QEvent::ApplicationFontChange) measured_.width = -1;
        QWidget::changeEvent(e);
    }
    void paintEvent(QPaintEvent* e) override {
        const ThemeData& t = AppTheme::of(this);
        const Measured& m = measured();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (selected_) {
            p.setPen(Qt::NoPen);
            p.setBrush(details_style::withAlpha(t.colorScheme.primary, kSelectedTint));
            drawBandedRoundedRect(p, rect().adjusted(2, 1, -2, -1), kRowRadius, e->rect());
        }
        // The text is centred in the room above the bar, 42 - 6 - 3 = 33 high, rather than in the
        // whole row.
        const QRect line(kRowSide, 0, width() - 2 * kRowSide, height() - kBarBottom - kBarHeight);
        p.setFont(m.countFont);
        p.setPen(t.appColors.textMuted.isValid() ? t.appColors.textMuted : t.colorScheme.onSurfaceVariant);
        drawPageText(p, QRect(line.left(), line.top(), m.countWidth, line.height()), Qt::AlignVCenter | Qt::AlignLeft, m.count,
                     layoutDirection());
        p.setFont(m.nameFont);
        p.setPen(selected_ ? t.colorScheme.primary : t.colorScheme.onSurface);
        drawPageText(p, QRect(line.left() + m.countWidth + 8, line.top(), line.width() - m.countWidth - 8, line.height()),
                     Qt::AlignVCenter | Qt::AlignRight, m.shown, layoutDirection());
        // The bar starts at the row's start edge, the right one.
        const QRectF track(kRowSide, height() - kBarBottom - kBarHeight, width() - 2 * kRowSide, kBarHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(details_style::withAlpha(t.colorScheme.primary, kTrackOpacity));
        p.drawRoundedRect(track, 1.5, 1.5);
        if (fraction_ > 0) {
            // In a row 220 wide the track is 220 - 24 = 196 wide and ends at 208. A fraction of
            // 0.25 gives a fill 49 wide, running from 159 to 208.
            const double w = track.width() * fraction_;
            p.setBrush(details_style::withAlpha(t.colorScheme.primary, kFillOpacity));
            p.drawRoundedRect(QRectF(track.right() - w, track.top(), w, kBarHeight), 1.5, 1.5);
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && onTap_) onTap_();
    }

private:
    // The fonts and the shortened name, made again when the width or the theme's text styles
    // change: the index paints every row on each frame of the page around it, and the fonts
    // and the shortening cost more than the drawing.
    struct Measured {
        int width = -1;
        TextStyle nameStyle, countStyle;
        QFont nameFont, countFont;
        QString count, shown;
        int countWidth = 0, nameWidth = 0;
    };
    // Returns the cache, refreshed first if needed. Name, count and selection are not compared
    // because they are set once in the constructor; code that lets them change later must also
    // reset the cached width to -1.
    const Measured& measured() const {
        const ThemeData& t = AppTheme::of(this);
        const TextStyle nameStyle = t.textTheme.bodyMedium.withWeight(selected_ ? 800 : 500);
        const TextStyle& countStyle = t.textTheme.labelSmall;
        Measured& m = measured_;
        if (m.width == width() && m.nameStyle == nameStyle && m.countStyle == countStyle) return m;
        m.width = width();
        m.nameStyle = nameStyle;
        m.countStyle = countStyle;
        m.nameFont = nameStyle.font();
        m.countFont = countStyle.font();
        m.count = QString::number(count_);
        const QFontMetrics names(m.nameFont);
        m.countWidth = QFontMetrics(m.countFont).horizontalAdvance(m.count);
        m.nameWidth = names.horizontalAdvance(name_);
        // The room left for the name after the side margins, the count, a gap of 8 and the repeat
        // mark. With a width of 220, a count 14 wide and a mark it is 220 - 24 - 14 - 8 - 19 =
        // 155; without the mark it is 174.
        const int room = width() - 2 * kRowSide - m.countWidth - 8 - (mark_ ? kMarkSize + kMarkGap : 0);
        m.shown = names.elidedText(name_, Qt::ElideRight, room);
        return m;
    }
    QString name_;
    int count_;
    double fraction_;
    bool selected_;
    std::function<void()> onTap_;
    AppIcon* mark_ = nullptr;
    mutable Measured measured_;
};

}  // namespace

QList<SurahNavEntry> surahNavEntries(const std::shared_ptr<const SurahAyahGroups>& groups) {
    QList<SurahNavEntry> out;
    if (!groups) return out;
    for (const auto& [name, verses] : *groups) {
        // One verse with two or more highlighted words is enough. Verses with 1, 2 and 1
        // highlighted words give a count of 3 and repeats set; three verses with one word each
        // give the same count without it.
        const bool repeats =
            std::any_of(verses.begin(), verses.end(), [](const QuranAyah& a) { return a.highlightedWords.size() > 1; });
        out.append({int(verses.size()), name, repeats});
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

SurahIndexColumn::SurahIndexColumn(Options options, QWidget* parent)
    : QWidget(parent), o_(std::move(options)), reveal_(new platform::TweenRunner(this)) {
    setObjectName(QStringLiteral("surahIndexColumn"));
    auto* column = cardColumn(this, {0, 0, 0, 0}, 0);
    auto* title = new QLabel(QString::fromUtf8("السور"));
    title->setFont(AppTheme::of(this).textTheme.labelMedium.font());
    title->setFixedHeight(int(o_.headerHeight));
    title->setContentsMargins(kRowSide, 0, kRowSide, 0);
    title->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    setTextTone(title, TextTone::onSurfaceVariant);
    column->addWidget(title);
    scroll_ = plainScrollArea();
    column->addWidget(scroll_, 1);
    rebuild();
}

void SurahIndexColumn::update(Options options) {
    // Compared before the move below, which overwrites the old focus. New entries with an
    // unchanged focus leave the list where the user scrolled it.
    const bool refocus = options.focusedSurah != o_.focusedSurah;
    o_ = std::move(options);
    rebuild();
    // Put off to the next turn of the event loop, so that the new rows can be laid out before the
    // viewport height and the scroll range are read. The column is the timer's context, so the
    // call is dropped if the column is destroyed first.
    if (refocus) QTimer::singleShot(0, this, [this] { revealFocus(); });
}

// The share of the largest count: with counts 40, 10 and 20, entry 1 gives 10 / 40 = 0.25.
// Starting the largest at 1 avoids a division by zero when the counts are all zero, and an index
// outside the list gives 0.
double SurahIndexColumn::barFraction(const QList<SurahNavEntry>& entries, int entry) {
    int largest = 1;
    for (const SurahNavEntry& e : entries) largest = std::max(largest, e.ayahs);
    return entry < 0 || entry >= entries.size() ? 0 : double(entries[entry].ayahs) / largest;
}

// Makes the whole content anew. The scroll area owns its widget and deletes the previous one in
// setWidget(), so rows_ and skeleton_ are cleared first and must not be kept by callers across an
// update. While loading, rows_ stays empty and only the skeleton is shown.
void SurahIndexColumn::rebuild() {
    const int keep = scroll_->verticalScrollBar()->value();
    rows_.clear();
    skeleton_ = nullptr;
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* list = cardColumn(content, {0, 0, 0, int(o_.bottomInset)}, 0);
    if (o_.loading) {
        auto* bones = new QWidget;
        auto* boneColumn = cardColumn(bones, {0, 0, 0, 0}, 0);
        for (int i = 0; i < kSkeletonRows; ++i)
            boneColumn->addWidget(new SurahIndexRow(QString::fromUtf8("سورة البقرة"), kSkeletonCount, 0.5, false, false, {}));
        auto* shimmer = new platform::Shimmer(bones);
        skeleton_ = shimmer;
        list->addWidget(shimmer);
    } else {
        const auto tap = [this](std::optional<QString> v) {
            return [this, v] {
                if (o_.onFocusSurah) o_.onFocusSurah(v);
            };
        };
        // Row 0 is selected when no surah is focused. Its number is the count of surahs, not of
        // verses, and its fraction of 0 leaves the track without a fill.
        rows_ << new SurahIndexRow(kAllSurahs, int(o_.entries.size()), 0, !o_.focusedSurah, false, tap(std::nullopt));
        for (int i = 0; i < o_.entries.size(); ++i) {
            const SurahNavEntry& e = o_.entries[i];
            rows_ << new SurahIndexRow(e.name, e.ayahs, barFraction(o_.entries, i), o_.focusedSurah == e.name, e.repeats,
                                       tap(e.name));
        }
        for (QWidget* r : rows_) list->addWidget(r);
    }
    list->addStretch(1);
    scroll_->setWidget(content);
    // Needed a second time because QScrollArea::setWidget() turns the automatic background fill
    // on.
    content->setAutoFillBackground(false);
    // Puts the user's position back after the swap; the bar limits it to its current range, so a
    // shorter list may end up at a lower value.
    scroll_->verticalScrollBar()->setValue(keep);
}

int SurahIndexColumn::rowCount() const { return int(rows_.size()); }

// A focused name that matches no entry selects nothing, since row 0 needs an empty focus; the
// result is then -1, as it is while loading. The cast holds because rebuild() puts only
// SurahIndexRow objects in rows_.
int SurahIndexColumn::selectedRow() const {
    for (int i = 0; i < rows_.size(); ++i)
        if (static_cast<SurahIndexRow*>(rows_[i])->selected()) return i;
    return -1;
}

// An index outside the list gives a null pointer.
QWidget* SurahIndexColumn::row(int i) const { return rows_.value(i); }

QString SurahIndexColumn::shownName(int i) const {
    return i >= 0 && i < rows_.size() ? static_cast<SurahIndexRow*>(rows_[i])->shownName() : QString();
}

// Scrolls just far enough to show the focused row in full, and not at all if it is already in
// view. With no focus, or a name that is not among the entries, the target stays row 0.
void SurahIndexColumn::revealFocus() {
    if (!scroll_->widget()) return;
    int target = 0;
    if (o_.focusedSurah) {
        for (int i = 0; i < o_.entries.size(); ++i)
            if (o_.entries[i].name == *o_.focusedSurah) {
                // Entry i stands in row i + 1, because the row for all surahs comes first.
                target = i + 1;
                break;
            }
    }
    QScrollBar* bar = scroll_->verticalScrollBar();
    // Positions can be computed rather than asked of the rows because each row has the same fixed
    // height and the list has neither spacing nor a top margin. Changing either of these breaks
    // the sum.
    const int top = target * kRowHeight, bottom = top + kRowHeight;
    const int view = scroll_->viewport()->height();
    const int offset = bar->value();
    if (top >= offset && bottom <= offset + view) return;
    // A row above the view is aligned to its top, a row below to its bottom. Row 10 spans 420 to
    // 462, so a view 300 high at offset 0 scrolls to 462 - 300 = 162.
    const int to = std::clamp(top < offset ? top : bottom - view, bar->minimum(), bar->maximum());
    if (AppTheme::instance().reduceMotion.peek()) {
        bar->setValue(to);
        return;
    }
    reveal_->run(platform::Tween{double(offset), double(to), kRevealMs, platform::Curves::easeOutCubic},
                 [bar](double v) { bar->setValue(int(std::lround(v))); });
}

// ---------------------------------------------------------------------------------------------

SurahFocusMenu::SurahFocusMenu(QList<SurahNavEntry> entries, std::optional<QString> focusedSurah,
                               FocusSurah onFocusSurah, QWidget* parent)
    : QWidget(parent), entries_(std::move(entries)), focused_(std::move(focusedSurah)), onFocus_(std::move(onFocusSurah)) {
    setObjectName(QStringLiteral("surahFocusMenu"));
    setToolTip(QString::fromUtf8("اختيار السورة"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* chevron = new AppIcon(QStringLiteral("chevron-down"), kChevron,
                                [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; }, this);
    chevron->setObjectName(QStringLiteral("chevron"));
    onThemeChanged(this, [this] { updateGeometry(); });
}

QString SurahFocusMenu::valueText() const { return focused_.value_or(kAllSurahs); }

// The value counts for at most 140, so a long name is shortened instead of stretching the pill.
// With a label 40 wide and a value 60 wide the width is 12 + 40 + 6 + 60 + 6 + 14 + 12 = 150.
// paintEvent() subtracts the same parts, so a change to one must be made in both.
QSize SurahFocusMenu::sizeHint() const {
    const ThemeData& t = AppTheme::of(this);
    const QFontMetrics small(t.textTheme.labelSmall.font());
    const QFontMetrics value(t.textTheme.labelLarge.withWeight(700).font());
    const int w = kPillSide + small.horizontalAdvance(QString::fromUtf8("السورة:")) + kPillGap +
                  std::min(140, value.horizontalAdvance(valueText())) + kPillGap + kChevron + kPillSide;
    return {w, kHeight};
}

void SurahFocusMenu::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(details_style::withAlpha(t.colorScheme.primary, kPillBorder), 1));
    p.setBrush(details_style::withAlpha(t.colorScheme.primary, kPillTint));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // Right to left: label, value, then the chevron at the left end.
    const QFont small = t.textTheme.labelSmall.font();
    const QFont value = t.textTheme.labelLarge.withWeight(700).font();
    const QString label = QString::fromUtf8("السورة:");
    int x = width() - kPillSide;
    const int labelW = QFontMetrics(small).horizontalAdvance(label);
    p.setFont(small);
    p.setPen(t.colorScheme.onSurfaceVariant);
    drawPageText(p, QRect(x - labelW, 0, labelW, height()), Qt::AlignVCenter | Qt::AlignRight, label, layoutDirection());
    x -= labelW + kPillGap;
    // What is left between the label and the chevron. In a pill 150 wide with a label 40 wide, x
    // is now 150 - 12 - 46 = 92, which leaves 92 - 12 - 14 - 6 = 60 for the value.
    const int valueW = x - kPillSide - kChevron - kPillGap;
    p.setFont(value);
    p.setPen(valueBlue(t));
    drawPageText(p, QRect(kPillSide + kChevron + kPillGap, 0, valueW, height()), Qt::AlignVCenter | Qt::AlignRight,
                 QFontMetrics(value).elidedText(valueText(), Qt::ElideRight, valueW), layoutDirection());
}

void SurahFocusMenu::resizeEvent(QResizeEvent*) {
    if (auto* chevron = findChild<QWidget*>(QStringLiteral("chevron")))
        chevron->setGeometry(kPillSide, (height() - kChevron) / 2, kChevron, kChevron);
}

// The menu is a child of the pill, and each call makes another one. mouseReleaseEvent() has its
// menu deleted on close; other callers have to dispose of theirs or leave it to the pill's
// destruction.
QMenu* SurahFocusMenu::buildMenu() {
    auto* menu = new QMenu(this);
    menu->setLayoutDirection(Qt::RightToLeft);
    const auto add = [&](const QString& label, int count, bool selected, bool repeats, const QString& value) {
        // The two-string arg() fills %1 and %2 in one pass, which leaves %3 as the lowest marker
        // for the count.
        QAction* a = menu->addAction(QStringLiteral("%1%2    %3").arg(label, repeats ? QStringLiteral(" ⟲") : QString()).arg(count));
        a->setCheckable(true);
        a->setChecked(selected);
        a->setData(value);
        connect(a, &QAction::triggered, this, [this, value] { choose(value); });
        if (selected) menu->setActiveAction(a);
    };
    add(kAllSurahs, int(entries_.size()), !focused_, false, QString());
    for (const SurahNavEntry& e : entries_) add(e.name, e.ayahs, focused_ == e.name, e.repeats, e.name);
    return menu;
}

// Turns the empty string that stands for all surahs back into an empty optional. It only reports
// the choice: focused_ is left alone, so the pill's own text does not change here.
void SurahFocusMenu::choose(const QString& value) {
    if (onFocus_) onFocus_(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
}

// Opens on release, and only if the pointer is still over the pill, so a press can be called off
// by dragging away. popup() returns at once, hence the menu has to delete itself on close.
void SurahFocusMenu::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !rect().contains(e->pos())) return;
    QMenu* menu = buildMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(QPoint(width(), height())));
}

}  // namespace app
