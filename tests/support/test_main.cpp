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
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setOrganizationName("TavrelTests");
    QApplication::setApplicationName("tavrel-tests");
    // As the app does: its own controls answer assistive technology (TAVREL_TOOLKIT_SEMANTICS=1
    // leaves the toolkit's own answers alone, to measure what it gives without them).
    if (!qEnvironmentVariableIsSet("TAVREL_TOOLKIT_SEMANTICS")) platform::installSemantics();
    return RUN_ALL_TESTS();
}
