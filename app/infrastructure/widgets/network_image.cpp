#include "app/infrastructure/widgets/network_image.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace app {

namespace {
// Card pictures are small; anything larger is refused rather than decoded.
constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
}  // namespace

NetworkImageCache& NetworkImageCache::instance() {
    static auto* cache = new NetworkImageCache;
    return *cache;
}

NetworkImageCache::NetworkImageCache() : network_(new QNetworkAccessManager(this)) {}

std::optional<QImage> NetworkImageCache::image(const QString& url) {
    if (auto it = images_.constFind(url); it != images_.cend()) return *it;
    if (failed_.contains(url) || pending_.contains(url)) return std::nullopt;
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        failed_.insert(url);
        return std::nullopt;
    }
    pending_.insert(url);
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network_->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        pending_.remove(url);
        QImage picture;
        if (reply->error() == QNetworkReply::NoError) picture.loadFromData(reply->readAll());
        if (picture.isNull()) failed_.insert(url);
        else images_.insert(url, picture);
        emit finished(url);
    });
    return std::nullopt;
}

}  // namespace app
