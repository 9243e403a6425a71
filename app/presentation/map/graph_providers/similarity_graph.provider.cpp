/*
 * Builds the similarity graph from the map service's scored lists of roots. The first node and
 * each opened node go through the same call, getSimilarRoots, with the root to ask for carried in
 * the node's payload. A failure is shown to the user and ends in a null node or an empty list, so
 * callers get no error value.
 */
#include "app/presentation/map/graph_providers/similarity_graph.provider.h"

#include "app/data/services/map.service.h"

namespace app {

namespace {
// The second Arabic retrieval model named in the description.
const char* kSecondModel = "نموذج استرجاع عربي آخر";
}  // namespace

QString SimilarityGraphProvider::description() const {
    // QStringLiteral accepts literals only, so the model name, a char pointer, is joined in
    // between two pieces through fromUtf8.
    return QStringLiteral(
               "تستخرج خريطة الارتباطات الشعاعية العلاقات الدلالية من خلال بناء فهرس شعاعي باستخدام FAISS اعتمادًا على تمثيلات الجذور العربية (embeddings).\n"
               "يُطبَّع نصّ كل جذر (الاسم، التعريف، المرادفات، والتصريفات) ثم يُحوَّل إلى تمثيل شعاعي باستخدام نموذج تمثيل عربي مثل jina-embeddings-v3 أو ") +
           QString::fromUtf8(kSecondModel) +
           QStringLiteral(
               "، مع توحيد المتجهات إلى طولٍ واحد.\n"
               "بعد ذلك تُفهرَس المتجهات في FAISS لتسريع عمليات البحث، مما يتيح عند الاستعلام استرجاع أعلى الجذور تشابهًا دلاليًا باستخدام تشابه جيب التمام (Cosine Similarity).\n");
}

GraphNodeStyles SimilarityGraphProvider::getNodeStyles() const {
    return {{QStringLiteral("root"), GraphNodeStyle::defaultStyle()},
            {QStringLiteral("similar"), {QColor(0xFF9C27B0), 12, QStringLiteral("الجذر المرتبط")}}};
}

QCoro::Task<GraphNodePtr> SimilarityGraphProvider::getRootNode(QString root) {
    auto asking = service_->getSimilarRoots(root);
    const Result<QList<SimilarRoot>> result = co_await std::move(asking);
    if (!result) {
        showFailure(result.error());
        co_return GraphNodePtr();
    }
    auto node = std::make_shared<GraphNode>();
    node->id = QStringLiteral("similarity_root_") + root;
    // The score of 1.0 stands for the root compared with itself; it is not displayed, since this
    // node gets no subtitle.
    node->data = SimilarRoot{root, 1.0};
    node->label = root;
    node->type = QStringLiteral("root");
    node->hasChildren = !result->isEmpty();
    co_return node;
}

QCoro::Task<QList<GraphNodePtr>> SimilarityGraphProvider::expandNode(GraphNodePtr parent) {
    QList<GraphNodePtr> out;
    // A null parent or a payload of another type gives no children. parent is held by value, so
    // the node that own points into stays alive through the wait.
    const SimilarRoot* own = parent ? parent->payload<SimilarRoot>() : nullptr;
    if (!own) co_return out;
    const QString parentId = parent->id;
    auto asking = service_->getSimilarRoots(own->root);
    const Result<QList<SimilarRoot>> result = co_await std::move(asking);
    if (!result) {
        showFailure(result.error());
        co_return out;
    }
    for (const SimilarRoot& neighbour : *result) {
        auto node = std::make_shared<GraphNode>();
        node->id = parentId + QStringLiteral("_") + neighbour.root;
        node->data = neighbour;
        node->label = neighbour.root;
        node->subtitle = QStringLiteral("التشابه: ") + percent(neighbour.score) + QStringLiteral("%");
        node->type = QStringLiteral("similar");
        node->hasChildren = true;
        // Drawn afresh on each expansion, so the same neighbour can get another mass when its
        // parent is opened again.
        node->metadata = QVariantMap{{QStringLiteral("mass"), randomMass()}};
        out << node;
    }
    co_return out;
}

}  // namespace app
