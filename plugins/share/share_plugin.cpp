/*
 * Shares text by putting it on the clipboard and files by opening the folder that holds them. Both
 * calls build their text with joined(). Opening the folder goes through a replaceable function,
 * which by default is the desktop's own URL opener.
 */
#include "plugins/share/share_plugin.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>

namespace plugins {

namespace {

class SharePlugin final : public engine::Plugin {
public:
    SharePlugin(engine::PluginRegistrar* registrar, RevealFolder reveal)
        : reveal_(std::move(reveal)), channel_(registrar->messenger(), kShareChannel) {
        channel_.setMethodCallHandler([this](const engine::MethodCall& call, engine::MethodReply reply) {
            if (call.method == "shareText") shareText(call, reply);
            else if (call.method == "shareFiles") shareFiles(call, reply);
            else reply.notImplemented();
        });
    }

private:
    // Puts the subject on a line above the text: " Trip " and "Day 1" give "Trip", a line break
    // and "Day 1". Only the subject is trimmed.
    static QString joined(const engine::MethodCall& call) {
        const QString subject = call.argument("subject").toString().trimmed();
        const QString text = call.argument("text").toString();
        return subject.isEmpty() ? text : subject + QLatin1Char('\n') + text;
    }

    void shareText(const engine::MethodCall& call, const engine::MethodReply& reply) {
        const QString text = joined(call);
        // Trimmed only for this test; the clipboard gets the text with its own spacing.
        if (text.trimmed().isEmpty()) return reply.error("empty", "Nothing to share");
        QGuiApplication::clipboard()->setText(text);
        reply.success(QVariantMap{{"status", "success"}, {"method", "clipboard"}});
    }

    void shareFiles(const engine::MethodCall& call, const engine::MethodReply& reply) {
        const QVariantList paths = call.argument("paths").toList();
        if (paths.isEmpty()) return reply.error("invalid_path", "No file to share");
        QList<QFileInfo> files;
        // Every path is checked before anything happens, so one bad path refuses the whole call
        // and leaves the clipboard untouched.
        for (const QVariant& p : paths) {
            const QFileInfo info(p.toString());
            if (!info.isAbsolute() || !info.isFile()) return reply.error("invalid_path", "Only existing files can be shared");
            files.append(info);
        }
        if (!joined(call).trimmed().isEmpty()) QGuiApplication::clipboard()->setText(joined(call));
        // Only the first file's folder is opened, also when the others lie elsewhere. The list
        // cannot be empty here, since empty paths were refused above.
        const bool shown = reveal_(QUrl::fromLocalFile(files.first().absolutePath()));
        // A folder that did not open is reported as a status, not as an error; text already copied
        // stays on the clipboard.
        reply.success(QVariantMap{{"status", shown ? "success" : "unavailable"}, {"method", "reveal"}});
    }

    RevealFolder reveal_;
    engine::MethodChannel channel_;
};

}  // namespace

void RegisterSharePlugin(engine::PluginRegistrar* registrar) {
    RegisterSharePlugin(registrar, [](const QUrl& folder) { return QDesktopServices::openUrl(folder); });
}

void RegisterSharePlugin(engine::PluginRegistrar* registrar, RevealFolder reveal) {
    registrar->addPlugin(std::make_unique<SharePlugin>(registrar, std::move(reveal)));
}

}  // namespace plugins
