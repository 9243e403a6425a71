/*
 * Builds rounds of questions in which all options but one share a relation between roots. On first
 * use the catalogue is sorted into pools and indexes, which later calls only read. generate plans
 * the relations, build chooses a pool of members and a pool of intruders for one of them, and
 * compose samples a board from the two. Before a board is accepted, the soundness checks reject it
 * if some other visible trait would point at a single root. A context shared by the whole round
 * keeps groups and odd roots from coming back.
 */
#include "app/presentation/games/engine/odd_one_out_engine.h"

#include "app/presentation/games/engine/game_state_error.h"
#include "app/presentation/games/shared/game_random.h"

#include <algorithm>

namespace app {

namespace {

// These limits cap the pools and the number of random tries per question, so a relation that
// yields no board is given up after bounded work.
constexpr int kFamiliarCap = 900;
constexpr int kIntruderTries = 400;
constexpr int kBuilderCalls = 8;
constexpr int kLettersPerPosition = 6;
constexpr int kClassesPerBoard = 8;
constexpr int kSurahsPerBoard = 6;
// The index into this table is also the index into pairIndex_ and pairKeys_: entry 1 stands for
// the first and third letters.
constexpr std::array<std::pair<int, int>, 3> kPairs = {{{0, 1}, {0, 2}, {1, 2}}};
const std::array<QString, 4> kOrdinals = {QStringLiteral("الأول"), QStringLiteral("الثاني"), QStringLiteral("الثالث"),
                                          QStringLiteral("الرابع")};
const QList<OddRelation> kAllRelations = {OddRelation::letterCount, OddRelation::doubled,  OddRelation::sharedPosition,
                                          OddRelation::anagram,     OddRelation::sharedPair, OddRelation::frequency,
                                          OddRelation::permutationExists, OddRelation::suraExclusive};

enum class Shape { plain, doubled, other };

bool allDistinct(const QString& r) {
    for (int i = 0; i < r.size(); ++i)
        for (int j = i + 1; j < r.size(); ++j)
            if (r.at(i) == r.at(j)) return false;
    return true;
}

// Three letters are doubled when the last two match, four when the halves repeat: abb and abab are
// doubled, aba and abca are other, abc is plain. Roots of the other kind go into neither the plain
// nor the doubled pools.
Shape shapeOf(const QString& r) {
    if (r.size() == 3) {
        if (r.at(1) == r.at(2)) return Shape::doubled;
        return allDistinct(r) ? Shape::plain : Shape::other;
    }
    if (r.size() == 4) {
        if (r.at(0) == r.at(2) && r.at(1) == r.at(3)) return Shape::doubled;
        return allDistinct(r) ? Shape::plain : Shape::other;
    }
    return allDistinct(r) ? Shape::plain : Shape::other;
}

QString shapeName(Shape s) {
    switch (s) {
    case Shape::doubled: return QStringLiteral("doubled");
    case Shape::other: return QStringLiteral("other");
    case Shape::plain: break;
    }
    return QStringLiteral("plain");
}

// Sorting the letters gives all anagrams one key: cab and bca both become abc.
QString letterKey(const QString& root) {
    QString key = root;
    std::sort(key.begin(), key.end(), [](QChar a, QChar b) { return a.unicode() < b.unicode(); });
    return key;
}

QStringList ofLength(const QStringList& list, int length) {
    QStringList out;
    for (const QString& r : list)
        if (r.size() == length) out.append(r);
    return out;
}

// Keeps the front of the list, so the order of the catalogue decides which roots stay in the pool.
QStringList head(QStringList list) {
    if (list.size() > kFamiliarCap) list.resize(kFamiliarCap);
    return list;
}

using Prop = OddOneOutEngine::Prop;

Prop positionProp(int k) {
    switch (k) {
    case 0: return Prop::position0;
    case 1: return Prop::position1;
    case 2: return Prop::position2;
    default: return Prop::position3;
    }
}

// Lists, for each trait a player can see, the value every root on the board has, in board order.
// singledOut then works on each of these lists alone.
QList<std::pair<Prop, QStringList>> visibleProperties(const QStringList& board) {
    QList<std::pair<Prop, QStringList>> out;
    QStringList lengths, shapes;
    for (const QString& r : board) {
        lengths << QString::number(r.size());
        shapes << shapeName(shapeOf(r));
    }
    out.append({Prop::length, lengths});
    out.append({Prop::shape, shapes});
    if (board.isEmpty()) return out;
    const qsizetype length = board.first().size();
    // Positions and letter sets are compared only among roots of equal length; with mixed lengths,
    // at(k) would run past the end of the shorter ones.
    for (const QString& r : board)
        if (r.size() != length) return out;
    for (int k = 0; k < length; ++k) {
        QStringList values;
        for (const QString& r : board) values << QString(r.at(k));
        out.append({positionProp(k), values});
    }
    QStringList keys;
    for (const QString& r : board) keys << letterKey(r);
    out.append({Prop::letters, keys});
    return out;
}

}  // namespace

// Lives for one generate call and refers to that call's config, so it must not be kept longer.
// build and compose only read the two sets; generate fills them once a question is accepted.
struct OddOneOutEngine::Context {
    const OddOneOutConfig& config;
    QSet<QString> usedKeys;
    QSet<QString> usedOdd;
};

OddRelationKind oddRelationKind(OddRelation r) {
    switch (r) {
    case OddRelation::frequency:
    case OddRelation::permutationExists:
    case OddRelation::suraExclusive: return OddRelationKind::hard;
    default: return OddRelationKind::structure;
    }
}

// Relations share prompts, so the text does not tell which one is meant. Frequency and surah
// questions both get the last prompt, and for that reason their boards are also checked with
// quranBoardIsSound.
QString oddRelationPrompt(OddRelation r) {
    if (oddRelationKind(r) == OddRelationKind::structure) return QStringLiteral("أوجد العنصر المختلف — الاختلاف مرتبط ببنية الجذر");
    if (r == OddRelation::permutationExists) return QStringLiteral("أوجد العنصر المختلف — الاختلاف مرتبط بتقليب حروف الجذر");
    return QStringLiteral("أوجد العنصر المختلف — الاختلاف مرتبط بورود الجذر في القرآن");
}

QString oddRelationSummary(OddRelation r) {
    switch (r) {
    case OddRelation::letterCount: return QStringLiteral("ثلاثي ورباعي");
    case OddRelation::doubled: return QStringLiteral("المضاعف والعادي");
    case OddRelation::sharedPosition: return QStringLiteral("حرف مشترك في الموقع نفسه");
    case OddRelation::anagram: return QStringLiteral("من نفس التقليب");
    case OddRelation::sharedPair: return QStringLiteral("الاشتراك بحرفين");
    case OddRelation::frequency: return QStringLiteral("التكرار في القرآن");
    case OddRelation::permutationExists: return QStringLiteral("وجود التقليب");
    case OddRelation::suraExclusive: return QStringLiteral("الجذور المميزة");
    }
    return {};
}

QString oddRelationStructureHint(OddRelation r) {
    switch (r) {
    case OddRelation::letterCount: return QStringLiteral("العلاقة في عدد حروف الجذر: ثلاثي ورباعي");
    case OddRelation::doubled: return QStringLiteral("العلاقة في تضعيف الجذر: مضاعف وغير مضاعف");
    case OddRelation::sharedPosition: return QStringLiteral("العلاقة أن الجذور تشترك في حرف واحد في الموقع نفسه");
    case OddRelation::anagram: return QStringLiteral("العلاقة أن الجذور من نفس التقليب: الحروف نفسها بترتيب مختلف");
    case OddRelation::sharedPair: return QStringLiteral("العلاقة أن الجذور تشترك في حرفين في موقعيهما نفسيهما");
    default: return QStringLiteral("العلاقة في ورود الجذر في القرآن");
    }
}

// The enum value is the index into the list, so the names must stay in the order of the enum.
QString oddRelationText(OddRelation r) {
    static const QStringList names = {"letterCount", "doubled",   "sharedPosition",    "anagram",
                                      "sharedPair",  "frequency", "permutationExists", "suraExclusive"};
    return QStringLiteral("OddRelation.") + names.at(int(r));
}

QString OddQuestion::relationSummary() const {
    const QString summary = oddRelationSummary(relation);
    return detail.isEmpty() ? summary : summary + QStringLiteral(" · ") + detail;
}

// Runs once per engine, as derived_ is set at the start. The order of steps matters: familiar_
// feeds most of the later pools, and the sibling and surah sets must be complete before familiar_
// is split by them.
void OddOneOutEngine::ensureDerived() {
    if (derived_) return;
    derived_ = true;
    familiar_ = head(ofLength(catalogue_.trilaterals, 3));
    familiarKeys_ = QSet<QString>(familiar_.cbegin(), familiar_.cend());
    quadrilaterals_ = ofLength(catalogue_.quadrilaterals, 4);
    for (const QString& r : familiar_) {
        if (shapeOf(r) == Shape::plain) plainTri_ << r;
        else if (shapeOf(r) == Shape::doubled) doubledTri_ << r;
    }
    for (const QString& r : quadrilaterals_) {
        if (shapeOf(r) == Shape::plain) plainQuad_ << r;
        else if (shapeOf(r) == Shape::doubled) doubledQuad_ << r;
    }
    frequent_ = head(ofLength(catalogue_.occurringOften, 3));
    rare_ = ofLength(catalogue_.occurringOnce, 3);
    // These sets keep roots of every length, while rare_ and frequent_ hold three-letter roots
    // only.
    onceKeys_ = QSet<QString>(catalogue_.occurringOnce.cbegin(), catalogue_.occurringOnce.cend());
    oftenKeys_ = QSet<QString>(catalogue_.occurringOften.cbegin(), catalogue_.occurringOften.cend());
    // Classes come from all three-letter roots, not just the capped familiar ones, so a familiar
    // root whose anagram lies beyond the cap still counts as having a sibling.
    for (const QString& r : ofLength(catalogue_.trilaterals, 3)) {
        const QString key = letterKey(r);
        // The hash has no fixed iteration order, so classKeys_ records the keys as first seen,
        // giving later shuffles a stable starting order. positionLetters_ and pairKeys_ do the
        // same for their indexes.
        if (!classes_.contains(key)) classKeys_ << key;
        QStringList& members = classes_[key];
        // A root listed twice must not become its own sibling.
        if (!members.contains(r)) members << r;
    }
    for (const QString& key : classKeys_)
        if (classes_.value(key).size() >= 2)
            for (const QString& r : classes_.value(key)) withSibling_.insert(r);
    QStringList with, without;
    for (const QString& r : familiar_) (withSibling_.contains(r) ? with : without) << r;
    // A variant holds its flag, then the intruders, then the members, then their length. With the
    // flag true the members are the roots that have a permutation and the intruder is one without.
    permutationVariants_ = {{true, without, with, 3}, {false, with, without, 3}};
    // Root abc is filed under a, b and c at positions 0, 1 and 2, and under the pairs ab, ac and
    // bc.
    for (const QString& r : familiar_) {
        for (int p = 0; p < 3; ++p) {
            const QString letter(r.at(p));
            if (!positionIndex_[p].contains(letter)) positionLetters_[p] << letter;
            positionIndex_[p][letter] << r;
        }
        for (int pi = 0; pi < 3; ++pi) {
            const QString key = QString(r.at(kPairs[pi].first)) + r.at(kPairs[pi].second);
            if (!pairIndex_[pi].contains(key)) pairKeys_[pi] << key;
            pairIndex_[pi][key] << r;
        }
    }
    for (const SuraExclusiveRoots& s : catalogue_.suraExclusives) {
        const QStringList three = ofLength(s.roots, 3);
        // Roots are marked even when their surah has too few to be listed below, so none of them
        // can end up in familiarShared_ as an intruder.
        for (const QString& r : three) suraExclusiveKeys_.insert(r);
        if (three.size() >= 3) exclusiveBySura_.append({s.sura, s.name, three});
    }
    for (const QString& r : familiar_)
        if (!suraExclusiveKeys_.contains(r)) familiarShared_ << r;
}

// Members and intruders of a variant have the same length, so only the doubling can set the odd
// root apart.
QList<OddOneOutEngine::Variant> OddOneOutEngine::doubledVariants() const {
    return {{true, plainTri_, doubledTri_, 3},
            {false, doubledTri_, plainTri_, 3},
            {true, plainQuad_, doubledQuad_, 4},
            {false, doubledQuad_, plainQuad_, 4}};
}

// Compares pool sizes only: at least m members and, where the intruders have a pool of their own,
// one intruder. It is a quick filter; build can still fail when no candidate passes the soundness
// checks.
bool OddOneOutEngine::supports(OddRelation relation, int m) {
    if (m < 2) return false;
    ensureDerived();
    auto anyVariant = [m](const QList<Variant>& variants) {
        return std::any_of(variants.cbegin(), variants.cend(),
                           [m](const Variant& v) { return v.members.size() >= m && !v.intruders.isEmpty(); });
    };
    auto anyList = [m](const auto& maps) {
        for (const auto& map : maps)
            for (const QStringList& list : map)
                if (list.size() >= m) return true;
        return false;
    };
    switch (relation) {
    case OddRelation::letterCount:
        return (plainQuad_.size() >= m && !plainTri_.isEmpty()) || (plainTri_.size() >= m && !plainQuad_.isEmpty());
    case OddRelation::doubled: return anyVariant(doubledVariants());
    case OddRelation::permutationExists: return anyVariant(permutationVariants_);
    case OddRelation::sharedPosition: return anyList(positionIndex_);
    case OddRelation::sharedPair: return anyList(pairIndex_);
    case OddRelation::anagram:
        return std::any_of(classes_.cbegin(), classes_.cend(), [m](const QStringList& c) { return c.size() >= m; });
    case OddRelation::frequency:
        return (rare_.size() >= m && !frequent_.isEmpty()) || (frequent_.size() >= m && !rare_.isEmpty());
    case OddRelation::suraExclusive:
        return std::any_of(exclusiveBySura_.cbegin(), exclusiveBySura_.cend(),
                           [m](const SuraExclusiveRoots& s) { return s.roots.size() >= m; });
    }
    return false;
}

QList<OddRelation> OddOneOutEngine::buildableRelations(int m) {
    QList<OddRelation> out;
    for (OddRelation r : kAllRelations)
        if (supports(r, m)) out << r;
    return out;
}

// One place on the board belongs to the odd root, so a board of four needs relations with three
// members.
bool OddOneOutEngine::canGenerate(int boardSize) { return !buildableRelations(boardSize - 1).isEmpty(); }

// Gives the position of the one value that differs when all the others agree. The values 3, 3, 4,
// 3 give 2, while a, a, b, b and a, b, b, c give none.
std::optional<int> OddOneOutEngine::singledOut(const QStringList& values) {
    if (values.size() < 3) return std::nullopt;
    QStringList distinct;
    for (const QString& v : values)
        if (!distinct.contains(v)) distinct << v;
    if (distinct.size() != 2) return std::nullopt;
    for (const QString& v : distinct)
        if (values.count(v) == 1) return int(values.indexOf(v));
    return std::nullopt;
}

// Traits in props are the intended clue: each may single out the odd root or nobody, and at least
// one must hit. Any other trait that singles out a root, even the odd one, spoils the board. With
// empty props nothing visible may stand out at all. For example, lengths 3, 3, 3, 4 pass for the
// length clue as long as the shapes single out nobody.
bool OddOneOutEngine::boardIsSound(const QStringList& board, int oddPosition, const QSet<Prop>& props) {
    bool hit = false;
    for (const auto& [prop, values] : visibleProperties(board)) {
        const std::optional<int> s = singledOut(values);
        if (props.contains(prop)) {
            if (!s) continue;
            if (*s != oddPosition) return false;
            hit = true;
        } else if (s) {
            return false;
        }
    }
    return props.isEmpty() || hit;
}

// Checks occurrence and surah exclusivity together, since one prompt covers both. Either may
// single out the odd root or nobody, but if one of them pointed at another root the question would
// have two defensible answers.
bool OddOneOutEngine::quranBoardIsSound(const QStringList& board, int oddPosition) {
    ensureDerived();
    QStringList occurrence, surah;
    for (const QString& r : board) {
        occurrence << (onceKeys_.contains(r) ? QStringLiteral("once") : oftenKeys_.contains(r) ? QStringLiteral("more") : QStringLiteral("uncounted"));
        surah << (suraExclusiveKeys_.contains(r) ? QStringLiteral("kept") : QStringLiteral("spread"));
    }
    for (const QStringList& values : {occurrence, surah}) {
        const std::optional<int> s = singledOut(values);
        if (s && *s != oddPosition) return false;
    }
    return true;
}

// Leaves out roots that were already an odd answer in this round, unless too few would remain;
// then the full list is used again. The result can be shorter than n when the list holds
// duplicates, which compose checks.
QStringList OddOneOutEngine::sampleMembers(const QStringList& members, int n, const QSet<QString>& usedOdd) {
    QStringList candidates;
    for (const QString& r : members)
        if (!usedOdd.contains(r)) candidates << r;
    if (candidates.size() < n) candidates = members;
    shuffleWith(candidates, random_);
    QStringList chosen;
    for (const QString& r : candidates) {
        if (chosen.size() >= n) break;
        if (!chosen.contains(r)) chosen << r;
    }
    return chosen;
}

// Starts at a random place and walks on with wrap-around, so no place is tried twice: five
// intruders from place 3 are visited as 3, 4, 0, 1, 2. Giving up after kIntruderTries means none
// was found in that stretch, not that none exists.
std::optional<QString> OddOneOutEngine::pickIntruder(const QStringList& chosen, const QStringList& intruders,
                                                     const QSet<Prop>& props, const QSet<QString>& usedOdd,
                                                     bool sharesQuranPrompt) {
    if (intruders.isEmpty()) return std::nullopt;
    const int count = int(intruders.size());
    const int start = random_.nextInt(count);
    const int tries = std::min(count, kIntruderTries);
    for (int i = 0; i < tries; ++i) {
        const QString& candidate = intruders.at((start + i) % count);
        if (chosen.contains(candidate) || usedOdd.contains(candidate)) continue;
        QStringList board = chosen;
        board << candidate;
        // The candidate is appended last, so its position equals the number of members; the
        // options are shuffled only later, in compose.
        const int odd = int(chosen.size());
        if (!boardIsSound(board, odd, props)) continue;
        if (sharesQuranPrompt && !quranBoardIsSound(board, odd)) continue;
        return candidate;
    }
    return std::nullopt;
}

// Turns two pools into a finished question, or gives none if the key was used in this round, the
// pools are too small or no intruder fits. Nothing is recorded here, so a failed call leaves the
// context unchanged.
std::optional<OddQuestion> OddOneOutEngine::compose(const QStringList& members, const QStringList& intruders,
                                                    OddRelation relation, const QString& detail, const QString& explanation,
                                                    const QSet<Prop>& props, const QString& key, Context& ctx,
                                                    bool sharesQuranPrompt) {
    if (ctx.usedKeys.contains(key)) return std::nullopt;
    if (members.size() < ctx.config.minMemberCount() || intruders.isEmpty()) return std::nullopt;
    // A small pool makes a smaller board: with five options wanted and three members on hand,
    // three are used, provided that minMemberCount allows it.
    const int n = std::min(ctx.config.optionCount - 1, int(members.size()));
    const QStringList chosen = sampleMembers(members, n, ctx.usedOdd);
    if (chosen.size() < n) return std::nullopt;
    const std::optional<QString> odd = pickIntruder(chosen, intruders, props, ctx.usedOdd, sharesQuranPrompt);
    if (!odd) return std::nullopt;
    OddQuestion q;
    q.options = chosen;
    q.options << *odd;
    shuffleWith(q.options, random_);
    // The intruder is never one of the chosen members, so the search finds its one place after the
    // shuffle.
    q.oddIndex = int(q.options.indexOf(*odd));
    for (int i = 0; i < q.options.size(); ++i)
        if (i != q.oddIndex) q.eliminationOrder << i;
    shuffleWith(q.eliminationOrder, random_);
    // Drops one wrong option from the order, so that removing all the listed ones still leaves two
    // to choose from: four options give two removals.
    q.eliminationOrder.resize(std::max<qsizetype>(0, q.options.size() - 2));
    q.relation = relation;
    q.key = key;
    q.detail = detail;
    q.explanation = explanation;
    return q;
}

// Tries the variants or groups of one relation in random order and returns the first question that
// compose accepts. Each group has its own key, so it appears at most once in a round.
std::optional<OddQuestion> OddOneOutEngine::build(OddRelation relation, Context& ctx) {
    const int m = ctx.config.minMemberCount();
    const QString hint = oddRelationStructureHint(relation);
    switch (relation) {
    case OddRelation::letterCount: {
        // Both pools are plain, so shape stays equal across the board and length is the only clue.
        QList<Variant> variants = {{true, plainTri_, plainQuad_, 4}, {false, plainQuad_, plainTri_, 3}};
        shuffleWith(variants, random_);
        for (const Variant& v : variants) {
            auto q = compose(v.members, v.intruders, relation, v.flag ? QStringLiteral("جذور رباعية") : QStringLiteral("جذور ثلاثية"),
                             hint, {Prop::length}, QStringLiteral("length:") + (v.flag ? "4" : "3"), ctx, false);
            if (q) return q;
        }
        return std::nullopt;
    }
    case OddRelation::doubled: {
        QList<Variant> variants = doubledVariants();
        shuffleWith(variants, random_);
        for (const Variant& v : variants) {
            const QString key = QStringLiteral("doubled:") + QString::number(v.size) + QLatin1Char(':') + (v.flag ? "true" : "false");
            auto q = compose(v.members, v.intruders, relation, v.flag ? QStringLiteral("جذور مضاعفة") : QStringLiteral("جذور غير مضاعفة"),
                             hint, {Prop::shape}, key, ctx, false);
            if (q) return q;
        }
        return std::nullopt;
    }
    case OddRelation::sharedPosition: {
        // The index is built from three-letter roots, so there are only three positions.
        QList<int> positions = {0, 1, 2};
        shuffleWith(positions, random_);
        for (int c : positions) {
            QStringList letters;
            for (const QString& l : positionLetters_[c])
                if (positionIndex_[c].value(l).size() >= m) letters << l;
            shuffleWith(letters, random_);
            if (letters.size() > kLettersPerPosition) letters.resize(kLettersPerPosition);
            for (const QString& l : letters) {
                // Any familiar root is offered as intruder, even one with the same letter here.
                // boardIsSound weeds those out: if all roots share the letter, nothing is singled
                // out and the intended clue does not hit.
                auto q = compose(positionIndex_[c].value(l), familiar_, relation,
                                 QStringLiteral("الحرف ") + l + QStringLiteral(" في الموضع ") + kOrdinals[c], hint,
                                 {positionProp(c)}, QStringLiteral("position:%1:").arg(c) + l, ctx, false);
                if (q) return q;
            }
        }
        return std::nullopt;
    }
    case OddRelation::anagram: {
        QStringList keys;
        for (const QString& k : classKeys_)
            if (classes_.value(k).size() >= m) keys << k;
        shuffleWith(keys, random_);
        if (keys.size() > kClassesPerBoard) keys.resize(kClassesPerBoard);
        for (const QString& k : keys) {
            QStringList members;
            // Familiar members are preferred; the full class is used only if too few of them are
            // familiar to fill the board.
            for (const QString& r : classes_.value(k))
                if (familiarKeys_.contains(r)) members << r;
            if (members.size() < m) members = classes_.value(k);
            auto q = compose(members, familiar_, relation, lettersOf(k).join(QLatin1Char(' ')), hint, {Prop::letters},
                             QStringLiteral("anagram:") + k, ctx, false);
            if (q) return q;
        }
        return std::nullopt;
    }
    case OddRelation::sharedPair: {
        QList<int> pairs = {0, 1, 2};
        shuffleWith(pairs, random_);
        for (int pi : pairs) {
            const auto [i, j] = kPairs[pi];
            QStringList keys;
            for (const QString& p : pairKeys_[pi])
                if (pairIndex_[pi].value(p).size() >= m) keys << p;
            shuffleWith(keys, random_);
            if (keys.size() > kLettersPerPosition) keys.resize(kLettersPerPosition);
            for (const QString& p : keys) {
                const QString detail = QStringLiteral("الحرفان ") + p.at(0) + QStringLiteral(" و") + p.at(1) +
                                       QStringLiteral(" في الموضعين ") + kOrdinals[i] + QStringLiteral(" و") + kOrdinals[j];
                // Both positions are intended clues but one hit is enough, so the intruder may
                // share one of the two letters, though not both.
                auto q = compose(pairIndex_[pi].value(p), familiar_, relation, detail, hint, {positionProp(i), positionProp(j)},
                                 QStringLiteral("pair:%1%2:").arg(i).arg(j) + p, ctx, false);
                if (q) return q;
            }
        }
        return std::nullopt;
    }
    case OddRelation::frequency: {
        // The clue cannot be seen in the letters, so props is empty and the board must show no
        // structural odd one. The same holds for the permutation and surah cases.
        QList<Variant> variants = {{true, frequent_, rare_, 3}, {false, rare_, frequent_, 3}};
        shuffleWith(variants, random_);
        for (const Variant& v : variants) {
            auto q = compose(v.members, v.intruders, relation,
                             v.flag ? QStringLiteral("جذور وردت مرة واحدة") : QStringLiteral("جذور وردت أكثر من مرة"),
                             v.flag ? QStringLiteral("الجذر المختلف ورد أكثر من مرة") : QStringLiteral("الجذر المختلف ورد مرة واحدة"),
                             {}, QStringLiteral("frequency:") + (v.flag ? "true" : "false"), ctx, true);
            if (q) return q;
        }
        return std::nullopt;
    }
    case OddRelation::permutationExists: {
        // The intruder comes from the opposite half of the familiar roots, so it always differs in
        // having a sibling or not.
        QList<Variant> variants = permutationVariants_;
        shuffleWith(variants, random_);
        for (const Variant& v : variants) {
            auto q = compose(v.members, v.intruders, relation, v.flag ? QStringLiteral("جذور لها تقليب") : QStringLiteral("جذور بلا تقليب"),
                             v.flag ? QStringLiteral("الجذر المختلف ليس له تقليب") : QStringLiteral("الجذر المختلف له تقليب"), {},
                             QStringLiteral("permutation:") + (v.flag ? "true" : "false"), ctx, false);
            if (q) return q;
        }
        return std::nullopt;
    }
    case OddRelation::suraExclusive: {
        QList<SuraExclusiveRoots> surahs;
        for (const SuraExclusiveRoots& s : exclusiveBySura_)
            if (s.roots.size() >= m) surahs << s;
        shuffleWith(surahs, random_);
        if (surahs.size() > kSurahsPerBoard) surahs.resize(kSurahsPerBoard);
        for (const SuraExclusiveRoots& s : surahs) {
            // Intruders come from familiarShared_, which holds no root marked as exclusive to a
            // surah, so the explanation cannot fit the odd root as well.
            auto q = compose(s.roots, familiarShared_, relation, QStringLiteral("سورة ") + s.name,
                             QStringLiteral("هذه الجذور وردت فقط في سورة ") + s.name, {},
                             QStringLiteral("sura:") + QString::number(s.sura), ctx, true);
            if (q) return q;
        }
        return std::nullopt;
    }
    }
    return std::nullopt;
}

// Plans one relation per question, then builds them in turn, replacing a relation that cannot
// deliver. The round may come out shorter than asked; only an empty one throws.
OddRound OddOneOutEngine::generate(const OddOneOutConfig& config) {
    ensureDerived();
    const QList<OddRelation> buildable = buildableRelations(config.minMemberCount());
    QList<OddRelation> plan;
    while (!buildable.isEmpty() && plan.size() < config.questions) plan += shuffled(buildable, random_);
    // The plan is made of whole shuffled passes and then cut. Five relations and eight questions
    // give one full pass and three from the second, so no relation is planned twice before each
    // has been planned once.
    if (plan.size() > config.questions) plan.resize(std::max(config.questions, 0));
    Context ctx{config, {}, {}};
    QHash<OddRelation, int> counts;
    OddRound round;
    for (OddRelation planned : plan) {
        QList<OddRelation> others;
        for (OddRelation r : buildable)
            if (r != planned) others << r;
        shuffleWith(others, random_);
        // Substitutes used least so far come first. The sort is stable, so the shuffle before it
        // still decides among equal counts.
        std::stable_sort(others.begin(), others.end(), [&](OddRelation a, OddRelation b) { return counts.value(a) < counts.value(b); });
        others.prepend(planned);
        std::optional<OddQuestion> question;
        for (OddRelation r : others) {
            // The builder picks at random, so another call may succeed where the last one failed;
            // after kBuilderCalls failures the next relation gets its turn.
            for (int call = 0; call < kBuilderCalls && !question; ++call) question = build(r, ctx);
            if (question) break;
        }
        // Every buildable relation has failed for this question, so the round ends here with the
        // questions it has.
        if (!question) break;
        // Recorded only after acceptance: the key bars this group from the rest of the round, and
        // the odd root cannot be the answer again.
        ctx.usedKeys.insert(question->key);
        ctx.usedOdd.insert(question->options.at(question->oddIndex));
        ++counts[question->relation];
        round.questions << *question;
    }
    if (round.questions.isEmpty())
        throw GameStateError(QStringLiteral("OddOneOutEngine.generate: the catalogue holds no playable relation"));
    return round;
}

}  // namespace app
