#include "platform/modules/lazy_module.h"

#include <gtest/gtest.h>

#include <QLibrary>

TEST(LazyModuleTest, AModuleIsLoadedAtItsFirstLookupAndAMissingOneGivesNothing) {
    // A test program does not link the modules: they come from the data folder when asked for.
    EXPECT_TRUE(platform::moduleFunction(QStringLiteral("tavrel_phone"), "tavrel_phone_dialling_code_of"));
    EXPECT_TRUE(platform::moduleFunction(QStringLiteral("tavrel_xlsx"), "tavrel_xlsx_new_writer"));
    EXPECT_FALSE(platform::moduleFunction(QStringLiteral("tavrel_phone"), "no_such_function"));
    EXPECT_FALSE(platform::moduleFunction(QStringLiteral("tavrel_no_such_module"), "anything"));
    EXPECT_FALSE(platform::moduleFunction(QStringLiteral("tavrel_no_such_module"), "anything"));  // asked once
}
