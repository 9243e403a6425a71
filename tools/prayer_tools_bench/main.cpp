// prayer_tools_bench: two figures of the prayer tools, each against a plain Qt reference of the
// same run.
//  1. The azkar's first load: reading the shipped asset, parsing it and building the sections,
//     themes and categories (the process cache is emptied before every run). Reference: reading
//     the same file and parsing it into a JSON document, nothing else.
//  2. The Hijri calendar's change of month: the next month built (navigator, grid of day cells,
//     selected-day card, occasions) and painted, at 1280 by 800. Reference: a grid of 42 labels
//     given new texts and painted at the same size.
//   prayer_tools_bench [--runs N] [--asset PATH]

#include "app/data/models/azkar.model.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/presentation/prayer/screens/hijri_calendar.screen.h"
#include "tools/bench/bench.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QJsonDocument>
#include <QLabel>

#include <cstdio>
#include <vector>

namespace {

int argOf(const QStringList& args, const char* name, int fallback) {
    const int i = int(args.indexOf(QString::fromLatin1(name)));
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM") : "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    const int runs = argOf(args, "--runs", 40);
    const int assetAt = int(args.indexOf("--asset"));
    const QString asset = assetAt >= 0 && assetAt + 1 < args.size() ? args[assetAt + 1] : app::assetPath(QString::fromLatin1(app::AzkarData::kAsset));
    app::AppTheme::loadFonts();
    app::AppTheme::instance().install();
    app::AppTheme::instance().reduceMotion = true;  // the figure is the rebuild, not the fade

    // 1. The azkar's first load.
    app::AzkarData::setAssetPathForTesting(asset);
    std::vector<double> loadMs, parseMs;
    int categories = 0;
    for (int i = 0; i < runs; ++i) {
        app::AzkarData::resetForTesting();
        loadMs.push_back(bench::msOf([&] {
            app::AzkarSections s = bench::run(app::AzkarData::load());
            categories = 0;
            for (const app::AzkarSection& section : *s)
                for (const app::AzkarThemePtr& t : section.themes) categories += int(t->categories.size());
        }));
        parseMs.push_back(bench::msOf([&] {
            QFile f(asset);
            if (!f.open(QIODevice::ReadOnly)) return;
            const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
            if (doc.isNull()) std::printf("unreadable asset\n");
        }));
    }
    std::printf("azkar: %d categories from %s\n", categories, qPrintable(asset));
    bench::reportRatio("azkar first load", loadMs, "read + JSON parse", parseMs);

    // 2. The change of month.
    const QSize size(1280, 800);
    app::HijriCalendarScreen calendar;
    calendar.resize(size);
    calendar.show();
    QCoreApplication::processEvents();
    QWidget plain;
    auto* grid = new QGridLayout(&plain);
    QList<QLabel*> labels;
    for (int i = 0; i < 42; ++i) {
        auto* l = new QLabel;
        l->setAlignment(Qt::AlignCenter);
        grid->addWidget(l, i / 7, i % 7);
        labels << l;
    }
    plain.resize(size);
    plain.show();
    QCoreApplication::processEvents();
    std::vector<double> monthMs, labelsMs;
    for (int i = 0; i < runs; ++i) {
        const int delta = (i / 12) % 2 ? -1 : 1;  // stays well inside the table
        monthMs.push_back(bench::msOf([&] {
            calendar.changeMonth(delta);
            calendar.repaint();
        }));
        labelsMs.push_back(bench::msOf([&] {
            for (int k = 0; k < labels.size(); ++k) labels[k]->setText(QString::number((k + i) % 30 + 1));
            plain.repaint();
        }));
        QCoreApplication::processEvents();
    }
    bench::reportRatio("calendar month change", monthMs, "42 labels repainted", labelsMs);
    return 0;
}
