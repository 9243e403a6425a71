/*
 * Hands image bytes to the gallery plugin over its channel and turns failures into typed
 * exceptions. Both access questions are answered yes without asking the plugin.
 */
#include "app/infrastructure/services/gallery.service.h"

#include "engine/channels.h"

#include <QVariantMap>

namespace app {

QCoro::Task<bool> ChannelGalleryService::hasAccess() { co_return true; }
QCoro::Task<bool> ChannelGalleryService::requestAccess() { co_return true; }

GalleryFailureKind ChannelGalleryService::kindOf(const QString& errorKind) {
    if (errorKind == QLatin1String("accessDenied")) return GalleryFailureKind::accessDenied;
    if (errorKind == QLatin1String("noSpace")) return GalleryFailureKind::notEnoughSpace;
    // Unknown and empty kinds end here too.
    return GalleryFailureKind::other;
}

QCoro::Task<> ChannelGalleryService::saveImage(QByteArray bytes, QString name) {
    engine::MethodChannel channel(*messenger_, QString::fromLatin1(kChannel));
    const QVariantMap args{{QStringLiteral("bytes"), bytes}, {QStringLiteral("name"), name}};
    auto call = channel.call(QStringLiteral("saveImage"), args);
    const engine::MethodResult result = co_await std::move(call);
    // The call itself failed, so there is no "errorKind" to translate.
    if (!result.isSuccess()) throw GalleryFailure(GalleryFailureKind::other, result.errorInfo().message);
    const QVariantMap answer = result.value().toMap();
    // A save can also fail inside a successful reply. A reply that is no map becomes an empty one,
    // reads as false here and throws "other" with an empty message.
    if (!answer.value(QStringLiteral("isSuccess")).toBool())
        throw GalleryFailure(kindOf(answer.value(QStringLiteral("errorKind")).toString()),
                             answer.value(QStringLiteral("errorMessage")).toString());
}

}  // namespace app
