#pragma once
// A client's own network manager that ends with the application at the latest. A request still on
// its way keeps its client alive for as long as its coroutine waits, which may be past the
// application's end; the manager's network thread must stop before the process ends, not run on
// while the process's statics go. get() is null once the application has taken it down.
//
//   platform::AppBoundNetwork own_;
//   if (!own_) throw ...;                  // the application has ended
//   QNetworkReply* reply = own_.get()->get(request);

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QThread>

namespace platform {

class AppBoundNetwork {
public:
    AppBoundNetwork() {
        // A parent must live on the same thread; a manager made elsewhere ends with its owner only.
        QCoreApplication* app = QCoreApplication::instance();
        manager_ = new QNetworkAccessManager(app && app->thread() == QThread::currentThread() ? app : nullptr);
    }
    ~AppBoundNetwork() { delete manager_.data(); }
    AppBoundNetwork(const AppBoundNetwork&) = delete;
    AppBoundNetwork& operator=(const AppBoundNetwork&) = delete;

    QNetworkAccessManager* get() const { return manager_.data(); }
    explicit operator bool() const { return !manager_.isNull(); }

private:
    QPointer<QNetworkAccessManager> manager_;
};

}  // namespace platform
