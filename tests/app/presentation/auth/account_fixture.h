#pragma once
// The account screens on a real navigator offscreen, over the whole session wired as start-up
// wires it against the fake service (real key-value files, sealed tokens, the REST client), with
// the virtual clock for the delays and helpers to type, press and read snack bars.

#include "app/data/services/auth.service.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/form_field.widget.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/composition/auth.binding.h"
#include "app/presentation/profile/profile.screen.h"
#include "platform/navigation/nav.h"
#include "platform/navigation/nav_root.h"
#include "platform/time/clock.h"
#include "tests/app/data/session/session_fixture.h"
#include "tests/platform/navigation/nav_test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include "test_dirs.h"

namespace account_testing {

using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;

inline QJsonObject signedInAnswer(qint64 id = 7, const QString& first = QStringLiteral("أحمد")) {
    return QJsonObject{{"access_token", "access-" + QString::number(id)},
                       {"refresh_token", "refresh-" + QString::number(id)},
                       {"user", session_testing::userJson(id, first)}};
}

class AccountFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qputenv("TAVREL_DATA_DIR", testdirs::data().toUtf8());
        app::AppTheme::loadFonts();
        app::AppTheme::instance().install();
        app::AppTheme::instance().transitionMs = 0;  // a switch applies at once
    }

    explicit AccountFixture(app::GoogleSignInConfig google = {}) : session(std::move(google)) {}

    void SetUp() override {
        platform::Registry::instance().put<app::StorageProvider>(
            std::static_pointer_cast<app::StorageProvider>(session.storage));
        auth = &session.start();
        app::AuthState::bind(&auth->isLoggedIn);
        root = std::make_unique<platform::NavRoot>();
        root->resize(420, 860);
        nav().setAnimationsEnabled(false);
        nav().setRoutes({navtest::page("/main"), app::authPage(), app::profilePage()});
        navtest::resultOf(nav().offAll("/main"));
        root->show();
        settle();
    }
    void TearDown() override {
        root.reset();
        navtest::settle();
        app::AuthState::bind(nullptr);
        app::AppTheme::instance().mode = app::ThemeMode::light;
    }

    platform::Nav& nav() { return root->nav(); }
    void settle() {
        navtest::settle();
        nav().finishTransitions();
        navtest::settle();
    }
    QStringList names() {
        QStringList out;
        for (const auto& r : nav().stack()) out << r.name;
        return out;
    }
    // Waits, on real time, for requests to reach the fake service and come back.
    bool waitUntil(const std::function<bool()>& pred, int ms = 5000) {
        const bool ok = FakeService::waitUntil(pred, ms);
        settle();
        return ok;
    }
    // Moves the virtual clock, letting the event loop run between steps.
    void advance(qint64 ms) {
        for (qint64 t = 0; t < ms; t += 16) {
            clock.advance(std::min<qint64>(16, ms - t));
            navtest::settle();
        }
        settle();
    }

    template <typename W = QWidget>
    W* find(const char* name) const {
        for (W* w : root->findChildren<W*>(name))
            if (w->isVisibleTo(root.get())) return w;
        return nullptr;
    }
    void type(const char* field, const QString& text) {
        auto* f = find<app::FormField>(field);
        ASSERT_TRUE(f) << field;
        // As typing does it: the text, then the edit signal the field follows.
        f->edit()->setText(text);
        emit f->edit()->textEdited(text);
        settle();  // views that follow the text update on the next turn
    }
    void press(const char* button) {
        auto* b = find<QAbstractButton>(button);
        ASSERT_TRUE(b) << button;
        ASSERT_TRUE(b->isEnabled()) << button;
        b->click();
        settle();
    }
    // The text of the snack bar on screen ("" when none), then lets the next one show.
    QString takeSnack() {
        settle();
        QWidget* bar = nav().currentSnackBar();
        if (!bar) return {};
        QStringList texts;
        for (QLabel* l : bar->findChildren<QLabel*>())
            if (!l->text().isEmpty()) texts << l->text();
        nav().closeSnackBar();
        nav().clearSnackBars();
        settle();
        return texts.join(' ');
    }

    platform::VirtualClock clock;
    platform::ScopedClock scopedClock{clock};
    session_testing::Session session;
    app::AuthService* auth = nullptr;
    std::unique_ptr<platform::NavRoot> root;
};

}  // namespace account_testing
