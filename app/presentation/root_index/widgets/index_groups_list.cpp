/*
 * Builds the browsing column of an index: a strip of type chips, a bar with counts and an order
 * switch, and a list of groups painted row by row. IndexGroupsColumn takes a resolved drill, puts
 * its groups in section order and hands the same ordered list to the count label and to
 * IndexGroupsList. The widgets take the selected type and the open group as constructor arguments,
 * and a tap, key or menu choice writes openDrillTypeId or openDrillGroupKey on the shared
 * controller instead of changing the view directly. Work that needs a finished layout or parent
 * chain, such as revealing the open row, centring the chosen chip or joining the cursor scope, is
 * put off to the next frame or the end of the turn. Two free functions supply the views for an
 * index without groups and for a failed load.
 */
#include "app/presentation/root_index/widgets/index_groups_list.h"

#include "app/data/services/learning.service.h"
#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/widgets/keyboard_cursor_list.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/pull_to_refresh.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/root_index/controllers/root_index.controller.h"
#include "app/presentation/root_index/index_insets.h"
#include "app/presentation/root_index/widgets/index_lens.h"
#include "app/presentation/root_index/widgets/index_motion.h"
#include "app/presentation/root_index/widgets/index_rows.widget.h"
#include "app/presentation/root_index/widgets/index.style.h"
#include "platform/async/frame.h"
#include "platform/registry/registry.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace app {

namespace {
// The rows
constexpr double kIndexGroupsListSingleMaxWidth = 600;
// Row geometry is laid out by hand in paintRow, so a change to the inset, tile or bar width moves
// the text rectangle as well.
constexpr double kSideInset = 12;
constexpr double kTile = 40, kTileRadius = 12, kTileFill = 0.12;
constexpr double kGlyphLarge = 18, kGlyphSmall = 13;
constexpr double kTitleSize = 14.5, kSubtitleSize = 11.5;
constexpr double kBarWidth = 44, kBarHeight = 4;
constexpr double kOpenFill = 0.11, kOpenBar = 3;
constexpr double kCursorFrame = 2;
// The chips and the meta bar
constexpr int kChipsHeight = 40, kMetaHeight = 34;
constexpr int kOrderHeight = 28, kOrderPadding = 8;
constexpr double kChipFill = 0.09;
// Pixels scrolled per wheel notch, a notch being 120 units of angle delta.
constexpr double kWheelStep = 40;
constexpr qint64 kCentreMs = 180;
// The types menu
constexpr int kMenuWidth = 86;
constexpr double kMenuFill = 0.08;

// Does nothing when no analytics service is registered, so callers need no check of their own.
void indexGroupsListCapture(const QString& name, QVariantMap properties) {
    if (auto* analytics = platform::Registry::instance().tryFind<AnalyticsService>()) analytics->capture(name, properties);
}
}  // namespace

// Without a learning service the map is empty, and a lookup with default 0 then treats every root
// as not learned.
QHash<QString, double> indexLevelsMap() {
    if (auto* learning = platform::Registry::instance().tryFind<LearningService>()) return spineLevelsMap(learning->progress.peek());
    return {};
}

// Gives each selection, type and search its own scroll position. For type 3 the id ends in "_3"; a
// search adds "_q_" and the pinned root if there is one, otherwise the trimmed query, so blanks
// around a query do not make a new id.
QString indexGroupsStorageId(const RootIndexController& controller, const DrillType& type, bool searching) {
    QString id = QStringLiteral("ri_groups_") + controller.selection.peek().storageId() + QStringLiteral("_") + QString::number(type.id);
    if (searching) {
        const auto& pinned = controller.pinnedRoot.peek();
        id += QStringLiteral("_q_") + (pinned ? *pinned : controller.searchQuery.peek().trimmed());
    }
    return id;
}

// A type whose title is empty or only blanks is labelled as the one that holds everything;
// itemLabels uses the same test to leave out its count.
QString drillTypeLabel(const DrillType& type) {
    const QString t = type.title.trimmed();
    return t.isEmpty() ? QStringLiteral("الكل") : t;
}

// The learning levels are read once here, and both the spine sections and paintRow use that
// snapshot, so a row's bar and its spine section are worked out from the same numbers.
IndexGroupsList::IndexGroupsList(std::shared_ptr<RootIndexController> controller, QList<DrillGroup> groups, bool searching,
                                 bool inDrill, std::optional<QString> openKey, IndexLayout layout, bool standalone,
                                 QString storageId, QWidget* parent)
    : QWidget(parent),
      controller_(std::move(controller)),
      groups_(std::move(groups)),
      searching_(searching),
      inDrill_(inDrill),
      openKey_(std::move(openKey)),
      layout_(layout),
      storageId_(std::move(storageId)),
      levels_(indexLevelsMap()) {
    IndexRows::Config rc;
    rc.count = int(groups_.size());
    rc.rowHeight = kRowHeight;
    rc.tail = IndexInsets::of(this, standalone).listBottom;
    rc.paintRow = [this](QPainter& p, const QRectF& r, int i, bool cursor) { paintRow(p, r, i, cursor); };
    // A pending idle open is cancelled first, otherwise it could fire after the tap and replace
    // the tapped group with the one the cursor had rested on.
    rc.onTap = [this](int i) {
        idle_.cancel();
        openGroup(i, false);
    };
    // Moving the cursor opens a group only after a pause, so running down the list with the arrows
    // does not open every row on the way. Nothing is scheduled inside a drill, for an index out of
    // range, for a type link, or for the group that is already open; the cancel still comes first,
    // so the previous row's open is dropped in those cases too.
    rc.onCursorMoved = [this](int i) {
        idle_.cancel();
        if (inDrill_ || i < 0 || i >= groups_.size() || groups_[i].isTypeLink() || groups_[i].key == openKey_) return;
        idle_.schedule([this, i] { openGroup(i, true); });
    };
    // Activating opens at once, and for a plain group outside a drill it also moves the keyboard
    // on to the next column. Whether the row is a link is read before openGroup writes to the
    // controller.
    rc.onActivate = [this](int i) {
        idle_.cancel();
        if (i < 0 || i >= groups_.size()) return;
        const bool link = groups_[i].isTypeLink();
        openGroup(i, true);
        if (!link && !inDrill_) {
            QPointer<IndexGroupsList> self(this);
            // The hop waits a frame so that the opened group can take its place first; the
            // QPointer covers the list being destroyed in between.
            platform::afterNextFrame(this, [self] {
                if (self && self->columns_) self->columns_->hop(self->column(), true);
            });
        }
    };
    rc.onHop = [this](bool forward) {
        if (columns_) columns_->hop(column(), forward);
    };
    rc.storageKey = storageId_;
    // Captures the controller itself and not the list, so a refresh under way does not depend on
    // this widget.
    rc.onRefresh = [c = controller_] { return c->refreshIndex(); };
    rc.semanticsLabel = QStringLiteral("قائمة المجموعات");
    rc.semanticsHint = QStringLiteral("تنقّل بالأسهم، و«Enter» يفتح");
    rows_ = new IndexRows(rc, this);
    rows_->list()->setObjectName(QStringLiteral("index groups cursor"));
    // One section of the spine per row, in list order.
    QList<PulseSpineSection> sections;
    sections.reserve(groups_.size());
    // Each section carries its label, title, root count and mastery. Sections and rows must keep
    // the same order and number, so type links get a section as well.
    for (const DrillGroup& g : groups_)
        sections << PulseSpineSection{RootIndexController::drillGroupLabel(g.title), g.title, int(g.roots.size()), spineMasteryOf(g.roots, levels_)};
    spine_ = new IndexPulseSpineHost(rows_->area(), rows_, std::move(sections), IndexPulseSpineHost::kMinSections, this);
    auto* l = cardColumn(this, {});
    l->addWidget(spine_);
    // The cursor follows the open group, and the open group is revealed.
    for (int i = 0; i < groups_.size(); ++i) {
        // An empty openKey_ matches no row, which leaves the cursor where IndexRows puts it.
        if (openKey_ && groups_[i].key == *openKey_) {
            rows_->placeCursor(i);
            // The viewport has no final height until layout has run, hence the wait. The bar moves
            // only as far as needed: if rows were 60 high, row 10 would span 600 to 660, and a
            // 400-high view at offset 0 would scroll to 260, while a row already in view would
            // leave the offset alone.
            platform::afterNextFrame(this, [this, i] {
                QScrollBar* bar = rows_->area()->verticalScrollBar();
                const int top = int(i * kRowHeight), bottom = int(top + kRowHeight), view = rows_->area()->viewport()->height();
                if (top < bar->value()) bar->setValue(top);
                else if (bottom > bar->value() + view) bar->setValue(bottom - view);
            });
        }
    }
    onThemeChanged(this);
    // The column that creates this list is still inside its own constructor here, so the search
    // for a cursor scope among the ancestors waits until the end of the turn. With no scope found
    // columns_ stays null, which is why each use of it is checked.
    platform::endOfTurn(this, [this] {
        columns_ = IndexCursorScope::maybeOf(this);
        if (columns_) columns_->registerNode(column(), rows_->list());
    });
}

// The scheduled open captures a bare this, so it must be cancelled before the list goes; the node
// is unregistered so that the cursor scope does not keep a list that no longer exists.
IndexGroupsList::~IndexGroupsList() {
    idle_.cancel();
    if (columns_) columns_->unregisterNode(column(), rows_->list());
}

// The single way in for taps, activation and idle opens. An index out of range is ignored, and the
// haptic is given only for a tap. A type link switches the drill to another type, while a plain
// group sets the open key and leaves the type alone.
void IndexGroupsList::openGroup(int i, bool fromKeyboard) {
    if (i < 0 || i >= groups_.size()) return;
    if (!fromKeyboard) indexHaptic(HapticImpact::selectionClick);
    const DrillGroup& g = groups_[i];
    if (g.isTypeLink()) {
        controller_->openDrillTypeId = *g.linkTypeId;
        indexGroupsListCapture(QStringLiteral("index_drill_type_opened"), {{"type", g.title}});
        return;
    }
    controller_->openDrillGroupKey = g.key;
    indexGroupsListCapture(QStringLiteral("index_drill_group_opened"),
            {{"group", g.title}, {"layout", indexArrangementName(layout_.arrangement)}});
}

// Works inward from the full row: first the width cap, then the room for the spine, then the tile,
// texts, bar and chevron measured from the edges that remain. Each horizontal position has a
// right-to-left and a left-to-right form, and the two must be changed together.
void IndexGroupsList::paintRow(QPainter& p, const QRectF& full, int i, bool cursor) {
    p.setLayoutDirection(layoutDirection());  // Arabic counts read right to left, digits included
    const ThemeData& t = AppTheme::of(this);
    const DrillGroup& g = groups_[i];
    const QColor lens = currentLensColor(*controller_);
    // In the single arrangement the row is capped at 600 and centred: a row 800 wide starting at 0
    // is drawn from 100 to 700.
    QRectF r = full;
    if (layout_.arrangement == IndexArrangement::single && r.width() > kIndexGroupsListSingleMaxWidth)
        r = QRectF(r.center().x() - kIndexGroupsListSingleMaxWidth / 2, r.top(), kIndexGroupsListSingleMaxWidth, r.height());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The spine lies over the end edge: the row's own content stays clear of it.
    const double spineRoom = spine_ && spine_->showsStrip() ? IndexPulseSpineHost::kStripWidth : 0;
    // The band keeps the width from before the spine's room is taken off, so the tint of an open
    // row runs on under the spine while its content stops short of it.
    const QRectF band = r;
    r = rtl ? r.adjusted(spineRoom, 0, 0, 0) : r.adjusted(0, 0, -spineRoom, 0);
    const bool open = openKey_ && g.key == *openKey_;
    if (open) {
        p.fillRect(band, withAlpha(lens, kOpenFill));
        // The solid bar marks the start edge, which the spine's room does not touch.
        p.fillRect(rtl ? QRectF(r.right() - kOpenBar, r.top(), kOpenBar, r.height()) : QRectF(r.left(), r.top(), kOpenBar, r.height()), lens);
    }
    p.setRenderHint(QPainter::Antialiasing);
    // The tile with the glyph, at the start.
    const double tileX = rtl ? r.right() - kSideInset - kTile : r.left() + kSideInset;
    const QRectF tile(tileX, r.center().y() - kTile / 2, kTile, kTile);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(lens, kTileFill));
    p.drawRoundedRect(tile, kTileRadius, kTileRadius);
    // A type link has no letter of its own to show, so it gets a menu sign in place of the group
    // label.
    const QString glyph = g.isTypeLink() ? QStringLiteral("☰") : RootIndexController::drillGroupLabel(g.title);
    p.setPen(lens);
    // Size counts UTF-16 units: labels of one or two are drawn at 18, longer ones at 13 so that
    // they fit the 40-wide tile.
    p.setFont(indexFont(this, glyph.size() <= 2 ? kGlyphLarge : kGlyphSmall, 800));
    drawPageText(p, tile, Qt::AlignCenter, glyph, layoutDirection());
    // Title and subtitle, then the mastery bar and the chevron at the end.
    const double textStart = kSideInset + kTile + 10, textEnd = kSideInset + kBarWidth + 28;
    // The text starts 12 + 40 + 10 = 62 from the start edge and stops 12 + 44 + 28 = 84 from the
    // end edge, so a row 600 wide leaves it 454.
    const QRectF text = rtl ? QRectF(r.left() + textEnd, r.top(), r.width() - textStart - textEnd, r.height())
                            : QRectF(r.left() + textStart, r.top(), r.width() - textStart - textEnd, r.height());
    p.setFont(indexFont(this, kTitleSize, 700));
    p.setPen(t.colorScheme.onSurface);
    const QRectF titleRect(text.left(), r.top() + 12, text.width(), 22);
    drawPageText(p, titleRect, Qt::AlignVCenter | Qt::AlignLeading, QFontMetricsF(p.font()).elidedText(g.title, Qt::ElideRight, text.width()), layoutDirection());
    QString subtitle;
    // A type link counts topics and a plain group counts roots; during a search either one is
    // preceded by its number of matches. The learned count appears only outside a search.
    if (g.isTypeLink()) {
        subtitle = searching_ ? arabicCount(g.matchCount, nouns::match()) + QStringLiteral(" · ") + arabicTopicCount(g.memberCount)
                              : arabicTopicCount(g.memberCount);
    } else if (searching_) {
        subtitle = arabicCount(g.matchCount, nouns::match()) + QStringLiteral(" · ") + arabicRootCount(int(g.roots.size()));
    } else {
        int learned = 0;
        // Any level above 0 counts as learned; a root missing from the map counts as 0.
        for (const RootModel& root : g.roots) learned += levels_.value(root.root.value_or(QString()), 0) > 0 ? 1 : 0;
        subtitle = arabicRootCount(int(g.roots.size()));
        // Left out when nothing is learned, so a new user does not see a zero on each row.
        if (learned > 0) subtitle += QStringLiteral(" · تعلّمت %1").arg(learned);
    }
    p.setFont(indexFont(this, kSubtitleSize, 500));
    p.setPen(t.appColors.textMuted);
    drawPageText(p, QRectF(text.left(), r.top() + 34, text.width(), 18), Qt::AlignVCenter | Qt::AlignLeading, subtitle, layoutDirection());
    const double mastery = spineMasteryOf(g.roots, levels_);
    // The bar ends 32 from the end edge and begins 76 from it. That leaves 8 between it and the
    // text, and keeps it clear of the chevron, which occupies 4 to 20 from the same edge.
    const double barX = rtl ? r.left() + kSideInset + 20 : r.right() - kSideInset - 20 - kBarWidth;
    const QRectF bar(barX, r.center().y() - kBarHeight / 2, kBarWidth, kBarHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(t.appColors.hairline);
    p.drawRoundedRect(bar, 2, 2);
    // The fill grows from the start edge, so from the right in a right-to-left row: a mastery of
    // 0.5 fills 22 of the 44. At 0 only the track is drawn.
    if (mastery > 0) {
        p.setBrush(lens);
        const double w = bar.width() * mastery;
        p.drawRoundedRect(rtl ? QRectF(bar.right() - w, bar.top(), w, bar.height()) : QRectF(bar.left(), bar.top(), w, bar.height()), 2, 2);
    }
    p.setPen(t.appColors.textFaint);
    p.setFont(indexFont(this, 16, 400));
    drawPageText(p, rtl ? QRectF(r.left() + 4, r.top(), 16, r.height()) : QRectF(r.right() - 20, r.top(), 16, r.height()), Qt::AlignCenter,
                 rtl ? QStringLiteral("‹") : QStringLiteral("›"), layoutDirection());
    if (cursor) {
        p.setPen(QPen(lens, kCursorFrame));
        p.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on the rectangle's line, so pulling the rectangle in by 1
        // keeps the whole frame inside the row.
        p.drawRect(r.adjusted(1, 1, -1, -1));
    }
}

// ---------------------------------------------------------------------------------------------

namespace {
// The chips that scroll sideways under the wheel.
class ChipsArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    // Turns a vertical wheel into sideways movement. Pixel deltas are used as they come when the
    // device gives them, otherwise the angle is scaled; in both the vertical part wins over the
    // horizontal one. A notch of +120 becomes 40, taking the bar from 100 to 60.
    void wheelEvent(QWheelEvent* e) override {
        QScrollBar* bar = horizontalScrollBar();
        const QPoint pixels = e->pixelDelta();
        const QPoint angle = e->angleDelta();
        double delta = !pixels.isNull() ? (pixels.y() != 0 ? pixels.y() : pixels.x()) : (angle.y() != 0 ? angle.y() : angle.x()) / 120.0 * kWheelStep;
        if (delta != 0 && bar->maximum() > 0) bar->setValue(std::clamp(bar->value() - int(std::lround(delta)), 0, bar->maximum()));
        // Accepted even when the chips cannot scroll further, so the wheel over them does not go
        // on to scroll a parent.
        e->accept();
    }
};
}  // namespace

// The wide arrangements get the chips together with a menu of all types and a remembered offset;
// the single one gets only the chips. Each chip's tap handler holds its own copy of the controller
// pointer and the type id, so it does not refer back to the list of types.
IndexTypeChips::IndexTypeChips(std::shared_ptr<RootIndexController> controller, const QList<DrillType>& types, qint64 selected,
                               QColor lens, IndexLayout layout, QWidget* parent)
    : QWidget(parent), wide_(layout.arrangement != IndexArrangement::single) {
    setObjectName(QStringLiteral("type_chips"));
    setFixedHeight(kChipsHeight);
    auto* row = cardRow(this, {}, 0);
    area_ = new ChipsArea(this);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setWidgetResizable(true);
    area_->viewport()->setAutoFillBackground(false);
    auto* strip = new QWidget;
    auto* chips = cardRow(strip, QMargins(12, 4, 12, 4), 6);
    for (const DrillType& type : types) {
        AppChip::Options o;
        o.label = drillTypeLabel(type);
        o.selected = type.id == selected;
        o.color = withAlpha(lens, kChipFill);
        o.selectedColor = lens;
        o.textColor = lens;
        o.selectedTextColor = QColor(Qt::white);
        o.border = QColor(Qt::transparent);
        const qint64 id = type.id;
        o.onTap = [controller, id] {
            indexHaptic(HapticImpact::selectionClick);
            controller->openDrillTypeId = id;
        };
        auto* chip = new AppChip(o, strip);
        chip->setObjectName(QStringLiteral("type_chip_%1").arg(id));
        // Stays unset when no type matches the selected id; centredOffset then keeps the current
        // offset.
        if (o.selected) selectedChip_ = chip;
        chips->addWidget(chip);
    }
    // Takes up the spare width, so a few chips stay together at the start edge instead of
    // spreading out.
    chips->addStretch(1);
    area_->setWidget(strip);
    strip->setAutoFillBackground(false);  // the screen paints the background
    if (!wide_) {
        // Narrow: the chips alone, capped and centred.
        row->addWidget(new WidthLimiter(area_, kIndexGroupsListSingleMaxWidth), 1);
        // Leaves before the menu, the storage key and the centring are set up, so none of them
        // exists in the single arrangement.
        return;
    }
    row->addWidget(area_, 1);
    menu_ = new IndexTypesMenu(controller, types, selected, lens, this);
    row->addWidget(menu_);
    // The row comes back where it was and brings the chosen chip to its centre.
    storageKey_ = QStringLiteral("ri_type_chips_") + controller->selection.peek().storageId();
    // Read before the bar is connected to the storage below, so that changes of value during
    // layout cannot overwrite the offset first. With nothing stored the row starts from 0.
    const int from = PageStorage::offset(storageKey_).value_or(0);
    QPointer<IndexTypeChips> self(this);
    // Chip positions and the bar's range are known only after layout, and the widget may be gone
    // by then.
    platform::afterNextFrame(this, [self, from] {
        if (self) self->centreSelected(from);
    });
    // Stores each step, the ones of the centring animation included, so the next row starts from
    // where this one came to rest.
    connect(area_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) { PageStorage::setOffset(storageKey_, v); });
}

// Finds the offset that puts the middle of the chosen chip in the middle of the viewport, within
// the bar's range. In a right-to-left strip 1000 wide, a chip at 700 that is 100 wide has its
// centre at 750, which is 250 from the start; with a viewport of 300 the offset is 100.
int IndexTypeChips::centredOffset() const {
    if (!selectedChip_) return area_->horizontalScrollBar()->value();
    QScrollBar* bar = area_->horizontalScrollBar();
    const int centre = selectedChip_->x() + selectedChip_->width() / 2;
    // The bar counts from the start edge: in a right-to-left row its value runs the other way.
    const int contentWidth = area_->widget()->width();
    const int fromStart = layoutDirection() == Qt::RightToLeft ? contentWidth - centre : centre;
    return std::clamp(fromStart - area_->viewport()->width() / 2, 0, bar->maximum());
}

// Goes straight to the target when animation is off or there is no distance to cover. Otherwise
// the bar is first put back at the old offset, so the row does not flash at another position
// before it glides for 180 ms.
void IndexTypeChips::centreSelected(int from) {
    QScrollBar* bar = area_->horizontalScrollBar();
    const int to = centredOffset();
    if (!indexAnimates() || from == to) {
        bar->setValue(to);
        return;
    }
    bar->setValue(from);
    centring_.run(platform::Tween{double(from), double(to), kCentreMs, platform::Curves::easeOut},
                  [bar](double v) { bar->setValue(int(std::lround(v))); });
}

// A hand-painted button that opens a popup of the same types as the chips. It takes focus by Tab
// and not by click, so a click leaves the keyboard with the list.
IndexTypesMenu::IndexTypesMenu(std::shared_ptr<RootIndexController> controller, QList<DrillType> types, qint64 selected,
                               QColor lens, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), types_(std::move(types)), selected_(selected), lens_(lens) {
    setObjectName(QStringLiteral("types_menu"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("كل الأنواع"));
    setAccessibleName(QStringLiteral("الأنواع"));
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(kMenuWidth, kChipsHeight);
    onThemeChanged(this);
}

// One label per type, in the order of types_, since toggle pairs them by index. The count leaves
// out type links: a type with 5 entries, 2 of them links, shows 3. A type with a blank title gets
// no count.
QStringList IndexTypesMenu::itemLabels() const {
    QStringList out;
    for (const DrillType& t : types_) {
        QString label = drillTypeLabel(t);
        if (!t.title.trimmed().isEmpty()) {
            int plain = 0;
            for (const DrillGroup& g : t.groups) plain += g.isTypeLink() ? 0 : 1;
            label += QStringLiteral(" · ") + QString::number(plain);
        }
        out << label;
    }
    return out;
}

void IndexTypesMenu::toggle() {
    if (menu_ && menu_->isVisible()) {
        menu_->close();
        return;
    }
    // The popup is built on first use and kept, with its marks taken from selected_ at that
    // moment.
    if (!menu_) {
        menu_ = new QMenu(this);
        menu_->setObjectName(QStringLiteral("types_menu_popup"));
        menu_->setLayoutDirection(Qt::RightToLeft);
        const QStringList labels = itemLabels();
        for (int i = 0; i < types_.size(); ++i) {
            const bool on = types_[i].id == selected_;
            QAction* a = menu_->addAction(radioMark(on), labels[i]);
            a->setData(types_[i].id);
            // The id is captured by value because the loop variable is gone by the time the action
            // fires.
            connect(a, &QAction::triggered, this, [this, id = types_[i].id] { choose(id); });
        }
    }
    // Opens below the button from its start corner, which is the right one when the layout runs
    // right to left.
    menu_->popup(mapToGlobal(QPoint(layoutDirection() == Qt::RightToLeft ? width() : 0, height())));
}

// Writes the same controller field as a chip's tap, so both routes lead to the same change of
// type.
void IndexTypesMenu::choose(qint64 id) { controller_->openDrillTypeId = id; }

// The pixmap is enlarged by the device pixel ratio and drawn in units of 16 by 16, so at a ratio
// of 2 it holds 32 by 32 real pixels and stays sharp. Ring and dot share the centre 8, 8.
QIcon IndexTypesMenu::radioMark(bool on) const {
    // A filled ring in the lens colour for the chosen type, an empty faint ring for the others.
    QPixmap pm(QSize(16, 16) * devicePixelRatioF());
    pm.setDevicePixelRatio(devicePixelRatioF());
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = AppTheme::of(this);
    p.setPen(QPen(on ? lens_ : t.appColors.textFaint, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2, 2, 12, 12));
    if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(lens_);
        p.drawEllipse(QRectF(5, 5, 6, 6));
    }
    return QIcon(pm);
}

void IndexTypesMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = AppTheme::of(this);
    // The pill is smaller than the widget: of 86 by 40 it covers 74 by 28, and the margin around
    // it still takes clicks.
    const QRectF r = QRectF(rect()).adjusted(4, 6, -8, -6);
    p.setPen(Qt::NoPen);
    // The tint doubles from 0.08 to 0.16 under the pointer.
    p.setBrush(withAlpha(t.colorScheme.primary, underMouse() ? kMenuFill * 2 : kMenuFill));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(t.colorScheme.primary);
    p.setFont(indexFont(this, 12, 700));
    drawPageText(p, r, Qt::AlignCenter, QStringLiteral("الأنواع ▾"), layoutDirection());
    if (hasFocus()) {
        p.setPen(QPen(t.colorScheme.primary, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
}

// Acts on release and only inside the widget, so a press can be called off by dragging away.
void IndexTypesMenu::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) toggle();
}

void IndexTypesMenu::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        toggle();
        return;
    }
    // Other keys go to the base class, which lets them travel on to the parent.
    QWidget::keyPressEvent(e);
}

// Stacks the chips, the meta bar and the list, with the list taking all the spare height. When the
// drill has no type it stops early, leaving an empty column with no list.
IndexGroupsColumn::IndexGroupsColumn(std::shared_ptr<RootIndexController> controller, const DrillResolution& drill,
                                     IndexLayout layout, bool standalone, bool inDrill, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("index_groups_column"));
    auto* col = cardColumn(this, {}, 0);
    if (!drill.type) return;
    const QColor lens = currentLensColor(*controller);
    // With a single type there is nothing to choose between, so the chips are left out.
    if (drill.types.size() >= 2) col->addWidget(new IndexTypeChips(controller, drill.types, drill.type->id, lens, layout, this));
    // Ordered once here and then used for the list as well, so a row's index refers to this order
    // and not to the type's own.
    const QList<DrillGroup> groups = controller->applySectionOrder(drill.type->groups);
    int links = 0;
    for (const DrillGroup& g : groups) links += g.isTypeLink() ? 1 : 0;
    const int plain = int(groups.size()) - links;
    // Names only the kinds that are present: types alone, groups alone, or types and then groups
    // when there are both. An empty list reads as a count of zero groups.
    QString label = links == 0 ? arabicGroupCount(plain)
                    : plain == 0 ? arabicTypeCount(links)
                                 : arabicTypeCount(links) + QStringLiteral(" · ") + arabicGroupCount(plain);
    auto* meta = new QWidget(this);
    meta->setFixedHeight(kMetaHeight);
    auto* mrow = cardRow(meta, QMargins(14, 0, 10, 0));
    mrow->addWidget(tintedLabel(label, 12, 600, [](const ThemeData& t) { return t.appColors.textMuted; }));
    mrow->addStretch(1);
    // Read once: the switch's text and ink both come from this value, so they cannot disagree with
    // each other.
    const bool reversed = controller->sectionOrderReversed.peek();
    auto* order = new QPushButton(reversed ? QStringLiteral("↓ من الآخر") : QStringLiteral("⇅ الترتيب الأصلي"), meta);
    order->setObjectName(QStringLiteral("order_switch"));
    order->setCursor(Qt::PointingHandCursor);
    // Tab reaches it; a click leaves the focus where the list keeps its keys.
    order->setFocusPolicy(Qt::TabFocus);
    // A quiet text pill inside the meta row: none of the app's 50-high filled button.
    order->setFixedHeight(kOrderHeight);
    // The colours are written into the style sheet as text and do not follow the theme by
    // themselves, so this runs once now and again on each theme change. It captures by value
    // because it outlives the constructor.
    const auto apply = [order, reversed] {
        const ThemeData& t = AppTheme::of(order);
        const QColor ink = reversed ? t.colorScheme.primary : t.colorScheme.secondary;
        order->setFont(indexFont(order, 12, 700));
        order->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;border:none;border-radius:%2px;"
                                            "min-height:0;padding:0 %3px;}"
                                            "QPushButton:hover{background:%4;}")
                                 .arg(cssColor(ink))
                                 .arg(kOrderHeight / 2)
                                 .arg(kOrderPadding)
                                 .arg(cssColor(withAlpha(ink, 0.08))));
    };
    apply();
    onThemeChanged(order, apply);
    QObject::connect(order, &QPushButton::clicked, order, [controller] { controller->toggleSectionOrder(); });
    mrow->addWidget(order);
    col->addWidget(meta);
    // The open key is passed as nullopt when no group is open, so no row is tinted or revealed.
    list_ = new IndexGroupsList(controller, groups, drill.searching, inDrill,
                                drill.openGroup ? std::optional<QString>(drill.openGroup->key) : std::nullopt, layout, standalone,
                                indexGroupsStorageId(*controller, *drill.type, drill.searching), this);
    col->addWidget(list_, 1);
}

// During a search the controller words the message, otherwise a fixed line says the index has no
// groups. The line sits in a scroll area, although it is short, because the pull to refresh works
// on one.
QWidget* indexNoGroupsView(std::shared_ptr<RootIndexController> controller, bool searching, QWidget* parent) {
    const QString line = searching ? controller->noSearchResultsMessage() : QStringLiteral("لا توجد مجموعات في هذا الفهرس");
    // The line fills the view, which a pull from the top reloads like F5.
    auto* area = plainScrollArea(parent, {.horizontal = Qt::ScrollBarAsNeeded});
    area->setObjectName(QStringLiteral("index_no_groups"));
    auto* view = indexMessage(QString(), line, QString(), {}, {});
    view->setObjectName(QStringLiteral("index_no_groups_line"));
    view->setAutoFillBackground(false);
    area->setWidget(view);
    new PullToRefresh(area, [controller] { return controller->refreshIndex(); });
    return area;
}

// The retry callback is moved into the message's button, so the caller decides what is loaded
// again; the text also points to downloads as the way to have the index offline.
QWidget* topicIndexLoadError(std::function<void()> retry, QWidget* parent) {
    auto* view = indexMessage(QStringLiteral("cloud-off"), QString(),
                              QStringLiteral("تعذر تحميل هذا الفهرس. تأكد من اتصالك بالإنترنت، أو نزّله من إدارة التنزيلات ليتوفر دون اتصال."),
                              QStringLiteral("إعادة المحاولة"), std::move(retry), parent);
    view->setObjectName(QStringLiteral("index_load_error"));
    return view;
}

}  // namespace app
