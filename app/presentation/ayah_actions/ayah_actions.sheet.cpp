/*
 * Builds and drives the quick view of a verse's words: a header, a row of tabs and a list, with a
 * play card floating over it. Its state is the current word's index and the chosen tab; verse key,
 * root and type are worked out from the index when needed. A tab tap, word tap or arrow key
 * changes that state first, then asks the controller registered under the actions' tag to load,
 * then remakes header and list. The constructor only picks the starting state; widgets wait for
 * the first parent change, polish or show, and loading starts after showing.
 */
#include "app/presentation/ayah_actions/ayah_actions.sheet.h"

#include "app/presentation/ayah_actions/ayah_actions.open.h"

#include "app/data/models/quran/word_keys.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/ayah/ayah_root_preview.controller.h"
#include "app/presentation/ayah_actions/widgets/root_quick_preview.widget.h"
#include "app/infrastructure/widgets/text_editing.h"
#include "app/presentation/shared/glass/mushaf_sheet_shell.h"
#include "app/presentation/shared/roots/root_actions_ports.h"
#include "app/presentation/shared/ayah_spans.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/views/scrolling.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

const char* const kAyahSheetTitle = "نظرة سريعة";
const char* const kShareTip = "نسخ / مشاركة الآية";
const char* const kAyahNoteTip = "حفظ الآية";
const char* const kRootNoteTip = "ملاحظة على الجذر";
const char* const kCloseTip = "إغلاق";

// Whether the app's own theme is dark now (false without a navigator).
bool appIsDark() {
    auto* nav = platform::Nav::tryInstance();
    QWidget* context = nav ? nav->overlayContext() : nullptr;
    return context && AppTheme::of(context).isDark();
}

}  // namespace

// Makes no widgets, since the look depends on where the sheet is put. The index is clamped into
// the list: with 5 words, 9 becomes 4 and -1 becomes 0. It has to be set before currentRoot() is
// asked, because the starting tab depends on that word's root: a blank or missing root opens the
// verse tab.
AyahActionsBottomSheet::AyahActionsBottomSheet(std::shared_ptr<MushafAyahActions> actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), isDark_(appIsDark()) {
    setObjectName(QStringLiteral("ayahActionsSheet"));
    const int count = int(actions_->studyWords.size());
    wordIndex_ = count == 0 ? 0 : std::clamp(actions_->index, 0, count - 1);
    const std::optional<QString> root = currentRoot();
    tab_ = root && !root->trimmed().isEmpty() ? QuickViewTab::root : QuickViewTab::ayah;
}

AyahActionsBottomSheet::~AyahActionsBottomSheet() = default;

// Empty when there are no study words, although wordIndex_ is 0 then; callers must check before
// using the word.
std::optional<QuranWord> AyahActionsBottomSheet::currentWord() const {
    const auto& words = actions_->studyWords;
    if (words.isEmpty() || wordIndex_ < 0 || wordIndex_ >= words.size()) return std::nullopt;
    return words.at(wordIndex_);
}

// Once the user steps into another verse this differs from actions_->verseKey, which stays the
// verse the sheet was opened on and serves only as the fallback here.
QString AyahActionsBottomSheet::currentVerseKey() const {
    const auto word = currentWord();
    return word ? verseKeyOf(word->surah, word->ayah) : actions_->verseKey;
}

// The current word's base comes first, then the root the sheet was opened with. Only a null root
// counts as none: an empty string is still returned, so callers that load or look up a root trim
// it and test for blank themselves.
std::optional<QString> AyahActionsBottomSheet::currentRoot() const {
    const auto word = currentWord();
    if (word && word->base) return word->base;
    if (actions_->root.isNull()) return std::nullopt;
    return actions_->root;
}

std::optional<WordType> AyahActionsBottomSheet::currentRootType() const {
    const auto word = currentWord();
    if (word) return word->type;
    return actions_->type;
}

bool AyahActionsBottomSheet::event(QEvent* e) {
    // A parent given to the constructor sends no ParentChange to this override, as the object is
    // still a plain QWidget then; Polish or Show catches that case. Whichever comes first builds,
    // and built_ stops the rest.
    if (!built_ && (e->type() == QEvent::ParentChange || e->type() == QEvent::Show || e->type() == QEvent::Polish))
        build();
    // The flag limits this to the first show, so hiding and showing again asks for nothing new.
    // The timer is bound to this and is dropped if the sheet is destroyed before it fires.
    if (e->type() == QEvent::Show && !loadsStarted_) {
        loadsStarted_ = true;
        // After the first frame: the sheet is on screen before anything is asked for.
        QTimer::singleShot(0, this, [this] { startFirstLoads(); });
    }
    return QWidget::event(e);
}

void AyahActionsBottomSheet::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The sheet takes the keyboard, so that the arrows step through the words; text being typed
    // elsewhere keeps it.
    QWidget* focus = QApplication::focusWidget();
    // A control inside the sheet that already has the focus keeps it, because the arrow shortcuts
    // also work from children.
    if (!(focus && isAncestorOf(focus)) && !textIsBeingEdited()) setFocus(Qt::OtherFocusReason);
}

// The books are asked for on every starting tab, the root only when its tab is showing; otherwise
// tapTab asks for it later. Without a controller under the tag nothing is loaded.
void AyahActionsBottomSheet::startFirstLoads() {
    auto* preview = platform::tryFind<AyahRootPreviewController>(actions_->tag);
    if (!preview) return;
    preview->loadBooksIfNeeded(actions_->verseKey);
    if (tab_ != QuickViewTab::root) return;
    const auto root = currentRoot();
    preview->loadIfNeeded(root.value_or(QString()).trimmed(), currentRootType().value_or(WordType::root));
}

void AyahActionsBottomSheet::build() {
    if (built_) return;
    // Set before any work, so that an event reaching the sheet while it is being built can't start
    // a second build.
    built_ = true;
    ensureAyahFontsLoaded();
    setFocusPolicy(Qt::ClickFocus);
    // Shortcuts rather than key handlers: a focused button of the sheet would take the arrows to
    // move the focus; a text field still keeps them for its cursor.
    for (const auto& [key, forward] : {std::pair{Qt::Key_Left, true}, std::pair{Qt::Key_Right, false}}) {
        // Left goes to the next word and Right to the previous one, following the right-to-left
        // reading direction and the chevrons of the root tab.
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, forward] { stepWord(forward); });
    }
    // Looked up from the sheet's surroundings, so the sheet must already be in its place. The
    // result decides the grabber, the rounded corners, the play card's form and whether the shell
    // is wrapped in a draggable sheet.
    bottom_ = AppSheetScope::of(this) == AppSheetPresentation::bottom;
    spec_ = mushafGlass(this);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ayahActionsContent"));
    auto* col = cardColumn(content, {0, kTopGap, 0, 0}, kRowGap);
    if (bottom_) col->addWidget(new MushafGrabber(spec_), 0, Qt::AlignHCenter);
    // This host stays for the life of the sheet; rebuildHeader only replaces what is in its
    // layout, so the header keeps its place above the tabs.
    headerHost_ = new QWidget;
    headerLayout_ = new QVBoxLayout(headerHost_);
    headerLayout_->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
    col->addWidget(headerHost_);
    tabs_ = new QuickViewTabs(spec_, tab_, currentRoot().has_value(), [this](QuickViewTab t) { tapTab(t); });
    auto* tabsRow = new QVBoxLayout;
    tabsRow->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
    tabsRow->addWidget(tabs_);
    col->addLayout(tabsRow);

    // The list fills the rest; the play card floats over its bottom edge.
    listHost_ = new QWidget;
    listHost_->setObjectName(QStringLiteral("ayahActionsList"));
    // The scroll area and the play card share listHost_ without a layout, since a layout would not
    // let them overlap. placePlayCard sets both geometries.
    scroll_ = plainScrollArea(listHost_);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    play_ = new GlassPlayCard(spec_, bottom_, [this] {
        // The verse is worked out at the moment of the tap, so the card plays the current word's
        // verse without being made again after a step.
        if (actions_->play) actions_->play(currentVerseKey());
    }, listHost_);
    play_->setObjectName(QStringLiteral("ayahPlayCard"));
    col->addWidget(listHost_, 1);
    listHost_->installEventFilter(this);

    shell_ = new MushafSheetShell(spec_, content,
                                  bottom_ ? MushafCorners::top(MushafSheetShell::kSheetRadius) : MushafCorners::all(0),
                                  bottom_);
    connect(shell_, &MushafSheetShell::specApplied, this, [this] {
        // A signal that brings the same look is ignored, which saves remaking the page for
        // nothing.
        if (!shell_ || shell_->spec() == spec_) return;
        spec_ = shell_->spec();  // a new look: the parts that copied it are made again
        rebuildHeader();
        rebuildBody();
    });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (bottom_) {
        QWidget* root = platform::Nav::tryInstance() ? platform::Nav::instance().overlayContext() : nullptr;
        auto* sheet = new platform::DraggableSheet(shell_, kInitialExtent, kMinExtent, kMaxExtent);
        // Without a navigator there is no overlay to measure, and 800 is used as the height.
        sheet->setAvailableHeight(root ? root->height() : 800);
        sheet->setFixedHeight(sheet->sizeHint().height());
        // The sheet's surface keeps its bottom edge where it is.
        sheet->followExtent(root);
        outer->addWidget(sheet);
    } else {
        outer->addWidget(shell_);
    }

    // The note markers follow added and removed notes.
    notesObserver_ = new QObject(this);
    // The observer is a child of the sheet and is destroyed with it. Without a registered notes
    // link the sheet still works, only with no verse marker to follow.
    if (auto* notes = platform::tryFind<MushafNotesLink>())
        platform::ever(notes->notesList(), notesObserver_, [this] { rebuildHeader(); });
    // These come last because they need the header layout, the scroll area and spec_ from the
    // steps above; called earlier they would return without making anything.
    rebuildHeader();
    rebuildBody();
}

void AyahActionsBottomSheet::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placePlayCard();
}

// Fills the list area with the scroll area and pins the card to its bottom edge. If the margin
// were 10 and the card 60 high, a list of 300 by 400 would put the card at x 10, y 330 with a
// width of 280. A list narrower than both margins gives width 0, not a negative one. Raising keeps
// the card above the scroll area.
void AyahActionsBottomSheet::placePlayCard() {
    if (!listHost_ || !scroll_ || !play_) return;
    scroll_->setGeometry(listHost_->rect());
    const int h = GlassPlayCard::kHeight;
    play_->setGeometry(kPlayCardMargin, listHost_->height() - kPlayCardMargin - h,
                       std::max(0, listHost_->width() - 2 * kPlayCardMargin), h);
    play_->raise();
}

// --- Header -----------------------------------------------------------------------------------

bool AyahActionsBottomSheet::hasAyahNote() const {
    auto* notes = platform::tryFind<MushafNotesLink>();
    if (!notes) return false;
    // The verse the sheet was opened on, whatever word is shown now.
    const VerseRef ref = parseVerseKey(actions_->verseKey);
    return ref.valid() && notes->notedVerses().contains({ref.surah, ref.ayah});
}

// Follows the current word's root, whereas hasAyahNote stays with the opened verse. The root is
// trimmed just as in the note button's tap, so marker and tap mean the same root.
bool AyahActionsBottomSheet::hasRootNote() const {
    auto* notes = platform::tryFind<RootNotesPort>();
    const auto root = currentRoot();
    return notes && root && !root->trimmed().isEmpty() && notes->hasNoteForRoot(root->trimmed());
}

QList<HeaderAction*> AyahActionsBottomSheet::headerActions() const {
    QList<HeaderAction*> out;
    for (const auto& a : headerActions_)
        if (a) out << a.data();
    return out;
}

// Icons, tips and note markers are fixed when the buttons are made, so a change of tab, word or
// notes shows only after rebuildHeader. The tap closures read the current word when they run and
// do nothing once the sheet is gone.
QWidget* AyahActionsBottomSheet::headerActionsRow() {
    headerActions_.clear();
    auto* row = new QWidget;
    auto* l = cardRow(row, {0, 0, 0, 0}, kHeaderActionGap);
    QPointer<AyahActionsBottomSheet> self(this);
    auto* share = new HeaderAction(spec_, QStringLiteral("share-2"), [self] {
        if (!self || !self->actions_->share) return;
        const QString root = self->currentRoot().value_or(QString()).trimmed();
        // The last argument tells the receiver whether the root tab was showing when share was
        // tapped.
        self->actions_->share(self->currentVerseKey(), root, self->tab_ == QuickViewTab::root);
    }, QString::fromUtf8(kShareTip), false);
    share->setObjectName(QStringLiteral("shareAction"));
    headerActions_ << share;
    l->addWidget(share);
    // The i3rab tab has no note button. The root tab's button handles a note on the root, the
    // remaining tab's a note on the verse.
    if (tab_ != QuickViewTab::i3rab) {
        const bool onRoot = tab_ == QuickViewTab::root;
        // The root tab in a dark app gives "tavrel_bookmark_dark", the verse tab in a light one
        // "aya_bookmark". The suffix follows the app's theme as read in the constructor, not the
        // sheet's own palette.
        const QString icon = QStringLiteral("%1_bookmark%2")
                                 .arg(onRoot ? QStringLiteral("tavrel") : QStringLiteral("aya"))
                                 .arg(isDark_ ? QStringLiteral("_dark") : QString());
        std::function<void()> tap;
        if (onRoot) {
            tap = [self] {
                if (!self) return;
                const QString root = self->currentRoot().value_or(QString()).trimmed();
                if (auto* notes = platform::tryFind<RootNotesPort>(); notes && !root.isEmpty()) notes->handleNoteTap(root, false);
            };
        } else {
            tap = [self] {
                if (self && self->actions_->verseNote) self->actions_->verseNote(self->currentVerseKey());
            };
        }
        auto* note = new HeaderAction(spec_, icon, tap, QString::fromUtf8(onRoot ? kRootNoteTip : kAyahNoteTip),
                                      onRoot ? hasRootNote() : hasAyahNote(), isDark_);
        note->setObjectName(QStringLiteral("noteAction"));
        headerActions_ << note;
        l->addWidget(note);
    }
    auto* close = new HeaderAction(spec_, QStringLiteral("x"), [self] {
        if (self && self->actions_->close) self->actions_->close();
    }, QString::fromUtf8(kCloseTip), false);
    close->setObjectName(QStringLiteral("closeAction"));
    headerActions_ << close;
    l->addWidget(close);
    return row;
}

// Must run while the old widget is still in the sheet and holds the focus, so callers do it before
// taking anything out. Null is accepted, as the first rebuildBody has no old page.
void AyahActionsBottomSheet::keepFocusOutOf(QWidget* going) {
    // A control about to be made again hands the keyboard to the sheet, not to the reader behind.
    QWidget* focus = QApplication::focusWidget();
    if (going && focus && (focus == going || going->isAncestorOf(focus))) setFocus(Qt::OtherFocusReason);
}

void AyahActionsBottomSheet::rebuildHeader() {
    if (!headerLayout_) return;
    keepFocusOutOf(headerHost_);
    clearLayout(headerLayout_, DroppedWidgets::leftShown);
    auto* title = new MushafSheetTitle(spec_, QString::fromUtf8(kAyahSheetTitle), nullptr, headerActionsRow());
    title->setObjectName(QStringLiteral("ayahActionsTitle"));
    headerLayout_->addWidget(title);
}

// --- Steps ------------------------------------------------------------------------------------

void AyahActionsBottomSheet::tapTab(QuickViewTab tab) {
    // Tapping the open tab again would otherwise remake the page and lose the reading place on the
    // root tab.
    if (tab == tab_) return;
    if (tab == QuickViewTab::root && !currentRoot()) return;
    // Set before the rebuilds below, which both read tab_ to choose the buttons and the page.
    tab_ = tab;
    if (tabs_) tabs_->setSelected(tab);
    if (auto* preview = platform::tryFind<AyahRootPreviewController>(actions_->tag)) {
        // Only what the new tab shows is requested: the root's preview, or the books of the
        // current word's verse. A blank root is never sent.
        if (tab == QuickViewTab::root) {
            const QString root = currentRoot().value_or(QString()).trimmed();
            if (!root.isEmpty()) preview->loadIfNeeded(root, currentRootType().value_or(WordType::root));
        } else {
            preview->loadBooksIfNeeded(currentVerseKey());
        }
    }
    rebuildHeader();
    rebuildBody();
}

// The tapped word comes from wordsByVerse, so its location is used to find its index in
// studyWords; a word not in that list changes nothing. Going on through goToWord gives a tap the
// same effects as an arrow key.
void AyahActionsBottomSheet::selectWord(const QuranWord& word) {
    const auto& words = actions_->studyWords;
    const auto it = std::find_if(words.cbegin(), words.cend(), [&](const QuranWord& w) { return w.location == word.location; });
    if (it == words.cend()) return;
    goToWord(int(it - words.cbegin()));
}

// Steps don't wrap around: from index 4 of 5 words, forward asks for 5 and goToWord refuses it.
void AyahActionsBottomSheet::stepWord(bool forward) { goToWord(wordIndex_ + (forward ? 1 : -1)); }

// After construction wordIndex_ changes only here. It is set first because currentRoot() and
// currentVerseKey() read it for the loads that follow. Root and books are both requested whatever
// tab is open, so the other tabs are on the same word when the user turns to them.
void AyahActionsBottomSheet::goToWord(int index) {
    if (index < 0 || index >= actions_->studyWords.size()) return;
    wordIndex_ = index;
    const QuranWord word = actions_->studyWords.at(index);
    if (actions_->studyWord) actions_->studyWord(word);
    if (auto* preview = platform::tryFind<AyahRootPreviewController>(actions_->tag)) {
        const QString root = currentRoot().value_or(QString()).trimmed();
        if (!root.isEmpty()) preview->loadIfNeeded(root, currentRootType().value_or(WordType::root));
        // A word of another verse of the page switches the books to that verse.
        preview->loadBooksIfNeeded(currentVerseKey());
    }
    // The tabs are not made again on a step, so the root tab is switched on or off here for the
    // new word.
    if (tabs_) tabs_->setRootEnabled(currentRoot().has_value());
    rebuildHeader();
    rebuildBody();
}

// With no parent given, the caller owns the returned widget. It builds itself once it is put in
// place, and so takes the presentation of that place.
QWidget* makeAyahActionsPane(std::shared_ptr<MushafAyahActions> actions, QWidget* parent) {
    return new AyahActionsBottomSheet(std::move(actions), parent);
}

}  // namespace app
