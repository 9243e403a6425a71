#pragma once
// Pictures from the web for cards, through the platform's one image loader (memory and disk
// cache, http and https only, no credentials, capped sizes); widgets ask for one and repaint
// when it arrives.

#include <QImage>
#include <QObject>
#include <QString>

#include <optional>

namespace app {

class NetworkImageCache : public QObject {
    Q_OBJECT
public:
    static NetworkImageCache& instance();

    // The picture when it is here; starts the fetch the first time an address is asked for.
    std::optional<QImage> image(const QString& url);
    bool hasFailed(const QString& url) const;

signals:
    void finished(const QString& url);

private:
    NetworkImageCache();
};

}  // namespace app
