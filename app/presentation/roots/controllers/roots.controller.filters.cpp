// Narrowing the shown entry's verse list: reloads with the current filters, form chips, edit
// copies committed only when they changed, and the spreadsheet export.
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

}  // namespace app
