#pragma once
// The notes screen of route "/notes": the user's Quran notes and root notes in two tabs. On
// narrow windows each card opens its verse or root and editing happens in the edit sheet; from
// 840 the list stands beside a detail pane where the chosen note is read and edited in place.
// The route's "initial_tab" argument "roots" opens the roots tab.

#include "app/data/models/note.model.h"
#include "app/presentation/notes/notes.layout.h"
#include "app/presentation/notes/widgets/note_detail_pane.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace app {

class NotesController;
class NotesTabBar;

class NotesScreen : public QWidget {
    Q_OBJECT
public:
    explicit NotesScreen(QWidget* parent = nullptr);
    ~NotesScreen() override;

    // 0 Quran notes, 1 root notes.
    int currentTab() const { return tab_; }
    void setCurrentTab(int tab);
    bool isWide() const { return layout_.isWide(); }
    EntryType currentKind() const { return tab_ == 1 ? EntryType::ROOT : EntryType::QURAN; }
    // The note the current tab shows as selected (wide layout), if any.
    std::optional<NoteModel> selectedNote() const;
    NoteDetailPane* detailPane() const { return pane_; }
    const QHash<qint64, QString>& unsavedTexts() const { return unsaved_; }

    // The card actions, as the cards run them.
    void select(EntryType kind, const NoteModel& note, int index);
    void editNote(EntryType kind, const NoteModel& note, int index);
    void deleteNote(NoteModel note);
    void openNote(const NoteModel& note);

    static constexpr const char kRouteName[] = "/notes";

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void rebuildBody();
    void rebuildLists();
    void rebuildDetail();
    QWidget* buildList(EntryType kind);
    const QList<NoteModel>& notesOf(EntryType kind) const;

    NotesController* controller_ = nullptr;
    int tab_ = 0;
    NotesLayout layout_;
    bool built_ = false;
    QHash<int, std::optional<qint64>> selectedIds_;
    QHash<int, int> selectedIndexes_;
    QHash<qint64, QString> unsaved_;
    QVBoxLayout* bodyHost_ = nullptr;
    QPointer<QWidget> body_;
    NotesTabBar* tabBar_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* detailHost_ = nullptr;
    QPointer<NoteDetailPane> pane_;
    std::optional<std::pair<int, qint64>> paneKey_;
    QObject* listWatch_ = nullptr;
};

}  // namespace app
