#pragma once
// Sharing text and files through the share plugin's channel. On this platform the plugin puts the text on
// the clipboard, so the user is told it was copied.

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace engine {
class BinaryMessenger;
}

namespace app {

class ShareService {
public:
    virtual ~ShareService() = default;
    // How the text was handed on: "clipboard", another method the platform names, or empty when
    // it could not be shared.
    virtual QCoro::Task<QString> shareText(QString text) = 0;
    // Hands files on (here: reveals their folder); how, as above, or empty when it failed.
    virtual QCoro::Task<QString> shareFiles(QStringList paths, QString mimeType = {});
};

class ChannelShareService final : public ShareService {
public:
    explicit ChannelShareService(engine::BinaryMessenger& messenger) : messenger_(&messenger) {}
    QCoro::Task<QString> shareText(QString text) override;
    QCoro::Task<QString> shareFiles(QStringList paths, QString mimeType = {}) override;

    static constexpr const char kChannel[] = "tavrel/share";

private:
    engine::BinaryMessenger* messenger_;
};

// Shares with the registered service, or puts the text on the clipboard when there is none (a
// test or an embedding without plugins); how it went, as ShareService::shareText says.
QCoro::Task<QString> shareTextOrCopy(QString text);
// The notice that a text went to the clipboard for the user to paste.
void showCopiedNotice();
// Shares with the registered service and tells the user the outcome in a short snack bar.
QCoro::Task<> shareTextWithNotice(QString text);

}  // namespace app
