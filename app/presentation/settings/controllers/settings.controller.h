#pragma once
// The settings screen's state: the destination chosen in the wide layout, and the data update
// of the row "تحديث البيانات", which asks the downloads to fetch the offline roots pack and the
// names-and-letters pack again and follows their progress every 700 ms. The poll belongs to the
// one update run that started it, so its closing snack bar shows once, also after the screen
// closed.

#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QList>
#include <QObject>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class OfflineDataUpdateTasks;

enum class SettingsDestination { profile, groups, notifications, downloads, themeMode, launcherIcon, widgetTint };

namespace SettingsDestinations {
// The pane title of a destination.
QString title(SettingsDestination d);
// profile, groups and notifications only when signed in; downloads and themeMode always; the
// launcher icon and widget tint never on this platform.
bool isListed(SettingsDestination d, bool signedIn);
// The chosen destination when it is listed, else profile when signed in, else themeMode.
SettingsDestination resolve(std::optional<SettingsDestination> chosen, bool signedIn);
}  // namespace SettingsDestinations

// The progress of the two pack rows: received over total when every row has a known size,
// else none. No rows also gives none.
struct OfflineUpdatePoll {
    std::optional<double> progress;
    bool active = false;
    bool failed = false;
};
OfflineUpdatePoll readOfflineUpdateRows(const QList<QVariantMap>& rows);

// The one follower of a running data update for the whole run: a settings screen opened again
// while the update runs follows the same poll, and the closing snack bar shows once.
class OfflineDataUpdateFollower : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 700;

    explicit OfflineDataUpdateFollower(std::shared_ptr<OfflineDataUpdateTasks> tasks, QObject* parent = nullptr);
    ~OfflineDataUpdateFollower() override;

    // The registered follower, made and registered on first use.
    static OfflineDataUpdateFollower& shared();

    platform::Rx<bool> isUpdating{false};
    platform::Rx<std::optional<double>> progress;

    QCoro::Task<> start();
    // Follows an update that is still queued or running (a new screen after a restart).
    QCoro::Task<> resumeIfActive();
    bool isPolling() const { return pollContext_ != nullptr; }

private:
    void startPolling();
    void scheduleTick();
    QCoro::Task<> pollOnce();
    void finish(bool failed);

    std::shared_ptr<OfflineDataUpdateTasks> tasks_;
    std::unique_ptr<QObject> pollContext_;  // deleting it cancels the next tick
    bool pollInFlight_ = false;
};

class SettingsController : public platform::Controller {
    Q_OBJECT
public:
    explicit SettingsController(OfflineDataUpdateFollower* follower = nullptr, QObject* parent = nullptr);
    ~SettingsController() override;

    platform::Rx<std::optional<SettingsDestination>> selectedDestination;
    platform::Rx<bool> isUpdatingOfflineData{false};
    platform::Rx<std::optional<double>> offlineUpdateProgress;

    void onInit() override;

    QCoro::Task<> updateOfflineData();
    OfflineDataUpdateFollower& follower() const { return *follower_; }

    // The subtitle of the update row while it runs: "جارٍ التحديث…" or with the percentage.
    static QString updatingSubtitle(std::optional<double> progress);

private:
    OfflineDataUpdateFollower* follower_;
};

}  // namespace app
