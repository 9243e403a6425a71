// The chapter-audio lookup with its caches (four surahs in memory, a bounded set in the
// key-value store) and the recitation files the user downloaded earlier.
#include "app/data/services/mushaf_audio.service.h"

#include "app/data/models/audio/mp3quran_reciters.model.h"
#include "app/data/offline/offline_readers.h"
#include "app/data/offline/offline_database.h"
#include "app/data/repositories/mp3quran_audio.repository.h"
#include "app/data/repositories/quran_audio.repository.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/utils/safe_call.h"
#include "platform/registry/registry.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace app {

namespace {

// Names one reciter's surah inside the chapterTimings setting: a reciter encoded as R with surah 2
// gives "R_2".
QString chapterIdOf(const ReciterRef& reciter, int surah) { return reciter.encode() + u'_' + QString::number(surah); }

QString storedKeyOf(const ReciterRef& reciter, int surah) {
    return MushafAudioSettings::chapterTimings.storageKey(chapterIdOf(reciter, surah));
}

// Key of the in-memory cache only. It differs from the stored key, so dropping a surah has to
// build both.
QString memoryKeyOf(const ReciterRef& reciter, int surah) { return reciter.encode() + u':' + QString::number(surah); }

// The stored keys, longest unused first and latest used last. Missing or unparsable text yields an
// empty list, and entries that are not strings are skipped.
QStringList readOrder(const SettingStore& settings) {
    QStringList keys;
    const QJsonArray stored = QJsonDocument::fromJson(settings.get(MushafAudioSettings::chapterOrder).toUtf8()).array();
    for (const QJsonValue& v : stored)
        if (v.isString()) keys << v.toString();
    return keys;
}

void writeOrder(SettingStore& settings, const QStringList& order) {
    settings.set(MushafAudioSettings::chapterOrder,
                 QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(order)).toJson(QJsonDocument::Compact)));
}

}  // namespace

// The throwing lookup runs inside safeCall, so its StateErrors and fetch failures reach the caller
// as a failed Result.
QCoro::Task<Result<ChapterAudio>> MushafAudioService::chapterAudioFor(ReciterRef reciter, int surah) {
    auto lookup = [this, reciter, surah] { return loadChapterAudio(reciter, surah); };
    co_return co_await safeCall(lookup);
}

// Tries memory, then the store, then a fetch, and fills the faster layers on the way back.
// fromCache may be null; it is written only before the first co_await, and becomes true only on a
// hit in memory or in the store.
QCoro::Task<ChapterAudio> MushafAudioService::loadChapterAudio(ReciterRef reciter, int surah, bool* fromCache) {
    if (fromCache) *fromCache = false;
    if (reciter.source == ReciterSource::everyayah)
        throw StateError(QStringLiteral("everyayah has no chapter timestamps: ") + reciter.encode());
    const QString storedKey = storedKeyOf(reciter, surah);
    if (reciter.source == ReciterSource::mp3quran) {
        // Its timings are bundled: nothing of it is cached.
        if (storage_->contains(storedKey)) storage_->remove(storedKey);
        auto fetch = fetchChapterAudio(reciter, surah);
        co_return co_await std::move(fetch);
    }
    const QString memoryKey = memoryKeyOf(reciter, surah);
    if (const ChapterAudio* held = chapterCache_.find(memoryKey)) {
        // Copied first, because held points into the cache that touchChapter is about to change.
        const ChapterAudio hit = *held;
        touchChapter(memoryKey, hit);
        // A surah played from memory is in use too: the store keeps it.
        if (storage_->contains(storedKey)) noteStoredUse(storedKey);
        if (fromCache) *fromCache = true;
        co_return hit;
    }
    // Text that is not a JSON object falls through to the fetch, just as an exception from
    // ChapterAudio::fromJson does.
    if (const auto text = settings_.stored(MushafAudioSettings::chapterTimings, chapterIdOf(reciter, surah))) {
        try {
            const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
            if (doc.isObject()) {
                const ChapterAudio stored = ChapterAudio::fromJson(doc.object());
                touchChapter(memoryKey, stored);
                // A use keeps it: the stored set gives up the surahs used longest ago.
                noteStoredUse(storedKey);
                if (fromCache) *fromCache = true;
                co_return stored;
            }
        } catch (const std::exception&) {
            // Unreadable: fetched afresh below and written over.
        }
    }
    // A copy of the shared flag stays readable even if the service is destroyed while the fetch is
    // pending.
    const auto alive = alive_;
    auto fetch = fetchChapterAudio(reciter, surah);
    const ChapterAudio fetched = co_await std::move(fetch);
    // With the service gone its caches must not be touched, but the caller still gets the fetched
    // audio.
    if (!*alive) co_return fetched;
    touchChapter(memoryKey, fetched);
    storeChapter(reciter, surah, fetched);
    co_return fetched;
}

// Picks the repository by source and caches nothing itself. A reciter that cannot be resolved
// throws before any request is made.
QCoro::Task<ChapterAudio> MushafAudioService::fetchChapterAudio(ReciterRef reciter, int surah) {
    switch (reciter.source) {
    case ReciterSource::mp3quran: {
        const auto row = mp3QuranReciterFor(reciter.id);
        if (!row) throw StateError(QStringLiteral("unknown mp3quran read: ") + reciter.encode());
        auto fetch = mp3Quran_->getChapterAudio(*row, surah);
        co_return co_await std::move(fetch);
    }
    case ReciterSource::everyayah:
        throw StateError(QStringLiteral("everyayah has no chapter timestamps: ") + reciter.encode());
    case ReciterSource::qf: {
        const auto id = reciter.qfId();
        if (!id) throw StateError(QStringLiteral("not a QF reciter: ") + reciter.encode());
        auto fetch = quranAudio_->getChapterAudio(surah, *id);
        co_return co_await std::move(fetch);
    }
    }
    // Reached only when source holds a value that none of the cases handles.
    throw StateError(QStringLiteral("unknown source: ") + reciter.encode());
}

// Hits and fresh fetches both pass through here, so the bound is applied after every use.
void MushafAudioService::touchChapter(const QString& memoryKey, const ChapterAudio& audio) {
    chapterCache_.touch(memoryKey, audio);
    chapterCache_.trim(kChapterCacheSize, memoryKey);
}

// The timings are written first and the order second, so the store may briefly hold one surah too
// many until noteStoredUse evicts the oldest.
void MushafAudioService::storeChapter(const ReciterRef& reciter, int surah, const ChapterAudio& audio) {
    settings_.set(MushafAudioSettings::chapterTimings, chapterIdOf(reciter, surah),
                  QString::fromUtf8(QJsonDocument(audio.toJson()).toJson(QJsonDocument::Compact)));
    noteStoredUse(storedKeyOf(reciter, surah));
}

void MushafAudioService::noteStoredUse(const QString& storedKey) {
    // Every write rewrites the whole container, and a long surah with its word segments is a
    // few hundred kilobytes: the surahs used longest ago make room.
    QStringList order = readOrder(settings_);
    // Replaying the latest surah costs no write. The size check still lets an order longer than
    // the limit through to be trimmed.
    if (!order.isEmpty() && order.last() == storedKey && order.size() <= kPersistedChapterLimit) return;
    // Moves the key to the newest end without leaving a duplicate. With a limit of 3, using D on
    // [A, B, C] gives [A, B, C, D]; A's timings are then removed and [B, C, D] is written.
    order.removeAll(storedKey);
    order.append(storedKey);
    while (order.size() > kPersistedChapterLimit) storage_->remove(order.takeFirst());
    writeOrder(settings_, order);
}

// Brings the store and the order list back in step, so that eviction, which only looks at the
// list, can reach each stored surah.
void MushafAudioService::adoptStrayChapters() {
    // Surahs stored outside the order (by an older build) join it as the oldest: unused, they
    // are the first to go, and beyond the bound they go now.
    const QString prefix = MushafAudioSettings::chapterTimings.storageKey({});
    const QString orderKey = MushafAudioSettings::chapterOrder.storageKey();
    QStringList order = readOrder(settings_);
    QStringList strays;
    // An empty id gives the prefix shared by all stored timings. The order's own key is excluded
    // in case it begins the same way, since adopting it could delete the list itself.
    for (const QString& key : storage_->keys())
        if (key.startsWith(prefix) && key != orderKey && !order.contains(key)) strays << key;
    if (strays.isEmpty() && order.size() <= kPersistedChapterLimit) return;
    // Strays carry no record of use, so sorting gives them a repeatable order. It is by text: for
    // one reciter, surah 10 comes before surah 2 and is evicted earlier.
    strays.sort();
    // With a limit of 3, strays [X, Y] and order [A, B] become [X, Y, A, B]; X is removed and [Y,
    // A, B] remains.
    order = strays + order;
    while (order.size() > kPersistedChapterLimit) storage_->remove(order.takeFirst());
    writeOrder(settings_, order);
}

// Forgets the surah in memory, in the store and in the order, so the next lookup has to fetch it
// again.
void MushafAudioService::dropChapter(const ReciterRef& reciter, int surah) {
    chapterCache_.remove(memoryKeyOf(reciter, surah));
    const QString storedKey = storedKeyOf(reciter, surah);
    storage_->remove(storedKey);
    QStringList order = readOrder(settings_);
    // The order is rewritten only if the key was listed, which spares a write of the container.
    if (order.removeAll(storedKey) > 0) writeOrder(settings_, order);
}

// No registered database, a closed one and a failed read all give nullopt, so a caller can simply
// go on without a local file.
QCoro::Task<std::optional<QString>> MushafAudioService::downloadedChapterFile(ReciterRef reciter, int surah) {
    auto* offline = platform::tryFind<OfflineDatabase>();
    if (!offline || !offline->isOpen()) co_return std::nullopt;
    std::optional<QString> path;
    try {
        // The reader lives in the coroutine frame, so it outlasts the awaited lookup that was
        // started on it.
        OfflineAudioReader reader(*offline);
        auto lookup = reader.localFileFor(reciter, surah);
        path = co_await std::move(lookup);
    } catch (const std::exception&) {
        path.reset();
    }
    co_return path;
}

// Follows the same rule as downloadedChapterFile, with an empty map standing for no database, a
// closed one or a failed read.
QCoro::Task<QMap<int, QString>> MushafAudioService::downloadedAyahFiles(ReciterRef reciter, int surah) {
    auto* offline = platform::tryFind<OfflineDatabase>();
    QMap<int, QString> files;
    if (!offline || !offline->isOpen()) co_return files;
    try {
        OfflineAudioReader reader(*offline);
        auto lookup = reader.localAyahFilesFor(reciter, surah);
        files = co_await std::move(lookup);
    } catch (const std::exception&) {
        files.clear();
    }
    co_return files;
}

}  // namespace app
