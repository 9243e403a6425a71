// Builds the two offline seeds: every Quranic root with its lemmas and occurrences and its
// classical lexicon entry, and the names and letters (الله, the opening letter groups and the
// function words) with their occurrences.

#include "tools/build_data/builders.h"
#include "tools/build_data/quran_sources.h"
#include "tools/build_data/sqlite_db.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <map>

namespace tools {

namespace {

struct Hit {
  int surah, ayah, word;
  QString surface;
  QJsonArray toJson() const { return {surah, ayah, word, surface}; }
};

struct Lemma {
  QString type;  // "N" or "V"
  QString text;
  std::vector<Hit> hits;
};

struct RootEntry {
  QString root;
  std::vector<Lemma> lemmas;  // first occurrence order
  std::vector<Hit> hits;      // Quran order
};

struct AsmaEntry {
  QString name;
  QString category;
  std::vector<Hit> hits;
};

int uniqueAyahs(const std::vector<Hit>& hits) {
  QSet<qint64> seen;
  for (const Hit& h : hits) seen.insert(qint64(h.surah) * 1000 + h.ayah);
  return int(seen.size());
}

QJsonArray hitsJson(const std::vector<Hit>& hits) {
  QJsonArray out;
  for (const Hit& h : hits) out.append(h.toJson());
  return out;
}

struct LexiconEntry {
  QString source;
  QString definition;
};

QHash<QString, LexiconEntry> loadLexicon(const QString& path) {
  QHash<QString, LexiconEntry> out;
  const QStringList lines = QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QStringList f = lines[i].split(QLatin1Char('\t'));
    if (f.size() != 3) fail(QStringLiteral("lexicon line %1 has %2 fields").arg(i + 1).arg(f.size()));
    out.insert(f[0].trimmed(), {f[1].trimmed(), f[2].trimmed()});
  }
  return out;
}

}  // namespace

void buildSeeds(const QString& quranDir, const QString& lexiconPath, const QString& rootsOut,
                const QString& asmaHorofOut) {
  const std::vector<SourceWord> words = loadWords(quranDir);
  const QHash<QString, MorphologyRow> morphology = loadMorphology(quranDir);
  const QHash<QString, LexiconEntry> lexicon = loadLexicon(lexiconPath);

  std::map<QString, RootEntry> roots;
  std::vector<AsmaEntry> asma;
  QHash<QString, size_t> asmaIndex;
  auto asmaEntry = [&](const QString& name, const QString& category) -> AsmaEntry& {
    const QString key = category + QLatin1Char('\n') + name;
    auto it = asmaIndex.constFind(key);
    if (it == asmaIndex.cend()) {
      asma.push_back({name, category, {}});
      it = asmaIndex.insert(key, asma.size() - 1);
    }
    return asma[*it];
  };
  asmaEntry(QStringLiteral("الله"), QStringLiteral("name"));

  // One hit per morphology word; the two word rows of "بعد ما" make one surface text.
  for (size_t i = 0; i < words.size();) {
    const SourceWord& w = words[i];
    if (w.isEnd) {
      ++i;
      continue;
    }
    QString surface = w.text;
    size_t next = i + 1;
    while (next < words.size() && !words[next].isEnd && words[next].surah == w.surah &&
           words[next].ayah == w.ayah && words[next].corrected == w.corrected)
      surface += QLatin1Char(' ') + words[next++].text;
    i = next;

    const auto m = morphology.constFind(wordKey(w.surah, w.ayah, w.corrected));
    if (m == morphology.cend()) fail(QStringLiteral("no morphology for %1").arg(w.location));
    const Hit hit{w.surah, w.ayah, w.corrected, surface};
    const WordClass c = classifyWord(w, &*m);
    if (c.type == QLatin1String("root")) {
      if (c.base.isEmpty()) continue;  // a proper noun without a root has no entry
      RootEntry& entry = roots[c.base];
      entry.root = c.base;
      entry.hits.push_back(hit);
      const QString type = m->pos == QLatin1String("verb") ? QStringLiteral("V") : QStringLiteral("N");
      auto lemma = std::find_if(entry.lemmas.begin(), entry.lemmas.end(),
                                [&](const Lemma& l) { return l.type == type && l.text == m->lemma; });
      if (lemma == entry.lemmas.end()) {
        entry.lemmas.push_back({type, m->lemma, {}});
        lemma = entry.lemmas.end() - 1;
      }
      lemma->hits.push_back(hit);
    } else if (c.type == QLatin1String("name")) {
      if (c.base == QStringLiteral("الله")) asmaEntry(c.base, QStringLiteral("name")).hits.push_back(hit);
      // Other proper nouns are words of the text, not entries of the names and letters.
    } else {
      asmaEntry(c.base, QStringLiteral("harf")).hits.push_back(hit);
    }
  }

  QJsonArray rootsJson;
  int id = 0;
  for (const auto& [text, entry] : roots) {
    QJsonObject o;
    o.insert(QStringLiteral("id"), ++id);
    o.insert(QStringLiteral("root"), text);
    std::vector<const Lemma*> byCount;
    for (const Lemma& l : entry.lemmas) byCount.push_back(&l);
    std::stable_sort(byCount.begin(), byCount.end(),
                     [](const Lemma* a, const Lemma* b) { return a->hits.size() > b->hits.size(); });
    QJsonArray forms;
    for (const Lemma* l : byCount)
      forms.append(QJsonObject{{QStringLiteral("root"), l->text}, {QStringLiteral("count"), int(l->hits.size())}});
    o.insert(QStringLiteral("form_list"), forms);
    const auto lex = lexicon.constFind(text);
    if (lex != lexicon.cend() && !lex->definition.isEmpty())
      o.insert(QStringLiteral("lisan"), lex->definition + QStringLiteral("\n— ") + lex->source);
    int nouns = 0, verbs = 0;
    QJsonArray occurrences;
    for (const Lemma& l : entry.lemmas) {
      (l.type == QLatin1String("V") ? verbs : nouns) += 1;
      occurrences.append(QJsonObject{{QStringLiteral("type"), l.type},
                                     {QStringLiteral("lemma"), l.text},
                                     {QStringLiteral("occurrences"), hitsJson(l.hits)}});
    }
    o.insert(QStringLiteral("occurrences_count"), int(entry.hits.size()));
    o.insert(QStringLiteral("unique_ayahs_count"), uniqueAyahs(entry.hits));
    // The forms counted are the forms listed: a screen shows the count beside their chips.
    o.insert(QStringLiteral("unique_forms_count"), int(forms.size()));
    o.insert(QStringLiteral("noun_lemmas_count"), nouns);
    o.insert(QStringLiteral("verb_lemmas_count"), verbs);
    o.insert(QStringLiteral("lemma_occurrences"), occurrences);
    rootsJson.append(o);
  }

  // Each particle keeps its own entry, also where the alef forms fold alike (إن and أن): the
  // importer gives the folded key to one of them and keys the others by their spelling.
  QJsonArray asmaJson;
  id = 0;
  for (const AsmaEntry& e : asma) {
    asmaJson.append(QJsonObject{{QStringLiteral("id"), ++id},
                                {QStringLiteral("name"), e.name},
                                {QStringLiteral("category"), e.category},
                                {QStringLiteral("occurrences"), hitsJson(e.hits)},
                                {QStringLiteral("occurrences_count"), int(e.hits.size())},
                                {QStringLiteral("unique_ayahs_count"), uniqueAyahs(e.hits)}});
  }

  writeAtomically(rootsOut, QJsonDocument(QJsonObject{{QStringLiteral("roots"), rootsJson}}).toJson(QJsonDocument::Compact));
  writeAtomically(asmaHorofOut, QJsonDocument(QJsonObject{{QStringLiteral("data"), asmaJson}}).toJson(QJsonDocument::Compact));
}

}  // namespace tools
