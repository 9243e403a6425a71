/*
 * Brings links that open the app to its code, over a method channel for the link it was started
 * with and an event channel for those that come later. Later links arrive as copy-data events or
 * through deliverIncomingLink; both end in deliver, which sends them to the listener or queues
 * them until there is one. The hand-off function is the sending end: it packs a link from the
 * arguments in the form the event delegate unpacks.
 */
#include "plugins/deep_links/deep_links_plugin.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcDeepLinks, "tavrel.deeplinks", QtInfoMsg)

namespace plugins {

namespace {

// Links kept until the app listens, and the longest link taken.
constexpr int kMaxPendingLinks = 16;
constexpr int kMaxLinkLength = 8192;

class DeepLinksPlugin;
DeepLinksPlugin* gInstance = nullptr;

class DeepLinksPlugin final : public engine::Plugin {
public:
    explicit DeepLinksPlugin(engine::PluginRegistrar* registrar)
        : registrar_(registrar),
          methods_(registrar->messenger(), kDeepLinksChannel),
          events_(registrar->messenger(), kDeepLinksEventsChannel) {
        QStringList args;
        for (const std::string& a : registrar->engine().project().dartEntrypointArguments()) args << QString::fromStdString(a);
        // Worked out once and kept, so asking for the initial link again gives the same answer.
        initial_ = linkFromArguments(args);

        methods_.setMethodCallHandler([this](const engine::MethodCall& call, engine::MethodReply reply) {
            if (call.method == "getInitialLink") reply.success(initial_ ? QVariant(*initial_) : QVariant());
            else reply.notImplemented();
        });
        events_.setStreamHandler(
            [this](const QVariant&, std::shared_ptr<engine::EventSink> sink) {
                // Set before the queue is emptied, so a link delivered from now on goes straight
                // to the listener.
                sink_ = std::move(sink);
                // Links that came before the app listened.
                for (const QString& link : std::exchange(pending_, {})) sink_->success(link);
            },
            [this](const QVariant&) { sink_.reset(); });
        delegate_ = registrar->registerTopLevelEventDelegate([this](QWidget*, QEvent* event) -> std::optional<bool> {
            if (event->type() != engine::CopyDataEvent::eventType()) return std::nullopt;
            auto* copy = static_cast<engine::CopyDataEvent*>(event);
            // Events with another tag are left alone; one with this tag counts as handled even if
            // it holds no link.
            if (copy->tag != kDeepLinkCopyDataTag) return std::nullopt;
            const QVariantMap m = engine::decodeValue(copy->data).toMap();
            const QString link = m.value("link").toString();
            if (!link.isEmpty()) deliver(link);
            return true;
        });
        gInstance = this;
    }

    ~DeepLinksPlugin() override {
        // The delegate captures this plugin, so it must be gone before the members are destroyed.
        registrar_->unregisterTopLevelEventDelegate(delegate_);
        // If a newer plugin has taken the place, destroying the older one must not clear it.
        if (gInstance == this) gInstance = nullptr;
    }

    void deliver(const QString& link) {
        // Counted in UTF-16 units: 8192 pass, 8193 are dropped without a reply.
        if (link.size() > kMaxLinkLength) return;
        qCDebug(lcDeepLinks).noquote() << "incoming link" << link;
        if (sink_) {
            sink_->success(link);
            return;
        }
        // With 16 links waiting, a 17th pushes out the oldest; the rest keep their order of
        // arrival.
        pending_.append(link);
        while (pending_.size() > kMaxPendingLinks) pending_.removeFirst();
    }

private:
    engine::PluginRegistrar* registrar_;
    engine::MethodChannel methods_;
    engine::EventChannel events_;
    std::shared_ptr<engine::EventSink> sink_;
    std::optional<QString> initial_;
    QStringList pending_;
    int delegate_ = 0;
};

}  // namespace

void RegisterDeepLinksPlugin(engine::PluginRegistrar* registrar) {
    registrar->addPlugin(std::make_unique<DeepLinksPlugin>(registrar));
}

std::optional<QString> linkFromArguments(const QStringList& arguments) {
    for (const QString& a : arguments) {
        const QUrl url(a, QUrl::StrictMode);
        if (!url.isValid()) continue;
        const QString scheme = url.scheme().toLower();
        // The app's own scheme needs no host, but a web link does: "http:page" is passed over, and
        // so is a plain option such as "--verbose", which has no scheme. The first match is
        // returned as it was written, not as QUrl would normalise it.
        if (scheme == QLatin1String("tavrel") || ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty()))
            return a;
    }
    return std::nullopt;
}

void HandOffToRunningInstance(const SendCopyData& send, const QStringList& arguments) {
    const auto link = linkFromArguments(arguments);
    if (!link || !send) return;
    // Tag and "link" key must match what the event delegate reads.
    send(kDeepLinkCopyDataTag, *engine::encodeValue(QVariantMap{{"link", *link}}));
}

bool deliverIncomingLink(const QString& link) {
    // False means no plugin exists to take the link; true does not promise that the app has it, as
    // it may be queued or over the length limit.
    if (!gInstance) return false;
    gInstance->deliver(link);
    return true;
}

}  // namespace plugins
