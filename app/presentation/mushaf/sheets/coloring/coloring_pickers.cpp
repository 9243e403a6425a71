/*
 * Builds two sheets, one that returns the text of a chosen root and one that gives a chosen group
 * of roots its colour, and a list that creates row widgets only near the visible part. Each sheet
 * loads in detached coroutines that hold a weak token of the sheet across the wait, then redraws
 * from its stored fields: showBody for roots, rebuild for groups. The group sheet moves from step
 * 0, the sources, to step 1, the groups of one source, and numbers its step 1 requests so that
 * late answers are dropped. Both close through closeAppSheet, whose value show() hands to its
 * caller.
 */
#include "app/presentation/mushaf/sheets/coloring/coloring_pickers.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/data/services/group.service.h"
#include "app/data/services/mushaf_color_config.service.h"
#include "app/data/services/root_index.service.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/presentation/shared/glass/mushaf_sheet_shell.h"
#include "app/presentation/mushaf/sheets/mushaf_sheet_common.h"
#include "app/presentation/shared/roots/root_actions_ports.h"
#include "app/infrastructure/widgets/busy_ring.widget.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// Both pickers.
constexpr int kColoringPickersGrabberTop = 10;
constexpr int kColoringPickersTitleTop = 14;
constexpr int kColoringPickersSideInset = 16;
constexpr int kFieldTop = 12;
constexpr int kBodyTop = 10;
constexpr int kBodyFoot = 16;
// Shared by the loading, failure and message boxes, so swapping one for another does not change
// the height the root picker asks for.
constexpr int kStateMinHeight = 160;
constexpr int kBusySize = 30;
constexpr double kBusyStroke = 3;
constexpr int kCardGap = 10;
constexpr QMargins kColoringPickersCardPadding{4, 2, 4, 2};
constexpr double kMessageSize = 13.5;

using platform::detach;
const AppTextTheme& coloringPickersTextTheme() { return AppTheme::instance().target().textTheme; }

// Height of the overlay the sheets are shown in, or 0 when there is no navigator or overlay yet;
// both maxHeight methods read 0 as "no limit".
int rootHeight() {
    auto* nav = platform::Nav::tryInstance();
    QWidget* root = nav ? nav->overlayContext() : nullptr;
    return root ? root->height() : 0;
}

// The stretches above and below keep the ring in the middle when the box is given more than its
// minimum height.
QWidget* busyBox() {
    auto* box = new QWidget;
    box->setMinimumHeight(kStateMinHeight);
    auto* l = new QVBoxLayout(box);
    l->addStretch(1);
    l->addWidget(new BusyRing(kBusySize, kBusyStroke, [](const ThemeData& t) { return t.colorScheme.primary; }), 0,
                 Qt::AlignHCenter);
    l->addStretch(1);
    box->setObjectName(QStringLiteral("picker.loading"));
    return box;
}

// A load that failed, in the picker's body: the error state with its retry, as tall as a message.
QWidget* failureBox(const Failure& failure, std::function<void()> retry) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("picker.failed"));
    box->setMinimumHeight(kStateMinHeight);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(kColoringPickersSideInset, 0, kColoringPickersSideInset, 0);
    l->addWidget(LoadErrorState::compact(failure, std::move(retry), QStringLiteral("picker.failedState")));
    return box;
}

QWidget* messageBox(const GlassPalette& spec, const QString& text) {
    auto* box = new QWidget;
    box->setMinimumHeight(kStateMinHeight);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(kColoringPickersSideInset, 0, kColoringPickersSideInset, 0);
    auto* label = new MushafMutedText(spec, text);
    label->setObjectName(QStringLiteral("picker.message"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(glass_paint::fontOf(coloringPickersTextTheme().bodyMedium.withSize(kMessageSize)));
    l->addStretch(1);
    l->addWidget(label);
    l->addStretch(1);
    return box;
}

QScrollArea* glassScroll(QWidget* inner) {
    auto* scroll = plainScrollArea();
    scroll->setWidget(inner);
    // QScrollArea::setWidget switches the widget's background fill on, so it has to be switched
    // off after that call, or the glass behind would be covered.
    inner->setAutoFillBackground(false);
    return scroll;
}

QString countText(qint64 n) { return QString::number(n); }

// Roots with no text are left out, so the result can be shorter than the list it came from.
QStringList rootTexts(const QList<RootModel>& roots) {
    QStringList out;
    for (const RootModel& r : roots)
        if (r.root && !r.root->isEmpty()) out.append(*r.root);
    return out;
}

// The rows' content height of a list widget, capped by the room left.
int naturalBody(QWidget* w, int width) {
    if (!w) return 0;
    // A scroll area's own size hint says little about what it holds, so the widget inside is
    // measured instead.
    if (auto* scroll = qobject_cast<QScrollArea*>(w)) w = scroll->widget();
    if (!w) return 0;
    if (w->layout()) {
        // Qt answers -1 here when nothing in the layout depends on the width; the plain size hint
        // is used then.
        const int h = w->layout()->totalHeightForWidth(width);
        return h >= 0 ? h : w->layout()->totalSizeHint().height();
    }
    return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
}

// Shows a picker in the reader's presentation; completes with what it was closed with.
template <class Picker>
QCoro::Task<QVariant> showPicker() {
    // Picker must offer a kWidth and a constructor taking one bool, whether it is shown as a
    // bottom sheet. That flag is read from the same presentation the options carry, so the
    // widget's corners and grabber match the way it is shown.
    AppSheetOptions options = AppSheetOptions::selfDrawn();
    options.presentation = mushafSheetPresentation();
    options.dialogMaxWidth = Picker::kWidth;
    const bool bottom = options.presentation == AppSheetPresentation::bottom;
    std::function<QWidget*()> build = [bottom] { return new Picker(bottom); };
    auto shown = showAppSheet(std::move(build), options);
    co_return co_await std::move(shown);
}

}  // namespace

// --- Lazy row list ----------------------------------------------------------------------------

namespace {

// Draws the separators for the whole list by arithmetic, with no need for the rows to exist as
// widgets. It can do so because each built row is placed one pixel shorter than its slot, which
// leaves the slot's last pixel line uncovered.
class RowListContent : public QWidget {
public:
    explicit RowListContent(PickerRowList* list) : list_(list) {}

protected:
    void paintEvent(QPaintEvent* e) override {
        // A hairline under every row but the last.
        const int h = list_->rowHeight();
        // Before setRows, or with an empty list, the height is 0 and the divisions below would
        // fail.
        if (h <= 0) return;
        QPainter p(this);
        const QColor line = list_->spec().hairline;
        // Only separators near the repainted strip are drawn. With rows of 50 and a strip from 120
        // to 260, first is 2 and last 6 in a long list, giving lines at 149, 199, 249 and 299.
        // Capping last at count - 1 leaves the final row without one.
        const int first = std::max(0, e->rect().top() / h), last = std::min(list_->count() - 1, e->rect().bottom() / h + 1);
        for (int i = first; i < last; ++i) p.fillRect(QRect(0, (i + 1) * h - 1, width(), 1), line);
    }

private:
    // Not owned; the list holds this widget inside its scroll area and so outlives its use here.
    PickerRowList* list_;
};

}  // namespace

PickerRowList::PickerRowList(GlassPalette spec, QWidget* parent) : QWidget(parent), MushafGlassElement(std::move(spec)) {
    content_ = new RowListContent(this);
    scroll_ = glassScroll(content_);
    // The content must keep its full height of count times row height, since rows are placed by
    // hand; a resizable widget would be stretched to the viewport.
    scroll_->setWidgetResizable(false);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(scroll_);
    // Scrolling is what brings new rows into being and drops those left behind.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { syncBuilt(); });
}

// Replaces the whole list: old rows go, the height is measured anew and the view returns to the
// top. Rows are deleted at once, so this must not be reached from the event handler of a row that
// still has work to do. The build function has to return a new row on each call, because the list
// deletes what it gets.
void PickerRowList::setRows(int count, Build build) {
    for (auto& [i, row] : built_) delete row;
    built_.clear();
    count_ = count;
    build_ = std::move(build);
    // With the height at 0 syncBuilt does nothing, which is the state an empty list stays in.
    rowHeight_ = 0;
    if (count_ > 0 && build_) {
        // Every row has one height: measured on the first.
        PickerRow* probe = build_(0);
        // The viewport may have no width before the first layout; at least 1 is passed to the
        // measurement.
        rowHeight_ = probe->heightForWidth(std::max(1, scroll_->viewport()->width()));
        delete probe;
    }
    content_->resize(scroll_->viewport()->width(), count_ * rowHeight_);
    scroll_->verticalScrollBar()->setValue(0);
    // The scroll bar signals only a changed value. If it stood at 0 already, no signal came and
    // the first rows would be missing without this call.
    syncBuilt();
    // The separators are painted, not built, so they need a repaint even when the content keeps
    // its size.
    content_->update();
}

// Rows keep the height measured in setRows and take the new width. A taller viewport shows more of
// them, hence the sync at the end.
void PickerRowList::resizeEvent(QResizeEvent*) {
    content_->resize(scroll_->viewport()->width(), count_ * rowHeight_);
    for (auto& [i, row] : built_) row->setGeometry(0, i * rowHeight_, content_->width(), rowHeight_ - 1);
    syncBuilt();
}

// Keeps in built_ exactly the rows of the visible range, widened by kBuiltAround on both sides and
// cut to the list. With rows of 50, a scroll position of 500 and a viewport of 400, the visible
// range is 10 to 18. Rows outside are deleted first, then the gaps are filled; rows already there
// are kept.
void PickerRowList::syncBuilt() {
    if (rowHeight_ <= 0 || !build_) return;
    const int top = scroll_->verticalScrollBar()->value();
    const int first = std::max(0, top / rowHeight_ - kBuiltAround);
    const int last = std::min(count_ - 1, (top + scroll_->viewport()->height()) / rowHeight_ + kBuiltAround);
    for (auto it = built_.begin(); it != built_.end();) {
        if (it->first < first || it->first > last) {
            delete it->second;
            // erase hands back the next entry; stepping on from the erased one would use a dead
            // iterator.
            it = built_.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i <= last; ++i) {
        if (built_.contains(i)) continue;
        PickerRow* row = build_(i);
        // setParent hides a widget, so the show() below is needed for the row to appear.
        row->setParent(content_);
        row->setGeometry(0, i * rowHeight_, content_->width(), rowHeight_ - 1);
        row->show();
        built_.emplace(i, row);
    }
}

// Scrolls to a row that is not built yet, so that it comes into being. The answer is null for an
// index out of range or when the list has no row height, and the pointer holds only until
// scrolling or setRows drops that row.
PickerRow* PickerRowList::rowAt(int index) {
    if (index < 0 || index >= count_) return nullptr;
    if (!built_.contains(index)) {
        scroll_->verticalScrollBar()->setValue(index * rowHeight_);
        syncBuilt();
    }
    auto it = built_.find(index);
    return it == built_.end() ? nullptr : it->second;
}

QList<int> PickerRowList::builtRows() const {
    QList<int> out;
    for (const auto& [i, row] : built_) out.append(i);
    return out;
}

// --- Root picker ------------------------------------------------------------------------------

RootPickerSheet::RootPickerSheet(bool asBottomSheet, QWidget* parent) : QWidget(parent) {
    setLayoutDirection(Qt::RightToLeft);
    setObjectName(QStringLiteral("rootPicker"));
    // Makes layouts ask heightForWidth, on which the sheet's height rests.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const GlassPalette spec = mushafGlass(this);
    auto* inner = new QWidget;
    auto* column = cardColumn(inner, {0, 0, 0, 0}, 0);
    header_ = new QWidget;
    auto* head = cardColumn(header_, {kColoringPickersSideInset, 0, kColoringPickersSideInset, 0}, 0);
    if (asBottomSheet) {
        head->addSpacing(kColoringPickersGrabberTop);
        head->addWidget(new MushafGrabber(spec));
    }
    head->addSpacing(kColoringPickersTitleTop);
    head->addWidget(new MushafSheetTitle(spec, QString::fromUtf8("اختر الجذر")));
    head->addSpacing(kFieldTop);
    search_ = new GlassSearchField(spec, QString::fromUtf8("ابحث عن جذر..."), [this](const QString& t) { setQuery(t); });
    search_->setObjectName(QStringLiteral("rootPicker.search"));
    head->addWidget(search_);
    head->addSpacing(kBodyTop);
    column->addWidget(header_);
    // The state box sits at index 1, right under the header; showBody and retryRoots insert their
    // boxes at the same place.
    stateBox_ = busyBox();
    column->addWidget(stateBox_);
    list_ = new PickerRowList(spec);
    list_->setObjectName(QStringLiteral("rootPicker.list"));
    list_->hide();
    auto* listBox = new QVBoxLayout;
    listBox->setContentsMargins(kColoringPickersSideInset / 2, 0, kColoringPickersSideInset / 2, 0);
    listBox->addWidget(list_);
    column->addLayout(listBox, 1);
    column->addSpacing(kBodyFoot);
    shell_ = new MushafSheetShell(spec, inner, MushafSheetShell::sheetCorners(asBottomSheet), true, this);
    // Has to come last. A QCoro task starts running at once, and with no service registered it
    // goes through to showBody within this call, which uses the shell, the list and the state box.
    detach(loadRoots());
}

RootPickerSheet::~RootPickerSheet() = default;

QList<RootModel> RootPickerSheet::filterRoots(const QList<RootModel>& roots, const QString& query) {
    // A plain substring: no folding of marks, hamza forms or digits.
    const QString q = query.trimmed().toLower();
    // A blank query shows all roots, also those without text; with any other query a root without
    // text never matches.
    if (q.isEmpty()) return roots;
    QList<RootModel> out;
    for (const RootModel& r : roots)
        if (r.root.value_or(QString()).toLower().contains(q)) out.append(r);
    return out;
}

// Filters from the full list each time, so shortening the query brings roots back. The comparison
// keeps text that came from the field from being written into it again.
void RootPickerSheet::setQuery(const QString& text) {
    query_ = text;
    if (search_->text() != text) search_->setText(text);
    shown_ = filterRoots(all_, query_);
    showBody();
}

// Fetches the roots and hands them to showBody. With no service the list stays empty without a
// failure, which shows as "no results". The failure of an earlier try is cleared at the start.
QCoro::Task<> RootPickerSheet::loadRoots() {
    const std::weak_ptr<bool> alive = alive_;
    auto* service = platform::tryFind<RootIndexService>();
    QList<RootModel> roots;
    failure_.reset();
    if (service) {
        auto fetching = service->fetchRoots();
        Result<QList<RootModel>> result = co_await std::move(fetching);
        // The sheet may have been closed during the wait; no member may be touched before this
        // test.
        if (alive.expired()) co_return;
        if (result) roots = *result;
        else failure_ = result.error();
    }
    // showBody returns early while this is set, so it has to be cleared first.
    loading_ = false;
    all_ = roots;
    // Applies what was typed while the roots were still loading.
    shown_ = filterRoots(all_, query_);
    showBody();
}

// Shows one of three bodies: the failure, the message for no matches, or the list. While loading
// it leaves the busy box alone, so typing only updates query_ until the answer is in.
void RootPickerSheet::showBody() {
    if (loading_) return;
    const GlassPalette spec = MushafGlassElement::nearestSpec(list_);
    auto* column = static_cast<QVBoxLayout*>(shell_->content()->layout());
    if (stateBox_) {
        column->removeWidget(stateBox_);
        delete stateBox_;
        stateBox_ = nullptr;
    }
    // Tested before the empty result, because a failed load leaves shown_ empty too and would pass
    // for a search without matches.
    if (all_.isEmpty() && failure_) {
        // Not read is not "no results".
        list_->hide();
        stateBox_ = failureBox(*failure_, [this] { retryRoots(); });
        column->insertWidget(1, stateBox_);
    } else if (shown_.isEmpty()) {
        list_->hide();
        stateBox_ = messageBox(spec, QString::fromUtf8("لا توجد نتائج"));
        column->insertWidget(1, stateBox_);
    } else {
        list_->show();
        // Rows are made later, as they scroll in, and look up shown_ by index then; shown_ and the
        // count passed here have to stay in step. The tap keeps its own copy of the text and does
        // not depend on shown_.
        list_->setRows(int(shown_.size()), [this](int i) {
            const RootModel& r = shown_[i];
            const QString text = r.root.value_or(QString());
            auto* row = new PickerRow(MushafGlassElement::nearestSpec(list_), text,
                                      arabicCount(r.count, nouns::repetition()), std::nullopt, std::nullopt,
                                      false, [this, text] { pick(text); });
            row->setObjectName(QStringLiteral("rootPicker.row"));
            return row;
        });
    }
    // The wanted height depends on the body and the number of rows, so the parent has to ask
    // again.
    updateGeometry();
}

void RootPickerSheet::retryRoots() {
    auto* column = static_cast<QVBoxLayout*>(shell_->content()->layout());
    if (stateBox_) {
        column->removeWidget(stateBox_);
        // Deleted later, not now: the retry button whose tap is running sits inside this box.
        stateBox_->deleteLater();
    }
    stateBox_ = busyBox();
    column->insertWidget(1, stateBox_);
    // Keeps showBody from replacing the busy box if the user types before the new answer arrives.
    loading_ = true;
    updateGeometry();
    detach(loadRoots());
}

// The text travels as the sheet's closing value and comes out of show().
void RootPickerSheet::pick(const QString& root) { closeAppSheet(this, root); }

int RootPickerSheet::maxHeight() const {
    const int h = rootHeight();
    return h > 0 ? int(h * kMaxHeightShare) : QWIDGETSIZE_MAX;
}

int RootPickerSheet::heightForWidth(int w) const {
    // A header without a height for its width answers -1: its plain height then, else a short
    // list leaves the sheet lower than its own title and field.
    const int header = header_->layout()->totalHeightForWidth(w);
    int h = (header >= 0 ? header : header_->layout()->totalSizeHint().height()) + kBodyFoot;
    // The body counts as the state box's minimum, 160, or as all rows of the list: three rows of
    // 50 add 150. The limit below then makes a long list scroll.
    h += stateBox_ ? stateBox_->minimumHeight() : list_->count() * list_->rowHeight();
    return std::min(h, maxHeight());
}

// The shell is in no layout, so it has to be given the sheet's full area here.
void RootPickerSheet::resizeEvent(QResizeEvent*) { shell_->setGeometry(rect()); }

QCoro::Task<std::optional<QString>> RootPickerSheet::show() {
    auto shown = showPicker<RootPickerSheet>();
    const QVariant result = co_await std::move(shown);
    // An invalid value means the sheet was closed without a pick.
    if (!result.isValid()) co_return std::nullopt;
    co_return result.toString();
}

// --- Group picker -----------------------------------------------------------------------------

QList<GroupPickerSheet::UserGroup> pickerUserGroups(const QList<GroupModel>& groups) {
    QList<GroupPickerSheet::UserGroup> out;
    for (const GroupModel& g : groups) {
        // The id is needed for the colour's key, so a group without one is dropped, as are system
        // groups and those of the dynamic type.
        if (!g.id || g.isSystem.value_or(false) || g.type == QLatin1String(GroupModel::kDynamicType)) continue;
        QStringList roots;
        // Empty names are removed, but a group left with no roots stays in the list with a count
        // of 0.
        for (const QString& r : g.rootsOrEmpty())
            if (!r.isEmpty()) roots.append(r);
        out.append({*g.id, g.name.value_or(QString()), roots});
    }
    return out;
}

GroupPickerSheet::GroupPickerSheet(bool asBottomSheet, QWidget* parent) : QWidget(parent), asBottomSheet_(asBottomSheet) {
    setLayoutDirection(Qt::RightToLeft);
    setObjectName(QStringLiteral("groupPicker"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const GlassPalette spec = mushafGlass(this);
    auto* inner = new QWidget;
    bodyLayout_ = cardColumn(inner, {0, 0, 0, 0}, 0);
    shell_ = new MushafSheetShell(spec, inner, MushafSheetShell::sheetCorners(asBottomSheet), true, this);
    // Needs bodyLayout_ and shell_, both set above. It shows the sources at once with the user's
    // groups in them, before the indexes arrive.
    rebuild();
    detach(loadTopicIndexes());
}

GroupPickerSheet::~GroupPickerSheet() = default;

// Follows the step and source; an index without a name falls back to the general title for topics.
QString GroupPickerSheet::titleText() const {
    if (step_ == 0) return QString::fromUtf8("اختر مجموعة من الفهرس");
    if (type_ == IndexGroupType::userGroup) return QString::fromUtf8("اختر المجموعة");
    if (selectedIndex_ && !selectedIndex_->name.isEmpty()) return selectedIndex_->name;
    return QString::fromUtf8("اختر الموضوع");
}

// Fetches the sources for step 0. It takes no request number, since its answer stays useful
// whichever step the user is in; rebuild then redraws that step.
QCoro::Task<> GroupPickerSheet::loadTopicIndexes() {
    const std::weak_ptr<bool> alive = alive_;
    if (auto* service = platform::tryFind<RootIndexService>()) {
        auto fetching = service->fetchTopicIndexes();
        Result<QList<TopicIndexModel>> result = co_await std::move(fetching);
        if (alive.expired()) co_return;
        if (result) indexes_ = *result;
        if (result) indexesFailure_.reset();
        else indexesFailure_ = result.error();
    }
    // Set after a failure too; it says that the try has ended, and indexesFailure_ tells how.
    indexesLoaded_ = true;
    rebuild();
}

// The step and type are set before the load starts, because the load runs up to its first wait at
// once and its rebuild reads both for the title and body.
void GroupPickerSheet::selectUserGroups() {
    type_ = IndexGroupType::userGroup;
    step_ = 1;
    detach(loadUserGroups());
}

// Loads step 1 for the user's groups: busy box first, then the list or the failure. It is also the
// path for a retry and for the reload after a new group is saved.
QCoro::Task<> GroupPickerSheet::loadUserGroups() {
    const std::weak_ptr<bool> alive = alive_;
    // Each step 1 load takes the next number. If this one gets 1 and the user goes back and picks
    // an index, the counter moves to 3 and the answer to 1 no longer matches.
    const quint64 request = ++request_;
    loading_ = true;
    rebuild();
    QList<UserGroup> groups;
    stepFailure_.reset();
    if (auto* service = platform::tryFind<GroupService>()) {
        auto fetching = service->fetchGroups();
        Result<QList<GroupModel>> result = co_await std::move(fetching);
        // The token is tested first, as request_ itself is a member of a sheet that may be gone.
        if (alive.expired() || request != request_) co_return;
        if (result) groups = pickerUserGroups(*result);
        else stepFailure_ = result.error();
    }
    // After a failure this is an empty list, but buildGroupList looks at stepFailure_ first and
    // does not take it for "no groups".
    userGroups_ = groups;
    loading_ = false;
    rebuild();
}

void GroupPickerSheet::selectTopicIndex(const TopicIndexModel& index) {
    selectedIndex_ = index;
    type_ = IndexGroupType::topicIndex;
    step_ = 1;
    detach(loadTopicIndexData(index));
}

// Takes the index by value, so the coroutine keeps its own copy during the wait even when goBack
// clears selectedIndex_, which a retry passes in.
QCoro::Task<> GroupPickerSheet::loadTopicIndexData(TopicIndexModel index) {
    const std::weak_ptr<bool> alive = alive_;
    const quint64 request = ++request_;
    loading_ = true;
    stepFailure_.reset();
    rebuild();
    auto* service = platform::tryFind<RootIndexService>();
    if (service) {
        // Passing a list of just this index turns the search into a yes-or-no test; the alphabet
        // index is fetched by a call of its own.
        const bool alphabet = RootIndexService::findAlphabetTopicIndex({index}).has_value();
        QCoro::Task<Result<RootTopicsByIndexModel>> fetching =
            alphabet ? service->fetchAlphabetIndexData(index) : service->fetchRootTopicsByIndex(index.id);
        Result<RootTopicsByIndexModel> result = co_await std::move(fetching);
        if (alive.expired() || request != request_) co_return;
        if (result) indexData_ = *result;
        else stepFailure_ = result.error();
    }
    loading_ = false;
    rebuild();
}

// From step 1 it returns to the sources and clears what belonged to the chosen one; from step 0 it
// closes the sheet with no value, which show() reports as nothing.
void GroupPickerSheet::goBack() {
    if (step_ == 0) {
        closeAppSheet(this);
        return;
    }
    ++request_;  // an answer still on its way is dropped
    step_ = 0;
    type_.reset();
    selectedIndex_.reset();
    indexData_.reset();
    stepFailure_.reset();
    // The dropped answer returns before it would clear this flag, so it has to be cleared here.
    loading_ = false;
    rebuild();
}

void GroupPickerSheet::createUserGroup() { detach(runCreateUserGroup()); }

// Opens the sheet for a new group and stops if it was not saved. After a save it first waits for
// the lens to refresh, then loads the list again so the new group appears. The token is tested
// after both waits.
QCoro::Task<> GroupPickerSheet::runCreateUserGroup() {
    const std::weak_ptr<bool> alive = alive_;
    auto* sheet = platform::tryFind<GroupSheetPort>();
    if (!sheet) co_return;
    auto shown = sheet->showNewCustomGroup({});
    const bool saved = co_await std::move(shown);
    if (!saved || alive.expired()) co_return;
    if (auto* lens = platform::tryFind<UserGroupsLensPort>()) {
        auto refresh = lens->refreshUserGroups();
        co_await std::move(refresh);
        if (alive.expired()) co_return;
    }
    auto reload = loadUserGroups();
    co_await std::move(reload);
}

// Stores the group under its key with a colour and closes the sheet with true. The parameters are
// copies, independent of the row whose tap supplied them. The save is detached, so closing does
// not wait for it.
void GroupPickerSheet::addGroupAndPop(QString key, QString type, QString id, QString name, QStringList roots) {
    if (auto* config = platform::tryFind<MushafColorConfigService>()) {
        const auto& palette = MushafColorConfigService::coloringPalette();
        // Colours are dealt in turn by the number of groups already stored: with three stored,
        // index 3 is used, and past the end it starts again. The palette must not be empty, or the
        // remainder would divide by zero.
        const QColor color = QColor::fromRgba(palette[config->groupColors().size() % palette.size()]);
        detach(config->setIndexGroupColor(key, type, id, name, roots, color));
    }
    closeAppSheet(this, true);
}

// Lists the indexes, once they have arrived, followed by the user's groups, which need no index
// and are offered from the start.
QWidget* GroupPickerSheet::buildIndexTypeList(const GlassPalette& spec) {
    QList<QWidget*> rows;
    if (indexesLoaded_) {
        for (const TopicIndexModel& index : indexes_) {
            auto* row = new PickerRow(spec, index.name, std::nullopt, std::nullopt, QStringLiteral("tag"), false,
                                      [this, index] { selectTopicIndex(index); });
            row->setObjectName(QStringLiteral("groupPicker.index"));
            rows.append(row);
        }
    }
    auto* users = new PickerRow(spec, QString::fromUtf8("مجموعات المستخدم"), std::nullopt, std::nullopt,
                                QStringLiteral("users"), false, [this] { selectUserGroups(); });
    users->setObjectName(QStringLiteral("groupPicker.userGroups"));
    rows.append(users);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    // The card's shadow room is taken off the side inset, so that the two together come to 16.
    column->setContentsMargins(kColoringPickersSideInset - MushafGlassCard::kShadowRoom.left(), 0,
                               kColoringPickersSideInset - MushafGlassCard::kShadowRoom.right(), 0);
    // The indexes could not be fetched: said above the user's groups, which stay offered.
    if (indexesFailure_)
        column->addWidget(failureBox(*indexesFailure_, [this] {
            indexesLoaded_ = false;
            rebuild();
            detach(loadTopicIndexes());
        }));
    column->addWidget(new MushafGlassCard(spec, separatedColumn(rows), kColoringPickersCardPadding));
    column->addStretch(1);
    return glassScroll(inner);
}

// Builds step 1 once loading has ended, from stepFailure_, userGroups_ or indexData_. If the data
// for the chosen source is absent, the body stays blank.
QWidget* GroupPickerSheet::buildGroupList(const GlassPalette& spec) {
    if (stepFailure_) {
        // Not fetched is not "no groups".
        const bool users = type_ == IndexGroupType::userGroup;
        // The source is noted when the box is built; the retry repeats the load that failed.
        return failureBox(*stepFailure_, [this, users] {
            if (users) detach(loadUserGroups());
            else if (selectedIndex_) detach(loadTopicIndexData(*selectedIndex_));
        });
    }
    auto* inner = new QWidget;
    auto* column = cardColumn(inner,
                              {kColoringPickersSideInset - MushafGlassCard::kShadowRoom.left(), 0,
                               kColoringPickersSideInset - MushafGlassCard::kShadowRoom.right(), 0}, kCardGap);
    if (type_ == IndexGroupType::userGroup) {
        if (!userGroups_) return inner;
        if (userGroups_->isEmpty())
            return messageBox(spec, QString::fromUtf8("لا توجد مجموعات مستخدم. أنشئ مجموعة من أدوات الجذور."));
        QList<QWidget*> rows;
        for (const UserGroup& g : *userGroups_) {
            auto* row = new PickerRow(spec, g.name, std::nullopt, countText(g.roots.size()), std::nullopt, false, [this, g] {
                // The key joins a prefix and the id, so group 7 is stored as user_group_7.
                addGroupAndPop(QStringLiteral("user_group_%1").arg(g.id), QStringLiteral("userGroup"), QString::number(g.id),
                               g.name, g.roots);
            });
            row->setObjectName(QStringLiteral("groupPicker.group"));
            rows.append(row);
        }
        column->addWidget(new MushafGlassCard(spec, separatedColumn(rows), kColoringPickersCardPadding));
        column->addStretch(1);
        return glassScroll(inner);
    }
    if (!indexData_ || !selectedIndex_) return inner;
    const qint64 indexId = selectedIndex_->id;
    for (const RootTopicTypeModel& type : indexData_->types) {
        if (type.topics.isEmpty()) continue;
        // The total adds up the topics' roots: topics of 3 and 2 give 5, and a root in both counts
        // twice. The list for the whole type leaves out roots without text, so it can be shorter
        // than this number.
        qint64 total = 0;
        QStringList all;
        for (const RootTopicItemModel& t : type.topics) {
            total += t.roots.size();
            all += rootTexts(t.roots);
        }
        QList<QWidget*> children;
        // Colours all roots of the type as one group. Its key says _type_ where a single topic's
        // says _topic_, so a type and a topic with the same id in one index do not overwrite each
        // other.
        auto* whole = new PickerRow(spec, QString::fromUtf8("الكل - ") + type.typeName, std::nullopt, std::nullopt,
                                    std::nullopt, true, [this, indexId, type, all] {
                                        addGroupAndPop(QStringLiteral("topic_index_%1_type_%2").arg(indexId).arg(type.typeId),
                                                       QStringLiteral("topic_index"), QString::number(type.typeId),
                                                       type.typeName + QString::fromUtf8(" - الكل"), all);
                                    });
        whole->setObjectName(QStringLiteral("groupPicker.wholeType"));
        children.append(whole);
        for (const RootTopicItemModel& t : type.topics) {
            // A topic without roots has nothing to colour and gets no row.
            if (t.roots.isEmpty()) continue;
            auto* row = new PickerRow(spec, t.topic, std::nullopt, countText(t.roots.size()), std::nullopt, true,
                                      [this, indexId, type, t] {
                                          addGroupAndPop(QStringLiteral("topic_index_%1_topic_%2").arg(indexId).arg(t.id),
                                                         QStringLiteral("topic_index"), QString::number(t.id),
                                                         type.typeName + QStringLiteral(" - ") + t.topic, rootTexts(t.roots));
                                      });
            row->setObjectName(QStringLiteral("groupPicker.typeTopic"));
            children.append(row);
        }
        auto* card = new TypeSectionCard(spec, type.typeName, int(total), children);
        card->setObjectName(QStringLiteral("groupPicker.type"));
        column->addWidget(card);
    }
    // Topics the index lists outside its types share one card below the type cards; with none left
    // after the filter, no card is added.
    QList<QWidget*> flat;
    for (const RootTopicItemModel& t : indexData_->topicItems) {
        if (t.roots.isEmpty()) continue;
        auto* row = new PickerRow(spec, t.topic, std::nullopt, countText(t.roots.size()), std::nullopt, false,
                                  [this, indexId, t] {
                                      addGroupAndPop(QStringLiteral("topic_index_%1_topic_%2").arg(indexId).arg(t.id),
                                                     QStringLiteral("topic_index"), QString::number(t.id), t.topic,
                                                     rootTexts(t.roots));
                                  });
        row->setObjectName(QStringLiteral("groupPicker.topic"));
        flat.append(row);
    }
    if (!flat.isEmpty()) column->addWidget(new MushafGlassCard(spec, separatedColumn(flat), kColoringPickersCardPadding));
    column->addStretch(1);
    return glassScroll(inner);
}

// Rebuilds header and body from the fields alone, so callers change step_, type_, loading_ and the
// results first and then call this. It often runs from a tap on a row or button that it is about
// to drop.
void GroupPickerSheet::rebuild() {
    clearLayout(bodyLayout_, DroppedWidgets::leftShown);
    const GlassPalette spec = mushafGlass(this);
    auto* head = new QWidget;
    head->setObjectName(QStringLiteral("groupPicker.header"));
    auto* headColumn = cardColumn(head, {kColoringPickersSideInset, 0, kColoringPickersSideInset, 0}, 0);
    if (asBottomSheet_) {
        headColumn->addSpacing(kColoringPickersGrabberTop);
        headColumn->addWidget(new MushafGrabber(spec));
    }
    headColumn->addSpacing(kColoringPickersTitleTop);
    const QString back = layoutDirection() == Qt::RightToLeft ? QStringLiteral("chevron-right") : QStringLiteral("chevron-left");
    auto* backButton = new GlassIconButton(spec, back, [this] { goBack(); }, QString::fromUtf8("رجوع"));
    backButton->setObjectName(QStringLiteral("groupPicker.back"));
    QWidget* end = nullptr;
    // type_ is set only in step 1, so the button for a new group appears just with the user's
    // groups. Otherwise a blank of the same size fills its place in the title row.
    if (type_ == IndexGroupType::userGroup) {
        auto* plus = new GlassIconButton(spec, QStringLiteral("plus"), [this] { createUserGroup(); },
                                         QString::fromUtf8("مجموعة جديدة"));
        plus->setObjectName(QStringLiteral("groupPicker.newGroup"));
        end = plus;
    } else {
        end = new QWidget;
        end->setFixedSize(GlassIconButton::kSize, GlassIconButton::kSize);
    }
    headColumn->addWidget(new MushafSheetTitle(spec, titleText(), backButton, end));
    headColumn->addSpacing(kBodyTop);
    bodyLayout_->addWidget(head);
    QWidget* body = nullptr;
    // The order matters: step 0 is shown without regard to loading_, which tracks only step 1
    // loads.
    if (step_ == 0) body = buildIndexTypeList(spec);
    else if (loading_) body = busyBox();
    else body = buildGroupList(spec);
    // The loading and failure boxes bring their own names, which are kept; the others get the
    // general one.
    body->setObjectName(body->objectName().isEmpty() ? QStringLiteral("groupPicker.body") : body->objectName());
    bodyLayout_->addWidget(body, 1);
    bodyLayout_->addSpacing(kBodyFoot);
    // The widgets below the shell's content are new, so the glass spec has to be handed down to
    // them again.
    MushafGlassElement::applySpecBelow(shell_->content(), spec);
    updateGeometry();
}

int GroupPickerSheet::maxHeight() const {
    const int h = rootHeight();
    return h > 0 ? int(h * kMaxHeightShare) : QWIDGETSIZE_MAX;
}

int GroupPickerSheet::heightForWidth(int w) const {
    // A group list takes the room it may; the short list of sources only its own.
    if (step_ == 1) return maxHeight() == QWIDGETSIZE_MAX ? 640 : maxHeight();
    int h = 0;
    for (int i = 0; i < bodyLayout_->count(); ++i) {
        QLayoutItem* item = bodyLayout_->itemAt(i);
        if (QWidget* wd = item->widget()) {
            // Measures the content inside the scroll area, not its frame, and never goes below the
            // widget's own minimum. Spacers, such as the 16 at the foot, are added by their hint.
            const int n = naturalBody(wd, w);
            h += std::max(n, wd->minimumHeight());
        } else {
            h += item->sizeHint().height();
        }
    }
    return std::min(h, maxHeight());
}

void GroupPickerSheet::resizeEvent(QResizeEvent*) { shell_->setGeometry(rect()); }

// True after a group was added, nothing when the user went back from the sources or dismissed the
// sheet.
QCoro::Task<std::optional<bool>> GroupPickerSheet::show() {
    auto shown = showPicker<GroupPickerSheet>();
    const QVariant result = co_await std::move(shown);
    if (!result.isValid()) co_return std::nullopt;
    co_return result.toBool();
}

}  // namespace app
