/*
 * Fetches web pictures without blocking the caller. image() answers from the memory cache, or
 * starts a request and returns nothing; when the reply ends, its bytes are decoded on a worker
 * thread, and decoded() stores the picture or marks the address failed, then emits finished(). An
 * address sits in pending_ from request to result, which keeps a second call from sending the
 * request again. The worker touches none of the loader's members, so they need no lock against it.
 */
#include "platform/net/network_image.h"

#include <QBuffer>
#include <QDir>
#include <QFutureWatcher>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace platform {

QImage decodeCappedImage(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // The header's size is checked before any pixel is decoded, and data whose size the reader
    // cannot tell is refused too. The product is taken in 64 bits, as 65536 by 65536 would
    // overflow an int.
    if (!size.isValid() || qint64(size.width()) * size.height() > NetworkImageLoader::kMaxDecodedPixels) return {};
    // A 4000 by 3000 picture (12,000,000 pixels, under the cap of 16,777,216) is read as 2048 by
    // 1536. The box is square, so a quarter turn by the auto transform still fits it.
    if (size.width() > NetworkImageLoader::kMaxSide || size.height() > NetworkImageLoader::kMaxSide)
        reader.setScaledSize(size.scaled(NetworkImageLoader::kMaxSide, NetworkImageLoader::kMaxSide, Qt::KeepAspectRatio));
    QImage picture = reader.read();
    return picture;
}

NetworkImageLoader& NetworkImageLoader::instance() {
    static auto* loader = new NetworkImageLoader(
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("images")));
    return *loader;
}

NetworkImageLoader::NetworkImageLoader(const QString& cacheDir, QObject* parent)
    : QObject(parent), network_(new QNetworkAccessManager(this)) {
    images_.setMaxCost(kMemoryCacheKiB);
    // No cookies and no credentials: a picture request is anonymous.
    network_->setCookieJar(nullptr);
    if (!cacheDir.isEmpty()) {
        disk_ = new QNetworkDiskCache(this);
        disk_->setCacheDirectory(cacheDir);
        disk_->setMaximumCacheSize(kDiskCacheBytes);
        network_->setCache(disk_);
    }
}

NetworkImageLoader::~NetworkImageLoader() = default;

bool NetworkImageLoader::isFetchable(const QString& url) {
    if (url.isEmpty()) return false;
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    return address.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")) && !address.host().isEmpty() &&
           address.userInfo().isEmpty();
}

std::optional<QImage> NetworkImageLoader::image(const QString& url) {
    if (QImage* held = images_.object(url)) return *held;
    if (failed_.contains(url) || pending_.contains(url)) return std::nullopt;
    if (!isFetchable(url)) {
        // A refused address fails without a request and without finished(), so a caller learns of
        // it from hasFailed().
        failed_.insert(url);
        return std::nullopt;
    }
    fetch(url, QUrl(url, QUrl::StrictMode));
    return std::nullopt;
}

void NetworkImageLoader::clearMemory() { images_.clear(); }

void NetworkImageLoader::fetch(const QString& url, const QUrl& address) {
    pending_.insert(url);
    ++requests_;
    QNetworkRequest request(address);
    // Redirects may not leave https for http, and go nowhere but the web.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(30'000);
    QNetworkReply* reply = network_->get(request);
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        // The announced length stops a large download early; a reply without that header is left
        // to the progress check below. abort() ends the reply with an error, so it reaches the
        // finished handler as a failure.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kMaxDownloadBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxDownloadBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& to) {
        if (!isFetchable(to.toString())) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        const bool ok = reply->error() == QNetworkReply::NoError &&
                        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() / 100 == 2;
        const QByteArray bytes = ok ? reply->readAll() : QByteArray();
        if (!ok || bytes.isEmpty() || bytes.size() > kMaxDownloadBytes) {
            decoded(url, QImage());
            return;
        }
        // Decoding is the slow part: it runs off the UI thread.
        auto* watcher = new QFutureWatcher<QImage>(this);
        // Connected before setFuture, or a quick decode could finish unseen.
        connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, url] {
            watcher->deleteLater();
            decoded(url, watcher->result());
        });
        watcher->setFuture(QtConcurrent::run([bytes] { return decodeCappedImage(bytes); }));
    });
}

void NetworkImageLoader::decoded(const QString& url, QImage picture) {
    // The sets and the cache are settled before finished() goes out, so a slot that calls image()
    // there finds the picture or the failure.
    pending_.remove(url);
    if (picture.isNull()) {
        failed_.insert(url);
    } else {
        // A cost is at least 1: an 8 by 8 picture at 4 bytes a pixel is 256 bytes, which divides
        // to 0 KiB. A 2048 by 2048 one costs 16,384, so six fill the cache and a seventh pushes
        // out the least recently used.
        const int kib = std::max<qsizetype>(1, picture.sizeInBytes() / 1024);
        images_.insert(url, new QImage(std::move(picture)), kib);
    }
    emit finished(url);
}

}  // namespace platform
