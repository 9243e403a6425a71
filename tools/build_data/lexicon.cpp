// The lexicon step: reads the roots seed that the seeds step wrote and the lexicon tables of
// tools/data/lexicon, and writes the seed back with short meanings, levels, scores and
// permutation groups, beside the non-Quranic roots asset and the classical definition sources.

#include "tools/build_data/lexicon.h"

#include "tools/build_data/builders.h"
#include "tools/build_data/quran_sources.h"
#include "tools/build_data/sqlite_db.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

namespace tools {

namespace {

// Enriches an array of roots in memory and writes it out beside two files drawn from tab-separated
// tables. buildLexicon loads the roots and the dictionary entries once, then passes the same array
// through the steps for meanings, levels, permutation groups and swap families. Each step copies a
// root object out, adds keys and stores it back. The two group steps append to the same topic
// list, so the order of their calls is the order of the topics. The work names below are also
// lookup keys, so they must match the source columns letter for letter.
const QString kMaqayis = QStringLiteral("مقاييس اللغة");
const QString kMukhtar = QStringLiteral("مختار الصحاح");
const QString kMufradat = QStringLiteral("المفردات للراغب");
// Separates the clauses of a short gloss. The works column of the non-Quranic table is split on
// the same sign followed by a space.
const QString kClauseJoin = QStringLiteral("؛");
// Bundled permutation groups get ids of their own, apart from the service's topic ids.
constexpr int kPermutationGroupIdBase = 100000;
// Bundled swap families likewise; their title names the type the app reads them as (the last
// letter varies).
constexpr int kSwapFamilyIdBase = 200000;
// addSwapFamilies appends the two shared letters to this title.
const QString kSwapFamilyTitle = QStringLiteral("الفصل المعجمي - ");

// Expects folded text: fold has already turned the hamza forms into alef and ى into ي, so three
// code points are enough. A hamza therefore counts as weak too.
bool isWeak(QChar c) { return c == QChar(0x0627) || c == QChar(0x0648) || c == QChar(0x064A); }

// Marks removed, every hamza form written as a bare alef and ى as ي: two spellings of one word
// of a root compare equal.
QString fold(const QString& text) {
  // Whatever is not an Arabic letter is dropped as well, so a colon stuck to a word does no harm,
  // but a phrase would run together into one word.
  QString out;
  for (QChar c : stripMarks(text)) {
    const char16_t u = c.unicode();
    if (u == 0x0623 || u == 0x0625 || u == 0x0622 || u == 0x0671 || u == 0x0624 || u == 0x0626 || u == 0x0621)
      out.append(QChar(0x0627));
    else if (u == 0x0649)
      out.append(QChar(0x064A));
    else if (u >= 0x0621 && u <= 0x064A)
      out.append(c);
  }
  return out;
}

// The alef forms folded, as the app's root key does.
QString appKey(const QString& text) {
  QString out;
  for (QChar c : stripMarks(text)) {
    const char16_t u = c.unicode();
    if (c.isSpace()) continue;
    // Unlike in fold, the letters ؤ, ئ, ء and ى stay as they are, so roots that differ only in
    // these keep separate keys.
    out.append(u == 0x0623 || u == 0x0625 || u == 0x0622 || u == 0x0671 ? QChar(0x0627) : c);
  }
  return out;
}

// The pattern letters in order, each at most three letters after the one before it.
bool matchesInOrder(const QString& word, const QString& pattern, bool weakMatchesAnyWeak) {
  // from(w, p) asks whether the pattern from letter p on can be found in the word from index w on.
  // It tries each position in reach and backtracks, because the first match of one letter may
  // leave the next letter too far away.
  std::function<bool(qsizetype, qsizetype)> from = [&](qsizetype w, qsizetype p) -> bool {
    if (p == pattern.size()) return true;
    // The first pattern letter may sit anywhere, a later one at w, w + 1 or w + 2. For كتب in
    // مكتوب, ك is at 1 and ت at 2, so ب is sought at 3 and 4 and found at 4.
    const qsizetype last = p == 0 ? word.size() - 1 : std::min(word.size() - 1, w + 2);
    for (qsizetype i = w; i <= last; ++i) {
      const bool same = word[i] == pattern[p] || (weakMatchesAnyWeak && isWeak(pattern[p]) && isWeak(word[i]));
      if (same && from(i + 1, p + 1)) return true;
    }
    return false;
  };
  return from(0, 0);
}

// Blank lines are dropped before the lines are counted, so the line number in an error of fields
// counts only the others. The callers start at index 1 and pass over the first line.
QStringList lines(const QString& path) {
  return QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The exact count is what lets the callers index the columns without checking. Empty columns are
// kept by the split and count as fields.
QStringList fields(const QString& line, int count, const QString& path, qsizetype index) {
  const QStringList f = line.split(QLatin1Char('\t'));
  if (f.size() != count)
    fail(QStringLiteral("%1 line %2 has %3 fields").arg(path).arg(index + 1).arg(f.size()));
  return f;
}

// Every spelling of the root's words in the Quran, with and without the clitics before them.
QSet<QString> quranicWords(const QJsonObject& root) {
  static const QStringList clitics = {QStringLiteral("وال"), QStringLiteral("فال"), QStringLiteral("بال"),
                                      QStringLiteral("كال"), QStringLiteral("لل"),  QStringLiteral("ال"),
                                      QStringLiteral("و"),   QStringLiteral("ف"),   QStringLiteral("ب"),
                                      QStringLiteral("ل")};
  QSet<QString> out;
  // Each clitic is tried by itself on the full word, not just the longest one: والكتاب adds
  // itself, الكتاب (without و) and كتاب (without وال).
  auto add = [&](const QString& text) {
    const QString w = fold(text);
    if (w.size() < 2) return;
    out.insert(w);
    for (const QString& c : clitics)
      if (w.startsWith(c) && w.size() - c.size() >= 2) out.insert(w.mid(c.size()));
  };
  for (const QJsonValue& lemma : root.value(QStringLiteral("lemma_occurrences")).toArray()) {
    add(lemma.toObject().value(QStringLiteral("lemma")).toString());
    // Element 3 of an occurrence is its text, which may hold several words. A shorter array yields
    // an empty string, which add ignores.
    for (const QJsonValue& hit : lemma.toObject().value(QStringLiteral("occurrences")).toArray())
      for (const QString& part : hit.toArray().at(3).toString().split(QLatin1Char(' ')))
        add(part);
  }
  return out;
}

// Judges text against one root. Both members hold folded text, so a word must be folded before it
// is compared with them.
struct MeaningFilter {
  QString root;
  QSet<QString> words;

  // Goes from the surest test to the loosest: a known Quranic spelling, the same after a prefix,
  // and last the letter match of isWordOfRoot, which also catches derived words that the Quran
  // does not use.
  bool isRootWord(const QString& word) const {
    const QString w = fold(word);
    if (w.isEmpty()) return false;
    if (words.contains(w)) return true;
    for (const QString& c : {QStringLiteral("ال"), QStringLiteral("و"), QStringLiteral("ف"), QStringLiteral("وال")})
      if (w.startsWith(c) && words.contains(w.mid(c.size()))) return true;
    return isWordOfRoot(w, root);
  }

  // Drops the word of the root that opens a gloss (it would give the answer away) and any
  // clause that still holds one; an empty result means the meaning cannot be shown. An opening
  // word is a headword when it is definite or opens a Mukhtar gloss; "إباق العبد" is a phrase.
  QStringList clauses(const QString& meaning, bool mukhtar) const {
    QStringList out;
    for (const QString& clause : meaning.split(kClauseJoin)) {
      QStringList ws = clause.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
      // For the root أبق, "الإباق: هرب العبد" loses its first word and leaves "هرب العبد". "إباق
      // العبد" from another work than Mukhtar keeps its first word, and the check below then drops
      // the whole clause.
      if (!ws.isEmpty() && isRootWord(ws.first()) && (mukhtar || fold(ws.first()).startsWith(QStringLiteral("ال"))))
        ws.removeFirst();
      QString text = ws.join(QLatin1Char(' '));
      // Clears what the removed headword leaves behind, such as a colon standing by itself.
      static const QRegularExpression edges(QStringLiteral("^[\\s:،.()]+|[\\s:،.()]+$"));
      text.remove(edges);
      if (fold(text).size() < 2) continue;
      // The vowel marks belong to the class; without them a vowelled word would break into pieces
      // that no longer look like a word of the root.
      static const QRegularExpression letters(QStringLiteral("[\\x{0621}-\\x{064A}\\x{064B}-\\x{0652}]+"));
      bool holdsRootWord = false;
      for (auto it = letters.globalMatch(text); it.hasNext();)
        if (isRootWord(it.next().captured())) holdsRootWord = true;
      if (!holdsRootWord) out << text;
    }
    return out;
  }
};

// The first sentence of an entry of al-Mufradat, after the Quran quotations that open it.
QString firstMufradatSentence(QString entry) {
  static const QRegularExpression quote(
      QStringLiteral("^\\s*(?:(?:قال(?: الله)?|وقال|قوله|وقوله)(?: تعالى)?\\s*:?\\s*)?﴿[^﴾]*﴾\\s*(?:\\[[^\\]]*\\])?\\s*[،.:]?\\s*"));
  // An entry may open on several quotations in a row. Each pass removes one, with the words that
  // introduce it, its bracketed reference and the punctuation after it.
  for (;;) {
    const auto m = quote.match(entry);
    if (!m.hasMatch() || m.capturedLength() == 0) break;
    entry = entry.mid(m.capturedLength());
  }
  // A comma or an opening bracket ends the sentence as a full stop does, and so does the next
  // quotation.
  static const QRegularExpression end(QStringLiteral("[.،؛:﴿«(\\[]"));
  const qsizetype cut = entry.indexOf(end);
  if (cut >= 0) entry.truncate(cut);
  // A sentence about the word rather than its sense gives no meaning.
  static const QSet<QString> notAMeaning = {QStringLiteral("يستعمل"), QStringLiteral("يقال"), QStringLiteral("فأصل"),
                                            QStringLiteral("وأصل"),   QStringLiteral("أصله"), QStringLiteral("فارسي"),
                                            QStringLiteral("معرب"),   QStringLiteral("يذكر"), QStringLiteral("هو")};
  // These words lead away from the sense, so the text ends before them. When one comes first,
  // nothing is kept and the caller sees an empty meaning.
  static const QSet<QString> stops = {QStringLiteral("وجمعه"), QStringLiteral("والجمع"), QStringLiteral("وقيل"),
                                      QStringLiteral("قيل"),   QStringLiteral("ويعبر"),  QStringLiteral("ومنه"),
                                      QStringLiteral("قال"),   QStringLiteral("ولذلك"),  QStringLiteral("إلا"),
                                      QStringLiteral("وربما"), QStringLiteral("ويذكر"),  QStringLiteral("وذلك")};
  QStringList kept;
  for (const QString& w : entry.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (kept.isEmpty() && notAMeaning.contains(w)) return {};
    // The size is tested before the word is added, so at most twelve words are kept.
    if (stops.contains(w) || w.startsWith(QStringLiteral("ويقال")) || w.startsWith(QStringLiteral("يقال")) ||
        kept.size() == 12)
      break;
    kept << w;
  }
  return kept.join(QLatin1Char(' '));
}

// A Mukhtar gloss that opens on "و" continues a sentence that the first gloss cut away.
bool isFragment(const QString& meaning, const QString& source) {
  // Only the first letter is looked at, so a word that has و as its own first letter counts as
  // well, and the root then falls back to al-Mufradat.
  return source == kMukhtar && meaning.startsWith(QChar(0x0648));
}

// Both maps are sorted, so definitionSources numbers the roots in key order, whatever the order of
// the lines in the table.
struct Entries {
  // source -> root -> entries in file order
  std::map<QString, std::map<QString, QStringList>> bySource;
};

Entries loadEntries(const QString& path) {
  Entries out;
  const QStringList ls = lines(path);
  for (qsizetype i = 1; i < ls.size(); ++i) {
    const QStringList f = fields(ls[i], 5, path, i);
    // Rows without text create no key, so each list in the maps holds at least one entry.
    // addShortMeanings relies on this when it takes the first one.
    if (!f[4].trimmed().isEmpty()) out.bySource[f[1]][f[0]] << f[4].trimmed();
  }
  return out;
}

// Tries the given gloss first and turns to the first al-Mufradat entry only when no clause of the
// gloss survives the filter. A root for which both fail is left unchanged and is only counted in
// the report.
void addShortMeanings(QJsonArray& roots, const QString& path, const Entries& entries) {
  QHash<QString, std::pair<QString, QString>> meanings;  // root -> meaning, source
  const QStringList ls = lines(path);
  for (qsizetype i = 1; i < ls.size(); ++i) {
    const QStringList f = fields(ls[i], 4, path, i);
    // When a root is listed twice, the later line replaces the earlier one.
    meanings.insert(f[0], {f[1].trimmed(), f[2].trimmed()});
  }
  int shown = 0, fromFallback = 0;
  QStringList without;
  for (QJsonValueRef ref : roots) {
    QJsonObject o = ref.toObject();
    const QString root = o.value(QStringLiteral("root")).toString();
    const MeaningFilter filter{fold(root), quranicWords(o)};
    // The lookup uses the root as spelled in the seed, not folded. A root missing from the table
    // gives two empty strings and so goes straight to the fallback.
    const auto given = meanings.value(root);
    QStringList clauses;
    QString source = given.second;
    if (!given.first.isEmpty() && !isFragment(given.first, given.second)) clauses = filter.clauses(given.first, given.second == kMukhtar);
    if (clauses.isEmpty()) {
      const auto mufradat = entries.bySource.find(kMufradat);
      if (mufradat != entries.bySource.end()) {
        const auto entry = mufradat->second.find(root);
        if (entry != mufradat->second.end()) {
          clauses = filter.clauses(firstMufradatSentence(entry->second.first()), false);
          // The source must change together with the clauses, since it is stored beside each of
          // them.
          source = kMufradat;
          if (!clauses.isEmpty()) ++fromFallback;
        }
      }
    }
    if (clauses.isEmpty()) {
      without << root;
      continue;
    }
    QJsonArray list;
    for (const QString& c : clauses)
      list.append(QJsonObject{{QStringLiteral("meaning"), c}, {QStringLiteral("source"), source}});
    o.insert(QStringLiteral("semantic_meanings"), list);
    // toObject gave a copy, so the changes reach the array only through this assignment.
    ref = o;
    ++shown;
  }
  std::fprintf(stderr, "short meanings: %d roots (%d from al-Mufradat after the given gloss failed), %d without\n",
               shown, fromFallback, int(without.size()));
}

// Level: the quartile of the root's occurrence count (1 = the most frequent quarter); scoring:
// its frequency rank, 1 for the most frequent, equal counts sharing a rank.
void addLevels(QJsonArray& roots) {
  std::vector<int> counts;
  for (const QJsonValue& v : roots) counts.push_back(v.toObject().value(QStringLiteral("occurrences_count")).toInt());
  std::sort(counts.begin(), counts.end(), std::greater<>());
  const size_t n = counts.size();
  // With no roots at all, the index arithmetic below would wrap around, as it is unsigned.
  if (n < 4) fail(QStringLiteral("too few roots to grade"));
  // The counts are in descending order, and each index is a quarter, half or three quarters of n,
  // rounded up, less one. For n = 10 these are 2, 4 and 7: the third, fifth and eighth highest
  // counts.
  const int t1 = counts[(n + 3) / 4 - 1], t2 = counts[(n + 1) / 2 - 1], t3 = counts[(3 * n + 3) / 4 - 1];
  for (QJsonValueRef ref : roots) {
    QJsonObject o = ref.toObject();
    const int c = o.value(QStringLiteral("occurrences_count")).toInt();
    // Equal counts always get the same level, so ties at a threshold all go to the more frequent
    // level, which can then hold more than a quarter of the roots.
    o.insert(QStringLiteral("level"), c >= t1 ? 1 : c >= t2 ? 2 : c >= t3 ? 3 : 4);
    // In descending order, lower_bound finds the first count that is not above c, so its position
    // is the number of higher counts. Counts of 50, 20, 20 and 7 give the ranks 1, 2, 2 and 4.
    const auto more = std::lower_bound(counts.begin(), counts.end(), c, std::greater<>()) - counts.begin();
    o.insert(QStringLiteral("scoring"), int(more) + 1);
    ref = o;
  }
  std::fprintf(stderr, "levels: 1 from %d, 2 from %d, 3 from %d occurrences\n", t1, t2, t3);
}

void addPermutationGroups(QJsonArray& roots, const QString& path) {
  QHash<QString, qsizetype> index;
  // Stores positions in the array. They stay valid because the loop below replaces elements but
  // adds and removes none.
  for (qsizetype i = 0; i < roots.size(); ++i) index.insert(appKey(roots[i].toObject().value(QStringLiteral("root")).toString()), i);
  const QStringList ls = lines(path);
  for (qsizetype i = 1; i < ls.size(); ++i) {
    const QStringList f = fields(ls[i], 3, path, i);
    // Group 12 gets the id 100012. A group number above 100000 would run into the ids of the swap
    // families.
    const QJsonObject topic{{QStringLiteral("root_topic_id"), kPermutationGroupIdBase + f[0].toInt()},
                            {QStringLiteral("topic"), QStringLiteral("تقليب - ") + f[1].trimmed()},
                            {QStringLiteral("with_favorite_words"), false},
                            {QStringLiteral("favorite_word"), QJsonValue()}};
    for (const QString& member : f[2].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const auto at = index.constFind(appKey(member));
      // An unknown member stops the build, so a group never comes out smaller than the table has
      // it.
      if (at == index.cend()) fail(QStringLiteral("permutation group %1: %2 is no root of the seed").arg(f[0], member));
      QJsonObject o = roots[*at].toObject();
      // A root without topics yields an empty array here, so the first group starts the list and
      // later ones extend it.
      QJsonArray topics = o.value(QStringLiteral("root_topic_roots")).toArray();
      topics.append(topic);
      o.insert(QStringLiteral("root_topic_roots"), topics);
      roots[*at] = o;
    }
  }
}

// Every set of at least two three-letter roots that share their first two letters becomes one
// bundled group, so that the letter swap deals without the service or a topic pack.
void addSwapFamilies(QJsonArray& roots) {
  std::map<QString, QList<qsizetype>> byStem;
  // Remembers the stems as they first appear, because the map would sort them. The family ids thus
  // follow the order of the seed, and a root added early can shift the ids after it.
  QList<QString> order;
  for (qsizetype i = 0; i < roots.size(); ++i) {
    const QString key = appKey(roots[i].toObject().value(QStringLiteral("root")).toString());
    if (key.size() != 3) continue;
    const QString stem = key.left(2);
    auto& members = byStem[stem];
    if (members.isEmpty()) order << stem;
    members << i;
  }
  int families = 0, members = 0;
  for (const QString& stem : order) {
    const QList<qsizetype>& at = byStem[stem];
    // A stem with one root is passed over before the counter moves, so the ids run without gaps
    // from 200001.
    if (at.size() < 2) continue;
    ++families;
    const QJsonObject topic{{QStringLiteral("root_topic_id"), kSwapFamilyIdBase + families},
                            {QStringLiteral("topic"), kSwapFamilyTitle + stem},
                            {QStringLiteral("with_favorite_words"), false},
                            {QStringLiteral("favorite_word"), QJsonValue()}};
    for (qsizetype i : at) {
      QJsonObject o = roots[i].toObject();
      QJsonArray topics = o.value(QStringLiteral("root_topic_roots")).toArray();
      topics.append(topic);
      o.insert(QStringLiteral("root_topic_roots"), topics);
      roots[i] = o;
      ++members;
    }
  }
  std::fprintf(stderr, "swap families: %d, %d roots\n", families, members);
}

// The three-letter roots that both Mukhtar al-Sihah and Maqayis al-Lugha attest.
QJsonArray nonQuranicRoots(const QString& path, const QJsonArray& roots) {
  // Both sets hold appKey forms, so a root spelled with another alef form is still recognised as
  // Quranic or as a repeat.
  QSet<QString> quranic;
  for (const QJsonValue& v : roots) quranic.insert(appKey(v.toObject().value(QStringLiteral("root")).toString()));
  QJsonArray out;
  QSet<QString> seen;
  const QStringList ls = lines(path);
  for (qsizetype i = 1; i < ls.size(); ++i) {
    const QStringList f = fields(ls[i], 3, path, i);
    const QStringList works = f[1].split(QStringLiteral("؛ "));
    // Rows that lack either work are skipped before the checks, so the errors below concern only
    // roots that would be written.
    if (!works.contains(kMukhtar) || !works.contains(kMaqayis)) continue;
    const QString key = appKey(f[0]);
    if (key.size() != 3) fail(QStringLiteral("non-Quranic root %1 has not three letters").arg(f[0]));
    if (quranic.contains(key)) fail(QStringLiteral("non-Quranic root %1 is a root of the Quran").arg(f[0]));
    if (seen.contains(key)) fail(QStringLiteral("non-Quranic root %1 is listed twice").arg(f[0]));
    seen.insert(key);
    // The root is written as the table spells it; the key serves only for comparing.
    out.append(f[0].trimmed());
  }
  return out;
}

struct Work {
  int id;
  QString name, slug, info;
};

QJsonArray definitionSources(const Entries& entries) {
  const QString attribution = QStringLiteral(" النص من مدونة OpenITI (%1).");
  // The name is also the key into the loaded entries, and a work without entries stops the build.
  const std::vector<Work> works = {
      {9001, kMaqayis, QStringLiteral("maqayis-al-lugha"),
       QStringLiteral("معجم مقاييس اللغة، لأحمد بن فارس (ت 395هـ)، تحقيق عبد السلام محمد هارون، دار الفكر، "
                      "1399هـ/1979م.") + attribution.arg(QStringLiteral("المكتبة الشاملة"))},
      {9002, kMukhtar, QStringLiteral("mukhtar-al-sihah"),
       QStringLiteral("مختار الصحاح، لزين الدين الرازي (ت بعد 666هـ)، تحقيق يوسف الشيخ محمد، المكتبة العصرية - "
                      "الدار النموذجية، بيروت - صيدا، ط5، 1420هـ/1999م.") +
           attribution.arg(QStringLiteral("المكتبة الشاملة / الجامع الكبير"))},
      {9003, kMufradat, QStringLiteral("mufradat-al-raghib"),
       QStringLiteral("المفردات في غريب القرآن، للراغب الأصفهاني (ت 502هـ)، تحقيق محمد سيد كيلاني، دار المعرفة، "
                      "بيروت.") + attribution.arg(QStringLiteral("الجامع الكبير"))},
  };
  QJsonArray out;
  for (const Work& w : works) {
    const auto found = entries.bySource.find(w.name);
    if (found == entries.bySource.end()) fail(QStringLiteral("no entries of %1").arg(w.name));
    QJsonArray defs;
    // Numbering starts again at 1 for each work, so a definition id is unique only within its
    // source.
    int id = 0;
    for (const auto& [root, texts] : found->second)
      defs.append(QJsonObject{{QStringLiteral("id"), ++id},
                              {QStringLiteral("root"), root},
                              {QStringLiteral("def"), texts.join(QStringLiteral("\n\n"))}});
    out.append(QJsonObject{{QStringLiteral("id"), w.id},
                           {QStringLiteral("name"), w.name},
                           {QStringLiteral("slug"), w.slug},
                           {QStringLiteral("info"), w.info},
                           {QStringLiteral("definitions"), defs}});
    std::fprintf(stderr, "definition source %s: %d roots\n", qPrintable(w.slug), id);
  }
  return out;
}

QByteArray compact(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

}  // namespace

// Compares letters in order and knows no morphology, so it can also hit an unrelated word that
// happens to hold the same letters.
bool isWordOfRoot(const QString& word, const QString& root) {
  QString w = fold(word);
  const QString r = fold(root);
  // Roots of fewer than three letters never match.
  if (w.size() < 2 || r.size() < 3) return false;
  // The article's alef is no hamza of the root.
  for (const QString& article : {QStringLiteral("وال"), QStringLiteral("فال"), QStringLiteral("بال"), QStringLiteral("ال")}) {
    // Matters only for roots with an alef. For أبب, the alef and ب of البيت would pass as its
    // first two letters; with the article cut, بيت has no alef and does not match.
    if (r.contains(QChar(0x0627)) && w.startsWith(article) && w.size() - article.size() >= 2) {
      w = w.mid(article.size());
      break;
    }
  }
  QString strong;
  for (QChar c : r)
    if (!isWeak(c)) strong.append(c);
  // A doubled root is often written with its last letter once (الأب of أبب).
  if (r.size() == 3 && r[1] == r[2] && matchesInOrder(w, r.left(2), false)) return true;
  // Weak letters change or vanish in derived words, so two strong ones are enough. قول is reduced
  // to قل, which is found in قال with one letter between.
  if (strong.size() >= 2) return matchesInOrder(w, strong, false);
  // With fewer than two strong letters the whole root is matched, and one weak letter may stand
  // for another: وفي matches وفاء, where an alef takes the place of ي.
  return matchesInOrder(w, r, true);
}

void buildLexicon(const QString& lexiconDir, const QString& rootsIn, const LexiconOutputs& out) {
  const QJsonDocument doc = QJsonDocument::fromJson(readFile(rootsIn));
  QJsonArray roots = doc.object().value(QStringLiteral("roots")).toArray();
  // Text that is not valid JSON ends here too, since it parses to an empty document.
  if (roots.isEmpty()) fail(QStringLiteral("%1 holds no roots").arg(rootsIn));
  const Entries entries = loadEntries(lexiconDir + QStringLiteral("/roots-lexicon-by-source.tsv"));

  addShortMeanings(roots, lexiconDir + QStringLiteral("/root-short-meanings.tsv"), entries);
  addLevels(roots);
  addPermutationGroups(roots, lexiconDir + QStringLiteral("/root-permutation-groups.tsv"));
  addSwapFamilies(roots);
  const QJsonArray nonQuranic = nonQuranicRoots(lexiconDir + QStringLiteral("/non-quranic-roots.tsv"), roots);
  std::fprintf(stderr, "non-Quranic roots: %d\n", int(nonQuranic.size()));

  writeAtomically(out.roots, compact(QJsonObject{{QStringLiteral("roots"), roots}}));
  writeAtomically(out.nonQuranic, compact(QJsonObject{{QStringLiteral("roots"), nonQuranic}}));
  writeAtomically(out.definitions, compact(QJsonObject{{QStringLiteral("sources"), definitionSources(entries)}}));
}

}  // namespace tools
