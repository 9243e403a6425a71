#pragma once
// The search field over the shipped Quran database and offline seed: a host window holding the
// field, the search and Quran services registered as the app does, and a source of suggestions
// that records what it was asked.

#include "app/data/services/quran.service.h"
#include "app/data/services/search.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/shared/search/search_field.widget.h"
#include "app/presentation/shared/search/search_suggestions.widget.h"
#include "tests/app/data/roots/roots_fixture.h"
#include "tests/support/shots.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <memory>

namespace search_testing {

using namespace app;

// Types as a keyboard does, one key event a character (QTest's key clicks know only Latin keys).
inline void typeInto(QWidget* target, const QString& text) {
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

inline void settle(int rounds = 3) {
    for (int i = 0; i < rounds; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class SearchFieldTest : public roots_testing::RootsTest {
protected:
    void SetUp() override {
        RootsTest::SetUp();
        if (IsSkipped()) return;
        AppTheme::instance().install();
        searchService = std::make_shared<SearchService>(roots.get(), quran.get(), &storage);
        quranService = std::make_shared<QuranService>(quran.get());
        platform::Registry::instance().put(searchService);
        platform::Registry::instance().put(quranService);
        testing_support::runTask(quranService->surahs());
    }
    void TearDown() override {
        host.reset();
        settle();
        platform::Registry::instance().remove<SearchService>({}, true);
        platform::Registry::instance().remove<QuranService>({}, true);
        AppTheme::instance().mode = ThemeMode::light;
        RootsTest::TearDown();
    }

    // A window of that size with the field at its top.
    SearchField* makeField(QSize window, bool isMain) {
        host = std::make_unique<QWidget>();
        host->setLayoutDirection(Qt::RightToLeft);
        host->resize(window);
        auto* column = new QVBoxLayout(host.get());
        column->setContentsMargins(16, 16, 16, 16);
        SearchField::Options o;
        o.controller = &text;
        o.isMain = isMain;
        o.suggestions = [this](QString q) { return source(std::move(q)); };
        o.onSelected = [this](QString root, WordCategory category) { chosen.emplace_back(root, category); };
        o.onIndex = [this] { ++indexOpened; };
        field = new SearchField(o);
        column->addWidget(field);
        column->addStretch(1);
        host->show();
        settle();
        return field;
    }

    // The real word search, with the texts it was asked for kept.
    QCoro::Task<QList<QuranWord>> source(QString q) {
        asked << q;
        QCoro::Task<Result<QList<QuranWord>>> looking = searchService->autoComplete(q);
        Result<QList<QuranWord>> words = co_await std::move(looking);
        co_return words ? *words : QList<QuranWord>();
    }

    SearchSuggestionsView* view() const { return field ? field->view() : nullptr; }
    // Types into the open view and waits for the content of that text.
    void type(const QString& t) {
        view()->input()->setFocus();
        typeInto(view()->input(), t);
        settle();
    }
    bool waitFor(SearchSuggestionsView::Content c) {
        return testing_support::FakeService::waitUntil([&] {
            settle(1);
            return view() && view()->content() == c;
        });
    }
    QImage shot() { return host->grab().toImage(); }

    std::shared_ptr<SearchService> searchService;
    std::shared_ptr<QuranService> quranService;
    SearchTextController text;
    std::unique_ptr<QWidget> host;
    SearchField* field = nullptr;
    QStringList asked;
    std::vector<std::pair<QString, WordCategory>> chosen;
    int indexOpened = 0;
};

}  // namespace search_testing
