/*
 * Supplies the similarity side of NeighbourRootsGraphProvider: the service call, the styles and
 * the texts. Fetching, node building and failure handling stay in the base, which calls
 * neighboursOf and subtitleOf.
 */
#include "app/presentation/map/graph_providers/similarity_graph_provider.h"

#include "app/data/services/map.service.h"

namespace app {

namespace {
// The second Arabic retrieval model named in the description.
const char* kSecondModel = "نموذج استرجاع عربي آخر";
}  // namespace

QString SimilarityGraphProvider::description() const {
    return QStringLiteral(
               "تستخرج خريطة الارتباطات الشعاعية العلاقات الدلالية من خلال بناء فهرس شعاعي باستخدام FAISS اعتمادًا على تمثيلات الجذور العربية (embeddings).\n"
               "يُطبَّع نصّ كل جذر (الاسم، التعريف، المرادفات، والتصريفات) ثم يُحوَّل إلى تمثيل شعاعي باستخدام نموذج تمثيل عربي مثل jina-embeddings-v3 أو ") +
           QString::fromUtf8(kSecondModel) +
           QStringLiteral(
               "، مع توحيد المتجهات إلى طولٍ واحد.\n"
               "بعد ذلك تُفهرَس المتجهات في FAISS لتسريع عمليات البحث، مما يتيح عند الاستعلام استرجاع أعلى الجذور تشابهًا دلاليًا باستخدام تشابه جيب التمام (Cosine Similarity).\n");
}

GraphNodeStyles SimilarityGraphProvider::getNodeStyles() const {
    // "similar" has to equal childType(), or the neighbours would lose their colour and legend
    // text to the default style.
    return {{QStringLiteral("root"), GraphNodeStyle::defaultStyle()},
            {QStringLiteral("similar"), {QColor(0xFF9C27B0), 12, QStringLiteral("الجذر المرتبط")}}};
}

// The service's task is passed on without being awaited; the base awaits it and deals with an
// error in the Result.
QCoro::Task<Result<QList<SimilarRoot>>> SimilarityGraphProvider::neighboursOf(QString root) {
    return service_->getSimilarRoots(std::move(root));
}

QString SimilarityGraphProvider::subtitleOf(const SimilarRoot& neighbour) const {
    // The score is a fraction that percent multiplies by 100: 0.875 reads 87.5%.
    return QStringLiteral("التشابه: ") + percent(neighbour.score) + QStringLiteral("%");
}

}  // namespace app
