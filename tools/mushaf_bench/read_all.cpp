/*
 * Compares the memory of two ways to read the same 604 pages by running each as a child process
 * and reading back what it prints. runReadAll starts the children in turns through runChild, which
 * parses their standard output into a Walk; failed walks are dropped before the medians are taken.
 * On the child side, runTextReaderWalk paints the pages as plain text and reports through
 * printWalkProgress and printWalkFigures. Those two functions and the patterns in runChild form
 * one text protocol, so a changed label, field order or number format has to change on both sides.
 */
#include "tools/mushaf_bench/read_all.h"

#include "app/infrastructure/utils/asset_path.h"
#include "platform/sql/sqlite.h"
#include "tools/bench/bench.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace mushaf_bench {

namespace {

// One child's result. The -1 defaults mark a walk that gave no figures; runReadAll tests endMiB
// for this, so a failed child must come back as an untouched Walk.
struct Walk {
    double startMiB = -1, endMiB = -1;
    int pageFonts = 0;
    double bitmapsMiB = 0, masksMiB = 0, rastersMiB = 0, spritesMiB = 0;
    std::map<int, double> progressMiB;  // page → memory after it
};

Walk runChild(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), args);
    // The limit is half an hour in milliseconds. The wait also returns false when the program
    // can't be started, and either way the caller gets the failed Walk.
    if (!p.waitForFinished(30 * 60 * 1000)) {
        p.kill();
        return {};
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    Walk w;
    const auto m = QRegularExpression(QStringLiteral("walk-figures start-kib=(\\d+) end-kib=(\\d+) page-fonts=(\\d+) "
                                                     "bitmaps-mib=([0-9.]+) masks-mib=([0-9.]+) rasters-mib=([0-9.]+) sprites-mib=([0-9.]+)"))
                       .match(out);
    if (!m.hasMatch()) return {};
    w.startMiB = m.captured(1).toDouble() / 1024;
    w.endMiB = m.captured(2).toDouble() / 1024;
    w.pageFonts = m.captured(3).toInt();
    w.bitmapsMiB = m.captured(4).toDouble();
    w.masksMiB = m.captured(5).toDouble();
    w.rastersMiB = m.captured(6).toDouble();
    w.spritesMiB = m.captured(7).toDouble();
    auto it = QRegularExpression(QStringLiteral("walk-progress page=(\\d+) rss-kib=(\\d+)")).globalMatch(out);
    while (it.hasNext()) {
        const auto s = it.next();
        w.progressMiB[s.captured(1).toInt()] = s.captured(2).toDouble() / 1024;
    }
    return w;
}

void reportMiB(const char* name, const std::vector<double>& v, const char* refName, const std::vector<double>& ref) {
    // Both lists need a value: minmax_element on an empty list returns its end, which must not be
    // dereferenced.
    if (v.empty() || ref.empty()) {
        std::printf("%-28s no runs\n", name);
        return;
    }
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    const auto [rlo, rhi] = std::minmax_element(ref.begin(), ref.end());
    // Medians of 300 and 150 MiB print a ratio of 2.00. The floor of 1e-6 keeps the division
    // defined when the reference median is zero or negative, as added memory can be if a walk ends
    // smaller than it began.
    std::printf("%-28s %7.1f MiB (min %.1f, max %.1f)  vs %-20s %7.1f MiB (min %.1f, max %.1f)  ratio %.2f\n", name,
                bench::median(v), *lo, *hi, refName, bench::median(ref), *rlo, *rhi,
                bench::median(v) / std::max(1e-6, bench::median(ref)));
}

// The page's lines as plain text: the words of each verse line, the surah name and basmala lines
// as their text.
QStringList pageLines(platform::sql::Database& db, int page) {
    QStringList lines;
    for (const auto& line : db.query(QStringLiteral("SELECT line_type, first_word_id, last_word_id, surah_number FROM "
                                                    "page_v4 WHERE page_number = ? ORDER BY line_number"),
                                     {page})) {
        const QString type = line.value("line_type").toString();
        if (type == QLatin1String("ayah")) {
            QStringList words;
            for (const auto& w : db.query(QStringLiteral("SELECT text FROM word WHERE id BETWEEN ? AND ? ORDER BY id"),
                                          {line.value("first_word_id"), line.value("last_word_id")}))
                words << w.value("text").toString();
            lines << words.join(QLatin1Char(' '));
        } else if (type == QLatin1String("surah_name")) {
            lines << QStringLiteral("سورة %1").arg(line.value("surah_number").toInt());
        } else {
            lines << QStringLiteral("بسم الله الرحمن الرحيم");
        }
    }
    return lines;
}

}  // namespace

void printWalkFigures(long startKiB, long endKiB, int pageFonts, double bitmapsMiB, double masksMiB, double rastersMiB,
                      double spritesMiB) {
    std::printf("walk-figures start-kib=%ld end-kib=%ld page-fonts=%d bitmaps-mib=%.2f masks-mib=%.2f rasters-mib=%.2f "
                "sprites-mib=%.2f\n",
                startKiB, endKiB, pageFonts, bitmapsMiB, masksMiB, rastersMiB, spritesMiB);
    // Output to a pipe is normally held back in blocks; the flush hands the line over at once, so
    // it survives if the child later ends abnormally.
    std::fflush(stdout);
}

void printWalkProgress(int page, long rssKiB) {
    std::printf("walk-progress page=%d rss-kib=%ld\n", page, rssKiB);
    std::fflush(stdout);
}

int runTextReaderWalk(const QString& databasePath, QSize viewSize, double dpr) {
    // Taken before the font is loaded and the database opened, so both count as memory the walk
    // added.
    const long start = bench::rssKiB();
    const int id = QFontDatabase::addApplicationFont(app::assetPath("assets/fonts/Hafs.ttf"));
    QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
    // A view 1000 high gives 1000 / 16 * 0.5 = 31.25, rounded to 31 pixels.
    font.setPixelSize(qRound(viewSize.height() / 16.0 * 0.5));
    auto db = platform::sql::Database::open(databasePath, platform::sql::Database::Mode::ReadOnly);
    for (int page = 1; page <= 604; ++page) {
        QTextDocument doc;
        doc.setDefaultFont(font);
        doc.setTextWidth(viewSize.width());
        QTextCursor cursor(&doc);
        QTextBlockFormat block;
        block.setAlignment(Qt::AlignHCenter);
        block.setLayoutDirection(Qt::RightToLeft);
        const QStringList lines = pageLines(*db, page);
        for (int i = 0; i < lines.size(); ++i) {
            // A new document already holds one empty block, which the first line takes over.
            // Inserting a block for it too would leave a blank line at the top.
            if (i == 0) cursor.setBlockFormat(block);
            else cursor.insertBlock(block);
            cursor.insertText(lines[i]);
        }
        // The image is sized in device pixels: an 800x1200 view at a ratio of 2 gives 1600x2400.
        // Setting the ratio on it lets the document still paint in view units.
        QImage image(qRound(viewSize.width() * dpr), qRound(viewSize.height() * dpr), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        doc.drawContents(&p);
        p.end();
        if (page % 100 == 0 || page == 604) printWalkProgress(page, bench::rssKiB());
    }
    // The zeros stand for figures this reader doesn't have. They must still be printed, because
    // runChild's pattern matches only a line with all seven fields.
    printWalkFigures(start, bench::rssKiB(), 0, 0, 0, 0, 0);
    return 0;
}

int runReadAll(const QStringList& childArgs, int runs) {
    std::vector<Walk> pages, text;
    for (int i = 0; i < runs; ++i) {
        pages.push_back(runChild(childArgs + QStringList{QStringLiteral("--read-all-child"), QStringLiteral("pages")}));
        text.push_back(runChild(childArgs + QStringList{QStringLiteral("--read-all-child"), QStringLiteral("text")}));
    }
    std::vector<double> end, textEnd, added, textAdded;
    // A failed walk is left out of both lists, so its -1 never enters a median.
    for (const Walk& w : pages)
        if (w.endMiB >= 0) end.push_back(w.endMiB), added.push_back(w.endMiB - w.startMiB);
    for (const Walk& w : text)
        if (w.endMiB >= 0) textEnd.push_back(w.endMiB), textAdded.push_back(w.endMiB - w.startMiB);
    std::printf("%zu of %d page walks, %zu of %d text walks\n", end.size(), runs, textEnd.size(), runs);
    reportMiB("memory after all 604 pages", end, "text-document reader", textEnd);
    reportMiB("memory the walk added", added, "text-document reader", textAdded);
    // The breakdown comes from the first page walk alone and is skipped if that one failed, even
    // when later ones succeeded.
    if (!pages.empty() && pages.front().endMiB >= 0) {
        const Walk& w = pages.front();
        std::printf("held at the end: %d page fonts, line bitmaps %.1f MiB, glyph masks %.1f MiB, idle rasters %.1f MiB, "
                    "ornament sprites %.1f MiB\n",
                    w.pageFonts, w.bitmapsMiB, w.masksMiB, w.rastersMiB, w.spritesMiB);
        std::printf("memory along the walk (MiB):");
        for (const auto& [page, mib] : w.progressMiB) std::printf(" %d: %.1f", page, mib);
        if (!text.empty())
            for (const auto& [page, mib] : text.front().progressMiB)
                if (page == 604) std::printf("  (text reader at 604: %.1f)", mib);
        std::printf("\n");
    }
    // Fails when either kind has no finished walk, since there is then nothing to compare; zero
    // runs end here too.
    return end.empty() || textEnd.empty() ? 1 : 0;
}

}  // namespace mushaf_bench
