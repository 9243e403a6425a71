#pragma once
// The tools board of wide windows with a signed-in user: the four sections side by side in one
// stack, each built the first time it is shown while the tools tab is current and kept from then
// on (with its scroll positions); only the shown one runs its animations. Its keyboard wrapper
// cycles the sections with Ctrl (or Meta) and Tab, Shift+Tab, Page Down or Page Up.

#include "app/infrastructure/deep_links/deep_link_target.h"
#include "app/presentation/progress/progress.tab.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QKeyEvent;

namespace app {

class ToolsSectionStack : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(ToolsSection section, QWidget* parent)>;
    explicit ToolsSectionStack(Builder builder, QWidget* parent = nullptr);

    // Shows the section; builds it first when it was never shown and the tab is active.
    void show(ToolsSection section, bool active);
    ToolsSection section() const { return section_; }
    const QList<ToolsSection>& visitedSections() const { return visited_; }
    // The built body of a section, or null while it was never shown.
    QWidget* body(ToolsSection section) const;
    // The child in the shown section's place: its body, or an empty box.
    QWidget* shownChild() const;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    Builder builder_;
    ToolsSection section_ = ToolsSection::progress;
    QList<ToolsSection> visited_;
    std::array<QPointer<QWidget>, 4> slots_;
};

// The body of a section inside the board (the challenges hub in the games' dark theme).
QWidget* toolsSectionBody(ToolsSection section, const ToolTourKeys& keys, double topInset, QWidget* parent);

class ToolsBoard : public QWidget {
    Q_OBJECT
public:
    ToolsBoard(double topInset, ToolTourKeys keys, QWidget* parent = nullptr);
    ~ToolsBoard() override;

    ToolsSectionStack* stack() const { return stack_; }
    double topInset() const { return topInset_; }
    // The builder of the bodies; the section bodies by default (tests count the builds).
    static ToolsSectionStack::Builder& bodyBuilderOverride();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void sync();
    double topInset_;
    ToolTourKeys keys_;
    ToolsSectionStack* stack_;
};

// Around the board (and the app bar over it): the section chords, and the focus that a pointer
// over the tab claims while the focus is idle and gives back when it leaves.
class ToolsBoardShortcuts : public QWidget {
    Q_OBJECT
public:
    explicit ToolsBoardShortcuts(QWidget* child, QWidget* parent = nullptr);
    ~ToolsBoardShortcuts() override;

    QWidget* child() const { return child_; }
    // Hands the child back (unparented) before the wrapper goes.
    QWidget* releaseChild();
    // The step a key asks for: +1 or -1, none for keys that are not the board's chords.
    static std::optional<int> stepFor(const QKeyEvent& event);
    // Runs the chord when it is one and no text is being edited; whether it was handled.
    bool handleKey(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    bool owns(QObject* receiver) const;
    void claim();
    QPointer<QWidget> child_;
};

}  // namespace app
