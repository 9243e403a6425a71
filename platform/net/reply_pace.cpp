/*
 * Aborts a network reply whose body moves too slowly. The head starts a single-shot timer,
 * progress signals feed moved(), and a window that gathers enough bytes restarts it; if the timer
 * runs out first, the reply is ended. The watch is the reply's child and goes with it.
 */
#include "platform/net/reply_pace.h"

#include <QNetworkReply>
#include <QTimer>

namespace platform {

ReplyPace* ReplyPace::watch(QNetworkReply* reply, int windowMs, std::function<void()> onSlow, qint64 minBytes) {
    return new ReplyPace(reply, windowMs, std::move(onSlow), minBytes);
}

ReplyPace::ReplyPace(QNetworkReply* reply, int windowMs, std::function<void()> onSlow, qint64 minBytes)
    : QObject(reply), reply_(reply), window_(new QTimer(this)), onSlow_(std::move(onSlow)), minBytes_(minBytes) {
    window_->setSingleShot(true);
    window_->setInterval(windowMs);
    connect(window_, &QTimer::timeout, this, [this] {
        if (reply_->isFinished()) return;
        // Runs before abort(), which emits finished(), so the caller's handler already sees what
        // onSlow set.
        if (auto slow = std::exchange(onSlow_, {})) slow();
        reply_->abort();
    });
    // The head starts the first window: until then the caller's head limit applies.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (!window_->isActive()) window_->start();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) { moved(received, sent_); });
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) { moved(received_, sent); });
    connect(reply, &QNetworkReply::finished, window_, &QTimer::stop);
}

void ReplyPace::moved(qint64 received, qint64 sent) {
    // Progress signals carry running totals, so only growth counts. With a minimum of 1024, 600
    // and then 500 bytes restart the window at 0, not 76.
    inWindow_ += qMax<qint64>(0, received - received_) + qMax<qint64>(0, sent - sent_);
    received_ = received;
    sent_ = sent;
    // A window that brought its share starts the next one.
    if (window_->isActive() && inWindow_ >= minBytes_) {
        inWindow_ = 0;
        window_->start();
    }
}

}  // namespace platform
