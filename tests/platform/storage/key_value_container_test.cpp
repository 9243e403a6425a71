/*
 * Runs KeyValueContainer against real files in temporary folders and compares what it holds in
 * memory with what reaches the disk. Containers are shared by name, so a test that wants to see a
 * restart first calls closeAllForTests, which lets the next open read the files again. Writes
 * change memory at once and reach the disk when the event loop turns, on flush, in the destructor,
 * at quit or on a timed retry, and the tests take these ways one by one. For kills and quits the
 * binary starts itself again with environment variables set; the child tests skip themselves
 * without those.
 */
#include "platform/storage/key_value_container.h"

#include "platform/time/clock.h"
#include "tests/support/file_size_limit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using platform::storage::KeyValueContainer;

namespace {

// ASSERT_TRUE needs a void function and returns from this helper alone: a failed open is recorded,
// but the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that is missing and one that is empty both give an empty array, so where the difference
// matters the tests ask for existence separately.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Bytes that do not parse, or that hold something other than an object, give an empty object; a
// key looked up in it then reads as an empty string instead of failing.
QJsonObject readJson(const QString& path) { return QJsonDocument::fromJson(readFile(path)).object(); }

// Lets the event loop finish the current turn (and so run the scheduled rewrite).
void finishTurn(KeyValueContainer& c) {
    // With nothing pending no signal would come, and the loop below would sit out its full five
    // seconds.
    if (!c.hasPendingWrite()) return;
    QEventLoop loop;
    QObject::connect(&c, &KeyValueContainer::rewritten, &loop, &QEventLoop::quit);
    // Bounds the wait if the rewrite fails. A timeout is not reported here; it shows in what the
    // caller checks next.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
}

// Gives each test a folder of its own. TearDown runs before the fixture's members are destroyed,
// so containers let go there still find their folder.
class KeyValueContainerTest : public ::testing::Test {
protected:
    void TearDown() override { KeyValueContainer::closeAllForTests(); }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(KeyValueContainerTest, ValuesPersistAcrossRestarts) {
    {
        // The inner scope drops the test's own pointer, so that after closeAllForTests no
        // reference to the first container is left in the test.
        auto c = KeyValueContainer::open("tavrel", dir.path());
        c->write("theme_mode", "dark");
        c->write("reading_font_size", "20");
        c->write("gone", "x");
        c->remove("gone");
        finishTurn(*c);
    }
    // Without this, the second open could return the object still in memory, and the checks would
    // say nothing about the files.
    KeyValueContainer::closeAllForTests();
    auto c = KeyValueContainer::open("tavrel", dir.path());
    EXPECT_EQ(c->loadedFrom(), KeyValueContainer::Source::MainFile);
    EXPECT_EQ(c->read("theme_mode"), QString("dark"));
    EXPECT_EQ(c->read("reading_font_size"), QString("20"));
    EXPECT_FALSE(c->contains("gone"));
    // The files are a JSON object of strings, the backup holding the same content.
    EXPECT_EQ(readJson(dir.filePath("tavrel.gs")).value("theme_mode").toString(), "dark");
    // Compared byte for byte: the backup holds the latest content, not that of the rewrite before.
    EXPECT_EQ(readFile(dir.filePath("tavrel.gs")), readFile(dir.filePath("tavrel.bak")));
}

TEST_F(KeyValueContainerTest, ChangesOfOneTurnShareOneRewrite) {
    auto c = KeyValueContainer::open("tavrel", dir.path());
    // Opening a name without files already creates its main file, so the count is taken here and
    // compared as a difference, not with a fixed number.
    const int before = c->rewriteCount();
    c->write("a", "1");
    c->write("b", "2");
    c->write("c", "3");
    EXPECT_EQ(c->read("b"), QString("2"));  // in memory at once
    EXPECT_EQ(c->rewriteCount(), before);   // nothing on disk yet
    finishTurn(*c);
    EXPECT_EQ(c->rewriteCount(), before + 1);
    const QJsonObject json = readJson(c->filePath());
    EXPECT_EQ(json.value("a").toString(), "1");
    EXPECT_EQ(json.value("b").toString(), "2");
    EXPECT_EQ(json.value("c").toString(), "3");
}

TEST_F(KeyValueContainerTest, OpeningANameTwiceSharesTheContainer) {
    auto a = KeyValueContainer::open("tavrel", dir.path());
    auto b = KeyValueContainer::open("tavrel", dir.path());
    // The same object, not an equal copy: a change through one pointer is seen through the other
    // before anything is on disk.
    EXPECT_EQ(a.get(), b.get());
    a->write("k", "v");
    EXPECT_EQ(b->read("k"), QString("v"));
    // Another name in the same folder has values of its own.
    auto other = KeyValueContainer::open("revision_outbox", dir.path());
    EXPECT_FALSE(other->contains("k"));
}

TEST_F(KeyValueContainerTest, BrokenOrEmptyMainFileRecoversFromBackup) {
    const QByteArray good = R"({"access_token":"t","theme_mode":"light"})";
    // Each main file here must be refused as a whole. The truncated one keeps 20 of 41 bytes, up
    // to the comma after the access_token pair: a complete pair is readable in it, yet the backup
    // must be used. The last case is valid JSON but an array.
    const struct {
        const char* name;
        QByteArray main;
    } cases[] = {{"broken", "{"}, {"truncated", good.left(good.size() / 2)}, {"empty", ""}, {"blank", "  \n"},
                 {"not an object", "[1,2]"}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // The rounds share one name and folder, so the container of the round before must be let
        // go before its files are replaced.
        KeyValueContainer::closeAllForTests();
        writeFile(dir.filePath("tavrel.gs"), tc.main);
        writeFile(dir.filePath("tavrel.bak"), good);
        auto c = KeyValueContainer::open("tavrel", dir.path());
        EXPECT_EQ(c->loadedFrom(), KeyValueContainer::Source::Backup);
        EXPECT_EQ(c->read("theme_mode"), QString("light"));
        EXPECT_EQ(c->read("access_token"), QString("t"));
        // The main file is rewritten from the recovered values; the backup is kept.
        EXPECT_EQ(readJson(dir.filePath("tavrel.gs")).value("theme_mode").toString(), "light");
        EXPECT_EQ(readJson(dir.filePath("tavrel.bak")).value("theme_mode").toString(), "light");
    }
}

TEST_F(KeyValueContainerTest, NothingRecoverableStartsEmptyAndKeepsTheBrokenBytes) {
    writeFile(dir.filePath("tavrel.gs"), "{\"a\":");
    writeFile(dir.filePath("tavrel.bak"), "garbage");
    auto c = KeyValueContainer::open("tavrel", dir.path());
    EXPECT_EQ(c->loadedFrom(), KeyValueContainer::Source::Empty);
    EXPECT_TRUE(c->keys().isEmpty());
    // Both files are unusable, so open writes a fresh empty object, and the old main file's bytes
    // are set aside under the .broken name.
    EXPECT_EQ(readFile(dir.filePath("tavrel.gs")), "{}");
    EXPECT_EQ(readFile(dir.filePath("tavrel.gs.broken")), "{\"a\":");
}

TEST_F(KeyValueContainerTest, OpenRemovesTemporariesLeftByAKilledRewrite) {
    writeFile(dir.filePath("tavrel.gs"), R"({"a":"1"})");
    // What is removed is this container's main or backup name followed by a dot and six
    // characters. "broken" has six letters too and would fit that pattern, yet it must stay
    // because it holds rescued bytes. Five characters, another container's name or a further
    // suffix do not match.
    const struct {
        const char* name;
        bool removed;
    } files[] = {{"tavrel.gs.Ab3xY9", true}, {"tavrel.bak.q1W2e3", true}, {"tavrel.gs.broken", false},
                 {"tavrel.gs.Ab3xY", false},  {"other.gs.Ab3xY9", false},   {"tavrel.gs.Ab3xY9.keep", false}};
    for (const auto& f : files) writeFile(dir.filePath(f.name), "x");
    auto c = KeyValueContainer::open("tavrel", dir.path());
    EXPECT_EQ(c->read("a"), QString("1"));
    for (const auto& f : files) EXPECT_EQ(QFile::exists(dir.filePath(f.name)), !f.removed) << f.name;
}

TEST_F(KeyValueContainerTest, MissingFilesStartEmptyAndCreateTheFile) {
    auto c = KeyValueContainer::open("fresh", dir.path());
    EXPECT_TRUE(c->keys().isEmpty());
    // Checked without finishTurn: open itself creates the file, not a later turn of the loop.
    EXPECT_TRUE(QFile::exists(dir.filePath("fresh.gs")));
}

TEST_F(KeyValueContainerTest, UnreachableFolderFailsOpen) {
    // A path through a regular file cannot be created by any user, so the failure does not depend
    // on permission bits, which root would pass.
    writeFile(dir.filePath("file"), "x");
    EXPECT_THROW(KeyValueContainer::open("tavrel", dir.filePath("file/sub")), platform::storage::StorageError);
}

TEST_F(KeyValueContainerTest, AFolderThatCannotBeWrittenKeepsWhatCanBeReadAndSaysChangesWait) {
    // The stored file lies in a place that can be read but not written to: a folder whose
    // parent path runs through a file cannot be created, nor can the file in it.
    writeFile(dir.filePath("file"), "x");
    // Where open throws for the same path, this call returns a usable container that reports from
    // the start that its saves fail.
    auto c = KeyValueContainer::openOrKeepInMemory("tavrel", dir.filePath("file/sub"));
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->isSaveFailing());
    c->write("theme", "dark");
    EXPECT_EQ(c->read("theme"), QString("dark"));
    // A failed flush keeps the change pending and the value readable; it drops neither.
    EXPECT_FALSE(c->flush());
    EXPECT_TRUE(c->hasPendingWrite());
    EXPECT_TRUE(c->isSaveFailing());
    // A readable folder keeps its values, and a later open finds the same container.
    auto again = KeyValueContainer::openOrKeepInMemory("tavrel", dir.filePath("file/sub"));
    // The container kept in memory is shared by name as well. A second object here would lack the
    // unsaved theme.
    EXPECT_EQ(again.get(), c.get());
}

TEST_F(KeyValueContainerTest, ARewriteTheDiskRefusesIsToldAndSavedOnceThereIsRoom) {
    auto c = KeyValueContainer::open("full", dir.path());
    // Saved first, so that a whole file is there for the refused rewrite to leave untouched.
    c->write("a", "1");
    finishTurn(*c);
    // The spies are attached after that first save, so its rewritten signal is not in the counts
    // below.
    QSignalSpy failing(c.get(), &KeyValueContainer::saveFailing);
    QSignalSpy rewritten(c.get(), &KeyValueContainer::rewritten);
    {
        // Every file past a few bytes is refused, as a full disk refuses it.
        testing_support::FileSizeLimit full(8);
        // 4096 characters lie far above the limit of 8 bytes, so the rewrite must fail while the
        // limit is in scope.
        c->write("b", QString(4096, u'x'));
        EXPECT_FALSE(c->flush());
    }
    EXPECT_EQ(failing.count(), 1);
    EXPECT_TRUE(c->isSaveFailing());
    EXPECT_TRUE(c->hasPendingWrite());
    EXPECT_EQ(readJson(dir.filePath("full.gs")).value("b").toString(), QString()) << "the stored file stays whole";
    // The limit ended with its scope, and the same pending change now goes through without being
    // written to the container again.
    EXPECT_TRUE(c->flush());
    EXPECT_FALSE(c->isSaveFailing());
    // One signal for two flushes: the refused one does not report a rewrite.
    EXPECT_EQ(rewritten.count(), 1);
    EXPECT_EQ(readJson(dir.filePath("full.gs")).value("b").toString(), QString(4096, u'x'));
}

// The refused rewrite is tried again a second later on the platform clock, which a test steps.
TEST_F(KeyValueContainerTest, ARefusedRewriteIsTriedAgainASecondLaterOnTheClock) {
    // Installed before open, so that the container finds this clock as the current one when it
    // sets its retry.
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    auto c = KeyValueContainer::open("later", dir.path());
    QSignalSpy rewritten(c.get(), &KeyValueContainer::rewritten);
    {
        // The limit is lifted before time moves, so the first retry already finds room.
        testing_support::FileSizeLimit full(8);
        c->write("b", QString(4096, u'x'));
        EXPECT_FALSE(c->flush());
    }
    EXPECT_TRUE(c->hasPendingWrite());
    // 999 ms leave the retry one short; the single millisecond after it reaches 1000, and the
    // rewrite is done by the time advance returns.
    clock.advance(999);
    EXPECT_TRUE(c->hasPendingWrite());
    EXPECT_EQ(rewritten.count(), 0);
    clock.advance(1);
    EXPECT_FALSE(c->hasPendingWrite());
    EXPECT_EQ(rewritten.count(), 1);
    EXPECT_EQ(readJson(dir.filePath("later.gs")).value("b").toString(), QString(4096, u'x'));
}

// ---- Crash and quit, in a child process -------------------------------------------------------

// The child: run only when the parent starts this binary with the environment set.
TEST(KeyValueContainerChild, Run) {
    const QString mode = qEnvironmentVariable("TAVREL_KV_CHILD");
    const QString folder = qEnvironmentVariable("TAVREL_KV_DIR");
    if (mode.isEmpty()) GTEST_SKIP() << "child process only";
    auto c = KeyValueContainer::open("burst", folder);
    if (mode == "burst") {
        // Bursts of writes, one per turn; each reported turn is on disk. Runs until killed.
        for (int turn = 0;; ++turn) {
            // Key and value both follow from turn and j, so the parent can compute what to expect:
            // turn 3, j 7 gives k3_7 = 307.
            for (int j = 0; j < 20; ++j) c->write(QString("k%1_%2").arg(turn).arg(j), QString::number(turn * 100 + j));
            finishTurn(*c);
            std::printf("turn %d\n", turn);
            // Output to a pipe is buffered in blocks; without the flush the parent would not hear
            // of a turn when it ends.
            std::fflush(stdout);
        }
    }
    if (mode == "quit") {
        // The zero timer fires once exec is running, since an exit asked for earlier would have no
        // effect. The write and the exit share one callback, so the change is still pending when
        // the application begins to quit.
        QTimer::singleShot(0, qApp, [c] {
            c->write("written_before_quit", "yes");
            QCoreApplication::exit(0);
        });
        QCoreApplication::exec();
        ::_exit(0);  // no destructors: only the quit hook may have written
    }
}

namespace {

// Starts this same binary with the filter set to the one child test. The process belongs to
// parent, and QProcess kills a running child when destroyed, so a burst child does not outlive a
// test that returns early on a failed ASSERT.
QProcess* startChild(const QString& mode, const QString& folder, QObject* parent) {
    auto* p = new QProcess(parent);
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("TAVREL_KV_CHILD", mode);
    env.insert("TAVREL_KV_DIR", folder);
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=KeyValueContainerChild.Run"});
    return p;
}

}  // namespace

TEST_F(KeyValueContainerTest, KilledDuringBurstLosesNothingOfCompletedTurns) {
    QObject owner;
    QProcess* child = startChild("burst", dir.path(), &owner);
    ASSERT_TRUE(child->waitForStarted(5000));
    int lastTurn = -1;
    QByteArray out;
    while (lastTurn < 25 && child->waitForReadyRead(10000)) {
        // A read can end in the middle of a line, so the output is collected and split afresh each
        // time. A cut number is too small at worst ("turn 2" of "turn 25"), and max keeps the
        // highest turn seen.
        out += child->readAllStandardOutput();
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith("turn ")) lastTurn = std::max(lastTurn, line.mid(5).toInt());
    }
    ASSERT_GE(lastTurn, 25) << out.toStdString();
    child->kill();  // SIGKILL, in the middle of a later burst
    // The child must be gone before the files are opened here, or two processes would work on
    // them.
    child->waitForFinished(5000);

    auto c = KeyValueContainer::open("burst", dir.path());
    // Checks up to the last turn read from the child. Later turns may have reached the disk too,
    // but nothing is promised about them.
    for (int turn = 0; turn <= lastTurn; ++turn)
        for (int j = 0; j < 20; ++j)
            ASSERT_EQ(c->read(QString("k%1_%2").arg(turn).arg(j)), QString::number(turn * 100 + j))
                << "turn " << turn;
}

TEST_F(KeyValueContainerTest, PendingWritesAreFlushedWhenTheApplicationQuits) {
    QObject owner;
    QProcess* child = startChild("quit", dir.path(), &owner);
    ASSERT_TRUE(child->waitForFinished(20000));
    ASSERT_EQ(child->exitCode(), 0) << child->readAllStandardError().toStdString();
    auto c = KeyValueContainer::open("burst", dir.path());
    EXPECT_EQ(c->read("written_before_quit"), QString("yes"));
}

namespace {
// A Qt message handler is a plain function that captures nothing, so the collected warnings live
// in a static list.
QStringList& warnings() {
    static QStringList list;
    return list;
}
void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg) warnings() << message;
}
}  // namespace

TEST_F(KeyValueContainerTest, ALastChangeIsWrittenWhenTheContainerGoesAndNeverRetriedAfter) {
    // Written by the destructor when the container goes before its turn ended.
    {
        auto c = KeyValueContainer::open("last", dir.path());
        c->write("k", "v");
        // Drops the shared reference, which leaves c as the last owner: the end of the scope then
        // runs the destructor. The container still takes writes after this.
        KeyValueContainer::closeAllForTests();
        c->write("k2", "w");
        ASSERT_TRUE(c->hasPendingWrite());
    }
    // No turn was finished and no flush called after k2 was written, so the destructor is what put
    // it there.
    EXPECT_EQ(readJson(dir.filePath("last.gs")).value("k2").toString(), "w");

    // A folder that is gone by then: one warning that the change is lost, and no retry left
    // behind (a retry would need a timer, which cannot start once the application is gone).
    QTemporaryDir gone;
    auto c = KeyValueContainer::open("lost", gone.path());
    KeyValueContainer::closeAllForTests();
    c->write("k", "v");
    ASSERT_TRUE(gone.remove());
    warnings().clear();
    // Installed around the reset alone, so that warnings from the steps before and after are not
    // counted.
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    c.reset();
    qInstallMessageHandler(previous);
    // ASSERT, because the next line reads the first entry.
    ASSERT_EQ(warnings().size(), 1);
    EXPECT_TRUE(warnings()[0].contains("could not be written")) << qPrintable(warnings()[0]);
}

// ---- The move out of the documents folder ----------------------------------------------------

namespace {

// Gives the permission bits, or -1 if the file cannot be read by stat, so a missing file fails a
// comparison with any mode.
int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 0777);
}

// Two containers as an earlier build left them in the documents folder, readable by all.
struct FormerFolder {
    // The former and the new folder lie under one temporary home. files maps each name to its
    // bytes and is what the tests compare with after a move.
    QTemporaryDir home;
    QString from() const { return home.filePath("Documents"); }
    QString to() const { return home.filePath("data/Tavrel/tavrel"); }
    QHash<QString, QByteArray> files;

    void populate() {
        QDir().mkpath(from());
        // tavrel's main file and backup differ on purpose here: a move that mixed them up would
        // show. The files are then set to 0644, so a later 0600 must come from the move.
        files = {{"tavrel.gs", R"({"finished_onboarding":"true","theme_mode":"dark"})"},
                 {"tavrel.bak", R"({"finished_onboarding":"true"})"},
                 {"tavrel.gs.broken", "{not json"},
                 {"revision_outbox.gs", R"({"queue":"[1,2,3]"})"},
                 {"revision_outbox.bak", R"({"queue":"[1,2,3]"})"}};
        for (auto it = files.begin(); it != files.end(); ++it) {
            writeFile(QDir(from()).filePath(it.key()), it.value());
            ::chmod(QFile::encodeName(QDir(from()).filePath(it.key())).constData(), 0644);
        }
    }
};

const char* const kMovedNames[] = {"tavrel", "revision_outbox"};

}  // namespace

TEST_F(KeyValueContainerTest, TheFormerFolderIsMovedOnceWholeAndOwnerOnly) {
    FormerFolder f;
    f.populate();
    // Something of the user's own beside them stays.
    writeFile(QDir(f.from()).filePath("letter.txt"), "mine");
    // One call moves one container with its backup and .broken file, so both names are needed to
    // empty the folder.
    for (const char* name : kMovedNames) ASSERT_TRUE(KeyValueContainer::moveFromFormerFolder(name, f.from(), f.to()));

    for (auto it = f.files.begin(); it != f.files.end(); ++it) {
        const QString moved = QDir(f.to()).filePath(it.key());
        EXPECT_EQ(readFile(moved), it.value()) << it.key().toStdString();
        EXPECT_EQ(modeOf(moved), 0600) << it.key().toStdString();
        EXPECT_FALSE(QFileInfo::exists(QDir(f.from()).filePath(it.key()))) << it.key().toStdString();
    }
    EXPECT_EQ(QDir(f.from()).entryList(QDir::Files | QDir::Hidden), QStringList{"letter.txt"});
    EXPECT_EQ(QDir(f.to()).entryList({"*.move"}, QDir::Files | QDir::Hidden), QStringList());
    // The three levels that the move had to create: data, Tavrel and tavrel.
    for (const QString& folder : {f.to(), QFileInfo(f.to()).absolutePath(), f.home.filePath("data")})
        EXPECT_EQ(modeOf(folder), 0700) << folder.toStdString();

    // Once: an earlier build run again leaves its files where it wrote them.
    writeFile(QDir(f.from()).filePath("tavrel.gs"), R"({"theme_mode":"light"})");
    // Returns true though nothing is moved: the container already in the new folder wins, and the
    // older build's file stays where it is.
    ASSERT_TRUE(KeyValueContainer::moveFromFormerFolder("tavrel", f.from(), f.to()));
    EXPECT_EQ(readFile(QDir(f.to()).filePath("tavrel.gs")), f.files.value("tavrel.gs"));
    EXPECT_TRUE(QFileInfo::exists(QDir(f.from()).filePath("tavrel.gs")));

    // The moved container opens with its values, and its rewrites stay owner-only.
    auto c = KeyValueContainer::open("tavrel", f.to());
    EXPECT_EQ(c->read("theme_mode"), QString("dark"));
    c->write("theme_mode", "system");
    finishTurn(*c);
    // A rewrite may put a new file in place of the moved one, so the mode is checked again for
    // both files.
    EXPECT_EQ(modeOf(c->filePath()), 0600);
    EXPECT_EQ(modeOf(c->backupPath()), 0600);
}

TEST_F(KeyValueContainerTest, ANewContainerIsOwnerOnlyInAFolderOfItsOwn) {
    // None of the three levels exists yet; open has to create them all.
    const QString folder = dir.filePath("data/Tavrel/tavrel");
    auto c = KeyValueContainer::open("tavrel", folder);
    c->write("k", "v");
    finishTurn(*c);
    EXPECT_EQ(modeOf(c->filePath()), 0600);
    EXPECT_EQ(modeOf(c->backupPath()), 0600);
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(dir.filePath("data")), 0700);
}

TEST_F(KeyValueContainerTest, AMoveThatCannotFinishKeepsTheFormerFilesAsTheContainer) {
    FormerFolder f;
    f.populate();
    // The new folder cannot be made: a file stands where it would go.
    writeFile(f.home.filePath("data"), "a file");
    // A refusal is told by false, not by an exception, and must leave every former file whole for
    // a later try.
    EXPECT_FALSE(KeyValueContainer::moveFromFormerFolder("tavrel", f.from(), f.to()));
    for (auto it = f.files.begin(); it != f.files.end(); ++it)
        EXPECT_EQ(readFile(QDir(f.from()).filePath(it.key())), it.value()) << it.key().toStdString();
    // Once the way is free, the next start moves them.
    ASSERT_TRUE(QFile::remove(f.home.filePath("data")));
    EXPECT_TRUE(KeyValueContainer::moveFromFormerFolder("tavrel", f.from(), f.to()));
    EXPECT_EQ(readFile(QDir(f.to()).filePath("tavrel.gs")), f.files.value("tavrel.gs"));
}

// The child that moves and is killed: run only when the parent starts this binary so.
TEST(KeyValueContainerChild, MoveUntilKilled) {
    const QString home = qEnvironmentVariable("TAVREL_KV_MOVE_HOME");
    if (home.isEmpty()) GTEST_SKIP() << "child process only";
    // Static, so that the hook can use them without capturing. The count runs on across both
    // containers, which makes stopAt a step of the whole move.
    static int stopAt = qEnvironmentVariableIntValue("TAVREL_KV_MOVE_STOP_AT");
    static int passed = 0;
    KeyValueContainer::setMoveStepHookForTests([](int) {
        // SIGKILL cannot be caught, so no destructor or exit handler tidies up. If stopAt lies
        // past the last step, the child reaches its _exit(0) instead.
        if (++passed == stopAt) ::kill(::getpid(), SIGKILL);
    });
    for (const char* name : kMovedNames)
        KeyValueContainer::moveFromFormerFolder(name, home + "/Documents", home + "/data/Tavrel/tavrel");
    ::_exit(0);
}

TEST_F(KeyValueContainerTest, AMoveKilledAtAnyStepIsFinishedByTheNextStartLosingNothing) {
    bool killedLast = true;
    // Kills the child one step later each round, in a fresh folder. A killed child counts as
    // CrashExit; the first round that ends normally has gone past the last step, and the loop
    // stops with each step covered.
    for (int stopAt = 1; killedLast; ++stopAt) {
        FormerFolder f;
        f.populate();
        QProcess child;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("TAVREL_KV_MOVE_HOME", f.home.path());
        env.insert("TAVREL_KV_MOVE_STOP_AT", QString::number(stopAt));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=KeyValueContainerChild.MoveUntilKilled"});
        ASSERT_TRUE(child.waitForFinished(20000));
        killedLast = child.exitStatus() == QProcess::CrashExit;
        ASSERT_LT(stopAt, 40) << "the move never ends";

        // At the kill, every file is whole in one folder or the other.
        for (auto it = f.files.begin(); it != f.files.end(); ++it) {
            // A missing file reads as empty, and no file of the set is empty, so a file lost from
            // both folders cannot pass.
            const QByteArray old = readFile(QDir(f.from()).filePath(it.key()));
            const QByteArray moved = readFile(QDir(f.to()).filePath(it.key()));
            EXPECT_TRUE(old == it.value() || moved == it.value()) << it.key().toStdString() << " at step " << stopAt;
        }
        // The next start finishes it.
        for (const char* name : kMovedNames) ASSERT_TRUE(KeyValueContainer::moveFromFormerFolder(name, f.from(), f.to()));
        for (auto it = f.files.begin(); it != f.files.end(); ++it) {
            EXPECT_EQ(readFile(QDir(f.to()).filePath(it.key())), it.value()) << it.key().toStdString() << " at step " << stopAt;
            EXPECT_FALSE(QFileInfo::exists(QDir(f.from()).filePath(it.key()))) << it.key().toStdString() << " at step " << stopAt;
        }
        // A half-done copy left by the kill must be used up or cleared by this second run.
        EXPECT_EQ(QDir(f.to()).entryList({"*.move"}, QDir::Files | QDir::Hidden), QStringList()) << "at step " << stopAt;
    }
}
