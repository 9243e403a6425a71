#pragma once
// Saving an image to the picture gallery through the gallery plugin's channel. Failures carry
// their kind, so that a refused access and a full disk can be told apart from the rest.

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>

namespace engine {
class BinaryMessenger;
}

namespace app {

enum class GalleryFailureKind { accessDenied, notEnoughSpace, other };

class GalleryFailure : public std::exception {
public:
    GalleryFailure(GalleryFailureKind kind, QString message) : kind_(kind), message_(std::move(message)) {}
    GalleryFailureKind kind() const { return kind_; }
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return "gallery failure"; }

private:
    GalleryFailureKind kind_;
    QString message_;
};

class GalleryService {
public:
    virtual ~GalleryService() = default;
    virtual QCoro::Task<bool> hasAccess() = 0;
    virtual QCoro::Task<bool> requestAccess() = 0;
    // Saves the bytes under the name (no album); throws GalleryFailure.
    virtual QCoro::Task<> saveImage(QByteArray bytes, QString name) = 0;
};

class ChannelGalleryService final : public GalleryService {
public:
    explicit ChannelGalleryService(engine::BinaryMessenger& messenger) : messenger_(&messenger) {}
    // The desktop's Pictures folder needs no grant: access is the folder being writable, which
    // the save itself reports.
    QCoro::Task<bool> hasAccess() override;
    QCoro::Task<bool> requestAccess() override;
    QCoro::Task<> saveImage(QByteArray bytes, QString name) override;

    static constexpr const char kChannel[] = "tavrel/gallery_saver";
    // The plugin's "errorKind" of a failed save.
    static GalleryFailureKind kindOf(const QString& errorKind);

private:
    engine::BinaryMessenger* messenger_;
};

}  // namespace app
