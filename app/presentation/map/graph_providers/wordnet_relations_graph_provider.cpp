/*
 * Builds a tree of three levels below a root out of a single answer from the service. getRootNode
 * asks for the meanings, keeps them and returns the first node. expandNode makes no request of its
 * own: it reads from the parent's type which level comes next, and takes the children from the
 * kept meanings or from the parent's payload. The kept meanings are those of the last successful
 * load, so a root can be opened only after getRootNode has succeeded.
 */
#include "app/presentation/map/graph_providers/wordnet_relations_graph_provider.h"

#include "app/data/services/map.service.h"

namespace app {

QString WordnetRelationsGraphProvider::description() const {
    return QStringLiteral(
        "تُبنى شبكة العلاقات المعجمية في Tavrel عبر تشكيل وحدات دلالية Synsets لكل جذر، اعتمادًا على مجموعة من الكلمات التمثيلية "
        "التي تلخّص معناه الأساسي. بعد ذلك تُربط هذه الوحدات بعلاقات تقنية محددة مثل: علاقة العموم Hypernymy، والخصوص Hyponymy، "
        "والتضاد Antonymy، وعلاقة الجزء والكل Meronymy/Holonymy. ومع تنظيم هذه الروابط داخل بنية شبكية، تتكوّن خريطة تُظهر مواقع "
        "الجذور داخل الحقل الدلالي، وتسمح بتحليل الترابطات بين المعاني. هذا الإسلوب مستوحى من منهجية جامعة برينستون Princeton "
        "University Computational Lexical Database\n");
}

GraphNodeStyles WordnetRelationsGraphProvider::getNodeStyles() const {
    return {{QStringLiteral("root"), GraphNodeStyle::defaultStyle()},
            {QStringLiteral("meaning"), {QColor(0xFF9C27B0), 12, QStringLiteral("الكلمة")}},
            {QStringLiteral("related-word"), {QColor(0xFFFF9800), 12, QStringLiteral("نوع الارتباط")}},
            {QStringLiteral("_"), {QColor(0xFFFFC107), 12, QStringLiteral("الكلمة المرتبطة")}}};
}

QCoro::Task<GraphNodePtr> WordnetRelationsGraphProvider::getRootNode(QString root) {
    auto asking = service_->getWordnetRelationsForRoot(root);
    const Result<QList<WordnetRelations>> result = co_await std::move(asking);
    if (!result) {
        // The meanings of an earlier success stay.
        showRootFailure(result.error());
        co_return GraphNodePtr();
    }
    meanings_ = *result;
    auto node = std::make_shared<GraphNode>();
    node->id = QStringLiteral("wordnet_") + root;
    // The relations stay empty here because the root's children come from meanings_, not from its
    // payload.
    node->data = WordnetRelations{root, {}};
    node->label = root;
    node->type = QStringLiteral("root");
    // A root without meanings still gets its node, but one that cannot be opened.
    node->hasChildren = !result->isEmpty();
    node->metadata = QVariantMap{{QStringLiteral("mass"), 1.0}};
    co_return node;
}

GraphNodePtr WordnetRelationsGraphProvider::child(const GraphNode& parent, const QString& key, GraphPayload data,
                                                  const QString& label, const QString& type, bool hasChildren) const {
    auto node = std::make_shared<GraphNode>();
    // The id is the path from the root, so the meaning M of the root R is wordnet_R_M, and the
    // same word under two relation types gets two different ids.
    node->id = parent.id + QStringLiteral("_") + key;
    node->data = std::move(data);
    node->label = label;
    node->type = type;
    node->hasChildren = hasChildren;
    node->metadata = QVariantMap{{QStringLiteral("mass"), randomMass()}};
    return node;
}

QCoro::Task<QList<GraphNodePtr>> WordnetRelationsGraphProvider::expandNode(GraphNodePtr parent) {
    QList<GraphNodePtr> out;
    if (!meanings_ || !parent) co_return out;
    const WordnetRelations* own = parent->payload<WordnetRelations>();
    // The root is handled before the payload is needed, since it reads meanings_ alone.
    if (parent->type == QLatin1String("root")) {
        for (const WordnetRelations& m : *meanings_)
            out << child(*parent, m.meaning, m, m.meaning, QStringLiteral("meaning"), !m.relations.isEmpty());
        co_return out;
    }
    if (!own) co_return out;
    if (parent->type == QLatin1String("meaning")) {
        // The child carries the whole meaning and takes the relation type as its node type, which
        // is how the last step below finds its words again.
        for (const WordnetRelation& r : own->relations)
            out << child(*parent, r.relationType, *own, r.relationType, r.relationType, !r.relatedWords.isEmpty());
        co_return out;
    }
    // A relation node: the words of the first relation of its type.
    for (const WordnetRelation& r : own->relations) {
        if (r.relationType != parent->type) continue;
        for (const QString& word : r.relatedWords)
            out << child(*parent, word, *own, word, QStringLiteral("related-word"), false);
        break;
    }
    // A type that names no relation of this meaning ends here with an empty list.
    co_return out;
}

}  // namespace app
