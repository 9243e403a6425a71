#pragma once
// The controller of the verse-filters editor: the working copy it edits (owned by the host, which
// decides afterwards whether to take it over), the open section, the surah list and the lists and
// wheels of the verse range, and whether a range wheel is scrolling. Every range it writes is kept
// sound: indexes are bounds-checked, the start verse lies in its surah and a span never ends
// before it starts.

#include "app/data/models/quran/quran_surah.model.h"
#include "app/data/models/roots/filters.model.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QPointer>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class WheelPicker;
}

namespace app {

class QuranService;

using FilterParamsRef = std::shared_ptr<FilterParams>;
// The observable working copy a host hands to the editor.
using FilterWorkingCopy = std::shared_ptr<platform::Rx<FilterParamsRef>>;

class FiltersController : public platform::Controller {
    Q_OBJECT
public:
    // Sections by number: 0 conjugations, 1 search range, 2 context, 3 advanced classification.
    static constexpr int kNoSection = -1;

    FiltersController(FilterWorkingCopy working, std::shared_ptr<QuranService> quran);
    ~FiltersController() override;

    void onInit() override;
    void onClose() override;

    FilterWorkingCopy working;
    platform::Rx<int> openSection = 0;
    // The wheels the body built last; none while their section is closed.
    QPointer<platform::WheelPicker> surahStartScrollController;
    QPointer<platform::WheelPicker> surahEndScrollController;
    QPointer<platform::WheelPicker> ayahStartScrollController;
    QPointer<platform::WheelPicker> ayahEndScrollController;
    QList<QuranSurah> surahs;
    platform::RxList<QuranSurah> endSurahs;
    QStringList startAyahs;
    QStringList endAyahs;
    platform::Rx<bool> isScrolling = false;
    // Set once the surah list has been read (or failed to be).
    platform::Rx<bool> surahsLoaded = false;

    // The working filters (never null).
    const FilterParams& params() const;
    // One notifying edit of the working copy.
    void edit(const std::function<void(FilterParams&)>& change);

    void getAyahCountForSurah();
    void onSelectionChanged();
    QString selectedRange() const;
    void resetFilters();
    void setScrolling(bool scrolling);
    // The surah wheel of a surah range and the part wheel (item i is surah / juz i + 1).
    void selectSurah(int item);
    void selectJuz(int item);
    void setRangeType(std::optional<FilterRangeType> type);

    // The range made sound against the surah list: bounds inside 1…114 and the verse counts,
    // end not before start. Unchanged while the list is unknown.
    FilterRange soundRange(FilterRange range) const;
    int versesOf(int surah) const;
    QString surahName(int surah) const;

private:
    QCoro::Task<> loadSurahs();

    std::shared_ptr<QuranService> quran_;
};

// The picker of conjugations the filters' button opens: the learner's pick, or none when the
// picker was closed. The roots feature sets it at start-up; unset, the button does nothing.
using ConjugationPicker = std::function<QCoro::Task<std::optional<QStringList>>(std::optional<QStringList> initial)>;
ConjugationPicker& conjugationPicker();

// Puts the picked conjugations into the filters and clears what they replace (forms, features,
// part of speech).
void writeConjugations(platform::Rx<FilterParamsRef>& filters, const QStringList& conjugations);

}  // namespace app
