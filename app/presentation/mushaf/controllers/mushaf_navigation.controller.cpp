/*
 * Keeps the four wheels of the navigation sheet on one place of the mushaf. prepare has to finish
 * first: it loads the page table and the chapters, then builds the wheels at the reader's page.
 * From then on the wheel callbacks and the quick input each work out a page and pass it to
 * executeSync, which sets the selected indexes and moves the wheels. The flag syncing_ is shared
 * by all of them and blocks a new sync until the last one has calmed down.
 */
#include "app/presentation/mushaf/controllers/mushaf_navigation.controller.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/data/models/quran/quran_surah.model.h"
#include "app/infrastructure/text/arabic_fold.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/utils/digits.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "platform/async/detach.h"
#include "platform/async/frame.h"
#include "platform/navigation/nav.h"
#include "platform/time/clock.h"

#include <algorithm>
#include <exception>

namespace app {

namespace {

using platform::detach;

bool allDecimalDigits(const QString& text) {
    // The empty check is needed because all_of is true for an empty text.
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The max keeps a juz below 1 from giving index -1.
int juzIndexOfPage(int page) { return std::max(quran::juzOfPage(page), 1) - 1; }

}  // namespace

MushafNavigationController::MushafNavigationController(QuranService* quran, MushafPageService* pages,
                                                       MushafController* reader, QObject* parent)
    : platform::Controller(parent), quran_(quran), pages_(pages), reader_(reader) {}

MushafNavigationController::~MushafNavigationController() = default;

void MushafNavigationController::onClose() { disposeWheels(); }

QList<QuranSurah> MushafNavigationController::surahs() const { return pages_->cachedChapters().value_or(QList<QuranSurah>{}); }

// The pointers are nulled as well as deleted, since jumpWheel takes null to mean that there is no
// wheel.
void MushafNavigationController::disposeWheels() {
    if (!wheelsReady_) return;
    for (auto** wheel : {&juzWheel, &surahWheel, &pageWheel, &ayahWheel}) {
        delete *wheel;
        *wheel = nullptr;
    }
    wheelsReady_ = false;
}

// Takes the last surah in the list that starts on or before the page: with starts at 1, 2 and 50,
// page 49 gives index 1. When several start on the same page, the last of them wins. An empty or
// unloaded list gives 0.
int MushafNavigationController::surahIndexOfPage(int page) const {
    const auto& list = pages_->cachedChapters();
    if (!list || list->isEmpty()) return 0;
    int index = 0;
    for (int i = 0; i < list->size(); ++i)
        if (list->at(i).page <= page) index = i;
    return index;
}

int MushafNavigationController::indexOfSurahNumber(int number, int page) const {
    const QList<QuranSurah> list = surahs();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].id == number) return i;
    return surahIndexOfPage(page);
}

// The table tells which surah and verse open the page. A verse before that one is placed by the
// previous page, though never before page 1.
int MushafNavigationController::surahIndexForPrepare(int page, int verse) const {
    const auto entry = pageStartInfo_.constFind(page);
    if (entry == pageStartInfo_.cend()) return surahIndexOfPage(page);
    if (verse >= entry->ayah) return indexOfSurahNumber(entry->surah, page);
    return surahIndexOfPage(std::max(page - 1, 1));
}

QCoro::Task<> MushafNavigationController::prepare() {
    auto alive = keepAlive();
    // Done before the first await, so wheelsReady is false while the data loads.
    disposeWheels();
    // The table is kept between calls and loaded again only if it is still empty.
    if (pageStartInfo_.isEmpty()) {
        auto loading = quran_->getPageStartInfo();
        QMap<int, PageStartInfo> info = co_await std::move(loading);
        // The controller may have been closed during the await, so this is asked after each one,
        // before any member is changed.
        if (isClosed()) co_return;
        pageStartInfo_.insert(info);
    }
    auto chapters = pages_->chapters();
    // The result is not used here; the lookups below read the list through cachedChapters.
    co_await std::move(chapters);
    if (isClosed()) co_return;
    const int page = reader_->currentPage().peek();
    const int verse = pageStartInfo_.contains(page) ? pageStartInfo_.value(page).ayah : 1;
    selectedJuzIndex = juzIndexOfPage(page);
    selectedSurahIndex = std::max(surahIndexForPrepare(page, verse), 0);
    selectedPageIndex = page - 1;
    selectedAyahIndex = verse - 1;
    // Built after the indexes are set, so each wheel starts in place and needs no jump.
    juzWheel = new MushafWheelController(selectedJuzIndex.peek(), this);
    surahWheel = new MushafWheelController(selectedSurahIndex.peek(), this);
    pageWheel = new MushafWheelController(selectedPageIndex.peek(), this);
    ayahWheel = new MushafWheelController(selectedAyahIndex.peek(), this);
    wheelsReady_ = true;
}

void MushafNavigationController::onPageChanged(int index) {
    if (syncing_) return;
    executeSync(index + 1, Origin::page);
}

void MushafNavigationController::onSurahChanged(int index) {
    if (syncing_) return;
    const QList<QuranSurah> list = surahs();
    // Also covers a list that is not loaded yet, where every index is out of range.
    if (index < 0 || index >= list.size()) return;
    executeSync(list[index].page, Origin::surah, index, 0);
}

void MushafNavigationController::onJuzChanged(int index) {
    if (syncing_) return;
    const int first = quran::firstPageOfJuz(index + 1);
    if (first < 1) return;
    executeSync(first, Origin::juz);
}

// The surah index is read before the lookup and handed on with the result, so the page and the
// surah belong together even if the selection changes meanwhile. A sync that started during the
// wait makes executeSync drop this one.
QCoro::Task<> MushafNavigationController::onAyahChanged(int index) {
    if (syncing_) co_return;
    auto alive = keepAlive();
    const QList<QuranSurah> list = surahs();
    const int surahIndex = selectedSurahIndex.peek();
    if (surahIndex < 0 || surahIndex >= list.size()) co_return;
    int page = 1;
    try {
        auto lookup = quran_->getPageByAyah(list[surahIndex].id, index + 1);
        page = co_await std::move(lookup);
    } catch (const std::exception&) {
        page = 1;  // as for a verse the table does not hold
    }
    if (isClosed()) co_return;
    executeSync(page, Origin::ayah, surahIndex, index);
}

// For a page or juz origin, the surah and verse come from the page table and override the
// arguments; for the others they come from the caller. Verses count from 1 and wheel items from 0,
// so a page opening at verse 6 puts the verse wheel on item 5.
void MushafNavigationController::executeSync(int page, Origin origin, std::optional<int> surahIndex,
                                             std::optional<int> ayahIndex, bool forceJumpAllWheels) {
    if (syncing_) return;
    syncing_ = true;
    int sIdx = surahIndex.value_or(selectedSurahIndex.peek());
    int aIdx = ayahIndex.value_or(0);
    if (origin == Origin::page || origin == Origin::juz) {
        const auto entry = pageStartInfo_.constFind(page);
        if (entry != pageStartInfo_.cend()) {
            sIdx = indexOfSurahNumber(entry->surah, page);
            aIdx = entry->ayah - 1;
        } else {
            sIdx = surahIndexOfPage(page);
            aIdx = 0;
        }
    }
    selectedSurahIndex = sIdx;
    selectedJuzIndex = juzIndexOfPage(page);
    selectedPageIndex = page - 1;
    selectedAyahIndex = aIdx;
    // The wheel the user is turning stays where the user put it.
    if (origin != Origin::juz || forceJumpAllWheels) jumpWheel(juzWheel, selectedJuzIndex.peek());
    if (origin != Origin::surah || forceJumpAllWheels) jumpWheel(surahWheel, sIdx);
    if (origin != Origin::page || forceJumpAllWheels) jumpWheel(pageWheel, page - 1);
    auto& clock = platform::Clock::current();
    if (origin != Origin::ayah || forceJumpAllWheels)
        // Once the verse wheel has been rebuilt for the new surah.
        clock.singleShot(kVerseWheelDelayMs, this, [this, aIdx] { jumpWheel(ayahWheel, aIdx); });
    // Has to outlast kVerseWheelDelayMs: the verse wheel jumps at 50 ms, and its callback must
    // still find syncing_ set.
    clock.singleShot(kSyncGuardMs, this, [this] { syncing_ = false; });
}

// A wheel without a view gets one more chance after the next frame. The QPointer turns null if
// disposeWheels deletes the wheel before then.
void MushafNavigationController::jumpWheel(MushafWheelController* wheel, int index) {
    if (!wheel) return;
    if (wheel->hasView()) {
        if (wheel->selectedItem() != index) wheel->jumpToItem(index);
        return;
    }
    const QPointer<MushafWheelController> later(wheel);
    platform::afterNextFrame(this, [later, index] {
        if (later && later->hasView() && later->selectedItem() != index) later->jumpToItem(index);
    });
}

void MushafNavigationController::applyNavigationQuickInput(const QString& text) {
    if (text.isEmpty()) return;
    const QString digits = toWesternDigits(text);
    // Digits alone are always read as a page: a number outside the mushaf, or too large for an
    // int, is ignored and not tried as a name.
    if (allDecimalDigits(digits)) {
        bool ok = false;
        const int page = digits.toInt(&ok);
        // The user turned no wheel here, so the forced jump moves the page wheel too.
        if (ok && quran::isPage(page)) executeSync(page, Origin::page, std::nullopt, std::nullopt, true);
        return;
    }
    const QString query = normalizeArabicRoot(text);
    if (query.isEmpty()) return;
    const QList<QuranSurah> list = surahs();
    int starts = -1;
    int contains = -1;
    // The first name that starts with the query ends the search; the first that merely contains it
    // is kept as second choice. Query and names go through the same normalisation, so they compare
    // alike.
    for (int i = 0; i < list.size() && starts < 0; ++i) {
        const QString name = normalizeArabicRoot(list[i].name);
        if (name.startsWith(query)) starts = i;
        else if (contains < 0 && name.contains(query)) contains = i;
    }
    const int winner = starts >= 0 ? starts : contains;
    if (winner < 0) return;
    executeSync(list[winner].page, Origin::surah, winner, 0, true);
}

// Only the page index counts here, which executeSync keeps in line with the other wheels. The
// sheet check keeps pop from acting on something else when no sheet is open.
void MushafNavigationController::navigate() {
    detach(reader_->jumpTo(PageTarget{selectedPageIndex.peek() + 1}, {.source = MushafNavSource::user}));
    if (!isAppSheetOpen()) return;
    if (auto* nav = platform::Nav::tryInstance()) nav->pop();
}

}  // namespace app
