// Narrowing the shown entry's verse list: reloads with the current filters, form chips, edit
// copies committed only when they changed, and the spreadsheet export.
#include "app/data/services/extract.service.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/roots/controllers/roots.controller.h"

namespace app {

QCoro::Task<> RootsController::refetchAyahsForCurrentRoot() {
    auto alive = keepAlive();
    const std::optional<RootSearchResult> shown = root.peek();
    if (!shown) co_return;
    const QString text = shown->root.value_or(QString());
    if (shown->category == WordCategory::root) {
        QCoro::Task<> load = getAyahsForRoot(text);
        co_await std::move(load);
    } else {
        QCoro::Task<> load = getAyahsForAsmaHorof(text);
        co_await std::move(load);
    }
}

void RootsController::toggleMorphologicalForm(const QString& form) {
    const std::optional<RootSearchResult> shown = root.peek();
    if (!shown || !filters.peek()) return;
    const bool noun = shown->nounLemmas.contains(form);
    filters.update([&form, noun](FilterParamsPtr& f) {
        QStringList& own = noun ? f->nounForms : f->verbForms;
        const QStringList& other = noun ? f->verbForms : f->nounForms;
        if (!own.contains(form)) {
            own.append(form);
            if (other.isEmpty()) f->partOfSpeech = noun ? QStringLiteral("noun") : QStringLiteral("verb");
        } else {
            own.removeAll(form);
            if (own.isEmpty()) f->partOfSpeech = QString();
        }
    });
    // Left to run: the newest load wins by its number.
    getAyahsForRoot(shown->root.value_or(QString()));
}

RootsController::FilterEdit RootsController::beginFilterEdit() const {
    const FilterParamsPtr current = filters.peek() ? filters.peek() : std::make_shared<FilterParams>();
    return std::make_shared<platform::Rx<FilterParamsPtr>>(current->deepCopy());
}

bool RootsController::filterEditHasChanges(const FilterEdit& edit) const {
    if (!edit || !edit->peek()) return false;
    const FilterParamsPtr current = filters.peek();
    if (!current) return true;
    // "all" narrows nothing, as an empty part of speech: a conjugation picked and dropped again
    // (which writes "all") is no change to apply.
    const auto normalized = [](const FilterParams& f) {
        FilterParams n = f;
        if (n.partOfSpeech == QLatin1String("all")) n.partOfSpeech.clear();
        return n;
    };
    return !(normalized(*edit->peek()) == normalized(*current));
}

QCoro::Task<> RootsController::commitFilterEdit(FilterEdit edit) {
    auto alive = keepAlive();
    if (!filterEditHasChanges(edit)) co_return;
    // A copy of its own: later edits of the sheet's copy must not reach the applied filters.
    filters = edit->peek()->deepCopy();
    QCoro::Task<> reload = refetchAyahsForCurrentRoot();
    co_await std::move(reload);
}

QCoro::Task<> RootsController::showFilters() {
    auto alive = keepAlive();
    const std::optional<RootSearchResult> shown = root.peek();
    const FiltersSheetOpener opener = filtersSheetOpener_;
    if (!shown || !opener) co_return;
    const FilterEdit edit = beginFilterEdit();
    QCoro::Task<> sheet = opener(*shown, edit);
    co_await std::move(sheet);
    if (isClosed()) co_return;
    QCoro::Task<> commit = commitFilterEdit(edit);
    co_await std::move(commit);
}

QCoro::Task<std::optional<QString>> RootsController::extractRoot() {
    auto alive = keepAlive();
    const std::optional<RootSearchResult> shown = root.peek();
    if (!shown) co_return std::nullopt;
    // Every kind of entry loads its lemmas first.
    if (!lemmas.peek()) {
        std::shared_ptr<SearchService> service = search_;
        const QString text = shown->root.value_or(QString());
        std::function<QCoro::Task<Result<Lemmas>>()> load = [service, text] { return service->getLemmasForRoot(text); };
        QCoro::Task<Result<Lemmas>> covered = GetSnackbars::loading<Result<Lemmas>>(std::move(load));
        const Result<Lemmas> loaded = co_await std::move(covered);
        if (isClosed()) co_return std::nullopt;
        if (loaded) lemmas = *loaded;
    }
    if (!lemmas.peek()) {
        GetSnackbars::shortSnackbar(QStringLiteral("حدث خطأ أثناء تحميل البيانات"));
        co_return std::nullopt;
    }
    if (!extract_) co_return std::nullopt;
    // The verse list as it is now: none while it still loads.
    const AyahsBySurah groups = ayahsBySurah.peek();
    const std::optional<SurahAyahGroups> verses = groups ? std::optional<SurahAyahGroups>(*groups) : std::nullopt;
    if (shown->category == WordCategory::root) {
        QCoro::Task<std::optional<QString>> writing = extract_->generateExcel(shown, verses, lemmas.peek());
        const std::optional<QString> path = co_await std::move(writing);
        co_return path;
    }
    QCoro::Task<std::optional<QString>> writing = extract_->generatNameHerfExcel(shown, verses);
    const std::optional<QString> path = co_await std::move(writing);
    co_return path;
}

}  // namespace app
