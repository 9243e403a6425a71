#pragma once
// An engine without an app: the test stands where the app would, on the app's end of the channels.

#include "engine/engine.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <memory>
#include "tests/support/event_loop.h"

using testing_support::spinUntil;

namespace plugins::testing {

struct Harness {
    explicit Harness(std::vector<std::string> args = {}) {
        engine::EngineProject project("data");
        project.setDartEntrypointArguments(std::move(args));
        engine = engine::Engine::createHeadless(project);
    }
    engine::PluginRegistrar* registrar(const char* name) { return engine->registrarForPlugin(name); }
    engine::BinaryMessenger& app() { return engine->hub().appEnd(); }
    engine::MethodResult call(const char* channel, const QString& method, const QVariant& args = {}) {
        return QCoro::waitFor(engine::MethodChannel(app(), channel).call(method, args));
    }
    std::unique_ptr<engine::Engine> engine;
};

}  // namespace plugins::testing
