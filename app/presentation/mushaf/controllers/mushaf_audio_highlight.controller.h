#pragma once
// Connects the recitation player to the reader: hands the playing word (or the playing verse,
// when the loaded audio has no word timing) to the reader's highlight marks, and turns the
// reader's page to the playing verse while following is on. A page turn by the user while audio
// is active turns following off; resumeFollow and every new playback request turn it back on.

#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace app {

class MushafAudioService;
class MushafPageService;

// What the controller needs of the open reader (its mushaf controller).
class MushafAudioFollowReader {
public:
    virtual ~MushafAudioFollowReader() = default;
    virtual platform::Rx<int>& currentPage() = 0;
    // Whether the reader's last page change was the user's own.
    virtual bool lastPageChangeByUser() const = 0;
    // An animated jump to the page, reported as a page change of the recitation.
    virtual QCoro::Task<> jumpToPageForAudio(int page) = 0;
    // Whether the page is on screen now (the current page, or its partner in a spread).
    virtual bool showsPage(int page) { return page == currentPage().peek(); }
};

// The two marks of the reader's selection that the page overlays draw.
struct MushafAudioMarks {
    platform::Rx<std::optional<QString>>* playingVerseKey = nullptr;
    platform::Rx<std::optional<QString>>* playingWordKey = nullptr;
};

class MushafAudioHighlightController : public platform::Controller {
    Q_OBJECT
public:
    MushafAudioHighlightController(MushafAudioService* audio, MushafPageService* pages, MushafAudioFollowReader* reader,
                                   MushafAudioMarks marks, QObject* parent = nullptr);
    ~MushafAudioHighlightController() override;

    platform::Rx<bool> followPlayback = true;

    void onInit() override;
    void onClose() override;
    void resumeFollow();

private:
    void onPlayingVerse();
    void onPlayingWord();
    void onAudioState();
    void onPageChanged();
    void followVerse(const std::optional<QString>& verseKey);
    QCoro::Task<> followTo(int page);

    MushafAudioService* audio_;
    MushafPageService* pages_;
    MushafAudioFollowReader* reader_;
    MushafAudioMarks marks_;
    bool jumping_ = false;
    std::optional<QHash<QString, int>> verseToPage_;
    // The context of every subscription: deleting it ends them all.
    QObject* observers_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
