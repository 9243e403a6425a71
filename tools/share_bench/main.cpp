// share_bench: three figures of sharing, each against a plain Qt reference of the same run.
//  1. Capture per poster style: one 1080 × 1920 render and PNG encoding of each verse and root
//     poster. Reference: a flat 1080 × 1920 image with one line of text, encoded the same way.
//  2. Fitting 2:282 (the longest verse) into the night poster's band, fallbacks included.
//     Reference: one layout of the same verse at one size.
//  3. The share picker's time per keystroke: a search answered at once with 60 verses, from the
//     text change to the list rebuilt and painted; and the longest of the frames after it: one
//     left alone, then each step of scrolling the list a view at a time to its end (the cards
//     below the view come in then). Reference: a QListWidget filled with the same 60 lines.
//   share_bench [--runs N] [--out DIR] [--only capture|fit|picker]   (DIR gets the posters as PNG
//   files; --only runs one of the three)

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/share_picker/share_picker.screen.h"
#include "app/presentation/shared/ayah_share/ayah_share_card.h"
#include "app/presentation/shared/ayah_share/ayah_share_renderer.h"
#include "app/presentation/shared/ayah_share/root_share_card.h"
#include "tools/bench/bench.h"
#include "tools/share_bench/bench_verses.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int argOf(const QStringList& args, const char* name, int fallback) {
    const int i = int(args.indexOf(QString::fromLatin1(name)));
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
}

QString textArg(const QStringList& args, const char* name) {
    const int i = int(args.indexOf(QString::fromLatin1(name)));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
}

// As the app encodes a captured poster.
QByteArray encode(const QImage& image) { return app::encodeSharePng(image); }

app::RootShareData sampleRoot() {
    app::RootSearchResult r;
    r.id = 512;
    r.root = QStringLiteral("كتب");
    r.occurrencesCount = 319;
    r.uniqueAyahsCount = 250;
    r.uniqueFormsCount = 60;
    r.nounLemmasCount = 0;
    r.verbLemmasCount = 12;
    r.semanticMeanings = {QStringLiteral("الكتابة"), QStringLiteral("الفرض"), QStringLiteral("الجمع"), QStringLiteral("القضاء")};
    r.lisan = QStringLiteral("الكاف والتاء والباء أصل صحيح واحد يدل على جمع شيء إلى شيء، ومن ذلك الكتاب والكتابة.");
    r.formList = {{QStringLiteral("الكتاب"), 230}, {QStringLiteral("كتب"), 56}, {QStringLiteral("كاتب"), 8}};
    r.rootTopicRoots = {{1, QStringLiteral("العلم"), true, QStringLiteral("الكتاب")}};
    app::RootShareData d = app::RootShareData::from(r, bench::shortVerse());
    d.shareUri = app::rootShareUri(r, QStringLiteral("tavrel.example"));
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM") : "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    const int runs = argOf(args, "--runs", 5);
    const QString out = textArg(args, "--out");
    const QString only = textArg(args, "--only");
    const auto part = [&](const char* name) { return only.isEmpty() || only == QLatin1String(name); };
    if (!out.isEmpty()) QDir().mkpath(out);
    QList<QImage> posters;  // for the contact sheet
    app::AppTheme::loadFonts();
    app::AppTheme::instance().install();

    // 1. Capture per style.
    if (part("capture")) {
        std::vector<double> reference;
        for (int i = 0; i < runs; ++i)
            reference.push_back(bench::msOf([] {
                QImage flat(1080, 1920, QImage::Format_ARGB32_Premultiplied);
                flat.fill(QColor(0xFF1E1851));
                QPainter p(&flat);
                p.setPen(Qt::white);
                QFont f;
                f.setPixelSize(60);
                p.setFont(f);
                p.drawText(flat.rect(), Qt::AlignCenter, QStringLiteral("قُلۡ هُوَ ٱللَّهُ أَحَدٌ"));
                p.end();
                encode(flat);
            }));
        std::printf("Capture of a 1080 x 1920 poster (render and PNG), %d runs each\n", runs);
        for (const auto& [name, verse] : {std::pair{"112:1", bench::shortVerse()}, std::pair{"2:282", bench::longVerse()}}) {
            for (app::AyahShareStyle style : app::allAyahShareStyles()) {
                app::AyahShareCard card(verse, style, {verse.surahName.value_or(QString()), QString()});
                std::vector<double> v;
                QImage last;
                for (int i = 0; i < runs; ++i) v.push_back(bench::msOf([&] { last = card.render(3.0); encode(last); }));
                const QByteArray label = (QString::fromLatin1(name) + " " + app::styleName(style)).toUtf8();
                bench::reportRatio(label.constData(), v, "flat poster", reference);
                posters << last;
                if (!out.isEmpty()) last.save(QDir(out).filePath(QStringLiteral("ayah-%1-%2.png").arg(QString::fromLatin1(name).replace(':', '_'), app::styleName(style))));
            }
        }
        for (bool full : {true, false}) {
            app::RootShareData data = sampleRoot();
            if (!full) {
                data.meaning = QStringLiteral("جمع الشيء إلى الشيء");
                data.meanings = data.meanings.mid(0, 1);
            } else {
                data.meaning = data.meaning + QStringLiteral(" ") + data.meaning + QStringLiteral(" ") + data.meaning;
            }
            for (app::RootShareStyle style : app::allRootShareStyles()) {
                app::RootShareCard card(data, style);
                std::vector<double> v;
                QImage last;
                for (int i = 0; i < runs; ++i) v.push_back(bench::msOf([&] { last = card.render(3.0); encode(last); }));
                const QByteArray label = (QStringLiteral("root ") + (full ? "long " : "short ") + app::styleName(style)).toUtf8();
                bench::reportRatio(label.constData(), v, "flat poster", reference);
                posters << last;
                if (!out.isEmpty()) last.save(QDir(out).filePath(QStringLiteral("root-%1-%2.png").arg(full ? "long" : "short", app::styleName(style))));
            }
        }

        if (!out.isEmpty()) {
            // Two contact sheets of twelve, a third of the size, to look at in one go.
            for (int sheet = 0; sheet < 2; ++sheet) {
                QImage grid(6 * 360, 2 * 640, QImage::Format_ARGB32_Premultiplied);
                grid.fill(Qt::gray);
                QPainter gp(&grid);
                gp.setRenderHint(QPainter::SmoothPixmapTransform);
                for (int i = 0; i < 12 && sheet * 12 + i < posters.size(); ++i)
                    gp.drawImage(QRect((i % 6) * 360, (i / 6) * 640, 360, 640), posters[sheet * 12 + i]);
                gp.end();
                grid.save(QDir(out).filePath(sheet == 0 ? QStringLiteral("sheet-verses.png") : QStringLiteral("sheet-roots.png")));
            }
        }
    }

    // 2. Fitting 2:282.
    if (part("fit")) {
        std::vector<double> fit, once;
        for (int i = 0; i < runs; ++i) {
            // A new card each time: a card keeps its fitted band.
            app::AyahShareCard card(bench::longVerse(), app::AyahShareStyle::night, {QStringLiteral("البقرة"), QString()});
            double size = 0;  // read after, so that the fit is not left out
            fit.push_back(bench::msOf([&] { size = card.bandLayout().fontSize; }));
            if (i == 0) std::printf("2:282 fits the night band at %.2f\n", size);
            once.push_back(bench::msOf([&] { app::measureSpans(card.spansAt(13, 1.95), 296); }));
        }
        std::printf("\nFitting 2:282 into the night band\n");
        bench::reportRatio("fit 2:282", fit, "one layout", once);
    }

    // 3. The picker per keystroke.
    if (part("picker")) {
        QList<app::QuranAyah> sixty;
        for (int i = 0; i < 60; ++i) {
            app::QuranAyah a = bench::shortVerse();
            a.ayah = i + 1;
            a.verseKey = QStringLiteral("112:%1").arg(i + 1);
            sixty << a;
        }
        app::SharePickerSources sources;
        sources.searchAyahs = [sixty](QString) -> QCoro::Task<app::Result<QList<app::QuranAyah>>> { co_return sixty; };
        sources.searchRoots = [](QString) -> QCoro::Task<app::Result<QList<app::RootSearchCard>>> { co_return QList<app::RootSearchCard>{}; };
        sources.loadRootSummary = [](QString) -> QCoro::Task<std::optional<app::SharePickerRootSummary>> { co_return std::nullopt; };
        sources.surahNames = []() -> QCoro::Task<QMap<int, QString>> { co_return QMap<int, QString>{{112, QStringLiteral("الإخلاص")}}; };
        sources.shareAyah = [](const app::QuranAyah&, const std::optional<app::RootShareData>&, app::AyahShareTab) {};
        sources.shareRoot = [](const app::RootShareData&) {};
        app::SharePickerScreen picker(sources);
        picker.resize(420, 900);
        picker.show();
        if (!QTest::qWaitForWindowExposed(&picker)) return 1;
        QApplication::processEvents();
        std::vector<double> key, plain, after;
        const QStringList texts = {QStringLiteral("قل"), QStringLiteral("قل ه"), QStringLiteral("قل هو"), QStringLiteral("قل هو ا")};
        auto* area = picker.findChild<QScrollArea*>();
        QScrollBar* bar = area->verticalScrollBar();
        for (int i = 0; i < runs * 2; ++i) {
            key.push_back(bench::msOf([&] {
                picker.field()->setText(texts[i % texts.size()]);
                picker.submit();
                QApplication::processEvents();
                picker.repaint();
            }));
            // The frames after it: one left alone, then the list scrolled a view at a time to its
            // end, which brings the cards below the view in; each painted and timed on its own.
            double longest = bench::msOf([&] {
                QApplication::processEvents();
                picker.repaint();
            });
            for (int spin = 0; spin < 100 && bar->value() < bar->maximum(); ++spin)
                longest = std::max(longest, bench::msOf([&] {
                    bar->setValue(bar->value() + area->viewport()->height());
                    QApplication::processEvents();
                    picker.repaint();
                }));
            bar->setValue(0);
            QApplication::processEvents();
            after.push_back(longest);
            QListWidget list;
            list.resize(420, 900);
            list.show();
            plain.push_back(bench::msOf([&] {
                list.clear();
                for (const app::QuranAyah& a : sixty) list.addItem(a.uthmani);
                QApplication::processEvents();
                list.repaint();
            }));
        }
        std::printf("\nShare picker, one keystroke answered with 60 verses\n");
        bench::reportRatio("keystroke", key, "QListWidget", plain);
        bench::reportRatio("frame after a keystroke", after, "QListWidget", plain);
    }
    return 0;
}
