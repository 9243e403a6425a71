/*
 * Checks how three clock formatters write a span given in seconds, over a table of spans and then
 * over a negative one. Where there is no hour field the minutes run on past 59, so 7500 seconds
 * read 125:00 there and 02:05:00 with hours.
 */
#include "app/infrastructure/utils/clock_text.h"

#include <gtest/gtest.h>

#include <utility>

using namespace app;

TEST(ClockTextTest, ReadsASpanAsAClock) {
    struct Case { qint64 seconds; const char* mmss; const char* mss; const char* hhmmss; };
    // Hours do not wrap at a day and may widen past two digits: in the last row 360000 / 3600
    // gives 100:00:00.
    const Case cases[] = {
        {0, "00:00", "0:00", "00:00:00"},         {9, "00:09", "0:09", "00:00:09"},
        {60, "01:00", "1:00", "00:01:00"},        {425, "07:05", "7:05", "00:07:05"},
        {3599, "59:59", "59:59", "00:59:59"},     {3600, "60:00", "60:00", "01:00:00"},
        {7500, "125:00", "125:00", "02:05:00"},   {11229, "187:09", "187:09", "03:07:09"},
        {360000, "6000:00", "6000:00", "100:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clockMmSs(c.seconds), QString(c.mmss)) << c.seconds;
        EXPECT_EQ(clockMSs(c.seconds), QString(c.mss)) << c.seconds;
        EXPECT_EQ(clockHhMmSs(c.seconds), QString(c.hhmmss)) << c.seconds;
    }
    // A span below zero is no time at all for the padded clocks.
    EXPECT_EQ(clockMmSs(-5), QString("00:00"));
    EXPECT_EQ(clockHhMmSs(-5), QString("00:00:00"));
}
