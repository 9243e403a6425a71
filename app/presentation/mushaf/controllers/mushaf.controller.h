#pragma once
// The spine of the reader: the one current page (1 to 604), every jump and page turn, the page
// reports of the visible mode view, who caused each change, the settle notice to the page
// service (150 ms on a page, only once the view is still) and the last page read (stored 500 ms
// after the last change, on pause and on close, only when the reader keeps its place).

#include "app/presentation/mushaf/controllers/mushaf_audio_highlight.controller.h"
#include "app/presentation/mushaf/modes/mushaf_mode_view_handle.h"
#include "app/presentation/mushaf/mushaf.open.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QVariant>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace app {

class MushafPageService;
class QuranService;

struct MushafJumpOptions {
    bool animate = false;
    bool flash = false;
    MushafNavSource source = MushafNavSource::programmatic;
};

class MushafController : public platform::Controller,
                         public MushafModeHost,
                         public MushafAudioFollowReader,
                         public MushafArgsHandler {
    Q_OBJECT
public:
    static constexpr qint64 kSettleMs = 150;
    static constexpr qint64 kPersistMs = 500;
    static constexpr qint64 kColoringSheetDelayMs = 300;

    // arguments: the route's argument object; anything but MushafScreenArgs is ignored.
    MushafController(MushafPageService* pages, QuranService* quran, QVariant arguments = {}, QObject* parent = nullptr);
    ~MushafController() override;

    platform::Rx<bool> keepsPlace = false;
    platform::Rx<MushafNavSource> lastSource = MushafNavSource::programmatic;
    // Opens the root colouring sheet at a tab (set by the reader screen).
    std::function<void(std::optional<int>)> coloringSheetOpener;

    void onInit() override;
    void onReady() override;
    void onClose() override;

    // MushafModeHost
    platform::Rx<int>& currentPage() override { return page_; }
    void attachView(MushafModeViewHandle* view) override;
    void detachView(MushafModeViewHandle* view) override;
    void onPageChanged(int page, MushafNavSource source = MushafNavSource::user) override;
    void turnPage(bool forward) override;

    // MushafAudioFollowReader
    bool lastPageChangeByUser() const override { return lastSource.peek() == MushafNavSource::user; }
    QCoro::Task<> jumpToPageForAudio(int page) override;
    bool showsPage(int page) override;

    // MushafArgsHandler
    void handleArgs(const MushafScreenArgs& args) override;

    QCoro::Task<> jumpTo(MushafTarget target, MushafJumpOptions options = {});
    // The page a turn lands on, or none at either end.
    QCoro::Task<> turnPageBy(bool forward);
    QCoro::Task<> scrollScreenful(bool forward);
    QCoro::Task<> goToSurahEdge(bool start);
    // The application went to the background (paused): the pending page is stored now.
    void onApplicationStateChanged(Qt::ApplicationState state);

    MushafModeViewHandle* view() const { return view_; }
    bool hasPendingJump() const { return pendingJump_.has_value(); }
    bool openColoringOnReady() const { return openColoringOnReady_; }
    // Opened (or handed) a verse by another screen: the reader is there to show that verse.
    bool showsAVerseFromElsewhere() const { return forVerse_; }
    // The page the page service was last told the reader settled on.
    std::optional<int> lastSettledPage() const { return lastSettledPage_; }

private:
    struct PendingJump {
        int page;
        bool animate;
    };
    void scheduleSettle(int page);
    void schedulePersist(int page);
    void flushPersist();
    void openColoringAfterDelay(std::optional<int> tab, bool closeSheetFirst);
    void cancelTimers();

    MushafPageService* pages_;
    QuranService* quran_;
    QVariant arguments_;
    platform::Rx<int> page_ = 1;
    MushafModeViewHandle* view_ = nullptr;
    std::optional<PendingJump> pendingJump_;
    std::optional<int> jumpTargetPage_;
    MushafNavSource jumpSource_ = MushafNavSource::programmatic;
    std::optional<quint64> settleTimer_;
    std::optional<quint64> persistTimer_;
    std::optional<quint64> coloringTimer_;
    std::optional<int> pendingPersistPage_;
    std::optional<int> lastSettledPage_;
    bool openColoringOnReady_ = false;
    bool forVerse_ = false;
    std::optional<int> coloringTabOnReady_;
    QObject* lifecycleObserver_ = nullptr;
};

}  // namespace app
