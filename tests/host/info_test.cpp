/* "biohost info" against known day counts, phases, dates and weekdays, a
   model of the sines, and the chart the DLL draws. */
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assertions.h"
#include "biohost_run.h"
#include "chart_colours.h"
#include "test_support.h"

static const char* const CYCLES[3] = {"physical", "emotional", "intellectual"};

struct InfoReport {
    bool parsed = false;
    int monthDays = 0, dayCount = 0;
    int phases[3] = {};
    std::vector<std::string> values[3]; /* as printed, day 1 first */
    std::vector<std::string> dates, weekdays;
    std::vector<int> critical[3], high[3], low[3];
};

static bool ReadIntAfter(const std::string& json, const std::string& key, int* value) {
    size_t at = json.find("\"" + key + "\": ");
    return at != std::string::npos && sscanf(json.c_str() + at + key.size() + 4, "%d", value) == 1;
}

/* The lists of one of "critical", "high" and "low", per cycle. */
static bool ReadDayLists(const std::string& json, const char* name, std::vector<int>* lists) {
    size_t at = json.find("\"" + std::string(name) + "\": {");
    if (at == std::string::npos) {
        return false;
    }
    for (int c = 0; c < 3; c++) {
        size_t open = json.find("\"" + std::string(CYCLES[c]) + "\": [", at);
        size_t close = json.find(']', open);
        if (open == std::string::npos || close == std::string::npos) {
            return false;
        }
        std::string items = json.substr(json.find('[', open) + 1, close - json.find('[', open) - 1);
        int day, used;
        for (const char* p = items.c_str(); sscanf(p, " %d%n", &day, &used) == 1;) {
            lists[c].push_back(day);
            p += used;
            p += *p == ',';
        }
        at = close;
    }
    return true;
}

static InfoReport ParseInfo(const std::string& json) {
    InfoReport report;
    if (!ReadIntAfter(json, "monthDays", &report.monthDays) ||
        !ReadIntAfter(json, "dayCount", &report.dayCount)) {
        return report;
    }
    size_t phases = json.find("\"phases\": ");
    if (phases == std::string::npos ||
        sscanf(json.c_str() + phases,
               "\"phases\": {\"physical\": %d, \"emotional\": %d, \"intellectual\": %d}",
               &report.phases[0], &report.phases[1], &report.phases[2]) != 3) {
        return report;
    }
    for (size_t at = json.find("{\"day\": "); at != std::string::npos;
         at = json.find("{\"day\": ", at + 1)) {
        int day;
        char v[3][32], date[16], weekday[4];
        if (sscanf(json.c_str() + at,
                   "{\"day\": %d, \"date\": \"%15[^\"]\", \"weekday\": \"%3[^\"]\", "
                   "\"physical\": %31[^,], \"emotional\": %31[^,], \"intellectual\": %31[^}]}",
                   &day, date, weekday, v[0], v[1], v[2]) != 6) {
            return report;
        }
        report.dates.push_back(date);
        report.weekdays.push_back(weekday);
        for (int c = 0; c < 3; c++) {
            report.values[c].push_back(v[c]);
        }
    }
    report.parsed = ReadDayLists(json, "critical", report.critical) &&
                    ReadDayLists(json, "high", report.high) &&
                    ReadDayLists(json, "low", report.low);
    return report;
}

static const char* const WEEKDAYS[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

/* A row's dates and what is known of its month: the day count and phases of
   the module's calendar (as its unit tests know them), the month's length and
   the weekday of its first day in the real calendar. */
struct Setting {
    const char* name;
    int birth[3], month[2];
    int dayCount, phases[3];
    int monthDays;
    int firstWeekday; /* index into WEEKDAYS */
};

static const Setting SETTINGS[] = {
    {"defaults", {1970, 7, 6}, {2000, 6}, 10923, {21, 3, 0}, 30, 3},
    {"same year, both leap adjustments", {1996, 1, 15}, {1996, 5}, 20, {20, 20, 20}, 31, 2},
    {"leap target in March", {1990, 5, 10}, {2004, 3}, 5043, {6, 3, 27}, 31, 0},
    {"February", {1985, 2, 28}, {2010, 2}, 9104, {19, 4, 29}, 28, 0},
    {"target before birth", {2000, 5, 10}, {1990, 1}, 237, {7, 13, 6}, 31, 0},
    {"a day beyond its month", {1990, 2, 31}, {1990, 6}, -1, {-1, -1, -1}, 30, 4},
};

/* The cycles' lengths in days. */
static const int CYCLE_DAYS[3] = {23, 28, 33};

/* A cycle's value in percent t days into a month whose phase is given: the
   sine through a whole cycle of its length. */
static double ModelPercent(int cycle, int phase, double t) {
    const double pi = 3.14159265358979323846;
    return 100.0 * sin(2.0 * pi * (phase + t) / CYCLE_DAYS[cycle]);
}

/* Whether a printed value reads the model's value: one decimal, rounded (a
   hair of slack for the module's own sine), and no sign on a zero. */
static bool ReadsAs(const std::string& printed, double model) {
    char digits[32];
    int used = 0;
    if (sscanf(printed.c_str(), "%31[-0-9.]%n", digits, &used) != 1 ||
        used != (int)printed.size()) {
        return false;
    }
    size_t point = printed.find('.');
    if (point == std::string::npos || point + 2 != printed.size() || printed == "-0.0") {
        return false;
    }
    return fabs(atof(printed.c_str()) - model) <= 0.05 + 1e-6;
}

/* A settings folder holding the row's dates (the rest the defaults): a file
   may hold dates that the command line refuses, such as February 31. */
static std::string SettingsArguments(const Setting& s, const TempDir& dir) {
    WriteFileBytes(dir.File("vy_bio.dat"),
                   IntBytes({s.birth[0], s.birth[1], s.birth[2], s.month[0], s.month[1], 12, 1970,
                             7, 6, 1996, 11, 16, 245, 245, 255}));
    return "--settings-dir \"" + dir.path.substr(0, dir.path.size() - 1) + "\"";
}

static InfoReport RunInfo(const Setting& s) {
    TempDir dir;
    BiohostRun run = RunBiohost("info --json " + SettingsArguments(s, dir));
    EXPECT_EQ(0u, run.exitCode) << run.err;
    InfoReport report = ParseInfo(run.out);
    EXPECT_TRUE(report.parsed) << run.out;
    return report;
}

TEST(BiohostInfo, NumbersAreTheModulesCountPhasesAndSines) {
    for (const Setting& s : SETTINGS) {
        SCOPED_TRACE(s.name);
        InfoReport report = RunInfo(s);
        EXPECT_EQ(s.dayCount, report.dayCount);
        EXPECT_EQ(s.monthDays, report.monthDays);
        for (int c = 0; c < 3; c++) {
            EXPECT_EQ(s.phases[c], report.phases[c]) << CYCLES[c];
            ASSERT_EQ((size_t)s.monthDays, report.values[c].size()) << CYCLES[c];
            for (int day = 1; day <= s.monthDays; day++) {
                /* Day d starts d - 1 days into the month. */
                double model = ModelPercent(c, s.phases[c], day - 1);
                EXPECT_TRUE(ReadsAs(report.values[c][day - 1], model))
                    << CYCLES[c] << " day " << day << ": " << report.values[c][day - 1]
                    << ", expected " << model;
            }
        }
        /* Each day's date and weekday, the weekdays running on from the first's. */
        ASSERT_EQ((size_t)s.monthDays, report.dates.size());
        ASSERT_EQ((size_t)s.monthDays, report.weekdays.size());
        for (int day = 1; day <= s.monthDays; day++) {
            char date[16];
            snprintf(date, sizeof(date), "%04d-%02d-%02d", s.month[0], s.month[1], day);
            EXPECT_EQ(date, report.dates[(size_t)day - 1]);
            EXPECT_EQ(WEEKDAYS[(s.firstWeekday + day - 1) % 7], report.weekdays[(size_t)day - 1])
                << date;
        }
    }
}

TEST(BiohostInfo, CriticalDaysAndPeaksOfTheDefaultMonth) {
    InfoReport report = RunInfo(SETTINGS[0]);
    /* Where each sine crosses zero and turns, worked out from its phase and
       cycle: physical 21 of 23 crosses at t = 2, 13.5, 25 and turns at 7.75
       and 19.25; emotional 3 of 28 at 11, 25 and 4, 18; intellectual 0 of 33
       starts on the line, crosses at 16.5 and turns at 8.25 and 24.75. Day d
       spans t = d - 1 to d; a peak is the day starting nearest the turn. */
    const std::vector<int> critical[3] = {{3, 14, 26}, {12, 26}, {1, 17}};
    const std::vector<int> high[3] = {{9}, {5}, {9}};
    const std::vector<int> low[3] = {{20}, {19}, {26}};
    for (int c = 0; c < 3; c++) {
        SCOPED_TRACE(CYCLES[c]);
        EXPECT_EQ(critical[c], report.critical[c]);
        EXPECT_EQ(high[c], report.high[c]);
        EXPECT_EQ(low[c], report.low[c]);
    }
}

/* The chart of a wide, low image: 3101 columns put day d at column 100 (d - 1)
   exactly, and a curve rises less than a row per column, so each column holds
   one point of each curve that no later curve covers. */
enum { CHART_W = 3101, CHART_H = 100, BAND = CHART_H / 10, TOP = 2 * BAND };
enum { AREA_H = CHART_H - TOP, ZERO_ROW = TOP + AREA_H / 2 };

struct Bmp {
    std::vector<unsigned char> bytes;
    unsigned Pixel(int x, int y) const {
        size_t stride = ((size_t)CHART_W * 3 + 3) / 4 * 4;
        const unsigned char* p = &bytes[54 + (size_t)(CHART_H - 1 - y) * stride + 3 * (size_t)x];
        return (unsigned)p[2] << 16 | (unsigned)p[1] << 8 | p[0];
    }
};

/* +1 above the zero line, -1 below, 0 on it; 2 when the curve is not in the
   column (covered by a later curve, or past the end of the month). */
static int CurveSide(const Bmp& chart, int x, unsigned colour) {
    for (int y = TOP; y < CHART_H; y++) {
        if (chart.Pixel(x, y) == colour) {
            return y < ZERO_ROW ? 1 : y > ZERO_ROW ? -1 : 0;
        }
    }
    return 2;
}

TEST(BiohostInfo, SignsAndCrossingsAgreeWithTheChart) {
    static const unsigned COLOURS[3] = {PHYSICAL, EMOTIONAL, INTELLECTUAL};
    /* Within one row of the line the chart truncates to the line itself. */
    const double onTheLine = 100.0 * 2 / AREA_H + 0.05;
    for (const Setting& s : SETTINGS) {
        SCOPED_TRACE(s.name);
        TempDir dir;
        std::string out = dir.File("chart.bmp");
        char size[32];
        snprintf(size, sizeof(size), " --size %dx%d", CHART_W, CHART_H);
        BiohostRun render =
            RunBiohost("render --out \"" + out + "\"" + size + " " + SettingsArguments(s, dir));
        ASSERT_EQ(0u, render.exitCode) << render.err;
        Bmp chart = {ReadFileBytes(out)};
        ASSERT_EQ(54u + ((size_t)CHART_W * 3 + 3) / 4 * 4 * CHART_H, chart.bytes.size());
        InfoReport report = RunInfo(s);
        for (int c = 0; c < 3; c++) {
            SCOPED_TRACE(CYCLES[c]);
            int seen = 0;
            for (int day = 1; day <= report.monthDays && day <= (int)report.values[c].size();
                 day++) {
                int side = CurveSide(chart, 100 * (day - 1), COLOURS[c]);
                double value = atof(report.values[c][day - 1].c_str());
                if (side == 2) {
                    continue;
                }
                seen++;
                if (side == 0) {
                    EXPECT_LT(fabs(value), onTheLine) << "day " << day << " on the line";
                } else {
                    EXPECT_EQ(side, value > 0 ? 1 : -1)
                        << "day " << day << " value " << report.values[c][day - 1];
                }
                /* A day is critical when the curve goes from one side of the
                   line to the other by the start of the next day. */
                int next = CurveSide(chart, 100 * day, COLOURS[c]);
                bool critical = std::find(report.critical[c].begin(), report.critical[c].end(),
                                          day) != report.critical[c].end();
                if (next != 2 && side != 0 && next != 0) {
                    EXPECT_EQ(side != next, critical) << "day " << day;
                }
            }
            EXPECT_GT(seen, report.monthDays / 2) << "the curve is missing from most days";
        }
    }
}

TEST(BiohostInfo, ReadsTheSettingsDirectoryWithoutWritingIt) {
    TempDir dir;
    std::vector<unsigned char> file =
        IntBytes({1985, 2, 28, 2010, 12, 12, 1970, 7, 6, 1996, 11, 16, 1, 2, 3});
    WriteFileBytes(dir.File("vy_bio.dat"), file);
    std::string settings = dir.path.substr(0, dir.path.size() - 1);
    BiohostRun run = RunBiohost("info --settings-dir \"" + settings + "\"");
    ASSERT_EQ(0u, run.exitCode) << run.err;
    /* The counts of the module's calendar from 1985-02-28, as for real dates. */
    EXPECT_EQ(0u, run.out.rfind("birth date 1985-02-28, month shown 2010-12 (31 days)\nday count "
                                "9407;",
                                0))
        << run.out.substr(0, 120);

    run = RunBiohost("info --json --month 2011-02 --settings-dir \"" + settings + "\"");
    InfoReport report = ParseInfo(run.out);
    EXPECT_EQ(9469, report.dayCount);
    EXPECT_EQ(28, report.monthDays);
    EXPECT_EQ(file, ReadFileBytes(dir.File("vy_bio.dat")));
}

TEST(BiohostInfo, MistakesGiveOneLineAndNoReport) {
    TempDir dir;
    const struct {
        const char* name;
        std::string arguments;
        const char* mentions;
    } cases[] = {
        {"unknown option", "info --colour 1", "--colour"},
        {"month 13", "info --month 2000-13", "YYYY-MM"},
        {"month without a year", "info --month 06", "YYYY-MM"},
        {"year 0", "info --birth 0-1-1", "YYYY-MM-DD"},
        {"day 32", "info --birth 2000-1-32", "YYYY-MM-DD"},
        {"February 31", "info --birth 1990-02-31", "1990-02 has 28 days"},
        {"February 29 of a common year", "info --birth 1900-02-29", "1900-02 has 28 days"},
        {"April 31", "info --birth 2000-04-31", "2000-04 has 30 days"},
        {"two report forms", "info --json --csv", "choose one"},
        {"trailing text", "info --birth 2000-1-1x", "YYYY-MM-DD"},
        {"missing value", "info --birth", "needs a value"},
        {"missing directory", "info --settings-dir \"" + dir.File("nothere") + "\"",
         "no such directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BiohostRun run = RunBiohost(c.arguments);
        EXPECT_TRUE(OneLineMistake(run.exitCode, run.out, run.err, c.mentions));
    }
}
