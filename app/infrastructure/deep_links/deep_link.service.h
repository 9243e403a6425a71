#pragma once
// Links that reach the running app: echoes are dropped, the rest parsed and held until the main
// shell is up, then opened one by one as they come.

#include "app/infrastructure/deep_links/deep_link_router.h"
#include "platform/registry/lifecycle.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace engine {
class BinaryMessenger;
class EventSubscription;
}  // namespace engine

namespace app {

// The platform's deep-link component: the link the program started with, and every later one.
class DeepLinkSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Throws when the component cannot be asked.
    virtual QCoro::Task<std::optional<QString>> initialLink() = 0;
    // Starts the stream of later links; called once by the service.
    virtual void start() {}
    virtual void stop() {}

signals:
    void linkReceived(const QString& link);
};

// The deep links plugin's method channel ("getInitialLink") and event channel.
class ChannelDeepLinkSource final : public DeepLinkSource {
    Q_OBJECT
public:
    explicit ChannelDeepLinkSource(engine::BinaryMessenger& messenger, QObject* parent = nullptr);
    ~ChannelDeepLinkSource() override;
    QCoro::Task<std::optional<QString>> initialLink() override;
    void start() override;
    void stop() override;

    static constexpr const char kMethodChannel[] = "tavrel/deep_links";
    static constexpr const char kEventChannel[] = "tavrel/deep_links/events";

private:
    engine::BinaryMessenger* messenger_;
    std::unique_ptr<engine::EventSubscription> events_;
};

// Opens what a target names. Only targets whose screen is a named route of the navigator's
// table are opened; the others are logged and left.
class DeepLinkNavigator {
public:
    virtual ~DeepLinkNavigator() = default;
    virtual QCoro::Task<> open(DeepLinkTargetPtr target);

    struct RouteRequest {
        QString name;
        QVariant argument;
    };
    // The named route a target opens, when it opens one.
    static std::optional<RouteRequest> routeFor(const DeepLinkTarget& target);
};

class DeepLinkService : public QObject, public platform::Lifecycle {
    Q_OBJECT
public:
    // Repeats of one link closer than this are echoes.
    static constexpr qint64 kEchoWindowMs = 2000;

    DeepLinkService(std::shared_ptr<DeepLinkSource> source, std::shared_ptr<DeepLinkNavigator> navigator,
                    QObject* parent = nullptr);
    ~DeepLinkService() override;

    // Listens for later links, then takes the initial one. Start-up waits for it.
    QCoro::Task<> init();
    void handleUri(const QUrl& link);
    void handleUri(const QString& link);
    void handleTarget(DeepLinkTargetPtr target);
    // Called once by the main shell when it is up; opens the held target.
    void markShellReady();
    void onClose() override;

    bool isShellReady() const { return shellReady_; }
    const DeepLinkTargetPtr& pendingTarget() const { return pending_; }

private:
    void open(DeepLinkTargetPtr target);

    std::shared_ptr<DeepLinkSource> source_;
    std::shared_ptr<DeepLinkNavigator> navigator_;
    QMetaObject::Connection subscription_;
    bool shellReady_ = false;
    DeepLinkTargetPtr pending_;
    std::optional<QString> lastLink_;
    qint64 lastLinkAtMs_ = 0;
};

}  // namespace app
