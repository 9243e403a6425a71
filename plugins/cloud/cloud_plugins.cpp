/*
 * Answers two method channels with handlers that keep no state, so a reply depends on its call
 * alone. One small plugin class serves both: it ties a handler to a channel name, and the register
 * functions supply that pair and give the plugin to the registrar. Options sent by the app pass a
 * key and type filter before they are echoed back.
 */
#include "plugins/cloud/cloud_plugins.h"

namespace plugins {

namespace {

constexpr const char kDefaultAppName[] = "[DEFAULT]";
// A row holds 20 characters with the closing zero, so a key can have 19 at most;
// messagingSenderId, the longest here, has 17.
constexpr const char kOptionKeys[][20] = {"apiKey", "appId", "messagingSenderId", "projectId",
                                          "authDomain", "storageBucket", "measurementId"};

// Only the known option keys, as text.
QVariantMap cleanOptions(const QVariant& given) {
    const QVariantMap in = given.toMap();
    QVariantMap out;
    for (const char* key : kOptionKeys) {
        const QVariant v = in.value(QLatin1String(key));
        // A missing key gives an invalid variant, which fails this test too: {"apiKey": "k",
        // "appId": 7} comes back as {"apiKey": "k"}.
        if (v.typeId() == QMetaType::QString) out.insert(QLatin1String(key), v);
    }
    return out;
}

class ChannelPlugin final : public engine::Plugin {
public:
    ChannelPlugin(engine::PluginRegistrar* registrar, const char* channel, engine::MethodChannel::Handler handler)
        : channel_(registrar->messenger(), channel) {
        channel_.setMethodCallHandler(std::move(handler));
    }

private:
    engine::MethodChannel channel_;
};

}  // namespace

void RegisterCloudCorePlugin(engine::PluginRegistrar* registrar) {
    registrar->addPlugin(std::make_unique<ChannelPlugin>(
        registrar, kCloudCoreChannel, [](const engine::MethodCall& call, engine::MethodReply reply) {
            if (call.method == "initializeCore") {
                reply.success(QVariantList{});  // no app is set up natively
            } else if (call.method == "initializeApp") {
                QString name = call.argument("appName").toString();
                // A missing appName also reads as an empty string, so both cases get the default
                // name.
                if (name.isEmpty()) name = QString::fromLatin1(kDefaultAppName);
                reply.success(QVariantMap{{"name", name},
                                          {"options", cleanOptions(call.argument("options"))},
                                          {"isAutomaticDataCollectionEnabled", false},
                                          {"pluginConstants", QVariantMap{}}});
            } else {
                reply.notImplemented();
            }
        }));
}

void RegisterCloudAuthPlugin(engine::PluginRegistrar* registrar) {
    registrar->addPlugin(std::make_unique<ChannelPlugin>(
        registrar, kCloudAuthChannel, [](const engine::MethodCall& call, engine::MethodReply reply) {
            if (call.method == "initialize") {
                QString name = call.argument("appName").toString();
                if (name.isEmpty()) name = QString::fromLatin1(kDefaultAppName);
                reply.success(QVariantMap{{"appName", name}, {"currentUser", QVariant()}});
            } else {
                // Core reports unknown methods as not implemented; here they get an error with a
                // code and a text.
                reply.error("unavailable", "Cloud sign-in has no native side on this system");
            }
        }));
}

}  // namespace plugins
