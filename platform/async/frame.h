#pragma once
// Scheduling relative to the Qt event loop: "end of this turn" and "after the next frame".

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>

namespace platform {

// Runs fn once the current event-loop turn has finished.
void endOfTurn(std::function<void()> fn);
void endOfTurn(QObject* context, std::function<void()> fn);

// Runs fn after the frame that follows: pending paints of this turn are processed first.
void afterNextFrame(std::function<void()> fn);
void afterNextFrame(QObject* context, std::function<void()> fn);

// co_await nextFrame(); resumes after the next frame.
QCoro::Task<> nextFrame();
// co_await yieldTurn(); resumes in a later turn of the event loop.
QCoro::Task<> yieldTurn();

// Start-up: work the first frame does not need (requests, their TLS set-up) waits for it. The app
// holds the gate while it builds its first screen and releases it once that is painted; where
// nobody holds it (tests, tools) nothing waits.
void holdUntilFirstFrame();
void releaseFirstFrame();
bool firstFrameHeld();
// co_await afterFirstFrame(); resumes at once unless the gate is held.
QCoro::Task<> afterFirstFrame();

}  // namespace platform
