// word_image_bench: two figures of the learning launcher and its word-and-image list, each against
// a plain Qt reference of the same run.
//  1. One keystroke in the word-and-image search over 2,000 cards: from the new text to the
//     filtered tiles painted, typing a query letter by letter and erasing it. Reference: a list
//     widget of the same words and roots whose rows are hidden by the same folded comparison,
//     then painted.
//  2. The launcher's time to first paint: from making the screen to its first painted card, with
//     the learner's data served by a local fake service on 127.0.0.1. Reference: a scroll area of
//     nine framed cards of three labels each, made and painted.
// The cards have no photo URL, so every tile paints its fallback and nothing is fetched.
//   word_image_bench [--cards N] [--rounds N] [--width W]

#include "app/infrastructure/text/arabic_fold.h"
#include "app/data/repositories/learning.repository.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/form_field.widget.h"
#include "app/presentation/tools/screens/learning.screen.h"
#include "app/presentation/tools/widgets/root_card.widget.h"
#include "app/presentation/word_image/word_image_list.screen.h"
#include "platform/registry/registry.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"
#include "tools/bench/bench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cstdio>
#include <vector>

namespace {

using testing_support::FakeRequest;
using testing_support::FakeResponse;

class PaintSpy : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Counts paints of launcher cards anywhere in the application.
class CardPaintSpy : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && qobject_cast<app::RootCard*>(o)) ++paints;
        return false;
    }
};

void spinUntil(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

// Words of the cards: a few stems with articles, hamzas, ta marbuta and now and then diacritics,
// so that the folding has work to do; the roots cycle through a list of their own.
QJsonArray cardRows(int n) {
    const QStringList words{"شَجَرَة", "نخلة", "الجبال", "البحر", "سفينة", "الشمس", "قمر", "نجمة", "طير", "عين",
                            "الأرض", "السماء", "مطر", "زيتونة", "رمّان", "عنب", "جمل", "بقرة", "نحلة", "إبل"};
    const QStringList roots{"ش ج ر", "ن خ ل", "ج ب ل", "ب ح ر", "س ف ن", "ش م س", "ق م ر", "ن ج م", "ط ي ر", "ع ي ن",
                            "أ ر ض", "س م و", "م ط ر", "ز ي ت", "ر م ن", "ع ن ب", "ج م ل", "ب ق ر", "ن ح ل", "أ ب ل"};
    QJsonArray rows;
    for (int i = 0; i < n; ++i) {
        const int k = i % int(words.size());
        rows.append(QJsonObject{{"word", words[k] + (i >= words.size() ? QStringLiteral(" ") + QString::number(i / words.size()) : QString())},
                                {"root", roots[k]},
                                {"photo", ""},
                                {"ayah", 0},
                                {"description", QStringLiteral("معنى الكلمة")}});
    }
    return rows;
}

QStringList keystrokes(const QString& query) {
    QStringList out;
    for (int i = 1; i <= query.size(); ++i) out << query.left(i);
    for (int i = int(query.size()) - 1; i >= 0; --i) out << query.left(i);
    return out;
}

std::vector<double> referenceKeystrokes(const QList<app::RootPhoto>& photos, const QStringList& keys, QSize size) {
    QListWidget list;
    list.setLayoutDirection(Qt::RightToLeft);
    for (const app::RootPhoto& p : photos) list.addItem(p.word + QStringLiteral(" — ") + p.root);
    list.resize(size);
    PaintSpy spy;
    list.viewport()->installEventFilter(&spy);
    list.show();
    spinUntil([&] { return spy.paints > 0; });
    std::vector<double> out;
    for (const QString& key : keys) {
        const int before = spy.paints;
        out.push_back(bench::msOf([&] {
            const QString q = app::normalizeArabicForSearch(key).trimmed();
            for (int i = 0; i < list.count(); ++i) {
                const app::RootPhoto& p = photos[i];
                list.item(i)->setHidden(!q.isEmpty() && !app::normalizeArabicForSearch(p.word).contains(q) &&
                                        !app::normalizeArabicForSearch(p.root).contains(q));
            }
            list.viewport()->update();
            spinUntil([&] { return spy.paints > before; });
        }));
    }
    return out;
}

// The reference launcher: nine framed cards of a title, a subtitle and a count in a grid.
double referenceFirstPaint(QSize size) {
    return bench::msOf([&] {
        QScrollArea scroll;
        scroll.setLayoutDirection(Qt::RightToLeft);
        auto* content = new QWidget;
        auto* grid = new QGridLayout(content);
        PaintSpy spy;
        for (int i = 0; i < 9; ++i) {
            auto* card = new QFrame;
            card->setFrameShape(QFrame::StyledPanel);
            card->setMinimumHeight(160);
            auto* column = new QVBoxLayout(card);
            column->addWidget(new QLabel(QStringLiteral("الجذور الثنائية")));
            column->addWidget(new QLabel(QStringLiteral("كلمتان بعلاقة كالتضاد أو التكامل أو الاقتران")));
            column->addWidget(new QLabel(QString::number(1642 - i)));
            card->installEventFilter(&spy);
            grid->addWidget(card, i / 3, i % 3);
        }
        scroll.setWidget(content);
        scroll.setWidgetResizable(true);
        scroll.resize(size);
        scroll.show();
        spinUntil([&] { return spy.paints > 0; });
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const QStringList args = qapp.arguments().mid(1);
    int cards = 2000, rounds = 5, width = 1000;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--cards" && i + 1 < args.size()) cards = args[++i].toInt();
        if (args[i] == "--rounds" && i + 1 < args.size()) rounds = std::max(1, args[++i].toInt());
        if (args[i] == "--width" && i + 1 < args.size()) width = args[++i].toInt();
    }
    app::AppTheme::loadFonts();
    app::AppTheme::instance().install();
    app::AppTheme::instance().reduceMotion = true;  // the figures are the work and its paint

    const QJsonArray rows = cardRows(cards);
    testing_support::FakeService service;
    service.on("GET", "/v2/root-photo", [rows](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", rows}}); });
    for (const char* path : {"/v2/duo", "/v2/difference", "/v2/progress"})
        service.on("GET", QString::fromLatin1(path), [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}});
        });
    auto storage = std::make_shared<testing_support::MemoryStorageProvider>();
    auto http = std::make_shared<app::HttpHelperImpl>(app::BuildSettingsObject::local(service.port()), storage.get());
    auto learning = std::make_shared<app::LearningService>(
        std::make_shared<app::LearningRepository>(std::static_pointer_cast<app::HttpHelper>(http)));
    platform::Registry::instance().put<app::LearningService>(learning);

    // 1. The search.
    const QSize size(width, 900);
    auto* list = new app::WordImageListScreen;
    list->resize(size);
    list->show();
    spinUntil([&] { return learning->rootPhotos.peek().size() == cards && !learning->isLoadingRootPhotos.peek(); });
    if (learning->rootPhotos.peek().size() != cards) {
        std::fprintf(stderr, "the cards did not load\n");
        return 1;
    }
    QCoreApplication::processEvents();
    const QString query = QStringLiteral("زيتونه");  // ta marbuta typed as ha: folding is needed
    const QStringList keys = keystrokes(query);
    std::printf("word_image_bench: %d cards at %d wide, %d keystrokes a round, %d rounds\n", cards, width, int(keys.size()), rounds);
    std::vector<double> mine, reference;
    int matched = -1;
    for (int round = 0; round < rounds + 1; ++round) {
        std::vector<double> m;
        for (const QString& key : keys) {
            PaintSpy spy;
            list->installEventFilter(&spy);
            list->grid()->installEventFilter(&spy);
            m.push_back(bench::msOf([&] {
                list->searchField()->edit()->setText(key);
                spinUntil([&] { return spy.paints > 0; });
                QCoreApplication::processEvents();
            }));
            list->grid()->removeEventFilter(&spy);
            list->removeEventFilter(&spy);
            if (key == query) matched = int(list->grid()->photos().size());
        }
        std::vector<double> ref = referenceKeystrokes(learning->rootPhotos.peek(), keys, size);
        if (round == 0) continue;  // warm-up: fonts and glyph caches
        mine.insert(mine.end(), m.begin(), m.end());
        reference.insert(reference.end(), ref.begin(), ref.end());
    }
    bench::reportRatio("search keystroke", mine, "plain Qt list", reference);
    std::printf("(the whole query keeps %d of %d cards)\n", matched, cards);
    delete list;
    QCoreApplication::processEvents();

    // 2. The launcher's first paint.
    std::vector<double> launcher, plain;
    const QSize launcherSize(1280, 900);
    for (int round = 0; round < rounds + 1; ++round) {
        CardPaintSpy spy;
        qapp.installEventFilter(&spy);
        app::LearningScreen* screen = nullptr;
        const double ms = bench::msOf([&] {
            screen = new app::LearningScreen(56);
            screen->resize(launcherSize);
            screen->show();
            spinUntil([&] { return spy.paints > 0; });
        });
        qapp.removeEventFilter(&spy);
        // Let its fetches end before it goes, so that the next round starts from the same state.
        spinUntil([&] { return !screen->isLoadingProgress() && !learning->isLoadingRootPhotos.peek(); }, 5000);
        delete screen;
        QCoreApplication::processEvents();
        const double ref = referenceFirstPaint(launcherSize);
        if (round == 0) continue;
        launcher.push_back(ms);
        plain.push_back(ref);
    }
    bench::reportRatio("launcher first paint", launcher, "plain Qt cards", plain);
    platform::Registry::instance().reset();
    return 0;
}
