/*
 * Draws posters into PNG files, builds the share texts and verse videos, and passes the results to
 * the share service. An image share draws the widget first, then encodes and writes it on a single
 * worker thread, and awaits that file before handing it over. A video share captures its poster,
 * fetches the recitation, composes both into an mp4, lets the caller react to the result and then
 * shares it. Failures travel as ShareExportError, in many cases with a text for the user. File
 * names are built from verse, root, style and reciter, so exporting the same thing again replaces
 * its earlier file.
 */
#include "app/presentation/shared/ayah_share/ayah_share_renderer.h"

#include "app/infrastructure/services/share.service.h"
#include "app/infrastructure/utils/clock_text.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/utils/app_utils.h"
#include "platform/images/png_writer.h"
#include "platform/registry/registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <optional>

namespace app {

namespace {

const QString kNotDrawnText = QStringLiteral("تعذّر رسم الصورة، أعد فتح المشاركة وحاول مرة أخرى");

QString nativeFolderOf(const QString& path) {
    return AppUtils::leftToRightRun(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
}

// An empty method means a refusal and becomes an error. The clipboard gives no sign of its own, so
// the user gets a notice; other methods end silently.
QCoro::Task<> shareTextMessage(QString text) {
    auto sharing = shareTextOrCopy(std::move(text));
    const QString method = co_await std::move(sharing);
    if (method.isEmpty()) throw ShareExportError(QStringLiteral("The share facility refused the text"));
    if (method == QLatin1String("clipboard")) showCopiedNotice();
}

// zlib's level 2 of 9; Qt's encoder defaults to 6.
constexpr int kPngLevel = 2;

bool opaque(const QImage& image) {
    if (!image.hasAlphaChannel()) return true;
    // Other formats with alpha are not scanned; answering false merely keeps their alpha channel
    // in the PNG.
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_ARGB32) return false;
    const int w = image.width(), h = image.height();
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // ANDing the pixels of a row leaves 0xFF in the top byte only if each of them is fully
        // opaque; one pixel with alpha 0x80 brings it down to 0x80 or less. Testing after each row
        // ends the scan at the first row with any transparency.
        QRgb all = 0xFF000000u;
        for (int x = 0; x < w; ++x) all &= row[x];
        if ((all >> 24) != 0xFF) return false;
    }
    return true;
}

}  // namespace

QByteArray encodeSharePng(const QImage& image) {
    // Without the alpha the encoder neither un-premultiplies nor writes a fourth channel.
    return platform::writePng(image, !opaque(image), kPngLevel);
}

namespace {

QImage drawForShare(const SharePosterKey& boundary) {
    // The key is a QPointer and turns null when the poster widget is destroyed, so a closed sheet
    // ends in this error and not in a dangling pointer.
    if (!boundary || !boundary->isVisible()) throw ShareExportError(QStringLiteral("The poster is not on screen."), kNotDrawnText);
    return boundary->render(kPosterCaptureRatio);
}

// Touches no widget: runs on any thread.
QString writeSharePng(QImage image, const QString& baseName) {
    const QByteArray bytes = encodeSharePng(image);
    image = QImage();  // released after encoding, whatever came of it
    if (bytes.isEmpty()) throw ShareExportError(QStringLiteral("The poster produced no PNG bytes."), kNotDrawnText);
    ShareFolder::prune();
    const QString path = ShareFolder::fileIn(baseName + QStringLiteral(".png"));
    // QSaveFile writes to a temporary file and puts it in place at commit(). A short write or a
    // full disk therefore leaves an earlier poster of the same name intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ShareExportError(QStringLiteral("Could not write the poster file"),
                               QStringLiteral("تعذّر حفظ الصورة في ") + nativeFolderOf(path) + QStringLiteral("، تحقّق من المساحة المتاحة"));
    return path;
}

}  // namespace

QString captureSharePng(const SharePosterKey& boundary, const QString& baseName) { return writeSharePng(drawForShare(boundary), baseName); }

QThreadPool& shareWriterPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;  // left to the process: a write may still run at exit
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

// The poster is drawn in the lambda's capture, so on the calling thread before the task is queued,
// as widgets may be painted only on the UI thread. The worker gets the finished image and touches
// no widget.
QCoro::Task<QString> saveSharePng(SharePosterKey boundary, QString baseName) {
    // Carries a failure back as a value. ShareExportError is no QException, so thrown inside the
    // task it would reach the waiting side as QUnhandledException and lose its user text.
    struct Written {
        QString path;
        std::optional<ShareExportError> error;
    };
    // Futures are named before co_await: g++ 12 destroys temporaries of a co_await expression twice.
    auto writing = QtConcurrent::run(&shareWriterPool(), [image = drawForShare(boundary), baseName]() -> Written {
        try {
            return {writeSharePng(image, baseName), std::nullopt};
        } catch (const ShareExportError& e) {
            return {QString(), e};
        }
    });
    const Written written = co_await writing;
    if (written.error) throw *written.error;
    co_return written.path;
}

// Surah 2, ayah 255 gives "ayah-2-255-", then the style's name and the suffix. The number after
// "ayah-" keeps these names apart from the "ayah-audio-" files, which prune treats differently.
QString ayahShareBaseName(const QuranAyah& verse, AyahShareStyle style, const QString& suffix) {
    return QStringLiteral("ayah-%1-%2-").arg(verse.surah).arg(verse.ayah) + styleName(style) + suffix;
}

QString rootShareBaseName(const RootShareData& data, RootShareStyle style) {
    // The key is text from the root's data, and fileIn throws on a name with a slash, hence
    // safeName.
    return QStringLiteral("root-") + ShareFolder::safeName(data.fileKey()) + QLatin1Char('-') + styleName(style);
}

QString captureAyahSharePng(const QuranAyah& verse, const SharePosterKey& boundary, AyahShareStyle style, const QString& suffix) {
    return captureSharePng(boundary, ayahShareBaseName(verse, style, suffix));
}

// The type only picks the wording here, video or picture; an empty type counts as a picture. The
// file is already written at this point, so both failure texts still tell the user where it lies.
QCoro::Task<> shareFile(QString path, QString mimeType) {
    const QString saved = (mimeType.startsWith(QLatin1String("video")) ? QStringLiteral("حُفظ الفيديو في ") : QStringLiteral("حُفظت الصورة في ")) +
                          nativeFolderOf(path);
    const QString notShown = saved + QStringLiteral("، وتعذّر فتح مجلده");
    auto* share = platform::tryFind<ShareService>();
    if (!share) throw ShareExportError(QStringLiteral("No share facility"), notShown);
    auto sharing = share->shareFiles({path}, mimeType);
    const QString method = co_await std::move(sharing);
    if (method.isEmpty()) throw ShareExportError(QStringLiteral("The share facility refused the file"), notShown);
    // Here the file is shown in its folder: the user is told where it went.
    if (method == QLatin1String("reveal")) GetSnackbars::shortSnackbar(saved);
}

QCoro::Task<> shareAyahAsImage(QuranAyah verse, SharePosterKey boundary, ShareOrigin, AyahShareStyle style) {
    auto saving = saveSharePng(boundary, ayahShareBaseName(verse, style));
    const QString path = co_await std::move(saving);
    auto sharing = shareFile(path, QString());
    co_await std::move(sharing);
}

QCoro::Task<> shareRootAsImage(SharePosterKey boundary, RootShareData data, ShareOrigin, RootShareStyle style) {
    auto saving = saveSharePng(boundary, rootShareBaseName(data, style));
    const QString path = co_await std::move(saving);
    auto sharing = shareFile(path, QString());
    co_await std::move(sharing);
}

QCoro::Task<> shareAyahAsText(QuranAyah verse, QString surahName, ShareOrigin) {
    auto sharing = shareTextMessage(ayahShareMessage(verse, surahName));
    co_await std::move(sharing);
}

QCoro::Task<> shareRootAsText(RootShareData data, ShareOrigin) {
    auto sharing = shareTextMessage(rootShareMessage(data));
    co_await std::move(sharing);
}

QString ayahVideoFileName(const QuranAyah& verse, AyahShareStyle style, const ReciterRef& reciter) {
    return ayahShareBaseName(verse, style) + QLatin1Char('-') + ShareFolder::safeName(reciter.id) + QStringLiteral(".mp4");
}

// The audio object is held by reference across the awaits, so the caller must keep it alive until
// the task ends. The poster is captured before the first await, while its widget is still known to
// be there.
QCoro::Task<AyahVideoResult> composeAyahShareVideo(AyahShareAudio& audio, QuranAyah verse, SharePosterKey videoPoster,
                                                   ReciterRef reciter, AyahShareStyle style, ComposeVideo compose) {
    // The "-video" suffix keeps this picture from replacing the still image of the same verse and
    // style.
    const QString image = captureAyahSharePng(verse, videoPoster, style, QStringLiteral("-video"));
    auto fetching = audio.pathFor(reciter, verse.surah, verse.ayah);
    const QString recitation = co_await std::move(fetching);
    AyahVideoRequest request;
    request.imagePath = image;
    request.audioPath = recitation;
    request.outputPath = ShareFolder::fileIn(ayahVideoFileName(verse, style, reciter));
    // An empty function means the real composer.
    if (!compose) compose = [](AyahVideoRequest r) { return AyahVideoComposer::compose(std::move(r)); };
    auto composing = compose(request);
    co_return co_await std::move(composing);
}

QCoro::Task<AyahVideoResult> shareAyahAsVideo(AyahShareAudio& audio, QuranAyah verse, SharePosterKey videoPoster,
                                              std::function<QCoro::Task<>(AyahVideoResult)> beforeShare, ShareOrigin,
                                              ReciterRef reciter, AyahShareStyle style, ComposeVideo compose) {
    auto making = composeAyahShareVideo(audio, verse, videoPoster, reciter, style, compose);
    const AyahVideoResult result = co_await std::move(making);
    // Awaited before sharing, so the caller can show something about the finished video first; if
    // it throws, the file is not shared.
    if (beforeShare) {
        auto warning = beforeShare(result);
        co_await std::move(warning);
    }
    auto sharing = shareFile(result.path, QStringLiteral("video/mp4"));
    co_await std::move(sharing);
    co_return result;
}

// Whole seconds, cut and not rounded: 61,999 ms counts as 61 s.
QString formatVideoDuration(qint64 ms) { return clockMSs(ms / 1000); }

QString ayahShareMessage(const QuranAyah& verse, const QString& surahName) {
    const QString n = QString::number(verse.ayah);
    const QString ref = surahName.trimmed().isEmpty() ? QStringLiteral("الآية ") + n
                                                      : QStringLiteral("سورة ") + surahName + QStringLiteral(" · الآية ") + n;
    return QStringLiteral("﴿ ") + verse.uthmani + QStringLiteral(" ﴾") + QLatin1Char('\n') + ref;
}

QString rootShareMessage(const RootShareData& data) {
    QStringList lines;
    // A missing link becomes an empty string and is dropped with the other blank parts, so the
    // message has no empty lines.
    for (const QString& part : {data.letters, data.meaning, data.shareUri ? data.shareUri->toString(QUrl::FullyEncoded) : QString()}) {
        const QString t = part.trimmed();
        if (!t.isEmpty()) lines << t;
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace app
