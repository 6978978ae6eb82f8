#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "chart_colours.h"
#include "assertions.h"
#include "test_support.h"
#include "resources/plugin_contract.h"

/* Renders through the DLL; the bands above the chart belong to another
   stage, so the checks here look at the chart rows only. */
class ChartRender : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(nullptr, plugin.module) << "vy_bio.dll beside the test program";
        filterProc = (FilterProcFn)plugin.Export(FILTER_PROC_ORDINAL);
        ASSERT_NE(nullptr, filterProc);
    }
    int Render(TestImage& image) {
        host.ResetMessages();
        host.Watch(&image);
        return filterProc(host.hwnd, image.dib, 0, directory.Path());
    }
    void WriteSettings(const std::vector<int>& fields) {
        WriteFileBytes(directory.File("vy_bio.dat"), IntBytes(fields));
    }
    Plugin plugin;
    HostWindow host;
    TempDir directory;
    FilterProcFn filterProc = nullptr;
};

/* The rightmost column of rows top to bottom that holds a curve colour. */
static int LastCurveColumn(const TestImage& image, int top, int bottom) {
    int last = -1;
    for (int y = top; y <= bottom; y++) {
        for (int x = 0; x < image.Width(); x++) {
            if (IsCurve(image.Pixel(x, y)) && x > last) {
                last = x;
            }
        }
    }
    return last;
}

TEST_F(ChartRender, DefaultSettingsPaintTheChartBelowTheBands) {
    TestImage image(600, 400, 24, 7);
    EXPECT_EQ(1, Render(image));
    EXPECT_TRUE(MessageCameAfterTheLastPixel(host, image));

    /* Chart area rows 80 to 399: background, zero line at 80 + 320 / 2. */
    const unsigned background = 0xF5F5FFu;
    EXPECT_EQ(background, image.Pixel(5, 80));
    EXPECT_EQ(background, image.Pixel(5, 399));
    EXPECT_EQ(GREY, image.Pixel(5, 240));
    EXPECT_EQ(GREY, image.Pixel(595, 240));
    EXPECT_EQ(BLACK, image.Pixel(193, 80));
    EXPECT_EQ(BLACK, image.Pixel(580, 399));
    EXPECT_EQ(GREY, image.Pixel(19, 80));
    EXPECT_EQ(GREY, image.Pixel(561, 399));
    /* The first segments of the three curves. */
    EXPECT_EQ(PHYSICAL, image.Pixel(0, 322));
    EXPECT_EQ(PHYSICAL, image.Pixel(1, 321));
    EXPECT_EQ(BLACK, image.Pixel(0, 323));
    EXPECT_EQ(EMOTIONAL, image.Pixel(0, 140));
    EXPECT_EQ(EMOTIONAL, image.Pixel(1, 139));
    EXPECT_EQ(INTELLECTUAL, image.Pixel(1, 239));
    EXPECT_EQ(579, LastCurveColumn(image, 80, 399));
    EXPECT_TRUE(image.GuardIntact());
}

struct DamagedCase {
    const char* name;
    int birthYear, birthMonth, birthDay, viewYear, viewMonth, bandHeight;
    int red, green, blue;
    unsigned background;
    int lastCurveColumn; /* months outside 1 to 12 count as the nearest of them */
};

/* Fields no editor produces: the render still finishes, draws only the
   chart's colours and takes month lengths from the clamped months. */
TEST_F(ChartRender, DamagedSettingsStillRender) {
    const DamagedCase cases[] = {
        {"years of two billion", -2000000000, 13, 1, 2000000000, -7, 12, 245, 245, 255, 0xF5F5FFu,
         599},
        {"target far before birth", 2000000000, 0, -2000000000, -2000000000, 13, -5, 245, 245, 255,
         0xF5F5FFu, 599},
        {"extreme ends, February", INT_MIN, -7, INT_MIN, INT_MAX, 2, INT_MIN, -1, 256, INT_MAX,
         0xFF00FFu, 541},
        {"extreme ends, month 0", INT_MAX, 12, INT_MAX, INT_MIN, 0, INT_MAX, 0, 0, 0, 0x000000u,
         599},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings({c.birthYear, c.birthMonth, c.birthDay, c.viewYear, c.viewMonth, c.bandHeight,
                       1970, 7, 6, 1996, 11, 16, c.red, c.green, c.blue});
        TestImage image(600, 400, 24, 7);
        EXPECT_EQ(1, Render(image));
        EXPECT_TRUE(MessageCameAfterTheLastPixel(host, image));
        std::set<unsigned> allowed = {c.background, GREY, BLACK, PHYSICAL, EMOTIONAL, INTELLECTUAL};
        int wrong = 0;
        for (int y = 80; y < 400; y++) {
            for (int x = 0; x < 600; x++) {
                unsigned pixel = image.Pixel(x, y);
                if (!allowed.count(pixel) && wrong++ < 5) {
                    ADD_FAILURE() << std::hex << pixel << " at " << std::dec << x << "," << y;
                }
            }
        }
        EXPECT_EQ(c.background, image.Pixel(5, 81));
        EXPECT_EQ(c.lastCurveColumn, LastCurveColumn(image, 80, 399));
        EXPECT_TRUE(image.GuardIntact());
    }
}

/* A chart pixel the band stage's white labels may have blended toward white:
   no channel darker, and channels that were equal still equal. */
static bool BaseOrTowardWhite(unsigned pixel, unsigned base) {
    for (int shift = 0; shift < 24; shift += 8) {
        if ((pixel >> shift & 0xFF) < (base >> shift & 0xFF)) {
            return false;
        }
        for (int other = 0; other < 24; other += 8) {
            bool baseEqual = (base >> shift & 0xFF) == (base >> other & 0xFF);
            bool pixelEqual = (pixel >> shift & 0xFF) == (pixel >> other & 0xFF);
            if (baseEqual && !pixelEqual) {
                return false;
            }
        }
    }
    return true;
}

/* Nine rows: the bands get no rows and the chart covers the whole image,
   with its zero line at row 9 / 2 = 4. The band stage still draws its frames,
   swatches and labels over it (white, curve colours and blends toward white),
   but neither band colour appears. */
TEST_F(ChartRender, NineRowImageIsAllChart) {
    TestImage image(50, 9, 24, 7);
    EXPECT_EQ(1, Render(image));
    const std::set<int> gridColumns = {0,  1,  3,  4,  6,  8,  9,  11, 12, 14, 16,
                                       17, 19, 20, 22, 24, 25, 27, 29, 30, 32, 33,
                                       35, 37, 38, 40, 41, 43, 45, 46, 48};
    const unsigned curves[] = {PHYSICAL, EMOTIONAL, INTELLECTUAL};
    for (int y = 0; y < 9; y++) {
        for (int x = 0; x < 50; x++) {
            unsigned pixel = image.Pixel(x, y);
            EXPECT_TRUE(pixel != 0x8080FFu && pixel != 0x404040u)
                << "band colour " << std::hex << pixel << " at " << std::dec << x << "," << y;
            bool fromCurve = false;
            for (unsigned curve : curves) {
                fromCurve = fromCurve || BaseOrTowardWhite(pixel, curve);
            }
            if (fromCurve) {
                continue;
            }
            if (gridColumns.count(x)) {
                EXPECT_TRUE(BaseOrTowardWhite(pixel, GREY) || BaseOrTowardWhite(pixel, BLACK))
                    << std::hex << pixel << " at " << std::dec << x << "," << y;
            } else {
                EXPECT_TRUE(BaseOrTowardWhite(pixel, y == 4 ? GREY : 0xF5F5FFu))
                    << std::hex << pixel << " at " << std::dec << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(image.GuardIntact());
}
