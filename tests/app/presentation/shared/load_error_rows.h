#pragma once
// The table of screens that load from the service, run with the service answering 503 and with it
// out of reach: each row's screen shows the app's one error state (the cause, the failure's text,
// a retry) and never its empty text; a retry once the service answers fills it. Fixtures of
// different screens share the runner, each with its own rows.

#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/presentation/learning_path/controllers/learning_path.controller.h"
#include "app/presentation/learning_path/learning_path.screen.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/fake_service.h"
#include "tests/support/user_input.h"

#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace load_error_testing {

using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;

enum class Down { answers503, unreachable };

struct Endpoint {
    QByteArray method;
    QString path;
};

struct ScreenRow {
    QString name;
    QList<Endpoint> loads;                 // what the screen asks of the service
    std::function<QWidget*()> open;        // opens the screen; the widget to look into
    std::function<void()> serve;           // the service answering again
    std::function<bool(QWidget*)> filled;  // the screen shows what it loaded
    QStringList emptyTexts;                // the Part's texts for a load that found nothing
    std::function<bool(QWidget*)> showsEmpty = {};  // an empty state drawn without a label
};

// Every text a user can read under w: labels and the learning path's painted texts.
inline QStringList visibleTexts(QWidget* w) {
    QStringList out;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisibleTo(w)) out << l->text();
    for (app::PathText* t : w->findChildren<app::PathText*>())
        if (t->isVisibleTo(w)) out << t->text();
    return out;
}

// Scrolls every scroll area around w so that w is in view, as a user would before clicking it.
inline void bringIntoView(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(w);
    navtest::settle();
}

inline QList<app::LoadErrorState*> shownErrors(QWidget* w) {
    QList<app::LoadErrorState*> out;
    for (app::LoadErrorState* s : w->findChildren<app::LoadErrorState*>())
        if (s->isVisibleTo(w)) out << s;
    return out;
}

inline void goDown(FakeService& service, const QList<Endpoint>& loads, Down how) {
    for (const Endpoint& e : loads) {
        if (how == Down::answers503)
            service.on(e.method, e.path, [](const FakeRequest&) {
                return FakeResponse::json(QJsonObject{{"message", "Service Unavailable"}}, 503);
            });
        else
            service.onDeferred(e.method, e.path, [](FakeExchange* x) { x->abort(); });
    }
}

// A busy machine can take its time over the first chunk and the screens' settling animations.
inline bool waitShown(const std::function<bool()>& done, int ms = 20000) {
    return FakeService::waitUntil(
        [&] {
            navtest::settle();
            return done();
        },
        ms);
}

// Every row in both ways of being down; fresh runs before each row, reset after it.
inline void runLoadErrorRows(FakeService& service, const std::function<std::vector<ScreenRow>()>& rows,
                             const std::function<void()>& fresh, const std::function<void()>& reset) {
    const struct {
        Down how;
        const char* name;
        app::FailureCause cause;
    } modes[] = {{Down::answers503, "503", app::FailureCause::service},
                 {Down::unreachable, "unreachable", app::FailureCause::unreachable}};
    for (const auto& mode : modes) {
        std::vector<ScreenRow> table = rows();
        for (ScreenRow& row : table) {
            SCOPED_TRACE((row.name + QStringLiteral(" / ") + QString::fromLatin1(mode.name)).toStdString());
            fresh();
            goDown(service, row.loads, mode.how);
            // One row's failure stops that row only; the next starts from the start again.
            [&] {
                QWidget* screen = row.open();
                ASSERT_TRUE(screen);
                ASSERT_TRUE(waitShown([&] { return !shownErrors(screen).isEmpty(); }))
                    << visibleTexts(screen).join(u'|').toStdString();
                app::LoadErrorState* error = shownErrors(screen).first();
                EXPECT_EQ(error->cause(), mode.cause);
                EXPECT_FALSE(error->text().isEmpty());
                for (const QString& empty : row.emptyTexts)
                    EXPECT_FALSE(visibleTexts(screen).contains(empty)) << empty.toStdString();
                if (row.showsEmpty) { EXPECT_FALSE(row.showsEmpty(screen)); }
                ASSERT_TRUE(error->retryButton());

                row.serve();
                bringIntoView(error->retryButton());
                // The state shown is the one to press, should the screen have drawn it anew meanwhile.
                ASSERT_FALSE(shownErrors(screen).isEmpty());
                testing_support::userClick(shownErrors(screen).first()->retryButton());
                EXPECT_TRUE(waitShown([&] { return shownErrors(screen).isEmpty() && row.filled(screen); }))
                    << visibleTexts(screen).join(u'|').toStdString();
            }();
            reset();
        }
    }
}

}  // namespace load_error_testing
