/*
 * Turns a root record of the search service into a graph of three levels: root, lemmas and
 * conjugations. getRootNode settles which record applies, keeps its lemmas in lemmas_ and returns
 * the root together with its lemma nodes. expandNode then works from lemmas_ alone, without a
 * service call, so it gives nothing until a getRootNode has succeeded, and it reads nodes against
 * the root loaded last.
 */
#include "app/presentation/map/graph_providers/lemma_graph_provider.h"

#include "app/data/services/search.service.h"

namespace app {

namespace {

// Compares by exact text, and the first match wins. The result points into map, so it must not
// outlive it.
const QStringList* conjugationsOf(const LemmaConjugations& map, const QString& lemma) {
    for (const auto& [key, forms] : map)
        if (key == lemma) return &forms;
    return nullptr;
}

}  // namespace

QString LemmaGraphProvider::description() const {
    return QStringLiteral(
        "خريطة الاشتقاقات هي خريطة بسيطة تُظهر الجذر مع جميع صِيَغه المشتقّة المستخدمة بالقرآن الكريم، مع تمييز كل نوع بلون خاص؛ "
        "فالأفعال بلون، والأسماء بلون. تمنح هذه الخريطة نظرة سريعة على تصريفات الجذر، وتساعد على فهم بنيته الصرفية وكيفية توزّع "
        "معانيه عبر مختلف الاشتقاقات.\n");
}

GraphNodeStyles LemmaGraphProvider::getNodeStyles() const {
    return {{QStringLiteral("root"), GraphNodeStyle::defaultStyle()},
            {QStringLiteral("noun"), {QColor(0xFFFF9800), 12, QStringLiteral("اسم")}},
            {QStringLiteral("verb"), {QColor(0xFF9C27B0), 12, QStringLiteral("فعل")}},
            {QStringLiteral("conjugation"), {QColor(0xFF9E9E9E), 10, QStringLiteral("تصريف")}}};
}

QCoro::Task<GraphNodePtr> LemmaGraphProvider::getRootNode(QString root) {
    const QString asked = root.trimmed();
    std::optional<RootSearchResult> record = search_->currentResult.peek();
    // Both sides are trimmed before comparing, so a root with stray spaces does not cause a second
    // lookup. Having no current record counts as a different root, while an empty text never
    // starts a lookup.
    const bool another = !asked.isEmpty() && (!record || record->root.value_or(QString()).trimmed() != asked);
    if (another) {
        // The map may be asked for a root that the last search did not find.
        auto looking = search_->search(asked);
        const Result<RootSearchResult> found = co_await std::move(looking);
        if (!found) {
            showRootFailure(found.error());
            co_return GraphNodePtr();
        }
        record = *found;
    }
    if (!record) co_return GraphNodePtr();
    const Lemmas lemmas = record->lemmas();
    // expandNode depends on this copy. A failed lookup returns earlier and leaves the lemmas of
    // the former root in place.
    lemmas_ = lemmas;
    auto node = std::make_shared<GraphNode>();
    node->id = QStringLiteral("lemmas_root_") + lemmas.root;
    node->data = lemmas.root;
    node->label = lemmas.root;
    node->type = QStringLiteral("root");
    node->hasChildren = !lemmas.nounLemmas.isEmpty() || !lemmas.verbLemmas.isEmpty();
    // The lemma nodes go out with the root below, so no expandNode call is needed to show them.
    node->isExpanded = true;
    node->metadata = QVariantMap{{QStringLiteral("nounCount"), qint64(lemmas.nounLemmas.size())},
                                 {QStringLiteral("verbCount"), qint64(lemmas.verbLemmas.size())}};
    co_return node->copyWith(lemmaNodes(lemmas));
}

QCoro::Task<QList<GraphNodePtr>> LemmaGraphProvider::expandNode(GraphNodePtr node) {
    if (!lemmas_ || !node) co_return QList<GraphNodePtr>();
    if (node->type == QLatin1String("root")) co_return lemmaNodes(*lemmas_);
    if (node->type == QLatin1String("noun") || node->type == QLatin1String("verb"))
        co_return conjugationNodes(*lemmas_, *node);
    co_return QList<GraphNodePtr>();
}

QList<GraphNodePtr> LemmaGraphProvider::lemmaNodes(const Lemmas& lemmas) const {
    QList<GraphNodePtr> out;
    const auto add = [&](const QStringList& list, const LemmaConjugations& map, const QString& kind) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QStringList* forms = conjugationsOf(map, list[i]);
            auto node = std::make_shared<GraphNode>();
            // The kind separates nouns from verbs and the index separates repeated lemmas: the
            // second noun of root R is lemmas_noun_R_1.
            node->id = QStringLiteral("lemmas_%1_%2_%3").arg(kind, lemmas.root).arg(i);
            node->data = list[i];
            node->label = list[i];
            node->type = kind;
            // A lemma without an entry in the map and one with an empty list are both leaves, with
            // a count of 0.
            node->hasChildren = forms && !forms->isEmpty();
            node->metadata = QVariantMap{{QStringLiteral("conjugationCount"), qint64(forms ? forms->size() : 0)}};
            out << node;
        }
    };
    add(lemmas.nounLemmas, lemmas.nounLemmasConjugations, QStringLiteral("noun"));
    add(lemmas.verbLemmas, lemmas.verbLemmasConjugations, QStringLiteral("verb"));
    return out;
}

QList<GraphNodePtr> LemmaGraphProvider::conjugationNodes(const Lemmas& lemmas, const GraphNode& parent) const {
    QList<GraphNodePtr> out;
    const QString* lemma = parent.payload<QString>();
    if (!lemma) return out;
    // The parent's type picks the map, as the same text may be listed both as a noun and as a
    // verb.
    const LemmaConjugations& map =
        parent.type == QLatin1String("verb") ? lemmas.verbLemmasConjugations : lemmas.nounLemmasConjugations;
    const QStringList* forms = conjugationsOf(map, *lemma);
    if (!forms) return out;
    for (const QString& form : *forms) {
        auto node = std::make_shared<GraphNode>();
        node->id = QStringLiteral("lemmas_conjugation_") + *lemma + QStringLiteral("_") + form;
        node->data = form;
        node->label = form;
        // expandNode has no branch for this type, so the forms end the graph.
        node->type = QStringLiteral("conjugation");
        out << node;
    }
    return out;
}

}  // namespace app
