#pragma once
// The revision outbox: every graded encounter with a root is kept at once in its own key-value
// container and posted to the scheduler in batches while its user is signed in, so that nothing
// is lost offline, after a crash or across restarts. An event belongs to the user signed in when
// it was queued and is only ever posted for that user.

#include "app/data/models/revision.model.h"
#include "app/infrastructure/utils/single_flight.h"
#include "platform/registry/lifecycle.h"
#include "platform/registry/rx.h"

#include <QObject>
#include <QSet>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace app {

class RevisionRepository;
class StorageProvider;

// The session as the revision and challenge services see it: signed in when AuthService is
// registered and its flag is set; the current user's id; the flag itself to watch (null without
// AuthService).
bool authServiceIsLoggedIn();
std::optional<qint64> authServiceUserId();
const platform::Rx<bool>* authServiceLoginSignal();
// What a service's replaceable probes of the session say (tests set their own): a probe that is
// missing or throws counts as signed out, and no user id is asked for while signed out.
bool probedSignIn(const std::function<bool()>& signedIn);
std::optional<qint64> probedUserId(const std::function<bool()>& signedIn,
                                   const std::function<std::optional<qint64>()>& userId);

class RevisionOutboxService : public QObject, public platform::Lifecycle {
    Q_OBJECT
public:
    static constexpr const char* kStorageKey = "revision_outbox_v1";
    static constexpr int kCapacity = 500;
    static constexpr int kBatchSize = 200;
    static constexpr qint64 kPostTimeoutMs = 20'000;
    static constexpr qint64 kExpirySeconds = 60ll * 24 * 3600;

    RevisionOutboxService(std::shared_ptr<RevisionRepository> repository, std::shared_ptr<StorageProvider> storage,
                          QObject* parent = nullptr);
    ~RevisionOutboxService() override;

    platform::Rx<int> pendingCount{0};
    // Replaceable probes (tests); by default they read AuthService.
    std::function<bool()> loginProbe = authServiceIsLoggedIn;
    std::function<std::optional<qint64>()> userIdProbe = authServiceUserId;

    // Flushes on every sign-in, with the endpoint-missing mark cleared.
    void onInit() override;
    void onClose() override;

    // Adds the event (stamped with the signed-in user when it carries none) and persists it;
    // with flushNow, also awaits a flush. Never fails.
    QCoro::Task<> enqueue(RevisionEvent event, bool flushNow = false);
    // Posts what the signed-in user may post; joins a running flush. Never fails.
    QCoro::Task<> flush();

    bool isLoggedIn() const;
    std::optional<qint64> currentUserId() const;
    // The queue, oldest first (loaded on first use).
    const QList<RevisionEvent>& queue();

private:
    enum class PostOutcome { posted, stop, endpointMissing };
    void ensureQueueLoaded();
    void save();
    void removeIds(const QSet<QString>& ids);
    QCoro::Task<bool> runFlush();
    QCoro::Task<PostOutcome> post(QList<RevisionEvent> batch);

    std::shared_ptr<RevisionRepository> repository_;
    std::shared_ptr<StorageProvider> storage_;
    QList<RevisionEvent> queue_;
    bool loaded_ = false;
    bool endpointMissing_ = false;
    SingleFlight<bool> flight_;
    QMetaObject::Connection signInWatcher_;
};

}  // namespace app
