/*
 * Checks that links, given as text or as already parsed URLs, lead to the right navigation target.
 * Each target is turned into a short text that names its kind and values, so one table of link and
 * expected text covers accepted, rejected and partly usable links. A null target means the link
 * was refused. A separate test takes the tools sections to their slugs and back.
 */
#include "app/infrastructure/deep_links/deep_link_router.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// The quotes keep a present but empty string, '', apart from an absent one, a plain dash. That
// matters for links such as "/quran/3?ayah=", where the empty parameter must come out as absent.
QString opt(const std::optional<QString>& v) { return v ? QStringLiteral("'") + *v + QStringLiteral("'") : QStringLiteral("-"); }
// Absent numbers become a dash, so they differ from a real 0: "color=" must give tab=0, while
// "item=0" must give no item at all.
template <typename T>
QString num(const std::optional<T>& v) { return v ? QString::number(*v) : QStringLiteral("-"); }

QString category(WordCategory c) {
    switch (c) {
        case WordCategory::root: return QStringLiteral("root");
        case WordCategory::name: return QStringLiteral("name");
        case WordCategory::harf: return QStringLiteral("harf");
    }
    // Reached only by a value outside the enumerators above; the empty text then makes the row
    // fail.
    return {};
}

// A short text for each target, so that a table row states every value it expects.
QString describe(const DeepLinkTargetPtr& t) {
    // Only borrowed for the casts below; the caller's pointer keeps the target alive.
    const DeepLinkTarget* p = t.get();
    if (!p) return QStringLiteral("null");
    if (dynamic_cast<const RootsHomeLink*>(p)) return QStringLiteral("RootsHome");
    if (auto* r = dynamic_cast<const RootDetailsLink*>(p)) {
        // An id takes precedence and the text is then not shown. The text form passes both values
        // in one arg call, which fills the places in a single pass, so a percent sequence inside
        // the root's text is not taken for a placeholder.
        return r->rootId ? QStringLiteral("Root id=%1 %2").arg(*r->rootId).arg(category(r->category))
                         : QStringLiteral("Root text='%1' %2").arg(r->rootText, category(r->category));
    }
    if (auto* q = dynamic_cast<const QuranLink*>(p)) return QStringLiteral("Quran page=%1 ayah=%2 tab=%3").arg(num(q->page), opt(q->ayah), num(q->colouringTab));
    if (auto* m = dynamic_cast<const MapLink*>(p)) return QStringLiteral("Map id=%1 type=%2").arg(opt(m->id), opt(m->type));
    if (dynamic_cast<const LearningPathLink*>(p)) return QStringLiteral("LearningPath");
    if (dynamic_cast<const PlanLearningLink*>(p)) return QStringLiteral("PlanLearning");
    if (auto* d = dynamic_cast<const DifferenceLink*>(p)) return QStringLiteral("Difference ") + differenceTypeName(d->type);
    if (auto* i = dynamic_cast<const RootIndexLink*>(p)) return QStringLiteral("RootIndex '%1' type=%2 topic=%3").arg(i->name, opt(i->type), opt(i->topic));
    if (auto* g = dynamic_cast<const GamesLink*>(p)) return QStringLiteral("Games ") + opt(g->gameId);
    if (auto* l = dynamic_cast<const LeaderboardLink*>(p)) return QStringLiteral("Leaderboard ") + opt(l->gameId);
    if (auto* n = dynamic_cast<const NotesLink*>(p)) return n->rootsTab ? QStringLiteral("Notes roots") : QStringLiteral("Notes quran");
    if (dynamic_cast<const AdvancedSearchLink*>(p)) return QStringLiteral("AdvancedSearch");
    if (dynamic_cast<const StatisticsLink*>(p)) return QStringLiteral("Statistics");
    if (dynamic_cast<const HeatmapLink*>(p)) return QStringLiteral("Heatmap");
    if (dynamic_cast<const GroupsLink*>(p)) return QStringLiteral("Groups");
    if (auto* g = dynamic_cast<const GroupLink*>(p)) return QStringLiteral("Group %1").arg(g->groupId);
    if (auto* a = dynamic_cast<const AdhkarLink*>(p)) return QStringLiteral("Adhkar %1 %2 item=%3").arg(opt(a->theme), opt(a->category), num(a->item));
    if (dynamic_cast<const PrayerLink*>(p)) return QStringLiteral("Prayer");
    if (dynamic_cast<const HarvestLink*>(p)) return QStringLiteral("Harvest");
    // A dash stands for the tools screen without a chosen section, which is also what an unknown
    // slug such as "Challenges" must give.
    if (auto* s = dynamic_cast<const ToolsSectionLink*>(p)) return QStringLiteral("Tools ") + (s->section ? toolsSectionSlug(*s->section) : QStringLiteral("-"));
    // Prints the enumerator's number, or -1 for none. The rows expect quiz, flashcards and review
    // as 0, 1 and 2, so reordering that enum breaks them.
    if (auto* s = dynamic_cast<const PracticeLink*>(p)) return QStringLiteral("Practice %1").arg(s->section ? int(*s->section) : -1);
    if (dynamic_cast<const QuickLearningLink*>(p)) return QStringLiteral("QuickLearning");
    if (dynamic_cast<const ProfileLink*>(p)) return QStringLiteral("Profile");
    if (dynamic_cast<const MembershipLink*>(p)) return QStringLiteral("Membership");
    if (dynamic_cast<const NotificationPreferencesLink*>(p)) return QStringLiteral("NotificationPreferences");
    if (dynamic_cast<const SettingsLink*>(p)) return QStringLiteral("Settings");
    // No row expects this text, so a link leading to a target type without a branch above fails
    // its row instead of passing unnoticed.
    return QStringLiteral("unknown target");
}

struct Case {
    // SITE in a link stands for the app's own host and is filled in when the row is run.
    const char* link;
    const char* expected;
};

TEST(DeepLinkRouter, EveryFormAndEdgeCase) {
    const QString site = DeepLinkRouter::siteHost();
    // With an empty host the SITE rows would no longer test a host at all, so the test stops here.
    ASSERT_FALSE(site.isEmpty());
    const Case cases[] = {
        // Acceptance.
        {"tavrel://roots", "RootsHome"},
        {"TAVREL://Roots", "RootsHome"},
        {"https://SITE/roots", "RootsHome"},
        {"http://www.SITE/roots", "RootsHome"},
        {"tavrel://SITE/roots", "RootsHome"},
        {"tavrel:///roots", "RootsHome"},
        {"/roots", "RootsHome"},
        {"roots/", "RootsHome"},
        {"https://other.example/roots", "null"},
        {"https://www.other.example/roots", "null"},
        {"https://evil.SITE/roots", "null"},
        {"https://SITE.evil.example/roots", "null"},
        {"ftp://SITE/roots", "null"},
        {"mailto:roots", "null"},
        {"//SITE/roots", "null"},
        {"https://SITE/", "null"},
        {"tavrel://", "null"},
        {"", "null"},
        {"/%zz", "null"},
        {"/nowhere", "null"},
        {"/Roots", "null"},
        // Roots and cards.
        {"tavrel://roots/12", "Root id=12 root"},
        {"https://SITE/roots/12?type=name", "Root text='12' name"},
        {"/roots/-3", "Root id=-3 root"},
        {"/roots/+4/extra", "Root id=4 root"},
        {"/roots/%D9%83%D8%AA%D8%A8", "Root text='كتب' root"},
        {"/roots/%D9%85%D9%88%D8%B3%D9%89?type=name", "Root text='موسى' name"},
        {"/roots/%D8%A8?type=harf", "Root text='ب' harf"},
        {"/roots/7?type=other", "Root id=7 root"},
        {"/roots/1x", "Root text='1x' root"},
        {"/roots/99999999999999999999", "Root text='99999999999999999999' root"},
        {"/roots/a%2Fb", "Root text='a/b' root"},
        {"/card", "RootsHome"},
        {"/card/12?type=name", "Root id=12 root"},
        {"tavrel://card/%D9%83%D8%AA%D8%A8?type=harf", "Root text='كتب' root"},
        // Quran.
        {"/quran/50", "Quran page=50 ayah=- tab=-"},
        {"/quran/abc?color=roots", "Quran page=- ayah=- tab=1"},
        {"/quran?ayah=2:255&color=occurrences", "Quran page=- ayah='2:255' tab=0"},
        {"/quran/3?ayah=&color=", "Quran page=3 ayah=- tab=0"},
        {"/quran/3?color=groups&utm_source=x", "Quran page=3 ayah=- tab=2"},
        {"/quran/3?color=Roots", "Quran page=3 ayah=- tab=-"},
        // Map.
        {"/map", "Map id=- type=-"},
        {"/map/%D9%83%D8%AA%D8%A8?type=topics", "Map id='كتب' type='topics'"},
        {"/map/x?type=", "Map id='x' type=-"},
        // Learning.
        {"/learning-path", "LearningPath"},
        {"/learn", "PlanLearning"},
        {"tavrel://learning-journey/", "PlanLearning"},
        // Difference.
        {"/difference/takleb", "Difference takleb"},
        {"/difference/tanawuAin", "Difference tanawuAin"},
        {"/difference/Takleb", "null"},
        {"/difference", "null"},
        // Root index.
        {"/root-index", "null"},
        {"/root-index/animals?type=quran&topic=", "RootIndex 'animals' type='quran' topic=-"},
        {"/root-index/animals?topic=birds", "RootIndex 'animals' type=- topic='birds'"},
        // Games, notes, groups.
        {"/games", "Games -"},
        {"/games/word-chain", "Games 'word-chain'"},
        {"/leaderboard", "Leaderboard -"},
        {"/leaderboard/quiz", "Leaderboard 'quiz'"},
        {"/notes", "Notes quran"},
        {"/notes/roots", "Notes roots"},
        {"/notes/quran", "Notes quran"},
        {"/groups", "Groups"},
        {"/groups/x", "Groups"},
        {"/groups/7", "Group 7"},
        // Adhkar.
        {"/adhkar", "Adhkar - - item=-"},
        {"/adhkar/daily?item=0", "Adhkar 'daily' - item=-"},
        {"/adhkar/daily/morning?item=3", "Adhkar 'daily' 'morning' item=3"},
        {"/adhkar/daily/morning?item=x", "Adhkar 'daily' 'morning' item=-"},
        // Tools, practice and the plain screens.
        {"/tools", "Tools -"},
        {"/tools/challenges", "Tools challenges"},
        {"/tools/muslim-tools", "Tools muslim-tools"},
        {"/tools/Challenges", "Tools -"},
        {"/practice", "Practice -1"},
        {"/practice/quiz", "Practice 0"},
        {"/practice/flashcards", "Practice 1"},
        {"/practice/review", "Practice 2"},
        {"/practice/other", "Practice -1"},
        {"/advanced-search", "AdvancedSearch"},
        {"/statistics", "Statistics"},
        {"/heatmap", "Heatmap"},
        {"/prayer", "Prayer"},
        {"/harvest", "Harvest"},
        {"/quick-learning", "QuickLearning"},
        {"/profile", "Profile"},
        {"/membership", "Membership"},
        {"/settings", "Settings"},
        {"/settings/notifications", "NotificationPreferences"},
        {"/settings/other", "Settings"},
    };
    for (const Case& c : cases) {
        const QString link = QString::fromUtf8(c.link).replace(QStringLiteral("SITE"), site);
        EXPECT_EQ(describe(DeepLinkRouter::parse(link)), QString::fromUtf8(c.expected)) << c.link;
        // An already parsed link gives the same answer (tolerant parsing aside).
        if (QUrl(link, QUrl::StrictMode).isValid()) {
            // Rows that strict parsing finds invalid, such as the empty link or the broken escape
            // in "/%zz", are checked through the text overload only.
            EXPECT_EQ(describe(DeepLinkRouter::parse(QUrl(link, QUrl::StrictMode))), QString::fromUtf8(c.expected)) << c.link;
        }
    }
}

TEST(DeepLinkRouter, ToolsSlugsAreDistinctAndMapBack) {
    // The sections are listed by hand, so a new one is covered only once it is added here.
    for (ToolsSection s : {ToolsSection::progress, ToolsSection::learning, ToolsSection::muslimTools, ToolsSection::challenges}) {
        // If two sections shared a slug, the lookup could return only one of them and the other
        // would fail this comparison.
        EXPECT_EQ(toolsSectionFromSlug(toolsSectionSlug(s)), s);
    }
    // A null slug gives no section rather than a default one.
    EXPECT_EQ(toolsSectionFromSlug(QString()), std::nullopt);
}

}  // namespace
