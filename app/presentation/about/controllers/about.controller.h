#pragma once
// The About screen's controller: the app's version as "v" + version, empty until the platform
// answers (and for good when it cannot).

#include "app/presentation/about/about.open.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace app {

class AboutController : public platform::Controller {
    Q_OBJECT
public:
    using VersionSource = std::function<QCoro::Task<std::optional<QString>>()>;
    // The build's version by default.
    explicit AboutController(VersionSource version = {}, QObject* parent = nullptr);

    platform::Rx<QString> appVersion;

    void onInit() override;
    QCoro::Task<> getAppVersion();

private:
    VersionSource version_;
};

}  // namespace app
