#include <gtest/gtest.h>

#include <string.h>
#include <map>
#include <random>
#include <set>
#include <utility>

#include "chart/chart.h"
#include "settings/settings.h"
#include "assertions.h"
#include "chart_colours.h"
#include "stepped_drawing.h"
#include "test_support.h"

static const unsigned BACKGROUND = 0xF5F5FFu; /* red 245, green 245, blue 255 */

/* The default settings, restored afterwards so other tests see the record as
   they left it. */
class ChartArea : public testing::Test {
  protected:
    void SetUp() override {
        saved = BioSettings;
        TempDir empty;
        LoadSettings(empty.Path());
    }
    void TearDown() override {
        BioSettings = saved;
    }
    BioSettingsRecord saved;
};

/* Checks every pixel of rows top to top + height - 1 that no curve drew
   against the background, the zero line and the given grid columns, and
   returns the curve pixels found. */
static std::map<std::pair<int, int>, unsigned>
CheckArea(const TestImage& image, int top, int height, const std::map<int, unsigned>& grid) {
    std::map<std::pair<int, int>, unsigned> curves;
    int wrong = 0;
    for (int y = top; y < top + height; y++) {
        for (int x = 0; x < image.Width(); x++) {
            unsigned pixel = image.Pixel(x, y);
            if (IsCurve(pixel)) {
                curves[std::make_pair(x, y)] = pixel;
                continue;
            }
            auto column = grid.find(x);
            unsigned expected = column != grid.end()    ? column->second
                                : y == top + height / 2 ? GREY
                                                        : BACKGROUND;
            if (pixel != expected && wrong++ < 10) {
                ADD_FAILURE() << "at " << x << "," << y << " got " << std::hex << pixel
                              << ", expected " << expected;
            }
        }
    }
    return curves;
}

static int LastCurveColumn(const std::map<std::pair<int, int>, unsigned>& curves) {
    int last = -1;
    for (const auto& point : curves) {
        last = point.first.first > last ? point.first.first : last;
    }
    return last;
}

TEST_F(ChartArea, DefaultJuneOn600x400) {
    TestImage image(600, 400, 24, 7);
    DrawChartArea(image.dib, 80, 320);

    for (int y = 0; y < 80; y++) {
        for (int x = 0; x < 600; x++) {
            ASSERT_EQ(UNTOUCHED, image.Pixel(x, y)) << "above the area at " << x << "," << y;
        }
    }
    const int columns[] = {0,   19,  38,  58,  77,  96,  116, 135, 154, 174, 193,
                           212, 232, 251, 270, 290, 309, 329, 348, 367, 387, 406,
                           425, 445, 464, 483, 503, 522, 541, 561, 580};
    std::map<int, unsigned> grid;
    for (int x : columns) {
        grid[x] = x == 0 || x == 193 || x == 387 || x == 580 ? BLACK : GREY;
    }
    auto curves = CheckArea(image, 80, 320, grid);

    /* June has 30 days: t is 29.96 at x = 579 and 30.02 at x = 580. */
    EXPECT_EQ(579, LastCurveColumn(curves));
    bool lastRed = false;
    for (int y = 80; y < 400; y++) {
        lastRed = lastRed || image.Pixel(579, y) == INTELLECTUAL;
    }
    EXPECT_TRUE(lastRed) << "the intellectual curve reaches x = 579";
    for (const auto& point : curves) {
        EXPECT_TRUE(point.first.second >= 81 && point.first.second <= 399)
            << "curve point at " << point.first.first << "," << point.first.second;
    }

    /* Columns 0 and 1 follow from the first three points of each curve:
       physical y = 323, 321, 319 (its point at x = 0 is never written),
       emotional 141, 139, 138 (-99.76 truncates to -99), intellectual 240,
       239, 237 (phase 0, on the zero line). */
    std::map<std::pair<int, int>, unsigned> expected = {
        {{0, 322}, PHYSICAL},     {{1, 321}, PHYSICAL},  {{1, 320}, PHYSICAL},
        {{0, 140}, EMOTIONAL},    {{1, 139}, EMOTIONAL}, {{1, 239}, INTELLECTUAL},
        {{1, 238}, INTELLECTUAL},
    };
    std::map<std::pair<int, int>, unsigned> firstColumns;
    for (const auto& point : curves) {
        if (point.first.first <= 1) {
            firstColumns.insert(point);
        }
    }
    EXPECT_EQ(expected, firstColumns);
    EXPECT_EQ(BLACK, image.Pixel(0, 323)) << "the first physical point stays unwritten";
    EXPECT_EQ(BLACK, image.Pixel(0, 141)) << "the first emotional point stays unwritten";
    EXPECT_EQ(PHYSICAL, image.Pixel(2, 319));
    EXPECT_EQ(EMOTIONAL, image.Pixel(2, 138));
    EXPECT_EQ(INTELLECTUAL, image.Pixel(2, 237));
    EXPECT_TRUE(image.GuardIntact());
}

TEST_F(ChartArea, CurvesEndWithTheMonth) {
    const int months[][2] = {{2, 541},  {6, 579}, {1, 599}, {12, 599},
                             {13, 599}, {0, 599}, {-7, 599}};
    for (const auto& month : months) {
        BioSettings.viewMonth = month[0];
        TestImage image(600, 100, 24, 7);
        DrawChartArea(image.dib, 0, 100);
        int last = -1;
        for (int y = 0; y < 100; y++) {
            for (int x = 0; x < 600; x++) {
                if (IsCurve(image.Pixel(x, y)) && x > last) {
                    last = x;
                }
            }
        }
        EXPECT_EQ(month[1], last) << "month " << month[0];
    }
}

/* 20 columns: two days share each column, and the later day's colour stays. */
TEST_F(ChartArea, NarrowGridKeepsTheLaterLine) {
    TestImage image(20, 40, 24, 7);
    DrawChartArea(image.dib, 0, 40);
    std::map<int, unsigned> grid;
    for (int x = 0; x < 20; x++) {
        grid[x] = GREY;
    }
    grid[6] = grid[12] = grid[19] = BLACK; /* 0: days 0 then 1; 12: days 19 then 20 */
    CheckArea(image, 0, 40, grid);
    EXPECT_TRUE(image.GuardIntact());
}

TEST_F(ChartArea, OneColumnHasNoCurve) {
    TestImage image(1, 30, 24, 7);
    DrawChartArea(image.dib, 0, 30);
    for (int y = 0; y < 30; y++) {
        EXPECT_EQ(BLACK, image.Pixel(0, y)) << "row " << y;
    }
    EXPECT_TRUE(image.GuardIntact());
}

TEST_F(ChartArea, NineRowsAllPaintedInside) {
    TestImage image(50, 9, 24, 7);
    DrawChartArea(image.dib, 0, 9);
    std::map<int, unsigned> grid;
    for (int i = 0; i < 31; i++) {
        grid[i * 50 / 31] = i % 10 == 0 ? BLACK : GREY;
    }
    auto curves = CheckArea(image, 0, 9, grid);
    EXPECT_FALSE(curves.empty());
    EXPECT_TRUE(image.GuardIntact());
}

/* Only the area's rows are painted; a curve may reach row top + height, the
   one row below an area of even height. */
TEST_F(ChartArea, PaintsOnlyItsRows) {
    TestImage image(100, 60, 24, 7);
    DrawChartArea(image.dib, 10, 40);
    for (int y = 0; y < 60; y++) {
        for (int x = 0; x < 100; x++) {
            unsigned pixel = image.Pixel(x, y);
            if (y < 10 || y > 50 || (y == 50 && !IsCurve(pixel))) {
                ASSERT_EQ(UNTOUCHED, pixel) << "outside the area at " << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(image.GuardIntact());
}

TEST_F(ChartArea, BackgroundUsesTheLowBitsOfEachChannel) {
    BioSettings.backRed = 0x112;
    BioSettings.backGreen = -1;
    BioSettings.backBlue = 0x10034;
    TestImage image(100, 20, 24, 7);
    DrawChartArea(image.dib, 0, 20);
    /* Column 1 lies between the grid lines of days 0 and 1, above the curves. */
    EXPECT_EQ(0x12FF34u, image.Pixel(1, 2));
}

TEST(ChartCurves, StepsAreExactDoublesAndColours) {
    const unsigned long long bits[3] = {0x3FD17BCF42DB7EE8ull, 0x3FCCB91DA4B1BE34ull,
                                        0x3FC85F01E112EEF6ull};
    const int cycles[3] = {23, 28, 33};
    const unsigned colours[3] = {PHYSICAL, EMOTIONAL, INTELLECTUAL};
    for (int c = 0; c < 3; c++) {
        unsigned long long actual = 0;
        memcpy(&actual, &ChartCurves[c].step, sizeof(actual));
        EXPECT_EQ(bits[c], actual) << "curve " << c << " step " << ChartCurves[c].step;
        EXPECT_EQ(cycles[c], ChartCurves[c].cycleDays);
        unsigned colour = (unsigned)ChartCurves[c].red << 16 | (unsigned)ChartCurves[c].green << 8 |
                          (unsigned)ChartCurves[c].blue;
        EXPECT_EQ(colours[c], colour) << "curve " << c;
    }
}

/* The area's bounded loops against every row and column stepped: random
   sizes, areas reaching above, below or past the image, negative and empty
   areas, and random phases and months. */
TEST_F(ChartArea, BoundedLoopsPaintWhatSteppingEveryRowPaints) {
    std::mt19937 random(1729);
    std::uniform_int_distribution<int> size(1, 70), offset(-40, 80), area(-60, 120);
    std::uniform_int_distribution<int> year(1, 3000), month(-2, 14), day(-5, 40);
    for (int n = 0; n < 400; n++) {
        int width = size(random), height = size(random);
        int top = offset(random), rows = area(random);
        BioSettings.birthYear = year(random);
        BioSettings.birthMonth = month(random);
        BioSettings.birthDay = day(random);
        BioSettings.viewYear = year(random);
        BioSettings.viewMonth = month(random);
        TestImage bounded(width, height, 24, 7), stepped(width, height, 24, 7);
        DrawChartArea(bounded.dib, top, rows);
        SteppedChartArea(stepped.dib, top, rows);
        ASSERT_TRUE(SameBytes(stepped.Snapshot(), bounded.Snapshot()))
            << width << "x" << height << ", area " << top << "+" << rows;
        EXPECT_TRUE(bounded.GuardIntact());
    }
}

/* Areas far outside the image, or rows beyond the integer range: nothing is
   painted, and the call returns at once whatever the numbers. */
TEST_F(ChartArea, AreasOutsideTheImageOrTheIntegerRangePaintNothing) {
    const struct {
        const char* name;
        int top, height;
    } cases[] = {
        {"far below", 2000000000, 147483647},
        {"far above", -2147483647 - 1, 2147483647},
        {"ends above the image", -2147483647 - 1, 2147483600},
        {"negative height above", -10, -2147483647 - 1},
        {"past the range", 2147483647, 2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage image(40, 30, 24, 7);
        std::vector<unsigned char> before = image.Snapshot();
        DrawChartArea(image.dib, c.top, c.height);
        EXPECT_TRUE(SameBytes(before, image.Snapshot()));
        EXPECT_TRUE(image.GuardIntact());
    }
}
