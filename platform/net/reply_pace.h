#pragma once
// A floor under the pace of a reply's body. Qt's transfer limit and an idle timer both restart at
// every byte, so a peer that drips one byte a second holds such a reply for ever. From its head
// on, every window of the reply must bring at least minBytes (sent or received), or the reply is
// aborted after onSlow has run.
//
//   ReplyPace::watch(reply, 30000, [state] { state->timedOut = true; });

#include <QObject>

#include <functional>

class QNetworkReply;
class QTimer;

namespace platform {

class ReplyPace : public QObject {
public:
    // 1 KiB in a 30 s window is about 34 bytes a second: far below any real link.
    static constexpr qint64 kMinBytesPerWindow = 1024;

    // The watch lives with the reply. onSlow runs at most once.
    static ReplyPace* watch(QNetworkReply* reply, int windowMs, std::function<void()> onSlow,
                            qint64 minBytes = kMinBytesPerWindow);

private:
    ReplyPace(QNetworkReply* reply, int windowMs, std::function<void()> onSlow, qint64 minBytes);
    void moved(qint64 received, qint64 sent);

    QNetworkReply* reply_;
    QTimer* window_;
    std::function<void()> onSlow_;
    qint64 minBytes_;
    qint64 received_ = 0;
    qint64 sent_ = 0;
    qint64 inWindow_ = 0;
};

}  // namespace platform
