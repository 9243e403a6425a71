#pragma once
// The cards of the notes lists: a root note card and a Quran note card, each with its menu of
// edit and delete, drawn selected in the wide layout. Also the text clamped to a few lines that
// both use.

#include "app/data/models/note.model.h"
#include "app/infrastructure/theme/text_style.h"

#include <QFrame>

#include <functional>

namespace app {

class ClampedText : public QWidget {
    Q_OBJECT
public:
    ClampedText(QString text, TextStyle style, int maxLines, QWidget* parent = nullptr);
    QString text() const { return text_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {40, heightForWidth(120)}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    TextStyle style_;
    int maxLines_;
};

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
