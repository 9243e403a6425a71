#pragma once
// Haptic feedback of the games: each GameHaptic is a fixed pattern of impacts with gaps. A
// one-step pattern always fires at once; a longer one plays only while no other longer one is
// running (it is dropped, not queued). A desktop has no haptic motor, so the impacts go to a
// guarded backend that does nothing; tests install one that records.

#include "app/infrastructure/helpers/setting.h"
#include "platform/registry/lifecycle.h"
#include "platform/registry/rx.h"

#include <QList>
#include <QObject>

#include <memory>

namespace app {

class StorageProvider;

enum class GameHaptic { tap, select, correct, wrong, hint, turnHandover, combo, roundEnd, newBest, warning };
enum class HapticImpact { selectionClick, light, medium, heavy };

struct HapticStep {
    HapticImpact impact;
    int gapMs = 0;
    bool operator==(const HapticStep&) const = default;
};
QList<HapticStep> hapticPattern(GameHaptic haptic);

// The platform's haptic feedback.
class HapticBackend {
public:
    virtual ~HapticBackend() = default;
    virtual void impact(HapticImpact impact) = 0;
};

namespace GameHapticsSettings {
inline const Setting<bool> enabled{"games_haptics_enabled", true};
}  // namespace GameHapticsSettings

class GameHapticsService : public QObject, public platform::Lifecycle {
    Q_OBJECT
public:
    // Without a backend the impacts go nowhere.
    explicit GameHapticsService(std::shared_ptr<StorageProvider> storage,
                                std::shared_ptr<HapticBackend> backend = {}, QObject* parent = nullptr);

    platform::Rx<bool> enabled{true};
    bool running() const { return running_; }

    void play(GameHaptic haptic);
    void setEnabled(bool on);

private:
    void runStep(QList<HapticStep> steps, int index);
    void fire(HapticImpact impact);

    std::shared_ptr<StorageProvider> storage_;
    std::shared_ptr<HapticBackend> backend_;
    bool running_ = false;
};

}  // namespace app
