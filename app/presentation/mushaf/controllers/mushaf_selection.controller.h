#pragma once
// Everything the pages mark apart from colouring: the selected verse (chosen or flashed for 7
// seconds), the tinted word (pressed, else studied), the verses with a note and the recited verse
// and word; and the ayah actions of a long-pressed word, as a bottom sheet or, where the layout
// has room, in the docked study pane, whose entries replace each other word by word.

#include "app/data/models/quran/quran_ayah.model.h"
#include "app/data/models/quran/quran_word.model.h"
#include "app/presentation/mushaf/layout/mushaf_line.layout.h"
#include "app/presentation/shared/ayah/ayah_actions_ports.h"
#include "app/presentation/mushaf/widgets/mushaf_highlight_fade.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace app {

class MushafSelectionController;

// What the docked study pane shows; the pane rebuilds whenever seq changes.
struct MushafStudyPaneEntry {
    int seq = 0;
    QString tag;
    std::shared_ptr<MushafAyahActions> sheet;
    bool operator==(const MushafStudyPaneEntry& o) const { return seq == o.seq && tag == o.tag; }
};

class MushafSelectionController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr qint64 kFlashMs = 7000;

    explicit MushafSelectionController(QObject* parent = nullptr);
    ~MushafSelectionController() override;

    void onInit() override;
    void onClose() override;

    // The five marks every page overlay draws.
    MushafOverlayInputs* overlayInputs() { return &marks_; }
    platform::Rx<std::optional<QString>>& selectedVerse() { return marks_.selectedVerse; }
    platform::Rx<std::optional<QString>>& tintedWord() { return marks_.tintedWord; }
    platform::Rx<std::optional<QString>>& audioWord() { return marks_.audioWord; }
    platform::Rx<std::optional<QString>>& audioVerse() { return marks_.audioVerse; }
    platform::Rx<NotedVerses>& notedVerses() { return marks_.notedVerses; }

    platform::Rx<std::optional<MushafStudyPaneEntry>> studyPane;
    // Set by the screen on every layout pass.
    bool studyPaneAvailable = false;

    QCoro::Task<> openActions(WordRun run, int page);
    void setPressed(const std::optional<MushafWordHit>& hit);
    void flashAyah(const QString& verseKey);
    void clearSelection();
    void closeStudyPane(std::optional<MushafStudyPaneEntry> entry = std::nullopt);

    const std::optional<QString>& pressedWord() const { return pressedWord_; }
    const std::optional<QString>& studiedWord() const { return studiedWord_; }
    const std::optional<QString>& studiedVerse() const { return studiedVerse_; }

private:
    QCoro::Task<QList<QuranWord>> pageWordsInReadingOrder(int page);
    QCoro::Task<QString> displayTextOf(QString verseKey);
    void studyWord(const QuranWord& word);
    void syncWordTint();
    void releasePreviewLater(const QString& tag);
    void recomputeNotedVerses();
    using EntrySlot = std::shared_ptr<std::optional<MushafStudyPaneEntry>>;
    void closingStep(bool paneMode, const EntrySlot& entry);
    static QCoro::Task<> shareVerse(QPointer<MushafSelectionController> self, bool pane, EntrySlot entry, QString tag,
                                    QList<QuranWord> words, QString key, QString rootText, bool asRoot);
    static QCoro::Task<> playVerse(QPointer<MushafSelectionController> self, bool pane, EntrySlot entry, QString key);
    void wireActions(MushafAyahActions& sheet, const EntrySlot& entry, const QuranWord& word);
    void cancelFlash();

    MushafOverlayInputs marks_;
    std::optional<QString> pressedWord_;
    std::optional<QString> studiedWord_;
    std::optional<QString> studiedVerse_;
    int studySeq_ = 0;
    std::optional<quint64> flashTimer_;
    MushafNotesLink* notes_ = nullptr;
    QObject* notesObserver_ = nullptr;
};

}  // namespace app
