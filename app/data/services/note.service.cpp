/*
 * Runs the note repository's calls through safeCall, so callers get a Result, and joins Quran
 * notes with their verse text from QuranService. Loading asks for all verses in one lookup and
 * matches the answers by verse key; creating looks up one verse once the note exists. Both
 * coroutines copy the alive flag before they wait and test it before they read quran_ afterwards.
 */
#include "app/data/services/note.service.h"

#include "app/data/models/quran/word_keys.h"
#include "app/data/repositories/note.repository.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/utils/safe_call.h"

#include <QHash>

namespace app {

NoteService::NoteService(std::shared_ptr<NoteRepository> repository, QuranService* quran)
    : repository_(std::move(repository)), quran_(quran) {}

QCoro::Task<QList<NoteModel>> NoteService::loadWithVerses() {
    const auto alive = alive_;
    auto load = repository_->loadNotes();
    QList<NoteModel> notes = co_await std::move(load);
    // The destructor clears the flag, so members may be read below only while it still holds true.
    if (!*alive) throw OwnerClosed();
    QStringList keys;
    for (const NoteModel& n : notes)
        if (n.type == EntryType::QURAN && n.verseKey()) keys << *n.verseKey();
    if (keys.isEmpty() || !quran_) co_return notes;
    auto lookup = quran_->getAyahsByVerseKey(keys);
    const QList<QuranAyah> verses = co_await std::move(lookup);
    // Matching by key makes the order of the answer and any gaps in it harmless, and lets several
    // notes share one verse. A note whose verse is absent stays as it was loaded.
    QHash<QString, QuranAyah> byKey;
    for (const QuranAyah& a : verses) byKey.insert(verseKeyOf(a.surah, a.ayah), a);
    for (NoteModel& n : notes) {
        if (n.type != EntryType::QURAN) continue;
        const auto key = n.verseKey();
        if (key && byKey.contains(*key)) n.content.ayah = byKey.value(*key);
    }
    co_return notes;
}

QCoro::Task<NoteModel> NoteService::createWithVerse(NoteModel note) {
    const auto alive = alive_;
    auto create = repository_->createNote(std::move(note));
    NoteModel created = co_await std::move(create);
    const auto key = created.verseKey();
    // The flag is tested first and quran_ last: short-circuiting keeps the member from being read
    // after the service is gone.
    if (!*alive || created.type != EntryType::QURAN || !key || !quran_) co_return created;
    try {
        auto lookup = quran_->getAyahsByVerseKey(QStringList{*key});
        const QList<QuranAyah> verses = co_await std::move(lookup);
        if (!verses.isEmpty()) created.content.ayah = verses.first();
    } catch (const std::exception& e) {
        // The service has the note: reporting a failure now would invite a second copy.
        AppLog::debug(QStringLiteral("NoteService"), QStringLiteral("verse of a created note not found"),
                      QString::fromUtf8(e.what()));
    }
    co_return created;
}

QCoro::Task<Result<QList<NoteModel>>> NoteService::loadNotes() {
    return safeCall([this]() { return loadWithVerses(); });
}

QCoro::Task<Result<NoteModel>> NoteService::createNote(NoteModel note) {
    return safeCall([this, note]() { return createWithVerse(note); });
}

QCoro::Task<Result<NoteModel>> NoteService::updateNote(NoteModel note) {
    return safeCall([this, note]() { return repository_->updateNote(note); });
}

QCoro::Task<Result<void>> NoteService::deleteNote(qint64 id) {
    return safeCall([this, id]() { return repository_->deleteNote(id); });
}

}  // namespace app
