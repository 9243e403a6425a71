/*
 * Keeps a shared, observable set of filter parameters and the lists behind the range wheels in
 * step. The wheels' lists are derived from the range and the loaded surahs, so a wheel change runs
 * in a fixed order: read the wheels, make the range sound, rebuild the lists, then notify. Taps go
 * through edit, which changes the parameters in place and notifies through the same working copy.
 */
#include "app/presentation/shared/filters/filters.controller.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/data/services/quran.service.h"
#include "platform/views/controls.h"

#include <algorithm>

namespace app {

namespace {
// Empty when last is below first, as for a surah with no known verses; 7 with first 5 gives 5, 6,
// 7. onSelectionChanged turns these strings back into numbers.
QStringList numbersUpTo(int last, int first = 1) {
    QStringList out;
    for (int i = std::max(1, first); i <= last; ++i) out << QString::number(i);
    return out;
}

// The wheel's selected item, or none when there is no wheel or the item lies outside the list.
std::optional<int> itemOf(const QPointer<platform::WheelPicker>& wheel, qsizetype listSize) {
    if (!wheel) return std::nullopt;
    const int i = wheel->selectedIndex();
    if (i < 0 || i >= listSize) return std::nullopt;
    return i;
}
}  // namespace

FiltersController::FiltersController(FilterWorkingCopy workingCopy, std::shared_ptr<QuranService> quran)
    : working(std::move(workingCopy)), quran_(std::move(quran)) {
    // Fills in a missing holder, then missing parameters, because params() dereferences both
    // without a check.
    if (!working) working = std::make_shared<platform::Rx<FilterParamsRef>>(std::make_shared<FilterParams>());
    if (!working->peek()) working->set(std::make_shared<FilterParams>());
}

FiltersController::~FiltersController() = default;

void FiltersController::onInit() { loadSurahs(); }

void FiltersController::onClose() {
    // What the host takes over is a sound range, however the wheels were left.
    const FilterRange sound = soundRange(params().range);
    if (!(sound == params().range)) edit([&sound](FilterParams& f) { f.range = sound; });
}

QCoro::Task<> FiltersController::loadSurahs() {
    // Held until the coroutine ends, as it goes on using members after the wait.
    auto alive = keepAlive();
    if (quran_) {
        try {
            QCoro::Task<platform::RxList<QuranSurah>*> reading = quran_->surahs();
            platform::RxList<QuranSurah>* list = co_await std::move(reading);
            // The controller may have been closed during the wait; its state is then left as it
            // was.
            if (isClosed()) co_return;
            if (list) surahs = list->peek();
        } catch (const std::exception&) {
            // Without the list the range shows numbers and its wheels stay empty.
        }
    }
    if (isClosed()) co_return;
    // Also reached when reading failed, so waiting ends either way. The lists are rebuilt before
    // the refresh, so listeners find them ready.
    getAyahCountForSurah();
    surahsLoaded = true;
    working->refresh();
}

const FilterParams& FiltersController::params() const { return *working->peek(); }

void FiltersController::edit(const std::function<void(FilterParams&)>& change) {
    working->update([&change](FilterParamsRef& f) {
        if (!f) f = std::make_shared<FilterParams>();
        change(*f);
    });
}

int FiltersController::versesOf(int surah) const {
    // Surah numbers start at 1 and list positions at 0, so the list must be in surah order. An
    // unknown surah, or a list not yet loaded, gives 0.
    return surah >= 1 && surah <= surahs.size() ? surahs.at(surah - 1).versesCount : 0;
}

QString FiltersController::surahName(int surah) const {
    if (surah >= 1 && surah <= surahs.size()) return surahs.at(surah - 1).name;
    return QString::number(surah);
}

// The order matters: the end surah is limited by the corrected start surah, and the verses by the
// corrected surahs. From surah 2 verse 10 to surah 1 verse 5 becomes surah 2, verses 10 to 10.
// Without the surah list only the juz can be checked.
FilterRange FiltersController::soundRange(FilterRange r) const {
    r.juz = std::clamp(r.juz, 1, quran::kJuzCount);
    if (surahs.isEmpty()) return r;
    const int count = int(surahs.size());
    r.surah = std::clamp(r.surah, 1, count);
    r.toSurah = std::clamp(r.toSurah, r.surah, count);
    // The inner max keeps the upper bound at 1 or more when the verse count is 0; std::clamp needs
    // its low bound not above its high one.
    r.fromAyah = std::clamp(r.fromAyah, 1, std::max(1, versesOf(r.surah)));
    r.toAyah = std::clamp(r.toAyah, 1, std::max(1, versesOf(r.toSurah)));
    if (r.toSurah == r.surah) r.toAyah = std::max(r.toAyah, r.fromAyah);
    return r;
}

void FiltersController::getAyahCountForSurah() {
    const FilterRange& r = params().range;
    QList<QuranSurah> ends;
    for (const QuranSurah& s : surahs)
        if (s.id >= r.surah) ends << s;
    startAyahs = numbersUpTo(versesOf(r.surah));
    // Within a single surah the end verses begin at the start verse, so the wheel cannot offer an
    // end before the start.
    endAyahs = numbersUpTo(versesOf(r.toSurah), r.surah == r.toSurah ? r.fromAyah : 1);
    endSurahs.assignAll(ends);
}

void FiltersController::onSelectionChanged() {
    if (!surahStartScrollController) return;
    FilterRange r = params().range;
    // Each bound from its wheel; a wheel whose item is not in its list keeps the bound it had.
    if (auto i = itemOf(surahStartScrollController, surahs.size())) r.surah = surahs.at(*i).id;
    // A wheel's index counts within the list it shows now: if the end surahs begin at 3, item 2 is
    // surah 5. So the wheels are read before getAyahCountForSurah replaces those lists.
    if (auto i = itemOf(surahEndScrollController, endSurahs.peek().size())) r.toSurah = endSurahs.peek().at(*i).id;
    if (auto i = itemOf(ayahStartScrollController, startAyahs.size())) r.fromAyah = startAyahs.at(*i).toInt();
    if (auto i = itemOf(ayahEndScrollController, endAyahs.size())) r.toAyah = endAyahs.at(*i).toInt();
    r = soundRange(r);
    // Written directly, not through edit, so that listeners are notified only after the lists have
    // been rebuilt.
    working->peek()->range = r;
    getAyahCountForSurah();
    working->refresh();
}

void FiltersController::selectSurah(int item) {
    // Before the list is loaded the fixed surah count sets the limit, and the item's position plus
    // one serves as the number.
    const int count = surahs.isEmpty() ? quran::kSurahCount : int(surahs.size());
    if (item < 0 || item >= count) return;
    edit([this, item](FilterParams& f) { f.range.surah = surahs.isEmpty() ? item + 1 : surahs.at(item).id; });
}

void FiltersController::selectJuz(int item) {
    // Items count from 0 and juz from 1, so item 0 is juz 1; an item outside the range changes
    // nothing.
    if (item < 0 || item >= quran::kJuzCount) return;
    edit([item](FilterParams& f) { f.range.juz = item + 1; });
}

void FiltersController::setRangeType(std::optional<FilterRangeType> type) {
    edit([this, type](FilterParams& f) {
        f.range.type = type;
        // Verse limits matter only to this type, so the other types leave the stored range as it
        // is.
        if (type == FilterRangeType::ayah) f.range = soundRange(f.range);
    });
    if (type == FilterRangeType::ayah) getAyahCountForSurah();
}

QString FiltersController::selectedRange() const {
    const FilterRange& r = params().range;
    if (!r.type) return {};
    switch (*r.type) {
    case FilterRangeType::surah: return QStringLiteral("سورة ") + surahName(r.surah);
    case FilterRangeType::part: return QStringLiteral("الجزء ") + QString::number(r.juz);
    case FilterRangeType::ayah:
        return QStringLiteral("من ") + surahName(r.surah) + QStringLiteral(" (") + QString::number(r.fromAyah) +
               QStringLiteral(") إلى ") + surahName(r.toSurah) + QStringLiteral(" (") + QString::number(r.toAyah) +
               QStringLiteral(")");
    }
    return {};
}

// Installs a new object instead of clearing the old one, so a holder of the earlier pointer keeps
// the earlier values.
void FiltersController::resetFilters() { working->set(std::make_shared<FilterParams>()); }

void FiltersController::setScrolling(bool scrolling) { isScrolling = scrolling; }

ConjugationPicker& conjugationPicker() {
    // Created on the first call and returned by reference: assigning to the result changes the
    // picker for every later caller.
    static ConjugationPicker picker;
    return picker;
}

void writeConjugations(platform::Rx<FilterParamsRef>& filters, const QStringList& conjugations) {
    // This check lets the update below dereference the pointer.
    if (!filters.peek()) return;
    filters.update([&conjugations](FilterParamsRef& f) {
        f->conjugations = conjugations;
        // Conjugations replace the other form filters, so these are emptied in the same update and
        // listeners never see a mix of both.
        f->featureCodes.clear();
        f->nounForms.clear();
        f->verbForms.clear();
        f->partOfSpeech = QStringLiteral("all");
    });
}

}  // namespace app
