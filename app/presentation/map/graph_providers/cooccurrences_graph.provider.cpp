/*
 * Builds the co-occurrence graph from the map service's lists of related roots. getRootNode
 * fetches the neighbours of a root just to learn whether there are any, and expandNode fetches
 * them again for the root held in the opened node's payload. The graph can thus be followed from
 * neighbour to neighbour with no state kept here. A failed call shows its message and yields a
 * null node or an empty list.
 */
#include "app/presentation/map/graph_providers/cooccurrences_graph.provider.h"

#include "app/data/services/map.service.h"

namespace app {

QString CooccurrencesGraphProvider::description() const {
    return QStringLiteral(
        "تستخرج هذه الخريطة العلاقات بين الجذور من خلال تحليل الجذور التي تَرِدُ معًا داخل الآية الواحدة في القرآن الكريم.\n"
        "يقرأ النظام بيانات الصرف (quran_morphology.jsonl) لتكوين مجموعة الجذور لكل آية، ثم يحسب عدد مرات التلازم بين كل زوج من الجذور.\n"
        "بعد ذلك يُحتسَب مؤشر جاكارد (Jaccard Similarity) المعتمد على تقاطع مجموعات الآيات واتحادها، ويُصدَّر أعلى 10 جذور متلازمة لكل جذر مع إحصاءات مثل:\n"
        "- عدد الآيات المشتركة (co_ayahs)\n"
        "- عدد آيات الجذر الأصلي (root_ayahs)\n"
        "- عدد آيات الجذر المجاور (neighbor_ayahs)\n"
        "- نسبة جاكارد (jaccard score)\n");
}

GraphNodeStyles CooccurrencesGraphProvider::getNodeStyles() const {
    GraphNodeStyle root = GraphNodeStyle::defaultStyle();
    return {{QStringLiteral("root"), root},
            {QStringLiteral("cooccurrence"), {QColor(0xFF9C27B0), 12, QStringLiteral("الجذر المرتبط")}}};
}

QCoro::Task<GraphNodePtr> CooccurrencesGraphProvider::getRootNode(QString root) {
    auto asking = service_->getCooccurrenceRoots(root);
    const Result<QList<CooccurrenceRoot>> result = co_await std::move(asking);
    if (!result) {
        showFailure(result.error());
        co_return GraphNodePtr();
    }
    auto node = std::make_shared<GraphNode>();
    node->id = QStringLiteral("cooccurrences_root_") + root;
    // expandNode reads the root to ask for from this payload, so it has to be a CooccurrenceRoot;
    // the two optional fields stay empty.
    node->data = CooccurrenceRoot{root, std::nullopt, std::nullopt};
    node->label = root;
    node->type = QStringLiteral("root");
    node->hasChildren = !result->isEmpty();
    co_return node;
}

QCoro::Task<QList<GraphNodePtr>> CooccurrencesGraphProvider::expandNode(GraphNodePtr parent) {
    QList<GraphNodePtr> out;
    const CooccurrenceRoot* own = parent ? parent->payload<CooccurrenceRoot>() : nullptr;
    if (!own) co_return out;
    const QString parentId = parent->id;
    auto asking = service_->getCooccurrenceRoots(own->root);
    const Result<QList<CooccurrenceRoot>> result = co_await std::move(asking);
    if (!result) {
        showFailure(result.error());
        co_return out;
    }
    for (const CooccurrenceRoot& neighbour : *result) {
        auto node = std::make_shared<GraphNode>();
        // The id spells out the path, so a root met twice keeps separate ids: B under A is
        // cooccurrences_root_A_B, and A opened below it is cooccurrences_root_A_B_A.
        node->id = parentId + QStringLiteral("_") + neighbour.root;
        node->data = neighbour;
        node->label = neighbour.root;
        node->subtitle = QStringLiteral("التزامن: ") + percent(neighbour.jaccard.value_or(0)) + QStringLiteral("%");
        node->type = QStringLiteral("cooccurrence");
        // Assumed without asking the service; a neighbour that has none returns an empty list when
        // opened.
        node->hasChildren = true;
        node->metadata = QVariantMap{{QStringLiteral("mass"), randomMass()}};
        out << node;
    }
    co_return out;
}

}  // namespace app
