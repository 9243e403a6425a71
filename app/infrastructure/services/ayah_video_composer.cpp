/*
 * Sends a compose request over a method channel and turns the reply into a result or an exception.
 * The static entry point looks up the registered composer and delegates to it; the request becomes
 * a map of arguments, and the reply is checked field by field before use. Three exception types
 * keep apart a reported failure, a malformed reply and a channel nobody answers.
 */
#include "app/infrastructure/services/ayah_video_composer.h"

#include "engine/channels.h"
#include "platform/registry/registry.h"

#include <tavrel/build_settings.h>

#include <cmath>

namespace app {

AyahVideoException::AyahVideoException(QString code, QString message)
    : std::runtime_error((code + QStringLiteral(": ") + message).toStdString()), code_(std::move(code)), message_(std::move(message)) {}

QString AyahVideoException::toString() const {
    // A message left out is a null string and prints as "null"; an empty but non-null one prints
    // as nothing.
    return QStringLiteral("AyahVideoException(") + code_ + QStringLiteral(", ") + (message_.isNull() ? QStringLiteral("null") : message_) +
           QLatin1Char(')');
}

QString AyahVideoComposer::channelName() { return QString::fromLatin1(tavrel::build::kAppId) + QStringLiteral("/ayah_video_composer"); }

QVariantMap AyahVideoComposer::arguments(const AyahVideoRequest& r) {
    return {{QStringLiteral("imagePath"), r.imagePath}, {QStringLiteral("audioPath"), r.audioPath},
            {QStringLiteral("outputPath"), r.outputPath}, {QStringLiteral("width"), r.width},
            {QStringLiteral("height"), r.height},       {QStringLiteral("tailMs"), r.tailMs}};
}

AyahVideoResult AyahVideoComposer::resultFrom(const QVariant& reply) {
    if (!reply.isValid() || reply.isNull()) throw AyahVideoException(QStringLiteral("encode_failed"), QStringLiteral("The platform returned nothing."));
    if (reply.typeId() != QMetaType::QVariantMap) throw AyahVideoReplyTypeError(QStringLiteral("The reply is not a map"));
    const QVariantMap map = reply.toMap();
    // A missing key gives an invalid QVariant, which then fails its type check below just as a
    // wrong type does.
    const QVariant path = map.value(QStringLiteral("path"));
    const QVariant duration = map.value(QStringLiteral("durationMs"));
    const QVariant bytes = map.value(QStringLiteral("bytes"));
    // Compares the exact type instead of asking whether a conversion exists, since QVariant would
    // also convert the text "12" or a bool to a number.
    const auto isNumber = [](const QVariant& v) {
        switch (v.typeId()) {
            case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
            case QMetaType::Double: case QMetaType::Float: case QMetaType::Long: case QMetaType::ULong: return true;
            default: return false;
        }
    };
    if (path.typeId() != QMetaType::QString) throw AyahVideoReplyTypeError(QStringLiteral("\"path\" is not a text"));
    if (!isNumber(duration)) throw AyahVideoReplyTypeError(QStringLiteral("\"durationMs\" is not a number"));
    // Required in the reply although the result does not carry it.
    if (!isNumber(bytes)) throw AyahVideoReplyTypeError(QStringLiteral("\"bytes\" is not a number"));
    // Whole and fractional numbers both go through double and are rounded to the nearest
    // millisecond: 1999.6 becomes 2000.
    return {path.toString(), qint64(std::llround(duration.toDouble()))};
}

QCoro::Task<AyahVideoResult> AyahVideoComposer::composeWith(AyahVideoRequest request) {
    engine::MethodChannel channel(*messenger_, channelName());
    auto call = channel.call(QStringLiteral("compose"), arguments(request));
    const engine::MethodResult result = co_await std::move(call);
    switch (result.kind()) {
        case engine::MethodResult::Kind::Success: co_return resultFrom(result.value());
        case engine::MethodResult::Kind::Error: throw AyahVideoException(result.errorInfo().code, result.errorInfo().message);
        case engine::MethodResult::Kind::NotImplemented: break;
    }
    throw AyahVideoChannelError(QStringLiteral("No implementation found for method compose on channel ") + channelName());
}

QCoro::Task<AyahVideoResult> AyahVideoComposer::compose(AyahVideoRequest request) {
    auto* composer = platform::tryFind<AyahVideoComposer>();
    // Same type and text as an unanswered channel in composeWith, so callers handle both cases
    // alike.
    if (!composer) throw AyahVideoChannelError(QStringLiteral("No implementation found for method compose on channel ") + channelName());
    auto composing = composer->composeWith(std::move(request));
    co_return co_await std::move(composing);
}

}  // namespace app
