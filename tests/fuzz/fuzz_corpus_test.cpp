// Runs every fuzz target over its committed corpus, then over seeded mutations of it: a fixed
// count in the suite, or for TAVREL_FUZZ_SECONDS seconds each when that is set.

#include "tests/fuzz/fuzz_target.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cstdio>
#include "test_dirs.h"

namespace {

// Counted per target, not shared: each target gets its own 300 runs on top of its corpus files.
constexpr int kSuiteMutations = 300;
constexpr int kMaxInputBytes = 4096;

// Files come sorted by name, so a seeded index picks the same file in each run over the same
// corpus. A file that cannot be opened is skipped, and a missing directory gives an empty list,
// which the test reports as a failure.
QList<QByteArray> corpusOf(const char* name) {
    QList<QByteArray> out;
    const QDir dir((testdirs::source() + QStringLiteral("/tests/fuzz/corpus/")) + QLatin1String(name));
    for (const QString& file : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(file));
        if (f.open(QIODevice::ReadOnly)) out << f.readAll();
    }
    return out;
}

// Byte flips, inserts, deletions, splices of two inputs, and interesting bytes.
QByteArray mutate(const QList<QByteArray>& corpus, QRandomGenerator& gen) {
    QByteArray in = corpus.isEmpty() ? QByteArray() : corpus[gen.bounded(int(corpus.size()))];
    static const char interesting[] = {'\0', '.', '/', '%', '"', '\\', ':', '\n', '\r', '\xff', '\xc0', '\xed', '\xef', '9', 'e'};
    const int steps = 1 + gen.bounded(6);
    for (int i = 0; i < steps; ++i) {
        // The position may equal the size, where an insert appends; the flip and the removal have
        // no byte there, so they check for it and do nothing.
        const int pos = in.isEmpty() ? 0 : gen.bounded(int(in.size()) + 1);
        switch (gen.bounded(6)) {
        case 0:
            if (!in.isEmpty() && pos < in.size()) in[pos] = char(in[pos] ^ (1 << gen.bounded(8)));
            break;
        case 1: in.insert(pos, char(gen.bounded(256))); break;
        case 2:
            // The count is cut to the bytes left: with 10 bytes and position 7 the bound is 3, so
            // 1 to 3 bytes go.
            if (!in.isEmpty() && pos < in.size()) in.remove(pos, 1 + gen.bounded(qMin<qsizetype>(8, in.size() - pos)));
            break;
        case 3: in.insert(pos, interesting[gen.bounded(int(sizeof interesting))]); break;
        case 4:
            if (!corpus.isEmpty()) {
                const QByteArray& other = corpus[gen.bounded(int(corpus.size()))];
                const int from = other.isEmpty() ? 0 : gen.bounded(int(other.size()));
                // mid() stops at the end of the other input, so a splice may be shorter than
                // drawn.
                in.insert(pos, other.mid(from, 1 + gen.bounded(32)));
            }
            break;
        default: in.insert(pos, QByteArray("1e300")); break;
        }
    }
    // Cut once, after the last step, so a mutation may grow past the cap in between; corpus files
    // themselves run uncut.
    return in.left(kMaxInputBytes);
}

}  // namespace

TEST(FuzzTargets, EachRunsOverItsCorpusAndSeededMutations) {
    // Targets register themselves during static initialisation; without this floor the loop would
    // pass quietly over an empty list.
    ASSERT_GE(fuzz::targets().size(), 6u);
    const int seconds = qEnvironmentVariableIntValue("TAVREL_FUZZ_SECONDS");
    for (const fuzz::Target& target : fuzz::targets()) {
        SCOPED_TRACE(target.name);
        const QList<QByteArray> corpus = corpusOf(target.name);
        EXPECT_FALSE(corpus.isEmpty()) << "no corpus for " << target.name;
        for (const QByteArray& input : corpus) target.run(input);
        // A new generator with the same seed for each target, so adding or reordering targets
        // leaves the mutations of the others as they were.
        QRandomGenerator gen(19);
        QElapsedTimer clock;
        clock.start();
        qint64 runs = 0;
        // An unset or non-numeric variable reads as 0 and selects the fixed count. The clock is
        // read only between runs, so one slow input can overrun the time.
        while (seconds > 0 ? clock.elapsed() < seconds * 1000LL : runs < kSuiteMutations) {
            target.run(mutate(corpus, gen));
            ++runs;
        }
        if (seconds > 0) std::printf("fuzz %s: %lld runs in %d s\n", target.name, static_cast<long long>(runs), seconds);
    }
}
