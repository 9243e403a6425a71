// topic_filter_bench: the time of one keystroke in the topic picker's search over an index of 600
// topics (one type, names without numbers, so the picker shows its searchable list): from the
// field's new text to the filtered list painted, typing a query letter by letter and erasing it,
// against a plain Qt reference of the same run (a list widget of the same names whose rows are
// hidden by the same folded comparison, then painted).
//   topic_filter_bench [--topics N] [--rounds N]

#include "app/infrastructure/text/arabic_fold.h"
#include "app/presentation/learning_path/controllers/learning_path_builder.controller.h"
#include "app/presentation/learning_path/widgets/topic_picker.sheet.h"
#include "tools/bench/bench.h"
#include "tools/bench/path_bench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <vector>

namespace {

using bench::PaintSpy;
using bench::spinUntil;

// Names of two words from a small vocabulary and a third that tells them apart, without digits;
// written with hamzas and diacritics now and then so that the folding has work to do.
QStringList topicNames(int n) {
    const QStringList first{"الصبر", "الشكر", "الإحسان", "التوبة", "الأمانة", "الصدق", "العدل", "الرحمة", "الإيمان", "التقوى",
                            "الصلاة", "الزكاة", "الصيام", "الحج", "الجهاد", "الدعاء", "الذكر", "العلم", "الحكمة", "الأخوّة"};
    const QStringList second{"في البيت", "مع الناس", "عند الشدّة", "في السفر", "في الرخاء", "مع الوالدين", "في العمل",
                             "عند الغضب", "مع الجار", "في السوق"};
    const QStringList third{"أولاً", "ثانياً", "ثالثاً"};
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << first[i % first.size()] + QStringLiteral(" ") + second[(i / first.size()) % second.size()] + QStringLiteral(" ") +
                   third[(i / (first.size() * second.size())) % third.size()];
    return out;
}

// The keystrokes: a query typed letter by letter, then erased letter by letter.
QStringList keystrokes(const QString& query) {
    QStringList out;
    for (int i = 1; i <= query.size(); ++i) out << query.left(i);
    for (int i = int(query.size()) - 1; i >= 0; --i) out << query.left(i);
    return out;
}

// The plain reference: the same names in a list widget; each keystroke hides the rows whose
// folded name does not hold the folded query, then the list paints.
std::vector<double> referenceKeystrokes(const QStringList& names, const QStringList& keys, QSize size) {
    QListWidget list;
    list.setLayoutDirection(Qt::RightToLeft);
    list.addItems(names);
    list.resize(size);
    PaintSpy spy;
    list.viewport()->installEventFilter(&spy);
    list.show();
    spinUntil([&] { return spy.paints > 0; });
    std::vector<double> out;
    for (const QString& key : keys) {
        const int before = spy.paints;
        out.push_back(bench::msOf([&] {
            const QString q = app::normalizeArabicForSearch(key.trimmed());
            for (int i = 0; i < list.count(); ++i)
                list.item(i)->setHidden(!q.isEmpty() && !app::normalizeArabicForSearch(list.item(i)->text()).contains(q));
            spinUntil([&] { return spy.paints > before; });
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
    int topics = 600, rounds = 5;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--topics" && i + 1 < args.size()) topics = args[++i].toInt();
        if (args[i] == "--rounds" && i + 1 < args.size()) rounds = args[++i].toInt();
    }
    bench::installStillTheme();

    // The catalogue: one index of one type with every topic.
    const QStringList names = topicNames(topics);
    QJsonArray topicRows;
    for (int i = 0; i < topics; ++i)
        topicRows.append(QJsonObject{{"id", 1000 + i}, {"topic", names[i]}, {"roots_count", 3 + i % 9}, {"type_id", 21}});
    const QJsonObject type{{"typeId", 21}, {"type", QJsonObject{{"name", "الموضوعات"}}}, {"count", topics}, {"topics", topicRows}};
    const QJsonObject index{{"id", 2}, {"name", "فهرس الموضوعات"}, {"types", QJsonArray{type}}};
    bench::PathServices services;
    testing_support::FakeService& service = services.service;
    service.on("GET", "/v2/learning-paths/defaults", [](const testing_support::FakeRequest&) {
        return testing_support::FakeResponse::json(QJsonObject{{"data", QJsonArray{}}});
    });
    service.on("GET", "/v2/learning-path-options/indexes", [](const testing_support::FakeRequest&) {
        return testing_support::FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 2}, {"name", "فهرس الموضوعات"}}}}});
    });
    service.on("GET", "/v2/learning-path-options/indexes/2/topics", [index](const testing_support::FakeRequest&) {
        return testing_support::FakeResponse::json(index);
    });
    auto& paths = services.paths;
    auto catalog = std::make_shared<app::LearningPathBuilderController>(
        paths, app::LearningPathPurpose::learn, []() -> QCoro::Task<QList<app::QuranSurah>> { co_return {}; });
    catalog->onInit();
    spinUntil([&] { return catalog->indexTopics.peek().has_value(); });
    if (!catalog->indexTopics.peek()) {
        std::fprintf(stderr, "the catalogue did not load\n");
        return 1;
    }

    // Nothing picked: the marks are read for every row, as on a plan that covers none of them.
    app::TopicPickerCallbacks callbacks;
    callbacks.isPicked = [](const app::RootTopicItemModel& t) { return t.id % 50 == 0; };
    callbacks.orderOf = [](const app::RootTopicItemModel& t) -> std::optional<int> { return int(t.id % 50) + 1; };
    callbacks.isTypePicked = [](qint64) { return false; };
    callbacks.summary = [] { return std::pair<int, qint64>{12, 60}; };

    const QSize size(480, 900);
    QWidget host;
    host.setLayoutDirection(Qt::RightToLeft);
    host.resize(size);
    auto* sheet = new app::TopicPickerSheet(catalog, callbacks, false, &host);
    sheet->setGeometry(QRect(QPoint(0, 0), size));
    host.show();
    spinUntil([&] { return sheet->searchField() && sheet->collection() && sheet->collection()->topics().size() == topics; });
    if (!sheet->searchField()) {
        std::fprintf(stderr, "the picker shows no search field\n");
        return 1;
    }

    const QString query = QStringLiteral("الصبر عند الشدة");
    const QStringList keys = keystrokes(query);
    int atFullQuery = -1;
    std::printf("topic_filter_bench: one keystroke in the picker's search over %d topics, %d keystrokes a round, %d rounds\n",
                topics, int(keys.size()), rounds);
    std::vector<double> picker, reference;
    for (int round = 0; round < rounds + 1; ++round) {
        std::vector<double> mine;
        for (const QString& key : keys) {
            PaintSpy spy;
            sheet->collection()->viewport()->installEventFilter(&spy);
            mine.push_back(bench::msOf([&] {
                sheet->searchField()->setText(key);
                // The list paints, or gives way to the "no results" line, which paints instead.
                spinUntil([&] { return spy.paints > 0 || !sheet->collection()->isVisible(); });
                QCoreApplication::processEvents();
            }));
            sheet->collection()->viewport()->removeEventFilter(&spy);
            if (key == query) atFullQuery = sheet->collection()->isVisible() ? int(sheet->collection()->topics().size()) : 0;
        }
        std::vector<double> ref = referenceKeystrokes(names, keys, size);
        if (round == 0) continue;  // warm-up: fonts and glyph caches
        picker.insert(picker.end(), mine.begin(), mine.end());
        reference.insert(reference.end(), ref.begin(), ref.end());
    }
    bench::reportRatio("picker keystroke", picker, "plain Qt list", reference);
    std::printf("(the whole query leaves %d of %d topics; erased, all of them again: %d)\n", atFullQuery, topics,
                int(sheet->collection()->topics().size()));
    return 0;
}
