// Observables, workers, Effect and the rebuild box.
#include "platform/registry/rx.h"
#include "platform/time/clock.h"
#include "platform/widgets/rebuild_box.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include "tests/platform/navigation/nav_test_support.h"

using namespace platform;

namespace {

// Setting an equal value is silent. For count only the steps to 1 and to 2 notify; for text the
// first assignment equals the initial empty string, which leaves one change. Then refresh and
// update notify once each, giving 4 and a value of 3.
TEST(Rx, NotifiesOnlyOnChange) {
    Rx<int> count = 0;
    Rx<QString> text;
    QSignalSpy countSpy(&count, &RxBase::changed);
    QSignalSpy textSpy(&text, &RxBase::changed);
    count = 0;
    count = 1;
    count = 1;
    count.set(2);
    text = QString();
    text = "أ";
    text = "أ";
    EXPECT_EQ(countSpy.count(), 2);
    EXPECT_EQ(textSpy.count(), 1);
    EXPECT_EQ(count.peek(), 2);
    count.refresh();  // explicit, after an in-place edit elsewhere
    count.update([](int& v) { v += 1; });
    EXPECT_EQ(countSpy.count(), 4);
    EXPECT_EQ(count(), 3);
}

// Each call that changes the content notifies once, however many items it touches: add and addAll
// make 2, removing the 2 makes 3 and the last clear makes 4. Calls that find nothing to change
// stay silent.
TEST(RxList, NotifiesOnlyOnChange) {
    RxList<int> list;
    QSignalSpy spy(&list, &RxBase::changed);
    list.clear();                 // already empty
    list.addAll({});              // nothing
    list.assignAll({});           // same
    EXPECT_EQ(spy.count(), 0);
    list.add(1);
    list.addAll({2, 3});
    list.assignAll({1, 2, 3});    // same content
    EXPECT_EQ(spy.count(), 2);
    EXPECT_FALSE(list.removeOne(9));
    EXPECT_TRUE(list.removeOne(2));
    EXPECT_EQ(list.removeWhere([](int v) { return v > 5; }), 0);
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(list.peek(), (QList<int>{1, 3}));
    list.clear();
    EXPECT_EQ(spy.count(), 4);
}

// Only the first insert and the one with the new value 2 notify. Removing the key makes 3, and
// clearing the map, by then empty, adds nothing.
TEST(RxMap, NotifiesOnlyOnChange) {
    RxMap<QString, int> map;
    QSignalSpy spy(&map, &RxBase::changed);
    map.insert("a", 1);
    map.insert("a", 1);
    map.insert("a", 2);
    EXPECT_FALSE(map.remove("b"));
    map.assignAll({{"a", 2}});
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(map.remove("a"));
    map.clear();
    EXPECT_EQ(spy.count(), 3);
}

TEST(Workers, EverAndOnceEndWithTheirContext) {
    Rx<int> v = 0;
    auto context = std::make_unique<QObject>();
    int every = 0, first = 0;
    ever(v, context.get(), [&] { ++every; });
    // Runs for the change to 1 and then never again, while ever also runs for the change to 2.
    once(v, context.get(), [&] { ++first; });
    v = 1;
    v = 2;
    v = 2;  // no change, no call
    EXPECT_EQ(every, 2);
    EXPECT_EQ(first, 1);
    context.reset();
    v = 3;
    EXPECT_EQ(every, 2);
}

TEST(Workers, DebounceRunsOnceChangesStopOnTheClock) {
    VirtualClock clock;
    // Makes the virtual clock the one the worker's timing uses, so time moves only through
    // advance.
    ScopedClock scoped(clock);
    Rx<QString> query;
    QObject context;
    QStringList runs;
    // Each change starts the wait of 300 anew. The changes come at 0, 100 and 300, so the single
    // run is due at 600 and sees the last text only.
    debounce(query, &context, 300, [&] { runs << query.peek(); });
    query = "ج";
    clock.advance(100);
    query = "جذ";
    clock.advance(200);
    query = "جذر";
    clock.advance(299);
    EXPECT_TRUE(runs.isEmpty());
    clock.advance(1);
    EXPECT_EQ(runs, QStringList{"جذر"});
    clock.advance(1000);
    EXPECT_EQ(runs.size(), 1);
}

TEST(Workers, IntervalRunsAtMostOncePerWindow) {
    VirtualClock clock;
    ScopedClock scoped(clock);
    Rx<int> v = 0;
    QObject context;
    QList<int> runs;
    // The change at 0 runs at once and opens a window of 1000. The change at 500 is dropped and
    // not made up for later; the one at 1000 runs again.
    interval(v, &context, 1000, [&] { runs << v.peek(); });
    v = 1;  // runs at once
    clock.advance(500);
    v = 2;  // inside the window: dropped
    clock.advance(500);
    v = 3;  // a new window
    EXPECT_EQ(runs, (QList<int>{1, 3}));
}

TEST(EffectTest, RerunsOncePerTurnOnlyForWhatItRead) {
    Rx<bool> showName = true;
    Rx<QString> name = "أحمد";
    Rx<int> unrelated = 0;
    QObject context;
    QStringList seen;
    Effect* effect = observe(&context, [&] {
        // Both the call operator and get() are tracked reads. The set of reads is taken afresh on
        // each run, so once showName is false the name is not read and its changes no longer
        // matter.
        seen << (showName() ? name.get() : QString("-"));
        (void)unrelated.peek();  // an untracked read
    });
    EXPECT_EQ(seen, QStringList{"أحمد"});
    name = "علي";
    name = "عمر";  // coalesced with the change above
    unrelated = 1;
    EXPECT_EQ(seen.size(), 1);
    navtest::settle();
    EXPECT_EQ(seen, (QStringList{"أحمد", "عمر"}));
    showName = false;
    navtest::settle();
    name = "زيد";  // no longer read
    navtest::settle();
    EXPECT_EQ(seen, (QStringList{"أحمد", "عمر", "-"}));
    // The three runs are the first one on creation, one for both name changes together and one for
    // showName.
    EXPECT_EQ(effect->runCount(), 3);
}

TEST(EffectTest, EndsWithItsContext) {
    Rx<int> v = 0;
    int runs = 0;
    {
        QObject context;
        // Runs once on creation; the change after the block finds no effect left to run.
        observe(&context, [&] { (void)v(); ++runs; });
    }
    v = 1;
    navtest::settle();
    EXPECT_EQ(runs, 1);
}

TEST(RebuildBoxTest, RebuildsOnAChangeOfWhatItReadAndNotOtherwise) {
    Rx<int> count = 0;
    Rx<int> other = 0;
    RebuildBox box([&] { return new QLabel(QString::number(count())); });
    // Asks for the content each time, because a rebuild replaces the label and a kept pointer
    // would dangle.
    auto text = [&] { return qobject_cast<QLabel*>(box.content())->text(); };
    EXPECT_EQ(box.buildCount(), 1);
    EXPECT_EQ(text(), "0");
    other = 5;
    navtest::settle();
    EXPECT_EQ(box.buildCount(), 1);
    count = 1;
    // Two changes in one turn lead to one rebuild, which shows the later value.
    count = 2;
    navtest::settle();
    EXPECT_EQ(box.buildCount(), 2);
    EXPECT_EQ(text(), "2");
    EXPECT_EQ(box.findChildren<QLabel*>().size(), 1);  // the old content is gone
}

TEST(RebuildBoxTest, NestedBoxesTrackTheirOwnReads) {
    Rx<int> outer = 0;
    Rx<int> inner = 0;
    RebuildBox* innerBox = nullptr;
    RebuildBox box([&] {
        auto* w = new QWidget;
        (void)outer();
        // inner is read inside the inner builder, so it counts for the inner box alone. If the
        // outer box rebuilt as well, it would replace this box and innerBox would dangle.
        innerBox = new RebuildBox([&] { return new QLabel(QString::number(inner())); }, w);
        return w;
    });
    inner = 1;
    navtest::settle();
    EXPECT_EQ(box.buildCount(), 1);
    EXPECT_EQ(innerBox->buildCount(), 2);
}

}  // namespace
