/*
 * Lets tests edit plans through the real service and controller and see their changes come back.
 * The POST and PATCH handlers write plans and primary, and the GET handlers read them again on the
 * next request. Stored plans and unsaved previews pass through the same structureOf, so both count
 * roots alike. Handlers read the members when a request arrives, so a test can change a status, a
 * plan or the catalogue after SetUp. A status other than 200 makes its route refuse before any
 * state changes.
 */
#pragma once
// A fake learning-path server for the editing, builder and picker tests: it keeps plans, answers
// their resolved stages from the selector lists it was sent (each stage 3 roots), makes custom
// plans primary, and serves a builder catalogue and previews.

#include "tests/app/presentation/learning_path/path_fixture.h"

#include "app/presentation/learning_path/controllers/learning_path.controller.h"
#include "app/presentation/learning_path/widgets/clone_journey.sheet.h"

#include <QHash>

namespace path_testing {

// Not named like the path screen's server plan: two structs of one name in one namespace, in
// one test binary, share their inline code and corrupt each other's lists.
struct EditedPlan {
    // Handlers and tests fill this struct by position, so the order of the fields matters.
    qint64 id;
    QString name;
    QString type;
    QString purpose;
    QJsonArray selectors;  // wire form
    bool includeRemaining = false;
};

// Names one source and sets the other id to an explicit null. Ids are written as doubles, which
// hold whole numbers exactly up to 2^53.
inline QJsonObject topicSel(qint64 id) { return QJsonObject{{"sourceType", "TOPIC"}, {"rootTopicId", double(id)}, {"topicTypeId", QJsonValue::Null}}; }
inline QJsonObject typeSel(qint64 id) { return QJsonObject{{"sourceType", "TOPIC_TYPE"}, {"rootTopicId", QJsonValue::Null}, {"topicTypeId", double(id)}}; }

inline RootTopicItemModel topic(qint64 id, qint64 typeId, const QString& name, qint64 roots = 0) {
    RootTopicItemModel t;
    t.rootsCount = roots;
    t.id = id;
    t.typeId = typeId;
    t.topic = name;
    return t;
}

class PlanServerTest : public PathTest {
protected:
    void SetUp() override {
        PathTest::SetUp();
        auth->signIn();
        service.on("GET", "/v2/me/learning-paths", [this](const FakeRequest& r) {
            // A request without a purpose lists the LEARN plans, one with any value the REVIEW
            // plans. primary is a single id over both, so after a REVIEW plan is created no LEARN
            // plan is listed as primary.
            const QString purpose = r.query().queryItemValue("purpose").isEmpty() ? "LEARN" : "REVIEW";
            QJsonArray out;
            for (const EditedPlan& p : plans)
                if (p.purpose == purpose)
                    out.append(QJsonObject{{"id", double(p.id)}, {"name", p.name}, {"type", p.type}, {"purpose", p.purpose},
                                           {"isPrimary", p.id == primary}});
            return FakeResponse::json(QJsonObject{{"data", out}});
        });
        service.on("GET", "/v2/me/learning-paths/*", [this](const FakeRequest& r) {
            // The leading slash makes the first part empty: "/v2/me/learning-paths/1/blocks"
            // splits into "", "v2", "me", "learning-paths", "1", "blocks", which puts the id at
            // index 4.
            const QList<QByteArray> parts = r.rawPath.split('/');
            const EditedPlan* p = find(parts.at(4).toLongLong());
            if (!p) return FakeResponse::json(QJsonObject{{"message", "no plan"}}, 404);
            // Only the blocks path gets the structure; any other path below a known plan gets a
            // list of one root.
            if (r.rawPath.endsWith("/blocks")) return FakeResponse::json(structureOf(*p));
            return FakeResponse::json(QJsonArray{"كتب"});
        });
        service.on("PATCH", "/v2/me/learning-paths/*", [this](const FakeRequest& r) {
            // Checked before anything is written, so after a refusal the stored plan still holds
            // its old stages for a reload to show.
            if (patchStatus != 200) return FakeResponse::json(QJsonObject{{"message", "refused"}}, patchStatus);
            EditedPlan* p = find(r.rawPath.split('/').at(4).toLongLong());
            const QJsonObject body = r.jsonObject();
            // The sent list replaces the stored one whole, so adding, reordering and removing all
            // arrive as a complete list. A key left out of the body keeps its old value.
            if (body.contains("blocks")) p->selectors = body.value("blocks").toArray();
            if (body.contains("includeRemaining")) p->includeRemaining = body.value("includeRemaining").toBool();
            return FakeResponse::empty();
        });
        service.on("POST", "/v2/me/learning-paths/custom", [this](const FakeRequest& r) {
            if (createStatus != 200) return FakeResponse::json(QJsonObject{{"message", "refused"}}, createStatus);
            const QJsonObject body = r.jsonObject();
            EditedPlan copy{nextId++, body.value("name").toString(), "CUSTOM",
                            body.contains("purpose") ? body.value("purpose").toString() : "LEARN", body.value("blocks").toArray(),
                            body.value("includeRemaining").toBool()};
            plans.append(copy);
            // The new plan takes over as primary at once. The reply has no body, so the id is to
            // be found in the next listing.
            primary = copy.id;
            return FakeResponse::empty();
        });
        // The builder's catalogue and preview.
        service.on("GET", "/v2/learning-path-options/indexes", [this](const FakeRequest&) {
            if (indexStatus != 200) return FakeResponse::json(QJsonObject{{"message", "no indexes"}}, indexStatus);
            return FakeResponse::json(QJsonObject{{"data", indexes}});
        });
        service.on("GET", "/v2/learning-path-options/indexes/*", [this](const FakeRequest& r) {
            const qint64 id = r.rawPath.split('/').at(4).toLongLong();
            // Tested first because value() on a missing key would give an empty object, sent as a
            // success.
            if (!indexTopics.contains(id)) return FakeResponse::json(QJsonObject{{"message", "no index"}}, 404);
            return FakeResponse::json(indexTopics.value(id));
        });
        service.on("POST", "/v2/learning-paths/preview", [this](const FakeRequest& r) {
            if (previewStatus != 200) return FakeResponse::json(QJsonObject{{"message", "no preview"}}, previewStatus);
            // A throwaway plan that is not added to plans, so previewing changes nothing a later
            // listing shows.
            EditedPlan p{0, {}, "CUSTOM", "LEARN", r.jsonObject().value("blocks").toArray(), r.jsonObject().value("includeRemaining").toBool()};
            QJsonObject out = structureOf(p);
            // Uses the same total as structureOf; the two must change together. Two stages cover 6
            // roots and leave 1636.
            out.insert("remainingRootsCount", 1642 - out.value("coveredRootsCount").toInt());
            return FakeResponse::json(out);
        });
        service.on("GET", "/v2/learning-paths/defaults", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}); });
    }
    // Hides PathTest's find template, which is why cloneSheet names PathTest explicitly. The
    // pointer leads into plans, so do not keep it across an append, which may move the elements.
    // An unknown id gives null.
    EditedPlan* find(qint64 id) {
        for (EditedPlan& p : plans)
            if (p.id == id) return &p;
        return nullptr;
    }
    static QJsonObject structureOf(const EditedPlan& p) {
        QJsonArray blocks;
        int position = 1;
        for (const QJsonValue& v : p.selectors) {
            const QJsonObject s = v.toObject();
            const bool type = s.value("sourceType").toString() == "TOPIC_TYPE";
            const qint64 ref = qint64((type ? s.value("topicTypeId") : s.value("rootTopicId")).toDouble());
            // The id follows the selector and not the position, so a stage keeps it when
            // reordered. The offsets part the two kinds: topic 3 becomes 1003 and type 3 becomes
            // 5003. Topic ids from 4000 up would run into the type range.
            QJsonObject b{{"id", double((type ? 5000 : 1000) + ref)}, {"position", position++}, {"effectiveRootsCount", 3},
                          {"title", QString(type ? "نوع %1" : "موضوع %1").arg(ref)}, {"sourceType", s.value("sourceType")}};
            b.insert(type ? "topicTypeId" : "rootTopicId", double(ref));
            blocks.append(b);
        }
        // Coverage is simply 3 per stage, 12 for the starting plan, with nothing taken off for
        // roots that stages might share.
        QJsonObject out{{"totalAvailableRoots", 1642}, {"blocks", blocks}, {"coveredRootsCount", 3 * blocks.size()}};
        // A fixed 7, unrelated to the preview's remainingRootsCount. Without the flag the key is
        // absent, not zero.
        if (p.includeRemaining) out.insert("remaining", QJsonObject{{"effectiveRootsCount", 7}});
        return out;
    }
    // Returns only after load has finished, so callers can read the structure at once. The
    // controller works on the fixture's own services and is not put in the registry here.
    std::shared_ptr<LearningPathController> open(LearningPathPurpose purpose = LearningPathPurpose::learn) {
        auto c = std::make_shared<LearningPathController>(paths, learning, std::static_pointer_cast<AuthService>(auth), purpose);
        runTask(c->load());
        return c;
    }
    // No structure and a structure without stages both give an empty list.
    QStringList titles(const LearningPathController& c) const {
        // structure() answers a copy: walk a named one, not a member of the temporary.
        QStringList out;
        if (const std::optional<PlanResolvedStructure> s = c.structure())
            for (const PlanBlock& b : s->blocks) out << b.title;
        return out;
    }
    QList<QJsonObject> patches() const {
        QList<QJsonObject> out;
        for (const FakeRequest& r : service.requests("PATCH", "/v2/me/learning-paths/*")) out << r.jsonObject();
        return out;
    }
    CloneJourneySheetContent* cloneSheet() const { return PathTest::find<CloneJourneySheetContent>(); }

    // One LEARN plan with four topic stages, matching primary below.
    QList<EditedPlan> plans{{1, "خطتي", "CUSTOM", "LEARN", {topicSel(1), topicSel(2), topicSel(3), topicSel(4)}, false}};
    qint64 primary = 1;
    // Starts well above the first plan's id, so created plans do not collide with it.
    qint64 nextId = 100;
    int patchStatus = 200;
    int createStatus = 200;
    // The builder's catalogue: indexes and, by index id, its topics.
    QJsonArray indexes;
    QHash<qint64, QJsonObject> indexTopics;
    int indexStatus = 200;
    int previewStatus = 200;
};

// A topic of a catalogue answer.
inline QJsonObject topicJson(qint64 id, const QString& name, qint64 roots, qint64 typeId) {
    return QJsonObject{{"id", double(id)}, {"topic", name}, {"roots_count", double(roots)}, {"type_id", double(typeId)}};
}
inline QJsonObject typeJson(qint64 typeId, const QString& name, const QJsonArray& topics) {
    // count is taken from the topics themselves, so the two cannot disagree.
    return QJsonObject{{"typeId", double(typeId)}, {"type", QJsonObject{{"name", name}}}, {"count", topics.size()}, {"topics", topics}};
}
inline QJsonObject indexJson(qint64 id, const QString& name, const QJsonArray& types) {
    return QJsonObject{{"id", double(id)}, {"name", name}, {"types", types}};
}

}  // namespace path_testing
