// Links at start-up, end to end inside one process: the engine with the real deep links plugin,
// the app's channel source, the link service and the shell's navigator in front of the real
// shell. The command line's link and a second start's hand-off wait for the shell, then open
// their screens; a repeat within two seconds is an echo.

#include "shell_fixture.h"

#include "app/infrastructure/deep_links/deep_link.service.h"
#include "app/composition/shell_deep_link_navigator.h"
#include "engine/engine.h"
#include "plugins/deep_links/deep_links_plugin.h"
#include "tests/support/async.h"

using namespace app;

namespace {

class StartupLinksTest : public shelltest::ShellFixture {
protected:
    // The host's start: the engine with this start's arguments and the deep links plugin.
    void startEngine(std::vector<std::string> arguments) {
        engine::EngineProject project(QStringLiteral("data"));
        project.setDartEntrypointArguments(std::move(arguments));
        host = engine::Engine::createHeadless(project);
        plugins::RegisterDeepLinksPlugin(host->registrarForPlugin(QString::fromLatin1(plugins::kDeepLinksPluginName)));
    }
    // The app's start-up step: the link service on the engine's channels, awaited.
    DeepLinkService& startLinks() {
        auto service = std::make_shared<DeepLinkService>(std::make_shared<ChannelDeepLinkSource>(host->hub().appEnd()),
                                                         std::make_shared<ShellDeepLinkNavigator>());
        platform::Registry::instance().put<DeepLinkService>(service);
        testing_support::runTask(service->init());
        return *service;
    }
    // A second start hands its link to this instance's window, as the host does.
    void secondStart(const QString& link) {
        plugins::HandOffToRunningInstance(
            [this](quint32 tag, const QByteArray& data) {
                engine::CopyDataEvent event(tag, data);
                return host->handleTopLevelWindowEvent(nullptr, &event).value_or(false);
            },
            {QStringLiteral("--from-shortcut"), link});
        advance(50);
    }
    void TearDown() override {
        platform::Registry::instance().reset();
        host.reset();
        ShellFixture::TearDown();
    }

    std::unique_ptr<engine::Engine> host;
};

TEST_F(StartupLinksTest, TheCommandLineLinkAndASecondStartsLinkOpenTheirScreensOnceTheShellIsUp) {
    startEngine({"--minimized", "tavrel://quran/50"});
    DeepLinkService& links = startLinks();
    // Held: nothing opens before the shell is up, not even from a second start.
    advance(100);
    EXPECT_FALSE(links.isShellReady());
    EXPECT_TRUE(links.pendingTarget());
    EXPECT_EQ(readerPushes, 0);

    openShell(700);
    advance(100);
    ASSERT_TRUE(links.isShellReady());
    EXPECT_EQ(routeNames(), (QStringList{"/main", "/mushaf"}));
    EXPECT_EQ(readerPushes, 1);
    EXPECT_EQ(nav().current().argument.value<MushafScreenArgs>().targetPage(), std::optional<int>(50));
    nav().pop();
    advance(50);

    // A second start's link opens at once.
    secondStart(QStringLiteral("tavrel://tools/challenges"));
    EXPECT_EQ(controller().currentTab.peek(), ShellTab::tools);
    EXPECT_EQ(tools->calls.count(QStringLiteral("open challenges")), 1);

    // The same link again within two seconds is an echo; each repeat restarts the window.
    controller().changeTab(ShellTab::roots);
    clock.advance(1500);
    secondStart(QStringLiteral("tavrel://tools/challenges"));
    EXPECT_EQ(controller().currentTab.peek(), ShellTab::roots);
    clock.advance(1500);
    secondStart(QStringLiteral("tavrel://tools/challenges"));
    EXPECT_EQ(tools->calls.count(QStringLiteral("open challenges")), 1);
    // After a quiet two seconds it is a link of its own.
    clock.advance(DeepLinkService::kEchoWindowMs);
    secondStart(QStringLiteral("tavrel://tools/challenges"));
    EXPECT_EQ(controller().currentTab.peek(), ShellTab::tools);
    EXPECT_EQ(tools->calls.count(QStringLiteral("open challenges")), 2);
    // Another link is never an echo.
    secondStart(QStringLiteral("tavrel://quran/3"));
    EXPECT_EQ(readerPushes, 2);
    EXPECT_EQ(nav().current().argument.value<MushafScreenArgs>().targetPage(), std::optional<int>(3));
}

TEST_F(StartupLinksTest, ASecondStartBeforeTheShellIsUpIsHeldLikeTheCommandLinesLink) {
    startEngine({});
    DeepLinkService& links = startLinks();
    secondStart(QStringLiteral("tavrel://tools/muslim-tools"));
    EXPECT_TRUE(links.pendingTarget());
    EXPECT_TRUE(tools->calls.isEmpty());
    openShell(700);
    advance(100);
    EXPECT_EQ(controller().currentTab.peek(), ShellTab::tools);
    EXPECT_EQ(tools->calls.count(QStringLiteral("open muslim-tools")), 1);
    EXPECT_EQ(readerPushes, 0);
}

}  // namespace
