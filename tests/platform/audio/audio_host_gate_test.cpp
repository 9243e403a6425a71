// The player's way out: a host that never accepts the connection gets the player a 504 within
// the gate's time limit instead of a load that waits for minutes.

#include "platform/audio/audio_host_gate.h"
#include "platform/time/clock.h"
#include "tests/support/event_loop.h"
#include "tests/support/fake_service.h"

#include <QTcpSocket>
#include <QUrl>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

// A listener on 127.0.0.1 whose queue is full and that never accepts: connections to it wait.
class NeverAccepting {
public:
    NeverAccepting() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 0);
        socklen_t n = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        for (int i = 0; i < 3; ++i) {
            auto* filler = new QTcpSocket;
            filler->connectToHost(QStringLiteral("127.0.0.1"), port_);
            fillers_.push_back(filler);
        }
        testing_support::settleEvents(10);
    }
    ~NeverAccepting() {
        for (QTcpSocket* s : fillers_) delete s;
        ::close(fd_);
    }
    quint16 port() const { return port_; }

private:
    int fd_ = -1;
    quint16 port_ = 0;
    std::vector<QTcpSocket*> fillers_;
};

}  // namespace

TEST(AudioHostGate, AHostThatNeverAcceptsGetsThePlayerA504InTime) {
    NeverAccepting hole;
    platform::audio::AudioHostGate gate({QStringLiteral("127.0.0.1")}, true);
    ASSERT_TRUE(gate.isListening());
    gate.setConnectTimeout(300);
    const QUrl proxy(gate.proxyUrl());
    QTcpSocket player;
    player.connectToHost(proxy.host(), quint16(proxy.port()));
    ASSERT_TRUE(player.waitForConnected(5000));
    const QByteArray target = QStringLiteral("http://127.0.0.1:%1/tone.wav").arg(hole.port()).toLatin1();
    player.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    testing_support::FakeService::waitUntil([&] {
        answer += player.readAll();
        return answer.contains("\r\n\r\n");
    }, 10000);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 504 Gateway Timeout")) << answer.toStdString();
    EXPECT_EQ(answer.count("HTTP/1.1"), 1) << "one answer";
}

// The time limit runs on the platform clock: a test steps it instead of waiting.
TEST(AudioHostGate, TheTimeLimitRunsOnTheClock) {
    NeverAccepting hole;
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    platform::audio::AudioHostGate gate({QStringLiteral("127.0.0.1")}, true);
    ASSERT_TRUE(gate.isListening());
    const QUrl proxy(gate.proxyUrl());
    QTcpSocket player;
    player.connectToHost(proxy.host(), quint16(proxy.port()));
    ASSERT_TRUE(player.waitForConnected(5000));
    const QByteArray target = QStringLiteral("http://127.0.0.1:%1/tone.wav").arg(hole.port()).toLatin1();
    player.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    // The gate has the request and waits for the host.
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return clock.pendingCount() > 0; }, 10000));
    clock.advance(platform::audio::AudioHostGate::kConnectTimeoutMs - 1);
    testing_support::settleEvents(10);
    EXPECT_FALSE(player.bytesAvailable());
    clock.advance(1);
    QByteArray answer;
    testing_support::FakeService::waitUntil([&] {
        answer += player.readAll();
        return answer.contains("\r\n\r\n");
    }, 10000);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 504 Gateway Timeout")) << answer.toStdString();
}
