#pragma once
// Pictures from the web: fetched once per address over http or https, kept decoded in memory for
// the run and as bytes in a disk cache between runs. Any other scheme (file, qrc, data), or an
// address without a host, is never fetched and counts as failed at once. Requests carry no
// credentials; downloads and decoded sizes are capped.

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkDiskCache;

namespace platform {

class NetworkImageLoader : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxDownloadBytes = 8 * 1024 * 1024;
    static constexpr int kMaxSide = 2048;  // larger pictures are decoded scaled down to this
    static constexpr qint64 kMaxDecodedPixels = 4096LL * 4096LL;  // a header larger than this is refused
    static constexpr qint64 kDiskCacheBytes = 64 * 1024 * 1024;
    static constexpr int kMemoryCacheKiB = 96 * 1024;

    static NetworkImageLoader& instance();
    // A loader of its own (tests); its disk cache lives in cacheDir (none when empty).
    explicit NetworkImageLoader(const QString& cacheDir, QObject* parent = nullptr);
    ~NetworkImageLoader() override;

    // The address parses as http or https with a host.
    static bool isFetchable(const QString& url);

    // The picture when it is here; starts the fetch the first time an address is asked for.
    std::optional<QImage> image(const QString& url);
    bool hasFailed(const QString& url) const { return failed_.contains(url); }
    bool isPending(const QString& url) const { return pending_.contains(url); }
    // Requests sent so far (tests check that refused addresses send none).
    int requestCount() const { return requests_; }
    // Forgets what is held in memory (the disk cache stays).
    void clearMemory();

signals:
    void finished(const QString& url);

private:
    void fetch(const QString& url, const QUrl& address);
    void decoded(const QString& url, QImage picture);

    QNetworkAccessManager* network_;
    QNetworkDiskCache* disk_ = nullptr;
    QCache<QString, QImage> images_;
    QSet<QString> pending_, failed_;
    int requests_ = 0;
};

// Decodes picture bytes within the caps: none when the data is no picture or its header claims
// more pixels than the cap; scaled down to the largest side allowed.
QImage decodeCappedImage(const QByteArray& bytes);

}  // namespace platform
