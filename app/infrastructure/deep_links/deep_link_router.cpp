/*
 * Turns a link into a value naming the screen it opens, or null when the link is not taken. Text
 * goes through a strict QUrl parse, then the scheme and host decide whether the link is accepted,
 * and what remains becomes a list of decoded segments. The first segment picks the target type;
 * later segments and the query fill in its fields. An optional part that cannot be read is usually
 * left unset and the link still opens, while a missing or unknown essential part gives null.
 * Nothing is remembered between calls.
 */
#include "app/infrastructure/deep_links/deep_link_router.h"

#include <tavrel/build_settings.h>

#include <QRegularExpression>
#include <QStringList>
#include <QUrlQuery>

#include <array>
#include <limits>

namespace app {

namespace {

// Indexed by the numeric value of ToolsSection in both directions, so the order must follow the
// enum: muslimTools is 2 and gives "muslim-tools". A section added to the enum needs its slug
// here, or toolsSectionSlug reads past the end.
constexpr std::array<const char*, 4> kToolsSlugs{"progress", "learning", "muslim-tools", "challenges"};

// An optional sign and digits, within range; nothing else counts as a number.
std::optional<qint64> parseInteger(const QString& text) {
    // toLongLong alone would skip leading spaces and take " 12"; the pattern refuses it.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // A digit string too long for 64 bits passes the pattern but fails the conversion, so it gives
    // nothing.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<int> parseInt(const QString& text) {
    const auto v = parseInteger(text);
    // The range is checked before narrowing: 3000000000 fits qint64 but not int, and gives nothing
    // instead of a wrapped value.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return std::nullopt;
    return int(*v);
}

class Query {
public:
    explicit Query(const QUrl& url) : query_(url) {}
    std::optional<QString> value(const char* name) const {
        const QString key = QString::fromLatin1(name);
        // A key that is present without a value gives an empty string, not nullopt; the color key
        // below depends on that difference.
        if (!query_.hasQueryItem(key)) return std::nullopt;
        return query_.queryItemValue(key, QUrl::FullyDecoded);
    }
    // An empty value counts as absent.
    std::optional<QString> nonEmpty(const char* name) const {
        auto v = value(name);
        return v && !v->isEmpty() ? v : std::nullopt;
    }

private:
    QUrlQuery query_;
};

DeepLinkTargetPtr rootLink(const QString& argument, WordCategory category) {
    auto link = std::make_shared<RootDetailsLink>();
    link->category = category;
    // Only roots can be given by number: "12" sets rootId to 12, while the same "12" under the
    // name or harf category stays text. A number that overflows is also kept as text.
    if (category == WordCategory::root) link->rootId = parseInteger(argument);
    if (!link->rootId) link->rootText = argument;
    return link;
}

DeepLinkTargetPtr target(const QString& first, const QStringList& args, const Query& query) {
    // Reading past the last segment gives nullopt, so branches can ask for a position without
    // checking the count.
    const auto arg = [&](int i) -> std::optional<QString> {
        return i < args.size() ? std::optional<QString>(args[i]) : std::nullopt;
    };
    if (first == u"roots" || first == u"card") {
        if (args.isEmpty()) return std::make_shared<RootsHomeLink>();
        WordCategory category = WordCategory::root;
        // Only "roots" reads the type key; "card" is taken as a root whatever its query says, and
        // so is an unknown type.
        if (first == u"roots") {
            const QString type = query.value("type").value_or(QString());
            if (type == u"name") category = WordCategory::name;
            else if (type == u"harf") category = WordCategory::harf;
        }
        return rootLink(args[0], category);
    }
    if (first == u"quran") {
        auto link = std::make_shared<QuranLink>();
        if (auto a = arg(0)) link->page = parseInt(*a);
        link->ayah = query.nonEmpty("ayah");
        // "?color" with no value selects tab 0, while a missing key or an unknown word leaves the
        // tab unset.
        if (const auto color = query.value("color")) {
            if (color->isEmpty() || *color == u"occurrences") link->colouringTab = 0;
            else if (*color == u"roots") link->colouringTab = 1;
            else if (*color == u"groups") link->colouringTab = 2;
        }
        return link;
    }
    if (first == u"map") {
        auto link = std::make_shared<MapLink>();
        link->id = arg(0);
        link->type = query.nonEmpty("type");
        return link;
    }
    if (first == u"learning-path") return std::make_shared<LearningPathLink>();
    if (first == u"learn" || first == u"learning-journey") return std::make_shared<PlanLearningLink>();
    if (first == u"difference") {
        const auto type = differenceTypeFromName(arg(0).value_or(QString()));
        // An unknown type refuses the whole link; otherwise it would open as the struct's default,
        // diff.
        if (!type) return nullptr;
        auto link = std::make_shared<DifferenceLink>();
        link->type = *type;
        return link;
    }
    if (first == u"root-index") {
        if (args.isEmpty()) return nullptr;
        auto link = std::make_shared<RootIndexLink>();
        link->name = args[0];
        link->type = query.nonEmpty("type");
        link->topic = query.nonEmpty("topic");
        return link;
    }
    if (first == u"games") {
        auto link = std::make_shared<GamesLink>();
        link->gameId = arg(0);
        return link;
    }
    if (first == u"leaderboard") {
        auto link = std::make_shared<LeaderboardLink>();
        link->gameId = arg(0);
        return link;
    }
    if (first == u"notes") {
        auto link = std::make_shared<NotesLink>();
        // An empty optional never equals a string, so a plain "notes" link leaves rootsTab false.
        link->rootsTab = arg(0) == QStringLiteral("roots");
        return link;
    }
    if (first == u"advanced-search") return std::make_shared<AdvancedSearchLink>();
    if (first == u"statistics") return std::make_shared<StatisticsLink>();
    if (first == u"heatmap") return std::make_shared<HeatmapLink>();
    if (first == u"groups") {
        // "groups/15" opens group 15; "groups" and "groups/abc" both open the list.
        if (const auto id = parseInteger(arg(0).value_or(QString()))) {
            auto link = std::make_shared<GroupLink>();
            link->groupId = *id;
            return link;
        }
        return std::make_shared<GroupsLink>();
    }
    if (first == u"adhkar") {
        auto link = std::make_shared<AdhkarLink>();
        link->theme = arg(0);
        link->category = arg(1);
        if (const auto item = query.value("item")) {
            const auto n = parseInt(*item);
            // Items count from 1, so "item=0" leaves the item unset and the link still opens.
            if (n && *n >= 1) link->item = n;
        }
        return link;
    }
    if (first == u"prayer") return std::make_shared<PrayerLink>();
    if (first == u"harvest") return std::make_shared<HarvestLink>();
    if (first == u"tools") {
        auto link = std::make_shared<ToolsSectionLink>();
        if (auto a = arg(0)) link->section = toolsSectionFromSlug(*a);
        return link;
    }
    if (first == u"practice") {
        auto link = std::make_shared<PracticeLink>();
        const QString a = arg(0).value_or(QString());
        if (a == u"quiz") link->section = PracticeSection::quiz;
        else if (a == u"flashcards") link->section = PracticeSection::flashcards;
        else if (a == u"review") link->section = PracticeSection::review;
        return link;
    }
    if (first == u"quick-learning") return std::make_shared<QuickLearningLink>();
    if (first == u"profile") return std::make_shared<ProfileLink>();
    if (first == u"membership") return std::make_shared<MembershipLink>();
    if (first == u"settings") {
        if (arg(0) == QStringLiteral("notifications")) return std::make_shared<NotificationPreferencesLink>();
        return std::make_shared<SettingsLink>();
    }
    return nullptr;
}

}  // namespace

QString toolsSectionSlug(ToolsSection section) { return QString::fromLatin1(kToolsSlugs[size_t(section)]); }

std::optional<ToolsSection> toolsSectionFromSlug(const QString& slug) {
    for (size_t i = 0; i < kToolsSlugs.size(); ++i) {
        if (slug == QLatin1String(kToolsSlugs[i])) return ToolsSection(i);
    }
    return std::nullopt;
}

// Lower case, because parse compares it with a lowered host.
QString DeepLinkRouter::siteHost() { return QString::fromLatin1(tavrel::build::kMakerSite).toLower(); }

DeepLinkTargetPtr DeepLinkRouter::parse(const QString& link) {
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid()) return nullptr;
    return parse(url);
}

DeepLinkTargetPtr DeepLinkRouter::parse(const QUrl& link) {
    if (!link.isValid()) return nullptr;
    const QString scheme = link.scheme().toLower();
    const QString host = link.host().toLower();
    const QString site = siteHost();
    // Without the emptiness check, a link with no host would equal an empty site name and count as
    // the site's own.
    const bool isSite = !site.isEmpty() && (host == site || host == QStringLiteral("www.") + site);

    QStringList segments;
    if (scheme == QLatin1String(kAppScheme)) {
        if (!host.isEmpty() && !isSite) segments << host;
    } else if (scheme == u"https" || scheme == u"http") {
        if (!isSite) return nullptr;
    } else if (!scheme.isEmpty() || !host.isEmpty()) {
        // A bare path such as "/quran/5" has neither scheme nor host and passes on; a foreign
        // scheme, or a host without a scheme, is refused.
        return nullptr;
    }
    // Split before decoding, so that an escaped slash stays inside its segment.
    for (const QString& s : link.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        segments << QUrl::fromPercentEncoding(s.toUtf8());
    }
    if (segments.isEmpty()) return nullptr;

    // Taking the name off leaves the arguments counted from 0: for "quran/5" the page is args[0].
    const QString first = segments.takeFirst();
    return target(first, segments, Query(link));
}

}  // namespace app
