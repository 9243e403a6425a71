// One QApplication on the offscreen platform for every test binary.
#include "platform/accessibility/semantics.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <sys/stat.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Everything a run makes for itself lives in one private folder, removed as main returns. A
    // child test process started by a test makes its own inside its parent's: a child killed on
    // purpose never returns from main, and its folders then go with the parent's.
    const QString parentRoot = qEnvironmentVariable("TAVREL_TEST_ROOT");
    QTemporaryDir root(parentRoot.isEmpty() ? QDir::tempPath() + QStringLiteral("/tavrel-tests-XXXXXX")
                                            : parentRoot + QStringLiteral("/child-XXXXXX"));
    if (parentRoot.isEmpty()) qputenv("TAVREL_TEST_ROOT", QFile::encodeName(root.path()));
    // A private runtime folder keeps Qt quiet and tests apart from the user's session.
    const QString runtime = root.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    // A home of its own: ctest runs many test processes at once, and the stores they keep in the
    // shared home's test folders would be read and written by each other. A child test process
    // started by a test shares its parent's.
    if (!qEnvironmentVariableIsSet("TAVREL_TEST_HOME")) {
        const QString home = root.filePath(QStringLiteral("home"));
        QDir().mkpath(home);
        qputenv("TAVREL_TEST_HOME", QFile::encodeName(home));
        qputenv("HOME", QFile::encodeName(home));
    } else {
        qputenv("HOME", qgetenv("TAVREL_TEST_HOME"));
    }
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setOrganizationName("TavrelTests");
    QApplication::setApplicationName("tavrel-tests");
    // As the app does: its own controls answer assistive technology (TAVREL_TOOLKIT_SEMANTICS=1
    // leaves the toolkit's own answers alone, to measure what it gives without them).
    if (!qEnvironmentVariableIsSet("TAVREL_TOOLKIT_SEMANTICS")) platform::installSemantics();
    return RUN_ALL_TESTS();
}
