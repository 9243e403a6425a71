/*
 * Shows one note with its verse or root and lets the user edit, save, revert or delete it in
 * place. The constructor builds everything; afterwards setNote brings in newer content for the
 * same note. Each edit is reported through textChanged and then refreshActions sets the buttons
 * from two facts: whether the text differs from note_, and whether a save is running. Saving,
 * deleting and opening are left to the owner's callbacks, and the pane learns the saved content
 * only when the owner calls setNote.
 */
#include "app/presentation/notes/widgets/note_detail_pane.h"

#include "app/infrastructure/layout/physical_keys.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/progress_ring.widget.h"
#include "app/infrastructure/widgets/role_surface.widget.h"
#include "app/presentation/notes/notes.layout.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "app/presentation/shared/root_glance.h"
#include "app/presentation/shared/ayah_spans.h"
#include "platform/async/detach.h"
#include "platform/views/svg_icon.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

// The pane.
constexpr int kPadding = 24;
constexpr int kBottomExtra = 32;
constexpr double kMaxWidth = 720;
// The header.
constexpr int kOpenButtonHeight = 40;
constexpr int kSubjectGap = 20;
// The subject box of a Quran note.
constexpr int kSubjectRadius = 12;
constexpr int kSubjectPadding = 16;
constexpr double kVerseFontSize = 24;
// The editor.
constexpr int kLabelGap = 28;
constexpr int kLabelToEditor = 8;
constexpr double kEditorLineHeight = 1.7;
constexpr int kEditorMinLines = 5;
constexpr int kEditorMaxLines = 14;
constexpr int kActionsGap = 12;
constexpr int kRingSize = 18;

QString storedText(const NoteModel& n) { return n.text(); }

}  // namespace

// initialText may differ from the note's own text when the owner kept a draft; the pane then
// starts out dirty.
NoteDetailPane::NoteDetailPane(NoteModel note, QString initialText, NoteDetailCallbacks callbacks, QWidget* parent)
    : QWidget(parent), note_(std::move(note)), callbacks_(std::move(callbacks)) {
    setObjectName(QStringLiteral("noteDetailPane"));
    const bool quran = note_.type == EntryType::QURAN;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = plainScrollArea(nullptr, {.horizontal = Qt::ScrollBarAsNeeded});
    outer->addWidget(scroll);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* col = cardColumn(body, {0, 0, 0, 0}, 0);

    // 1. The header.
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    if (quran) {
        titles->addWidget(textLabel(noteSurahName(note_.content.surah), appTextTheme().titleLarge.withWeight(700), TextTone::onSurface));
        titles->addWidget(textLabel(QStringLiteral("الآية ") + AppUtils::toArabicNumbers(note_.content.aya.value_or(0)),
                                    appTextTheme().bodyMedium, TextTone::onSurfaceVariant));
    } else {
        const QString root = note_.content.root.value_or(QString());
        titles->addWidget(textLabel(root.isEmpty() ? QStringLiteral("جذر") : root, appTextTheme().headlineSmall.withWeight(700),
                                    TextTone::onSurface));
    }
    header->addLayout(titles, 1);
    open_ = new QPushButton(quran ? QStringLiteral("فتح في المصحف") : QStringLiteral("فتح الجذر"));
    open_->setObjectName(QStringLiteral("noteOpen"));
    open_->setProperty("variant", "outlined");
    open_->setProperty("size", "compact");
    const QString openIcon = quran ? QStringLiteral("book-open") : QStringLiteral("external-link");
    // The colour is baked into the pixmap, so the icon is drawn again at each theme change; the
    // direct call below makes the first one.
    const auto tintOpen = [this, openIcon] {
        open_->setIcon(QIcon(platform::SvgIcon::pixmap(appIconPath(openIcon), AppTheme::of(this).colorScheme.primary, QSize(18, 18))));
    };
    tintOpen();
    onThemeChanged(open_, tintOpen);
    connect(open_, &QPushButton::clicked, this, [this] {
        if (callbacks_.open) callbacks_.open();
    });
    header->addWidget(open_, 0, Qt::AlignTop);
    col->addLayout(header);

    // 2. The subject.
    if (quran) {
        col->addSpacing(kSubjectGap);
        auto* box = new RoleSurface(
            {.radius = kSubjectRadius, .fill = [](const ThemeData& t) { return t.colorScheme.secondaryContainer; }});
        box->setObjectName(QStringLiteral("noteSubject"));
        auto* bl = new QVBoxLayout(box);
        bl->setContentsMargins(kSubjectPadding, kSubjectPadding, kSubjectPadding, kSubjectPadding);
        if (note_.content.ayah) {
            auto* verse = new AyahTextView;
            const QuranAyah ayah = *note_.content.ayah;
            // The spans are built with the box as context, so they are built again when the theme
            // changes. The verse is captured by value, as this closure outlives the constructor.
            const auto apply = [verse, ayah, box] {
                AyahSpansOptions o;
                o.context = box;
                verse->setSpans(buildAyahSpans(ayah, kVerseFontSize, o), Qt::AlignCenter);
            };
            apply();
            onThemeChanged(box, apply);
            bl->addWidget(verse);
        } else {
            bl->addWidget(textLabel(QStringLiteral("آية ") + AppUtils::toArabicNumbers(note_.content.aya.value_or(0)),
                                    appTextTheme().bodyLarge, TextTone::onSurface));
        }
        col->addWidget(box);
    } else if (const QString root = note_.content.root.value_or(QString()).trimmed(); !root.isEmpty()) {
        // A root note: the root at a glance (its meaning and count).
        col->addSpacing(kSubjectGap);
        auto* glance = new RootGlance(RootGlance::Options{.root = root});
        glance->setObjectName(QStringLiteral("noteRootGlance"));
        col->addWidget(glance);
    }

    // 3. The label and 4. the editor.
    col->addSpacing(kLabelGap);
    col->addWidget(textLabel(QStringLiteral("ملاحظتك"), appTextTheme().titleSmall.withWeight(700), TextTone::onSurface));
    col->addSpacing(kLabelToEditor);
    editor_ = new QPlainTextEdit;
    editor_->setObjectName(QStringLiteral("noteDetailEditor"));
    editor_->setPlaceholderText(QStringLiteral("اكتب ملاحظتك هنا"));
    // Filled before textChanged is connected: the first text must not be reported as an edit, and
    // refreshActions needs the buttons, which do not exist yet.
    editor_->setPlainText(initialText);
    // Between 5 and 14 lines high, plus 20. With a font size of 16 a line is 27.2, so the editor
    // is at least 136 + 20 = 156 and at most 380 + 20 = 400; longer text scrolls inside it.
    const double line = appTextTheme().bodyLarge.size * kEditorLineHeight;
    editor_->setMinimumHeight(int(line * kEditorMinLines) + 20);
    editor_->setMaximumHeight(int(line * kEditorMaxLines) + 20);
    editor_->installEventFilter(this);
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        if (callbacks_.textChanged) callbacks_.textChanged(editor_->toPlainText());
        refreshActions();
    });
    col->addWidget(editor_);

    // 5. The actions.
    col->addSpacing(kActionsGap);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    save_ = new QPushButton(QStringLiteral("حفظ"));
    save_->setObjectName(QStringLiteral("noteDetailSave"));
    save_->setProperty("size", "compact");
    // Keeps the button from shrinking when its label gives way to the ring during a save.
    save_->setMinimumWidth(110);
    if (quran) save_->setProperty("accent", "success");
    // A child of the button but in no layout, so refreshActions centres it by hand.
    ring_ = new ProgressRing(kRingSize, 2, [](const ThemeData&) { return QColor(Qt::white); }, save_);
    ring_->hide();
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    revert_ = new QPushButton(QStringLiteral("تراجع"));
    revert_->setObjectName(QStringLiteral("noteDetailRevert"));
    revert_->setProperty("variant", "text");
    revert_->setProperty("tone", "plain");
    connect(revert_, &QPushButton::clicked, this, [this] { revert(); });
    delete_ = new QPushButton(QStringLiteral("حذف"));
    delete_->setObjectName(QStringLiteral("noteDetailDelete"));
    delete_->setProperty("variant", "text");
    delete_->setProperty("tone", "danger");
    const auto tintDelete = [this] {
        delete_->setIcon(QIcon(platform::SvgIcon::pixmap(appIconPath(QStringLiteral("trash-2")), AppTheme::of(this).colorScheme.error,
                                                         QSize(18, 18))));
    };
    tintDelete();
    onThemeChanged(delete_, tintDelete);
    connect(delete_, &QPushButton::clicked, this, [this] {
        if (callbacks_.remove) callbacks_.remove();
    });
    actions->addWidget(save_);
    actions->addWidget(revert_);
    actions->addStretch(1);
    actions->addWidget(delete_);
    col->addLayout(actions);
    col->addStretch(1);

    auto* limiter = new WidthLimiter(body, kMaxWidth);
    auto* padded = new QWidget;
    padded->setAutoFillBackground(false);
    auto* pl = new QVBoxLayout(padded);
    pl->setContentsMargins(kPadding, kPadding, kPadding, kPadding + kBottomExtra);
    pl->addWidget(limiter);
    scroll->setWidget(padded);
    // Last, once every button and the ring exist.
    refreshActions();
}

// Both sides are trimmed, so added blank space alone is no change: "abc" followed by a line break
// equals a stored "abc".
bool NoteDetailPane::isDirty() const { return editor_->toPlainText().trimmed() != storedText(note_).trimmed(); }

// Must run after any change to the text, note_ or saving_. Save is enabled only for a changed text
// with no save running; Revert is hidden otherwise. The ring is centred here, from the button's
// size at that moment.
void NoteDetailPane::refreshActions() {
    const bool dirty = isDirty();
    save_->setEnabled(dirty && !saving_);
    save_->setText(saving_ ? QString() : QStringLiteral("حفظ"));
    ring_->setVisible(saving_);
    if (saving_) ring_->move((save_->width() - ring_->width()) / 2, (save_->height() - ring_->height()) / 2);
    revert_->setVisible(dirty && !saving_);
}

// Reached from the button and from the keyboard, so it repeats the checks a disabled button would
// make; saving_ keeps a second save from starting. The text is taken now, and what is typed during
// the wait counts as a new change.
void NoteDetailPane::save() {
    if (!isDirty() || saving_ || !callbacks_.save) return;
    saving_ = true;
    refreshActions();
    QPointer<NoteDetailPane> self(this);
    // The callback is copied into the coroutine's frame, because the task it returns may still
    // read its captures after a wait, when the pane and callbacks_ can be gone. The pane is held
    // weakly for the same reason.
    auto run = [](QPointer<NoteDetailPane> self, std::function<QCoro::Task<bool>(QString)> save, QString text) -> QCoro::Task<> {
        auto saving = save(text);
        // The result is not read: after a failed save note_ is unchanged, so the text is still
        // dirty and Save becomes available again.
        co_await std::move(saving);
        if (!self) co_return;
        self->saving_ = false;
        self->refreshActions();
    };
    platform::detach(run(self, callbacks_.save, editor_->toPlainText()));
}

// Setting the text fires textChanged, so the owner's draft becomes the stored text as well.
void NoteDetailPane::revert() {
    editor_->setPlainText(storedText(note_));
    refreshActions();
}

// Takes newer content without losing typing. Stored "a", editor "a", new "b": the editor shows
// "b". With "ax" typed it keeps "ax", now compared with "b". After a save of "ax" the new note
// equals the editor, so the pane is no longer dirty.
void NoteDetailPane::setNote(const NoteModel& note) {
    const QString previous = storedText(note_);
    // Worked out before note_ is replaced, since it asks whether the user had changed the old
    // text.
    const bool untouched = editor_->toPlainText().trimmed() == previous.trimmed();
    note_ = note;
    if (storedText(note).trimmed() != previous.trimmed() && untouched) {
        // Without the block, textChanged would report the stored text to the owner as a draft. The
        // signal also runs refreshActions, hence the call at the end.
        QSignalBlocker block(editor_);
        editor_->setPlainText(storedText(note));
    }
    refreshActions();
}

// Catches Ctrl or Meta with S before the editor handles it. The key is consumed even when save
// finds nothing to do, and other events go on to the editor.
bool NoteDetailPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool chord = key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
        // By the key's place, whatever the layout types there.
        if (chord && isPhysicalKey(*key, PhysicalKey::s)) {
            save();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace app
