#pragma once
// What a deep link opens: one small value per feature, with the values its screen needs.

#include "app/data/models/learning_group_ref.model.h"
#include "app/data/models/offline/root_search_result.model.h"

#include <QString>

#include <memory>
#include <optional>

namespace app {

enum class PracticeSection { quiz, flashcards, review };

// The sections of the tools tab, in the tab's order.
enum class ToolsSection { progress, learning, muslimTools, challenges };
QString toolsSectionSlug(ToolsSection section);
// The first section whose slug equals the text exactly, or none.
std::optional<ToolsSection> toolsSectionFromSlug(const QString& slug);

struct DeepLinkTarget {
    virtual ~DeepLinkTarget() = default;
};
using DeepLinkTargetPtr = std::shared_ptr<const DeepLinkTarget>;

struct RootsHomeLink final : DeepLinkTarget {};
struct RootDetailsLink final : DeepLinkTarget {
    std::optional<qint64> rootId;  // set for a root given by its number
    QString rootText;              // set otherwise
    WordCategory category = WordCategory::root;
};
struct QuranLink final : DeepLinkTarget {
    std::optional<int> page;
    std::optional<QString> ayah;      // a verse key
    std::optional<int> colouringTab;  // 0 occurrences, 1 roots, 2 groups
};
struct MapLink final : DeepLinkTarget {
    std::optional<QString> id;
    std::optional<QString> type;
};
struct LearningPathLink final : DeepLinkTarget {};
struct PlanLearningLink final : DeepLinkTarget {};
struct DifferenceLink final : DeepLinkTarget {
    DifferenceType type = DifferenceType::diff;
};
struct RootIndexLink final : DeepLinkTarget {
    QString name;
    std::optional<QString> type;
    std::optional<QString> topic;
};
struct GamesLink final : DeepLinkTarget {
    std::optional<QString> gameId;
};
struct LeaderboardLink final : DeepLinkTarget {
    std::optional<QString> gameId;
};
struct NotesLink final : DeepLinkTarget {
    bool rootsTab = false;  // else the Quran tab
};
struct AdvancedSearchLink final : DeepLinkTarget {};
struct StatisticsLink final : DeepLinkTarget {};
struct HeatmapLink final : DeepLinkTarget {};
struct PrayerLink final : DeepLinkTarget {};
struct HarvestLink final : DeepLinkTarget {};
struct QuickLearningLink final : DeepLinkTarget {};
struct ProfileLink final : DeepLinkTarget {};
struct MembershipLink final : DeepLinkTarget {};
struct SettingsLink final : DeepLinkTarget {};
struct NotificationPreferencesLink final : DeepLinkTarget {};
struct GroupsLink final : DeepLinkTarget {};
struct GroupLink final : DeepLinkTarget {
    qint64 groupId = 0;
};
struct AdhkarLink final : DeepLinkTarget {
    std::optional<QString> theme;
    std::optional<QString> category;
    std::optional<int> item;  // from 1
};
struct ToolsSectionLink final : DeepLinkTarget {
    std::optional<ToolsSection> section;
};
struct PracticeLink final : DeepLinkTarget {
    std::optional<PracticeSection> section;
};

}  // namespace app
