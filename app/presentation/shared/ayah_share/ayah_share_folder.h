#pragma once
// The one folder that sharing writes into: posters, cached recitations and videos. It lives under
// the temporary folder, belongs to the user alone (0700), and is kept small: at each export,
// posters and videos older than a day and recitations beyond a size limit (oldest first) go.
// Names made from outside text keep only letters, digits, "_" and "-", and every path must
// resolve inside the folder.

#include <QDateTime>
#include <QString>

#include <stdexcept>

namespace app {

class ShareExportError : public std::runtime_error {
public:
    // userText, when given, tells the user why (in Arabic); the message is for the log.
    explicit ShareExportError(const QString& message, QString userText = {})
        : std::runtime_error(message.toStdString()), message_(message), userText_(std::move(userText)) {}
    const QString& message() const { return message_; }
    const QString& userText() const { return userText_; }

private:
    QString message_;
    QString userText_;
};

namespace ShareFolder {
inline constexpr qint64 kRecitationLimitBytes = 64LL * 1024 * 1024;
inline constexpr qint64 kExportMaxAgeSecs = 24 * 60 * 60;

// The folder, created when missing with owner-only rights; throws ShareExportError when it
// cannot be made private (a link, another owner, not a folder).
QString path();
// Replaces the temporary folder it lives under (tests); empty restores the platform's.
void setBaseForTests(const QString& base);
// Letters, digits, "_" and "-" of the text; a short hash of it when nothing is left.
QString safeName(const QString& text);
// The absolute path of a file name in the folder; throws when it would resolve outside.
QString fileIn(const QString& name);
// Removes old posters and videos and trims the recitations to the limit.
void prune(const QDateTime& now = QDateTime::currentDateTimeUtc(), qint64 recitationLimit = kRecitationLimitBytes);
}  // namespace ShareFolder

}  // namespace app
