/*
 * Answers the geolocation channel through a backend that is made on the first call of whatever
 * method, not at registration. The default registration gets that backend from a separately loaded
 * module. When none can be made, answerWithoutPositionSource replies instead.
 */
#include "plugins/geolocation/geolocation_plugin.h"

#include "platform/modules/lazy_module.h"

namespace plugins {

namespace {

class GeolocationPlugin final : public engine::Plugin {
public:
    GeolocationPlugin(engine::PluginRegistrar* registrar, std::function<std::unique_ptr<GeolocationBackend>()> make)
        : make_(std::move(make)), channel_(registrar->messenger(), kGeolocationChannel) {
        channel_.setMethodCallHandler([this](const engine::MethodCall& call, engine::MethodReply reply) {
            if (!tried_) {
                // Set before the attempt and never cleared, so a failed make_ is not repeated on
                // later calls.
                tried_ = true;
                if (make_) backend_ = make_();
            }
            if (backend_) backend_->handle(call, reply);
            else answerWithoutPositionSource(call, reply);
        });
    }

private:
    std::function<std::unique_ptr<GeolocationBackend>()> make_;
    engine::MethodChannel channel_;
    std::unique_ptr<GeolocationBackend> backend_;
    bool tried_ = false;
};

}  // namespace

void RegisterGeolocationPlugin(engine::PluginRegistrar* registrar) {
    RegisterGeolocationPlugin(registrar, []() -> std::unique_ptr<GeolocationBackend> {
        // The cast is unchecked: the module's exported function must keep exactly the signature of
        // TavrelGeolocationBackendFn.
        const auto make = reinterpret_cast<TavrelGeolocationBackendFn>(
            platform::moduleFunction(QStringLiteral("tavrel_geolocation"), "tavrel_geolocation_backend"));
        // The module gives up ownership with release(), and this pointer takes it over.
        return std::unique_ptr<GeolocationBackend>(make ? make() : nullptr);
    });
}

void RegisterGeolocationPlugin(engine::PluginRegistrar* registrar, std::function<std::unique_ptr<GeolocationBackend>()> make) {
    registrar->addPlugin(std::make_unique<GeolocationPlugin>(registrar, std::move(make)));
}

}  // namespace plugins
