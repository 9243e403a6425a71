#pragma once
// The roots controller over the shipped offline seed, the shipped Quran text and the fake
// service, with the analytics events it sends read back from the fake service.

#include "app/presentation/roots/controllers/roots.controller.h"

#include "app/data/services/quran.service.h"
#include "app/data/services/search.service.h"
#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/analytics/events.repository.h"
#include "app/infrastructure/analytics/events.service.h"
#include "app/infrastructure/services/connectivity.service.h"
#include "platform/time/clock.h"
#include "tests/app/data/roots/roots_fixture.h"
#include "tests/platform/navigation/nav_test_support.h"

#include <QJsonObject>
#include <QLabel>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace roots_testing {

using namespace app;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;

// A navigator offscreen on "/main" with these further routes, for the snack bars, sheets and
// pages the controller opens.
inline std::unique_ptr<platform::NavRoot> offscreenNav(const QStringList& routes = {}) {
    auto root = std::make_unique<platform::NavRoot>();
    root->resize(480, 800);
    root->nav().setAnimationsEnabled(false);
    QList<platform::Page> pages{navtest::page("/main")};
    for (const QString& r : routes) pages << navtest::page(r);
    root->nav().setRoutes(pages);
    navtest::resultOf(root->nav().offAll("/main"));
    root->show();
    navtest::settle();
    return root;
}

// The messages of the snack bars shown or waiting, each closed once read.
inline QStringList snackMessages(platform::NavRoot& root) {
    QStringList out;
    navtest::settle();
    while (QWidget* bar = root.nav().currentSnackBar()) {
        for (QLabel* l : bar->findChildren<QLabel*>())
            if (!l->text().isEmpty()) out << l->text();
        root.nav().closeSnackBar();
        navtest::settle();
    }
    return out;
}

// The machine's connection as a test sets it.
class Monitor final : public ConnectivitySource {
public:
    QStringList kinds{QStringLiteral("none")};
    QCoro::Task<QStringList> currentKinds() override {
        QStringList out = kinds;  // a copy: returning the member itself would move it out
        co_return out;
    }
    void set(QStringList k) {
        kinds = std::move(k);
        emit changed();
    }
};

// Offline unless a test connects the monitor: lookups and verses come from the shipped seed and
// definitions from the device.
class RootsControllerTest : public roots_testing::RootsTest {
protected:
    void SetUp() override {
        RootsTest::SetUp();
        if (IsSkipped()) return;
        service.on("POST", "/v2/events", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 201); });
        eventsRepository = std::make_unique<EventsRepository>(http.get());
        events = std::make_unique<EventsService>(eventsRepository.get());
        platform::Registry::instance().put(std::make_shared<AnalyticsService>(events.get()));
        platform::Registry::instance().put(std::make_shared<ConnectivityService>(monitor));
        searchService = std::make_shared<SearchService>(roots.get(), quran.get(), &storage);
        quranService = std::make_shared<QuranService>(quran.get());
        controller = std::make_shared<RootsController>(searchService, quranService, nullptr, nullptr, nullptr);
        controller->onInit();
    }
    void TearDown() override {
        if (controller) controller->closeNow();
        controller.reset();
        platform::Registry::instance().remove<AnalyticsService>({}, true);
        platform::Registry::instance().remove<ConnectivityService>({}, true);
        RootsTest::TearDown();
    }

    // The properties of every event of that name sent so far.
    QList<QJsonObject> eventsNamed(const QString& name) const {
        QList<QJsonObject> out;
        for (const FakeRequest& r : service.requests("POST", "/v2/events")) {
            const QJsonObject e = r.jsonObject();
            if (e.value("eventName").toString() == name) out << e.value("properties").toObject();
        }
        return out;
    }
    // The "root" property of every "root_searched" event sent so far.
    QStringList rootSearched() const {
        QStringList out;
        for (const QJsonObject& p : eventsNamed("root_searched")) out << p.value("root").toString();
        return out;
    }
    // Waits for n events, then a little longer to see that no further one comes.
    QStringList rootSearchedSettled(int n) {
        EXPECT_TRUE(FakeService::waitUntil([&] { return rootSearched().size() >= n; }));
        FakeService::waitUntil([&] { return rootSearched().size() > n; }, 400);
        return rootSearched();
    }
    // A root record answered for whatever root the service is asked about.
    static FakeResponse rootAnswer(const FakeRequest& r) {
        const QString text = QUrl::fromPercentEncoding(r.rawPath.split('/').value(3));
        return FakeResponse::json(QJsonObject{{"id", 9}, {"root", text}, {"occurrences_count", 1}});
    }

    std::shared_ptr<Monitor> monitor = std::make_shared<Monitor>();
    std::unique_ptr<EventsRepository> eventsRepository;
    std::unique_ptr<EventsService> events;
    std::shared_ptr<SearchService> searchService;
    std::shared_ptr<QuranService> quranService;
    std::shared_ptr<RootsController> controller;
};

}  // namespace roots_testing
