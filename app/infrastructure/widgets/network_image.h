#pragma once
// Pictures from the web for cards: fetched once per address over http or https and kept for the
// run; widgets ask for one and repaint when it arrives. Other schemes are never fetched.

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class QNetworkAccessManager;

namespace app {

class NetworkImageCache : public QObject {
    Q_OBJECT
public:
    static NetworkImageCache& instance();

    // The picture when it is here; starts the fetch the first time an address is asked for.
    std::optional<QImage> image(const QString& url);
    bool hasFailed(const QString& url) const { return failed_.contains(url); }

signals:
    void finished(const QString& url);

private:
    NetworkImageCache();
    QNetworkAccessManager* network_;
    QHash<QString, QImage> images_;
    QSet<QString> pending_, failed_;
};

}  // namespace app
