#pragma once
// From poster to something the platform can share: the poster captured as a 1080 × 1920 PNG in
// the share folder under its fixed name, the two text messages, and the hand-over to the share
// facility (here text goes to the clipboard and files are revealed in the file manager).

#include "app/data/models/quran/quran_ayah.model.h"
#include "app/infrastructure/services/ayah_video_composer.h"
#include "app/presentation/shared/ayah_share/ayah_share_audio.h"
#include "app/presentation/shared/ayah_share/ayah_share_chrome.h"
#include "app/presentation/shared/ayah_share/ayah_share_folder.h"
#include "app/presentation/shared/ayah_share/root_share_data.h"

#include <QPointer>
#include <QRect>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <optional>

namespace app {

using SharePosterKey = QPointer<SharePosterFrame>;
using ShareOrigin = std::optional<QRect>;

// A captured poster as PNG bytes, without loss: an opaque picture goes without its alpha, and
// with a lighter compression than the default (a third larger, in half the time); empty when
// the encoder failed.
QByteArray encodeSharePng(const QImage& image);
// Throws ShareExportError: the poster is not on screen, it gave no bytes, the file failed.
QString captureSharePng(const SharePosterKey& boundary, const QString& baseName);
// The same with the encoding and the file on shareWriterPool(): only the drawing holds the UI
// thread. Throws as captureSharePng does.
QCoro::Task<QString> saveSharePng(SharePosterKey boundary, QString baseName);
// One thread for the posters' files, so that captures are written in the order they were made.
QThreadPool& shareWriterPool();
QString ayahShareBaseName(const QuranAyah& verse, AyahShareStyle style, const QString& suffix = {});
QString rootShareBaseName(const RootShareData& data, RootShareStyle style);
QString captureAyahSharePng(const QuranAyah& verse, const SharePosterKey& boundary, AyahShareStyle style, const QString& suffix = {});

QCoro::Task<> shareAyahAsImage(QuranAyah verse, SharePosterKey boundary, ShareOrigin origin, AyahShareStyle style);
QCoro::Task<> shareRootAsImage(SharePosterKey boundary, RootShareData data, ShareOrigin origin, RootShareStyle style);
QCoro::Task<> shareAyahAsText(QuranAyah verse, QString surahName, ShareOrigin origin);
QCoro::Task<> shareRootAsText(RootShareData data, ShareOrigin origin);
// One file to the share facility; throws ShareExportError when it refuses.
QCoro::Task<> shareFile(QString path, QString mimeType);

// The verse video: the video poster, the recitation, then the composer (replaceable for tests).
using ComposeVideo = std::function<QCoro::Task<AyahVideoResult>(AyahVideoRequest)>;
QString ayahVideoFileName(const QuranAyah& verse, AyahShareStyle style, const ReciterRef& reciter);
QCoro::Task<AyahVideoResult> composeAyahShareVideo(AyahShareAudio& audio, QuranAyah verse, SharePosterKey videoPoster,
                                                   ReciterRef reciter, AyahShareStyle style, ComposeVideo compose = {});
QCoro::Task<AyahVideoResult> shareAyahAsVideo(AyahShareAudio& audio, QuranAyah verse, SharePosterKey videoPoster,
                                              std::function<QCoro::Task<>(AyahVideoResult)> beforeShare, ShareOrigin origin,
                                              ReciterRef reciter, AyahShareStyle style, ComposeVideo compose = {});
// "m:ss" of a duration in milliseconds.
QString formatVideoDuration(qint64 ms);

QString ayahShareMessage(const QuranAyah& verse, const QString& surahName);
QString rootShareMessage(const RootShareData& data);

}  // namespace app
