/*
 * Tells the user when stored changes cannot be written to disk, and when they have been saved
 * after all. The container's signals start and stop one repeating timer, whose active state also
 * records that a failure is being followed. Call followUnsavedChanges() once per container, as
 * each call adds its own timer and connections.
 */
#include "app/infrastructure/helpers/storage_notices.h"

#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/utils/snackbars.h"
#include "platform/async/detach.h"
#include "platform/async/frame.h"
#include "platform/storage/key_value_container.h"
#include "platform/time/clock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace app {

namespace {

constexpr int kNoticeMs = 8000;
constexpr int kRepeatWhilePendingMs = 60000;
// After the first frame the splash still covers the page for a moment.
constexpr int kAfterSplashMs = 2500;

void tellUnsaved() { GetSnackbars::shortSnackbar(QString::fromUtf8(kUnsavedChangesText), kNoticeMs); }

}  // namespace

void followUnsavedChanges(const std::shared_ptr<StorageProviderImpl>& storage) {
    if (!storage) return;
    QPointer<platform::storage::KeyValueContainer> container(&storage->container());
    // Owned by the container, so the timer and its connections go away with it.
    auto* repeat = new QTimer(container.data());
    repeat->setInterval(kRepeatWhilePendingMs);
    QObject::connect(repeat, &QTimer::timeout, container.data(), [container, repeat] {
        if (!container || !container->isSaveFailing()) {
            repeat->stop();
            return;
        }
        // While saving fails with nothing waiting, the timer keeps running silently.
        if (container->hasPendingWrite()) tellUnsaved();
    });
    QObject::connect(container.data(), &platform::storage::KeyValueContainer::saveFailing, container.data(), [repeat] {
        tellUnsaved();
        repeat->start();
    });
    QObject::connect(container.data(), &platform::storage::KeyValueContainer::rewritten, container.data(), [repeat] {
        // An inactive timer means no failure is being followed, so ordinary writes bring no
        // "saved" notice.
        if (!repeat->isActive()) return;
        repeat->stop();
        GetSnackbars::shortSnackbar(QString::fromUtf8(kChangesSavedText));
    });
    // Opened on a disk that refused it: said at the start, and again while changes wait.
    if (container->isSaveFailing()) {
        // The container was already failing before the signal was connected, so this state has to
        // be read directly.
        noticeAfterStart(QString::fromUtf8(kUnsavedChangesText));
        repeat->start();
    }
}

void noticeAfterStart(const QString& text) {
    // The text is a parameter, not a capture: the coroutine frame keeps its own copy, while
    // captures would die with the temporary lambda at the first suspension.
    platform::detach([](QString message) -> QCoro::Task<> {
        co_await platform::afterFirstFrame();
        platform::Clock::current().singleShot(kAfterSplashMs, qApp, [message] { GetSnackbars::shortSnackbar(message, kNoticeMs); });
    }(text));
}

}  // namespace app
