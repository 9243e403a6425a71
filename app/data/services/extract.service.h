#pragma once
// Writes the entry shown on the roots screen, with all its verses, to an .xlsx workbook in the
// user's Downloads folder and tells the user where it went: a root (summary, lemmas, verses) or
// a name or letter (summary, verses). The file is written beside its final name and renamed over
// it, so an older export is replaced whole or not at all.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/services/search.service.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace app {

class ExtractService {
public:
    using Notify = std::function<void(const QString& message, qint64 durationMs)>;
    using FolderFn = std::function<std::optional<QString>()>;

    // Defaults: the app's short snack bar and the platform's Downloads folder.
    explicit ExtractService(Notify notify = {}, FolderFn downloadsFolder = {});

    // The path written, or none when the failure was shown instead.
    QCoro::Task<std::optional<QString>> generateExcel(std::optional<RootSearchResult> entry,
                                                      std::optional<SurahAyahGroups> verses,
                                                      std::optional<Lemmas> lemmas);
    QCoro::Task<std::optional<QString>> generatNameHerfExcel(std::optional<RootSearchResult> entry,
                                                             std::optional<SurahAyahGroups> verses);

    // "tavrel_" + the entry text + ".xlsx", with separators, reserved and control characters and
    // leading dots and blanks taken out of the text.
    static QString exportFileName(const QString& entryText);

private:
    std::optional<QString> save(const QByteArray& bytes, const QString& fileName);

    Notify notify_;
    FolderFn downloadsFolder_;
};

}  // namespace app
