// A group's detail over the shipped data and the fake service: one lookup at a time in root order
// and then one verse request at a time, the verse picked by the injected source, the error of a
// group none of whose roots loads, both save bodies, and a group saved root by root that sends all
// its roots even when a lookup failed.

#include "tests/app/presentation/groups/group_learning_fixture.h"

#include <QPushButton>

namespace groups_testing {
namespace {

class RootGroupDetailTest : public GroupLearningTest {
protected:
    RootGroupDetailView* open(RootGroupBrowseEntry entry, bool pane = true, QSize size = {900, 700}) {
        RootGroupDetailView::Args a;
        a.entry = std::move(entry);
        a.index = 2;
        a.screenTitle = QStringLiteral("تقاليب الجذور");
        a.differenceType = DifferenceType::takleb;
        a.pane = pane;
        a.onDone = [this] { ++done; };
        return showAlone(new RootGroupDetailView(std::move(a)), size);
    }
    // Lookups and verse requests of roots the offline data lacks, answered by the test.
    void deferOnline() {
        auto hold = [this](FakeExchange* x) {
            ++arrived;
            held << x;
            maxOpen = std::max(maxOpen, int(held.size()));
        };
        service.onDeferred("GET", "/v2/root/*", hold);
        service.onDeferred("GET", "/v1/morphology/tasreef", hold);
    }
    // Answers the oldest held request; a lookup gets a record of its root, a verse list two verses.
    void answerNext(bool fail = false) {
        ASSERT_TRUE(waitFor([&] { return !held.isEmpty(); }));
        FakeExchange* x = held.takeFirst();
        order << (x->request().rawPath.startsWith("/v2/root/") ? QUrl::fromPercentEncoding(x->request().rawPath.split('/').value(3))
                                                                  : QStringLiteral("verses"));
        if (fail) return x->respond(FakeResponse::json(QJsonObject{{"message", "missing"}}, 404));
        if (x->request().rawPath.startsWith("/v2/root/")) {
            const QString root = QUrl::fromPercentEncoding(x->request().rawPath.split('/').value(3));
            x->respond(FakeResponse::json(QJsonObject{{"id", 9}, {"root", root}, {"occurrences_count", 2}}));
        } else {
            x->respond(FakeResponse::json(QJsonArray{QJsonObject{{"surah_id", 2}, {"ayah_number", 255}, {"word_index", 3}},
                                                     QJsonObject{{"surah_id", 1}, {"ayah_number", 2}, {"word_index", 1}}}));
        }
        navtest::settle();
    }

    QList<FakeExchange*> held;
    QStringList order;
    int arrived = 0, maxOpen = 0, done = 0;
};

TEST_F(RootGroupDetailTest, LoadsOneRootAtATimeThenOneVerseListAtATime) {
    deferOnline();
    int picked = -1;
    RootGroupDetailView::setRandomSource([&](int bound) {
        picked = bound;
        return bound - 1;
    });
    auto* v = open(titled(QStringLiteral("الحفظ"), {"ثثث", "ثثذ", "ثثز"}));
    EXPECT_TRUE(v->isLoading());
    // While loading a mark does nothing.
    runTask(v->mark(3));
    for (int i = 0; i < 6; ++i) answerNext();
    ASSERT_TRUE(waitFor([&] { return !v->isLoading(); }));
    EXPECT_EQ(order, (QStringList{"ثثث", "ثثذ", "ثثز", "verses", "verses", "verses"}));
    EXPECT_EQ(maxOpen, 1);
    EXPECT_EQ(service.count("POST", "/v2/progress/group"), 0);
    ASSERT_EQ(v->results().size(), 3);
    EXPECT_EQ(picked, 2);
    ASSERT_TRUE(v->ayahs().value("ثثذ"));
    // The domain card first, then one card per root; the header names the family.
    EXPECT_EQ(v->cards().size(), 4);
    auto* header = v->findChild<QLabel*>("groupHeader");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->text(), "تقاليب الجذور");
}

TEST_F(RootGroupDetailTest, NoRootLoadsShowsTheErrorAndRefusesMarks) {
    service.on("GET", "/v2/root/*", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "x"}}, 404); });
    auto* v = open(pair({"ثثث", "ثثذ"}, 4));
    ASSERT_TRUE(waitFor([&] { return !v->isLoading(); }));
    EXPECT_EQ(v->error(), "تعذر تحميل بيانات الجذور");
    EXPECT_FALSE(v->learnedButton());
    runTask(v->mark(3));
    EXPECT_EQ(service.count("POST", "/v2/progress/group"), 0);
}

TEST_F(RootGroupDetailTest, SaveBodies) {
    const QStringList r = someRoots(3);
    // A group with a reference: the reference and the level, no roots.
    auto* v = open(titled(QStringLiteral("الحفظ"), {r[0], r[1]}, DifferenceType::takleb));
    ASSERT_TRUE(waitFor([&] { return !v->isLoading(); }));
    runTask(v->mark(2));
    ASSERT_EQ(service.count("POST", "/v2/progress/group"), 1);
    const QJsonObject group = service.requests("POST", "/v2/progress/group").first().jsonObject();
    EXPECT_EQ(group.value("group_type").toString(), "DIFFERENCE");
    EXPECT_EQ(group.value("Common_semantic_domain").toString(), "الحفظ");
    EXPECT_EQ(group.value("difference_type").toString(), "TAKLEB");
    EXPECT_EQ(group.value("level").toDouble(), 2);
    EXPECT_FALSE(group.contains("root"));
    EXPECT_EQ(v->savedLevel(), 2);
    EXPECT_EQ(done, 1);
    // A pair of a pair list: its duo reference.
    auto* p = open(pair({r[0], r[2]}, 41));
    ASSERT_TRUE(waitFor([&] { return !p->isLoading(); }));
    runTask(p->mark(3));
    const QJsonObject duo = service.requests("POST", "/v2/progress/group").last().jsonObject();
    EXPECT_EQ(duo.value("group_type").toString(), "DUO");
    EXPECT_EQ(duo.value("duo_id").toInteger(), 41);
    EXPECT_EQ(duo.value("level").toDouble(), 3);
    // Without a reference: the roots in bulk.
    auto* b = open(pair({r[1], r[2]}));
    ASSERT_TRUE(waitFor([&] { return !b->isLoading(); }));
    runTask(b->mark(3));
    ASSERT_EQ(service.count("POST", "/v2/progress/bulk"), 1);
    const QJsonObject bulk = service.requests("POST", "/v2/progress/bulk").first().jsonObject();
    EXPECT_EQ(bulk.value("root").toArray(), QJsonArray::fromStringList({r[1], r[2]}));
    EXPECT_EQ(bulk.value("level").toDouble(), 3);
}

TEST_F(RootGroupDetailTest, AFailedLookupStillSavesEveryRoot) {
    const QStringList r = someRoots(2);
    service.on("GET", "/v2/root/*", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "x"}}, 404); });
    // No reference: saved root by root, the one that failed to load included.
    auto* v = open(pair({r[0], QStringLiteral(" ثثث "), r[1]}));
    ASSERT_TRUE(waitFor([&] { return !v->isLoading(); }));
    EXPECT_EQ(v->results().size(), 2);
    runTask(v->mark(3));
    ASSERT_EQ(service.count("POST", "/v2/progress/bulk"), 1);
    EXPECT_EQ(service.requests("POST", "/v2/progress/bulk").first().jsonObject().value("root").toArray(),
              QJsonArray::fromStringList({r[0], "ثثث", r[1]}));
}

TEST_F(RootGroupDetailTest, AFailedSaveKeepsThePageOpenWithItsMessage) {
    const QStringList r = someRoots(2);
    saveFails = true;
    auto* v = open(pair({r[0], r[1]}), false);
    ASSERT_TRUE(waitFor([&] { return !v->isLoading(); }));
    ASSERT_TRUE(v->learnedButton());
    QTest::mouseClick(v->learnedButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return service.count("POST", "/v2/progress/bulk") == 1 && !v->isSaving(); }));
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(v->savedLevel());
    EXPECT_FALSE(snackMessages().isEmpty());
}

TEST_F(RootGroupDetailTest, TitleRule) {
    RootGroupBrowseEntry titledEntry;
    titledEntry.title = QStringLiteral("الخوف");
    EXPECT_EQ(rootGroupTitle(titledEntry, 0, QStringLiteral("الفرق الدلالي")), "الفرق الدلالي");
    EXPECT_EQ(rootGroupTitle(titledEntry, 0, QString()), "الخوف");
    EXPECT_EQ(rootGroupTitle(RootGroupBrowseEntry{}, 6, QStringLiteral("الثنائيات")), "زوج 7");
}

}  // namespace
}  // namespace groups_testing
