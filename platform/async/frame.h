#pragma once
// Scheduling relative to the Qt event loop: "end of this turn" and "after the next frame".

#include <QObject>
#include <QPointer>

class QWidget;

#include <QCoro/QCoroTask>

#include <functional>

namespace platform {

// Runs fn once the current event-loop turn has finished.
void endOfTurn(std::function<void()> fn);
void endOfTurn(QObject* context, std::function<void()> fn);

// Runs fn after the frame that follows: pending paints of this turn are processed first. While
// the start holds its first frame (below), after that frame and the start's own work on it.
void afterNextFrame(std::function<void()> fn);
void afterNextFrame(QObject* context, std::function<void()> fn);

// Runs fn just after widget's first paint on screen (a paint into a recording or an image does
// not count), or once widget is gone, or after fallbackMs if no such paint comes (a window that is
// never exposed). Without a widget, after the next frame.
void afterPaintedOnScreen(QWidget* widget, std::function<void()> fn, int fallbackMs);

// co_await nextFrame(); resumes after the next frame.
QCoro::Task<> nextFrame();
// co_await yieldTurn(); resumes in a later turn of the event loop.
QCoro::Task<> yieldTurn();

// Start-up: work the first frame does not need (requests, their TLS set-up, what waits for the
// next frame) waits for it. The app holds the gate while it builds its first screen and releases
// it once that is on screen; where nobody holds it (tests, tools) nothing waits.
void holdUntilFirstFrame();
void releaseFirstFrame();
bool firstFrameHeld();
// co_await afterFirstFrame(); resumes at once unless the gate is held.
QCoro::Task<> afterFirstFrame();

}  // namespace platform
