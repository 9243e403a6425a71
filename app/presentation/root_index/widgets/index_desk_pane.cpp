/*
 * Builds the reading pane of the root index and the cards that fill it. The pane takes its state
 * from the shared controller: a change in one of five watched values runs rebuild(), which throws
 * the current body away and builds a new one from the open root, the group or neither. Cards do
 * not change the pane directly. A tap calls select(), which hands the root to the controller, and
 * the changed desk root brings the pane back to rebuild(). Each body sits in a scroll area made by
 * scrolled(), which also records it so the pane's key handler can scroll it. Compare entries are
 * requested one frame after construction, and cards built before they arrive show placeholder
 * bones.
 */
#include "app/presentation/root_index/widgets/index_desk_pane.h"

#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/layout/focus.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/learning_journey/learning_journey.open.h"
#include "app/infrastructure/widgets/clamped_text.widget.h"
#include "app/presentation/root_index/controllers/root_index.controller.h"
#include "app/presentation/root_index/index_insets.h"
#include "app/presentation/root_index/root_index.open.h"
#include "app/presentation/root_index/widgets/index_groups_list.h"
#include "app/presentation/root_index/widgets/index_lens.h"
#include "app/presentation/root_index/widgets/index_level_dot.h"
#include "app/presentation/root_index/widgets/index.style.h"
#include "app/presentation/shared/roots/root_detail_blocks.widget.h"
#include "app/presentation/shared/roots/root_name.widget.h"
#include "app/presentation/shared/roots/root_stats.widget.h"
#include "platform/async/frame.h"
#include "platform/registry/registry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace app {

namespace {
// The pane
constexpr int kContentPadding = 16;
// The group card's learn button.
constexpr int kLearnHeight = 40, kLearnPadding = 24;
// The pen width is tied to the 0.75 inset in paintEvent, which is half of it; change both
// together.
constexpr double kFocusOpacity = 0.35, kFocusWidth = 1.5;
constexpr int kArrowStep = 50;
constexpr double kPageShare = 0.8;
// The strip
constexpr int kStripHeight = 56;
// Desk width from which the strip has room for the level's name and the open button's text.
constexpr double kWideStripFrom = 420;
constexpr double kStripName = 22;
// The body
constexpr double kIndexDeskPaneNameSize = 34, kNameSpacing = 3;
constexpr double kBlockFont = 15;
// The index card
constexpr int kCardTile = 54, kCardIcon = 26;
constexpr double kCardTileFill = 0.11;
// Compare
constexpr int kCompareGap = 10;
// The group card
constexpr int kLevelBarHeight = 10;
// Colours are in AARRGGBB order: 0x2E is 46 of 255, about 18% black for light themes, and 0x14 is
// 20 of 255, about 8% white for dark ones.
constexpr QRgb kTrackLight = 0x2E000000, kTrackDark = 0x14FFFFFF;

// A missing root becomes an empty string, so callers test one case for both missing and blank. The
// result is also the key used to look up compare entries and progress levels, so the same trimming
// has to be used wherever roots are matched.
QString trimmedRoot(const RootModel& r) { return r.root.value_or(QString()).trimmed(); }
}  // namespace

// Subscribes before the first build, then leaves the cursor registration and the compare request
// to the next frame. The group is fixed for the life of the pane within this code; the root shown
// changes through the controller.
IndexDeskPane::IndexDeskPane(std::shared_ptr<RootIndexController> controller, std::optional<DrillGroup> group,
                             IndexLayout layout, bool standalone, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), group_(std::move(group)), layout_(layout), standalone_(standalone) {
    setObjectName(QStringLiteral("index desk cursor"));
    // Click focus lets a click on the pane give it the scroll keys while Tab passes over it.
    setFocusPolicy(Qt::ClickFocus);
    cardColumn(this, {});
    // These are the values the bodies read with peek(), which is why the pane has to watch them
    // itself. A new value read in a body needs an entry here, or the pane will keep showing the
    // old one.
    for (const platform::RxBase* rx : std::initializer_list<const platform::RxBase*>{
             &controller_->deskRoot, &controller_->deskEntry, &controller_->deskLoading, &controller_->deskError,
             &controller_->compareEntries})
        platform::ever(*rx, this, [this] { rebuild(); });
    rebuild();
    onThemeChanged(this);
    // The callback runs a frame later, when the pane may already be deleted, so it holds a guarded
    // pointer and returns if that has gone null.
    QPointer<IndexDeskPane> self(this);
    platform::afterNextFrame(this, [self] {
        if (!self) return;
        // A pane outside a cursor scope gets null here, and then the left and right keys do
        // nothing. Later uses test columns_ for that reason.
        self->columns_ = IndexCursorScope::maybeOf(self);
        if (self->columns_) self->columns_->registerNode(IndexCursorColumn::end, self);
        self->controller_->loadCompareEntries(self->group_);
    });
}

// Unregisters only if the deferred step found a scope. A pane destroyed before that frame never
// registered, so there is nothing to undo.
IndexDeskPane::~IndexDeskPane() {
    if (columns_) columns_->unregisterNode(IndexCursorColumn::end, this);
}

// Wraps content in a new scroll area and stores that area in area_ as a side effect, so the last
// call decides what the keys scroll. Call it once for each body. The holder carries the padding,
// with the bottom margin taken from the index insets, and the content's width is capped.
QWidget* IndexDeskPane::scrolled(QWidget* content) {
    area_ = plainScrollArea(nullptr, {.horizontal = Qt::ScrollBarAsNeeded});
    // The area must not take focus itself, or it would handle the arrow keys in place of the
    // pane's keyPressEvent.
    area_->setFocusPolicy(Qt::NoFocus);
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    const int bottom = int(IndexInsets::of(this, standalone_).listBottom);
    row->setContentsMargins(kContentPadding, kContentPadding, kContentPadding, bottom);
    content->setMaximumWidth(int(kMaxContentWidth));
    row->addWidget(content);
    area_->setWidget(holder);
    // Has to come after setWidget(), because QScrollArea turns the fill on for the widget it is
    // given.
    holder->setAutoFillBackground(false);  // the screen paints the background
    return area_;
}

// Replaces the body, choosing in order: an open root wins over everything, then no group gives the
// index card, then a group small enough to compare gives the stack, and what remains gives the
// group card. The scroll position is not carried over, since the scroll area is new each time.
void IndexDeskPane::rebuild() {
    if (body_) {
        layout()->removeWidget(body_);
        // The old body is hidden and taken out of the layout at once but deleted later. A rebuild
        // can start from a click inside that body, such as its close button or a compare card, and
        // that widget's handler must be able to finish first.
        body_->hide();
        body_->deleteLater();
    }
    // Cleared so that no key scrolls the area that is about to be deleted; scrolled() sets it
    // again below.
    area_ = nullptr;
    const auto& desk = controller_->deskRoot.peek();
    // Stays empty without a group, but that case is taken before the list's size is looked at.
    const QList<RootModel> distinct = group_ ? controller_->deskCompareRoots(*group_) : QList<RootModel>();
    if (desk) {
        kind_ = QStringLiteral("root");
        body_ = rootDesk(*desk);
    } else if (!group_) {
        kind_ = QStringLiteral("index");
        body_ = scrolled(indexCard());
    } else if (!distinct.isEmpty() && distinct.size() <= RootIndexController::kMaxCompareRoots) {
        // Reached with at least one distinct root and at most kMaxCompareRoots.
        kind_ = QStringLiteral("compare");
        // The stack chooses its column count in its constructor, before it has a real size, so the
        // width is worked out here. A 400 wide desk gives 400 - 2 * 16 = 368, unless the content
        // cap is smaller.
        const double width = std::min(kMaxContentWidth, double(layout_.deskWidth) - 2 * kContentPadding);
        body_ = scrolled(new IndexCompareStack(controller_, group_->title, distinct, group_->category, width,
                                               [this](const RootModel& r) { select(r); }));
    } else {
        // Takes both ends: a group with no distinct roots and one with too many to compare. A
        // group that is not learnable passes an empty function, and the card then leaves out its
        // learn button.
        kind_ = QStringLiteral("group");
        body_ = scrolled(new IndexGroupCard(controller_, *group_, distinct,
                                            group_->learnable ? std::function<void()>([this] { learn(); }) : nullptr));
    }
    // Named after the branches because each of them sets kind_, giving names such as desk_root or
    // desk_compare.
    body_->setObjectName(QStringLiteral("desk_") + kind_);
    // The body was created without a parent; adding it to the pane's layout makes the pane its
    // owner.
    layout()->addWidget(body_);
}

// Builds a fixed strip (name, count, level, open and close) above a scrolled reading area. The
// strip needs only the desk root, so it is complete while the entry is still loading, and only the
// area below switches between skeleton, error and body.
QWidget* IndexDeskPane::rootDesk(const DeskRoot& desk) {
    auto* box = new QWidget;
    auto* col = cardColumn(box, {}, 0);
    // The strip.
    auto* strip = new QWidget(box);
    strip->setFixedHeight(kStripHeight);
    auto* row = cardRow(strip, QMargins(kContentPadding, 0, 8, 0));
    const bool wide = layout_.deskWidth >= kWideStripFrom;
    const QColor lens = currentLensColor(*controller_);
    RootNameWidget::Options name;
    name.text = desk.root;
    // Only true roots are shown with spaced letters; words of other categories keep their normal
    // form.
    name.spacedLetters = desk.category == WordCategory::root;
    name.textAlign = Qt::AlignVCenter | Qt::AlignLeading;
    name.style = appTextTheme().titleLarge.withSize(kStripName).withWeight(800);
    name.color = [lens](const ThemeData&) { return lens; };
    row->addWidget(new RootNameWidget(name));
    const auto& entry = controller_->deskEntry.peek();
    // The count is left out during loading, without an entry, and when it is missing or zero.
    if (!controller_->deskLoading.peek() && entry && entry->occurrencesCount.value_or(0) > 0)
        row->addWidget(tintedLabel(arabicCount(*entry->occurrencesCount, nouns::occurrence()), 12, 600,
                                   [](const ThemeData& t) { return t.appColors.textMuted; }));
    const int rung = indexLevelRung(controller_->progressLevelOf(desk.root));
    row->addWidget(new IndexTooltip(indexRungName(rung), true, new IndexLevelDot(controller_->progressLevelOf(desk.root))));
    if (wide) row->addWidget(tintedLabel(indexRungName(rung), 12, 500, [](const ThemeData& t) { return t.appColors.textMuted; }));
    row->addStretch(1);
    // A narrow strip shows the icon alone, so the accessible name and the tooltip carry the text
    // in both widths.
    auto* open = new QPushButton(wide ? QStringLiteral("افتح صفحة الجذر") : QString());
    open->setObjectName(QStringLiteral("desk_open"));
    open->setIcon(QIcon(appIconPath(QStringLiteral("external-link"))));
    open->setAccessibleName(QStringLiteral("افتح صفحة الجذر"));
    open->setToolTip(QStringLiteral("افتح صفحة الجذر"));
    open->setProperty("variant", "tonal");
    open->setCursor(Qt::PointingHandCursor);
    connect(open, &QPushButton::clicked, this, [this] { openFullPage(); });
    row->addWidget(open);
    auto* close = new IconButton(QStringLiteral("x"), 20, 36);
    close->setObjectName(QStringLiteral("desk_close"));
    close->setAccessibleName(QStringLiteral("أغلق الجذر"));
    close->setToolTip(QStringLiteral("أغلق"));
    connect(close, &QAbstractButton::clicked, this, [this] { controller_->clearDeskRoot(); });
    row->addWidget(close);
    col->addWidget(strip);
    // The reading area.
    QWidget* area = nullptr;
    // No entry and no error counts as loading too, which covers a build before the loading flag is
    // raised. It also guarantees that the last branch has an entry to dereference, since an error
    // is caught by the branch between.
    if (controller_->deskLoading.peek() || (!controller_->deskError.peek() && !entry)) {
        auto* skeleton = new QWidget;
        auto* s = new QVBoxLayout(skeleton);
        s->setSpacing(12);
        s->addWidget(new SkeletonBone(160, 34, 10), 0, Qt::AlignHCenter);
        for (int i = 0; i < 3; ++i) s->addWidget(new SkeletonBone(std::nullopt, 14, 6));
        s->addStretch(1);
        area = scrolled(new SkeletonPulse(skeleton, 0.45, 1.0, 950));
        kind_ = QStringLiteral("root");
    } else if (const auto& error = controller_->deskError.peek()) {
        area = scrolled(indexMessage(QStringLiteral("circle-alert"), QStringLiteral("تعذّر تحميل الجذر"), *error,
                                     QStringLiteral("أعد المحاولة"), [this] { controller_->retryDeskRoot(); }));
    } else {
        area = scrolled(rootBody(desk, *entry));
    }
    col->addWidget(area, 1);
    return box;
}

// Lays out the loaded entry from top to bottom. Meanings, the semantic difference and the sibling
// roots appear only when there is something to show; the stats and the core meaning are added for
// every entry.
QWidget* IndexDeskPane::rootBody(const DeskRoot& desk, const RootSearchResult& entry) {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setSpacing(14);
    RootNameWidget::Options name;
    // The entry's own spelling is preferred, with the desk root as the fallback.
    name.text = entry.root.value_or(desk.root);
    name.style = appTextTheme().displaySmall.withSize(kIndexDeskPaneNameSize).withWeight(800);
    name.balanced = true;
    // Adding to a group and letter spacing are offered for roots only, not for the other word
    // categories.
    if (desk.category == WordCategory::root) {
        name.showAddToGroup = true;
        name.spacedLetters = true;
        name.letterSpacing = kNameSpacing;
    }
    col->addWidget(new RootNameWidget(name));
    if (!entry.semanticMeanings.isEmpty()) {
        auto* chips = new QWidget;
        auto* row = cardRow(chips, {});
        row->addStretch(1);
        for (const QString& m : entry.semanticMeanings) {
            AppChip::Options o;
            o.label = m;
            row->addWidget(new AppChip(o));
        }
        row->addStretch(1);
        col->addWidget(chips);
    }
    col->addWidget(new RootDetailStatsRow(entry));
    col->addWidget(new RootDetailSectionHeader(QStringLiteral("المعنى المحوري")));
    col->addWidget(new RootDetailInfoBlock(entry.lisan, kBlockFont));
    // Trimmed first, so a text of spaces alone does not leave a header over an empty block.
    const QString difference = entry.semanticDifference.value_or(QString()).trimmed();
    if (!difference.isEmpty()) {
        col->addWidget(new RootDetailSectionHeader(QStringLiteral("الفرق الدلالي")));
        col->addWidget(new RootDetailInfoBlock(difference, kBlockFont));
        col->addWidget(new WipBadgeWidget());
    }
    // The other roots of the open group, when the read root is one of them.
    if (group_) {
        const QList<RootModel> distinct = controller_->deskCompareRoots(*group_);
        // The desk can hold a root from outside the open group, and then the chips would be
        // misleading, so membership is checked first. The size test below drops the heading when
        // the read root is the group's only one.
        const bool inGroup = std::any_of(distinct.begin(), distinct.end(), [&](const RootModel& r) { return trimmedRoot(r) == desk.root; });
        if (inGroup && distinct.size() > 1) {
            col->addWidget(tintedLabel(QStringLiteral("في «") + group_->title + QStringLiteral("»"), 13, 700,
                                       [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; }));
            auto* wrap = new QWidget;
            auto* grid = new QGridLayout(wrap);
            grid->setContentsMargins(0, 0, 0, 0);
            int n = 0;
            for (const RootModel& r : distinct) {
                if (trimmedRoot(r) == desk.root) continue;
                AppChip::Options o;
                o.label = trimmedRoot(r);
                o.onTap = [this, r] { select(r); };
                // Six chips to a row. n counts only the chips added, so skipping the read root
                // leaves no hole: the eighth chip has n = 7 and lands in row 1, column 1.
                grid->addWidget(new AppChip(o), n / 6, n % 6);
                ++n;
            }
            col->addWidget(wrap);
        }
    }
    col->addStretch(1);
    return box;
}

// The resting body when neither a root nor a group is open. Stretches above and below centre it
// vertically.
QWidget* IndexDeskPane::indexCard() {
    const QColor lens = currentLensColor(*controller_);
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setSpacing(10);
    col->addStretch(1);
    auto* tile = new IndexBox([lens](const ThemeData&) { return withAlpha(lens, kCardTileFill); }, 18);
    tile->setFixedSize(kCardTile, kCardTile);
    auto* tl = cardColumn(tile, {});
    tl->addWidget(new AppIcon(QStringLiteral("book-open"), kCardIcon, [lens](const ThemeData&) { return lens; }), 0, Qt::AlignCenter);
    col->addWidget(tile, 0, Qt::AlignHCenter);
    auto* title = tintedLabel(controller_->selection.peek().displayTitle(), 18, 800, [](const ThemeData& t) { return t.colorScheme.onSurface; });
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    for (const IndexLens& lensCard : buildIndexLenses(*controller_)) {
        // Only the selected lens adds its description, and only if it has one.
        if (lensCard.selected && lensCard.description) {
            auto* d = tintedLabel(*lensCard.description, 13, 400, [](const ThemeData& t) { return t.appColors.textMuted; });
            d->setAlignment(Qt::AlignCenter);
            d->setWordWrap(true);
            col->addWidget(d);
        }
    }
    // The shortcut is wrapped as a left-to-right run so that its parts keep their order inside the
    // Arabic sentence.
    for (const QString& line : {QStringLiteral("اختر مجموعة من القائمة"), QStringLiteral("أو اضغط ") + AppUtils::leftToRightRun(QStringLiteral("Alt+↓"))}) {
        auto* l = tintedLabel(line, 13, 500, [](const ThemeData& t) { return t.appColors.textMuted; });
        l->setAlignment(Qt::AlignCenter);
        col->addWidget(l);
    }
    col->addStretch(1);
    return box;
}

// The shared path for compare cards and sibling chips. Blank roots are ignored. The category comes
// from the group, or is root when the pane has none.
void IndexDeskPane::select(const RootModel& root) {
    const QString text = root.root.value_or(QString());
    if (text.trimmed().isEmpty()) return;
    controller_->selectDeskRoot(text, group_ ? group_->category : WordCategory::root);
}

// Does nothing unless a root is on the desk, so Enter has no effect on the other bodies. The desk
// value is copied first, so the analytics event reports the root that was opened even if opening
// changes the desk.
void IndexDeskPane::openFullPage() {
    const auto desk = controller_->deskRoot.peek();
    if (!desk) return;
    openRootFromIndex(desk->root, desk->category, standalone_);
    // Analytics is optional: without a registered service the page still opens.
    if (auto* analytics = platform::Registry::instance().tryFind<AnalyticsService>())
        analytics->capture(QStringLiteral("root_selected_from_index"),
                           QVariantMap{{"root", desk->root}, {"index_type", "desk"}, {"layout", indexArrangementName(layout_.arrangement)}});
}

// Uses the group's full list, not the distinct one, so repeated roots are not merged here. Blank
// roots are dropped, the others are passed on trimmed, and no journey opens if none remain.
void IndexDeskPane::learn() {
    if (!group_) return;
    QList<RootModel> roots;
    for (const RootModel& r : group_->roots) {
        if (!trimmedRoot(r).isEmpty()) roots << RootModel{trimmedRoot(r), r.form, r.count};
    }
    if (!roots.isEmpty()) openLearningJourneyWithRootModelsAsync(group_->title, roots);
}

void IndexDeskPane::scrollBy(int delta) {
    if (!area_) return;
    QScrollBar* bar = area_->verticalScrollBar();
    bar->setValue(std::clamp(bar->value() + delta, bar->minimum(), bar->maximum()));
}

// Handles the pane's keys and passes unknown ones, or those with other modifiers, to QWidget. The
// keypad flag is masked out because keypad Enter carries it, as arrow keys do on some platforms.
void IndexDeskPane::keyPressEvent(QKeyEvent* e) {
    if (!acceptsBareShortcut(e->modifiers() & ~Qt::KeypadModifier)) return QWidget::keyPressEvent(e);
    // A page is 80% of the visible height, so some text stays in view: a 600 high viewport moves
    // by 480.
    const int page = area_ ? int(area_->viewport()->height() * kPageShare) : kArrowStep;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (e->key()) {
    case Qt::Key_Down: scrollBy(kArrowStep); break;
    case Qt::Key_Up: scrollBy(-kArrowStep); break;
    case Qt::Key_PageDown: scrollBy(page); break;
    case Qt::Key_PageUp: scrollBy(-page); break;
    case Qt::Key_Home:
        if (area_) area_->verticalScrollBar()->setValue(0);
        break;
    case Qt::Key_End:
        if (area_) area_->verticalScrollBar()->setValue(area_->verticalScrollBar()->maximum());
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter: openFullPage(); break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // The flag is true when the key points along the reading direction: Left in a
        // right-to-left layout, Right in a left-to-right one. The opposite key gives false.
        if (columns_) columns_->hop(IndexCursorColumn::end, (e->key() == Qt::Key_Left) == rtl);
        break;
    default: return QWidget::keyPressEvent(e);
    }
    e->accept();
}

void IndexDeskPane::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // The focus frame is drawn by hand in paintEvent, so gaining or losing focus has to ask for a
    // repaint.
    update();
}

void IndexDeskPane::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    update();
}

void IndexDeskPane::paintEvent(QPaintEvent*) {
    if (!hasFocus()) return;
    QPainter p(this);
    p.setPen(QPen(withAlpha(AppTheme::of(this).colorScheme.primary, kFocusOpacity), kFocusWidth));
    // Insetting by half the 1.5 pen keeps the whole stroke inside the widget; on the bare
    // rectangle its outer half would be clipped.
    p.drawRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
}

// ---------------------------------------------------------------------------------------------

namespace {

// One root of the compare stack; a click anywhere on it reads the root.
class CompareCard : public IndexBox {
public:
    // Name, level and count come from the group's root and the controller's progress, so they show
    // at once. Meaning and core text wait for the compare entry.
    CompareCard(const RootIndexController& controller, const RootModel& root, WordCategory category, std::function<void()> onTap,
                QWidget* parent)
        : IndexBox([](const ThemeData& t) { return t.appColors.surfaceSoft; }, 16, parent,
                   [](const ThemeData& t) { return t.appColors.hairline; }),
          onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("compare_card"));
        setFixedHeight(IndexCompareStack::kCardHeight);
        setCursor(Qt::PointingHandCursor);
        const QString text = trimmedRoot(root);
        setAccessibleName(text);
        auto* c = cardColumn(this, QMargins(14, 12, 14, 12), 6);
        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        head->addWidget(tintedLabel(RootNameWidget::shownText(text, category == WordCategory::root), 20, 800,
                                    [](const ThemeData& t) { return t.colorScheme.onSurface; }));
        auto* dot = new IndexLevelDot(controller.progressLevelOf(text));
        dot->setObjectName(QStringLiteral("compare_card.level"));
        head->addWidget(dot, 0, Qt::AlignVCenter);
        head->addStretch(1);
        c->addLayout(head);
        auto* count = tintedLabel(arabicCount(root.count, nouns::occurrence()), 12, 600,
                                  [](const ThemeData& t) { return t.appColors.textMuted; });
        count->setObjectName(QStringLiteral("compare_card.count"));
        c->addWidget(count);
        const auto entries = controller.compareEntries.peek();
        const auto it = entries.constFind(text);
        // No entry yet: two bones stand in for the text and the constructor ends here. The card
        // can already be tapped, and it is not updated later; the pane builds new cards when the
        // compare entries change.
        if (it == entries.cend()) {
            c->addWidget(new SkeletonBone(std::nullopt, 12, 5));
            c->addWidget(new SkeletonBone(std::nullopt, 12, 5));
            c->addStretch(1);
            return;
        }
        if (!it->semanticMeanings.isEmpty()) {
            // Only the first meaning is shown, to fit the fixed card height.
            auto* chip = new AppChip(AppChip::Options{.label = it->semanticMeanings.first()});
            chip->setObjectName(QStringLiteral("compare_card.meaning"));
            c->addWidget(chip, 0, Qt::AlignLeading);
        }
        const QString lisan = it->lisan.value_or(QString()).trimmed();
        auto* core = new ClampedText(lisan.isEmpty() ? QStringLiteral("لا يوجد معنى محوري لهذا الجذر") : lisan,
                                     AppTheme::instance().current().textTheme.bodySmall, kCoreLines);
        core->setObjectName(QStringLiteral("compare_card.core"));
        c->addWidget(core, 1);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Acts on release and only inside the card, so pressing and then dragging off cancels the
        // tap.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_) onTap_();
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Enter on a focused card reads its root here and goes no further, whereas the pane's own
        // handler uses Enter for the full page.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && onTap_) return onTap_();
        IndexBox::keyPressEvent(e);
    }

private:
    static constexpr int kCoreLines = 3;
    std::function<void()> onTap_;
};

}  // namespace

// Fills a grid row by row with one card for each root, in one or two equal columns. The column
// count is settled here from the given width and does not follow later resizes.
IndexCompareStack::IndexCompareStack(std::shared_ptr<RootIndexController> controller, QString title, QList<RootModel> roots,
                                     WordCategory category, double width, std::function<void(const RootModel&)> onSelect,
                                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("compare_stack"));
    columns_ = width >= kTwoColumnsFrom ? 2 : 1;
    auto* col = cardColumn(this, {});
    auto* heading = tintedLabel(QStringLiteral("قارن: ") + title, 17, 800, [c = currentLensColor(*controller)](const ThemeData&) { return c; });
    heading->setObjectName(QStringLiteral("compare_stack.heading"));
    col->addWidget(heading);
    auto* gridBox = new QWidget(this);
    auto* grid = new QGridLayout(gridBox);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(kCompareGap);
    grid->setAlignment(Qt::AlignTop);
    for (int c = 0; c < columns_; ++c) grid->setColumnStretch(c, 1);
    for (int i = 0; i < roots.size(); ++i) {
        // Copied so that the tap handler owns its root and does not depend on the list, which ends
        // with this constructor.
        const RootModel root = roots[i];
        auto* card = new CompareCard(*controller, root, category, [onSelect, root] { onSelect(root); }, gridBox);
        card->setFocusPolicy(Qt::StrongFocus);
        grid->addWidget(card, i / columns_, i % columns_);
    }
    // A short last row keeps its card at its share of the width: a blank cell of a card's height.
    if (roots.size() % columns_) {
        auto* blank = new QWidget(gridBox);
        blank->setFixedHeight(kCardHeight);
        grid->addWidget(blank, int(roots.size()) / columns_, int(roots.size()) % columns_);
    }
    col->addWidget(gridBox);
    col->addStretch(1);
}

// ---------------------------------------------------------------------------------------------

namespace {
// A bar split in proportion to how many roots stand on each of the four rungs. Counts of 6, 2, 0
// and 2 at a width of 300 give segments of 180, 60 and 60; the empty rung is skipped.
class LevelBar : public QWidget {
public:
    LevelBar(std::array<int, 4> counts, QWidget* parent) : QWidget(parent), counts_(counts) {
        setFixedHeight(kLevelBarHeight);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const int total = counts_[0] + counts_[1] + counts_[2] + counts_[3];
        // An empty group draws nothing, which also avoids dividing by zero below.
        if (total == 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = AppTheme::of(this).isDark();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        double x = 0;
        for (int rung = 0; rung < 4; ++rung) {
            if (!counts_[size_t(rung)]) continue;
            const double w = width() * counts_[size_t(rung)] / double(total);
            // A rung without a colour of its own uses the faint track colour. fromRgba is needed
            // because building a QColor directly from a QRgb drops the alpha.
            const QColor c = indexRungColor(rung).value_or(QColor::fromRgba(dark ? kTrackDark : kTrackLight));
            // x is the distance already filled from the leading edge. In a right-to-left layout it
            // is measured from the right, so with the counts above the first segment spans 120 to
            // 300.
            p.fillRect(rtl ? QRectF(width() - x - w, 0, w, height()) : QRectF(x, 0, w, height()), c);
            x += w;
        }
    }

private:
    std::array<int, 4> counts_;
};
}  // namespace

// Summarises a group by level: counts first, then the bar and legend that both read them, then the
// learn button if a handler was given.
IndexGroupCard::IndexGroupCard(std::shared_ptr<RootIndexController> controller, const DrillGroup& group,
                               const QList<RootModel>& roots, std::function<void()> onLearn, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("group_card"));
    // The rung is used directly as an index, so indexLevelRung must stay within 0 to 3. Each root
    // is counted once, so the four counts add up to the number shown under the title.
    for (const RootModel& r : roots) ++counts_[size_t(indexLevelRung(controller->progressOf(r)))];
    auto* col = new QVBoxLayout(this);
    col->setSpacing(12);
    const QColor lens = currentLensColor(*controller);
    col->addWidget(tintedLabel(group.title, 20, 800, [lens](const ThemeData&) { return lens; }));
    col->addWidget(tintedLabel(arabicRootCount(int(roots.size())), 13, 600, [](const ThemeData& t) { return t.appColors.textMuted; }));
    col->addWidget(new LevelBar(counts_, this));
    auto* legend = new QWidget(this);
    auto* lr = cardRow(legend, {});
    // The legend lists all four rungs, including those at zero that the bar leaves out.
    for (int rung = 0; rung < 4; ++rung) {
        lr->addWidget(new IndexLevelDot(double(rung)));
        auto* l = tintedLabel(indexRungName(rung) + QStringLiteral(" %1").arg(counts_[size_t(rung)]), 12, 500,
                              [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; });
        l->setObjectName(QStringLiteral("rung_count_%1").arg(rung));
        lr->addWidget(l);
        lr->addSpacing(8);
    }
    lr->addStretch(1);
    col->addWidget(legend);
    col->addWidget(tintedLabel(QStringLiteral("اختر جذرًا لقراءته هنا"), 13, 400, [](const ThemeData& t) { return t.appColors.textMuted; }));
    if (onLearn) {
        auto* learn = new QPushButton(QStringLiteral("تعلّم"), this);
        learn->setObjectName(QStringLiteral("group_learn"));
        // A green pill of its own height, rounded at half of it.
        const auto paint = [learn] {
            const ThemeData& t = AppTheme::of(learn);
            const QColor green = t.appColors.success.isValid() ? t.appColors.success : QColor(0xFF3CB44B);
            // Equal minimum and maximum heights fix the pill at 40, and the radius is half of
            // that, 20. Both come from kLearnHeight, so the ends stay round if it changes.
            learn->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:#ffffff;border:none;min-height:%2px;max-height:%2px;"
                                                "border-radius:%3px;padding:0 %4px;font-weight:700;}"
                                                "QPushButton:hover{background:%5;}")
                                     .arg(cssColor(green))
                                     .arg(kLearnHeight)
                                     .arg(kLearnHeight / 2)
                                     .arg(kLearnPadding)
                                     .arg(cssColor(green.lighter(110))));
        };
        // The colours are written into the style sheet as text, so it is set once now and rebuilt
        // on each theme change.
        paint();
        onThemeChanged(learn, paint);
        learn->setCursor(Qt::PointingHandCursor);
        connect(learn, &QPushButton::clicked, this, [onLearn] { onLearn(); });
        col->addWidget(learn, 0, Qt::AlignLeading);
    }
    col->addStretch(1);
}

}  // namespace app
