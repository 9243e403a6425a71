// group_learning_bench: two figures of learning in groups, each against a plain Qt reference of
// the same run.
//  - The browse page's search over 600 groups: one keystroke, from the field's new text to the
//    filtered list laid out and its visible part painted, a query typed letter by letter and
//    erased; the reference is a list widget of the same rows hidden by the same folded
//    comparison, then painted the same way.
//  - The groups learning hub when the progress list changes: from the new list to the six
//    suggestion cards rebuilt and painted; the reference rebuilds six labels and paints them.
//   group_learning_bench [--groups N] [--rounds N]

#include "app/infrastructure/text/arabic_fold.h"
#include "app/presentation/groups/groups_learning_hub.screen.h"
#include "app/presentation/groups/root_groups_browse.screen.h"
#include "platform/registry/registry.h"
#include "tools/bench/bench.h"
#include "tools/bench/path_bench.h"

#include <QApplication>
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

using bench::PaintSpy;
using bench::spinUntil;

const QStringList kLetters{"ا", "ب", "ت", "ث", "ج", "ح", "خ", "د", "ذ", "ر", "ز", "س", "ش", "ص", "ض", "ط", "ظ", "ع", "غ", "ف", "ق", "ك", "ل", "م", "ن", "ه", "و", "ي"};

QString rootOf(int i) { return kLetters[i % 28] + kLetters[(i / 28) % 28] + kLetters[(i / 7 + 3) % 28]; }

// Groups of three roots under a domain of two words, written with diacritics and alef forms now
// and then so that the folding has work to do.
QList<app::RootGroupBrowseEntry> groups(int n) {
    const QStringList words{"الخوف", "الرجاء", "الهُدى", "الإيمان", "القوّة", "الرحمة", "العلم", "الصبر", "الأمانة", "العدل"};
    const QStringList second{"والخشية", "والسكينة", "في القلب", "عند الشدة", "مع الناس"};
    QList<app::RootGroupBrowseEntry> out;
    for (int i = 0; i < n; ++i) {
        app::RootGroupBrowseEntry e;
        e.title = words[i % words.size()] + " " + second[(i / words.size()) % second.size()] + " " + QString::number(i / 50);
        e.roots = {rootOf(3 * i), rootOf(3 * i + 1), rootOf(3 * i + 2)};
        e.groupRef = app::LearningGroupRef::difference(*e.title, app::DifferenceType::diff);
        out << e;
    }
    return out;
}

QStringList keystrokes(const QString& query) {
    QStringList out;
    for (int i = 1; i <= query.size(); ++i) out << query.left(i);
    for (int i = int(query.size()) - 1; i >= 0; --i) out << query.left(i);
    return out;
}

std::vector<double> referenceKeystrokes(const QList<app::RootGroupBrowseEntry>& entries, const QStringList& keys, QSize size) {
    QListWidget list;
    list.setLayoutDirection(Qt::RightToLeft);
    for (const auto& e : entries) list.addItem(e.title.value_or(QString()) + "  " + e.roots.join(" "));
    list.resize(size);
    PaintSpy spy;
    list.viewport()->installEventFilter(&spy);
    list.show();
    spinUntil([&] { return spy.paints > 0; });
    std::vector<double> out;
    for (const QString& key : keys) {
        out.push_back(bench::msOf([&] {
            const QString q = app::normalizeArabicForSearch(key.trimmed());
            for (int i = 0; i < list.count(); ++i) {
                const auto& e = entries[i];
                bool match = q.isEmpty() || app::normalizeArabicForSearch(e.title.value_or(QString())).contains(q);
                for (const QString& r : e.roots) match = match || app::normalizeArabicForSearch(r).contains(q);
                list.item(i)->setHidden(!match);
            }
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            list.viewport()->repaint();
        }));
    }
    return out;
}

QList<app::ProgressLevel> progressOf(int learned) {
    QList<app::ProgressLevel> out;
    for (int i = 0; i < learned; ++i) {
        app::ProgressLevel p;
        p.root = rootOf(i);
        p.level = 2 + i % 3;
        out << p;
    }
    return out;
}

// Six labels made anew for each change, as a plain Qt page would rebuild them.
std::vector<double> referenceRebuilds(int rounds, QSize size) {
    QWidget page;
    page.resize(size);
    auto* col = new QVBoxLayout(&page);
    PaintSpy spy;
    page.installEventFilter(&spy);
    page.show();
    spinUntil([&] { return spy.paints > 0; });
    std::vector<double> out;
    for (int r = 0; r < rounds; ++r) {
        const int before = spy.paints;
        out.push_back(bench::msOf([&] {
            while (QLayoutItem* item = col->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            for (int i = 0; i < 6; ++i) col->addWidget(new QLabel(QStringLiteral("مجموعة %1 — %2 من 8 جذر").arg(i).arg((r + i) % 8)));
            spinUntil([&] { return spy.paints > before; }, 2000);
        }));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const QStringList args = qapp.arguments().mid(1);
    int count = 600, rounds = 5;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--groups" && i + 1 < args.size()) count = args[++i].toInt();
        if (args[i] == "--rounds" && i + 1 < args.size()) rounds = args[++i].toInt();
    }
    bench::installStillTheme();
    bench::PathServices services;
    auto& registry = platform::Registry::instance();
    registry.put<app::LearningService>(services.learning);
    QJsonArray suggestions;
    for (int g = 0; g < 9; ++g) {
        QJsonArray roots;
        for (int k = 0; k < 8; ++k) roots.append(rootOf(g * 8 + k));
        suggestions.append(QJsonObject{{"name", QStringLiteral("مجموعة الصبر %1").arg(g)}, {"unlearned_roots", roots}});
    }
    services.service.on("GET", "/v2/suggestion", [suggestions](const testing_support::FakeRequest&) {
        return testing_support::FakeResponse::json(QJsonObject{{"data", suggestions}});
    });
    services.service.on("GET", "/v2/progress", [](const testing_support::FakeRequest&) {
        return testing_support::FakeResponse::json(QJsonObject{{"data", QJsonArray{}}});
    });

    // The browse page at 1280: the list beside the pane.
    const QList<app::RootGroupBrowseEntry> entries = groups(count);
    const QSize wide(1280, 860);
    auto* browse = new app::RootGroupsBrowseScreen(QStringLiteral("الفرق الدلالي"), entries, QColor(0xE8, 0x72, 0x1C),
                                                   app::DifferenceType::diff);
    browse->resize(wide);
    browse->show();
    spinUntil([&] { return browse->listScroll() && browse->listScroll()->isVisible(); });
    const QString query = QStringLiteral("الهدى في القلب");
    const QStringList keys = keystrokes(query);
    std::printf("group_learning_bench: %d groups, %d keystrokes a round, %d rounds\n", count, int(keys.size()), rounds);
    std::vector<double> mine, reference;
    for (int round = 0; round < rounds + 1; ++round) {
        std::vector<double> ours;
        for (const QString& key : keys) {
            ours.push_back(bench::msOf([&] {
                browse->searchField()->setText(key);
                emit browse->searchField()->textEdited(key);
                // The layout settles, then the visible list paints (whether or not the rows changed).
                QCoreApplication::processEvents();
                if (QLayout* l = browse->listScroll()->widget()->layout()) l->activate();
                QCoreApplication::processEvents();
                browse->listScroll()->viewport()->repaint();
            }));
        }
        std::vector<double> ref = referenceKeystrokes(entries, keys, QSize(380, 860));
        if (round == 0) continue;  // warm-up: fonts and glyph caches
        mine.insert(mine.end(), ours.begin(), ours.end());
        reference.insert(reference.end(), ref.begin(), ref.end());
    }
    bench::reportRatio("browse keystroke", mine, "plain Qt list", reference);
    delete browse;

    // The hub at 700, its suggestions held; each round a new progress list.
    auto* hub = new app::GroupsLearningHubScreen;
    hub->resize(700, 1000);
    hub->show();
    spinUntil([&] { return hub->suggestionCards().size() == 6; });
    std::vector<double> rebuilds;
    const int changes = 10 * rounds;
    for (int r = 0; r < changes + 5; ++r) {
        PaintSpy spy;
        hub->installEventFilter(&spy);
        for (QWidget* w : hub->findChildren<QWidget*>()) w->installEventFilter(&spy);
        const QList<app::ProgressLevel> progress = progressOf(r % 40);
        const double ms = bench::msOf([&] {
            services.learning->progress = progress;
            spinUntil([&] { return hub->suggestionCards().size() == 6 && spy.paints > 0; }, 2000);
        });
        if (r >= 5) rebuilds.push_back(ms);
    }
    std::vector<double> plain = referenceRebuilds(changes, QSize(700, 1000));
    bench::reportRatio("hub progress change", rebuilds, "plain Qt labels", plain);
    delete hub;
    registry.remove<app::LearningService>({}, true);
    return 0;
}
