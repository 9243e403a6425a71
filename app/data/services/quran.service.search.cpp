// Verse search: candidates from the database, then word-level matching and highlighting.
#include "app/infrastructure/text/arabic_fold.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/utils/safe_call.h"

#include <stdexcept>

namespace app {

QCoro::Task<Result<QList<QuranAyah>>> QuranService::searchAyahs(QString query, SearchMode mode, bool consecutiveWords) {
    return safeCall([this, query, mode, consecutiveWords] { return searchAyahsUnguarded(query, mode, consecutiveWords); });
}

QCoro::Task<QList<QuranAyah>> QuranService::searchAyahsUnguarded(QString query, SearchMode mode, bool consecutiveWords) {
    const QString normalized = normalizeArabicRoot(query);
    QStringList words = normalized.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) throw std::invalid_argument("the search query has no words");

    auto task = repository_->searchAyahs(words);
    const QList<QuranAyah> candidates = co_await std::move(task);
    QList<QuranAyah> result;
    for (const QuranAyah& ayah : candidates) {
        // The text keeps its hamza forms; its words are folded as the query was.
        QStringList tokens = ayah.text.split(QLatin1Char(' '));
        for (QString& token : tokens) token = normalizeArabicRoot(token);
        const auto highlighted = matchVerseWords(tokens, words, mode, consecutiveWords);
        if (highlighted) result.append(ayah.copyWith(*highlighted));
    }
    co_return result;
}

}  // namespace app
