/*
 * Supplies the co-occurrence side of NeighbourRootsGraphProvider: the service call, the styles and
 * the texts. The base awaits neighboursOf for the first node as well as for each opened one, and
 * puts the text of subtitleOf under each child.
 */
#include "app/presentation/map/graph_providers/cooccurrences_graph_provider.h"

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
    // The keys have to match the types the base gives its nodes, "root" and childType(); a type
    // without an entry gets the default style.
    return {{QStringLiteral("root"), root},
            {QStringLiteral("cooccurrence"), {QColor(0xFF9C27B0), 12, QStringLiteral("الجذر المرتبط")}}};
}

QCoro::Task<Result<QList<CooccurrenceRoot>>> CooccurrencesGraphProvider::neighboursOf(QString root) {
    return service_->getCooccurrenceRoots(std::move(root));
}

QString CooccurrencesGraphProvider::subtitleOf(const CooccurrenceRoot& neighbour) const {
    // A missing index reads 0.0%, and 0.125 reads 12.5%.
    return QStringLiteral("التزامن: ") + percent(neighbour.jaccard.value_or(0)) + QStringLiteral("%");
}

}  // namespace app
