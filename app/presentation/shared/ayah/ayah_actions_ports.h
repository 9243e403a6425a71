#pragma once
// What the reader's word selection and the verse actions sheet share: the notes as both read them,
// one opening of the ayah actions, and the host behind them, which the verse actions implement
// and the start-up registers. In the domain kit so that the sheet needs nothing of the reader.

#include "app/data/models/quran/quran_ayah.model.h"
#include "app/data/models/quran/quran_word.model.h"
#include "platform/registry/rx.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <utility>

namespace app {

// The notes, as the reader's marks and the note action need them (the notes controller).
class MushafNotesLink {
public:
    virtual ~MushafNotesLink() = default;
    // Changes whenever the notes list does.
    virtual const platform::RxBase& notesList() const = 0;
    // Surah and verse of every note whose content carries a verse.
    virtual QList<std::pair<int, int>> notedVerses() const = 0;
    // Opens the add or edit dialog of that verse's note.
    virtual void handleNoteTap(int surah, int verse) = 0;
};

// One opening of the ayah actions: what the sheet shows and the actions it offers.
struct MushafAyahActions {
    QString tag;  // "ayah_root_" + verse key: the registry tag of its root preview
    QString verseKey;
    QString displayText;
    QString root;
    WordType type = WordType::root;
    QList<QuranWord> studyWords;
    int index = 0;
    QHash<QString, QList<QuranWord>> wordsByVerse;
    bool paneMode = false;

    std::function<void(const QuranWord&)> studyWord;  // pane mode only
    std::function<void()> close;
    std::function<void(const QString& verseKey)> verseNote;
    std::function<QCoro::Task<>(QString verseKey, QString rootText, bool asRoot)> share;
    std::function<QCoro::Task<>(QString verseKey)> play;
    std::function<void(const QuranWord&)> openRoot;
};

// The rest of the app behind the ayah actions (the composition room registers the verse actions'
// host).
class MushafAyahActionsHost {
public:
    virtual ~MushafAyahActionsHost() = default;
    virtual void createRootPreview(const QString& tag) = 0;
    virtual void removeRootPreview(const QString& tag) = 0;
    virtual bool hasRootPreview(const QString& tag) const = 0;
    // The root result the tag's preview loaded (null when none).
    virtual QVariant rootResultOf(const QString& tag) const = 0;
    // Shows the sheet as a bottom sheet; completes when it closes, however it was closed.
    virtual QCoro::Task<> showSheet(std::shared_ptr<MushafAyahActions> sheet) = 0;
    virtual void openRoot(const QString& base, WordType category) = 0;
    virtual QCoro::Task<> share(QuranAyah verse, QVariant rootResult, QString rootText, bool asRoot,
                                QList<QuranWord> words) = 0;
};

}  // namespace app
