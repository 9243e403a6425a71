#pragma once
// Fuzz targets of the parsers that read outside input. Each takes one input and must neither
// crash nor hang; the exceptions a reader documents are a clean refusal. The same functions run
// under libFuzzer (TAVREL_LIBFUZZER with clang) and, in the ordinary suite, over the corpus in
// corpus/<name>/ plus a bounded number of seeded mutations.

#include <QByteArray>

#include <vector>

namespace fuzz {

struct Target {
    const char* name;
    void (*run)(const QByteArray& input);
};

const std::vector<Target>& targets();
int registerTarget(const char* name, void (*run)(const QByteArray& input));
// Aborts with the message: a property the target checks does not hold.
[[noreturn]] void fail(const char* what);

}  // namespace fuzz

#define TAVREL_FUZZ_TARGET(name)                                                       \
    static void fuzz_##name(const QByteArray& input);                                  \
    [[maybe_unused]] static const int fuzz_registered_##name =                         \
        ::fuzz::registerTarget(#name, &fuzz_##name);                                   \
    static void fuzz_##name(const QByteArray& input)
