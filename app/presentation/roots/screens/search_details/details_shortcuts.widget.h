#pragma once
// The root page's keyboard: one layer over the whole page body that turns the keys no control
// of the page used into the page's actions (the definition size with Ctrl and the physical
// "=", "-", "0" keys whatever the layout types there, the list with Alt and the vertical arrows,
// the surah focus with the brackets, the active pane with the page keys, Escape for the open
// study surface). Its own focus node takes the keyboard whenever nothing else holds it, so the
// keys work without a click first; it never takes the focus from a field, and while text is
// edited it does nothing at all.

#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace app {

// Keyboard scroll requests of the active pane.
enum class DetailsScroll { pageUp, pageDown, top, bottom };

class DetailsShortcuts : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(int)> zoom;                 // +1, -1, 0 (reset)
        std::function<void(DetailsScroll)> pageScroll;  // two panes only
        std::function<void(int)> surahStep;            // roomy layouts only
        std::function<void(int)> listStep;             // opened from a list only
        QPointer<QWidget> listFocus;                   // the list column, when shown
        std::function<bool()> escape;                  // true when it closed something
        std::function<void(QWidget*)> onPointerDown;   // every press inside the page, not taken
    };

    // Becomes a child of the body and watches it; the body's own children stay as they are.
    DetailsShortcuts(QWidget* body, Actions actions);
    ~DetailsShortcuts() override;

    void setActions(Actions actions) { a_ = std::move(actions); }
    const Actions& actions() const { return a_; }
    // The layer's focus node (skipped by Tab).
    QWidget* node() { return this; }

    // Whether the event was handled; a handled key goes no further.
    bool onKey(const QKeyEvent& event);
    // -1, +1, 0 for the zoom keys, none for any other key.
    static std::optional<int> zoomStepOf(const QKeyEvent& event);

    void claimIdleFocus();
    void releaseIdleFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool stepList(const QKeyEvent& event);
    QPointer<QWidget> body_;
    Actions a_;
};

}  // namespace app
