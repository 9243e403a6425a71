/*
 * Shows a sheet in which the user picks either one of their groups or a topic from a topic index,
 * and hands the choice back to an awaiting caller. Loading and user actions only change member
 * state and then queue a rebuild, which builds a fresh widget tree from that state for the layout
 * that fits the current presentation and width. The search field alone is carried from one tree to
 * the next. Two coroutines fill the state, the home list first and then the topics of a chosen
 * index, and each checks after waiting that its answer is still wanted. A pick is written to a
 * shared result before the sheet closes, and showRootPoolPicker() reads it afterwards.
 */
#include "app/presentation/shared/root_pool_picker.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/data/services/group.service.h"
#include "app/data/services/root_index.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/infrastructure/widgets/busy_ring.widget.h"
#include "platform/accessibility/semantics.h"
#include "platform/registry/registry.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {
// The sheet
constexpr int kDialogMaxWidth = 880;
// Width in pixels from which a dialog shows list and detail side by side. At exactly 640 the
// detail gets 640 - 280 - 1 = 359, after the index column and the rule between them.
constexpr int kWideFrom = 640;
constexpr double kSheetHeightShare = 0.85;
constexpr int kSheetRadius = 28;
constexpr int kInset = 16;
constexpr int kGap = 8;
// The elements
constexpr int kIconBox = 40;
constexpr int kIndexIconBox = 34;
constexpr int kIndexColumnWidth = 280;
constexpr int kRowRadius = 16;
constexpr int kMessageIcon = 48;
constexpr int kLoadingHeight = 220;
constexpr int kRowHeight = 52;
const QColor kDefaultTile(0xFF5B4FCF);
const QColor kFeatured(0xFFE0A800);
// paletteAt() wraps with a literal 8, so adding or removing a colour here means changing that
// number too.
const QList<QColor> kPalette = {QColor(0xFF5B4FCF), QColor(0xFF3CB44B), QColor(0xFFE0A800), QColor(0xFFEF4444),
                                QColor(0xFF0EA5E9), QColor(0xFF8B5CF6), QColor(0xFFEC4899), QColor(0xFF14B8A6)};

// Plain UTF-8 bytes, which is why each use goes through QString::fromUtf8().
const char* kTitle = "اختر تصنيفاً";
const char* kHomeFailed = "تعذّر تحميل القائمة. تأكد من اتصالك بالإنترنت.";
const char* kTopicsFailed = "تعذّر تحميل المواضيع. تأكد من اتصالك بالإنترنت.";

// Wraps any index into the palette: 7 gives the last colour, 8 gives the first again. Adding 8
// before the second modulo keeps a negative index in range, so -1 becomes (-1 + 8) % 8 = 7.
QColor paletteAt(int i) { return kPalette.at(((i % 8) + 8) % 8); }

// A tappable painted box: a fill and an optional hairline, rounded.
class Tile : public QWidget {
public:
    // An empty onTap makes a purely painted box: no hand cursor, no keyboard focus and no button
    // semantics. An empty fill draws nothing until the tile is hovered or focused, and even then
    // only if it can be tapped.
    Tile(std::function<QColor(const ThemeData&)> fill, int radius, std::function<void()> onTap)
        : fill_(std::move(fill)), radius_(radius), onTap_(std::move(onTap)) {
        setLayoutDirection(Qt::RightToLeft);
        if (onTap_) {
            setCursor(Qt::PointingHandCursor);
            setFocusPolicy(Qt::StrongFocus);
            // A button, selected when its "selected" property says so (the index entries).
            platform::declareSemantics(this, platform::Semantics::choice(
                                                 QAccessible::Button, [this] { return property("selected").toBool(); },
                                                 [this] {
                                                     if (onTap_) onTap_();
                                                 }));
        }
        setAttribute(Qt::WA_Hover);
        onThemeChanged(this);
    }
    // Set after construction and read in paintEvent(); insetRow() turns it on to separate stacked
    // rows.
    bool hairlineTop = false;

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = fill_ ? fill_(t) : QColor();
        // Hover and keyboard focus share one look. A visible fill gets slightly darker, while a
        // tile without one gets a 5 % wash of the text colour, since darkening a transparent
        // colour would show nothing.
        if (onTap_ && (underMouse() || hasFocus())) c = c.isValid() && c.alpha() ? c.darker(104) : withAlpha(t.colorScheme.onSurface, 0.05);
        if (c.isValid() && c.alpha()) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(rect(), radius_, radius_);
        }
        if (hairlineTop) {
            p.setPen(QPen(t.colorScheme.outlineVariant, 0.5));
            // Half a pixel down is the middle of the first pixel row, so the thin line falls
            // inside the widget rather than being half clipped at its edge.
            p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Acts on release and only inside the box, so a press can be called off by dragging away
        // before letting go.
        if (onTap_ && e->button() == Qt::LeftButton && rect().contains(e->pos())) onTap_();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (onTap_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) return onTap_();
        // Keys other than Return, Enter and Space go to the base class, which leaves them
        // unaccepted so that a parent can still handle them, Escape for instance.
        QWidget::keyPressEvent(e);
    }
    // paintEvent() reads underMouse() and hasFocus() directly, so each of these four events only
    // has to ask for a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }

private:
    std::function<QColor(const ThemeData&)> fill_;
    int radius_;
    std::function<void()> onTap_;
};

QWidget* iconBox(const QString& icon, QColor color, int box) {
    // Corner and icon size follow from the box: 40 gives radius 10 and a 20 px icon, 34 gives
    // radius 8 (integer division) and a 17 px icon.
    auto* w = new Tile([color](const ThemeData&) { return withAlpha(color, 0.14); }, box / 4, {});
    w->setFixedSize(box, box);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new AppIcon(icon, box / 2, [color](const ThemeData&) { return color; }), 0, Qt::AlignCenter);
    // The box sits inside tappable tiles; letting mouse events through makes a click on the icon
    // count as a click on the tile around it.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return w;
}

// Makes a label invisible to the mouse, so that presses on the text reach the Tile beneath it.
// Returns the same label so the call can wrap its creation.
QLabel* passive(QLabel* l) {
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

QWidget* chevron() {
    auto* c = new AppIcon(QStringLiteral("chevron-left"), 18, [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; });
    c->setAttribute(Qt::WA_TransparentForMouseEvents);
    return c;
}

// An indented row under a hairline: title, trailing count text, chevron.
QWidget* insetRow(const QString& title, const QString& trailing, std::function<void()> onTap) {
    const ThemeData& t = AppTheme::of(nullptr);
    auto* row = new Tile({}, 0, std::move(onTap));
    row->setObjectName(QStringLiteral("insetRow:") + title);
    row->hairlineTop = true;
    row->setFixedHeight(kRowHeight - 4);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(kInset + kGap, 0, kInset, 0);
    auto* name = passive(textLabel(title, t.textTheme.bodyLarge, TextTone::onSurface, {}, false));
    name->setMinimumWidth(40);
    // With the Ignored policy a long title does not widen the row; it takes whatever the count and
    // chevron leave, but not less than the 40 px minimum set above.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->addWidget(name, 1);
    l->addWidget(passive(textLabel(trailing, t.textTheme.bodySmall, TextTone::onSurfaceVariant, {}, false)));
    l->addWidget(chevron());
    return row;
}

// A rounded tile: optional icon box, title, optional subtitle, chevron.
QWidget* rowTile(const QString& title, const QString& subtitle, const QString& icon, std::optional<QColor> color,
                 std::function<void()> onTap) {
    const ThemeData& t = AppTheme::of(nullptr);
    // The colour only tints the icon box, so callers that pass no icon can pass no colour either.
    const QColor c = color.value_or(kDefaultTile);
    // A theme without a valid soft surface colour falls back to the ordinary surface. The check
    // runs at paint time, so it follows a theme change.
    auto* tile = new Tile([](const ThemeData& t) { return t.appColors.surfaceSoft.isValid() ? t.appColors.surfaceSoft : t.colorScheme.surface; },
                          kRowRadius, std::move(onTap));
    tile->setObjectName(QStringLiteral("rowTile:") + title);
    auto* l = cardRow(tile, {12, 10, 12, 10}, 12);
    if (!icon.isEmpty()) l->addWidget(iconBox(icon, c, kIconBox));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(passive(textLabel(title, t.textTheme.titleSmall, TextTone::onSurface, {}, false)));
    if (!subtitle.isEmpty()) texts->addWidget(passive(textLabel(subtitle, t.textTheme.bodySmall, TextTone::onSurfaceVariant, {}, false)));
    l->addLayout(texts, 1);
    l->addWidget(chevron());
    return tile;
}

QWidget* messageState(const QString& icon, const QString& message, const QString& button, std::function<void()> action) {
    const ThemeData& t = AppTheme::of(nullptr);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("picker.message"));
    auto* col = cardColumn(box, {kInset, 32, kInset, 32}, 12);
    col->addWidget(new AppIcon(icon, kMessageIcon, [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; }), 0,
                   Qt::AlignHCenter);
    auto* text = textLabel(message, t.textTheme.bodyMedium, TextTone::onSurfaceVariant, Qt::AlignCenter);
    text->setObjectName(QStringLiteral("picker.message.text"));
    col->addWidget(text);
    // The button needs both a label and an action. The empty-list callers pass neither and get
    // just the icon and the text.
    if (!button.isEmpty() && action) {
        auto* b = new QPushButton(button);
        b->setObjectName(QStringLiteral("picker.retry"));
        b->setProperty("variant", "outlined");
        // The box is the connection's context object, so the action cannot run once the box has
        // been destroyed.
        QObject::connect(b, &QPushButton::clicked, box, action);
        col->addWidget(b, 0, Qt::AlignHCenter);
    }
    return box;
}

QWidget* loadingBox(QColor accent) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("picker.loading"));
    box->setFixedHeight(kLoadingHeight);
    auto* l = new QVBoxLayout(box);
    l->addWidget(new BusyRing(36, 3.5, [accent](const ThemeData&) { return accent; }), 0, Qt::AlignCenter);
    return box;
}

QScrollArea* scrollOf(QWidget* content) {
    // The scroll area takes ownership of the content, so deleting the area deletes everything
    // built inside it.
    auto* s = plainScrollArea();
    s->setWidget(content);
    return s;
}

QWidget* hRule() {
    auto* r = new QFrame;
    r->setProperty("role", "divider");
    return r;
}
}  // namespace

// --- State -----------------------------------------------------------------------------------

RootPoolPickerSheet::RootPoolPickerSheet(QColor accent, bool includeGroups, std::shared_ptr<std::optional<RootPoolPick>> result,
                                         QWidget* parent)
    : QWidget(parent), accent_(accent), includeGroups_(includeGroups), result_(std::move(result)) {
    setObjectName(QStringLiteral("rootPoolPicker"));
    setLayoutDirection(Qt::RightToLeft);
    // The outer column has to exist before rebuild(), which adds the content through layout().
    // loadHome() comes last and runs up to its first wait right here, so its loading state is set
    // before the constructor returns.
    cardColumn(this, {0, 0, 0, 0}, 0);
    onThemeChanged(this);
    rebuild();
    loadHome();
}

RootPoolPickerSheet::~RootPoolPickerSheet() { closed_ = true; }

QSize RootPoolPickerSheet::sizeHint() const {
    // The presenter caps both: a bottom sheet at 85 % of the window, a dialog at its room.
    const QWidget* w = window();
    // Without a separate window around the sheet, a height of 800 is assumed, which gives int(800
    // * 0.85) = 680.
    const int h = w && w != this ? w->height() : 800;
    return {kDialogMaxWidth, int(h * kSheetHeightShare)};
}

// An explicit count wins over the length of the root list, which may be absent. With neither the
// result is 0, and loadHome() leaves such a group out.
qint64 RootPoolPickerSheet::rootCountOf(const GroupModel& group) {
    if (group.rootsCount) return *group.rootsCount;
    if (group.roots) return group.roots->size();
    return 0;
}

// Returns the trimmed root texts in topic order. Roots with missing or blank text are skipped, so
// the list can be shorter than topic.roots; duplicates stay.
QStringList RootPoolPickerSheet::rootsOf(const RootTopicItemModel& topic) {
    QStringList out;
    for (const RootModel& r : topic.roots) {
        const QString text = r.root.value_or(QString()).trimmed();
        if (!text.isEmpty()) out << text;
    }
    return out;
}

// Turns an index answer into display groups. Topics with a blank name or no roots are dropped, and
// so is a type left with no topics. Topics outside any type come last in a group without a title.
// For example, type A with two usable topics, type B with none and one loose topic give two
// groups: A with two, then an untitled one with one.
QList<PoolTopicGroup> RootPoolPickerSheet::topicGroupsOf(const RootTopicsByIndexModel& answer) {
    auto usable = [](const QList<RootTopicItemModel>& topics) {
        QList<RootTopicItemModel> out;
        for (const RootTopicItemModel& t : topics)
            if (!t.topic.trimmed().isEmpty() && !t.roots.isEmpty()) out << t;
        return out;
    };
    QList<PoolTopicGroup> out;
    for (const RootTopicTypeModel& type : answer.types) {
        const QList<RootTopicItemModel> kept = usable(type.topics);
        if (!kept.isEmpty()) out << PoolTopicGroup{type.typeName, kept};
    }
    const QList<RootTopicItemModel> loose = usable(answer.topicItems);
    if (!loose.isEmpty()) out << PoolTopicGroup{std::nullopt, loose};
    return out;
}

// Keeps the topics whose name contains the trimmed query as a literal, case-sensitive substring,
// and drops groups left without a match. Group titles are not searched, so a query that only
// matches a title finds nothing.
QList<PoolTopicGroup> RootPoolPickerSheet::filteredGroups() const {
    const QString q = query_.trimmed();
    if (q.isEmpty()) return topicGroups_;
    QList<PoolTopicGroup> out;
    for (const PoolTopicGroup& g : topicGroups_) {
        PoolTopicGroup kept{g.title, {}};
        for (const RootTopicItemModel& t : g.topics)
            if (t.topic.contains(q)) kept.topics << t;
        if (!kept.topics.isEmpty()) out << kept;
    }
    return out;
}

void RootPoolPickerSheet::setQuery(const QString& query) {
    // Has to be read before query_ is overwritten. Blank text counts as no query: going from empty
    // to "a" resets the sections, while "a" to "ab" keeps those the user has opened or closed, and
    // so does typing only spaces.
    const bool wasEmpty = query_.trimmed().isEmpty();
    query_ = query;
    // Every section starts again closed (no query) or open (a query).
    if (wasEmpty != query_.trimmed().isEmpty()) expanded_.clear();
    scheduleRebuild();
}

// Loads the groups (if wanted) and then the topic indexes, and is also the retry action for both
// failures. The results stay in locals until both answers are in, so the views never show half of
// them.
QCoro::Task<> RootPoolPickerSheet::loadHome() {
    // The sheet can be destroyed while the coroutine is suspended. The guard must be tested after
    // each wait, before any member is touched.
    QPointer<RootPoolPickerSheet> self(this);
    homeLoading_ = true;
    homeMessage_.reset();
    scheduleRebuild();
    QList<GroupModel> groups;
    std::optional<Failure> groupsFailure;
    if (includeGroups_) {
        if (GroupService* service = platform::tryFind<GroupService>()) {
            QCoro::Task<Result<QList<GroupModel>>> fetching = service->fetchGroups();
            const Result<QList<GroupModel>> answer = co_await std::move(fetching);
            if (!self) co_return;
            // Groups that cannot be loaded are not "no groups": kept, and said with a retry.
            if (answer) {
                for (const GroupModel& g : *answer)
                    if (rootCountOf(g) > 0) groups << g;
            } else {
                groupsFailure = answer.error();
            }
        }
    }
    // Starts out as a failure, so a service that is not registered ends in the same error state as
    // a request that failed.
    Result<QList<TopicIndexModel>> indexes = std::unexpected<Failure>(UnknownFailure(QStringLiteral("no index service")));
    if (RootIndexService* service = platform::tryFind<RootIndexService>()) {
        QCoro::Task<Result<QList<TopicIndexModel>>> fetching = service->fetchTopicIndexes();
        indexes = co_await std::move(fetching);
    }
    if (!self || closed_) co_return;
    groups_ = groups;
    // Assigned even when empty, so a retry that succeeds removes the earlier groups error.
    groupsFailure_ = groupsFailure;
    homeLoading_ = false;
    homeFailure_.reset();
    // On failure the older indexes_ are left alone; homeMessage_ makes the views show the error in
    // place of the list.
    if (indexes) indexes_ = *indexes;
    else {
        homeMessage_ = QString::fromUtf8(kHomeFailed);
        homeFailure_ = indexes.error();
    }
    scheduleRebuild();
}

// Shows the topics of one index, fetching them anew each time. The index is taken by value because
// the coroutine outlives its caller: the rebuild queued here deletes the tile whose handler holds
// the original, and a retry passes *selected_, which is assigned below.
QCoro::Task<> RootPoolPickerSheet::openIndex(TopicIndexModel index) {
    QPointer<RootPoolPickerSheet> self(this);
    groupsSelected_ = false;
    selected_ = index;
    view_ = View::topics;
    topicGroups_.clear();
    // Cleared before the field is. The field's change signal then reaches setQuery() with a query
    // that is already empty, so it sees no switch between searching and not searching.
    query_.clear();
    expanded_.clear();
    if (search_) search_->clear();
    topicsLoading_ = true;
    topicsMessage_.reset();
    // Numbers the requests. If A is opened as 1 and B as 2, A's late answer finds 2 here and is
    // discarded. The number also tells apart two requests for the same index, which the id
    // comparison cannot do.
    const int serial = ++indexSerial_;
    scheduleRebuild();
    RootIndexService* service = platform::tryFind<RootIndexService>();
    if (!service) co_return;
    QCoro::Task<Result<RootTopicsByIndexModel>> fetching = service->fetchRootTopicsByIndex(index.id);
    const Result<RootTopicsByIndexModel> answer = co_await std::move(fetching);
    // Closed, or another index was chosen meanwhile: this answer is stale.
    if (!self || closed_ || serial != indexSerial_ || !selected_ || selected_->id != index.id) co_return;
    topicsLoading_ = false;
    topicsFailure_.reset();
    // An answer with no usable topics is not a failure: topicGroups_ stays empty and buildTopics()
    // shows its empty message.
    if (answer) topicGroups_ = topicGroupsOf(*answer);
    else {
        topicsMessage_ = QString::fromUtf8(kTopicsFailed);
        topicsFailure_ = answer.error();
    }
    scheduleRebuild();
}

void RootPoolPickerSheet::selectGroups() {
    groupsSelected_ = true;
    ++indexSerial_;  // an index still loading is no longer wanted
    // The outdated answer returns before it would clear this flag, so it has to be cleared here.
    topicsLoading_ = false;
    query_.clear();
    if (search_) search_->clear();
    scheduleRebuild();
}

// Only the view and the query are reset. selected_ stays, and since the wide layout goes by
// selected_ and not by view_, widening the sheet afterwards shows that index again.
void RootPoolPickerSheet::backToHome() {
    view_ = View::home;
    query_.clear();
    if (search_) search_->clear();
    scheduleRebuild();
}

// The result must be written before finish(), because the caller reads it once the sheet has
// closed. A topic carries its root texts with it.
void RootPoolPickerSheet::pickTopic(const RootTopicItemModel& topic) {
    *result_ = RootPoolPick{RootPoolKind::topic, topic.id, topic.topic, rootsOf(topic)};
    finish();
}

// Unlike a topic, a group is handed over with an empty root list, so the receiver has only its id
// and name to go by. An unnamed group gets a general name.
void RootPoolPickerSheet::pickGroup(const GroupModel& group) {
    *result_ = RootPoolPick{RootPoolKind::group, group.id, group.name.value_or(QStringLiteral("مجموعة")), {}};
    finish();
}

void RootPoolPickerSheet::finish() {
    // Set first, so a load that finishes while the sheet is closing no longer changes its state.
    closed_ = true;
    closeAppSheet(this, true);
}

// --- Views -----------------------------------------------------------------------------------

RootPoolPickerSheet::Layout RootPoolPickerSheet::chooseLayout() const {
    // A bottom sheet stays narrow however wide it is, and a sheet with no known presentation is
    // treated as a dialog. For dialogs the width decides: 639 is narrow, 640 is wide.
    if (AppSheetScope::maybeOf(this).value_or(AppSheetPresentation::dialog) == AppSheetPresentation::bottom)
        return Layout::narrowSheet;
    if (width() >= kWideFrom) return Layout::wide;
    return Layout::narrowDialog;
}

void RootPoolPickerSheet::resizeEvent(QResizeEvent*) {
    // Only a change of layout needs new widgets; within a layout the existing ones just stretch.
    // The rebuild is queued so that the tree is not replaced in the middle of a resize.
    if (chooseLayout() != layout_) scheduleRebuild();
}

void RootPoolPickerSheet::showEvent(QShowEvent*) {
    // The constructor ran before the sheet was placed anywhere, so presentation and width may give
    // another layout now. Rebuilding at once, not queued, puts the right one in place as the sheet
    // appears.
    if (chooseLayout() != layout_) rebuild();
}

void RootPoolPickerSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const double r = layout_ == Layout::narrowSheet ? kSheetRadius : 0;
    // The shape reaches r below the widget, so its lower corners are cut off and only the top
    // looks rounded. At height 600 and r = 28 it ends at 628. The dialog layouts have r = 0 and
    // get a plain rectangle.
    path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, r), r, r);
    p.fillPath(path, AppTheme::of(this).colorScheme.surface);
}

// Merges several state changes into one rebuild on the next turn of the event loop, and lets the
// handler that asked for it finish first. If a direct rebuild() comes in between, it clears
// queued_ and the timer does nothing.
void RootPoolPickerSheet::scheduleRebuild() {
    if (queued_) return;
    queued_ = true;
    QTimer::singleShot(0, this, [this] {
        if (queued_) rebuild();
    });
}

// Replaces the whole content. The new tree is built before the old one is released, because
// building it moves the live search field out of the old tree, where it would otherwise be deleted
// along with it.
void RootPoolPickerSheet::rebuild() {
    queued_ = false;
    QWidget* focused = QApplication::focusWidget();
    // Moving the field to a new parent costs it the keyboard focus, so this is noted before the
    // build and restored at the end; otherwise typing would stop after one letter.
    const bool keepSearchFocus = search_ && focused == search_;
    layout_ = chooseLayout();
    QWidget* next = layout_ == Layout::wide ? buildListDetail() : buildSheet();
    if (search_ && !next->isAncestorOf(search_)) {
        search_->hide();
        search_->deleteLater();
        // deleteLater() leaves the pointer set until the event loop runs. Clearing it now keeps
        // buildSearchField() from reusing a field that is about to go.
        search_.clear();
    }
    if (content_) {
        // Hidden at once so old and new content are never visible together, and deleted later
        // because one of its widgets may still be handling an event.
        content_->hide();
        content_->deleteLater();
    }
    content_ = next;
    layout()->addWidget(content_);
    if (keepSearchFocus && search_) search_->setFocus();
    // The wide layout opens the first index by itself, once.
    if (layout_ == Layout::wide && !autoOpened_ && !homeLoading_ && !homeMessage_ && !selected_ && !groupsSelected_ &&
        !indexes_.isEmpty()) {
        autoOpened_ = true;
        // The conditions are tested again when the timer fires, since the user may have chosen an
        // entry or closed the sheet by then.
        QTimer::singleShot(0, this, [this] {
            if (!closed_ && !selected_ && !groupsSelected_ && !indexes_.isEmpty()) openIndex(indexes_.first());
        });
    }
}

// Returns the one search field, creating it only if there is none, so its text and cursor survive
// the rebuild that follows each keystroke.
QWidget* RootPoolPickerSheet::buildSearchField() {
    if (!search_) {
        search_ = new QLineEdit;
        search_->setObjectName(QStringLiteral("picker.search"));
        search_->setPlaceholderText(QStringLiteral("ابحث عن موضوع"));
        QAction* magnifier = search_->addAction(QIcon(), QLineEdit::LeadingPosition);
        QLineEdit* field = search_;
        auto tint = [field, magnifier] {
            magnifier->setIcon(platform::SvgIcon::icon(appIconPath(QStringLiteral("search")),
                                                       AppTheme::of(field).colorScheme.onSurfaceVariant, {18, 18}));
        };
        tint();
        onThemeChanged(search_, tint);
        // Filled before textChanged is connected, so restoring the current query does not count as
        // typing and queue another rebuild.
        search_->setText(query_);
        connect(search_, &QLineEdit::textChanged, this, [this](const QString& t) { setQuery(t); });
    }
    search_->setProperty("accent", accent_.name());
    return search_;
}

QWidget* RootPoolPickerSheet::buildHeader() {
    const ThemeData& t = AppTheme::of(this);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("picker.header"));
    auto* row = cardRow(box, {kInset, kGap, kInset, kGap}, kGap);
    QString title = QString::fromUtf8(kTitle);
    // The topics view puts a back button where the home view has its icon, and the index name in
    // place of the general title.
    if (view_ == View::topics) {
        auto* back = new IconButton(QStringLiteral("arrow-right"), 22, 40);
        back->setObjectName(QStringLiteral("picker.back"));
        connect(back, &QAbstractButton::clicked, this, [this] { backToHome(); });
        row->addWidget(back);
        title = selected_ ? selected_->name : QStringLiteral("المواضيع");
    } else {
        const QColor accent = accent_;
        row->addWidget(new AppIcon(QStringLiteral("layout-grid"), 24, [accent](const ThemeData&) { return accent; }));
    }
    auto* label = textLabel(title, t.textTheme.titleMedium.withWeight(700), TextTone::onSurface, {}, false);
    label->setObjectName(QStringLiteral("picker.title"));
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(label, 1);
    return box;
}

QWidget* RootPoolPickerSheet::buildSheet() {
    auto* box = new QWidget;
    box->setObjectName(layout_ == Layout::narrowSheet ? QStringLiteral("picker.narrowSheet") : QStringLiteral("picker.narrowDialog"));
    auto* col = cardColumn(box, {0, 0, 0, kInset}, 0);
    if (layout_ == Layout::narrowSheet) {
        col->addWidget(new SheetGrabber(QMargins(0, 10, 0, 4)), 0, Qt::AlignHCenter);
        // Limits a bottom sheet to 85 % of the window height: in a window 1000 high it ends at
        // 850, and longer content scrolls.
        if (QWidget* w = window()) box->setMaximumHeight(int(w->height() * kSheetHeightShare));
    }
    col->addWidget(buildHeader());
    if (view_ == View::topics) {
        auto* pad = new QHBoxLayout;
        pad->setContentsMargins(kInset, 0, kInset, kGap);
        pad->addWidget(buildSearchField());
        col->addLayout(pad);
    }
    QWidget* body = view_ == View::topics ? buildTopics() : buildHome();
    // Only the body goes into the scroll area; the header and the search field above it stay in
    // place while the list moves.
    col->addWidget(scrollOf(body), 1);
    return box;
}

// Builds a collapsible section and takes over the rows. initiallyOpen counts only until the user
// taps the header, after which the state stored under the key wins. While searching, sections
// start open; a tap stores false and the section stays closed until the stored states are cleared.
QWidget* RootPoolPickerSheet::section(const QString& key, const QString& title, const QString& badge, const QString& icon,
                                      QColor color, QList<QWidget*> rows, bool initiallyOpen) {
    const ThemeData& t = AppTheme::of(this);
    const bool open = expanded_.value(key, initiallyOpen);
    auto* box = new Tile([](const ThemeData& t) { return t.appColors.surfaceSoft.isValid() ? t.appColors.surfaceSoft : t.colorScheme.surface; },
                         kRowRadius, {});
    box->setObjectName(QStringLiteral("section:") + title);
    box->setProperty("open", open);
    auto* col = cardColumn(box, {0, 0, 0, 0}, 0);
    // Captures the state that was drawn, so a tap stores its opposite. The key is copied because
    // this handler outlives the call.
    auto* head = new Tile({}, kRowRadius, [this, key, open] {
        expanded_.insert(key, !open);
        scheduleRebuild();
    });
    head->setObjectName(QStringLiteral("section.header"));
    auto* row = cardRow(head, {12, 10, 12, 10}, 12);
    row->addWidget(iconBox(icon, color, kIconBox));
    row->addWidget(passive(textLabel(title, t.textTheme.titleSmall, TextTone::onSurface, {}, false)), 1);
    auto* pill = new Tile([color](const ThemeData&) { return withAlpha(color, 0.14); }, 10, {});
    auto* pl = new QHBoxLayout(pill);
    pl->setContentsMargins(8, 2, 8, 2);
    pl->addWidget(passive(textLabel(badge, t.textTheme.labelMedium, TextTone::onSurface, {}, false)));
    pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(pill);
    auto* chev = new AppIcon(open ? QStringLiteral("chevron-up") : QStringLiteral("chevron-down"), 18,
                             [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; });
    chev->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chev);
    col->addWidget(head);
    // The rows arrive without a parent. Those of a closed section go into no layout, so they have
    // to be deleted here or they would leak.
    for (QWidget* r : rows) {
        if (open) col->addWidget(r);
        else r->deleteLater();
    }
    return box;
}

QWidget* RootPoolPickerSheet::buildHome() {
    if (homeLoading_) return loadingBox(accent_);
    // Failed indexes replace the whole list, even if groups did load. A failure of the groups
    // alone is milder: it appears above the indexes, which stay usable.
    if (homeMessage_) return failedState(homeFailure_, QStringLiteral("تعذّر تحميل القائمة"), [this] { loadHome(); });
    // Counts as empty only if the groups did not fail, so a failed load is never presented as
    // having nothing.
    if (groups_.isEmpty() && indexes_.isEmpty() && !groupsFailure_)
        return messageState(QStringLiteral("folder-open"), QStringLiteral("لا توجد مجموعات أو مواضيع بعد"), {}, {});
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("picker.home"));
    auto* col = cardColumn(box, {kInset, 0, kInset, 0}, kGap);
    if (groupsFailure_) col->addWidget(buildGroupsFailure());
    if (!groups_.isEmpty()) {
        QList<QWidget*> rows;
        for (const GroupModel& g : groups_)
            rows << insetRow(g.name.value_or(QStringLiteral("مجموعة")), arabicCount(rootCountOf(g), nouns::root()),
                             [this, g] { pickGroup(g); });
        col->addWidget(section(QStringLiteral("groups"), QStringLiteral("مجموعاتي"),
                               arabicCount(groups_.size(), nouns::group()), QStringLiteral("folder"), accent_, rows,
                               false));
    }
    for (int i = 0; i < indexes_.size(); ++i) {
        // A copy for the tap handler, because a reload can replace indexes_ while the tile still
        // exists. The colour comes from the position, so an index looks the same here and in the
        // wide layout's column.
        const TopicIndexModel index = indexes_.at(i);
        col->addWidget(rowTile(index.name, {}, QStringLiteral("bookmark"), paletteAt(i), [this, index] { openIndex(index); }));
    }
    col->addStretch(1);
    return box;
}

// Shows one of four states, tested in this order: loading, failed, nothing to show, list. The
// empty message depends on whether a query is active.
QWidget* RootPoolPickerSheet::buildTopics() {
    if (topicsLoading_) return loadingBox(accent_);
    if (topicsMessage_)
        return failedState(topicsFailure_, QStringLiteral("تعذّر تحميل المواضيع"), [this] {
            if (selected_) openIndex(*selected_);
        });
    const QList<PoolTopicGroup> groups = filteredGroups();
    const bool querying = !query_.trimmed().isEmpty();
    if (groups.isEmpty())
        return messageState(QStringLiteral("search-x"), querying ? QStringLiteral("لا نتائج مطابقة") : QStringLiteral("لا توجد مواضيع"), {},
                            {});
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("picker.topics"));
    auto* col = cardColumn(box, {kInset, 0, kInset, 0}, kGap);
    for (int i = 0; i < groups.size(); ++i) {
        const PoolTopicGroup& g = groups.at(i);
        // Topics without a type have no section to open, so each becomes a tile of its own
        // directly in the column.
        if (!g.title) {
            for (const RootTopicItemModel& topic : g.topics)
                col->addWidget(rowTile(topic.topic, arabicCount(topic.rootsCount, nouns::root()), {}, std::nullopt,
                                       [this, topic] { pickTopic(topic); }));
            continue;
        }
        QList<QWidget*> rows;
        for (const RootTopicItemModel& topic : g.topics)
            rows << insetRow(topic.topic, arabicCount(topic.rootsCount, nouns::root()), [this, topic] { pickTopic(topic); });
        // A type whose title contains this word gets the sparkles icon and the gold colour; the
        // others take a folder and the palette colour of their position.
        const bool featured = g.title->contains(QStringLiteral("مميز"));
        col->addWidget(section(QStringLiteral("topic:") + *g.title, *g.title, arabicCount(g.topics.size(), nouns::topic()),
                               featured ? QStringLiteral("sparkles") : QStringLiteral("folder"), featured ? kFeatured : paletteAt(i), rows,
                               querying));
    }
    col->addStretch(1);
    return box;
}

QWidget* RootPoolPickerSheet::buildGroupsDetail() {
    auto* card = new Tile([](const ThemeData& t) { return t.appColors.surfaceSoft.isValid() ? t.appColors.surfaceSoft : t.colorScheme.surface; },
                          kRowRadius, {});
    card->setObjectName(QStringLiteral("picker.groupsDetail"));
    auto* col = cardColumn(card, {0, kGap, 0, kGap}, 0);
    for (const GroupModel& g : groups_)
        col->addWidget(insetRow(g.name.value_or(QStringLiteral("مجموعة")), arabicCount(rootCountOf(g), nouns::root()),
                                [this, g] { pickGroup(g); }));
    auto* outer = new QWidget;
    auto* ol = new QVBoxLayout(outer);
    ol->setContentsMargins(kInset, kInset, kInset, kInset);
    ol->addWidget(card);
    // The stretch takes the spare height, so the card stays as tall as its rows.
    ol->addStretch(1);
    return outer;
}

// Full-size error with a retry button. The retry callback runs only while the sheet still exists,
// and a missing failure is shown as an unknown one.
QWidget* RootPoolPickerSheet::failedState(const std::optional<Failure>& failure, const QString& title, std::function<void()> retry) {
    QPointer<RootPoolPickerSheet> self(this);
    LoadErrorState::Options o;
    o.retry = [self, retry = std::move(retry)] {
        if (self) retry();
    };
    o.title = title;
    o.offline = LoadErrorState::deviceText();
    auto* error = new LoadErrorState(failure.value_or(UnknownFailure(QString())), std::move(o));
    error->setObjectName(QStringLiteral("picker.failed"));
    return error;
}

// Requires groupsFailure_ to be set, since it is dereferenced unchecked; both callers test it
// first. The retry reloads the indexes as well as the groups.
QWidget* RootPoolPickerSheet::buildGroupsFailure() {
    QPointer<RootPoolPickerSheet> self(this);
    return LoadErrorState::compact(*groupsFailure_, [self] {
        if (self) self->loadHome();
    }, QStringLiteral("picker.groupsFailed"), QStringLiteral("تعذّر تحميل مجموعاتك"));
}

QWidget* RootPoolPickerSheet::buildIndexColumn() {
    if (homeLoading_) return loadingBox(accent_);
    if (homeMessage_) return failedState(homeFailure_, QStringLiteral("تعذّر تحميل القائمة"), [this] { loadHome(); });
    if (groups_.isEmpty() && indexes_.isEmpty() && !groupsFailure_)
        return messageState(QStringLiteral("folder-open"), QStringLiteral("لا توجد مجموعات أو مواضيع بعد"), {}, {});
    const ThemeData& t = AppTheme::of(this);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("picker.indexColumn"));
    auto* col = cardColumn(box, {kGap, kGap, kGap, kGap}, 4);
    // Captures the locals by reference, which holds only because it is called before this function
    // returns. Tap handlers outlive that and must capture by value.
    auto entry = [&](const QString& title, const QString& subtitle, const QString& icon, QColor color, bool selected,
                     std::function<void()> onTap) {
        auto* e = new Tile([selected, color](const ThemeData&) { return selected ? withAlpha(color, 0.12) : QColor(); }, 12,
                           std::move(onTap));
        e->setObjectName(QStringLiteral("indexEntry:") + title);
        e->setProperty("selected", selected);
        e->setAccessibleName(title);
        auto* row = cardRow(e, {10, 8, 10, 8}, 10);
        row->addWidget(iconBox(icon, color, kIndexIconBox));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        QLabel* name = passive(textLabel(title, t.textTheme.bodyLarge.withWeight(selected ? 700 : 500), TextTone::onSurface));
        // Leaves room for two lines and 4 px: with a line height of 24 that is 52. A longer name
        // is cut off so that one entry cannot fill the column.
        name->setMaximumHeight(int(t.textTheme.bodyLarge.lineHeightPx() * 2 + 4));
        texts->addWidget(name);
        if (!subtitle.isEmpty()) texts->addWidget(passive(textLabel(subtitle, t.textTheme.bodySmall, TextTone::onSurfaceVariant, {}, false)));
        row->addLayout(texts, 1);
        col->addWidget(e);
    };
    if (groupsFailure_) col->addWidget(buildGroupsFailure());
    if (!groups_.isEmpty())
        entry(QStringLiteral("مجموعاتي"), arabicCount(groups_.size(), nouns::group()), QStringLiteral("folder"), accent_,
              groupsSelected_, [this] { selectGroups(); });
    for (int i = 0; i < indexes_.size(); ++i) {
        const TopicIndexModel index = indexes_.at(i);
        // The highlight also needs !groupsSelected_, because choosing the groups leaves selected_
        // set; without the test two entries would look selected.
        entry(index.name, index.description.value_or(QString()), QStringLiteral("bookmark"), paletteAt(i),
              !groupsSelected_ && selected_ && selected_->id == index.id, [this, index] { openIndex(index); });
    }
    col->addStretch(1);
    return box;
}

// Index column on one side, details on the other. It ignores view_: the right-hand content depends
// on groupsSelected_ first and selected_ second.
QWidget* RootPoolPickerSheet::buildListDetail() {
    const ThemeData& t = AppTheme::of(this);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("picker.wide"));
    auto* col = cardColumn(box, {0, 0, 0, 0}, 0);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(kInset, kGap, kGap, kGap);
    const QColor accent = accent_;
    titleRow->addWidget(new AppIcon(QStringLiteral("layout-grid"), 24, [accent](const ThemeData&) { return accent; }));
    auto* title = textLabel(QString::fromUtf8(kTitle), t.textTheme.titleMedium.withWeight(700), TextTone::onSurface, {}, false);
    title->setObjectName(QStringLiteral("picker.title"));
    titleRow->addWidget(title, 1);
    auto* close = new IconButton(QStringLiteral("x"), 22, 40);
    close->setObjectName(QStringLiteral("picker.close"));
    close->setToolTip(QStringLiteral("إغلاق"));
    connect(close, &QAbstractButton::clicked, this, [this] {
        // Closing this way leaves the shared result untouched, so the caller receives no pick.
        closed_ = true;
        closeAppSheet(this);
    });
    titleRow->addWidget(close);
    col->addLayout(titleRow);
    col->addWidget(hRule());
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    QScrollArea* indexScroll = scrollOf(buildIndexColumn());
    indexScroll->setFixedWidth(kIndexColumnWidth);
    row->addWidget(indexScroll);
    auto* vrule = new Tile([](const ThemeData& t) { return t.colorScheme.outlineVariant; }, 0, {});
    vrule->setFixedWidth(1);
    row->addWidget(vrule);
    QWidget* detail = nullptr;
    if (groupsSelected_) {
        detail = scrollOf(buildGroupsDetail());
    } else if (selected_) {
        detail = new QWidget;
        auto* dcol = new QVBoxLayout(detail);
        dcol->setContentsMargins(0, kInset, 0, 0);
        auto* pad = new QHBoxLayout;
        pad->setContentsMargins(kInset, 0, kInset, kGap);
        pad->addWidget(buildSearchField());
        dcol->addLayout(pad);
        dcol->addWidget(scrollOf(buildTopics()), 1);
    } else {
        // Nothing is chosen yet, as while the home list loads. The empty widget keeps the columns
        // in place until rebuild() opens the first index.
        detail = new QWidget;
    }
    detail->setObjectName(QStringLiteral("picker.detail"));
    row->addWidget(detail, 1);
    col->addLayout(row, 1);
    return box;
}

QCoro::Task<std::optional<RootPoolPick>> showRootPoolPicker(QColor accent, bool includeGroups) {
    // Shared between this coroutine and the sheet, so neither depends on the other's lifetime to
    // write or read the pick.
    auto result = std::make_shared<std::optional<RootPoolPick>>();
    AppSheetOptions o = AppSheetOptions::selfDrawn();
    o.dialogMaxWidth = kDialogMaxWidth;
    std::function<QWidget*()> build = [accent, includeGroups, result] {
        return new RootPoolPickerSheet(accent, includeGroups, result);
    };
    QCoro::Task<QVariant> shown = showAppSheet(build, o);
    co_await std::move(shown);
    // Read only after the sheet is done. It is empty if the user dismissed the sheet without
    // choosing.
    co_return *result;
}

}  // namespace app
