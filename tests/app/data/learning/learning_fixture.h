#pragma once
// The session wired as start-up wires it against the fake service, with helpers to sign a user
// in and out through the session's own observables, and a time zone set for one case.

#include "tests/app/data/session/session_fixture.h"

#include "app/data/models/user.model.h"

#include <QJsonArray>

#include <cstdlib>
#include <ctime>

namespace learning_testing {

struct LearningSession : session_testing::Session {
    LearningSession() { start(); }

    void signIn(qint64 id) {
        app::User u;
        u.id = id;
        auth->user = u;
        auth->isLoggedIn = true;
    }
    void signOut() {
        auth->isLoggedIn = false;
        auth->user = std::nullopt;
    }
    std::shared_ptr<app::HttpHelper> rest() const { return std::static_pointer_cast<app::HttpHelper>(http); }
};

// Sets TZ for the lifetime of the guard.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) previous_ = QByteArray(old);
        qputenv("TZ", tz);
        tzset();
    }
    ~ScopedTimeZone() {
        if (previous_) qputenv("TZ", *previous_);
        else qunsetenv("TZ");
        tzset();
    }

private:
    std::optional<QByteArray> previous_;
};

inline QJsonObject historyItem(qint64 id, const QString& root = QStringLiteral("كتب")) {
    return QJsonObject{{"id", double(id)}, {"level", 2}, {"root", QJsonObject{{"root", root}}},
                       {"learned_at", "2026-01-01T10:00:00Z"}};
}

}  // namespace learning_testing
