// word_search_bench: times the word search as the roots autocomplete calls it, one call per
// keystroke while each query of a fixed list is typed, through the index and through the plain
// scan of the word table, in turns within one run.
//   word_search_bench [--rounds N] [--roots]
// Prints, for each query and for all keystrokes together, min, median and max of both and the
// ratio of the medians.

#include "app/infrastructure/text/arabic_fold.h"
#include "app/data/repositories/quran.repository.h"
#include "app/infrastructure/helpers/database_provider.h"
#include "app/infrastructure/utils/asset_path.h"
#include "tools/bench/bench.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

struct BenchQuery {
    const char* kind;
    const char* text;
};

// Common, rare, no match, one letter, and the hamza forms.
constexpr BenchQuery kQueries[] = {
    {"common", "الله"},     {"common", "قال"},       {"common", "رحم"},   {"rare", "زنجبيل"},
    {"rare", "قسورة"},      {"rare", "سجيل"},        {"no match", "ققق"}, {"no match", "ظظ"},
    {"no match", "كتبنننن"}, {"one letter", "ب"},     {"one letter", "ظ"}, {"hamza", "انزل"},
    {"hamza", "أنزل"},       {"hamza", "مؤمن"},
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    const QStringList args = qapp.arguments().mid(1);
    int rounds = 5;
    bool justRoots = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--rounds" && i + 1 < args.size()) rounds = args[++i].toInt();
        else if (args[i] == "--roots") justRoots = true;
    }
    QTemporaryDir folder;
    app::DatabaseProviderImpl database(folder.path(), app::assetPath("assets/data/quran-v4.db"));
    QCoro::waitFor(database.init());
    if (database.failure()) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(*database.failure()));
        return 1;
    }
    app::QuranRepository repo(&database, nullptr);
    // One call warms the statement cache and the index check of both forms.
    bench::run(repo.searchWords(QString::fromUtf8("ب"), justRoots));
    bench::run(repo.searchWordsByScan(QString::fromUtf8("ب"), justRoots));

    std::vector<double> allIndexed, allScanned;
    for (const BenchQuery& q : kQueries) {
        const QString text = QString::fromUtf8(q.text);
        std::vector<double> indexed, scanned;
        for (int round = 0; round < rounds; ++round) {
            for (qsizetype n = 1; n <= text.size(); ++n) {
                const QString typed = app::normalizeArabicRoot(text.left(n));
                indexed.push_back(bench::msOf([&] { bench::run(repo.searchWords(typed, justRoots)); }));
                scanned.push_back(bench::msOf([&] { bench::run(repo.searchWordsByScan(typed, justRoots)); }));
            }
        }
        const QByteArray label = QByteArray(q.kind) + " " + q.text;
        bench::reportRatio(label.constData(), indexed, "scan", scanned);
        allIndexed.insert(allIndexed.end(), indexed.begin(), indexed.end());
        allScanned.insert(allScanned.end(), scanned.begin(), scanned.end());
    }
    bench::reportRatio("every keystroke", allIndexed, "scan", allScanned);
    return 0;
}
