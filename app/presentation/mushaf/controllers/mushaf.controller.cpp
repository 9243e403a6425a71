/*
 * Holds the reader's current page and routes the ways of changing it. Turns, surah moves and audio
 * jumps end in jumpTo, which hands the page to the attached view or keeps it in pendingJump_ until
 * attachView. The view answers through onPageChanged, which writes page_, records who caused the
 * change and restarts the settle and persist timers. jumpTo looks at isClosed after each wait,
 * since the reader may close meanwhile.
 */
#include "app/presentation/mushaf/controllers/mushaf.controller.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/data/models/quran/word_keys.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/services/orientation.service.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

#include <QGuiApplication>

#include <algorithm>
#include <exception>

namespace app {

namespace {

using platform::detach;

}  // namespace

MushafController::MushafController(MushafPageService* pages, QuranService* quran, QVariant arguments, QObject* parent)
    : platform::Controller(parent), pages_(pages), quran_(quran), arguments_(std::move(arguments)) {}

MushafController::~MushafController() = default;

void MushafController::onInit() {
    // The context object of the connection: deleting it in onClose ends the state reports.
    lifecycleObserver_ = new QObject(this);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, lifecycleObserver_,
                [this](Qt::ApplicationState state) { onApplicationStateChanged(state); });
    detach(OrientationService::allowRotation());
    page_ = quran::clampPage(quran_->getLastPage());
    if (arguments_.metaType() == QMetaType::fromType<MushafScreenArgs>()) {
        const auto args = arguments_.value<MushafScreenArgs>();
        keepsPlace = args.keepsPlace;
        forVerse_ = args.targetVerse().has_value();
        openColoringOnReady_ = args.openColoringSheet;
        coloringTabOnReady_ = args.coloringTab;
        // A page target replaces the stored page at once, while a verse needs a lookup first and
        // goes through jumpTo.
        if (const auto page = args.targetPage()) page_ = quran::clampPage(*page);
        else if (args.targetVerse()) detach(jumpTo(*args.target, {.flash = args.flash}));
    }
    // No persist starts here, so opening at a page does not store it; that waits for a report from
    // the view.
    scheduleSettle(page_.peek());
}

void MushafController::onReady() {
    if (!openColoringOnReady_) return;
    openColoringOnReady_ = false;
    openColoringAfterDelay(std::exchange(coloringTabOnReady_, std::nullopt), /*closeSheetFirst=*/false);
}

// cancelTimers drops the persist timer but not pendingPersistPage_, so the flush after it still
// stores the last page.
void MushafController::onClose() {
    cancelTimers();
    flushPersist();
    detach(OrientationService::restoreAppDefault());
    delete lifecycleObserver_;
    lifecycleObserver_ = nullptr;
}

void MushafController::cancelTimers() {
    auto& clock = platform::Clock::current();
    if (settleTimer_) clock.cancel(*std::exchange(settleTimer_, std::nullopt));
    if (persistTimer_) clock.cancel(*std::exchange(persistTimer_, std::nullopt));
    if (coloringTimer_) clock.cancel(*std::exchange(coloringTimer_, std::nullopt));
}

void MushafController::onApplicationStateChanged(Qt::ApplicationState state) {
    // Hidden and suspended are the desktop's and the phone's "gone to the background".
    if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) flushPersist();
}

void MushafController::handleArgs(const MushafScreenArgs& args) {
    if (args.targetVerse()) forVerse_ = true;
    if (args.target) detach(jumpTo(*args.target, {.flash = args.flash}));
    if (args.openColoringSheet) openColoringAfterDelay(args.coloringTab, /*closeSheetFirst=*/true);
}

// A new request replaces one that is still waiting, tab included, so the sheet opens once.
void MushafController::openColoringAfterDelay(std::optional<int> tab, bool closeSheetFirst) {
    auto& clock = platform::Clock::current();
    if (coloringTimer_) clock.cancel(*coloringTimer_);
    coloringTimer_ = clock.singleShot(kColoringSheetDelayMs, this, [this, tab, closeSheetFirst] {
        coloringTimer_.reset();
        if (isClosed()) return;
        if (closeSheetFirst && isAppSheetOpen()) {
            if (auto* nav = platform::Nav::tryInstance()) nav->pop();
        }
        if (coloringSheetOpener) coloringSheetOpener(tab);
    });
}

void MushafController::attachView(MushafModeViewHandle* view) {
    view_ = view;
    if (!view_ || !pendingJump_) return;
    // Taken out before the call so that the next view does not repeat the jump.
    const PendingJump jump = *std::exchange(pendingJump_, std::nullopt);
    detach(view_->jumpToPage(jump.page, jump.animate));
}

// If a new view attaches before the old one detaches, the late call must not clear the new one.
void MushafController::detachView(MushafModeViewHandle* view) {
    if (view_ == view) view_ = nullptr;
}

// When a verse has no known page, the rest still runs with the page that was current at the start.
// With a view attached, page_ is left for the view's report to change; without one it is set at
// once, and a later jump overwrites the pending one.
QCoro::Task<> MushafController::jumpTo(MushafTarget target, MushafJumpOptions options) {
    auto alive = keepAlive();
    int page = page_.peek();
    const auto* verse = std::get_if<VerseTarget>(&target);
    if (verse) {
        std::optional<int> found;
        try {
            auto lookup = pages_->pageOfVerse(verse->verseKey);
            found = co_await std::move(lookup);
        } catch (const std::exception&) {
            found.reset();  // an unknown verse leaves the reader where it is
        }
        if (isClosed()) co_return;
        if (found) page = *found;
    } else {
        page = std::get<PageTarget>(target).page;
    }
    page = quran::clampPage(page);
    // Set before page_ changes, because the audio highlight reads the source when the page signal
    // arrives.
    lastSource = options.source;
    jumpTargetPage_ = page;
    jumpSource_ = options.source;
    if (!view_) {
        pendingJump_ = PendingJump{page, options.animate};
        page_ = page;
    } else {
        auto jump = view_->jumpToPage(page, options.animate);
        co_await std::move(jump);
        if (isClosed()) co_return;
    }
    if (options.flash && verse) {
        if (auto* selection = platform::tryFind<MushafSelectionController>()) selection->flashAyah(verse->verseKey);
    }
}

QCoro::Task<> MushafController::jumpToPageForAudio(int page) {
    auto jump = jumpTo(PageTarget{page}, {.animate = true, .source = MushafNavSource::audio});
    co_await std::move(jump);
}

// Page numbers out of range are ignored. A jump's source goes to one report only: after an audio
// jump to 50, the report of 50 counts as audio, and a later swipe back to 50 counts as the user's.
// A report of another page also ends the wait.
void MushafController::onPageChanged(int page, MushafNavSource source) {
    if (!quran::isPage(page)) return;
    if (jumpTargetPage_ && *jumpTargetPage_ == page) {
        source = jumpSource_;  // the page a jump lands on keeps the jump's source
        jumpTargetPage_.reset();
    } else {
        jumpTargetPage_.reset();
    }
    if (page != page_.peek()) {
        lastSource = source;
        page_ = page;
    }
    scheduleSettle(page);
    schedulePersist(page);
}

// Each call restarts the wait: reports at 0, 100 and 200 ms give one settle, at 350 ms, for the
// last page. With no view attached the page counts as still.
void MushafController::scheduleSettle(int page) {
    auto& clock = platform::Clock::current();
    if (settleTimer_) clock.cancel(*settleTimer_);
    settleTimer_ = clock.singleShot(kSettleMs, this, [this, page] {
        settleTimer_.reset();
        // While a scroll is under way the next page report schedules again.
        if (view_ && !view_->scrollIdle()) return;
        lastSettledPage_ = page;
        pages_->onPageSettled(page);
    });
}

void MushafController::schedulePersist(int page) {
    // With nothing pending, the flushes on pause and close do nothing either.
    if (!keepsPlace.peek()) return;
    pendingPersistPage_ = page;
    auto& clock = platform::Clock::current();
    if (persistTimer_) clock.cancel(*persistTimer_);
    persistTimer_ = clock.singleShot(kPersistMs, this, [this] {
        persistTimer_.reset();
        flushPersist();
    });
}

// Emptying the pending page keeps the timer, the background and the close from storing it twice.
void MushafController::flushPersist() {
    if (!pendingPersistPage_) return;
    quran_->saveLastPage(*std::exchange(pendingPersistPage_, std::nullopt));
}

void MushafController::turnPage(bool forward) { detach(turnPageBy(forward)); }

// Steps by the view's pageStep, at least 1. Forward from page 604 clamps back to 604 and ends
// here, so lastSource stays as it was.
QCoro::Task<> MushafController::turnPageBy(bool forward) {
    auto alive = keepAlive();
    const int step = std::max(1, view_ ? view_->pageStep() : 1);
    const int next = quran::clampPage(page_.peek() + (forward ? step : -step));
    if (next == page_.peek()) co_return;
    auto jump = jumpTo(PageTarget{next}, {.animate = true, .source = MushafNavSource::user});
    co_await std::move(jump);
}

QCoro::Task<> MushafController::scrollScreenful(bool forward) {
    auto alive = keepAlive();
    if (view_) {
        // The view may return no task, and then the screenful becomes a page turn.
        if (auto scroll = view_->scrollScreenful(forward)) {
            auto running = std::move(*scroll);
            co_await std::move(running);
            co_return;
        }
    }
    auto turn = turnPageBy(forward);
    co_await std::move(turn);
}

QCoro::Task<> MushafController::goToSurahEdge(bool start) {
    auto alive = keepAlive();
    const auto& chapters = pages_->cachedChapters();
    if (!chapters || chapters->isEmpty()) co_return;
    // The last surah in the list that starts on or before the current page wins: with starts at
    // 582, 583 and 583, page 583 picks the third. If none does, the first is used.
    qsizetype index = 0;
    for (qsizetype i = 0; i < chapters->size(); ++i)
        if (chapters->at(i).page <= page_.peek()) index = i;
    const QuranSurah surah = chapters->at(index);
    MushafTarget target = PageTarget{surah.page};
    if (!start) target = VerseTarget{verseKeyOf(surah.id, surah.versesCount)};
    auto jump = jumpTo(target, {.source = MushafNavSource::user});
    co_await std::move(jump);
}

// Integer division pairs the pages: 3 and 4 both give 1 while 5 gives 2, so audio moving from 3 to
// 4 in a spread causes no jump.
bool MushafController::showsPage(int page) {
    const int current = page_.peek();
    // A spread shows its two pages whichever of them is reported.
    if (view_ && view_->pageStep() == 2) return (page - 1) / 2 == (current - 1) / 2;
    return page == current;
}

}  // namespace app
