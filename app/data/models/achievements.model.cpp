/*
 * Turns the learner's counters into badges, stars and a membership level.
 * AchievementsSummary::of() pairs the catalogue's specs with their values, caps and star floors by
 * id, and cuts the list into four groups by position. Each BadgeState then works out its stars,
 * next target and texts on demand from thresholds(), so nothing derived is stored. The summary's
 * totals and its nearest star are likewise computed from the badges at each call.
 */
#include "app/data/models/achievements.model.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/data/models/learning_days.model.h"
#include "app/data/models/offline/topic.model.h"

#include <QMap>

#include <algorithm>

namespace app {

namespace {

// Indexed by the stars already earned, so index 0 names the first star, the one still to be won.
const QStringList kOrdinals{QStringLiteral("الأولى"), QStringLiteral("الثانية"), QStringLiteral("الثالثة"), QStringLiteral("الرابعة")};

}  // namespace

namespace BadgeUnits {
// These functions share the signature of BadgeSpec::unit, so the catalogue can point each badge at
// its own counted noun.
QString roots(int n) { return arabicCount(n, nouns::root()); }
QString letters(int n) { return arabicCount(n, nouns::letter()); }
QString surahs(int n) { return arabicCount(n, nouns::surah()); }
QString days(int n) { return arabicCount(n, nouns::day()); }
QString times(int n) { return arabicCount(n, nouns::repetition()); }
QString groups(int n) { return arabicCount(n, nouns::group()); }
QString certificates(int n) { return arabicCount(n, nouns::certificate()); }
QString rounds(int n) { return arabicCount(n, nouns::round()); }
QString shares(int n) { return arabicCount(n, nouns::share()); }
}  // namespace BadgeUnits

// The three id sets do not overlap. Of the catalogue's badges, ambassador alone is in none of
// them.
const QSet<QString> kCatalogBadgeIds{QStringLiteral("most_frequent"), QStringLiteral("rare"),  QStringLiteral("golden_letter"),
                                     QStringLiteral("surahs"),        QStringLiteral("certificates"), QStringLiteral("games"),
                                     QStringLiteral("quad")};
const QSet<QString> kGroupBadgeIds{QStringLiteral("meanings"), QStringLiteral("anagrams"), QStringLiteral("swaps")};
const QSet<QString> kHistoryBadgeIds{QStringLiteral("streak"), QStringLiteral("best_day"), QStringLiteral("committed")};

const QList<BadgeSpec>& BadgeSpec::catalogue() {
    // Built once, on the first call, and kept for the whole run, because BadgeState and byId()
    // hand out pointers into it. The order matters: of() cuts the groups by position. Ambassador's
    // thresholds are running totals of its step labels: 3, then 3+10=13, 13+10=23 and 23+3=26.
    static const QList<BadgeSpec> specs{
        {QStringLiteral("most_frequent"), QStringLiteral("الأكثر تكرارًا"), {25, 50, 100, 238}, &BadgeUnits::roots,
         QStringLiteral("تعلّم أكثر الجذور تكرارًا — 238 جذرًا تغطي نحو 70٪ من كلمات القرآن")},
        {QStringLiteral("rare"), QStringLiteral("النوادر"), {10, 25, 50, 100}, &BadgeUnits::roots, QStringLiteral("اجمع الجذور قليلة التكرار")},
        {QStringLiteral("golden_letter"), QStringLiteral("الحرف الذهبي"), {1, 3, 5, 10}, &BadgeUnits::letters,
         QStringLiteral("إكمال جذور تبدأ بحرف أو تخص حرفاً")},
        {QStringLiteral("surahs"), QStringLiteral("الجذور المميّزة"), {1, 5, 20, quran::kSurahCount}, &BadgeUnits::surahs, QStringLiteral("أتقن الجذور المميزة في السور "),
         false, QStringLiteral("جميع السور")},
        {QStringLiteral("streak"), QStringLiteral("المواظب"), {3, 7, 30, 50}, &BadgeUnits::days, QStringLiteral("تعلّم في ثلاثة أيام")},
        {QStringLiteral("best_day"), QStringLiteral("يوم الإنجاز"), {10, 25, 50, 100}, &BadgeUnits::roots, QStringLiteral("أنجز عشرة جذور في يوم واحد")},
        {QStringLiteral("committed"), QStringLiteral("المهام"), {3, 7, 30, 100}, &BadgeUnits::times, QStringLiteral("تعلّم خمسة جذور في اليوم")},
        {QStringLiteral("meanings"), QStringLiteral("المعاني"), {5, 10, 25, 60}, &BadgeUnits::groups, QStringLiteral("ميّز الفروق الدلالية بين المجموعات")},
        {QStringLiteral("anagrams"), QStringLiteral("التقليب"), {5, 10, 25, 60}, &BadgeUnits::groups, QStringLiteral("تعلّم مجموعات التقاليب")},
        {QStringLiteral("swaps"), QStringLiteral("التبديل"), {5, 10, 25, 60}, &BadgeUnits::groups, QStringLiteral("تعلّم مجموعات تبديل الفاء والعين واللام")},
        {QStringLiteral("quad"), QStringLiteral("الرباعي"), {10, 20, 30, 60}, &BadgeUnits::roots, QStringLiteral("تعلّم الجذور الرباعية"), false,
         QStringLiteral("جميع الجذور الرباعية")},
        {QStringLiteral("certificates"), QStringLiteral("الشهادات"), {1, 3, 5, 6}, &BadgeUnits::certificates, QStringLiteral("الحصول على شهادات Tavrel")},
        {QStringLiteral("games"), QStringLiteral("اللاعب"), {5, 10, 20, 40}, &BadgeUnits::rounds, QStringLiteral("العب خمس جولات في ألعاب Tavrel")},
        {QStringLiteral("ambassador"), QStringLiteral("سفير Tavrel"), {3, 13, 23, 26}, &BadgeUnits::shares, QStringLiteral("شارك التطبيق مع من تحب"), true,
         std::nullopt,
         QStringList{QStringLiteral("3 مشاركات"), QStringLiteral("10 مشاركات"), QStringLiteral("10 تنزيلات عبر دعوتك"),
                     QStringLiteral("3 هدايا لأصدقائك")}},
    };
    return specs;
}

// Gives null for an id that is not in the catalogue, so callers must test the result.
const BadgeSpec* BadgeSpec::byId(const QString& id) {
    for (const BadgeSpec& s : catalogue())
        if (s.id == id) return &s;
    return nullptr;
}

// Fits the steps to what really exists, but only for a badge with an allLabel and a positive cap;
// others keep the catalogue's steps even when they carry a cap. For quad, {10, 20, 30, 60} with a
// cap of 25 becomes {10, 20, 25, 25}, and with a cap of 80 it becomes {10, 20, 30, 80}.
QList<int> BadgeState::thresholds() const {
    QList<int> t = spec_->thresholds;
    if (!spec_->allLabel || !cap_ || *cap_ <= 0) return t;
    // Lowering the earlier steps to the cap keeps the list ascending, which nextTarget() relies
    // on. The last step is left out here because it is set to the cap itself, up or down.
    for (int i = 0; i + 1 < t.size(); ++i) t[i] = std::min(t[i], *cap_);
    t.last() = *cap_;
    return t;
}

// Counts the steps reached. Where a cap has merged steps, one value can bring several stars: with
// {10, 20, 25, 25}, going from 24 to 25 moves from two stars to four.
int BadgeState::computedStars() const {
    int n = 0;
    for (int t : thresholds())
        if (value_ >= t) ++n;
    return n;
}

// The floor keeps stars from dropping below a given number even if the counter is lower, and is
// itself limited to the number of steps. A value of 12 on {10, 25, 50, 100} earns one star, but
// with a floor of 3 the result is 3.
int BadgeState::stars() const { return std::max(computedStars(), std::min(floor_, int(thresholds().size()))); }

bool BadgeState::complete() const { return stars() >= thresholds().size(); }

int BadgeState::nextTarget() const {
    const QList<int> t = thresholds();
    // While the badge is incomplete, stars() is below the number of steps, so it is a valid index
    // and points at the first star not yet held. Testing complete() first keeps the index in
    // range.
    return complete() ? t.last() : t[stars()];
}

// True when the last star alone is left on a badge whose last step means the whole set, so the
// texts can name the set instead of a number.
bool BadgeState::chasingAll() const { return !complete() && spec_->allLabel && stars() == thresholds().size() - 1; }

// Progress is measured from zero, not from the previous step: 30 towards a target of 50 gives 0.6,
// whatever the step before it was.
double BadgeState::fraction() const {
    if (complete()) return 1;
    const int target = nextTarget();
    // Keeps the division below away from zero.
    if (target < 1) return 0;
    return std::clamp(double(value_) / target, 0.0, 1.0);
}

// The order of the tests decides the text: the plain description comes first, for a finished or
// untouched badge, then the named step, then the whole set, and last the remaining count. With 30
// of 50 the last case counts 20 units.
QString BadgeState::caption() const {
    if (complete() || value_ == 0) return spec_->description;
    const QString ordinal = kOrdinals.value(stars());
    if (spec_->stepLabels) return QStringLiteral("التالي: ") + spec_->stepLabels->value(stars()) + QStringLiteral(" لنجمتك ") + ordinal;
    if (chasingAll()) return QStringLiteral("أكمل ") + *spec_->allLabel + QStringLiteral(" لنجمتك ") + ordinal;
    return QStringLiteral("بقي ") + spec_->unit(nextTarget() - value_) + QStringLiteral(" لنجمتك ") + ordinal;
}

QString BadgeState::nextStarHint() const {
    if (value_ == 0) return QStringLiteral("ابدأ أول نجمة");
    if (chasingAll()) return QStringLiteral("أكمل ") + *spec_->allLabel;
    return QStringLiteral("بقي ") + spec_->unit(nextTarget() - value_);
}

// Badges are built from values the caller has already counted, except for the quadrilateral roots
// and the day figures, which are derived here. A floor missing from the map counts as 0.
AchievementsSummary AchievementsSummary::of(const QList<ProgressLevel>& progress, const CatalogBadgeCounts& counts,
                                            const QHash<QString, int>& floors, const GroupBadgeCounts& groups,
                                            const std::optional<QList<ProgressHistoryItem>>& history) {
    int quad = 0;
    for (const ProgressLevel& p : progress) {
        const QString root = p.root.value_or(QString()).trimmed();
        // Rows without a root text or below a learned level do not count towards quad.
        if (root.isEmpty() || !isLearnedProgressLevel(p.level)) continue;
        if (isQuadrilateralRoot(root)) ++quad;
    }
    // Supplies the values of streak, best_day and committed. The history may be absent; it is
    // passed on as it is, together with the progress rows.
    const LearningDays days = LearningDays::from(history, progress);
    struct Input {
        int value;
        std::optional<int> cap;
    };
    // Keyed by catalogue id, so the order here is free. An id without an entry would read as value
    // 0 with no cap.
    const QHash<QString, Input> inputs{
        {QStringLiteral("most_frequent"), {counts.mostFrequent, std::nullopt}},
        {QStringLiteral("rare"), {counts.rare, std::nullopt}},
        {QStringLiteral("golden_letter"), {counts.goldenLetter, std::nullopt}},
        {QStringLiteral("surahs"), {counts.surahs, counts.surahsTotal}},
        {QStringLiteral("streak"), {days.days(), std::nullopt}},
        {QStringLiteral("best_day"), {days.bestDay(), std::nullopt}},
        {QStringLiteral("committed"), {days.goalDays(), std::nullopt}},
        {QStringLiteral("meanings"), {groups.meaningsLearned, groups.meaningsTotal}},
        {QStringLiteral("anagrams"), {groups.anagramsLearned, groups.anagramsTotal}},
        {QStringLiteral("swaps"), {groups.swapsLearned, groups.swapsTotal}},
        {QStringLiteral("quad"), {quad, counts.quadTotal}},
        {QStringLiteral("certificates"), {counts.certificates, std::nullopt}},
        {QStringLiteral("games"), {counts.gameRounds, std::nullopt}},
        {QStringLiteral("ambassador"), {0, std::nullopt}},
    };
    static const QStringList titles{QStringLiteral("رحلة التعلّم"), QStringLiteral("المواظبة اليومية"), QStringLiteral("الإتقان اللغوي"),
                                    QStringLiteral("الشهادات والمشاركة")};
    // Running end positions in the catalogue, not sizes: the groups hold 4, 3, 4 and 3 badges. A
    // badge added to or moved within the catalogue needs these numbers checked, or badges land
    // under the wrong title.
    static const int ends[4] = {4, 7, 11, 14};
    AchievementsSummary summary;
    const QList<BadgeSpec>& specs = BadgeSpec::catalogue();
    // Declared outside the group loop and not reset, so each group starts where the one before it
    // ended.
    int i = 0;
    for (int g = 0; g < 4; ++g) {
        BadgeGroup group{titles[g], {}};
        for (; i < ends[g]; ++i) {
            const Input in = inputs.value(specs[i].id);
            group.badges.append(BadgeState(specs[i], in.value, in.cap, floors.value(specs[i].id, 0)));
        }
        summary.groups_.append(group);
    }
    return summary;
}

// Returns copies in catalogue order. They stay valid after the summary is gone, since their specs
// live in the static catalogue.
QList<BadgeState> AchievementsSummary::badges() const {
    QList<BadgeState> out;
    for (const BadgeGroup& g : groups_) out += g.badges;
    return out;
}

int AchievementsSummary::stars() const {
    int n = 0;
    for (const BadgeState& b : badges()) n += b.stars();
    return n;
}

MembershipLevel AchievementsSummary::level() const { return MembershipLevels::forStars(stars()); }

// Empty at the highest level, where there is no next one to reach.
std::optional<int> AchievementsSummary::starsToNext() const {
    const std::optional<MembershipLevel> next = MembershipLevels::next(level());
    if (!next) return std::nullopt;
    return MembershipLevels::minStars(*next) - stars();
}

// Picks the incomplete badge with the largest fraction, and is empty when all are complete.
std::optional<BadgeState> AchievementsSummary::nearestStar() const {
    std::optional<BadgeState> best;
    for (const BadgeState& b : badges()) {
        if (b.complete()) continue;
        if (!best) {
            best = b;
            continue;
        }
        const double f = b.fraction(), bf = best->fraction();
        // Equal fractions go to the badge with fewer units left: 5 of 10 beats 25 of 50. A full
        // tie keeps the earlier badge, so with all values and floors at zero golden_letter wins,
        // having target 1 and standing before surahs and certificates.
        if (f > bf || (f == bf && b.nextTarget() - b.value() < best->nextTarget() - best->value())) best = b;
    }
    return best;
}

// Only the plain space character is removed, so letters written apart count the same as joined
// ones. Roots of five or more characters also pass.
bool isQuadrilateralRoot(const QString& root) {
    QString s = root;
    s.remove(QLatin1Char(' '));
    return s.size() > 3;
}

QStringList mostFrequentRootPool(const QList<RootModel>& roots, int n) {
    QHash<QString, qint64> best;
    for (const RootModel& r : roots) {
        const QString text = r.root.value_or(QString()).trimmed();
        if (text.isEmpty()) continue;
        // Starting from -1 lets a root with count 0 enter the pool. When a text appears more than
        // once, its largest count is kept.
        const qint64 seen = best.value(text, -1);
        if (r.count > seen) best.insert(text, r.count);
    }
    QStringList texts = best.keys();
    // The hash gives its keys in no fixed order, so the tie-break by text is what makes the result
    // the same from run to run.
    std::sort(texts.begin(), texts.end(), [&](const QString& a, const QString& b) {
        const qint64 ca = best.value(a), cb = best.value(b);
        if (ca != cb) return ca > cb;
        return a < b;  // code units, ascending
    });
    // Returns fewer than n texts when there are not that many distinct roots.
    return texts.mid(0, n);
}

}  // namespace app
