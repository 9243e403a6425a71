#pragma once
// The reader's keyboard. MushafShortcuts wraps the whole reader: it holds the reader's focus
// (taking it back whenever the focus falls to nothing or to the reader's own screen while the
// reader's route is on top) and turns keys into reader intents: arrows turn pages (left is
// forward, the mushaf reads right to left), Page Up/Down scroll a screen, Home/End go to the
// current surah's start or end, Ctrl+F opens the search and Escape closes the drawer, the search
// or the study pane. MushafPanel wraps a docked column: while the focus is inside it the page
// keys leave it alone, and Home/End scroll its list to an end.

#include "platform/views/focus_watch.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

namespace platform {
class TweenRunner;
}

namespace app {

class MushafController;
class MushafSearchController;
class MushafSelectionController;

struct MushafTurnPageIntent {
    bool forward = true;
};
struct MushafScreenfulIntent {
    bool forward = true;
};
struct MushafSurahEdgeIntent {
    bool start = true;
};
struct MushafSearchIntent {};

// The reader screen's drawer and route, as the keys need them.
struct MushafShortcutsScaffold {
    std::function<bool()> drawerOpen;
    std::function<void()> closeDrawer;
    // Whether the reader's route is the topmost one (the focus is never pulled back under another).
    std::function<bool()> routeIsCurrent;
};

class MushafShortcuts : public QWidget {
    Q_OBJECT
public:
    MushafShortcuts(QWidget* content, MushafShortcutsScaffold scaffold = {}, QWidget* parent = nullptr);
    ~MushafShortcuts() override;

    // Navigation allowed: no text being edited, the search closed, no docked panel holding the focus.
    bool canNavigate();
    bool canDismiss();
    // The intents, as the key map raises them.
    void invoke(MushafTurnPageIntent intent);
    void invoke(MushafScreenfulIntent intent);
    void invoke(MushafSurahEdgeIntent intent);
    void invoke(MushafSearchIntent intent);
    // Escape: the drawer, else the search, else the study pane; false when nothing was open.
    bool dismiss();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void reclaimFocus();
    MushafController* mushaf();
    MushafSearchController* search();
    MushafSelectionController* selection();

    MushafShortcutsScaffold scaffold_;
    MushafController* mushaf_ = nullptr;
    MushafSearchController* search_ = nullptr;
    MushafSelectionController* selection_ = nullptr;
    platform::FocusWatch focusWatch_;
};

class MushafPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kEdgeScrollMs = 240;

    explicit MushafPanel(QWidget* content, QWidget* parent = nullptr);
    ~MushafPanel() override;

    // The focus is on a panel or inside one.
    static bool holdsFocus();
    static int count() { return int(nodes().size()); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    static QSet<MushafPanel*>& nodes();
    void toEdge(bool toStart);
    platform::TweenRunner* tween_ = nullptr;
};

}  // namespace app
