#pragma once
// Choosing and naming definition sources: the definition to show first, a source's display
// name, and the built-in semantic-field source placed after the maker's own source.

#include "app/data/models/offline/offline_records.model.h"

#include <QList>
#include <QString>

#include <optional>

namespace app {

inline constexpr const char* kTavrelSourceSlug = "tavrel";
inline constexpr const char* kSemanticFieldSlug = "synonyms";
inline constexpr const char* kComprehensiveMeaningSlug = "comprehensive-meaning";
inline constexpr const char* kTavrelProducedCategory = "إنتاج منصة Tavrel";

// The preferred slug's definition with text, else comprehensive-meaning's, else the first with
// text; none when no definition has text.
std::optional<RootDefinitionModel> preferredRootDefinition(const QList<RootDefinitionModel>& definitions,
                                                           const std::optional<QString>& preferredSlug);

// The semantic field of `root`: not a text but a view of the root's near synonyms and opposites.
RootDefinitionModel semanticFieldDefinition(const QString& root);

namespace DefinitionSourceDisplay {
bool isTavrelProduced(const DefinitionSource& source);
// The trimmed name, with " (خاص)" for the maker's own sources.
QString displayName(const DefinitionSource& source);
}  // namespace DefinitionSourceDisplay

}  // namespace app
