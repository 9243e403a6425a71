/*
 * Gives tests a real stack of repositories and services whose HTTP requests end in handlers
 * working on one in-memory list of notes. Constructing AccountWorld installs those handlers, opens
 * the verse database and registers the services; a test then seeds notes and calls signIn() or
 * signedOut() to start the session. nav() is a separate step, but snacks() reads the navigator's
 * bars and so needs it called first. Answers arrive through the event loop, so tests wait with
 * until() before looking at results.
 */
#pragma once
// The account screens' world: the session against the fake service (signed in or not), the
// notes and notification endpoints served from memory, the shipped Quran text for the verses of
// notes, the settings over a real key-value file, and an offscreen navigator right to left.

#include "app/composition/theme_mode.binding.h"
#include "app/data/repositories/note.repository.h"
#include "app/data/repositories/notification_preferences.repository.h"
#include "app/data/repositories/quran.repository.h"
#include "app/data/repositories/settings.repository.h"
#include "app/data/services/note.service.h"
#include "app/data/services/notification_preferences.service.h"
#include "app/data/services/quran.service.h"
#include "app/data/services/settings.service.h"
#include "app/infrastructure/helpers/database_provider.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/composition/settings.binding.h"
#include "platform/navigation/nav_root.h"
#include "tests/app/data/session/session_fixture.h"
#include "tests/platform/navigation/nav_test_support.h"

#include <QJsonArray>
#include <QLabel>

#include <memory>
#include "test_dirs.h"

namespace account_testing {

using testing_support::FakeRequest;
using testing_support::FakeResponse;

inline QString dataFile(const char* rel) { return (testdirs::data() + QStringLiteral("/")) + QLatin1String(rel); }

// The notes of "/v2/note" held in memory, in the service's order; a refusal can be set per verb.
struct NotesServer {
    QList<QJsonObject> notes;
    // Created notes are numbered from 100 upwards, which keeps them apart from the small ids tests
    // pass to addRoot() and addVerse(); neither of those advances the counter.
    qint64 nextId = 100;
    // Each handler looks here first, so a refused request leaves the list as it was. An entry
    // stays in force until the test removes it.
    QHash<QByteArray, int> refuse;  // verb -> status to answer instead

    // The handlers capture this, so the object must stay at one address for as long as the service
    // may call them.
    void install(testing_support::FakeService& service) {
        service.on("GET", "/v2/note", [this](const FakeRequest&) {
            if (refuse.contains("GET")) return FakeResponse::json(QJsonObject{{"message", "no"}}, refuse.value("GET"));
            QJsonArray list;
            for (const QJsonObject& n : notes) list.append(n);
            return FakeResponse::json(list);
        });
        service.on("POST", "/v2/note", [this](const FakeRequest& r) {
            if (refuse.contains("POST")) return FakeResponse::json(QJsonObject{{"message", "no"}}, refuse.value("POST"));
            QJsonObject note = r.jsonObject();
            // Kept as a double, the form JSON numbers take, and turned back into qint64 wherever
            // ids are compared.
            note.insert("id", double(nextId++));
            notes.append(note);
            return FakeResponse::json(note, 201);
        });
        service.on("PATCH", "/v2/note/*", [this](const FakeRequest& r) {
            if (refuse.contains("PATCH")) return FakeResponse::json(QJsonObject{{"message", "no"}}, refuse.value("PATCH"));
            // The last path segment is the id: "/v2/note/5" gives 5, and a segment that is not a
            // number gives 0.
            const qint64 id = r.path().section('/', -1).toLongLong();
            for (QJsonObject& n : notes) {
                if (qint64(n.value("id").toDouble()) != id) continue;
                // Replaces the whole content object, not just its text, so a PATCH carrying only
                // new text would lose the note's root or verse numbers.
                n.insert("content", r.jsonObject().value("content"));
                return FakeResponse::json(n);
            }
            return FakeResponse::json(QJsonObject{{"message", "not found"}}, 404);
        });
        service.on("DELETE", "/v2/note/*", [this](const FakeRequest& r) {
            if (refuse.contains("DELETE")) return FakeResponse::json(QJsonObject{{"message", "no"}}, refuse.value("DELETE"));
            const qint64 id = r.path().section('/', -1).toLongLong();
            // An id that matches nothing still gets 204, unlike PATCH, which answers 404.
            notes.removeIf([id](const QJsonObject& n) { return qint64(n.value("id").toDouble()) == id; });
            return FakeResponse::empty(204);
        });
    }
    // The root is stored exactly as given, spaces included, so a test can seed untidy data.
    void addRoot(qint64 id, const QString& root, const QString& text) {
        notes.append(QJsonObject{{"id", double(id)}, {"type", "ROOT"}, {"content", QJsonObject{{"root", root}, {"content", text}}}});
    }
    void addVerse(qint64 id, int surah, int aya, const QString& text) {
        notes.append(QJsonObject{{"id", double(id)}, {"type", "QURAN"},
                                 {"content", QJsonObject{{"surah", surah}, {"aya", aya}, {"content", text}}}});
    }
};

// Members are destroyed in reverse order, so the repository goes before the database it holds a
// raw pointer to, and the session goes last.
struct AccountWorld {
    session_testing::Session session;
    NotesServer notesServer;
    std::unique_ptr<app::DatabaseProviderImpl> quranDb;
    std::unique_ptr<app::QuranRepository> quranRepository;
    app::QuranService* quran = nullptr;
    app::SettingsService* settings = nullptr;
    std::unique_ptr<platform::NavRoot> root;

    AccountWorld() {
        // A change of theme mode applies at once, without the blend.
        app::AppTheme::instance().transitionMs = 0;
        auto& r = platform::Registry::instance();
        notesServer.install(session.service);
        session.service.on("POST", "/v2/events", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 201); });
        quranDb = std::make_unique<app::DatabaseProviderImpl>(session.dir.filePath("quran"),
                                                              dataFile(app::DatabaseProviderImpl::kAssetKey));
        // Waits for the database to finish opening before a repository is built on it.
        testing_support::runTask(quranDb->init());
        quranRepository = std::make_unique<app::QuranRepository>(quranDb.get(), session.storage.get());
        quran = r.put(std::make_shared<app::QuranService>(quranRepository.get()));
        // Takes the QuranService pointer, so that service has to be registered first.
        r.put(std::make_shared<app::NoteService>(std::make_shared<app::NoteRepository>(session.http.get()), quran));
        r.put(std::make_shared<app::NotificationPreferencesService>(
            std::make_shared<app::NotificationPreferencesRepository>(session.http.get())));
        settings = r.put(std::make_shared<app::SettingsService>(std::make_shared<app::SettingsRepository>(session.storage)));
        app::bindThemeMode(*settings);
    }
    ~AccountWorld() {
        // Done here rather than left to member destruction, so that settle() can process what the
        // widgets leave behind while the session and services still exist.
        root.reset();
        navtest::settle();
    }

    // The stored tokens and the "/v2/auth/me" answer must be in place before start(), which picks
    // the session up from them.
    app::AuthService& signIn() {
        session.storeSession("a1", "r1", session_testing::userJson());
        session.service.on("GET", "/v2/auth/me", [](const FakeRequest&) { return FakeResponse::json(session_testing::userJson()); });
        session.service.on("POST", "/v2/auth/logout", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}); });
        return session.start();
    }
    app::AuthService& signedOut() { return session.start(); }

    // A navigator on "/main" with the account routes and stand-ins for the screens of others.
    platform::Nav& nav(QSize size = {480, 800}) {
        // A second call destroys the previous NavRoot, and with it any Nav reference returned
        // earlier.
        root = std::make_unique<platform::NavRoot>();
        root->setLayoutDirection(Qt::RightToLeft);
        root->resize(size);
        root->nav().setAnimationsEnabled(false);
        QList<platform::Page> pages{navtest::page("/main"), navtest::page("/profile"), navtest::page("/auth"),
                                    navtest::page("/user-groups"), navtest::page("/download-manager"),
                                    app::settingsPage(), app::aboutPage(), app::notesPage(),
                                    app::notificationPreferencesPage()};
        root->nav().setRoutes(pages);
        navtest::resultOf(root->nav().offAll("/main"));
        root->show();
        navtest::settle();
        return root->nav();
    }

    // The messages of the snack bars shown or waiting, each closed once read.
    QStringList snacks() {
        QStringList out;
        navtest::settle();
        while (QWidget* bar = root->nav().currentSnackBar()) {
            // Takes each non-empty label, so a bar with two texts adds two entries.
            for (QLabel* l : bar->findChildren<QLabel*>())
                if (!l->text().isEmpty()) out << l->text();
            // Closing is what ends the loop: once settled, the next waiting bar becomes current,
            // or none is left.
            root->nav().closeSnackBar();
            navtest::settle();
        }
        return out;
    }

    // Lets the event loop run until pred holds (requests reach the fake service and return).
    static bool until(const std::function<bool()>& pred) { return testing_support::FakeService::waitUntil(pred); }
};

}  // namespace account_testing
