// The books section in tabs by type, the tab bar, and the installed header with its filter pill.
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/download_manager/controllers/download_manager_section.controller.h"
#include "app/presentation/download_manager/widgets/download_book_tabs.widget.h"
#include "app/presentation/download_manager/widgets/download.style.h"
#include "app/presentation/download_manager/widgets/download_section_body.widget.h"
#include "app/presentation/download_manager/widgets/download_section_entries.h"
#include "app/presentation/download_manager/widgets/download_tap_target.h"
#include "platform/async/detach.h"
#include "platform/views/svg_icon.h"
#include "platform/views/ticker.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace app {

namespace {

// The tab bar
constexpr int kTrackHeight = 40, kTrackPad = 4;
constexpr double kSelectedOutlineOpacity = 0.35;
constexpr int kTabBarGap = 8, kTabBarSide = 16;
// The installed header
constexpr int kPillHeight = 32, kPillPadH = 12, kPillIcon = 16, kPillIconGap = 6, kPillSlack = 4;
constexpr int kHeaderGap = 8, kHeaderBottom = 4;
constexpr double kFilterFillOpacity = 0.12, kFilterOutlineOpacity = 0.45;
constexpr qint64 kFilterMs = 200;
constexpr const char* kFilterLabel = "المتاح دون اتصال";

// Measuring and painting share this font, so a tab's hint and its drawn label agree on the size.
QFont tabFont(bool bold) { return appTextTheme().labelLarge.withWeight(bold ? 700 : 500).font(); }

// The statistic pill: a phone glyph and the summary on one line, cut with an ellipsis.
class StatPill : public QWidget {
public:
    // The width expands with the header while paintEvent draws a pill only as wide as its text
    // needs, so the rest of the widget stays empty.
    StatPill() {
        setObjectName(QStringLiteral("downloadStatPill"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(kPillHeight);
        onThemeChanged(this);
    }
    QString text;

protected:
    void paintEvent(QPaintEvent*) override {
        if (text.isEmpty()) return;
        const ThemeData& t = AppTheme::of(this);
        const bool rtl = isRightToLeft();
        const QFont font = appTextTheme().bodySmall.withWeight(600).font();
        const QFontMetrics fm(font);
        // A little slack: shaped Arabic can run a pixel or two past its measured advance.
        const int natural = kPillPadH * 2 + kPillIcon + kPillIconGap + fm.horizontalAdvance(text) + kPillSlack;
        // A summary 100 wide gives 24 + 16 + 6 + 100 + 4 = 150. In a narrower widget the pill
        // shrinks to the widget and the text is elided instead.
        const int w = std::min(width(), natural);
        QRect pill(rtl ? width() - w : 0, 0, w, height());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(download_look::mutedFill(t));
        p.drawRoundedRect(pill, height() / 2.0, height() / 2.0);
        // QRect::right() is the last pixel inside, one less than left plus width, hence the + 1.
        // In a right-to-left widget 300 wide with a pill of 150, right() is 299 and the icon
        // starts at 272, ending 12 short of the edge.
        const int iconX = rtl ? pill.right() - kPillPadH - kPillIcon + 1 : pill.left() + kPillPadH;
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("smartphone")), download_look::secondaryText(t),
                                 QRectF(iconX, (height() - kPillIcon) / 2.0, kPillIcon, kPillIcon));
        // A small arrow into the phone: what is on the device.
        const QPointF c(iconX + kPillIcon / 2.0, height() / 2.0);
        p.setPen(QPen(download_look::secondaryText(t), 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(0, -3), c + QPointF(0, 2));
        p.drawLine(c + QPointF(-2.2, 0), c + QPointF(0, 2.2));
        p.drawLine(c + QPointF(2.2, 0), c + QPointF(0, 2.2));
        // The slack is not subtracted here, so it goes to the text: a pill of 150 leaves 104 for a
        // summary measured at 100, and elidedText does not cut it for rounding.
        const int textW = w - kPillPadH * 2 - kPillIcon - kPillIconGap;
        const QRect tr(rtl ? pill.left() + kPillPadH : iconX + kPillIcon + kPillIconGap, 0, std::max(0, textW), height());
        p.setPen(download_look::secondaryText(t));
        p.setFont(font);
        drawPageText(p, tr, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), fm.elidedText(text, Qt::ElideRight, tr.width()), layoutDirection());
    }
};

// The "available offline" filter; the fill change animates.
class FilterPill : public DownloadTapTarget {
public:
    FilterPill(DownloadManagerSectionController* c) : controller_(c) {
        setObjectName(QStringLiteral("downloadFilterPill"));
        setAccessibleName(QString::fromUtf8(kFilterLabel));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kPillHeight);
        // The starting state is taken directly, so a filter that is already on appears lit without
        // an animation.
        on_ = c && c->showOnlyDownloaded.peek() ? 1 : 0;
        onThemeChanged(this);
    }
    // Moves on_, the lit fraction from 0 to 1, towards the new state. It is called on every header
    // refresh, also when only the counts changed, so a call that changes nothing must return
    // early.
    void follow(bool on) {
        const double target = on ? 1 : 0;
        // Matching the target is not enough while a tween runs: if it has just started from 0
        // towards 1 and the filter goes off again, on_ still equals 0 but the tween would carry it
        // to 1.
        if (target == on_ && !tween_.isRunning()) return;
        if (AppTheme::instance().reduceMotion.peek()) {
            on_ = target;
            update();
            return;
        }
        // Starting from the present on_ lets a reversal halfway turn back from the colour on
        // screen instead of jumping to an end.
        tween_.run(platform::Tween{on_, target, kFilterMs, platform::Curves::easeOutCubic}, [this](double v) {
            on_ = v;
            update();
        });
    }
    // Measured in the bold weight of the lit state, so that switching the filter does not change
    // the pill's width or push the statistic beside it.
    QSize sizeHint() const override {
        const QFontMetrics fm(appTextTheme().bodySmall.withWeight(700).font());
        return {kPillPadH * 2 + kPillIcon + kPillIconGap + fm.horizontalAdvance(QString::fromUtf8(kFilterLabel)), kPillHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        // Two states are used here: the icon, text colour and weight follow the controller's value
        // at once, while the fill and outline follow the animated on_.
        const bool on = controller_ && controller_->showOnlyDownloaded.peek();
        const bool rtl = isRightToLeft();
        const QColor accent = controller_ ? downloadSectionAccent(controller_->section, t.isDark()) : t.colorScheme.primary;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor off = download_look::mutedFill(t), lit = download_look::withOpacity(accent, kFilterFillOpacity);
        // Each channel, alpha included, is mixed by on_: 0 gives the muted fill, 1 the tinted
        // accent, and 0.5 the midpoint of the two.
        const QColor fill = QColor::fromRgbF(off.redF() + (lit.redF() - off.redF()) * on_, off.greenF() + (lit.greenF() - off.greenF()) * on_,
                                             off.blueF() + (lit.blueF() - off.blueF()) * on_,
                                             off.alphaF() + (lit.alphaF() - off.alphaF()) * on_);
        // The pen straddles the path, so the pill is drawn in by 0.75 to keep the 0.6 that the 1.2
        // wide outline puts outside it within the widget.
        const QRectF pill = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        p.setBrush(fill);
        // The outline fades in with the fill, at 0.225 opacity when on_ is 0.5. At rest in the off
        // state there is no outline unless the pill has focus, where the thicker pen marks it.
        p.setPen(on_ > 0 ? QPen(download_look::withOpacity(accent, kFilterOutlineOpacity * on_), hasFocus() ? 2 : 1.2)
                         : (hasFocus() ? QPen(t.colorScheme.primary, 2) : QPen(Qt::NoPen)));
        p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        const int iconX = rtl ? width() - kPillPadH - kPillIcon : kPillPadH;
        const QRectF icon(iconX, (height() - kPillIcon) / 2.0, kPillIcon, kPillIcon);
        if (on) {
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            p.drawEllipse(icon);
            platform::SvgIcon::paint(p, appIconPath(QStringLiteral("check")), Qt::white, icon.adjusted(3, 3, -3, -3));
        } else {
            platform::SvgIcon::paint(p, appIconPath(QStringLiteral("funnel")), download_look::secondaryText(t), icon);
        }
        const QFont font = appTextTheme().bodySmall.withWeight(on ? 700 : 500).font();
        p.setFont(font);
        p.setPen(on ? accent : download_look::secondaryText(t));
        // The icon and its gap are taken off the side the icon stands on: the text box starts at
        // 12 in a right-to-left pill, where the icon is on the right, and at 34 otherwise.
        const QRect tr(rtl ? kPillPadH : kPillPadH + kPillIcon + kPillIconGap, 0, width() - 2 * kPillPadH - kPillIcon - kPillIconGap, height());
        drawPageText(p, tr, Qt::AlignVCenter | Qt::AlignHCenter, QString::fromUtf8(kFilterLabel), layoutDirection());
    }
    // Changes the controller only. The pill's own look comes back through the header, whose
    // refresh is connected to showOnlyDownloaded and calls follow, so a change made elsewhere
    // animates the same way.
    void activate() override {
        if (controller_) controller_->toggleShowOnlyDownloaded();
    }

private:
    QPointer<DownloadManagerSectionController> controller_;
    double on_ = 0;
    platform::TweenRunner tween_{this};
};

// A sideways drag across a tab's page turns to the neighbouring tab; the release of such a drag
// never reaches a row as a tap.
class TabSwipe : public QObject {
public:
    static constexpr double kDistance = 64;
    // The parent must be the page being swiped, since eventFilter reads the layout direction from
    // it; it also owns the filter.
    TabSwipe(QObject* parent, std::function<void(bool forward)> turn) : QObject(parent), turn_(std::move(turn)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            // The press is noted but passed on, because it may still turn out to be a tap on a row
            // or the start of a scroll.
            if (e->button() == Qt::LeftButton) press_ = e->globalPosition();
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (!press_ || e->button() != Qt::LeftButton) break;
            const QPointF d = e->globalPosition() - *press_;
            // Cleared before the distance test, so one press is judged once, even if a parent
            // under the same filter sees the release again.
            press_.reset();
            // The drag must be long and clearly sideways. Moving 80 across and 30 down turns the
            // page, since 80 is over 60; 80 across and 45 down does not, since 90 would have to be
            // passed.
            if (std::abs(d.x()) >= kDistance && std::abs(d.x()) > 2 * std::abs(d.y())) {
                // Pages run right to left: a drag to the right brings the next one.
                const auto* page = qobject_cast<QWidget*>(parent());
                turn_(page && page->isRightToLeft() ? d.x() > 0 : d.x() < 0);
                // Swallows the release, which is what keeps the row under the pointer from being
                // activated.
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    std::function<void(bool)> turn_;
    std::optional<QPointF> press_;
};

}  // namespace

// ---- installed header --------------------------------------------------------------------------

DownloadInstalledHeader::DownloadInstalledHeader(DownloadManagerSectionController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("downloadInstalledHeader"));
    auto* row = cardRow(this, {0, 0, 0, kHeaderBottom}, kHeaderGap);
    auto* stat = new StatPill;
    // refresh and summary cast these two members back to StatPill and FilterPill, so whatever is
    // stored here must keep those types.
    stat_ = stat;
    auto* filter = new FilterPill(controller);
    filter_ = filter;
    row->addWidget(stat_, 1);
    row->addWidget(filter_);
    // The casts give the three differently typed values one common base for the loop. A change to
    // any of them runs the whole refresh, since the summary and the visibility depend on them
    // together.
    if (controller_)
        for (const platform::RxBase* rx : {static_cast<const platform::RxBase*>(&controller_->installedCount),
                                           static_cast<const platform::RxBase*>(&controller_->installedBytes),
                                           static_cast<const platform::RxBase*>(&controller_->showOnlyDownloaded)})
            connect(rx, &platform::RxBase::changed, this, [this] { refresh(); });
    refresh();
}

QString DownloadInstalledHeader::summary() const { return static_cast<StatPill*>(stat_)->text; }

void DownloadInstalledHeader::refresh() {
    if (!controller_) return;
    const QString text = controller_->installedSummaryAr();
    const bool filterOn = controller_->showOnlyDownloaded.peek();
    // Nothing on the device and the filter off: no row at all, so no filter to offer.
    setVisible(!(text.isEmpty() && !filterOn));
    static_cast<StatPill*>(stat_)->text = text;
    stat_->setAccessibleName(text);
    stat_->update();
    static_cast<FilterPill*>(filter_)->follow(filterOn);
}

// ---- tab bar -----------------------------------------------------------------------------------

DownloadBookTabBar::DownloadBookTabBar(QStringList labels, DownloadSection section, std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent), labels_(std::move(labels)), section_(section), onSelect_(std::move(onSelect)) {
    setObjectName(QStringLiteral("downloadBookTabBar"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kTrackHeight);
    onThemeChanged(this);
}

// The one place where the selection changes, for mouse, keys and swipes alike. Out of range and
// repeated indexes are ignored here, so callers may step past either end without checking, and
// onSelect_ runs only on a real change.
void DownloadBookTabBar::setCurrent(int index) {
    if (index < 0 || index >= labels_.size() || index == current_) return;
    current_ = index;
    update();
    if (onSelect_) onSelect_(index);
}

// Every label is measured in bold, so the hint does not change with the selected tab.
QSize DownloadBookTabBar::sizeHint() const {
    int w = 2 * kTrackPad;
    for (const QString& l : labels_) w += QFontMetrics(tabFont(true)).horizontalAdvance(l) + 2 * kPillPadH;
    return {w, kTrackHeight};
}
QSize DownloadBookTabBar::minimumSizeHint() const { return {80, kTrackHeight}; }

// Divides the track evenly and is used by both painting and hit testing, so a click lands on the
// tab that is seen. At a width of 308 with three labels, each tab is 100 wide and the first starts
// at 4, or at 204 when mirrored for right to left.
QList<QRect> DownloadBookTabBar::tabRects() const {
    QList<QRect> out;
    if (labels_.isEmpty()) return out;
    const int inner = width() - 2 * kTrackPad;
    // Whole pixels only: a remainder of the division stays unused at the end of the track.
    const int each = inner / int(labels_.size());
    for (int i = 0; i < labels_.size(); ++i) {
        QRect r(kTrackPad + i * each, kTrackPad, each, height() - 2 * kTrackPad);
        if (isRightToLeft()) r.moveLeft(width() - r.left() - r.width());
        out << r;
    }
    return out;
}

void DownloadBookTabBar::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const QColor accent = downloadSectionAccent(section_, t.isDark());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(hasFocus() ? QPen(t.colorScheme.primary, 2) : QPen(Qt::NoPen));
    p.setBrush(download_look::mutedFill(t));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), height() / 2.0, height() / 2.0);
    const QList<QRect> rects = tabRects();
    for (int i = 0; i < rects.size(); ++i) {
        const bool on = i == current_;
        if (on) {
            p.setPen(QPen(download_look::withOpacity(accent, kSelectedOutlineOpacity), 1));
            p.setBrush(t.colorScheme.surface);
            p.drawRoundedRect(QRectF(rects[i]).adjusted(0.5, 0.5, -0.5, -0.5), rects[i].height() / 2.0, rects[i].height() / 2.0);
        }
        const QFont f = tabFont(on);
        p.setFont(f);
        p.setPen(on ? accent : download_look::secondaryText(t));
        drawPageText(p, rects[i], Qt::AlignCenter, QFontMetrics(f).elidedText(labels_[i], Qt::ElideRight, rects[i].width() - 8), layoutDirection());
    }
}

void DownloadBookTabBar::mouseReleaseEvent(QMouseEvent* e) {
    const QList<QRect> rects = tabRects();
    for (int i = 0; i < rects.size(); ++i)
        if (rects[i].contains(e->position().toPoint())) setCurrent(i);
}

void DownloadBookTabBar::keyPressEvent(QKeyEvent* e) {
    // Arrows follow the reading direction: in a right-to-left bar the left arrow goes forward.
    const int forward = isRightToLeft() ? Qt::Key_Left : Qt::Key_Right;
    const int back = isRightToLeft() ? Qt::Key_Right : Qt::Key_Left;
    // At the last tab the clamped index equals the current one and setCurrent ignores it. With no
    // labels it comes out as -1 and is refused as well.
    if (e->key() == forward) setCurrent(std::min(int(labels_.size()) - 1, current_ + 1));
    else if (e->key() == back) setCurrent(std::max(0, current_ - 1));
    else if (e->key() == Qt::Key_Home) setCurrent(0);
    else if (e->key() == Qt::Key_End) setCurrent(int(labels_.size()) - 1);
    else QWidget::keyPressEvent(e);
}

// The focus ring is drawn by paintEvent, so gaining or losing focus needs a repaint.
void DownloadBookTabBar::focusInEvent(QFocusEvent*) { update(); }
void DownloadBookTabBar::focusOutEvent(QFocusEvent*) { update(); }

// ---- books body --------------------------------------------------------------------------------

QStringList DownloadSectionBody::tabLabels() const {
    auto* bar = qobject_cast<DownloadBookTabBar*>(tabBar_.data());
    return bar ? bar->labels() : QStringList{};
}

int DownloadSectionBody::currentTab() const { return tabPages_ ? tabPages_->currentIndex() : -1; }

// Goes through the bar rather than the pages: the bar's callback then switches the page, which
// keeps the highlighted tab, tab_ and the visible page in step.
void DownloadSectionBody::selectTab(int index) {
    if (auto* bar = qobject_cast<DownloadBookTabBar*>(tabBar_.data())) bar->setCurrent(index);
}

// Brings the books view in line with the controller. Without tabs it uses the plain list for the
// skeleton, the catalogue head or an empty line. With tabs it shows the frame, rebuilding the
// head, bar and pages only when their identity changes, and then refills each page's entries by
// key. An ordinary progress update therefore keeps the pages, their scroll offsets and the
// selected tab.
void DownloadSectionBody::fillBooks() {
    DownloadManagerSectionController* c = controller_;
    const QList<DownloadBookTypeTab>& tabs = c->bookTabs.peek();
    const QString notice = c->booksNotice.peek();
    if (tabs.isEmpty() || !booksFrame_) {
        if (booksFrame_) booksFrame_->hide();
        list_->show();
        QList<DownloadListEntry> entries;
        if (c->loading.peek() && tabs.isEmpty()) {
            entries << downloadSkeletonEntry();
        } else {
            if (auto head = downloadCatalogueHead(c, notice)) entries << *head;
            // A failed catalogue is not "no books": the error state above says so.
            if (!c->catalogueFailure.peek() || c->showOnlyDownloaded.peek())
                entries << downloadEmptyEntry(c->showOnlyDownloaded.peek() ? QStringLiteral("لا توجد كتب محمّلة على هذا الجهاز بعد.")
                                                                           : QStringLiteral("لا توجد كتب"));
        }
        list_->setEntries(entries);
        // Forgets the old tabs, so that when tabs return the frame is built afresh and starts at
        // the first one.
        tabIdentity_.clear();
        return;
    }
    list_->hide();
    booksFrame_->show();
    QStringList keys;
    for (const auto& tab : tabs) keys << tab.typeKey;
    const std::optional<DownloadListEntry> head = downloadCatalogueHead(c, notice);
    // Types a and b under a head keyed h give "a|b#h". A change in the types, their order or the
    // head's key means a rebuild.
    const QString identity = keys.join(QLatin1Char('|')) + QStringLiteral("#") + (head ? head->key : QString());
    auto* layout = static_cast<QVBoxLayout*>(booksFrame_->layout());
    if (identity != tabIdentity_) {
        // A new set of tabs starts again at the first one.
        const bool sameKeys = tabIdentity_.section(QLatin1Char('#'), 0, 0) == keys.join(QLatin1Char('|'));
        if (!sameKeys) tab_ = 0;
        tabIdentity_ = identity;
        clearLayout(layout, DroppedWidgets::leftShown);
        if (head) {
            auto* box = new QWidget;
            auto* bl = new QVBoxLayout(box);
            bl->setContentsMargins(kTabBarSide, 0, kTabBarSide, 0);
            bl->addWidget(head->make());
            // In a widget of its own, so that the next rebuild takes it away (a nested layout's
            // widgets would stay behind).
            auto* row = new QWidget;
            auto* rl = new QVBoxLayout(row);
            rl->setContentsMargins(0, 0, 0, 0);
            rl->addLayout(cappedColumn(box, int(DownloadScrollList::kMaxContentWidth)));
            layout->addWidget(row);
        }
        QStringList labels;
        for (const auto& tab : tabs) labels << tab.label;
        auto* pages = new QStackedWidget;
        // Set before the bar is given its tab below, because the bar's callback switches pages
        // through tabPages_.
        tabPages_ = pages;
        QPointer<DownloadSectionBody> self(this);
        auto* bar = new DownloadBookTabBar(labels, c->section, [self](int i) {
            if (!self || !self->tabPages_) return;
            self->tab_ = i;
            self->tabPages_->setCurrentIndex(i);
        });
        tabBar_ = bar;
        auto* barBox = new QWidget;
        auto* barRow = new QVBoxLayout(barBox);
        barRow->setContentsMargins(kTabBarSide, kTabBarGap, kTabBarSide, 0);
        barRow->addWidget(bar);
        // The same cap as the lists, so the bar lines up with the rows under it in a wide window.
        layout->addLayout(cappedColumn(barBox, int(DownloadScrollList::kMaxContentWidth)));
        QPointer<DownloadManagerSectionController> owner(c);
        for (int i = 0; i < tabs.size(); ++i) {
            auto* page = new DownloadScrollList(kTabBarGap, [owner]() -> QCoro::Task<> {
                if (!owner) co_return;
                // The captures live in the lambda and not in the coroutine's frame, so owner is
                // read before the first suspension and the task is held in a local while it is
                // awaited.
                QCoro::Task<> refreshing = owner->refreshList();
                co_await std::move(refreshing);
            });
            page->setObjectName(QStringLiteral("downloadBookTab.") + tabs[i].typeKey);
            // A swipe beyond the first or last tab asks for -1 or the tab count, which setCurrent
            // refuses, so the page stays where it is.
            page->addRowFilter(new TabSwipe(page, [self](bool forward) {
                if (self) self->selectTab(self->currentTab() + (forward ? 1 : -1));
            }));
            pages->addWidget(page);
        }
        layout->addWidget(pages, 1);
        // The list of tabs is not empty here, so the upper bound is at least 0, as std::clamp
        // requires.
        tab_ = std::clamp(tab_, 0, int(tabs.size()) - 1);
        bar->setCurrent(tab_);
        // Needed besides the call above: a bar that already stands at tab_ ignores setCurrent and
        // calls nothing back.
        pages->setCurrentIndex(tab_);
    }
    QPointer<DownloadManagerSectionController> owner(c);
    // Runs on every call, also when the frame was kept, and fills the hidden pages too, so turning
    // to another tab shows current rows at once.
    for (int i = 0; i < tabs.size() && tabPages_ && i < tabPages_->count(); ++i) {
        const DownloadBookTypeTab& tab = tabs[i];
        QList<DownloadListEntry> entries;
        // A copy, because the button's callback outlives this loop and the controller's list of
        // tabs may be replaced before it is pressed.
        const QString typeKey = tab.typeKey;
        const auto bar = sectionDownloadAllBar(
            c->pendingInBookTab(typeKey), &DownloadManagerSectionController::bookCountLabelAr, QStringLiteral("تنزيل كل الكتب"),
            [owner, typeKey] {
                if (!owner) return;
                // The button's callback cannot await, so the batch is detached and reports back
                // through the controller's batch values read below.
                platform::detach(owner->downloadAllInBookTab(typeKey));
            },
            c->batchRunning.peek(), c->batchDone.peek(), c->batchTotal.peek());
        if (bar) entries << downloadAllBarEntry(*bar, 0);
        for (int g = 0; g < tab.groups.size(); ++g) {
            // Headings are keyed by position, such as "group:0", so two groups with the same title
            // in one tab still have separate keys.
            DownloadListEntry heading = downloadHeaderEntry(tab.groups[g].title, g == 0, QStringLiteral("group:%1").arg(g));
            // The first heading normally opens the list; below the download bar it needs the bar's
            // gap instead.
            if (g == 0 && bar) heading.gapBefore = kDownloadBarGap;
            entries << heading;
            appendSectionRows(entries, tab.groups[g].items, c, 0);
        }
        // The cast holds because every page added to the stack above is a DownloadScrollList. The
        // entries are set without the lazy flag, so all rows of a tab are made at once.
        static_cast<DownloadScrollList*>(tabPages_->widget(i))->setEntries(entries);
    }
}

}  // namespace app
