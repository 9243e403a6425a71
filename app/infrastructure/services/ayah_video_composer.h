#pragma once
// The client of the native video composer: "compose" on the channel named by the app id followed
// by "/ayah_video_composer" turns a still image and an audio file into an MP4. No host here
// answers that channel, so every call fails with the channel's own failure.

#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <stdexcept>

namespace engine {
class BinaryMessenger;
}

namespace app {

struct AyahVideoResult {
    QString path;
    qint64 duration = 0;  // milliseconds
};

// A failure the composer reported (or "encode_failed" when it answered nothing).
class AyahVideoException : public std::runtime_error {
public:
    AyahVideoException(QString code, QString message = {});
    const QString& code() const { return code_; }
    const QString& message() const { return message_; }
    QString toString() const;

private:
    QString code_, message_;
};

// The channel itself failed: nobody answers it (no native composer), or it broke.
class AyahVideoChannelError : public std::runtime_error {
public:
    explicit AyahVideoChannelError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// A reply map lacking a key or holding a value of another type.
class AyahVideoReplyTypeError : public std::runtime_error {
public:
    explicit AyahVideoReplyTypeError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

struct AyahVideoRequest {
    QString imagePath, audioPath, outputPath;
    int width = 1080, height = 1920, tailMs = 400;
};

class AyahVideoComposer {
public:
    explicit AyahVideoComposer(engine::BinaryMessenger& messenger) : messenger_(&messenger) {}
    static QString channelName();
    static QVariantMap arguments(const AyahVideoRequest& request);
    // Checks a reply of the channel (the type errors above, "encode_failed" for no value).
    static AyahVideoResult resultFrom(const QVariant& reply);

    QCoro::Task<AyahVideoResult> composeWith(AyahVideoRequest request);
    // Through the registered composer; without one the call fails as the desktop channel does.
    static QCoro::Task<AyahVideoResult> compose(AyahVideoRequest request);

private:
    engine::BinaryMessenger* messenger_;
};

}  // namespace app
