/*
 * Turns a graph node into the plain values its details show, and picks a font able to draw its
 * label. MapNodeFacts::of collects everything in one pass: style and type name from the
 * controller, names through mapNodeLabel, counts through statsOf, and the root through ownRoot,
 * asked first of the node and then of the graph's root node. The result is a copy that holds no
 * pointer to the node, so a later change such as expanding it needs a new call. Font coverage is
 * the one thing remembered between calls.
 */
#include "app/presentation/map/map_node_facts.h"

#include "app/presentation/map/controllers/generic_graph.controller.h"
#include "app/presentation/map/graph_providers/graph_data_provider.h"
#include "app/presentation/shared/ayah_spans.h"

#include <QFontDatabase>
#include <QHash>
#include <QRawFont>

namespace app {

namespace {
// The naskh face that holds the whole Arabic block, marks included.
const char* kMarksFamily = "Kitab";

// Whether the face behind the font draws every character of the text; asked once per face.
bool faceCovers(const QFont& font, const QString& text) {
    // Shared by all calls and never emptied; it grows by one entry for each different font key,
    // and the key covers size and weight as well as family.
    static QHash<QString, QRawFont> faces;
    const QString key = font.key();
    auto it = faces.find(key);
    if (it == faces.end()) it = faces.insert(key, QRawFont::fromFont(font, QFontDatabase::Arabic));
    // Without a usable raw font nothing can be tested, so the text counts as covered and the
    // caller keeps its base font.
    if (!it->isValid()) return true;
    // Goes by whole code points, so a character beyond U+FFFF is not tested as two surrogates.
    // Spaces, control characters and format characters such as the joiner U+200D are passed over:
    // a face lacking them is no reason to change it.
    for (const char32_t c : text.toUcs4())
        if (c > 0x20 && QChar::category(c) != QChar::Other_Format && !it->supportsCharacter(c)) return false;
    return true;
}
}  // namespace

QString mapNodeLabel(const QString& text) {
    QString out = text;
    out.remove(QChar(0x06E2));
    out.replace(QChar(0x06E6), QChar(0x064A));
    return out;
}

QFont mapLabelFont(const QFont& base, const QString& label) {
    if (faceCovers(base, label)) return base;
    ensureAyahFontsLoaded();
    QFont marks = base;
    marks.setFamilies({QString::fromLatin1(kMarksFamily)});
    return marks;
}

// The payload decides before the node type: a SimilarRoot or CooccurrenceRoot whose root is blank
// gives nothing, even if the node has a label.
std::optional<QString> MapNodeFacts::ownRoot(const GraphNode& node) {
    QString text;
    if (const auto* s = node.payload<SimilarRoot>()) text = s->root;
    else if (const auto* c = node.payload<CooccurrenceRoot>()) text = c->root;
    else if (node.type == QLatin1String("root") || node.type == QLatin1String("roots")) text = node.label;
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

QList<MapNodeFacts::Stat> MapNodeFacts::statsOf(const GraphNode& node) {
    QList<Stat> out;
    // Accepts only values stored as integers. A missing key, a string or a double gives nothing,
    // so its row is left out instead of showing a converted number or a false 0.
    const auto integer = [&](const char* key) -> std::optional<qint64> {
        const QVariant v = node.meta(QString::fromLatin1(key));
        if (!v.isValid()) return std::nullopt;
        const int type = v.typeId();
        if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
            type == QMetaType::ULongLong)
            return v.toLongLong();
        return std::nullopt;
    };
    // Noun and verb counts are listed even at 0, conjugations only above 0; the shared ayah count
    // appears whenever it is set.
    if (auto n = integer("nounCount")) out << Stat{QStringLiteral("الأسماء"), *n};
    if (auto n = integer("verbCount")) out << Stat{QStringLiteral("الأفعال"), *n};
    if (auto n = integer("conjugationCount"); n && *n > 0) out << Stat{QStringLiteral("التصريفات"), *n};
    if (const auto* c = node.payload<CooccurrenceRoot>(); c && c->coAyahs) out << Stat{QStringLiteral("آيات مشتركة"), *c->coAyahs};
    return out;
}

MapNodeFacts MapNodeFacts::of(const GenericGraphController& controller, const GraphNodePtr& node) {
    MapNodeFacts f;
    if (!node) return f;
    const GraphNodeStyle style = controller.getNodeStyle(node->type);
    f.title = mapNodeLabel(node->label);
    f.color = style.color;
    f.relationType = controller.provider().displayName();
    f.typeLabel = style.label;
    if (const GraphNodePtr parent = controller.parentOf(node)) {
        // Cleaned before the blank test, because a label made only of U+06E2 becomes empty here
        // and must leave parentLabel unset.
        const QString label = mapNodeLabel(parent->label);
        if (!label.trimmed().isEmpty()) f.parentLabel = label;
    }
    f.subtitle = node->subtitle;
    f.stats = statsOf(*node);
    // isOwnRoot tells the two sources apart: true when the node itself names the root, false when
    // it is borrowed from the graph's root node. If that node names none either, root stays unset.
    const std::optional<QString> own = ownRoot(*node);
    f.isOwnRoot = own.has_value();
    if (own) {
        f.root = own;
    } else if (const GraphNodePtr first = controller.rootNode.peek()) {
        f.root = ownRoot(*first);
    }
    f.canToggle = node->hasChildren;
    f.isExpanded = node->isExpanded;
    return f;
}

}  // namespace app
