#pragma once
// The recitation of one verse as a local file for the verse video: an installed per-verse
// download when there is one, else the share folder's cache, else the verse's file from the
// per-ayah host (written to ".part", then moved, so a cached file is always complete).

#include "app/data/models/audio/reciter_ref.model.h"

#include <QMap>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

namespace app {

class AyahShareAudioException : public std::runtime_error {
public:
    AyahShareAudioException(QString message, std::optional<QString> cause = std::nullopt);
    const QString& message() const { return message_; }
    const std::optional<QString>& cause() const { return cause_; }
    QString toString() const;

private:
    QString message_;
    std::optional<QString> cause_;
};

// Always a per-ayah reciter: itself when in the table, mapped from a recitation-API id, else the
// table's first.
ReciterRef ayahVideoReciterFor(const std::optional<ReciterRef>& reciter);

// The installed per-verse files of a reciter's surah (empty without the offline database).
QCoro::Task<QMap<int, QString>> lookupDownloadedAyahFiles(ReciterRef reciter, int surah);

class AyahShareAudio {
public:
    static constexpr int kTimeoutMs = 25000;
    // One verse's recitation: the longest at the highest bit rate is a few MiB.
    static constexpr qint64 kMaxBytes = 16ll << 20;
    inline static const QString kDownloadFailed = QStringLiteral("تعذّر تنزيل التلاوة. تحقّق من الاتصال وحاول مجددًا");
    inline static const QString kNotAvailable = QStringLiteral("هذه الآية غير متوفرة بصوت هذا القارئ. اختر قارئًا آخر");

    struct Options {
        std::function<QUrl(const QString& folder, int surah, int verse)> urlFor;  // everyayahAyahUrl by default
        std::function<QString()> folder;                                          // the share folder by default
        std::function<QCoro::Task<QMap<int, QString>>(ReciterRef, int)> lookup;   // lookupDownloadedAyahFiles
        int timeoutMs = kTimeoutMs;
        qint64 maxBytes = kMaxBytes;  // a larger answer fails before it is held whole
    };

    AyahShareAudio();
    explicit AyahShareAudio(Options options);
    ~AyahShareAudio();

    // Throws AyahShareAudioException.
    QCoro::Task<QString> pathFor(ReciterRef reciter, int surah, int verse);
    static QString cacheFileName(const ReciterRef& reciter, int surah, int verse);
    void close();
    bool closed() const { return !client_; }

private:
    QCoro::Task<QString> download(ReciterRef reciter, int surah, int verse, QString target);

    Options options_;
    std::unique_ptr<QNetworkAccessManager> client_;
    // Expires with the helper: a lookup that ends after its sheet closed stops there.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace app
