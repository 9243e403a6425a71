/*
 * Plays short patterns of haptic impacts and keeps the on/off setting. A request is looked up as a
 * list of steps; a single step fires directly, while a longer list runs step by step through
 * timers, guarded by one running flag. Exceptions from the backend and from storage are swallowed,
 * so feedback cannot disturb a game.
 */
#include "app/infrastructure/services/game_haptics.service.h"

#include "app/infrastructure/helpers/storage_provider.h"
#include "platform/time/clock.h"

namespace app {

QList<HapticStep> hapticPattern(GameHaptic haptic) {
    using I = HapticImpact;
    switch (haptic) {
    case GameHaptic::tap: return {{I::selectionClick}};
    case GameHaptic::select: return {{I::light}};
    case GameHaptic::correct: return {{I::medium}};
    // The gap belongs to the step before it: medium, 70 ms of waiting, then light. The last step
    // needs none.
    case GameHaptic::wrong: return {{I::medium, 70}, {I::light}};
    case GameHaptic::hint: return {{I::light}};
    case GameHaptic::turnHandover: return {{I::selectionClick, 90}, {I::medium}};
    case GameHaptic::combo: return {{I::light, 70}, {I::medium}};
    case GameHaptic::roundEnd: return {{I::heavy}};
    case GameHaptic::newBest: return {{I::light, 80}, {I::medium, 80}, {I::heavy}};
    case GameHaptic::warning: return {{I::light}};
    }
    return {};
}

GameHapticsService::GameHapticsService(std::shared_ptr<StorageProvider> storage, std::shared_ptr<HapticBackend> backend,
                                       QObject* parent)
    : QObject(parent), storage_(std::move(storage)), backend_(std::move(backend)) {
    if (!storage_) return;
    try {
        enabled = SettingStore(storage_.get()).get(GameHapticsSettings::enabled);
    } catch (...) {
        // An unreadable setting means the default.
    }
}

void GameHapticsService::fire(HapticImpact impact) {
    try {
        if (backend_) backend_->impact(impact);
    } catch (...) {
        // Haptic failures reach nobody.
    }
}

void GameHapticsService::play(GameHaptic haptic) {
    // The switch is looked at once per pattern, before its first step.
    if (!enabled.peek()) return;
    const QList<HapticStep> steps = hapticPattern(haptic);
    if (steps.size() == 1) {
        fire(steps.first().impact);
        return;
    }
    // Single steps have returned by now, so they neither check nor set the flag and can fire in
    // the middle of a longer pattern.
    if (steps.isEmpty() || running_) return;
    running_ = true;
    runStep(steps, 0);
}

void GameHapticsService::runStep(QList<HapticStep> steps, int index) {
    if (index >= steps.size()) {
        running_ = false;
        return;
    }
    const HapticStep step = steps.at(index);
    fire(step.impact);
    // The flag is released right with the last impact. For newBest the impacts come at about 0, 80
    // and 160 ms, and a new long pattern may start after the third.
    if (index + 1 >= steps.size()) {
        running_ = false;
        return;
    }
    if (step.gapMs <= 0) return runStep(std::move(steps), index + 1);
    platform::Clock::current().singleShot(step.gapMs, this, [this, steps, index] { runStep(steps, index + 1); });
}

void GameHapticsService::setEnabled(bool on) {
    if (enabled.peek() == on) return;
    // Changed before saving, so the choice holds for this run even if storage is absent or throws.
    enabled = on;
    if (!storage_) return;
    try {
        SettingStore(storage_.get()).set(GameHapticsSettings::enabled, on);
    } catch (...) {
    }
}

}  // namespace app
