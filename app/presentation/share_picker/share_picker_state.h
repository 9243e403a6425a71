/*
 * Carries a search from a tab to one outcome: a data function answers with a Result, and the
 * outcome variant holds one of idle, empty, roots, verses or error at a time. The data coroutines
 * take their arguments by value, so each keeps its own copy while it is suspended.
 */
#pragma once
// What the share picker works with: its tabs and outcomes, the root summary of a suggested root,
// and the default data functions (the Quran and search services, the offline roots).

#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/quran/quran_ayah.model.h"
#include "app/data/models/roots/root_search_card.model.h"
#include "app/infrastructure/errors/failures.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>
#include <variant>

namespace app {

enum class SharePickerTab { ayah, root };
QString sharePickerTabLabel(SharePickerTab tab);
QString sharePickerTabHint(SharePickerTab tab);
QString sharePickerTabEmptyHint(SharePickerTab tab);

// First in the variant below, so a default-made SharePickerOutcome is idle.
struct SharePickerIdle {};
struct SharePickerEmpty {};
struct SharePickerRoots {
    QList<RootSearchCard> cards;
};
struct SharePickerAyahs {
    QList<QuranAyah> ayahs;
};
struct SharePickerError {
    QString message;
};
using SharePickerOutcome = std::variant<SharePickerIdle, SharePickerEmpty, SharePickerRoots, SharePickerAyahs, SharePickerError>;

// The fields are filled independently: a root may have a count and no meaning.
struct SharePickerRootSummary {
    std::optional<qint64> occurrences;
    std::optional<QString> semantic;
};

QCoro::Task<Result<QList<QuranAyah>>> sharePickerSearchAyahs(QString text);
QCoro::Task<Result<QList<RootSearchCard>>> sharePickerSearchRoots(QString text);
QCoro::Task<Result<RootSearchResult>> sharePickerLoadRoot(RootSearchCard card);
QCoro::Task<std::optional<SharePickerRootSummary>> sharePickerLoadRootSummary(QString root);
QCoro::Task<QMap<int, QString>> sharePickerSurahNames();
void sharePickerTrack(const QString& event, const std::optional<QVariantMap>& properties = std::nullopt);

// Exactly one side of the pair is filled: a success holding 7 gives {nullopt, 7}, a failure gives
// {its error, nullopt}. The value is copied out of the result.
template <typename T>
std::pair<std::optional<Failure>, std::optional<T>> sharePickerSplit(const Result<T>& result) {
    if (result) return {std::nullopt, *result};
    return {result.error(), std::nullopt};
}

}  // namespace app
