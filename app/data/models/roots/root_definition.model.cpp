/*
 * Picks the definition of a root to show first, builds the fixed semantic-field entry and makes
 * display names for sources. preferredRootDefinition repeats one search under successive
 * conditions and returns the first hit. semanticFieldDefinition gives its source the category that
 * isTavrelProduced tests for, so displayName marks that source as well.
 */
#include "app/data/models/roots/root_definition.model.h"

namespace app {

namespace {
// A definition made up of blanks counts as having no text.
bool hasText(const RootDefinitionModel& d) { return !d.def.trimmed().isEmpty(); }
}  // namespace

std::optional<RootDefinitionModel> preferredRootDefinition(const QList<RootDefinitionModel>& definitions,
                                                           const std::optional<QString>& preferredSlug) {
    // The text test applies under every condition, so a matching source with an empty definition
    // is passed over and the search goes on. Among several matches, the first in the list wins.
    auto first = [&](auto pred) -> std::optional<RootDefinitionModel> {
        for (const auto& d : definitions)
            if (hasText(d) && pred(d)) return d;
        return std::nullopt;
    };
    // An empty slug means no preference; without this test it would be compared with the sources'
    // slugs like any other.
    if (preferredSlug && !preferredSlug->isEmpty())
        if (auto d = first([&](const RootDefinitionModel& x) { return x.source.slug == *preferredSlug; })) return d;
    if (auto d = first([](const RootDefinitionModel& x) { return x.source.slug == QLatin1String(kComprehensiveMeaningSlug); }))
        return d;
    // Finds the same kind of source by its name when its slug is a different one.
    if (auto d = first([](const RootDefinitionModel& x) { return x.source.name.trimmed() == QStringLiteral("المعنى الجامع للجذور"); }))
        return d;
    return first([](const RootDefinitionModel&) { return true; });
}

RootDefinitionModel semanticFieldDefinition(const QString& root) {
    DefinitionSource source;
    // The source and the definition returned below both carry the id -1.
    source.id = -1;
    source.name = QStringLiteral("المجال الدلالي للجذور");
    source.slug = QString::fromLatin1(kSemanticFieldSlug);
    source.category = QString::fromUtf8(kTavrelProducedCategory);
    source.order = 5;
    source.info = QStringLiteral("المجال الدلالي للجذور: ") + QStringLiteral("\n\n") +
                  QStringLiteral("ينطلق من النظائر والمرادفات بوصفها ألفاظًا متقاربة لا متطابقة، إذ لا ترادفَ تامًّا في القرآن، "
                                 "فلكل اختيارٍ لفظيٍّ معنى مقصود محكم وسياق خاص، ثم تُستكمل الدائرة بذكر الأضداد وبيان الفروق "
                                 "الدلالية التي تميّز الجذر عن غيره.") +
                  QStringLiteral("\n");
    return RootDefinitionModel{-1, root, QStringLiteral("المرادفات"), source};
}

bool DefinitionSourceDisplay::isTavrelProduced(const DefinitionSource& source) {
    // A missing category is compared as an empty text and so gives false. Blanks around the
    // category are ignored, but the rest must match exactly.
    return source.category.value_or(QString()).trimmed() == QString::fromUtf8(kTavrelProducedCategory);
}

QString DefinitionSourceDisplay::displayName(const DefinitionSource& source) {
    const QString name = source.name.trimmed();
    return isTavrelProduced(source) ? name + QStringLiteral(" (خاص)") : name;
}

}  // namespace app
