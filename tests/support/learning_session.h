#pragma once
// What the learning tests share: a session whose signed-in flag and user the test sets, haptic
// impacts recorded instead of felt, and the learner's progress rows as the fake service serves
// them.

#include "app/data/services/auth.service.h"
#include "app/infrastructure/services/game_haptics.service.h"
#include "tests/support/fake_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

namespace testing_support {

// A session without a stored token: the test sets the flag and the user.
class TestAuth final : public app::AuthService {
public:
    TestAuth() : app::AuthService(nullptr) {}
    void onInit() override {}
    void signIn(qint64 id = 77) {
        app::User u;
        u.id = id;
        user = u;
        isLoggedIn = true;
    }
    void signOut() {
        isLoggedIn = false;
        user = std::nullopt;
    }
};

class RecordingHaptics final : public app::HapticBackend {
public:
    QList<app::HapticImpact> impacts;
    void impact(app::HapticImpact i) override { impacts.append(i); }
};

inline QJsonObject progressRow(const QString& root, double level, const QString& updatedAt = {}) {
    QJsonObject o{{"root", root}, {"level", level}};
    if (!updatedAt.isEmpty()) o.insert("updated_at", updatedAt);
    return o;
}

// The learner's progress list (read from `rows` at every request) and an empty history.
inline void serveProgress(FakeService& service, const QJsonArray* rows) {
    service.on("GET", "/v2/progress", [rows](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", *rows}}); });
    service.on("GET", "/v2/progress/history", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}});
    });
}

}  // namespace testing_support
