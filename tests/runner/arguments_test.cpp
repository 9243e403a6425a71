/*
 * Checks how command line text reaches the app: UTF-16 turned into UTF-8, and argv turned into a
 * list of strings without the program path.
 */
#include "runner/host_main.h"

#include <gtest/gtest.h>

using namespace host;

TEST(Arguments, WideToUtf8) {
    struct Case { std::u16string in; std::string want; };
    const Case cases[] = {
        {u"", ""},
        {u"tavrel://roots/x", "tavrel://roots/x"},
        {u"كتب", "كتب"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string(1, char16_t(0xD800)), ""},          // lone high surrogate
        {std::u16string(1, char16_t(0xDC00)) + u"a", ""},   // lone low surrogate
    };
    // A lone surrogate empties the whole result: the valid "a" after 0xD800's low counterpart
    // 0xDC00 is dropped too.
    for (const Case& c : cases) EXPECT_EQ(WideToUtf8(c.in.c_str()), c.want);
    EXPECT_EQ(WideToUtf8(nullptr), "");
}

TEST(Arguments, EveryArgumentAfterTheProgramPathInOrder) {
    char a0[] = "/opt/tavrel/tavrel", a1[] = "tavrel://roots/كتب", a2[] = "--x", a3[] = "";
    char* argv[] = {a0, a1, a2, a3, nullptr};
    EXPECT_EQ(CollectCommandLineArguments(4, argv), (std::vector<std::string>{"tavrel://roots/كتب", "--x", ""}));
    // The count limits what is read: with 1 the list is empty although argv holds more.
    EXPECT_TRUE(CollectCommandLineArguments(1, argv).empty());
}
