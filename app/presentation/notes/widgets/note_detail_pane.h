#pragma once
// The wide layout's pane of one note: what it is about, the editor with save, revert and delete.
// The screen keeps the unsaved text of every note, so that it survives choosing another note.

#include "app/data/models/note.model.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace app {

class ProgressRing;

struct NoteDetailCallbacks {
    std::function<void(const QString&)> textChanged;
    std::function<QCoro::Task<bool>(QString)> save;
    std::function<void()> remove;
    std::function<void()> open;
};

class NoteDetailPane : public QWidget {
    Q_OBJECT
public:
    NoteDetailPane(NoteModel note, QString initialText, NoteDetailCallbacks callbacks, QWidget* parent = nullptr);

    const NoteModel& note() const { return note_; }
    QPlainTextEdit* editor() const { return editor_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* revertButton() const { return revert_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* openButton() const { return open_; }
    bool isDirty() const;
    bool isSaving() const { return saving_; }

    void save();
    void revert();
    // The list entry of this note was replaced (after a save): the editor takes the new stored
    // text unless the user has edited it away from the previous one.
    void setNote(const NoteModel& note);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshActions();

    NoteModel note_;
    NoteDetailCallbacks callbacks_;
    QPlainTextEdit* editor_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* revert_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* open_ = nullptr;
    ProgressRing* ring_ = nullptr;
    bool saving_ = false;
};

}  // namespace app
