// The app's share service over the desktop's share plugin: a folder the desktop could not show is
// no share, so the user hears that the file was saved and its folder could not be opened.

#include "app/infrastructure/services/share.service.h"
#include "engine/engine.h"
#include "plugins/share/share_plugin.h"
#include "tests/support/async.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ShareChannel, AFolderTheDesktopCouldNotShowIsNoShare) {
    QTemporaryDir dir;
    const QString file = dir.filePath("ayah-1-1-night.png");
    QFile(file).open(QIODevice::WriteOnly);
    for (const bool shown : {true, false}) {
        engine::EngineProject project("data");
        auto host = engine::Engine::createHeadless(project);
        plugins::RegisterSharePlugin(host->registrarForPlugin(plugins::kSharePluginName), [&](const QUrl&) { return shown; });
        app::ChannelShareService share(host->hub().appEnd());
        EXPECT_EQ(testing_support::runTask(share.shareFiles({file})), shown ? QStringLiteral("reveal") : QString()) << shown;
    }
}
