#pragma once
// The one analytics facade. It cleans an event's properties (null and empty dropped, texts cut
// to 100 characters, other values turned into text) and hands the event to the events service
// without waiting for the post. It never fails its caller.

#include "app/infrastructure/analytics/events.repository.h"

#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace app {

class EventsService;

class AnalyticsService {
public:
    static constexpr int kMaxTextLength = 100;

    explicit AnalyticsService(EventsService* events) : events_(events) {}
    virtual ~AnalyticsService() = default;

    // The registered service; throws platform::RegistryError when none is registered.
    static AnalyticsService& instance();
    // The registered service, or nullptr.
    static AnalyticsService* tryInstance();

    // Nothing to prepare on this platform.
    QCoro::Task<> initialize() { co_return; }

    // Cleans the properties and forwards the event; returns at once.
    void capture(const QString& name, const std::optional<QVariantMap>& properties = std::nullopt);
    static QVariantMap sanitizeProperties(const std::optional<QVariantMap>& properties);
    // The same with the properties' order kept all the way to the request body.
    void capture(const QString& name, const OrderedEventProperties& properties);
    static OrderedEventProperties sanitizeOrdered(const OrderedEventProperties& properties);

    // "screen_view" with "screen_name", forwarded as it is.
    void logScreen(const QString& screenName);
    void logRoute(const QString& routeName);
    // Called on every change of the signed-in user; sends nothing.
    void setUserId(const std::optional<QString>& userId) { userId_ = userId; }
    const std::optional<QString>& userId() const { return userId_; }

private:
    void forward(const QString& name, const QVariantMap& properties);
    void send(const QString& name, const std::function<QCoro::Task<>(EventsService&)>& post);

    EventsService* events_;
    std::optional<QString> userId_;
};

}  // namespace app
