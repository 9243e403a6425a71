// tavrel_build_seed_db: builds the shipped offline seed database from the two JSON seeds with the
// app's own importer, so that the seed and the importer never disagree; the bundled definition
// sources are installed beside them.
//   tavrel_build_seed_db <roots-data.json> <asma-horof-data.json> <definition-sources.json> <offline-seed-v3.db>

#include "app/data/offline/offline_seeder.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 5) {
    std::fprintf(stderr, "usage: tavrel_build_seed_db <roots.json> <asma-horof.json> <definitions.json> <out.db>\n");
    return 2;
  }
  try {
    app::OfflineSeedBuilder::buildFromFiles(args[1], args[2], args[4], args[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavrel_build_seed_db: %s\n", e.what());
    return 1;
  }
  return 0;
}
