#define PSAPI_VERSION 2
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>
#include <string.h>

#include "assertions.h"
#include "test_support.h"
#include "resources/plugin_contract.h"

/* The plug-in, a host window and an empty settings directory (the defaults). */
class BandsRender : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(nullptr, plugin.module);
        ASSERT_NE(nullptr, host.hwnd);
        filterProc = (FilterProcFn)plugin.Export(FILTER_PROC_ORDINAL);
        ASSERT_NE(nullptr, filterProc);
    }
    int Render(TestImage& image) {
        host.ResetMessages();
        host.Watch(&image);
        return filterProc(host.hwnd, image.dib, 0, settings.Path());
    }
    Plugin plugin;
    HostWindow host;
    TempDir settings;
    FilterProcFn filterProc = nullptr;
};

static int Red(unsigned p) {
    return (int)(p >> 16);
}
static int Green(unsigned p) {
    return (int)(p >> 8 & 0xFF);
}
static int Blue(unsigned p) {
    return (int)(p & 0xFF);
}

static const unsigned TITLE = 0x8080FF, LEGEND = 0x404040, WHITE = 0xFFFFFF;
static const unsigned SWATCH[3] = {0x0000FF, 0x00FF00, 0xFF0000};

/* Pixels that differ from the band colour inside a rectangle. */
static PixelBox InkIn(const TestImage& image, unsigned background, int x0, int y0, int x1, int y1) {
    return BoxWhere(x0, y0, x1, y1, [&](int x, int y) { return image.Pixel(x, y) != background; });
}

/* What the legend band holds where no name is drawn: the fill, the frames and
   the swatches, in the order they are painted. */
static unsigned LegendPixel(int x, int y, int b, int s) {
    for (int k = 2; k >= 0; k--) {
        int left = 2 * k * s + 4;
        if (y == 3 * b / 2 && x >= left && x <= 2 * k * s + s - 4) {
            return SWATCH[k];
        }
    }
    for (int k = 0; k < 3; k++) {
        int left = 2 * k * s + 4, right = 2 * k * s + 2 * s - 4;
        int top = b + 4 < 2 * b - 4 ? b + 4 : 2 * b - 4;
        int bottom = b + 4 < 2 * b - 4 ? 2 * b - 4 : b + 4;
        bool onRow = (y == top || y == bottom) && x >= left && x <= right;
        bool onColumn = (x == left || x == right) && y >= top && y <= bottom;
        if (onRow || onColumn) {
            return WHITE;
        }
    }
    return LEGEND;
}

TEST_F(BandsRender, DefaultBandsOnA600By400Image) {
    TestImage image(600, 400);
    ASSERT_EQ(1, Render(image));
    EXPECT_TRUE(MessageCameAfterTheLastPixel(host, image));
    EXPECT_TRUE(image.GuardIntact());
    const int b = 40, s = 100;

    /* Title band: the title colour and white label ink blended into it. */
    for (int y = 0; y < b; y++) {
        for (int x = 0; x < 600; x++) {
            unsigned p = image.Pixel(x, y);
            ASSERT_TRUE(Blue(p) == 255 && Red(p) == Green(p) && Red(p) >= 128)
                << x << "," << y << " holds " << std::hex << p;
        }
    }

    /* Legend band: exact outside the name rectangles; inside them the same
       pixels or white blends over the fill. */
    for (int y = b; y < 2 * b; y++) {
        for (int x = 0; x < 600; x++) {
            unsigned p = image.Pixel(x, y);
            unsigned expected = LegendPixel(x, y, b, s);
            bool inName = (x / s) % 2 == 1;
            if (inName && expected == LEGEND && p != LEGEND) {
                ASSERT_TRUE(Red(p) == Green(p) && Green(p) == Blue(p) && Red(p) > 64)
                    << x << "," << y << " holds " << std::hex << p;
            } else {
                ASSERT_EQ(expected, p) << x << "," << y;
            }
        }
    }
    /* The rows and columns named for the default image. */
    for (int x : {4, 196, 204, 396, 404, 596}) {
        for (int y = 44; y <= 76; y++) {
            EXPECT_EQ(y == 60 && x % 200 == 4 ? SWATCH[x / 200] : WHITE, image.Pixel(x, y))
                << x << "," << y;
        }
    }
    EXPECT_EQ(SWATCH[0], image.Pixel(96, 60));
    EXPECT_EQ(LEGEND, image.Pixel(97, 60));
    EXPECT_EQ(SWATCH[1], image.Pixel(296, 60));
    EXPECT_EQ(SWATCH[2], image.Pixel(496, 60));

    /* Both title lines and all three names have ink, near the centres of their
       rectangles; the raster's trailing space moves it a little left. */
    const struct {
        const char* name;
        unsigned background;
        int x0, y0, x1, y1; /* where the ink may lie */
        int centreX, centreY;
    } labels[] = {
        {"first title line", TITLE, 0, 0, 600, 23, 300, 12},
        {"second title line", TITLE, 0, 23, 600, 40, 300, 34},
        {"Physical", LEGEND, 101, 45, 196, 76, 150, 60},
        {"Emotional", LEGEND, 301, 45, 396, 76, 350, 60},
        {"Intellectual", LEGEND, 501, 45, 596, 76, 550, 60},
    };
    for (const auto& label : labels) {
        SCOPED_TRACE(label.name);
        PixelBox ink = InkIn(image, label.background, label.x0, label.y0, label.x1, label.y1);
        ASSERT_FALSE(ink.Empty());
        int centreX = (ink.minX + ink.maxX) / 2, centreY = (ink.minY + ink.maxY) / 2;
        EXPECT_GE(centreX, label.centreX - 12) << "ink " << ink.minX << ".." << ink.maxX;
        EXPECT_LE(centreX, label.centreX + 1) << "ink " << ink.minX << ".." << ink.maxX;
        EXPECT_NEAR(label.centreY, centreY, 4) << "ink rows " << ink.minY << ".." << ink.maxY;
        EXPECT_GT(ink.maxX - ink.minX, 20);
    }
    /* The first title line is the longer one. */
    PixelBox first = InkIn(image, TITLE, 0, 0, 600, 23),
             second = InkIn(image, TITLE, 0, 23, 600, 40);
    EXPECT_GT(first.maxX - first.minX, 100);
    EXPECT_GT(second.maxX - second.minX, 100);
}

TEST_F(BandsRender, SmallImagesDrawTheirFramesWithoutCrashing) {
    /* Heights under 10 give b = 0; 10 to 79 give b = 1 to 7, whose frames come
       with their corners reversed. */
    for (int height : {1, 5, 9, 10, 19, 20, 30, 40, 50, 60, 70, 79}) {
        SCOPED_TRACE("height " + std::to_string(height));
        TestImage image(600, height);
        host.ResetMessages();
        ASSERT_EQ(1, Render(image));
        EXPECT_TRUE(MessageCameAfterTheLastPixel(host, image));
        EXPECT_TRUE(image.GuardIntact());
        int b = height / 10, s = 100;
        for (int k = 0; k < 3; k++) {
            int left = 2 * k * s + 4, right = 2 * k * s + 2 * s - 4;
            int top = 2 * b - 4, bottom = b + 4;
            for (int y = top; y <= bottom; y++) {
                for (int x = left; x <= right; x++) {
                    bool edge = y == top || y == bottom || x == left || x == right;
                    if (!edge || y < 0 || y >= height) {
                        continue;
                    }
                    EXPECT_EQ(LegendPixel(x, y, b, s), image.Pixel(x, y)) << "at " << x << "," << y;
                }
            }
            int swatchRow = 3 * b / 2;
            if (swatchRow < height) {
                for (int x = left; x <= 2 * k * s + s - 4; x++) {
                    EXPECT_EQ(SWATCH[k], image.Pixel(x, swatchRow))
                        << "at " << x << "," << swatchRow;
                }
            }
        }
    }
}

TEST_F(BandsRender, NarrowImagesRenderWithoutCrashing) {
    for (int width : {1, 2, 5, 23, 24, 47, 48}) {
        SCOPED_TRACE("width " + std::to_string(width));
        TestImage image(width, 100);
        host.ResetMessages();
        ASSERT_EQ(1, Render(image));
        EXPECT_TRUE(MessageCameAfterTheLastPixel(host, image));
        EXPECT_TRUE(image.GuardIntact());
        int s = width / 6;
        if (s < 8) {
            /* No swatch span: row 15 holds only the fill, frame and label ink. */
            for (int x = 0; x < width; x++) {
                unsigned p = image.Pixel(x, 15);
                EXPECT_TRUE(Red(p) == Green(p) && Green(p) == Blue(p))
                    << "at " << x << " holds " << std::hex << p;
            }
        }
    }
}

/* Wine's heap validation keeps freed blocks back and traces every allocation,
   which makes memory use meaningless and the renders slow. */
static bool HeapValidationOn() {
    char value[256] = "";
    GetEnvironmentVariableA("WINEDEBUG", value, sizeof(value));
    return strstr(value, "+heap") != nullptr;
}

TEST_F(BandsRender, MemoryStaysFlatOverManyRenders) {
    if (HeapValidationOn()) {
        GTEST_SKIP() << "memory use is not measured under heap validation";
    }
    TestImage image(600, 400);
    /* Let first-use allocations of the system settle before measuring. */
    for (int i = 0; i < 20; i++) {
        Render(image);
    }
    std::vector<unsigned char> first = image.Snapshot();
    PROCESS_MEMORY_COUNTERS before = {}, after = {};
    ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof(before)));
    for (int i = 0; i < 1000; i++) {
        Render(image);
    }
    ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof(after)));
    /* One brush kept per label would add about 380 KB over these renders. */
    const long long tolerance = 96 * 1024;
    long long growth = (long long)after.PagefileUsage - (long long)before.PagefileUsage;
    EXPECT_LT(growth, tolerance) << "private memory " << before.PagefileUsage << " -> "
                                 << after.PagefileUsage;
    /* The last render still draws what the first did. */
    EXPECT_TRUE(SameBytes(first, image.Snapshot()));
}
