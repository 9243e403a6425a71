#pragma once
// The add and edit sheets of a note: the title, the root or the verse it belongs to, the text
// field and the save row; the edit sheet also offers deleting. Saving keeps the sheet open and
// busy until the service has answered, so that a refusal loses none of the typed text.

#include "app/infrastructure/widgets/confirm.dialog.h"
#include "app/data/models/note.model.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace app {

class NotesController;

struct NoteSheetSpec {
    EntryType type = EntryType::ROOT;
    std::optional<NoteModel> note;  // set for the edit sheet
    std::optional<QString> root;
    std::optional<int> surah;
    std::optional<int> aya;
    bool review = false;
};

class NoteSheet : public QWidget {
    Q_OBJECT
public:
    NoteSheet(NotesController* controller, NoteSheetSpec spec, QWidget* parent = nullptr);

    bool isEdit() const { return spec_.note.has_value(); }
    bool isSaving() const { return saving_; }
    QPlainTextEdit* editor() const { return editor_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* deleteButton() const { return delete_; }

    void save();
    void askDelete();

protected:
    bool event(QEvent* e) override;

private:
    void setSaving(bool saving);
    void close();

    QPointer<NotesController> controller_;
    NoteSheetSpec spec_;
    QPlainTextEdit* editor_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* delete_ = nullptr;
    QWidget* grabber_ = nullptr;
    bool saving_ = false;
};

// The short preview of a note's verse: "﴿ " the first words " ﴾" and the number.
class NoteVersePreview : public QWidget {
    Q_OBJECT
public:
    explicit NoteVersePreview(const QuranAyah& ayah, QWidget* parent = nullptr);
};

}  // namespace app
