#pragma once
// The lexicon step of the data build: adds short meanings, frequency levels and permutation
// groups to the roots seed, and writes the non-Quranic roots asset and the three classical
// definition sources that the seed database installs.

#include <QString>

namespace tools {

struct LexiconOutputs {
  QString roots;        // the enriched roots seed
  QString nonQuranic;   // "non_quranic_roots.json"
  QString definitions;  // the definition sources, for the seed database builder
};

void buildLexicon(const QString& lexiconDir, const QString& rootsIn, const LexiconOutputs& out);

// True when the word is spelled from the root's letters: the words a meaning question must not show.
bool isWordOfRoot(const QString& word, const QString& root);

}  // namespace tools
