/*
 * Shows one group of roots as a sortable table and, while no group is open, a prompt to open one.
 * The constructor builds the bar, the header and the rows in turn, and the rows call back into the
 * column by index to paint, read or open a root. Clicks do not change the table directly: they set
 * values on the shared controller, and the column follows those values to re-sort its list or fade
 * the tint of the root being read. Sorting, painting and opening share one sorted list, so an
 * index is good only for the order current at that moment.
 */
#include "app/presentation/root_index/widgets/index_table_column.h"

#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/keyboard_cursor_list.h"
#include "app/infrastructure/widgets/glass.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/learning_journey/learning_journey.open.h"
#include "app/presentation/main/shell.open.h"
#include "app/presentation/root_index/controllers/root_index.controller.h"
#include "app/presentation/root_index/index_insets.h"
#include "app/presentation/root_index/root_index.open.h"
#include "app/presentation/root_index/widgets/index_lens.h"
#include "app/presentation/root_index/widgets/index_level_dot.h"
#include "app/presentation/root_index/widgets/index_motion.h"
#include "app/presentation/root_index/widgets/index_rows.widget.h"
#include "app/presentation/root_index/widgets/index.style.h"
#include "platform/async/frame.h"
#include "platform/registry/registry.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

// The column
constexpr double kSingleMaxWidth = 600;
// Used by the breadcrumb, the header and paintRow. The header and the rows need the same inset, or
// the headings no longer stand above their cells.
constexpr int kSideInset = 12;
// The breadcrumb
constexpr int kBreadcrumbHeight = 48;
constexpr double kTitleSize = 16, kCountSize = 12;
constexpr int kPillHeight = 28, kPillRadius = 14, kPillPadding = 12;
constexpr double kPillFill = 0.14;
// The header
constexpr int kHeaderHeight = 34;
constexpr double kHeaderSize = 12, kLevelHeaderSize = 10.5;
constexpr double kHeaderBorderOpacity = 0.5;
// The rows: three shares of the width and a fixed end cell
constexpr double kRootShare = 23, kFormShare = 36, kCountShare = 22;
// The header turns this width and the three shares above into int for its layout, while paintRow
// uses them as doubles. A fractional value would be cut in the header alone and shift headings
// against cells.
constexpr double kLevelCell = 54;
constexpr double kRootSize = 15.5, kFormSize = 12.5, kCountSize2 = 13;
constexpr double kReadFill = 0.08, kReadBar = 3;
constexpr double kMatchFill = 0.10;
constexpr double kMasteredFill = 0.055;
constexpr double kCursorFrame = 2;
constexpr double kDarkOddOpacity = 0.12;
// Added to pagerBottom for the rows' tail. The pager's top edge stands pagerBottom + 44 above the
// column's bottom, so 60 leaves 16 px beyond it.
constexpr double kSinglePagerRoom = 60;
constexpr qint64 kRowFadeMs = 200;
// The floating sibling pager
constexpr int kPagerHeight = 44, kPagerTitleMax = 92;
// Counted in pager heights: 3 × 44 moves the hidden pager down by 132 px.
constexpr double kPagerSlideHeights = 3;
constexpr qint64 kPagerSlideMs = 250;
// The placeholder
constexpr int kPlaceholderTile = 54, kPlaceholderRadius = 18, kPlaceholderIcon = 26, kPlaceholderMaxWidth = 360;
constexpr double kPlaceholderFill = 0.11;

// Looks the service up at each call and drops the event when none is registered, so callers need
// no check of their own.
void capture(const QString& name, QVariantMap properties) {
    if (auto* analytics = platform::Registry::instance().tryFind<AnalyticsService>()) analytics->capture(name, properties);
}

// A root without a text gives an empty string, which callers treat as no root. The trimmed text is
// also what rows are compared by when matching the desk's root.
QString trimmedRoot(const RootModel& r) { return r.root.value_or(QString()).trimmed(); }

// A sortable heading: its word and an arrow, the active one in the primary colour.
class SortHeading : public QWidget {
public:
    // The state is asked for at each paint and not stored, so a new sort shows only after an
    // update(). buildHeader arranges that from the controller's sort values.
    SortHeading(QString word, std::function<int()> state, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), word_(std::move(word)), state_(std::move(state)), onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setLayoutDirection(layoutDirection());  // the word starts at the cell's start edge
        const ThemeData& t = AppTheme::of(this);
        const int s = state_();  // 0 inactive, 1 ascending, 2 descending
        const QColor ink = s ? t.colorScheme.primary : t.appColors.textMuted;
        p.setPen(ink);
        p.setFont(indexFont(this, kHeaderSize, s ? 700 : 500));
        const QString arrow = s == 1 ? QStringLiteral("↑") : s == 2 ? QStringLiteral("↓") : QStringLiteral("↕");
        drawPageText(p, rect(), Qt::AlignVCenter | Qt::AlignLeading, word_ + QStringLiteral(" ") + arrow, layoutDirection());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && onTap_) onTap_();
    }

private:
    QString word_;
    std::function<int()> state_;
    std::function<void()> onTap_;
};

}  // namespace

// Works on a copy and gives an empty string when there is no form. The result is for display:
// paintRow draws it, while openLearning passes the form on unchanged.
QString cleanIndexForm(const std::optional<QString>& form) {
    if (!form) return {};
    QString f = *form;
    f.remove(QChar(0x06E2));
    f.replace(QChar(0x06E6), QChar(0x064A));
    return f;
}

// A title of nothing but spaces counts as empty too. The placeholder then leaves the type out of
// its line instead of quoting an empty name.
std::optional<QString> drillTypeName(const DrillType& type) {
    const QString n = type.title.trimmed();
    return n.isEmpty() ? std::nullopt : std::optional<QString>(n);
}

// The controller must not be null, as it is read during construction. Group, siblings, search flag
// and layout are kept as given for the column's whole life, so showing another group takes another
// column. The rows have to exist before the cursor is placed and before the sort and desk
// subscriptions, whose handlers use them.
IndexTableColumn::IndexTableColumn(std::shared_ptr<RootIndexController> controller, DrillGroup group,
                                   QList<DrillGroup> siblings, bool searching, bool standalone, IndexLayout layout,
                                   bool hostedByDrill, QWidget* parent)
    : QWidget(parent),
      controller_(std::move(controller)),
      group_(std::move(group)),
      siblings_(std::move(siblings)),
      searching_(searching),
      standalone_(standalone),
      layout_(layout),
      hostedByDrill_(hostedByDrill) {
    setObjectName(QStringLiteral("table_") + group_.key);
    auto* col = cardColumn(this, {}, 0);
    col->addWidget(buildBreadcrumb());
    col->addWidget(buildHeader());

    // Filled before the rows are configured, because their count and each callback index refer to
    // this list. List and count must change together, as resort() does.
    sorted_ = controller_->sortedRoots(group_.roots);
    IndexRows::Config rc;
    rc.count = int(sorted_.size());
    rc.rowHeight = kRowHeight;
    const IndexInsets insets = IndexInsets::of(this, standalone_);
    rc.tail = layout_.arrangement == IndexArrangement::single ? insets.pagerBottom + kSinglePagerRoom : insets.listBottom;
    rc.paintRow = [this](QPainter& p, const QRectF& r, int i, bool cursor) { paintRow(p, r, i, cursor); };
    // A read still pending from a cursor move is cancelled first, or it could run after the tap
    // and replace the root just chosen.
    rc.onTap = [this](int i) {
        idle_.cancel();
        if (layout_.arrangement == IndexArrangement::desk) readRoot(i);
        else openRoot(i);
    };
    // Each move drops the pending read and, on the desk, schedules one for the new row, so running
    // quickly down the list reads the row where the cursor comes to rest and not the ones passed
    // over. readRoot checks the index again when the delay ends, since the list may have changed
    // by then.
    rc.onCursorMoved = [this](int i) {
        idle_.cancel();
        if (layout_.arrangement == IndexArrangement::desk && i >= 0 && i < sorted_.size())
            idle_.schedule([this, i] { readRoot(i); });
    };
    // Opens the root in every arrangement, the desk included, where a tap merely reads it.
    rc.onActivate = [this](int i) {
        idle_.cancel();
        if (i >= 0 && i < sorted_.size()) openRoot(i);
    };
    // columns_ is empty until the registration at the end of the turn, and stays so when the
    // column sits in no cursor scope; hopping then does nothing.
    rc.onHop = [this](bool forward) {
        if (columns_) columns_->hop(IndexCursorColumn::middle, forward);
    };
    // Joins the selection's id with the group's key, so that the same group under two selections
    // does not share one key.
    rc.storageKey = QStringLiteral("ri_table_") + controller_->selection.peek().storageId() + QStringLiteral("_") + group_.key;
    // Holds the shared pointer and not the column, so the refresh keeps its controller alive by
    // itself.
    rc.onRefresh = [c = controller_] { return c->refreshIndex(); };
    rc.semanticsLabel = QStringLiteral("جذور ") + group_.title;
    rc.semanticsHint = QStringLiteral("تنقّل بالأسهم، و«Enter» يفتح");
    rows_ = new IndexRows(rc, this);
    rows_->list()->setObjectName(QStringLiteral("index table cursor"));
    col->addWidget(rows_, 1);

    // The desk root starts the cursor on its row.
    if (const auto& desk = controller_->deskRoot.peek()) {
        // Stops at the first match. When the desk's root is not in this group, the cursor is left
        // where the rows put it.
        for (int i = 0; i < sorted_.size(); ++i) {
            if (trimmedRoot(sorted_[i]) == desk->root) {
                rows_->placeCursor(i);
                break;
            }
        }
    }
    // Column and direction can change separately, so each leads to a new sort.
    platform::ever(controller_->sortColumn, this, [this] { resort(); });
    platform::ever(controller_->sortDirection, this, [this] { resort(); });
    if (layout_.arrangement == IndexArrangement::desk) {
        // With readT_ starting at 1 and no previous root, the desk's row has its full tint from
        // the first paint instead of fading in. Later changes go through followDesk.
        if (const auto& desk = controller_->deskRoot.peek()) readNow_ = desk->root;
        platform::ever(controller_->deskRoot, this, [this] { followDesk(); });
    }
    // In the single arrangement the pager floats over the rows, following the shell's bar.
    if (layout_.arrangement == IndexArrangement::single) {
        // Stays -1 when the group is not among its siblings; buildSiblingPager then offers no
        // neighbours.
        int at = -1;
        for (int i = 0; i < siblings_.size(); ++i) {
            if (siblings_[i].key == group_.key) at = i;
        }
        pager_ = buildSiblingPager(at);
        const IndexInsets floating = IndexInsets::of(this, standalone_);
        if (floating.hasFloatingNav()) {
            if (const platform::Rx<bool>* bar = shellNavBarVisible()) {
                // The starting position is set at once, and later changes of the bar are tweened
                // from wherever the pager stands, each step placing it anew. The handler keeps a
                // plain pointer to the bar's value, so that value has to outlive the column.
                slide_ = bar->peek() ? 0 : 1;
                platform::ever(*bar, this, [this, bar] {
                    const double target = bar->peek() ? 0 : 1;
                    indexTween(slideRunner_, slide_, target, kPagerSlideMs, platform::Curves::easeInOut, [this] { placePager(); });
                });
            }
        }
    }
    onThemeChanged(this);
    // Registered once the column sits in its screen's scope.
    platform::endOfTurn(this, [this] {
        columns_ = IndexCursorScope::maybeOf(this);
        if (columns_) columns_->registerNode(IndexCursorColumn::middle, rows_->list());
    });
}

// The pending read refers to this column and must be cancelled before it goes. The rows are child
// widgets, deleted by the QWidget destructor after this body, so their list can still be used here
// to unregister.
IndexTableColumn::~IndexTableColumn() {
    idle_.cancel();
    if (columns_) columns_->unregisterNode(IndexCursorColumn::middle, rows_->list());
}

// Reached when a heading's tap changes the controller's sort values. The new list has to be in
// place before the count is set and the rows are refreshed, because painting reads it by index.
void IndexTableColumn::resort() {
    sorted_ = controller_->sortedRoots(group_.roots);
    rows_->setCount(int(sorted_.size()));
    rows_->refresh();
}

QWidget* IndexTableColumn::buildBreadcrumb() {
    auto* bar = new QWidget(this);
    bar->setFixedHeight(kBreadcrumbHeight);
    auto* row = cardRow(bar, QMargins(kSideInset, 0, kSideInset, 0));
    // Taken once and captured by the title and pager below, whereas paintRow asks for the lens
    // colour at each paint.
    const QColor lens = currentLensColor(*controller_);
    if (hostedByDrill_) {
        auto* back = new IconButton(QStringLiteral("arrow-right"), 20, 32);
        back->setToolTip(QStringLiteral("رجوع"));
        // The column does not close itself. It clears the open key and leaves the reaction to
        // whoever follows that value.
        connect(back, &QAbstractButton::clicked, this, [this] { controller_->openDrillGroupKey = std::nullopt; });
        row->addWidget(back);
        auto* stem = tintedLabel(lensStem(controller_->selection.peek().displayTitle()), kCountSize, 500,
                                 [](const ThemeData& t) { return t.appColors.textMuted; });
        row->addWidget(new IndexFocusable([this] { controller_->openDrillGroupKey = std::nullopt; }, stem), 1);
        row->addWidget(tintedLabel(QStringLiteral("›"), kCountSize, 500, [](const ThemeData& t) { return t.appColors.textMuted; }));
    }
    auto* title = tintedLabel(group_.title, kTitleSize, 800, [lens](const ThemeData&) { return lens; });
    title->setObjectName(QStringLiteral("breadcrumb_title"));
    if (!hostedByDrill_) title->setToolTip(group_.title);
    title->setMinimumWidth(40);
    row->addWidget(title, 2);
    row->addWidget(tintedLabel(arabicRootCount(int(group_.roots.size())), kCountSize, 500,
                               [](const ThemeData& t) { return t.appColors.textMuted; }));
    // The inline pager: previous, "i من n", next.
    int at = -1;
    for (int i = 0; i < siblings_.size(); ++i) {
        if (siblings_[i].key == group_.key) at = i;
    }
    // Needs at least two siblings with this group among them. For the first of five, at is 0: the
    // text reads 1 of 5, the previous button is disabled and the next one leads to index 1. The
    // previous side takes the right chevron because the bar reads right to left.
    if (!hostedByDrill_ && siblings_.size() >= 2 && at >= 0) {
        const auto side = [&](int delta, const char* icon) {
            const int to = at + delta;
            const bool has = to >= 0 && to < siblings_.size();
            // This colour function outlives the call, so it copies lens and has, while the
            // surrounding helper may use references because it runs only within this method.
            auto* b = new IconButton(QString::fromLatin1(icon), 18, 28, [lens, has](const ThemeData& t) {
                return has ? lens : t.appColors.textFaint;
            });
            b->setEnabled(has);
            if (has) {
                const QString key = siblings_[to].key;
                b->setToolTip(siblings_[to].title);
                connect(b, &QAbstractButton::clicked, this, [this, key] { goToSibling(key); });
            }
            return b;
        };
        row->addWidget(side(-1, "chevron-right"));
        auto* pos = tintedLabel(QStringLiteral("%1 من %2").arg(at + 1).arg(siblings_.size()), kCountSize, 600,
                                [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; });
        pos->setObjectName(QStringLiteral("pager_position"));
        row->addWidget(pos);
        row->addWidget(side(1, "chevron-left"));
    }
    if (group_.learnable) {
        auto* pill = new QPushButton(QStringLiteral("تعلّم"));
        pill->setObjectName(QStringLiteral("learn_pill"));
        pill->setCursor(Qt::PointingHandCursor);
        pill->setFixedHeight(kPillHeight);
        // A style sheet holds its colours as fixed text, so it is written again at every theme
        // change. The radius of 14 is half the height of 28, which gives the pill fully round
        // ends.
        const auto apply = [pill] {
            const ThemeData& t = AppTheme::of(pill);
            pill->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:%3px;"
                                               "min-height:0;padding:0 %4px;font-weight:700;}")
                                    .arg(cssColor(withAlpha(t.colorScheme.primary, kPillFill)), cssColor(t.colorScheme.primary))
                                    .arg(kPillRadius)
                                    .arg(kPillPadding));
        };
        apply();
        onThemeChanged(pill, apply);
        connect(pill, &QPushButton::clicked, this, [this] { openLearning(); });
        row->addWidget(pill);
    }
    return bar;
}

QWidget* IndexTableColumn::buildHeader() {
    auto* header = new IndexBox([](const ThemeData& t) { return t.appColors.surfaceSoft; }, 0, this);
    header->setFixedHeight(kHeaderHeight);
    auto* row = cardRow(header, QMargins(kSideInset, 0, kSideInset, 0), 0);
    // Makes the function a heading asks at each paint. Sorted by frequency, descending, the count
    // heading gets 2 and shows ↓ in the primary colour, while the root heading gets 0 and shows ↕
    // muted.
    const auto stateOf = [this](IndexSortColumn c) {
        return std::function<int()>([this, c] {
            if (controller_->sortColumn.peek() != c) return 0;
            return controller_->sortDirection.peek() == IndexSortDirection::asc ? 1 : 2;
        });
    };
    auto* root = new SortHeading(QStringLiteral("الجذر"), stateOf(IndexSortColumn::name),
                                 [this] { controller_->toggleSortColumn(IndexSortColumn::name); }, header);
    root->setObjectName(QStringLiteral("sort_name"));
    root->setToolTip(QStringLiteral("رتّب حسب الجذر"));
    auto* form = tintedLabel(QStringLiteral("أحد التصريفات"), kHeaderSize, 500, [](const ThemeData& t) { return t.appColors.textMuted; });
    auto* count = new SortHeading(QStringLiteral("التكرار"), stateOf(IndexSortColumn::frequency),
                                  [this] { controller_->toggleSortColumn(IndexSortColumn::frequency); }, header);
    count->setObjectName(QStringLiteral("sort_frequency"));
    count->setToolTip(QStringLiteral("رتّب حسب التكرار"));
    auto* level = tintedLabel(QStringLiteral("المستوى"), kLevelHeaderSize, 500, [](const ThemeData& t) { return t.appColors.textMuted; });
    level->setToolTip(QStringLiteral("● قراءة  ● فهم  ● تمكّن"));
    level->setFixedWidth(int(kLevelCell));
    level->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
    // The cells share the width exactly as the rows do, whatever their words need.
    for (QWidget* cell : {static_cast<QWidget*>(root), static_cast<QWidget*>(form), static_cast<QWidget*>(count)})
        cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(root, int(kRootShare));
    row->addWidget(form, int(kFormShare));
    row->addWidget(count, int(kCountShare));
    row->addWidget(level);
    // Both headings repaint on either value: a flipped direction changes the active arrow, and a
    // new column must also return the former heading to its inactive look.
    for (auto* rx : {static_cast<platform::RxBase*>(&controller_->sortColumn), static_cast<platform::RxBase*>(&controller_->sortDirection)})
        platform::ever(*rx, header, [root, count] {
            root->update();
            count->update();
        });
    return header;
}

// Paints one row from scratch, reading level, search match and desk tint at that moment, so a
// refresh is enough to show a change. The index is not checked here: the rows' count must agree
// with sorted_.
void IndexTableColumn::paintRow(QPainter& p, const QRectF& full, int i, bool cursor) {
    p.setLayoutDirection(layoutDirection());  // Arabic cells read right to left, digits included
    const ThemeData& t = AppTheme::of(this);
    const RootModel& root = sorted_[i];
    const QColor lens = currentLensColor(*controller_);
    QRectF r = full;
    // Caps the row and centres it: 800 px from x = 0 become 600 px from 100 to 700. The fills, the
    // cells and the cursor frame all use this narrower rectangle.
    if (layout_.arrangement == IndexArrangement::single && r.width() > kSingleMaxWidth)
        r = QRectF(r.center().x() - kSingleMaxWidth / 2, r.top(), kSingleMaxWidth, r.height());
    const LearningLevel level = controller_->progressOf(root);
    const bool match = searching_ && controller_->isSearchMatch(root);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The background, first match wins; the read row's blends in and out over 200 ms.
    QColor plain(Qt::transparent);
    if (match) {
        plain = withAlpha(t.colorScheme.secondary, kMatchFill);
    } else if (indexLevelRung(level) == 3) {
        plain = withAlpha(t.appColors.success, kMasteredFill);
    } else if (i % 2 == 1) {
        // Falls back to the primary colour when the theme sets no container colour.
        const QColor odd = t.colorScheme.primaryContainer.isValid() ? t.colorScheme.primaryContainer : t.colorScheme.primary;
        // The dark theme's container is a light tint: kept faint so that white text stays readable.
        plain = t.isDark() ? withAlpha(odd, kDarkOddOpacity) : odd;
    }
    // 0 means the row is outside the fade and gets its plain background, if it has one; above 0
    // the two fills are blended.
    const double read = readShare(trimmedRoot(root));
    if (read <= 0) {
        if (plain.alpha() > 0) p.fillRect(r, plain);
    } else {
        // Over the scaffold: the read fill replaces the row's own.
        const QColor scaffold = t.scaffoldBackground;
        // Flattens the row's translucent fill onto the scaffold, so that the fade runs between two
        // solid colours and begins at the look the row had before. A search match, at 0.10,
        // becomes a colour a tenth of the way from the scaffold to the secondary colour; with read
        // at 0.5 the row is painted halfway from there to the read fill.
        const QColor base = plain.alpha() > 0 ? lerpColor(scaffold, QColor(plain.red(), plain.green(), plain.blue()), plain.alphaF()) : scaffold;
        const QColor readFill = lerpColor(scaffold, lens, kReadFill);
        p.fillRect(r, lerpColor(base, readFill, read));
        // The bar lies on the row's start edge, the right one in a right-to-left layout, and fades
        // with the fill.
        p.fillRect(rtl ? QRectF(r.right() - kReadBar, r.top(), kReadBar, r.height()) : QRectF(r.left(), r.top(), kReadBar, r.height()),
                   withAlpha(lens, read));
    }
    const QRectF inner = r.adjusted(kSideInset, 0, -kSideInset, 0);
    // The level cell is taken off first and the rest is split by shares, 81 in all. A row of 483
    // px has 459 inside its insets: (459 - 54) / 81 = 5 px a share, so the cells are 115, 180, 110
    // and 54 px wide.
    const double share = (inner.width() - kLevelCell) / (kRootShare + kFormShare + kCountShare);
    const double w1 = share * kRootShare, w2 = share * kFormShare, w3 = share * kCountShare;
    // Cells from the start side.
    const auto cell = [&](double offset, double width) {
        // Offsets count from the start edge. In that 483 px row at x = 0, the form cell has offset
        // 115 and width 180: it begins at 471 - 115 - 180 = 176 right to left, and at 12 + 115 =
        // 127 left to right.
        return rtl ? QRectF(inner.right() - offset - width, inner.top(), width, inner.height())
                   : QRectF(inner.left() + offset, inner.top(), width, inner.height());
    };
    const Qt::Alignment start = Qt::AlignVCenter | Qt::AlignLeading;
    const QFontMetricsF rootMetrics(indexFont(this, kRootSize, 800));
    p.setFont(indexFont(this, kRootSize, 800));
    p.setPen(match ? t.colorScheme.secondary : t.colorScheme.onSurface);
    const QRectF c1 = cell(0, w1);
    // Shortened to 4 px less than the cell, so a long root cannot touch the form beside it. The
    // font measured must be the one set on the painter, or the cut falls in the wrong place.
    drawPageText(p, c1, start, rootMetrics.elidedText(root.root.value_or(QString()), Qt::ElideRight, c1.width() - 4), layoutDirection());
    p.setFont(indexFont(this, kFormSize, 400));
    p.setPen(t.appColors.textMuted);
    const QRectF c2 = cell(w1, w2);
    drawPageText(p, c2, start, QFontMetricsF(p.font()).elidedText(cleanIndexForm(root.form), Qt::ElideRight, c2.width() - 4), layoutDirection());
    QFont countFont = indexFont(this, kCountSize2, 600);
    p.setFont(countFont);
    p.setPen(t.colorScheme.onSurface);
    drawPageText(p, cell(w1 + w2, w3), start, QString::number(root.count), layoutDirection());
    const QRectF c4 = cell(w1 + w2 + w3, kLevelCell);
    // The dot sits at the cell's outer end, left in a right-to-left layout. The point handed over
    // is its top left corner, hence the subtraction of its size on the other side and of half its
    // size vertically.
    const double dotX = rtl ? c4.left() : c4.right() - IndexLevelDot::kSize;
    IndexLevelDot::paint(p, QPointF(dotX, c4.center().y() - IndexLevelDot::kSize / 2.0), indexLevelRung(level), this);
    if (cursor) {
        p.setPen(QPen(lens, kCursorFrame));
        p.setBrush(Qt::NoBrush);
        // The pen straddles the outline, so the rectangle is drawn in by half its width, 1 px, to
        // keep the whole 2 px frame inside the row.
        p.drawRect(r.adjusted(kCursorFrame / 2, kCursorFrame / 2, -kCursorFrame / 2, -kCursorFrame / 2));
    }
}

// While the desk moves from one root to another and readT_ is 0.25, the new root's row gets 0.25,
// the old one 0.75 and the others 0. Outside the desk arrangement no row is tinted.
double IndexTableColumn::readShare(const QString& root) const {
    if (layout_.arrangement != IndexArrangement::desk) return 0;
    const bool now = readNow_ && *readNow_ == root;
    const bool was = readWas_ && *readWas_ == root;
    if (now && was) return 1;
    if (now) return readT_;
    if (was) return 1 - readT_;
    return 0;
}

// Turns a change of the desk's root into a fade between two rows. An emptied desk gives no new
// root, so the old row fades out and none fades in.
void IndexTableColumn::followDesk() {
    const auto& desk = controller_->deskRoot.peek();
    const std::optional<QString> next = desk ? std::optional<QString>(desk->root) : std::nullopt;
    // An unchanged root returns here, or the fade would start over on a row already tinted.
    if (next == readNow_) return;
    readWas_ = readNow_;
    readNow_ = next;
    // Without animation the end state is set directly: full tint for the new root and no old one.
    if (!indexAnimates()) {
        readT_ = 1;
        readWas_.reset();
        rows_->refresh();
        return;
    }
    // Set before the runner starts, so the new row begins untinted and the old one full. The old
    // root is forgotten when the fade ends.
    readT_ = 0;
    readRunner_.run(platform::Tween{0, 1, kRowFadeMs, platform::Curves::linear},
                    [this](double v) {
                        readT_ = v;
                        rows_->refresh();
                    },
                    [this] { readWas_.reset(); });
}

// Changes only the key; this column keeps its own group, and the new one is shown by whoever
// follows the key.
void IndexTableColumn::goToSibling(const QString& key) {
    indexHaptic(HapticImpact::selectionClick);
    controller_->openDrillGroupKey = key;
}

// Builds the floating pager but does not place it; placePager does that. With at = -1 neither side
// has a target, and the text falls back to 1 of the sibling count, or 1 of 1 for an empty list.
QWidget* IndexTableColumn::buildSiblingPager(int at) {
    // A frosted pill in the lens tint: the previous title, "i من n", the next title.
    const QColor lens = currentLensColor(*controller_);
    auto* content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto* row = cardRow(content, QMargins(4, 0, 4, 0), 8);
    const auto side = [&](int delta) -> QWidget* {
        const int to = at + delta;
        const bool has = at >= 0 && to >= 0 && to < siblings_.size();
        auto* box = new QWidget(content);
        box->setObjectName(delta < 0 ? QStringLiteral("pager_previous") : QStringLiteral("pager_next"));
        box->setMinimumWidth(kPagerTitleMax / 2);
        // A side without a neighbour still returns its empty box of at least 46 px, which holds
        // its place beside the position text.
        if (!has) return box;
        auto* l = cardRow(box, {}, 2);
        const QString title = siblings_[to].title;
        auto* text = tintedLabel(title, kCountSize, 700, [lens](const ThemeData&) { return lens; });
        text->setMaximumWidth(kPagerTitleMax);
        // Measured with the label's own font, so it has to come after the label is made. The full
        // title stays available in the tooltip.
        text->setText(QFontMetrics(text->font()).elidedText(title, Qt::ElideRight, kPagerTitleMax));
        auto* chevron = new AppIcon(delta < 0 ? QStringLiteral("chevron-right") : QStringLiteral("chevron-left"), 16,
                                    [lens](const ThemeData&) { return lens; });
        // The previous side leads with its chevron, the next side ends with it.
        if (delta < 0) {
            l->addWidget(chevron);
            l->addWidget(text);
        } else {
            l->addWidget(text);
            l->addWidget(chevron);
        }
        box->setToolTip(title);
        box->setCursor(Qt::PointingHandCursor);
        auto* tap = new IndexFocusable([this, key = siblings_[to].key] { goToSibling(key); }, box, title, 12, lens);
        return tap;
    };
    row->addWidget(side(-1));
    auto* pos = tintedLabel(QStringLiteral("%1 من %2").arg(std::max(at, 0) + 1).arg(std::max<qsizetype>(siblings_.size(), 1)), kCountSize, 700,
                            [](const ThemeData& t) { return t.colorScheme.onSurface; });
    pos->setObjectName(QStringLiteral("pager_position"));
    row->addWidget(pos);
    row->addWidget(side(1));
    GlassPill::Style style;
    style.radius = kPagerHeight / 2.0;
    style.borderColor = withAlpha(lens, 0.45);
    auto* pill = new GlassPill(content, style, this);
    pill->setObjectName(QStringLiteral("sibling_pager"));
    pill->setFixedHeight(kPagerHeight);
    pill->show();
    return pill;
}

// Does nothing in the arrangements without a pager. The pager is in no layout, so it is placed by
// hand and raised above the rows.
void IndexTableColumn::placePager() {
    if (!pager_) return;
    const IndexInsets insets = IndexInsets::of(this, standalone_);
    const QSize hint = pager_->sizeHint();
    const int w = std::min(hint.width(), width() - 24);
    // With a height of 700 and pagerBottom 20, the pager stands at 636 when shown; slid fully down
    // it gets 132 more and stands at 768, below the column's edge. It leaves the column entirely
    // as long as pagerBottom is at most 88.
    const int y = int(height() - insets.pagerBottom - kPagerHeight + slide_ * kPagerSlideHeights * kPagerHeight);
    pager_->setGeometry((width() - w) / 2, y, w, kPagerHeight);
    pager_->raise();
}

void IndexTableColumn::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placePager();
}

QString IndexTableColumn::analyticsLayout() const { return indexArrangementName(layout_.arrangement); }

// In topic mode the open topic's own display mode is reported where it has one, and plain "topic"
// otherwise.
QString IndexTableColumn::analyticsIndexType() const {
    const SortMode mode = controller_->sortMode.peek();
    if (mode != SortMode::topic) return sortModeName(mode);
    const auto display = RootIndexController::v2TopicIndexDisplayMode(controller_->openTopicIndex.peek());
    return display ? sortModeName(*display) : QStringLiteral("topic");
}

// An index outside the list or a blank root ends the call before anything opens, so the event is
// sent only for a root that was passed on to be opened.
void IndexTableColumn::openRoot(int i) {
    if (i < 0 || i >= sorted_.size()) return;
    const QString root = sorted_[i].root.value_or(QString());
    if (root.trimmed().isEmpty()) return;
    openRootFromIndex(root, group_.category, standalone_);
    capture(QStringLiteral("root_selected_from_index"),
            {{"root", root}, {"index_type", analyticsIndexType()}, {"layout", analyticsLayout()}});
}

// Keeps the same guards as openRoot. The row's tint is not touched here: it follows through
// followDesk once the controller's desk root changes.
void IndexTableColumn::readRoot(int i) {
    if (i < 0 || i >= sorted_.size()) return;
    const QString root = sorted_[i].root.value_or(QString());
    if (root.trimmed().isEmpty()) return;
    controller_->selectDeskRoot(root, group_.category);
    capture(QStringLiteral("index_desk_root_read"), {{"root", root}, {"index_type", analyticsIndexType()}});
}

// Takes the roots in the group's own order, not in the order the table is sorted by. Blank roots
// are dropped and the others trimmed, and nothing opens when none is left.
void IndexTableColumn::openLearning() {
    QList<RootModel> roots;
    for (const RootModel& r : group_.roots) {
        if (!trimmedRoot(r).isEmpty()) roots << RootModel{trimmedRoot(r), r.form, r.count};
    }
    if (roots.isEmpty()) return;
    openLearningJourneyWithRootModelsAsync(group_.title, roots);
}

// ---------------------------------------------------------------------------------------------

IndexTablePlaceholder::IndexTablePlaceholder(std::shared_ptr<RootIndexController> controller, const DrillType& type,
                                             QColor lensColor, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("table_none"));
    // Links to other types are left out before counting, so neither the number shown nor the
    // button's target includes one.
    QList<DrillGroup> groups;
    for (const DrillGroup& g : type.groups) {
        if (!g.isTypeLink()) groups << g;
    }
    // The order has to be applied before the first group is picked below, since it decides which
    // one the button opens.
    groups = controller->applySectionOrder(groups);
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* inner = new QWidget(this);
    inner->setMaximumWidth(kPlaceholderMaxWidth);
    auto* col = new QVBoxLayout(inner);
    col->setSpacing(10);
    auto* tile = new IndexBox([lensColor](const ThemeData&) { return withAlpha(lensColor, kPlaceholderFill); }, kPlaceholderRadius, inner);
    tile->setFixedSize(kPlaceholderTile, kPlaceholderTile);
    auto* tileLayout = cardColumn(tile, {});
    tileLayout->addWidget(new AppIcon(QStringLiteral("book-open"), kPlaceholderIcon, [lensColor](const ThemeData&) { return lensColor; }),
                          0, Qt::AlignCenter);
    col->addWidget(tile, 0, Qt::AlignHCenter);
    auto* title = tintedLabel(QStringLiteral("اختر مجموعة"), 17, 800, [](const ThemeData& t) { return t.colorScheme.onSurface; });
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    QString line = arabicGroupCount(int(groups.size()));
    if (const auto name = drillTypeName(type)) line += quotedTitle(QStringLiteral(" في "), *name);
    auto* sub = tintedLabel(line, 13, 400, [](const ThemeData& t) { return t.appColors.textMuted; });
    sub->setObjectName(QStringLiteral("placeholder_line"));
    sub->setAlignment(Qt::AlignCenter);
    col->addWidget(sub);
    // With no group to open, the count line stands alone without a button.
    if (!groups.isEmpty()) {
        const DrillGroup first = groups.first();
        auto* open = new QPushButton(quotedTitle(QStringLiteral("افتح "), first.title), inner);
        open->setObjectName(QStringLiteral("placeholder_open"));
        open->setProperty("variant", "tonal");
        open->setCursor(Qt::PointingHandCursor);
        // Copies the key and the shared pointer, because the list of groups is gone by the time
        // the button is clicked.
        connect(open, &QPushButton::clicked, this, [controller, key = first.key] { controller->openDrillGroupKey = key; });
        col->addWidget(open, 0, Qt::AlignHCenter);
    }
    outer->addWidget(inner, 0, Qt::AlignHCenter);
    outer->addStretch(1);
}

}  // namespace app
