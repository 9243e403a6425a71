/*
 * Keeps the process-wide list of fuzz targets; the table is built on first use, so static
 * initialisers in other files can register in whatever order they run.
 */
#include "tests/fuzz/fuzz_target.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {
namespace {

std::vector<Target>& table() {
    static std::vector<Target> all;
    return all;
}

}  // namespace

const std::vector<Target>& targets() { return table(); }

int registerTarget(const char* name, void (*run)(const QByteArray&)) {
    table().push_back({name, run});
    return int(table().size());
}

void fail(const char* what) {
    std::fprintf(stderr, "fuzz property failed: %s\n", what);
    std::abort();
}

}  // namespace fuzz
