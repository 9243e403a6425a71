/*
 * Checks AppLog from two sides: what a Capture collects while it is in scope, and what reaches
 * Qt's message handler. For the second, a handler that stores each line in a static list is
 * installed, and the previous one is put back before the comparison.
 */
#include "app/infrastructure/errors/app_log.h"

#include <gtest/gtest.h>

using app::AppLog;

TEST(AppLogTest, EntriesCarryTagMessageErrorAndStack) {
    AppLog::Capture outer;
    {
        // A nested capture does not take entries away from the outer one, which ends with two:
        // this error and the debug line after the block.
        AppLog::Capture inner;
        AppLog::error("MushafController", "page failed", "SqlError: no such table", "#0 frame");
        ASSERT_EQ(inner.entries().size(), 1);
    }
    AppLog::debug("HttpHelper.get", "https://api.tavrel.example/v2/x");
    ASSERT_EQ(outer.entries().size(), 2);
    const AppLog::Entry& e = outer.entries().first();
    EXPECT_EQ(e.tag, "MushafController");
    EXPECT_EQ(e.message, "page failed");
    EXPECT_EQ(e.error, "SqlError: no such table");
    EXPECT_EQ(e.stackTrace, "#0 frame");
    EXPECT_TRUE(e.isError);
    EXPECT_FALSE(outer.entries().last().isError);
    EXPECT_EQ(outer.withTag("HttpHelper.get").size(), 1);
}

#include <QLoggingCategory>
#include <QStringList>

namespace {
QStringList& printed() {
    static QStringList lines;
    return lines;
}
void keep(QtMsgType, const QMessageLogContext&, const QString& text) { printed() << text; }
}  // namespace

TEST(AppLogTest, TheDebugLogStaysQuietUnlessAskedForAndErrorsAlwaysShow) {
    printed().clear();
    const QtMessageHandler previous = qInstallMessageHandler(keep);
    AppLog::debug("HttpHelper.get", "https://api.tavrel.example/v2/slider");
    AppLog::error("ToolsController", "competition not loaded");
    QLoggingCategory::setFilterRules("tavrel.debug=true");
    AppLog::debug("HttpHelper.get", "asked for");
    // The rules apply to the whole process, so the override is cleared before other tests run.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    EXPECT_EQ(printed(), (QStringList{"[ToolsController] competition not loaded", "[HttpHelper.get] asked for"}));
}
