/* The view's status text without a window: a month whose cycles all start at
   phase 0, so each value at a column is a sine known from outside the module. */
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "host/view/view_status.h"
#include "june_2000.h"

static std::wstring Status(const MonthReport& report, int width, int height, int inside, int x,
                           int y) {
    PointerPlace pointer = {inside, x, y};
    wchar_t text[512];
    wmemset(text, L'#', 512);
    FormatViewStatus(&report, width, height, &pointer, text, 512);
    return text;
}

static const wchar_t MONTH_LINE[] =
    L"June 2000: 30 days, day count 5572 from the birth date 1985-02-28\r\n"
    L"critical days: physical Jun 12, 23; emotional none; intellectual Jun 6";

TEST(ViewStatus, DayUnderThePointerOverTheChartArea) {
    MonthReport report = ZeroPhaseJune2000();
    /* 125 columns: column x is x / 4 days into the month, so column 23 is
       5.75 days in (day 6), a quarter of the physical cycle: its crest. The
       other two are sin(2 pi 5.75 / 28) and sin(2 pi 5.75 / 33). */
    EXPECT_EQ(L"Tue 2000-06-06, day 6 of 30\r\n"
              L"physical 100.0%   emotional 96.1%   intellectual 88.9%   crossing zero: "
              L"intellectual",
              Status(report, 125, 100, 1, 23, 50));
    /* The first column is the month's first moment: every sine is 0. */
    EXPECT_EQ(L"Thu 2000-06-01, day 1 of 30\r\n"
              L"physical 0.0%   emotional 0.0%   intellectual 0.0%",
              Status(report, 125, 100, 1, 0, 99));
    /* Day 12 crosses zero in the physical cycle. */
    std::wstring day12 = Status(report, 125, 100, 1, 46, 20);
    EXPECT_EQ(0u, day12.rfind(L"Mon 2000-06-12, day 12 of 30\r\n", 0)) << day12.c_str();
    EXPECT_NE(std::wstring::npos, day12.find(L"crossing zero: physical")) << day12.c_str();
}

TEST(ViewStatus, MonthSummaryOffTheChartArea) {
    MonthReport report = ZeroPhaseJune2000();
    static const struct {
        const char* name;
        int inside, x, y;
    } places[] = {
        {"over the legend band, one row above the chart", 1, 23, 19},
        {"outside the window", 0, 23, 50},
        {"right of the image", 1, 125, 50},
        {"left of the image", 1, -1, 50},
        {"below the image", 1, 23, 100},
        {"past the curves' end (t = 30.25 days)", 1, 121, 50},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        EXPECT_EQ(MONTH_LINE, Status(report, 125, 100, place.inside, place.x, place.y));
    }
    /* The last column that still shows a day: t = 30 exactly, day 30. */
    std::wstring last = Status(report, 125, 100, 1, 120, 50);
    EXPECT_EQ(0u, last.rfind(L"Fri 2000-06-30, day 30 of 30\r\n", 0)) << last.c_str();
}

TEST(ViewStatus, NoImageAndOneColumn) {
    MonthReport report = ZeroPhaseJune2000();
    EXPECT_EQ(L"", Status(report, 0, 100, 1, 0, 50));
    /* One column gives 0 / 0 days: no day, the summary. */
    EXPECT_EQ(MONTH_LINE, Status(report, 1, 100, 1, 0, 50));
}
