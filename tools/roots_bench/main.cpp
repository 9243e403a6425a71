// roots_bench: times the roots controller over the shipped databases with the machine offline:
// the search field's suggestions per keystroke while "قول" is typed, and a search for "قول"
// from its submission to its verses on screen (and to the end of its definitions).
//   roots_bench [--rounds N]
// Prints median and worst of each keystroke and of the search, and each against a plain
// reference of the same run: the word search alone on the Quran database for the same text (the
// least a suggestion or a search reads).

#include "app/infrastructure/text/arabic_fold.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/presentation/roots/controllers/roots.controller.h"
#include "platform/registry/registry.h"
#include "tools/bench/bench.h"
#include "tools/bench/offline_roots.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

void report(const char* name, const std::vector<double>& v) {
    if (v.empty()) return;
    std::printf("%-34s median %8.2f ms   worst %8.2f ms   (%zu runs)\n", name, bench::median(v),
                *std::max_element(v.begin(), v.end()), v.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const QStringList args = qapp.arguments().mid(1);
    int rounds = 30;
    for (int i = 0; i < args.size(); ++i)
        if (args[i] == "--rounds" && i + 1 < args.size()) rounds = args[++i].toInt();

    bench::OfflineRoots setup;
    if (!setup.open()) return 1;
    auto& controller = setup.controller;
    auto& registry = platform::Registry::instance();

    // Warm-up: statement caches and the surah list.
    bench::run(controller->autoComplete(QString::fromUtf8("قو")));
    QCoro::waitFor(controller->search(QString::fromUtf8("كتب"), app::WordCategory::root));
    controller->clearSearch();

    const QString word = QString::fromUtf8("قول");
    std::vector<std::vector<double>> keystrokes(word.size());
    for (int r = 0; r < rounds; ++r)
        for (qsizetype n = 1; n <= word.size(); ++n)
            keystrokes[n - 1].push_back(bench::msOf([&] { bench::run(controller->autoComplete(word.left(n))); }));
    // The bare word search for a text, as many times as the figure it stands beside.
    auto wordSearch = [&](const QString& text, size_t times) {
        const QString typed = app::normalizeArabicRoot(text);
        std::vector<double> ms;
        for (size_t i = 0; i < times; ++i) ms.push_back(bench::msOf([&] { bench::run(setup.quran->searchWords(typed, false)); }));
        return ms;
    };
    for (qsizetype n = 1; n <= word.size(); ++n) {
        const QByteArray label = "autoComplete \"" + word.left(n).toUtf8() + "\"";
        report(label.constData(), keystrokes[n - 1]);
        bench::reportRatio(("keystroke " + QByteArray::number(n)).constData(), keystrokes[n - 1], "word search",
                           wordSearch(word.left(n), keystrokes[n - 1].size()));
    }

    std::vector<double> toVerses, toEnd;
    QObject watch;
    QElapsedTimer clock;
    std::optional<double> versesAt;
    platform::ever(controller->ayahsBySurah, &watch, [&] {
        if (controller->ayahsBySurah.peek() && !versesAt) versesAt = double(clock.nsecsElapsed()) / 1e6;
    });
    for (int r = 0; r < rounds; ++r) {
        controller->clearSearch();
        versesAt.reset();
        clock.start();
        QCoro::waitFor(controller->search(word, app::WordCategory::root));
        toEnd.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (versesAt) toVerses.push_back(*versesAt);
    }
    int verses = 0;
    if (const app::AyahsBySurah groups = controller->ayahsBySurah.peek())
        for (const auto& [name, list] : *groups) verses += int(list.size());
    report("search \"قول\" to verses applied", toVerses);
    report("search \"قول\" to definitions done", toEnd);
    const std::vector<double> bare = wordSearch(word, size_t(rounds));
    bench::reportRatio("search to verses", toVerses, "word search", bare);
    bench::reportRatio("search to definitions", toEnd, "word search", bare);
    std::printf("verses of \"قول\": %d, definitions: %lld\n", verses, qlonglong(controller->definitions.peek().size()));

    controller->onClose();
    registry.remove<app::ConnectivityService>({}, true);
    registry.remove<app::OfflineDatabase>({}, true);
    return toVerses.size() == size_t(rounds) ? 0 : 1;
}
