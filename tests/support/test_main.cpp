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
    // A private runtime folder keeps Qt quiet and tests apart from the user's session.
    QTemporaryDir runtimeDir;
    runtimeDir.setAutoRemove(true);
    ::chmod(QFile::encodeName(runtimeDir.path()).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
    // A home of its own: ctest runs many test processes at once, and the stores they keep in the
    // shared home's test folders would be read and written by each other. A child test process
    // started by a test shares its parent's.
    QTemporaryDir homeDir;
    homeDir.setAutoRemove(true);
    if (!qEnvironmentVariableIsSet("TAVREL_TEST_HOME")) {
        qputenv("TAVREL_TEST_HOME", QFile::encodeName(homeDir.path()));
        qputenv("HOME", QFile::encodeName(homeDir.path()));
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
