/*
 * Drives the slider from HTTP answer to painted carousel against a fake local server. JSON served
 * for `/v2/slider` passes through the repository and service into a controller held in the
 * registry, and the widgets then look up their cards there by slug. The answer must therefore be
 * set before the controller is first found, and the load must finish before a widget is built.
 * Time is virtual, so paging moves when a test steps the clock, and opened links are collected in
 * a list instead of reaching the system.
 */
#include "app/data/repositories/slider.repository.h"
#include "app/data/services/slider.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/presentation/main/controllers/slider.controller.h"
#include "app/presentation/main/widgets/slider.widget.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"
#include "tests/support/user_input.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "test_dirs.h"

using namespace app;
using testing_support::FakeRequest;
using testing_support::FakeResponse;

namespace {

// The id is a raw JSON value so that a test can pass a string where a number belongs, as the
// wrong-type test does with "7".
QJsonObject card(QJsonValue id, QString url, QString text = {}, QString description = {}, QString image = {}) {
    return {{"id", id}, {"url", url}, {"slider_id", 1}, {"text", text}, {"imageUrl", image}, {"description", description}};
}

// Member order matters here: the HTTP helper points at the storage and the scoped clock refers to
// the virtual clock, so both are declared after what they use and are destroyed before it.
class SliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("TAVREL_DATA_DIR", testdirs::data().toUtf8());
        // The theme is one object for the whole process, so its settings are put back before each
        // test rather than inherited from the last one.
        AppTheme::instance().transitionMs = 0;
        AppTheme::instance().reduceMotion = false;
        platform::Registry::instance().reset();
        http = std::make_unique<HttpHelperImpl>(BuildSettingsObject::local(service.port()), &storage);
        auto slider = std::make_shared<SliderService>(std::make_shared<SliderRepository>(http.get()));
        // Registering builds nothing yet; the controller is created at the first find, which
        // leaves a test time to set its answer.
        platform::Registry::instance().lazyPut<SliderController>([slider] { return std::make_shared<SliderController>(slider); });
        AppUtils::setExternalLauncher([this](const QUrl& u) {
            opened << u.toString();
            return true;
        });
    }
    void TearDown() override {
        // The launcher captures this fixture and the repository holds a bare pointer to the HTTP
        // helper, so both the launcher and the registry's objects are dropped while the members
        // still exist.
        AppUtils::setExternalLauncher({});
        platform::Registry::instance().reset();
    }
    void answer(QJsonValue body) {
        service.on("GET", "/v2/slider", [body](const FakeRequest&) { return FakeResponse::json(body); });
    }
    SliderController& load() {
        auto* c = platform::find<SliderController>();  // its start loads once
        // Lets the controller's own first request reach the server before asking again. The bound
        // of 200 passes keeps a request that never comes from hanging the test.
        for (int i = 0; i < 200 && service.requests("GET", "/v2/slider").isEmpty(); ++i) QCoreApplication::processEvents();
        testing_support::runTask(c->loadSliderCards());
        return *c;
    }
    // Moves time in 16 ms frames and runs events after each, so that timers and animations see
    // intermediate moments. The total rounds up to whole frames: step(900) makes 57 passes and
    // advances 912 ms.
    void step(qint64 ms) {
        for (qint64 t = 0; t < ms; t += 16) {
            clock.advance(16);
            QCoreApplication::processEvents();
        }
    }

    testing_support::FakeService service;
    testing_support::MemoryStorageProvider storage;
    std::unique_ptr<HttpHelperImpl> http;
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    QStringList opened;
};

TEST_F(SliderTest, SetsAreFiledBySlugAndTheLastOfASlugWins) {
    answer(QJsonArray{
        QJsonObject{{"id", 1}, {"slug", QJsonValue()}, {"cards", QJsonArray{card(1, "https://a.example/1")}}},
        QJsonObject{{"id", 2}, {"slug", QJsonValue()}, {"cards", QJsonArray{card(2, "https://a.example/2")}}},
        QJsonObject{{"id", 3}, {"slug", "roots-drawer"}, {"cards", QJsonValue()}},
        QJsonObject{{"id", 4}, {"slug", "tools-drawer"}, {"cards", QJsonArray{card(5, ""), card(6, "https://b.example")}}},
    });
    SliderController& c = load();
    // A null slug files under "main-slider". Sets 1 and 2 both land there, and the later one
    // replaces the earlier instead of joining it, so one card remains.
    const auto main = c.getCradsBySlug("main-slider");
    ASSERT_EQ(main.size(), 1);
    EXPECT_EQ(main[0].url, std::optional<QString>("https://a.example/2"));
    EXPECT_TRUE(c.getCradsBySlug("roots-drawer").isEmpty());
    // A card with an empty url still counts; it is kept in the set.
    EXPECT_EQ(c.getCradsBySlug("tools-drawer").size(), 2);
    EXPECT_TRUE(c.getCradsBySlug("quran-drawer").isEmpty());
}

TEST_F(SliderTest, AWrongTypeAnywhereLeavesEverySetEmpty) {
    // One fault per body, each at another depth: a string card id, a numeric slug, an object in
    // place of the list, and a number in place of a set.
    const QJsonValue bodies[] = {
        QJsonArray{QJsonObject{{"slug", "roots-drawer"}, {"cards", QJsonArray{card("7", "https://a.example")}}}},
        QJsonArray{QJsonObject{{"slug", 3}, {"cards", QJsonArray{}}}},
        QJsonObject{{"slug", "roots-drawer"}},
        QJsonArray{QJsonValue(5)},
    };
    for (const QJsonValue& body : bodies) {
        // The controller of the previous round would otherwise be found again with its old
        // service, so it is removed before a new one is registered.
        platform::Registry::instance().remove<SliderController>();
        auto slider = std::make_shared<SliderService>(std::make_shared<SliderRepository>(http.get()));
        platform::Registry::instance().lazyPut<SliderController>([slider] { return std::make_shared<SliderController>(slider); });
        answer(body);
        auto result = testing_support::runTask(slider->getAllSlider());
        EXPECT_FALSE(result.has_value());
        SliderController& c = load();
        EXPECT_TRUE(c.cardsBySlug.peek().isEmpty());
    }
}

TEST_F(SliderTest, OneCardShowsNoArrowsNoDotsAndStays) {
    answer(QJsonArray{QJsonObject{{"slug", "roots-drawer"}, {"cards", QJsonArray{card(1, "", "عنوان", "وصف")}}}});
    load();
    SliderWidget w("roots-drawer", {});
    w.resize(300, 200);
    w.show();
    EXPECT_EQ(w.cards().size(), 1);
    EXPECT_EQ(w.heightForWidth(360), 200);  // aspect 1.8, no dots
    w.next();
    step(6000);
    EXPECT_EQ(w.currentPage(), 0);
    w.tapCard(0);  // no link: not tappable
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(SliderTest, EachCarouselPagesOnItsOwnAndAdvancesByItself) {
    answer(QJsonArray{QJsonObject{{"slug", "tools-drawer"},
                                  {"cards", QJsonArray{card(1, "https://a.example/1", "أ"), card(2, "https://a.example/2", "ب"),
                                                       card(3, "https://a.example/3", "ج")}}}});
    load();
    SliderWidget a("tools-drawer", {}), b("tools-drawer", {});
    for (SliderWidget* w : {&a, &b}) {
        w->resize(300, w->heightForWidth(300));
        w->show();
    }
    a.next();
    step(900);
    EXPECT_EQ(a.currentPage(), 1);
    EXPECT_EQ(b.currentPage(), 0);  // the other drawer's carousel did not move
    // Two steps back from page 1 of three: 1 to 0, then 0 to 2.
    a.previous();
    a.previous();
    step(2000);
    EXPECT_EQ(a.currentPage(), 2);  // wrapped round
    // Carousel b was never touched, so its page 1 comes from its own timer; the wait covers the
    // pause, the slide and a small margin.
    step(SliderWidget::kAutoAdvanceMs + SliderWidget::kAdvanceMs + 100);
    EXPECT_EQ(b.currentPage(), 1);
    b.tapCard(b.currentPage());
    EXPECT_EQ(opened, QStringList{"https://a.example/2"});
}

// By the mouse as a user swipes: a drag past a fifth of the card pages once (to the right brings
// the next card in a right-to-left page), a shorter one springs back, and no drag opens a link;
// a click on the resting card does.
TEST_F(SliderTest, ADragPagesTheCardsAndOpensNoLinkAClickOpensIt) {
    answer(QJsonArray{QJsonObject{{"slug", "tools-drawer"},
                                  {"cards", QJsonArray{card(1, "https://a.example/1", "أ"), card(2, "https://a.example/2", "ب"),
                                                       card(3, "https://a.example/3", "ج")}}}});
    load();
    SliderWidget w("tools-drawer", {});
    w.resize(300, w.heightForWidth(300));
    w.show();
    const int y = w.heightForWidth(300) / 3;
    // The rows run in order on one widget, each starting where the last ended: pages 0, 1, 0, 0,
    // 2. At a width of 300 a fifth is 60, so the 120 pixel drags page and the 20 pixel one does
    // not.
    const struct {
        int from, to;
        int page;
        const char* name;
    } drags[] = {
        {100, 220, 1, "to the right: the next card"},
        {220, 100, 0, "to the left: back"},
        {150, 170, 0, "short: springs back"},
        {220, 100, 2, "to the left from the first: round to the last"},
    };
    for (const auto& d : drags) {
        testing_support::userDrag(&w, QPoint(d.from, y), QPoint(d.to, y));
        step(SliderWidget::kSnapMs + 100);
        EXPECT_EQ(w.currentPage(), d.page) << d.name;
        EXPECT_TRUE(opened.isEmpty()) << d.name;
    }
    testing_support::userClick(&w, QPoint(150, y));
    EXPECT_EQ(opened, QStringList{"https://a.example/3"});
}

TEST_F(SliderTest, ArrowsShowOnlyWhileHovered) {
    answer(QJsonArray{QJsonObject{{"slug", "roots-drawer"}, {"cards", QJsonArray{card(1, "", "أ"), card(2, "", "ب")}}}});
    load();
    SliderWidget w("roots-drawer", {});
    w.resize(300, w.heightForWidth(300));
    w.show();
    EXPECT_FALSE(w.previousButton()->isVisible());
    // Hover is simulated by sending the events straight to the widget, so the result does not
    // depend on where the real pointer is.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(&w, &enter);
    step(200);
    EXPECT_TRUE(w.previousButton()->isVisible());
    EXPECT_EQ(w.previousButton()->toolTip(), QString::fromUtf8("السابق"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&w, &leave);
    step(200);
    EXPECT_FALSE(w.previousButton()->isVisible());  // out of the pointer's and the focus's way
}

}  // namespace
