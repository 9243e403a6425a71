/*
 * Builds a graph of categories, subcategories and roots from the map service's taxonomy call, with
 * one variant per object. The searched root plays no part: the first node is a fixed entry without
 * a label, and each expandNode call asks for what lies below the opened node. The names needed for
 * the next request travel in the nodes' metadata, and the level named in each answer becomes the
 * type of the new nodes.
 */
#include "app/presentation/map/graph_providers/taxonomy_graph_provider.h"

#include "app/data/services/map.service.h"
#include "app/infrastructure/theme/app_theme.h"

namespace app {

QString TaxonomyGraphProvider::displayName() const {
    return isGpt() ? QStringLiteral("البنية المفهومية") : QStringLiteral("البنية المفهومية الشعاعية");
}

QString TaxonomyGraphProvider::description() const {
    if (isGpt())
        return QStringLiteral(
            "تستخرج خريطة البنية المفهومية التصنيفات الدلالية عبر استخدام GPT لتصنيف كل جذر ضمن قوائم تصنيفية عربية محددة مسبقًا.\n"
            "يعتمد النظام في ذلك على الكلمات التمثيلية المستخرجة من خط أنابيب WordNet، ثم يمرّرها إلى GPT مع قائمة من 25 فئة دلالية (مثل: الوجود والكينونة، الزمان، المكان…) وفئاتها الفرعية.\n"
            "يُحلّل GPT المعنى الدلالي للجذر ويُرجع استجابة بصيغة JSON تتضمن الفئة الأنسب والفئة الفرعية (إن وُجدت)، مما يولّد تصنيفًا هرميًّا للجذور.\n");
    return QStringLiteral(
        "تستخرج هذه الخريطة التصنيفات الدلالية اعتمادًا على التشابه الشعاعي بدلًا من GPT.\n"
        "يبدأ النظام بتمثيل (embedding) وصف كل فئة وكل فئة فرعية باستخدام نموذج تمثيل عربي، ثم يُمثّل الكلمات التمثيلية لكل جذر.\n"
        "بعد ذلك يُحتسَب تشابه Cosine Similarity بين متجهات الجذور ومتجهات الفئات، ويُختار:\n"
        "- الفئة الأعلى تشابهًا،\n"
        "- ثم أفضل فئة فرعية ضمنها إن وُجدت.\n"
        "وتنتج في النهاية بنية تصنيفية هرمية مماثلة لنسخة GPT، ولكن مبنية على التشابه الشعاعي المحسوب بدل الذكاء اللغوي للنموذج.\n");
}

GraphNodeStyles TaxonomyGraphProvider::getNodeStyles() const {
    GraphNodeStyle roots = GraphNodeStyle::defaultStyle();
    roots.size = 12;
    // The first node's type, "root", has no entry here, so getNodeStyle gives it the default style
    // at size 16, against 12 for "roots".
    return {{QStringLiteral("category"), {QColor(0xFF9C27B0), 16, QStringLiteral("الفئة")}},
            {QStringLiteral("subcategory"), {QColor(0xFFFF9800), 14, QStringLiteral("الفئة الفرعية")}},
            {QStringLiteral("roots"), roots}};
}

// Asks the service nothing, so a failure or an empty taxonomy shows only once this node is opened.
QCoro::Task<GraphNodePtr> TaxonomyGraphProvider::getRootNode(QString) {
    auto node = std::make_shared<GraphNode>();
    node->id = QStringLiteral("taxonomy_") + variant_ + QStringLiteral("_root");
    node->data = TaxonomyResponse{QStringLiteral("root"), {}};
    node->type = QStringLiteral("root");
    node->hasChildren = true;
    co_return node;
}

QCoro::Task<QList<GraphNodePtr>> TaxonomyGraphProvider::expandNode(GraphNodePtr parent) {
    QList<GraphNodePtr> out;
    if (!parent) co_return out;
    const QVariant categoryValue = parent->meta(QStringLiteral("category"));
    const QVariant subcategoryValue = parent->meta(QStringLiteral("subcategory"));
    // An absent key becomes nullopt rather than an empty string, so the request can tell "no
    // filter" from an empty name.
    const std::optional<QString> category =
        categoryValue.isValid() ? std::optional<QString>(categoryValue.toString()) : std::nullopt;
    const std::optional<QString> subcategory =
        subcategoryValue.isValid() ? std::optional<QString>(subcategoryValue.toString()) : std::nullopt;
    const QString type = parent->type;
    std::optional<QString> askCategory, askSubcategory;
    // The first node asks with no filter, a category with its own name, a subcategory with both
    // names. Other types, "roots" among them, have nothing below them.
    if (type == QLatin1String("root")) {
    } else if (type == QLatin1String("category")) {
        askCategory = category;
    } else if (type == QLatin1String("subcategory")) {
        askCategory = category;
        askSubcategory = subcategory;
    } else {
        co_return out;
    }
    const QString parentId = parent->id, parentLabel = parent->label;
    auto asking = service_->getTaxonomy(variant_, askCategory, askSubcategory);
    const Result<TaxonomyResponse> result = co_await std::move(asking);
    if (!result) {
        showFailure(result.error());
        co_return out;
    }
    const QString level = result->level;
    for (const QString& item : result->items) {
        auto node = std::make_shared<GraphNode>();
        node->id = parentId + QStringLiteral("_") + level + QStringLiteral("_") + item;
        // Each child carries the whole answer, siblings included; its own item is in the label.
        node->data = *result;
        node->label = item;
        node->type = level;
        // The level comes from the answer, not from the parent's type, so roots directly under a
        // category are handled too and become leaves.
        node->hasChildren = level != QLatin1String("roots");
        if (level == QLatin1String("category")) {
            node->metadata = QVariantMap{{QStringLiteral("category"), item}};
        } else if (level == QLatin1String("subcategory")) {
            // Opening a subcategory needs both names, so the category is handed down. Y under
            // category X gets subcategory Y and category X, and opening it asks for the pair X, Y.
            const std::optional<QString> own = type == QLatin1String("category") ? std::optional<QString>(parentLabel) : category;
            QVariantMap meta{{QStringLiteral("subcategory"), item}};
            if (own) meta.insert(QStringLiteral("category"), *own);
            node->metadata = meta;
        }
        out << node;
    }
    co_return out;
}

}  // namespace app
