/*
 * Brings links from the platform to a screen. The source fetches the link that launched the app
 * over a method channel and later ones over an event channel; the service drops echoes, has the
 * link parsed into a target and holds that target until the shell is ready. The navigator then
 * maps the target's type to a named route and pushes it. init() starts the listening, and
 * markShellReady() must be called before anything opens. A failed initial link or a failed opening
 * ends in the debug log.
 */
#include "app/infrastructure/deep_links/deep_link.service.h"

#include "app/infrastructure/errors/app_log.h"
#include "engine/channels.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/navigation/nav_unwind.h"
#include "platform/time/clock.h"

#include <QPointer>
#include <QVariantMap>

#include <typeinfo>

namespace app {

namespace {

const QString kTag = QStringLiteral("DeepLinkService");

}  // namespace

// Keeps only the messenger's address, so the messenger must outlive this source.
ChannelDeepLinkSource::ChannelDeepLinkSource(engine::BinaryMessenger& messenger, QObject* parent)
    : DeepLinkSource(parent), messenger_(&messenger) {}

ChannelDeepLinkSource::~ChannelDeepLinkSource() = default;

// Tells two cases apart: a failed call throws, while a null or empty answer means there was no
// launch link and gives nullopt.
QCoro::Task<std::optional<QString>> ChannelDeepLinkSource::initialLink() {
    engine::MethodChannel channel(*messenger_, QString::fromLatin1(kMethodChannel));
    const QString method = QString::fromLatin1("getInitialLink");
    const engine::MethodResult result = co_await channel.call(method);
    if (!result.isSuccess()) {
        throw std::runtime_error("initial link unavailable: " + result.errorInfo().message.toStdString());
    }
    const QString link = result.value().toString();
    co_return link.isEmpty() ? std::nullopt : std::optional<QString>(link);
}

void ChannelDeepLinkSource::start() {
    // A second start() keeps the running subscription. After stop() a new one is made.
    if (events_) return;
    events_ = std::make_unique<engine::EventSubscription>(*messenger_, QString::fromLatin1(kEventChannel));
    connect(events_.get(), &engine::EventSubscription::event, this, [this](const QVariant& value) {
        const QString link = value.toString();
        if (!link.isEmpty()) emit linkReceived(link);
    });
}

// Destroying the subscription also drops the connection made to it in start().
void ChannelDeepLinkSource::stop() { events_.reset(); }

// ---------------------------------------------------------------------------------------------

std::optional<DeepLinkNavigator::RouteRequest> DeepLinkNavigator::routeFor(const DeepLinkTarget& target) {
    const auto named = [](const char* name, QVariant argument = {}) {
        return std::optional<RouteRequest>(RouteRequest{QString::fromLatin1(name), std::move(argument)});
    };
    // Casting a pointer gives null when the type does not match, where casting the reference would
    // throw.
    const DeepLinkTarget* t = &target;
    if (dynamic_cast<const LearningPathLink*>(t)) return named("/learning-path");
    if (auto* notes = dynamic_cast<const NotesLink*>(t)) {
        QVariantMap params;
        // The roots tab gives initial_tab "roots"; otherwise the screen is told to show "quran".
        params.insert(QStringLiteral("initial_tab"), notes->rootsTab ? QStringLiteral("roots") : QStringLiteral("quran"));
        return named("/notes", params);
    }
    if (dynamic_cast<const AdvancedSearchLink*>(t)) return named("/advanced-search");
    if (dynamic_cast<const GroupsLink*>(t)) return named("/user-groups");
    if (dynamic_cast<const QuickLearningLink*>(t)) return named("/quick-learning");
    if (dynamic_cast<const ProfileLink*>(t)) return named("/profile");
    if (dynamic_cast<const SettingsLink*>(t)) return named("/settings");
    if (dynamic_cast<const NotificationPreferencesLink*>(t)) return named("/notification-preferences");
    // Only a practice link without a section opens the hub; one that names a section falls through
    // to nullopt.
    if (auto* practice = dynamic_cast<const PracticeLink*>(t); practice && !practice->section) return named("/practice-hub");
    // The shell's tabs, sheets and the screens of other features open through their own
    // controllers, which come with those features.
    return std::nullopt;
}

QCoro::Task<> DeepLinkNavigator::open(DeepLinkTargetPtr target) {
    if (!target) co_return;
    const auto request = routeFor(*target);
    platform::Nav* nav = platform::Nav::tryInstance();
    // Three cases end here: a target without a route, no navigator yet, and a route that is not
    // registered. The log shows the route's name, or the target's type when it has none.
    if (!request || !nav || !nav->hasRoute(request->name)) {
        AppLog::debug(kTag, QStringLiteral("link target has no screen to open yet: %1")
                                .arg(request ? request->name : QString::fromLatin1(typeid(*target).name())));
        co_return;
    }
    // The push completes when its route is popped; nothing here waits for that.
    platform::detach(nav->push(request->name, request->argument));
}

// ---------------------------------------------------------------------------------------------

DeepLinkService::DeepLinkService(std::shared_ptr<DeepLinkSource> source, std::shared_ptr<DeepLinkNavigator> navigator,
                                 QObject* parent)
    : QObject(parent), source_(std::move(source)), navigator_(std::move(navigator)) {}

DeepLinkService::~DeepLinkService() { QObject::disconnect(subscription_); }

QCoro::Task<> DeepLinkService::init() {
    // Connected before the source starts, so an event delivered during start() is not lost.
    subscription_ = connect(source_.get(), &DeepLinkSource::linkReceived, this,
                            [this](const QString& link) { handleUri(link); });
    source_->start();
    QPointer<DeepLinkService> self(this);
    // A reference of its own keeps the source alive through the wait, even if the service is
    // destroyed meanwhile.
    auto source = source_;
    std::optional<QString> initial;
    try {
        initial = co_await source->initialLink();
    } catch (const std::exception& e) {
        AppLog::debug(kTag, QStringLiteral("no initial link"), QString::fromUtf8(e.what()));
        // Only the initial link is given up; the subscription stays, so later links are still
        // handled.
        co_return;
    }
    if (!self || !initial) co_return;
    try {
        // Takes the same path as an event, so a launch link that the platform also sends as an
        // event within the echo window opens once.
        self->handleUri(*initial);
    } catch (const std::exception& e) {
        AppLog::debug(kTag, QStringLiteral("initial link not handled"), QString::fromUtf8(e.what()));
    }
}

void DeepLinkService::handleUri(const QString& link) {
    // Strict reading: a malformed escape is not taken.
    handleUri(QUrl(link, QUrl::StrictMode));
}

void DeepLinkService::handleUri(const QUrl& link) {
    const QString text = link.toString(QUrl::FullyEncoded);
    // Elapsed time is compared with that of the last link. If the window were 1000 ms, the same
    // link at 0, 800 and 1600 ms would open once, since each gap is only 800 ms.
    const qint64 now = platform::Clock::current().elapsedMs();
    // Every repeat restarts the window, so a burst of echoes stays one link.
    const bool echo = lastLink_ && *lastLink_ == text && now - lastLinkAtMs_ < kEchoWindowMs;
    // Written after the comparison, which needs the old value. Only one link is remembered, so A,
    // B, A in quick succession opens three times.
    lastLink_ = text;
    lastLinkAtMs_ = now;
    if (echo) return;
    if (DeepLinkTargetPtr target = DeepLinkRouter::parse(link)) handleTarget(std::move(target));
}

void DeepLinkService::handleTarget(DeepLinkTargetPtr target) {
    if (!target) return;
    if (shellReady_) {
        open(std::move(target));
        return;
    }
    // If two links arrive before the shell is ready, the second replaces the first.
    pending_ = std::move(target);  // only the latest is kept
}

void DeepLinkService::markShellReady() {
    shellReady_ = true;
    // The pending target is taken out before it is opened, so calling this again does not open it
    // twice.
    if (DeepLinkTargetPtr target = std::exchange(pending_, nullptr)) open(std::move(target));
}

void DeepLinkService::onClose() {
    QObject::disconnect(subscription_);
    source_->stop();
}

void DeepLinkService::open(DeepLinkTargetPtr target) {
    // A guarded screen that asks the user while the link unwinds the stack may open the link
    // again once the user has agreed to leave it.
    QPointer<DeepLinkService> self(this);
    // The closure needs its own copy of the target, because the original is moved into the task
    // below. Opening again goes through open(), so a further guarded screen can ask in turn.
    const platform::ResumableNavigation again([self, target] {
        if (self) self->open(target);
    });
    // Not awaited: a later link starts its own opening at once (its first steps run here, inside
    // the scope above).
    platform::detach([](std::shared_ptr<DeepLinkNavigator> navigator, DeepLinkTargetPtr t) -> QCoro::Task<> {
        // The navigator and target are parameters, not captures: a coroutine keeps its parameters
        // in its frame, while captures would die with the temporary closure at the end of this
        // statement.
        try {
            auto opening = navigator->open(std::move(t));
            co_await std::move(opening);
        } catch (const std::exception& e) {
            // Nobody awaits this task, so an exception has no caller to reach and is logged here.
            AppLog::debug(kTag, QStringLiteral("link target failed to open"), QString::fromUtf8(e.what()));
        }
    }(navigator_, std::move(target)));
}

}  // namespace app
