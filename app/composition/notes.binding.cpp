/*
 * Registers the notes controller together with two small adapters that expose it to root pages and
 * to the mushaf reader through narrow interfaces. The adapters hold no controller; each call looks
 * it up again and falls back to an empty answer or to doing nothing when it is absent.
 */
#include "app/composition/notes.binding.h"

#include "app/data/services/auth.service.h"
#include "app/data/services/note.service.h"
#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"
#include "app/presentation/notes/controllers/notes.controller.h"
#include "app/presentation/shared/roots/root_actions_ports.h"
#include "platform/registry/registry.h"

namespace app {

namespace {

NotesController* notes() { return platform::Registry::instance().tryFind<NotesController>(); }

// Both views look the controller up when used, so that a controller made again after its
// removal is the one they reach.
class NotesRootPort final : public RootNotesPort {
public:
    bool hasNoteForRoot(const QString& root) const override {
        auto* c = notes();
        return c && c->getNoteByRoot(root).has_value();
    }
    void handleNoteTap(const QString& root, bool review) override {
        if (auto* c = notes()) c->handleNoteTap({.type = EntryType::ROOT, .root = root, .review = review});
    }
};

class NotesMushafLink final : public MushafNotesLink {
public:
    const platform::RxBase& notesList() const override {
        // The return type is a reference, so the fallback has to be an object that lives as long
        // as this link; hence the empty_ member rather than a temporary.
        if (auto* c = notes()) return c->quranNotes;
        return empty_;
    }
    QList<std::pair<int, int>> notedVerses() const override {
        QList<std::pair<int, int>> out;
        if (auto* c = notes()) {
            // A note lacking its surah or its aya is skipped. Duplicates stay: two notes on surah
            // 2, verse 255 give the pair (2, 255) twice.
            for (const NoteModel& n : c->quranNotes.peek())
                if (n.content.surah && n.content.aya) out.append({*n.content.surah, *n.content.aya});
        }
        return out;
    }
    void handleNoteTap(int surah, int verse) override {
        if (auto* c = notes()) c->handleNoteTap({.type = EntryType::QURAN, .surah = surah, .aya = verse});
    }

private:
    platform::RxList<NoteModel> empty_;
};

}  // namespace

void registerNotesController(platform::Registry& registry) {
    registry.lazyPut<NotesController>(
        [] {
            auto& r = platform::Registry::instance();
            // AuthService comes from tryFind as a plain pointer that may be null, whereas the note
            // service is passed as a shared pointer.
            return std::make_shared<NotesController>(r.findShared<NoteService>(), r.tryFind<AuthService>());
        },
        {}, true);
    registry.lazyPut<RootNotesPort>([] { return std::make_shared<NotesRootPort>(); }, {}, true);
    registry.lazyPut<MushafNotesLink>([] { return std::make_shared<NotesMushafLink>(); }, {}, true);
}

}  // namespace app
