#pragma once
// The cards of the notes lists: a root note card and a Quran note card, each with its menu of
// edit and delete, drawn selected in the wide layout.

#include "app/data/models/note.model.h"
#include "app/infrastructure/widgets/clamped_text.widget.h"

#include <QFrame>

#include <functional>

namespace app {

struct NoteCardActions {
    std::function<void()> tap, edit, remove;
};

class NoteCard : public QFrame {
    Q_OBJECT
public:
    NoteCard(const NoteModel& note, bool selected, NoteCardActions actions, QWidget* parent = nullptr);
    const NoteModel& note() const { return note_; }
    bool isSelected() const { return selected_; }
    // The menu's two entries, as the menu runs them.
    void runEdit() { if (actions_.edit) actions_.edit(); }
    void runDelete() { if (actions_.remove) actions_.remove(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QWidget* menuButton();
    void buildRoot();
    void buildQuran();

    NoteModel note_;
    bool selected_;
    NoteCardActions actions_;
};

}  // namespace app
