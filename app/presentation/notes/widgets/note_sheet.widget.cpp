/*
 * Builds the form for adding or editing a note and runs its save and delete as detached
 * coroutines. The constructor picks the edit or the add layout by whether the spec holds a note,
 * then fills the editor from the controller's noteText, so that text has to be in place before the
 * sheet is created. Typing is written back to noteText. Save and delete can outlive the widget, so
 * they work on copies and on QPointers that are tested after the waits.
 */
#include "app/presentation/notes/widgets/note_sheet.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/notes/controllers/notes.controller.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "app/presentation/shared/ayah_spans.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

// The sheet.
constexpr int kNotePadding = 16;
constexpr int kGrabberGap = 8;
constexpr int kTitleGap = 16;
constexpr int kRootGap = 16;
constexpr int kEditSubjectGap = 32;
constexpr int kFieldGap = 20;
// Height of the editor in text lines; the constructor turns it into pixels with the editor's own
// font.
constexpr int kFieldLines = 3;
constexpr int kButtonGap = 12;
// The verse preview.
constexpr double kPreviewFontSize = 20;
constexpr int kPreviewWords = 4;
constexpr double kPreviewNumberSize = 26;

const QColor kDanger = QColor(0xFFE53935);

// Without a variant the property stays unset, as for the save button; the cancel button passes
// "outlined".
QPushButton* button(const QString& label, const char* variant = nullptr) {
    auto* b = new QPushButton(label);
    b->setProperty("size", "compact");
    if (variant) b->setProperty("variant", variant);
    return b;
}

}  // namespace

NoteVersePreview::NoteVersePreview(const QuranAyah& ayah, QWidget* parent) : QWidget(parent) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto* view = new AyahTextView;
    l->addWidget(view);
    // The verse is captured by value because the lambda is kept for theme changes and runs long
    // after the constructor's reference has gone.
    const auto apply = [this, view, ayah] {
        AyahSpansOptions o;
        o.context = this;
        o.textColor = AppTheme::of(this).colorScheme.onSurfaceVariant;
        o.maxWords = kPreviewWords;
        o.numberFontSize = kPreviewNumberSize;
        view->setSpans(buildAyahSpans(ayah, kPreviewFontSize, o), Qt::AlignLeading);
    };
    apply();
    // The text colour is fixed inside the spans, so a new theme needs them built again, not just a
    // repaint.
    onThemeChanged(this, apply);
}

// The spec is moved into spec_ in the initializer list, so the body must read spec_ and not the
// emptied parameter. isEdit() depends on it too.
NoteSheet::NoteSheet(NotesController* controller, NoteSheetSpec spec, QWidget* parent)
    : QWidget(parent), controller_(controller), spec_(std::move(spec)) {
    setObjectName(QStringLiteral("noteSheet"));
    auto* col = cardColumn(this, {kNotePadding, kNotePadding, kNotePadding, kNotePadding}, 0);
    // The grabber of a bottom sheet follows the presentation, which is known once shown.
    if (!isEdit()) {
        // Only the add sheet gets a grabber; in the edit sheet grabber_ stays null, which event()
        // tests.
        auto* grabber = new SheetGrabber;
        grabber->setObjectName(QStringLiteral("noteGrabber"));
        col->addWidget(grabber, 0, Qt::AlignHCenter);
        col->addSpacing(kGrabberGap);
        grabber_ = grabber;
    }
    const bool quran = spec_.type == EntryType::QURAN;
    const TextStyle titleStyle = appTextTheme().titleMedium.withWeight(700);
    if (isEdit()) {
        auto* row = new QHBoxLayout;
        row->addWidget(textLabel(QStringLiteral("تعديل الملاحظة"), titleStyle, TextTone::onSurface), 1);
        delete_ = nullptr;
        auto* trash = new IconButton(QStringLiteral("trash-2"), 22, 40, [](const ThemeData&) { return kDanger; });
        trash->setObjectName(QStringLiteral("noteDelete"));
        trash->setToolTip(QStringLiteral("حذف"));
        connect(trash, &QAbstractButton::clicked, this, [this] { askDelete(); });
        row->addWidget(trash);
        col->addLayout(row);
        col->addSpacing(kTitleGap);
        const NoteModel& note = *spec_.note;
        if (!quran) {
            // A note without a root still gets the line, with nothing after the label. A verse
            // note without its verse gets no preview at all, only the spacing below.
            col->addWidget(textLabel(QStringLiteral("الجذر : ") + note.content.root.value_or(QString()), appTextTheme().bodyLarge,
                                     TextTone::onSurface));
        } else if (note.content.ayah) {
            col->addWidget(new NoteVersePreview(*note.content.ayah));
        }
        col->addSpacing(kEditSubjectGap);
    } else {
        col->addWidget(textLabel(quran ? QStringLiteral("إضافة ملاحظة") : QStringLiteral("إضافة ملاحظة للجذر"), titleStyle,
                                 TextTone::onSurface));
        col->addSpacing(kTitleGap);
        if (!quran && spec_.root) {
            col->addWidget(textLabel(QStringLiteral("الجذر : ") + *spec_.root, appTextTheme().bodyLarge, TextTone::onSurface));
            col->addSpacing(kRootGap);
        }
    }
    auto* label = textLabel(QStringLiteral("الملاحظة"), appTextTheme().labelLarge, TextTone::onSurfaceVariant);
    col->addWidget(label);
    col->addSpacing(4);
    editor_ = new QPlainTextEdit;
    editor_->setObjectName(QStringLiteral("noteEditor"));
    editor_->setPlaceholderText(QStringLiteral("الملاحظة"));
    // The text is set before textChanged is connected, so filling the editor does not write back
    // into noteText. In the edit sheet too the text comes from noteText and not from the note in
    // the spec.
    if (controller_) editor_->setPlainText(controller_->noteText.peek());
    const QFontMetrics fm(editor_->font());
    // Fixed height of three lines plus 24 pixels: a line spacing of 20 gives 3 * 20 + 24 = 84.
    // Longer text scrolls inside the field.
    editor_->setFixedHeight(fm.lineSpacing() * kFieldLines + 24);
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        if (controller_) controller_->noteText = editor_->toPlainText();
    });
    col->addWidget(editor_);
    col->addSpacing(kFieldGap);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(kButtonGap);
    cancel_ = button(QStringLiteral("إلغاء"), "outlined");
    save_ = button(QStringLiteral("حفظ"));
    save_->setObjectName(QStringLiteral("noteSave"));
    if (quran) save_->setProperty("accent", "success");
    actions->addWidget(cancel_, 1);
    actions->addWidget(save_, 1);
    col->addLayout(actions);
    connect(cancel_, &QPushButton::clicked, this, [this] { close(); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    setMinimumWidth(320);
}

// The constructor is too early to ask for the presentation, so it is looked up at each show event.
// The event still goes on to QWidget.
bool NoteSheet::event(QEvent* e) {
    if (e->type() == QEvent::Show && grabber_)
        grabber_->setVisible(AppSheetScope::of(this) == AppSheetPresentation::bottom);
    return QWidget::event(e);
}

// The editor is read-only during a save, so what it shows stays equal to the text that was sent.
// Cancel remains enabled, which is why the sheet can disappear before the answer comes.
void NoteSheet::setSaving(bool saving) {
    saving_ = saving;
    save_->setEnabled(!saving);
    save_->setText(saving ? QStringLiteral("جارٍ الحفظ…") : QStringLiteral("حفظ"));
    editor_->setReadOnly(saving);
}

// Hides QWidget::close(). The enclosing sheet is tried first; when that reports false, the
// navigator closes the route that holds this widget, and without a navigator nothing happens.
void NoteSheet::close() {
    if (!closeAppSheet(this)) {
        if (auto* nav = platform::Nav::tryInstance()) nav->closeRouteOf(this);
    }
}

// Does nothing while a save is running, so a second call cannot store the note twice.
void NoteSheet::save() {
    if (saving_ || !controller_) return;
    setSaving(true);
    QPointer<NoteSheet> self(this);
    QPointer<NotesController> controller = controller_;
    const QString text = editor_->toPlainText();
    // The lambda captures nothing on purpose: its arguments are copied into the coroutine's frame,
    // while captures would die with the local lambda object when save() returns.
    auto run = [](QPointer<NoteSheet> self, QPointer<NotesController> c, NoteSheetSpec spec, QString text) -> QCoro::Task<> {
        bool stored = false;
        if (spec.note) {
            auto update = c->updateNoteContent(*spec.note, text, spec.type);
            stored = co_await std::move(update);
        } else {
            auto create = c->saveNewNote(spec.type, text, spec.root, spec.surah, spec.aya);
            stored = co_await std::move(create);
        }
        // If the sheet was closed during the wait, nothing more is done, and noteText keeps its
        // value.
        if (!self) co_return;
        self->setSaving(false);
        if (!stored) co_return;  // the sheet stays with the text
        // Cleared only after a successful store, so that the next sheet, which starts from
        // noteText, does not open with this text.
        if (c) c->noteText = QString();
        self->close();
    };
    platform::detach(run(self, controller, spec_, text));
}

void NoteSheet::askDelete() {
    if (!spec_.note || !controller_) return;
    QPointer<NoteSheet> self(this);
    QPointer<NotesController> controller = controller_;
    // The note is passed by value because the sheet and its spec may be gone by the time it is
    // deleted.
    auto run = [](QPointer<NoteSheet> self, QPointer<NotesController> c, NoteModel note) -> QCoro::Task<> {
        ConfirmDialogSpec spec;
        spec.text = QStringLiteral("هل انت متأكد من الحذف ؟");
        spec.confirmLabel = QStringLiteral("تاكيد");
        spec.warning = true;
        auto ask = confirmDialog(spec);
        const bool yes = co_await std::move(ask);
        if (!yes) co_return;
        // The sheet closes before the deletion starts and does not wait for its result. From here
        // on the coroutine needs only the controller and its own copy of the note.
        if (self) self->close();
        if (!c) co_return;
        auto remove = c->deleteNote(note);
        co_await std::move(remove);
    };
    platform::detach(run(self, controller, *spec_.note));
}

}  // namespace app
