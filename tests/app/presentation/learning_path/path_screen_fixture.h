#pragma once
// The path screen on its real route against a fake service that keeps the learner's plans: the
// plans of each purpose with their stages (topics of 3 roots each, roots named after the stage),
// the platform's plans, joining, switching, deleting (which a test may make fail), copying, saving
// stages and the remaining roots.

#include "tests/app/presentation/learning_path/path_fixture.h"

#include "app/presentation/learning_path/controllers/learning_path.controller.h"
#include "app/presentation/learning_path/learning_path.binding.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/presentation/learning_path/learning_path.screen.h"
#include "platform/views/controls.h"
#include "platform/views/reorderable.h"
#include "platform/views/swipe_dismiss.h"

#include <QScrollArea>

namespace path_testing {

struct ServerPlan {
    qint64 id;
    QString name;
    QString type;     // "CUSTOM" or "DEFAULT"
    QString purpose;  // "LEARN" or "REVIEW"
    QList<qint64> topics;  // a whole type as its id negated
    bool includeRemaining = true;
    std::optional<qint64> dueCount;
};

inline QString topicRoot(qint64 topic, int i) { return QStringLiteral("ج") + QString::number(topic) + QStringLiteral("-") + QString::number(i); }

class PathScreenTest : public PathTest {
protected:
    static constexpr int kRootsPerStage = 3;
    static constexpr int kRemaining = 5;

    void SetUp() override {
        PathTest::SetUp();
        auth->signIn();
        QList<platform::Page> pages{navtest::page("/main"), learningPathPage()};
        for (const char* r : {"/auth", "/learning-journey", "/learning-path/builder", "/quick-learning", "/root-details"})
            pages << navtest::page(QString::fromLatin1(r));
        nav().setRoutes(pages);
        service.on("GET", "/v2/me/learning-paths", [this](const FakeRequest& r) {
            const QString purpose = r.query().queryItemValue("purpose").isEmpty() ? "LEARN" : "REVIEW";
            QJsonArray out;
            for (const ServerPlan& p : plans)
                if (p.purpose == purpose && joined.contains(p.id)) out.append(planObject(p));
            return FakeResponse::json(QJsonObject{{"data", out}});
        });
        service.on("GET", "/v2/learning-paths/defaults", [this](const FakeRequest& r) {
            const QString purpose = r.query().queryItemValue("purpose").isEmpty() ? "LEARN" : "REVIEW";
            QJsonArray out;
            for (const ServerPlan& p : plans)
                if (p.purpose == purpose && p.type != "CUSTOM") out.append(planObject(p));
            return FakeResponse::json(QJsonObject{{"data", out}});
        });
        service.on("GET", "/v2/learning-paths/defaults/*", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"totalAvailableRoots", 1642}});
        });
        service.on("GET", "/v2/me/learning-paths/*", [this](const FakeRequest& r) {
            const QList<QByteArray> parts = r.rawPath.split('/');
            const ServerPlan* p = serverPlan(parts.at(4).toLongLong());
            if (!p) return FakeResponse::json(QJsonObject{{"message", "no plan"}}, 404);
            if (r.rawPath.endsWith("/blocks")) return FakeResponse::json(structureOf(*p));
            if (r.rawPath.endsWith("/remaining-roots")) {
                QJsonArray roots;
                for (int i = 0; i < kRemaining; ++i) roots.append(QStringLiteral("بقية") + QString::number(i));
                return FakeResponse::json(roots);
            }
            // ".../blocks/<id>/roots": the stage's topic is its id less 1000.
            const qint64 topic = parts.at(6).toLongLong() - 1000;
            QJsonArray roots;
            for (int i = 0; i < kRootsPerStage; ++i) roots.append(topicRoot(topic, i));
            return FakeResponse::json(roots);
        });
        service.on("PATCH", "/v2/me/learning-paths/*", [this](const FakeRequest& r) {
            if (patchStatus != 200) return FakeResponse::json(QJsonObject{{"message", "refused"}}, patchStatus);
            ServerPlan* p = serverPlan(r.rawPath.split('/').at(4).toLongLong());
            if (!p) return FakeResponse::json(QJsonObject{{"message", "no plan"}}, 404);
            const QJsonObject body = r.jsonObject();
            if (body.contains("blocks")) {
                p->topics.clear();
                for (const QJsonValue& v : body.value("blocks").toArray()) p->topics << stageOf(v.toObject());
            }
            if (body.contains("includeRemaining")) p->includeRemaining = body.value("includeRemaining").toBool();
            if (body.value("makePrimary").toBool()) primary[p->purpose] = p->id;
            return FakeResponse::empty();
        });
        service.on("POST", "/v2/me/learning-paths/select", [this](const FakeRequest& r) {
            const qint64 id = r.jsonObject().value("learningPathId").toVariant().toLongLong();
            ServerPlan* p = serverPlan(id);
            if (!p || selectStatus != 200) return FakeResponse::json(QJsonObject{{"message", "refused"}}, selectStatus == 200 ? 404 : selectStatus);
            joined.insert(id);
            primary[p->purpose] = id;
            return FakeResponse::empty();
        });
        service.on("POST", "/v2/me/learning-paths/custom", [this](const FakeRequest& r) {
            const QJsonObject body = r.jsonObject();
            ServerPlan copy{nextId++, body.value("name").toString(), "CUSTOM", body.value("purpose").toString("LEARN"), {},
                            body.value("includeRemaining").toBool(), std::nullopt};
            for (const QJsonValue& v : body.value("blocks").toArray()) copy.topics << stageOf(v.toObject());
            plans.append(copy);
            joined.insert(copy.id);
            primary[copy.purpose] = copy.id;
            return FakeResponse::empty();
        });
        service.on("DELETE", "/v2/me/learning-paths/*", [this](const FakeRequest& r) {
            if (deleteStatus != 200) return FakeResponse::json(QJsonObject{{"message", "refused"}}, deleteStatus);
            const qint64 id = r.rawPath.split('/').at(4).toLongLong();
            joined.remove(id);
            ServerPlan* p = serverPlan(id);
            if (p && primary.value(p->purpose) == id) primary.remove(p->purpose);
            return FakeResponse::empty();
        });
    }

    void TearDown() override {
        // Back to the first page, so that journeys and sheets the test left open end (and their
        // follow-up requests are answered) while the service is still here.
        for (int i = 0; i < 8 && nav().stack().size() > 1; ++i) {
            nav().pop();
            pump(3);
        }
        FakeService::waitUntil(
            [&] {
                settle();
                return !paths->isLoading.peek();
            },
            2000);
        pump(6);
        PathTest::TearDown();
    }

    QJsonObject planObject(const ServerPlan& p) const {
        QJsonObject o{{"id", double(p.id)}, {"name", p.name}, {"type", p.type}, {"purpose", p.purpose},
                      {"isPrimary", primary.value(p.purpose) == p.id}};
        if (p.dueCount) o.insert("dueCount", double(*p.dueCount));
        return o;
    }
    ServerPlan* serverPlan(qint64 id) {
        for (ServerPlan& p : plans)
            if (p.id == id) return &p;
        return nullptr;
    }
    // A stage as the server keeps it: a topic by its id, a whole type by its id negated.
    static qint64 stageOf(const QJsonObject& selector) {
        if (selector.value("sourceType").toString() == "TOPIC_TYPE") return -qint64(selector.value("topicTypeId").toDouble());
        return qint64(selector.value("rootTopicId").toDouble());
    }
    static QJsonObject structureOf(const ServerPlan& p) {
        QJsonArray blocks;
        int position = 1;
        for (qint64 t : p.topics) {
            if (t < 0) {  // a whole type
                blocks.append(QJsonObject{{"id", double(5000 - t)}, {"position", position++}, {"effectiveRootsCount", kRootsPerStage},
                                          {"title", QStringLiteral("نوع ") + QString::number(-t)}, {"sourceType", "TOPIC_TYPE"},
                                          {"topicTypeId", double(-t)}});
                continue;
            }
            blocks.append(QJsonObject{{"id", double(1000 + t)}, {"position", position++}, {"effectiveRootsCount", kRootsPerStage},
                                      {"title", QStringLiteral("سورة ") + QString::number(t)}, {"sourceType", "TOPIC"},
                                      {"rootTopicId", double(t)}});
        }
        QJsonObject out{{"totalAvailableRoots", 1642}, {"blocks", blocks}, {"coveredRootsCount", kRootsPerStage * blocks.size()},
                        {"remainingRootsCount", 40}};
        if (p.includeRemaining) out.insert("remaining", QJsonObject{{"effectiveRootsCount", kRemaining}});
        return out;
    }

    // A learner following one plan of the purpose.
    void follow(ServerPlan plan) {
        plans.append(plan);
        joined.insert(plan.id);
        primary[plan.purpose] = plan.id;
    }
    void learnedRoots(const QStringList& roots) {
        progressRows = {};
        for (const QString& r : roots) progressRows.append(progressRow(r, 3));
    }

    // Opens "/learning-path" at a width and waits until the plan (or the picker) shows.
    LearningPathScreen* open(int width, const QString& purpose = QStringLiteral("LEARN"), int height = 900) {
        root->resize(width, height);
        nav().push("/learning-path", QVariantMap{{"purpose", purpose}});
        settle();
        auto* s = find<LearningPathScreen>();
        EXPECT_TRUE(s);
        if (!s) return nullptr;
        EXPECT_TRUE(FakeService::waitUntil([&] {
            settle();
            return s->bodyKind() == LearningPathScreen::BodyKind::plan || s->bodyKind() == LearningPathScreen::BodyKind::picker ||
                   s->bodyKind() == LearningPathScreen::BodyKind::error;
        }));
        // The stages' roots arrive after the structure.
        FakeService::waitUntil([&] {
            settle();
            return !s->controller()->isLoading();
        });
        for (int i = 0; i < 6; ++i) {
            QTest::qWait(5);
            settle();
        }
        return s;
    }
    PlanBody* body(LearningPathScreen* s) const { return s ? s->planBody() : nullptr; }
    QStringList stageTitles(LearningPathScreen* s) const {
        QStringList out;
        if (auto* b = body(s))
            for (StageCard* c : b->stageCards()) out << c->block().title;
        return out;
    }
    QList<QJsonObject> patches() const {
        QList<QJsonObject> out;
        for (const FakeRequest& r : service.requests("PATCH", "/v2/me/learning-paths/*")) out << r.jsonObject();
        return out;
    }
    static QList<qint64> topicsOf(const QJsonObject& patch) {
        QList<qint64> out;
        for (const QJsonValue& v : patch.value("blocks").toArray()) out << qint64(v.toObject().value("rootTopicId").toDouble());
        return out;
    }
    void waitForRequests(int n) {
        FakeService::waitUntil([&] {
            settle();
            return service.requests().size() >= n;
        });
    }
    void pump(int times = 8) {
        for (int i = 0; i < times; ++i) {
            QTest::qWait(5);
            settle();
        }
    }

    QList<ServerPlan> plans;
    QSet<qint64> joined;
    QHash<QString, qint64> primary;
    int patchStatus = 200;
    int selectStatus = 200;
    int deleteStatus = 200;
    qint64 nextId = 500;
};

}  // namespace path_testing
