#pragma once
// The composer under the thread: a pill-shaped multi-line field (1 to 5 lines, scrolling inside
// beyond), with the send button, or the stop button while a run is going on. Enter sends,
// Shift+Enter breaks the line, and an input method that is composing keeps Enter for itself.

#include "app/infrastructure/widgets/painted_button.widget.h"
#include "platform/views/ticker.h"

#include <QAbstractButton>
#include <QObject>
#include <QWidget>

#include <functional>
#include <optional>

class QPlainTextEdit;

namespace app {

class ChatController;

// A key handler around the composer's field: it takes no focus and sees the keys the field
// lets it see (an event filter on the field).
class SendOnEnter : public QObject {
    Q_OBJECT
public:
    SendOnEnter(QPlainTextEdit* field, std::function<void()> onSend);
    bool isComposing() const { return composing_; }
    // Replaces the selection by a line break, or appends one when there is no valid selection.
    static void insertLineBreak(QPlainTextEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* field_;
    std::function<void()> onSend_;
    bool composing_ = false;
};

// The send or stop circle; the swap between the two shrinks one and grows the other.
class SendStopButton : public PaintedButton {
    Q_OBJECT
public:
    static constexpr int kSize = 40;
    static constexpr qint64 kSwapMs = 200;
    explicit SendStopButton(QWidget* parent = nullptr);
    void setRunning(bool running);
    bool running() const { return running_; }
    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool running_ = false;
    bool shown_ = false;  // the look being drawn (switches at the middle of the swap)
    double scale_ = 1;
    platform::TweenRunner swap_{this};
};

class ChatInputBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinLines = 1;
    static constexpr int kMaxLines = 5;
    explicit ChatInputBar(ChatController* controller, QWidget* parent = nullptr);
    QPlainTextEdit* field() const { return field_; }
    SendStopButton* button() const { return button_; }
    int visibleLines() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void fitHeight();
    ChatController* c_;
    QPlainTextEdit* field_;
    SendStopButton* button_;
};

}  // namespace app
