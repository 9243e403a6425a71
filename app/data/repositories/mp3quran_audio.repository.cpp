/*
 * Pairs a reciter's audio URL for a surah with verse timings taken from a bundled JSON asset. The
 * first request starts one load through the injected loader and parses the text into a map; later
 * requests wait for that load or reuse its outcome, which lives in a shared state object. Waiting
 * callers are woken by a timer in that state, so a running event loop is needed.
 */
#include "app/data/repositories/mp3quran_audio.repository.h"

#include "app/data/models/quran/word_keys.h"
#include "app/infrastructure/utils/asset_path.h"
#include "platform/async/detach.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <cmath>

namespace app {

namespace {

// All or nothing: one bad span rejects the whole surah, so a partial verse list is never returned.
// The verse number is truncated, so 1.7 counts as 1 and 0.9 fails as 0; a span such as [2, 50, 50]
// fails because start must lie before end.
std::optional<QList<VerseTimestamp>> readSpans(int surah, const QJsonArray& spans) {
    QList<VerseTimestamp> out;
    for (const QJsonValue& v : spans) {
        const QJsonArray span = v.toArray();
        if (!v.isArray() || span.size() < 3 || !span.at(0).isDouble() || !span.at(1).isDouble() || !span.at(2).isDouble())
            return std::nullopt;
        const double n = std::trunc(span.at(0).toDouble());
        const double start = span.at(1).toDouble();
        const double end = span.at(2).toDouble();
        if (!(n >= 1) || !(start < end)) return std::nullopt;
        out.append({verseKeyOf(surah, int(n)), start, end, {}});
    }
    return out;
}

}  // namespace

// Text that is not a JSON object with a "tables" object gives an empty map, not an exception. A
// bad entry is skipped alone and the others stay.
QMap<QString, QList<VerseTimestamp>> mp3QuranTimingTables(const QByteArray& text) {
    QMap<QString, QList<VerseTimestamp>> out;
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject()) return out;
    const QJsonValue tables = doc.object().value(QStringLiteral("tables"));
    if (!tables.isObject()) return out;
    const QJsonObject t = tables.toObject();
    for (auto it = t.begin(); it != t.end(); ++it) {
        const QString key = it.key();
        bool ok = false;
        // Takes the digits after the last colon: "5:112" gives surah 112. Without a colon,
        // lastIndexOf returns -1 and the whole key is read as the number.
        const int surah = key.mid(key.lastIndexOf(u':') + 1).toInt(&ok);
        if (!ok || !it.value().isObject()) continue;
        const QJsonValue spans = it.value().toObject().value(QStringLiteral("spans"));
        if (!spans.isArray() || spans.toArray().isEmpty()) continue;
        if (auto verses = readSpans(surah, spans.toArray())) out.insert(key, *verses);
    }
    return out;
}

// Owned jointly by the repository and the running load, so the load can finish after the
// repository is gone.
struct Mp3QuranAudioRepository::Tables {
    bool finished = false;
    std::exception_ptr error;
    QMap<QString, QList<VerseTimestamp>> map;
    QTimer wake;
};

Mp3QuranAudioRepository::Mp3QuranAudioRepository(AssetLoader loader) : loader_(std::move(loader)) {}

Mp3QuranAudioRepository::~Mp3QuranAudioRepository() = default;

Mp3QuranAudioRepository::AssetLoader Mp3QuranAudioRepository::fileLoader() {
    return [](QString relative) -> QCoro::Task<QByteArray> {
        QFile file(assetPath(relative));
        if (!file.open(QIODevice::ReadOnly)) throw StateError(QStringLiteral("cannot read ") + relative);
        co_return file.readAll();
    };
}

QCoro::Task<QMap<QString, QList<VerseTimestamp>>> Mp3QuranAudioRepository::tables() {
    if (!tables_) {
        // Started once; every caller, now or later, waits for this one result.
        tables_ = std::make_shared<Tables>();
        tables_->wake.setSingleShot(true);
        // The loader and state are passed as parameters, not captured: the lambda object dies at
        // the end of this statement, while parameters live on in the coroutine frame.
        platform::detach([](AssetLoader loader, std::shared_ptr<Tables> t) -> QCoro::Task<> {
            try {
                auto load = loader(QString::fromLatin1(kTimingsAsset));
                const QByteArray text = co_await std::move(load);
                t->map = mp3QuranTimingTables(text);
            } catch (...) {
                t->error = std::current_exception();
            }
            // Set after the map or error is stored, because waiters read both as soon as they see
            // it. The zero timer then fires from the event loop, not inside this coroutine.
            t->finished = true;
            t->wake.start(0);
        }(loader_, tables_));
    }
    const std::shared_ptr<Tables> t = tables_;
    while (!t->finished) co_await qCoro(&t->wake, &QTimer::timeout);
    // A failure stays stored, so later calls rethrow it without loading again.
    if (t->error) std::rethrow_exception(t->error);
    co_return t->map;
}

QCoro::Task<ChapterAudio> Mp3QuranAudioRepository::getChapterAudio(Mp3QuranReciter reciter, int surah) {
    auto load = tables();
    const QMap<QString, QList<VerseTimestamp>> map = co_await std::move(load);
    // Must match the asset's key exactly: reciter 5 and surah 112 look up "5:112".
    const QString key = QString::number(reciter.id) + u':' + QString::number(surah);
    const auto it = map.constFind(key);
    if (it == map.cend())
        throw StateError(QStringLiteral("no bundled timings for mp3quran read ") + QString::number(reciter.id) +
                         QStringLiteral(", surah ") + QString::number(surah));
    co_return ChapterAudio{reciter.surahUrl(surah).toString(), *it};
}

}  // namespace app
