// review_bench: times the review grid per keystroke with 2,000 learned roots: from the key
// reaching the search field to the grid re-filtered and repainted, at a narrow, a medium and a
// wide window, while texts of three letters are typed one letter at a time and erased again.
//   review_bench [--rounds N]
// Prints the median and the worst keystroke per width, and how many tiles the last paint drew;
// and each width against a plain Qt reference of the same run: a list widget in icon mode at the
// same size holding the same roots, whose items are hidden by QString::contains on every change
// of a line edit typed the same way, then repainted.

#include "app/data/services/needs_review_store.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/practice/review/review.controller.h"
#include "app/presentation/practice/review/review.screen.h"
#include "app/presentation/practice/review/review_root_tile.h"
#include "platform/registry/registry.h"
#include "tests/support/memory_storage.h"
#include "tools/bench/bench.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <vector>

namespace {

// 2,000 distinct three-letter roots over the Arabic letters, spread as learned roots are.
QStringList learnedRoots(int n) {
    const QString letters = QStringLiteral("ابتثجحخدذرزسشصضطظعغفقكلمنهوي");
    const int k = int(letters.size());
    QStringList out;
    // Stepping through the triples by a stride prime to their number spreads the letters.
    const int total = k * k * k, stride = 7919;
    for (int i = 0; out.size() < n && i < total; ++i) {
        const int t = int((qint64(i) * stride) % total);
        out << QString(letters[t / (k * k)]) + letters[(t / k) % k] + letters[t % k];
    }
    return out;
}

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void key(QWidget* target, int k, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// The same keystrokes on the plain reference, timed the same way.
std::vector<double> plainKeystrokes(const QStringList& roots, const QStringList& texts, int rounds, int width) {
    QWidget page;
    auto* field = new QLineEdit(&page);
    auto* list = new QListWidget(&page);
    auto* column = new QVBoxLayout(&page);
    column->addWidget(field);
    column->addWidget(list);
    page.setLayoutDirection(Qt::RightToLeft);
    list->setViewMode(QListView::IconMode);
    list->setGridSize(QSize(150, 96));
    list->setUniformItemSizes(true);
    for (const QString& r : roots) list->addItem(r);
    QObject::connect(field, &QLineEdit::textChanged, list, [list, &roots](const QString& t) {
        for (int i = 0; i < list->count(); ++i) list->item(i)->setHidden(!roots[i].contains(t));
    });
    page.resize(width, 1000);
    page.show();
    settle();
    field->setFocus();
    std::vector<double> ms;
    for (int r = 0; r < rounds + 1; ++r)
        for (const QString& t : texts) {
            auto stroke = [&](int k, const QString& text) {
                const double v = bench::msOf([&] {
                    key(field, k, text);
                    list->viewport()->repaint();
                });
                if (r > 0) ms.push_back(v);
            };
            for (QChar c : t) stroke(0, QString(c));
            for (int i = 0; i < t.size(); ++i) stroke(Qt::Key_Backspace, QString());
        }
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const QStringList args = qapp.arguments().mid(1);
    int rounds = 5;
    for (int i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--rounds") rounds = args[++i].toInt();
    app::AppTheme::loadFonts();
    app::AppTheme::instance().transitionMs = 0;
    app::AppTheme::instance().install();

    const QStringList roots = learnedRoots(2000);
    auto storage = std::make_shared<testing_support::MemoryStorageProvider>();
    auto marks = std::make_shared<app::NeedsReviewStore>(storage);
    for (int i = 0; i < roots.size(); i += 9) marks->add(roots[i]);
    auto& registry = platform::Registry::instance();
    // Texts found among the roots, typed and then erased letter by letter.
    const QStringList texts{roots[17].left(3), roots[401].left(3), roots[1234].left(3), roots[1999].left(3)};

    std::printf("review grid, %lld learned roots (%lld marked), keystroke to the grid re-filtered and repainted\n",
                qlonglong(roots.size()), qlonglong(marks->roots.peek().size()));
    for (int width : {500, 700, 1400}) {
        auto controller = std::make_shared<app::ReviewController>(nullptr, nullptr, marks);
        registry.put<app::ReviewController>(controller);  // its load finds no service: set the list after it
        controller->roots = roots;
        controller->loadState = app::ReviewLoadState::ready;
        auto* screen = new app::ReviewScreen;
        screen->resize(width, 1000);
        screen->show();
        settle();
        app::ReviewGrid* grid = screen->grid();
        QLineEdit* field = screen->searchField();
        if (!grid || !field) return 2;
        field->setFocus();
        std::vector<double> ms, keyMs, paintMs;
        for (int r = 0; r < rounds + 1; ++r)
            for (const QString& t : texts) {
                auto stroke = [&](int k, const QString& text) {
                    QElapsedTimer clock;
                    clock.start();
                    key(field, k, text);
                    const double filtered = double(clock.nsecsElapsed()) / 1e6;
                    grid->viewport()->repaint();
                    const double v = double(clock.nsecsElapsed()) / 1e6;
                    if (r > 0) {  // the first round warms the caches
                        ms.push_back(v);
                        keyMs.push_back(filtered);
                        paintMs.push_back(v - filtered);
                    }
                };
                for (QChar c : t) stroke(0, QString(c));
                for (int i = 0; i < t.size(); ++i) stroke(Qt::Key_Backspace, QString());
            }
        std::printf("%4d wide (%d columns): median %6.3f ms   worst %6.3f ms   (%zu keystrokes, %d tiles in the last paint)\n",
                    width, grid->metrics().columns, bench::median(ms), *std::max_element(ms.begin(), ms.end()), ms.size(),
                    grid->paintedTiles());
        // The grid's own drawing, without the window's backing store: rendered into an image.
        std::vector<double> drawMs;
        QImage canvas(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < 30; ++i)
            drawMs.push_back(bench::msOf([&] {
                canvas.fill(Qt::transparent);
                grid->viewport()->render(&canvas);
            }));
        std::printf("          the grid drawn alone into an image: median %6.3f ms\n", bench::median(drawMs));
        std::printf("          of which the key and the filter: median %6.3f ms; the grid's paint: median %6.3f ms\n",
                    bench::median(keyMs), bench::median(paintMs));
        bench::reportRatio(qPrintable(QStringLiteral("keystroke at %1 wide").arg(width)), ms, "plain icon list",
                           plainKeystrokes(roots, texts, rounds, width));
        delete screen;
        registry.remove<app::ReviewController>({}, true);
        settle();
    }
    return 0;
}
