/*
 * Shows the user's notes in two tabs and, on a wide window, edits the chosen one beside the list.
 * The first show picks the layout, builds the body and starts the fetch; after that a change in
 * the controller's lists, loading flag or failure rebuilds both lists and refreshes the pane. Card
 * taps and tab picks arrive in select and setCurrentTab, which store the choice and rebuild from
 * it. Selections are kept per kind and typed but unsaved texts per note id, outside the widgets,
 * so they outlive rebuilds.
 */
#include "app/presentation/notes/notes.screen.h"

#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/quran/word_keys.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/infrastructure/widgets/progress_ring.widget.h"
#include "app/infrastructure/widgets/simple_app_bar.widget.h"
#include "app/presentation/main/shell.open.h"
#include "app/presentation/notes/controllers/notes.controller.h"
#include "app/presentation/notes/widgets/note_cards.widget.h"
#include "app/presentation/notes/widgets/note_detail_pane.h"
#include "app/presentation/notes/widgets/note_sheet.widget.h"
#include "platform/accessibility/semantics.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

// The tab bar.
constexpr int kTabBarHeight = 48;
constexpr double kIndicatorHeight = 3;
// The lists.
constexpr int kCardGap = 8;
constexpr int kListPadding = 16;
// Cap on the column of cards, set through WidthLimiter in buildList; the scroll area around it
// still fills its page.
constexpr double kListMaxWidth = 600;
constexpr int kLoadingRing = 32;
constexpr int kEmptyIcon = 64;
constexpr int kEmptyGap = 16;
// The detail area.
constexpr int kNoNoteIcon = 56;

using platform::detach;

}  // namespace

// "قرآن" and "جذور", the current one underlined in the primary colour.
class NotesTabBar : public QWidget {
public:
    // A pick does not move the underline by itself: onTab_ reaches NotesScreen::setCurrentTab,
    // which calls setCurrent back, so the bar and the pages change together.
    explicit NotesTabBar(std::function<void(int)> onTab) : onTab_(std::move(onTab)) {
        setObjectName(QStringLiteral("notesTabBar"));
        platform::routeKeyPresses(this);
        setFixedHeight(kTabBarHeight);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Two tabs read and picked on their own; the arrows move between them as the text runs.
        platform::Semantics s = platform::Semantics::segments(
            [] { return labels(); }, [this] { return current_; }, [this](int i) { return tabRect(i); },
            [this](int i) {
                if (onTab_) onTab_(i);
            });
        s.focusedPart = [this] { return current_; };
        platform::declareSemantics(this, std::move(s));
        onThemeChanged(this);
    }
    static QStringList labels() { return {QStringLiteral("قرآن"), QStringLiteral("جذور")}; }
    // Does not call onTab_, so the screen can call this from inside a pick without looping.
    void setCurrent(int tab) {
        current_ = tab;
        update();
    }
    // Tab 0 sits at the start (the right side, right to left).
    QRect tabRect(int tab) const {
        // Half the width, rounded down: at 401 each tab is 200 wide. Right to left, tab 0 starts
        // at x = 201 and tab 1 at 0; left to right they swap.
        const int w = width() / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int x = (tab == 0) == rtl ? width() - w : 0;
        return QRect(x, 0, w, height());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QStringList labels = NotesTabBar::labels();
        for (int i = 0; i < 2; ++i) {
            const QRect r = tabRect(i);
            const bool on = i == current_;
            p.setFont(appTextTheme().titleSmall.withWeight(on ? 700 : 500).font());
            p.setPen(on ? t.colorScheme.primary : t.colorScheme.onSurfaceVariant);
            drawPageText(p, r, Qt::AlignCenter, labels[i], layoutDirection());
            if (on) {
                p.setPen(Qt::NoPen);
                p.setBrush(t.colorScheme.primary);
                // QRect::bottom() is the last row inside, hence the + 1: in a bar 48 high it is
                // 47, so the 3 high underline runs from 45 to 48. It is inset by 16 at both ends.
                p.drawRoundedRect(QRectF(r.left() + 16, r.bottom() - kIndicatorHeight + 1, r.width() - 32, kIndicatorHeight), 1.5, 1.5);
            }
        }
        p.setPen(QPen(t.appColors.hairline, 1));
        p.drawLine(0, height() - 1, width(), height() - 1);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Tests the rectangles the painting uses, so the hit areas follow the layout direction
        // too.
        for (int i = 0; i < 2; ++i)
            if (tabRect(i).contains(e->pos()) && onTab_) onTab_(i);
    }
    void keyPressEvent(QKeyEvent* e) override {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        int to = -1;
        switch (e->key()) {
        // Right to left, the tab after the current one lies to the left: from tab 0, Left gives 1
        // and Right gives -1, which the range check below drops. The ends do not wrap.
        case Qt::Key_Left: to = current_ + (rtl ? 1 : -1); break;
        case Qt::Key_Right: to = current_ + (rtl ? -1 : 1); break;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter: to = current_; break;
        default: QWidget::keyPressEvent(e); return;
        }
        if (to < 0 || to > 1 || e->isAutoRepeat()) return;
        const bool press = e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        // The pick comes before the announcement because focusedPart reads current_, which onTab_
        // updates by way of the screen.
        auto pick = [this, to] {
            if (onTab_) onTab_(to);
            platform::announcePartFocus(this);
        };
        if (press) platform::runKeyPress(this, pick);
        else pick();
    }

private:
    std::function<void(int)> onTab_;
    int current_ = 0;
};

namespace {

// Puts w in the middle of a new box, which becomes its parent. The box itself has no parent yet;
// the caller hands it to a layout or page stack.
QWidget* centred(QWidget* w) {
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->addStretch(1);
    l->addWidget(w, 0, Qt::AlignHCenter);
    l->addStretch(1);
    return box;
}

}  // namespace

// Builds just the app bar and an empty body host. The body waits for the first show, when the
// width to choose a layout from is known. NotesController must be registered by now, since
// controller_ is used without a null check.
NotesScreen::NotesScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notesScreen"));
    controller_ = platform::find<NotesController>();
    auto* col = cardColumn(this, {0, 0, 0, 0}, 0);
    col->addWidget(new SimpleAppBar(QStringLiteral("الملاحظات")));
    bodyHost_ = new QVBoxLayout;
    bodyHost_->setContentsMargins(0, 0, 0, 0);
    col->addLayout(bodyHost_, 1);
    listWatch_ = new QObject(this);
    // May run before the body exists: rebuildLists returns while pages_ is null and rebuildDetail
    // while detailHost_ is null.
    const auto changed = [this] {
        rebuildLists();
        rebuildDetail();
    };
    platform::ever(controller_->rootNotes, listWatch_, changed);
    platform::ever(controller_->quranNotes, listWatch_, changed);
    platform::ever(controller_->isLoading, listWatch_, changed);
    platform::ever(controller_->loadFailure, listWatch_, changed);
}

NotesScreen::~NotesScreen() = default;

// Sets up once; later shows keep the body, the tab and the selection. The fetch starts last, so
// its loading and result changes find pages to fill.
void NotesScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (built_) return;
    built_ = true;
    if (auto* nav = platform::Nav::tryInstance()) {
        const QVariantMap args = nav->routeOf(this).argument.toMap();
        if (args.value(QStringLiteral("initial_tab")).toString() == QLatin1String("roots")) tab_ = 1;
    }
    layout_ = NotesLayout::of(width());
    rebuildBody();
    detach(controller_->fetchNotes());
}

// Rebuilds the body only when the width crosses between the single pane and the two panes. Within
// the wide layout it just resizes the list column, which leaves the editor and its cursor alone.
// Sizes that arrive before the first show are skipped, as showEvent measures for itself.
void NotesScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!built_) return;
    const NotesLayout next = NotesLayout::of(width());
    const bool switched = next.isWide() != layout_.isWide();
    layout_ = next;
    if (switched) rebuildBody();
    else if (next.isWide() && body_) {
        if (auto* list = body_->findChild<QWidget*>(QStringLiteral("notesListColumn"))) list->setFixedWidth(int(*next.listWidth));
    }
}

// Any value but 1 means tab 0. Before the body exists only tab_ is stored, and rebuildBody applies
// it. Both lists are already built, so a switch needs a new detail pane but no new lists, each
// kind having its own selection.
void NotesScreen::setCurrentTab(int tab) {
    tab = tab == 1 ? 1 : 0;
    if (tab == tab_ && pages_ && pages_->currentIndex() == tab) return;
    tab_ = tab;
    if (tabBar_) tabBar_->setCurrent(tab_);
    if (pages_) pages_->setCurrentIndex(tab_);
    rebuildDetail();
}

// Returns a reference into the controller's list, so code that outlives the call copies what it
// needs, as buildList does for its card actions.
const QList<NoteModel>& NotesScreen::notesOf(EntryType kind) const {
    return kind == EntryType::ROOT ? controller_->rootNotes.peek() : controller_->quranNotes.peek();
}

// A kind with nothing selected yet passes no id and index 0, which resolves to the first note. The
// stored index serves when the id is gone, as after a deletion.
std::optional<NoteModel> NotesScreen::selectedNote() const {
    const int k = int(currentKind());
    return resolveSelectedNote(notesOf(currentKind()), selectedIds_.value(k), selectedIndexes_.value(k, 0));
}

// Replaces the whole body for the current layout_. The raw pointers to the tab bar, pages and
// detail host are all set anew here, before the rebuild calls below use them.
void NotesScreen::rebuildBody() {
    if (body_) {
        bodyHost_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    // The old pane goes with the old body. Forgetting it and its key makes rebuildDetail build a
    // new one in the new host, filled from unsaved_ if the user had typed.
    pane_ = nullptr;
    paneKey_.reset();
    auto* body = new QWidget;
    body_ = body;
    tabBar_ = new NotesTabBar([this](int t) { setCurrentTab(t); });
    tabBar_->setCurrent(tab_);
    pages_ = new QStackedWidget;
    // Two empty pages stand in, because rebuildLists swaps the widget at index 0 and 1 and expects
    // both to be there.
    pages_->addWidget(new QWidget);
    pages_->addWidget(new QWidget);
    auto* listColumn = new QWidget;
    listColumn->setObjectName(QStringLiteral("notesListColumn"));
    auto* lc = cardColumn(listColumn, {0, 0, 0, 0}, 0);
    lc->addWidget(tabBar_);
    lc->addWidget(pages_, 1);
    if (layout_.isWide()) {
        auto* row = cardRow(body, {0, 0, 0, 0}, 0);
        listColumn->setFixedWidth(int(*layout_.listWidth));
        row->addWidget(listColumn);
        row->addWidget(new Hairline(Qt::Vertical, Hairline::hairline));
        detailHost_ = new QWidget;
        detailHost_->setObjectName(QStringLiteral("notesDetailArea"));
        auto* dl = new QVBoxLayout(detailHost_);
        dl->setContentsMargins(0, 0, 0, 0);
        row->addWidget(detailHost_, 1);
    } else {
        // Null marks the single pane: rebuildDetail then does nothing.
        detailHost_ = nullptr;
        auto* l = new QVBoxLayout(body);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(listColumn);
    }
    bodyHost_->addWidget(body);
    rebuildLists();
    pages_->setCurrentIndex(tab_);
    rebuildDetail();
}

// Makes one tab's page, checked in this order: loading, failed with nothing to show, empty, list.
// A failure while notes are still held falls through to the list. The result has no parent until
// rebuildLists inserts it.
QWidget* NotesScreen::buildList(EntryType kind) {
    if (controller_->isLoading.peek()) return centred(new ProgressRing(kLoadingRing, 3));
    const QList<NoteModel>& notes = notesOf(kind);
    if (notes.isEmpty() && controller_->loadFailure.peek()) {
        // The notes could not be read: not "no notes".
        QPointer<NotesController> c(controller_);
        LoadErrorState::Options o;
        o.retry = [c] {
            if (c) detach(c->fetchNotes());
        };
        return new LoadErrorState(*controller_->loadFailure.peek(), std::move(o));
    }
    if (notes.isEmpty()) {
        auto* box = new QWidget;
        auto* l = new QVBoxLayout(box);
        l->setSpacing(kEmptyGap);
        l->addStretch(1);
        l->addWidget(new AppIcon(QStringLiteral("bookmark"), kEmptyIcon, [](const ThemeData& th) { return th.colorScheme.outline; }), 0,
                     Qt::AlignHCenter);
        auto* label = textLabel(kind == EntryType::QURAN ? QStringLiteral("لا توجد ملاحظات قرآنية")
                                                         : QStringLiteral("لا توجد ملاحظات على الجذور"),
                                appTextTheme().bodyLarge, TextTone::onSurfaceVariant, Qt::AlignCenter);
        label->setObjectName(QStringLiteral("notesEmpty"));
        l->addWidget(label);
        l->addStretch(1);
        return box;
    }
    std::optional<NoteModel> selected;
    // Only the wide layout marks a card; in the single pane a tap opens the verse or root instead.
    if (layout_.isWide()) {
        const int k = int(kind);
        selected = resolveSelectedNote(notes, selectedIds_.value(k), selectedIndexes_.value(k, 0));
    }
    auto* scroll = plainScrollArea(nullptr, {.horizontal = Qt::ScrollBarAsNeeded, .clearViewport = false});
    scroll->setObjectName(kind == EntryType::QURAN ? QStringLiteral("quranNotesList") : QStringLiteral("rootNotesList"));
    auto* column = new QWidget;
    auto* cl = cardColumn(column, {kListPadding, kListPadding, kListPadding, kListPadding}, kCardGap);
    for (int i = 0; i < notes.size(); ++i) {
        // Copied because the closures below outlive this call, while the controller may replace
        // its list. The index is kept beside it as the fallback for select.
        const NoteModel note = notes[i];
        NoteCardActions actions;
        actions.tap = [this, kind, note, i] {
            if (layout_.isWide()) select(kind, note, i);
            else openNote(note);
        };
        actions.edit = [this, kind, note, i] { editNote(kind, note, i); };
        actions.remove = [this, note] { deleteNote(note); };
        // The content is compared as well as the id, since two notes without an id have equal,
        // empty ids and would both be marked.
        const bool isSelected = selected && selected->id == note.id && selected->content == note.content;
        cl->addWidget(new NoteCard(note, isSelected, actions));
    }
    cl->addStretch(1);
    auto* page = new QWidget;
    auto* pl = new QVBoxLayout(page);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(new WidthLimiter(column, kListMaxWidth));
    scroll->setWidget(page);
    return scroll;
}

// Rebuilds both pages, not just the visible one, so that a later tab switch only has to change the
// index.
void NotesScreen::rebuildLists() {
    if (!pages_) return;
    const int current = tab_;
    for (int i = 0; i < 2; ++i) {
        QWidget* old = pages_->widget(i);
        QWidget* fresh = buildList(i == 1 ? EntryType::ROOT : EntryType::QURAN);
        // The new page goes in before the old one leaves: [A, B] becomes [A2, A, B], then [A2, B],
        // so the other page keeps its index. The old page is deleted later because a tap on one of
        // its cards can be what led here, and that card's mouse handler is still running.
        pages_->insertWidget(i, fresh);
        pages_->removeWidget(old);
        old->deleteLater();
    }
    // Inserting and removing pages can move the stack's current index, so the tab is set again.
    pages_->setCurrentIndex(current);
}

// Brings the pane in line with the current tab's selection: cleared while loading, an icon when
// there is no note, the same pane updated when the note is the same, else a new pane.
void NotesScreen::rebuildDetail() {
    if (!detailHost_) return;
    QLayout* l = detailHost_->layout();
    const auto clear = [&] {
        clearLayout(l, DroppedWidgets::leftShown);
        pane_ = nullptr;
        paneKey_.reset();
    };
    if (controller_->isLoading.peek()) return clear();
    const EntryType kind = currentKind();
    const std::optional<NoteModel> note = selectedNote();
    if (!note) {
        clear();
        l->addWidget(centred(new AppIcon(QStringLiteral("notebook-pen"), kNoNoteIcon,
                                         [](const ThemeData& th) { return th.colorScheme.outlineVariant; })));
        return;
    }
    // The kind is part of the key so that a root note and a Quran note with the same id do not
    // share a pane. A match keeps the pane, and with it the cursor and typed text; setNote takes
    // in the new content.
    const std::pair<int, qint64> key{int(kind), note->id.value_or(0)};
    if (pane_ && paneKey_ == key) {
        pane_->setNote(*note);
        return;
    }
    clear();
    const qint64 id = key.second;
    NoteDetailCallbacks callbacks;
    // Each edit is stored here, so a pane dropped by a tab switch, reload or layout change can be
    // refilled.
    callbacks.textChanged = [this, id](const QString& text) { unsaved_.insert(id, text); };
    QPointer<NotesScreen> self(this);
    NotesController* controller = controller_;
    const NoteModel shown = *note;
    // The draft is forgotten only after a successful update, and only if the screen still exists;
    // a failed save keeps it. The captures self and id are read after the wait, so whoever calls
    // this must keep the callable alive until the task ends, as NoteDetailPane::save does.
    callbacks.save = [self, controller, shown, id](QString text) -> QCoro::Task<bool> {
        auto update = controller->updateNoteContent(shown, text);
        const bool ok = co_await std::move(update);
        if (ok && self) self->unsaved_.remove(id);
        co_return ok;
    };
    callbacks.remove = [this, shown] { deleteNote(shown); };
    callbacks.open = [this, shown] { openNote(shown); };
    // A draft wins over the stored text. The pane compares it with the note, so it opens with Save
    // enabled if they differ.
    const QString initial = unsaved_.contains(id) ? unsaved_.value(id) : note->text();
    pane_ = new NoteDetailPane(*note, initial, callbacks);
    paneKey_ = key;
    l->addWidget(pane_);
}

// Stores both the id and the place in the list. If the note at index 2 of 5 is later deleted, its
// id is no longer found and index 2 selects the note that moved up.
void NotesScreen::select(EntryType kind, const NoteModel& note, int index) {
    selectedIds_.insert(int(kind), note.id);
    selectedIndexes_.insert(int(kind), index);
    rebuildLists();
    rebuildDetail();
}

void NotesScreen::editNote(EntryType kind, const NoteModel& note, int index) {
    if (!layout_.isWide()) return controller_->showEditNoteDialog(note, kind);
    select(kind, note, index);
    QPointer<NotesScreen> self(this);
    // Focus waits for the next turn of the event loop, after select has rebuilt the pane and the
    // event that asked for the edit is done. By then the screen or pane may be gone or hidden,
    // hence the checks.
    QTimer::singleShot(0, this, [self] {
        if (self && self->pane_ && self->isVisible()) self->pane_->editor()->setFocus();
    });
}

void NotesScreen::deleteNote(NoteModel note) {
    QPointer<NotesScreen> self(this);
    NotesController* controller = controller_;
    // The lambda captures nothing and takes all it needs as parameters, because a coroutine copies
    // its parameters into its frame, while captures would die with the lambda when deleteNote
    // returns.
    auto run = [](QPointer<NotesScreen> self, NotesController* controller, NoteModel note) -> QCoro::Task<> {
        ConfirmDialogSpec spec;
        spec.title = QStringLiteral("حذف الملاحظة");
        spec.text = QStringLiteral("هل أنت متأكد من الحذف؟");
        spec.confirmLabel = QStringLiteral("تأكيد");
        auto ask = confirmDialog(spec);
        const bool yes = co_await std::move(ask);
        // A refusal, or a screen destroyed while the dialog was open, deletes nothing.
        if (!yes || !self) co_return;
        self->unsaved_.remove(note.id.value_or(0));
        auto remove = controller->deleteNote(note);
        co_await std::move(remove);
    };
    detach(run(self, controller, std::move(note)));
}

void NotesScreen::openNote(const NoteModel& note) {
    // Asked before the route is closed, and nothing after the close touches a member of the
    // screen. Without a shell, closing is all that happens.
    const bool inShell = shellCurrentTab() != nullptr;
    if (auto* nav = platform::Nav::tryInstance()) nav->closeRouteOf(this);
    if (!inShell) return;
    if (note.type == EntryType::ROOT) {
        detach(shellSearchRoot(note.content.root.value_or(QString()), WordCategory::root));
        return;
    }
    MushafLaunch launch;
    launch.verseKey = verseKeyOf(note.content.surah.value_or(0), note.content.aya.value_or(0));
    // A page is passed only when the verse is loaded and has a positive page; otherwise
    // launch.page keeps its default beside the verse key.
    if (note.content.ayah && note.content.ayah->page > 0) launch.page = note.content.ayah->page;
    shellPushMushaf(QStringLiteral("notes"), launch);
}

}  // namespace app
