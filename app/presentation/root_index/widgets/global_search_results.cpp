/*
 * Shows the hits of a search across all indexes as a column of cards, each with a root and the
 * places where it was found. A change of the hits, the search progress or the desk's root rebuilds
 * the cards and keeps the scroll offset. Clicks and keys either go to the controller or open the
 * root's page, depending on the arrangement and on what was hit. The view joins the screen's
 * keyboard columns once it stands among its parents, and leaves them when destroyed. Two chips
 * lead from a narrowed view back to the full results.
 */
#include "app/presentation/root_index/widgets/global_search_results.h"

#include "app/data/services/root_index.service.h"
#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/layout/focus.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/root_index/controllers/root_index.controller.h"
#include "app/presentation/root_index/index_insets.h"
#include "app/presentation/root_index/root_index.open.h"
#include "app/presentation/root_index/widgets/index_lens.h"
#include "app/presentation/root_index/widgets/index.style.h"
#include "app/presentation/root_index/widgets/index_table_column.h"
#include "platform/async/frame.h"
#include "platform/registry/registry.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace app {

namespace {
// The view
constexpr int kPadding = 12, kCardGap = 10;
constexpr int kSkeletons = 3, kSkeletonHeight = 96;
constexpr double kSingleMaxWidth = 600;
// A card
constexpr double kCardRadius = 16;
constexpr int kCardPadding = 12;
constexpr double kNameSize = 20;
constexpr double kCursorOutline = 2, kCurrentOutline = 1.5;
// A location row
constexpr int kRowHeight = 32, kDot = 8;
// Up to three places in one index get a row each; from four on they share one row with a count.
constexpr int kCollapseAbove = 3;

// Does nothing when no analytics service is registered.
void capture(const QString& name, QVariantMap properties) {
    if (auto* analytics = platform::Registry::instance().tryFind<AnalyticsService>()) analytics->capture(name, properties);
}

// Sort weight of an index: those with the v2 display mode come after the rest. A location without
// an index weighs 0.
int weightOf(const GlobalHitLocation& l) {
    if (!l.index) return 0;
    return RootIndexController::v2TopicIndexDisplayMode(l.index) ? 1 : 0;
}

// A location without an index gets the colour of the user groups; others get theirs from the
// position in the palette.
QColor locationColor(const GlobalHitLocation& l) {
    return l.index ? lensPaletteColor(l.position) : QColor::fromRgba(kUserGroupsLensColor);
}

// A card whose outline shows the cursor, the current hit or neither.
class HitCard : public QWidget {
public:
    // lens is the outline colour of the current hit; the cursor takes the theme's primary colour
    // instead.
    HitCard(QColor lens, QWidget* parent) : QWidget(parent), lens_(lens) { onThemeChanged(this); }
    void setState(int s) {
        state_ = s;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeData& t = AppTheme::of(this);
        QPen pen(state_ == 2 ? t.colorScheme.primary : state_ == 1 ? lens_ : t.appColors.hairline,
                 state_ == 2 ? kCursorOutline : state_ == 1 ? kCurrentOutline : 1);
        p.setPen(pen);
        p.setBrush(t.appColors.surfaceSoft);
        // The inset of 1 keeps the whole outline inside the widget: half of the 2-wide cursor pen
        // falls outside the path, which is exactly 1.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCardRadius, kCardRadius);
    }

private:
    QColor lens_;
    int state_ = 0;  // 0 faint, 1 current, 2 cursor
};

// The tappable head of a card.
class Tappable : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A release outside the widget does not count, so a press can be called off by dragging
        // away.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap) {
            // The card may be rebuilt by what the tap starts: run it after this event.
            auto tap = onTap;
            // With this widget as the context, Qt drops the queued call if the widget is destroyed
            // first. The copy of the callback does not depend on the member.
            QMetaObject::invokeMethod(this, [tap] { tap(); }, Qt::QueuedConnection);
        }
    }
};

// A tappable row of a place.
class PlaceRow : public QWidget {
public:
    PlaceRow(LocationRow row, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), row_(std::move(row)), onTap_(std::move(onTap)) {
        setFixedHeight(kRowHeight);
        setCursor(Qt::PointingHandCursor);
        // Reached with Tab; a click does not put the keyboard focus on the row.
        setFocusPolicy(Qt::TabFocus);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeData& t = AppTheme::of(this);
        const QColor color = locationColor(row_.location);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // x is the edge where the next piece starts, and it moves in reading direction. Right to
        // left at width 300 it starts at 296, the dot covers 288 to 296, and the text goes on from
        // 280.
        double x = rtl ? width() - 4 : 4;
        const auto put = [&](const QString& text, const QColor& c, int weight, double maxWidth) {
            p.setFont(indexFont(this, 12.5, weight));
            p.setPen(c);
            const QFontMetricsF m(p.font());
            // Text is cut to maxWidth first and x then moves by the width really used, so a short
            // name leaves its spare room to the title.
            const QString shown = m.elidedText(text, Qt::ElideRight, maxWidth);
            const double w = m.horizontalAdvance(shown);
            drawPageText(p, QRectF(rtl ? x - w : x, 0, w + 1, height()), Qt::AlignVCenter, shown, layoutDirection());
            x += rtl ? -(w + 8) : (w + 8);
        };
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(rtl ? x - kDot : x, height() / 2.0 - kDot / 2.0, kDot, kDot));
        x += rtl ? -(kDot + 8) : (kDot + 8);
        // The index name may take 35% of the row at most, which keeps room for the title.
        put(lensStem(row_.location.indexName), color, 700, width() * 0.35);
        put(QStringLiteral("›"), t.appColors.textMuted, 400, 20);
        // A row that stands for several places names their number, as the title of one group would
        // mislead.
        const QString title = row_.count > 1 ? QStringLiteral("في ") + arabicGroupCount(row_.count) : row_.location.groupTitle;
        // The title gets what is left on its side less 24, but never under 20. Right to left the
        // room left is x itself, otherwise width() - x.
        put(title, t.colorScheme.onSurface, 500, std::max(20.0, rtl ? x - 24 : width() - x - 24));
        if (hasFocus()) {
            p.setPen(QPen(t.colorScheme.primary, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
    }
    // The callback runs inside the event. If it leads to a rebuild(), the old cards are left to
    // deleteLater(), so this row still exists when the call returns.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && onTap_) onTap_();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && onTap_) {
            onTap_();
            e->accept();
            return;
        }
        QWidget::keyPressEvent(e);
    }

private:
    LocationRow row_;
    std::function<void()> onTap_;
};

}  // namespace

// Groups the places by index name, orders the indexes by weight and then by position, and gives
// each index its rows. Indexes equal in both keep the order in which they first appeared.
QList<LocationRow> globalLocationRows(const QList<GlobalHitLocation>& locations) {
    QStringList order;
    QHash<QString, QList<GlobalHitLocation>> byIndex;
    for (const GlobalHitLocation& l : locations) {
        if (!byIndex.contains(l.indexName)) order << l.indexName;
        byIndex[l.indexName] << l;
    }
    std::stable_sort(order.begin(), order.end(), [&](const QString& a, const QString& b) {
        // A name enters order together with its first location, so no list here is empty.
        const GlobalHitLocation& la = byIndex[a].first();
        const GlobalHitLocation& lb = byIndex[b].first();
        if (weightOf(la) != weightOf(lb)) return weightOf(la) < weightOf(lb);
        return la.position < lb.position;
    });
    QList<LocationRow> out;
    for (const QString& name : order) {
        // A copy is sorted, which leaves the lists in byIndex as they were.
        QList<GlobalHitLocation> group = byIndex[name];
        std::stable_sort(group.begin(), group.end(), [](const GlobalHitLocation& a, const GlobalHitLocation& b) {
            // Compares the numbers in the titles as integers, so a group 2 comes before a group
            // 10, which comparing as text would reverse.
            const auto na = RootIndexService::extractIntToken(a.groupTitle), nb = RootIndexService::extractIntToken(b.groupTitle);
            if (!na || !nb) return false;
            return *na < *nb;
        });
        // Four places in an index become one row with count 4, carrying the first place after
        // sorting; three places become three rows with count 1.
        if (group.size() > kCollapseAbove) {
            out << LocationRow{group.first(), int(group.size())};
        } else {
            for (const GlobalHitLocation& l : group) out << LocationRow{l, 1};
        }
    }
    return out;
}

GlobalSearchResultsView::GlobalSearchResultsView(std::shared_ptr<RootIndexController> controller, bool standalone,
                                                 IndexLayout layout, IndexCursorColumn column, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), standalone_(standalone), layout_(layout), column_(column) {
    setObjectName(QStringLiteral("global_results"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("نتائج البحث"));
    setAccessibleDescription(QStringLiteral("تنقّل بالأسهم، و«Enter» يفتح"));
    auto* l = cardColumn(this, {});
    area_ = plainScrollArea(this, {.horizontal = Qt::ScrollBarAsNeeded});
    area_->setFocusPolicy(Qt::NoFocus);
    l->addWidget(area_);
    // Each of these values triggers a full rebuild, deskRoot among them because the card of the
    // root on the desk has its own outline.
    for (const platform::RxBase* rx : std::initializer_list<const platform::RxBase*>{
             &controller_->globalHits, &controller_->globalSearching, &controller_->globalScanned, &controller_->deskRoot})
        platform::ever(*rx, this, [this] { rebuild(); });
    rebuild();
    QPointer<GlobalSearchResultsView> self(this);
    // The view is often made without a parent and put into a layout afterwards, so the cursor
    // scope can be looked up only once the turn has ended. The guard covers a view destroyed
    // before that.
    platform::endOfTurn(this, [self] {
        if (!self) return;
        self->columns_ = IndexCursorScope::maybeOf(self);
        if (self->columns_) self->columns_->registerNode(self->column_, self);
    });
}

GlobalSearchResultsView::~GlobalSearchResultsView() {
    // columns_ stays null when no scope was found or the turn had not ended; otherwise the entry
    // must go, or the screen would keep a node that no longer exists.
    if (columns_) columns_->unregisterNode(column_, this);
}

// While the search runs this gives the progress as scanned out of total; afterwards the number of
// roots found, or a general title when there are none.
QString GlobalSearchResultsView::statusText() const {
    if (controller_->globalSearching.peek())
        return QStringLiteral("نبحث في كل الفهارس... (%1 من %2)").arg(controller_->globalScanned.peek()).arg(controller_->globalTotal.peek());
    const int n = int(controller_->globalHits.peek().size());
    return n > 0 ? QStringLiteral("وجدنا ") + arabicRootCount(n) + QStringLiteral(" في الفهارس") : QStringLiteral("البحث في كل الفهارس");
}

// Builds new content and swaps it into the scroll area. The offset is read first, as the swap
// loses it.
void GlobalSearchResultsView::rebuild() {
    const int scroll = area_->verticalScrollBar()->value();
    content_ = new QWidget;
    const int bottom = int(IndexInsets::of(this, standalone_).listBottom);
    auto* col = cardColumn(content_, {kPadding, kPadding, kPadding, bottom}, kCardGap);
    auto* status = tintedLabel(statusText(), 13, 600, [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; });
    status->setObjectName(QStringLiteral("results_status"));
    col->addWidget(status);
    const bool searching = controller_->globalSearching.peek();
    if (searching) {
        auto* bar = new QProgressBar;
        bar->setTextVisible(false);
        bar->setFixedHeight(3);
        const int total = controller_->globalTotal.peek();
        // With no total known yet the range is 0 to 0, which Qt shows as a busy bar.
        bar->setRange(0, total < 1 ? 0 : total);
        bar->setValue(controller_->globalScanned.peek());
        col->addWidget(bar);
    }
    const QList<GlobalRootHit> hits = controller_->globalHits.peek();
    cardWidgets_.clear();
    cards_ = 0;
    // Placeholders stand in only until the first hit; hits that have arrived are shown while the
    // search goes on. "Nothing found" waits for the end of the search.
    if (hits.isEmpty() && searching) {
        for (int i = 0; i < kSkeletons; ++i) col->addWidget(new SkeletonPulse(new SkeletonBone(std::nullopt, kSkeletonHeight, kCardRadius)));
    } else if (hits.isEmpty()) {
        col->addWidget(indexMessage(QStringLiteral("search-x"),
                                    QStringLiteral("ما وجدنا «") + controller_->searchQuery.peek() + QStringLiteral("» في أي فهرس"),
                                    QStringLiteral("جرّب حروف الجذر المجرّدة — مثل «كتب» بدل «كتابة»")));
    } else {
        for (int i = 0; i < hits.size(); ++i) {
            QWidget* card = hitCard(hits[i], i);
            if (layout_.arrangement == IndexArrangement::single) col->addWidget(new WidthLimiter(card, kSingleMaxWidth));
            else col->addWidget(card);
            // Holds the card itself, not the WidthLimiter around it, because keyPressEvent() casts
            // the entries to HitCard. Its index matches the index of the hit.
            cardWidgets_ << card;
        }
        cards_ = int(hits.size());
    }
    col->addStretch(1);
    // The old cards may be the sender of the click that led here: they go after it returns.
    if (QWidget* old = area_->takeWidget()) old->deleteLater();
    // setWidget() deletes at once a widget that is still in the area, so the old content has to be
    // taken out beforehand for its deletion to be deferred.
    area_->setWidget(content_);
    content_->setAutoFillBackground(false);  // the screen paints the background
    area_->verticalScrollBar()->setValue(scroll);
    // With fewer cards the cursor moves to the last one: 4 becomes 2 when three are left. Without
    // cards it becomes -1, meaning no cursor.
    if (cursor_ >= cards_) cursor_ = cards_ - 1;
}

QWidget* GlobalSearchResultsView::hitCard(const GlobalRootHit& hit, int index) {
    const QColor lens = currentLensColor(*controller_);
    auto* card = new HitCard(lens, content_);
    card->setObjectName(QStringLiteral("hit_card"));
    const auto& desk = controller_->deskRoot.peek();
    const QString text = hit.root.root.value_or(QString()).trimmed();
    // The cursor wins over the root on the desk, and it shows only while the view has the keyboard
    // focus.
    card->setState(index == cursor_ && hasFocus() ? 2 : (desk && desk->root == text) ? 1 : 0);
    auto* col = cardColumn(card, QMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding), 4);
    // The first location decides the category of the whole hit; a hit without locations counts as
    // a root.
    const WordCategory category = hit.locations.isEmpty() ? WordCategory::root : hit.locations.first().category;
    auto* header = new Tappable(card);
    auto* hl = cardRow(header, {});
    // A root is written with its letters apart, so «كتب» becomes «ك ت ب»; other words stay joined.
    auto* name = tintedLabel(category == WordCategory::root ? text.split(QString(), Qt::SkipEmptyParts).join(QLatin1Char(' ')) : text,
                             kNameSize, 800, [](const ThemeData& t) { return t.colorScheme.onSurface; });
    // The label lets the mouse through, so that the release reaches the header below it.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    hl->addWidget(name);
    const QString form = cleanIndexForm(hit.root.form);
    if (category == WordCategory::root && !form.isEmpty()) {
        auto* f = tintedLabel(QStringLiteral("من تصريفاته: ") + form, 12, 400, [](const ThemeData& t) { return t.appColors.textMuted; });
        f->setAttribute(Qt::WA_TransparentForMouseEvents);
        hl->addWidget(f);
    }
    hl->addStretch(1);
    if (hit.root.count > 0) {
        auto* pill = tintedLabel(arabicCount(hit.root.count, nouns::occurrence()), 11.5, 700, [](const ThemeData& t) { return t.colorScheme.primary; });
        pill->setAttribute(Qt::WA_TransparentForMouseEvents);
        hl->addWidget(pill);
    }
    header->setMinimumHeight(36);
    // The hit is captured by value, since the controller's list may have been replaced by the time
    // the queued tap runs.
    header->onTap = [this, hit, index] {
        cursor_ = index;
        openHit(hit);
    };
    col->addWidget(header);
    auto* line = new IndexBox([](const ThemeData& t) { return t.appColors.hairline; }, 0, card);
    line->setFixedHeight(1);
    col->addWidget(line);
    for (const LocationRow& row : globalLocationRows(hit.locations)) {
        col->addWidget(new PlaceRow(row, [this, row, text, index] {
            cursor_ = index;
            // A row that stands for several places opens the index filtered to this root; a row
            // for one place opens that very location.
            if (row.count > 1) controller_->openHitIndexFiltered(row.location, text);
            else controller_->openHitLocation(row.location, text);
        }, card));
    }
    return card;
}

// In the desk arrangement the root is read beside the results; in the others it is opened through
// openRootFromIndex(). A hit without text does nothing.
void GlobalSearchResultsView::openHit(const GlobalRootHit& hit) {
    const QString text = hit.root.root.value_or(QString()).trimmed();
    if (text.isEmpty()) return;
    const WordCategory category = hit.locations.isEmpty() ? WordCategory::root : hit.locations.first().category;
    if (layout_.arrangement == IndexArrangement::desk) {
        controller_->selectDeskRoot(text, category);
        capture(QStringLiteral("index_desk_root_read"), {{"root", text}, {"index_type", "global"}});
    } else {
        openRootFromIndex(text, category, standalone_);
        capture(QStringLiteral("root_selected_from_index"),
                {{"root", text}, {"index_type", "global"}, {"layout", indexArrangementName(layout_.arrangement)}});
    }
}

void GlobalSearchResultsView::keyPressEvent(QKeyEvent* e) {
    // The keypad flag is masked out, so arrows and Enter on the keypad work as well. Without cards
    // the key is passed on unhandled.
    if (!acceptsBareShortcut(e->modifiers() & ~Qt::KeypadModifier) || cards_ == 0) return QWidget::keyPressEvent(e);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // A copy of the list, since selecting a root for the desk below can start a rebuild in the
    // middle of this method.
    const QList<GlobalRootHit> hits = controller_->globalHits.peek();
    switch (e->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
        // From no cursor (-1) either arrow goes to card 0. After that the cursor stops at both
        // ends: with five cards, Down on card 4 stays on 4.
        const int next = std::clamp(cursor_ < 0 ? 0 : cursor_ + (e->key() == Qt::Key_Down ? 1 : -1), 0, cards_ - 1);
        if (next != cursor_) {
            cursor_ = next;
            // A rest on a hit reads it into the desk.
            if (layout_.arrangement == IndexArrangement::desk && next < hits.size()) {
                const QString text = hits[next].root.root.value_or(QString()).trimmed();
                if (!text.isEmpty()) controller_->selectDeskRoot(text, WordCategory::root);
            }
        }
        // cursor_ is a plain member, so moving it triggers no rebuild and the outlines are set
        // here. This comes after the desk selection so that it reaches the cards standing now.
        for (int i = 0; i < cardWidgets_.size(); ++i) static_cast<HitCard*>(cardWidgets_[i])->setState(i == cursor_ ? 2 : 0);
        if (cursor_ >= 0 && cursor_ < cardWidgets_.size()) area_->ensureWidgetVisible(cardWidgets_[cursor_], 0, 12);
        break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (cursor_ >= 0 && cursor_ < hits.size()) {
            const QString text = hits[cursor_].root.root.value_or(QString()).trimmed();
            if (!text.isEmpty()) openRootFromIndex(text, WordCategory::root, standalone_);
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // The second argument is true for Left when the layout runs right to left and for Right
        // when it runs left to right, so it means onward in reading direction.
        if (columns_) columns_->hop(column_, (e->key() == Qt::Key_Left) == rtl);
        break;
    default: return QWidget::keyPressEvent(e);
    }
    e->accept();
}

// ---------------------------------------------------------------------------------------------

namespace {
QWidget* chip(const QString& icon, const QString& text, std::function<void()> onTap, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setIcon(QIcon(appIconPath(icon)));
    b->setProperty("variant", "tonal");
    b->setCursor(Qt::PointingHandCursor);
    // The button is the connection's context, so the callback goes away with it.
    QObject::connect(b, &QPushButton::clicked, b, [onTap] { onTap(); });
    auto* box = new QWidget(parent);
    auto* row = cardRow(box, QMargins(12, 4, 12, 4));
    row->addWidget(b);
    // The stretch takes the spare width, which keeps the button at its natural size at the start
    // of the row.
    row->addStretch(1);
    return box;
}
}  // namespace

// Returns an empty widget when no root is pinned, so callers can add the result without a test.
// The value is only peeked at; buildDrill() reads pinnedRoot itself and thereby builds the chip
// afresh.
QWidget* showAllMatchesChip(std::shared_ptr<RootIndexController> controller, QWidget* parent) {
    if (!controller->pinnedRoot.peek()) return new QWidget(parent);
    // The callback shares ownership of the controller, so it stays alive as long as the chip does.
    QWidget* c = chip(QStringLiteral("funnel-x"), QStringLiteral("عرض كل المطابقات"), [controller] { controller->backToGlobalResults(); }, parent);
    c->setObjectName(QStringLiteral("show_all_matches"));
    return c;
}

QWidget* backToResultsChip(std::shared_ptr<RootIndexController> controller, QWidget* parent) {
    // The chip makes sense while a search has been narrowed to one index; with an empty query,
    // another scope or the alphabet-only mode an empty widget takes its place.
    if (controller->searchQuery.peek().isEmpty() || controller->searchScope.peek() != SearchScope::local || controller->alphabetOnly.peek())
        return new QWidget(parent);
    QWidget* c = chip(QStringLiteral("arrow-right"), QStringLiteral("كل نتائج البحث"), [controller] { controller->backToGlobalResults(); }, parent);
    c->setObjectName(QStringLiteral("back_to_results"));
    c->setMaximumWidth(int(kSingleMaxWidth));
    return c;
}

}  // namespace app
