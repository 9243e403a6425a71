#pragma once
// Verse timings of the whole-surah reciter, read once from the bundled
// "assets/data/mp3quran_timings.json". The parse (or its failure) is kept for the whole run.

#include "app/data/models/audio/mp3quran_reciters.model.h"
#include "app/data/models/audio/verse_audio.model.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace app {

// Key ("<reciter id>:<surah>") to the verses of that surah. Members that are malformed are left
// out; text that is not such an object gives an empty map.
QMap<QString, QList<VerseTimestamp>> mp3QuranTimingTables(const QByteArray& text);

class Mp3QuranAudioRepository {
public:
    static constexpr const char* kTimingsAsset = "assets/data/mp3quran_timings.json";
    using AssetLoader = std::function<QCoro::Task<QByteArray>(QString)>;

    explicit Mp3QuranAudioRepository(AssetLoader loader);
    virtual ~Mp3QuranAudioRepository();

    // Throws StateError "no bundled timings for mp3quran read <id>, surah <n>" for a surah the
    // asset lacks, and the load's own failure when the asset could not be read.
    virtual QCoro::Task<ChapterAudio> getChapterAudio(Mp3QuranReciter reciter, int surah);

    // Reads the asset from the app's data folder.
    static AssetLoader fileLoader();

private:
    struct Tables;
    QCoro::Task<QMap<QString, QList<VerseTimestamp>>> tables();

    AssetLoader loader_;
    std::shared_ptr<Tables> tables_;
};

}  // namespace app
