/*
 * Hands text and files to the share plugin and reduces each outcome to a method name, where an
 * empty string means failure. shareTextWithNotice sits on top: it calls shareTextOrCopy, which
 * picks the registered service or the clipboard, and chooses the user's notice from the name
 * returned.
 */
#include "app/infrastructure/services/share.service.h"

#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/utils/snackbars.h"
#include "engine/channels.h"
#include "platform/registry/registry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVariantMap>

namespace app {

QCoro::Task<QString> ChannelShareService::shareText(QString text) {
    engine::MethodChannel channel(*messenger_, QString::fromLatin1(kChannel));
    const QVariantMap args{{QStringLiteral("text"), text}};
    auto call = channel.call(QStringLiteral("shareText"), args);
    const engine::MethodResult result = co_await std::move(call);
    if (!result.isSuccess()) {
        AppLog::debug(QStringLiteral("ShareService"), QStringLiteral("share failed"), result.errorInfo().message);
        co_return QString();
    }
    // A reply without a method yields an empty string and therefore counts as a failure.
    co_return result.value().toMap().value(QStringLiteral("method")).toString();
}

// The default for services that override only shareText: file sharing reports failure.
QCoro::Task<QString> ShareService::shareFiles(QStringList, QString) { co_return QString(); }

QCoro::Task<QString> ChannelShareService::shareFiles(QStringList paths, QString mimeType) {
    engine::MethodChannel channel(*messenger_, QString::fromLatin1(kChannel));
    QVariantMap args{{QStringLiteral("paths"), paths}};
    // The type is left out, not sent empty, when the caller gave none.
    if (!mimeType.isEmpty()) args.insert(QStringLiteral("mimeType"), mimeType);
    auto call = channel.call(QStringLiteral("shareFiles"), args);
    const engine::MethodResult result = co_await std::move(call);
    if (!result.isSuccess()) {
        AppLog::debug(QStringLiteral("ShareService"), QStringLiteral("file share failed"), result.errorInfo().message);
        co_return QString();
    }
    // The desktop could not show the file's folder: nothing was shared.
    const QVariantMap reply = result.value().toMap();
    if (reply.value(QStringLiteral("status")).toString() == QLatin1String("unavailable")) co_return QString();
    co_return reply.value(QStringLiteral("method")).toString();
}

QCoro::Task<QString> shareTextOrCopy(QString text) {
    // A registered service has the last word: if it fails, its empty result is returned and the
    // clipboard is not tried.
    if (auto* share = platform::tryFind<ShareService>()) {
        auto sharing = share->shareText(text);
        co_return co_await std::move(sharing);
    }
    if (!QGuiApplication::clipboard()) co_return QString();
    QGuiApplication::clipboard()->setText(text);
    co_return QStringLiteral("clipboard");
}

void showCopiedNotice() { GetSnackbars::shortSnackbar(QStringLiteral("تم نسخ النص، يمكنك لصقه للمشاركة")); }

QCoro::Task<> shareTextWithNotice(QString text) {
    auto sharing = shareTextOrCopy(std::move(text));
    const QString method = co_await std::move(sharing);
    // Any other method name shows no notice here.
    if (method == QLatin1String("clipboard")) showCopiedNotice();
    else if (method.isEmpty()) GetSnackbars::shortSnackbar(QStringLiteral("تعذرت المشاركة"));
}

}  // namespace app
