// libFuzzer's entry for one target, chosen at build time (TAVREL_LIBFUZZER builds one binary per
// target); in the ordinary test binary this file is empty.

#ifdef TAVREL_FUZZ_NAME
#include "tests/fuzz/fuzz_target.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Target* target = [] {
        for (const fuzz::Target& t : fuzz::targets())
            if (std::strcmp(t.name, TAVREL_FUZZ_NAME) == 0) return &t;
        fuzz::fail("unknown target");
    }();
    target->run(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
#endif
