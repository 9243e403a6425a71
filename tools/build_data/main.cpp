// tavrel_build_data: builds the shipped data assets from the committed sources.
//   tavrel_build_data quran <quran-dir> <out.db>
//   tavrel_build_data seeds <quran-dir> <roots-lexicon.tsv> <roots.json> <asma-horof.json>
//   tavrel_build_data lexicon <lexicon-dir> <roots.json> <roots-out.json> <non-quranic.json> <definitions.json>
//   tavrel_build_data timings <reciter.json> <reciter-id> <out.json>
//   tavrel_build_data azkar <azkar.json> <out.json>

#include "tools/build_data/builders.h"
#include "tools/build_data/lexicon.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  try {
    const QString command = args.value(1);
    if (command == QLatin1String("quran") && args.size() == 4) {
      tools::buildQuranDatabase(args[2], args[3]);
    } else if (command == QLatin1String("seeds") && args.size() == 6) {
      tools::buildSeeds(args[2], args[3], args[4], args[5]);
    } else if (command == QLatin1String("lexicon") && args.size() == 7) {
      tools::buildLexicon(args[2], args[3], {args[4], args[5], args[6]});
    } else if (command == QLatin1String("timings") && args.size() == 5) {
      tools::buildTimings(args[2], args[3].toInt(), args[4]);
    } else if (command == QLatin1String("azkar") && args.size() == 4) {
      tools::buildAzkar(args[2], args[3]);
    } else {
      std::fprintf(stderr, "usage: tavrel_build_data quran|seeds|lexicon|timings|azkar ...\n");
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavrel_build_data: %s\n", e.what());
    return 1;
  }
  return 0;
}
