#include <gtest/gtest.h>

#include "entry/entry.h"
#include "resources/resource.h"
#include "settings/settings.h"
#include "test_support.h"

TEST(FilterProcUnit, BandHeightIsATenthOfTheImageHeight) {
    const struct {
        int height, bandHeight;
    } cases[] = {{9, 0}, {10, 1}, {25, 2}, {79, 7}, {400, 40}};
    TempDir dir;
    HostWindow host;
    for (const auto& c : cases) {
        SCOPED_TRACE("height " + std::to_string(c.height));
        TestImage image(30, c.height);
        BioSettings.bandHeight = -1;
        EXPECT_EQ(1, FilterProc(host.hwnd, image.dib, 0, dir.Path()));
        EXPECT_EQ(c.bandHeight, BioSettings.bandHeight);
    }
    EXPECT_FALSE(FileExists(dir.File("vy_bio.dat"))) << "a render never writes the settings";
}

TEST(FilterProcUnit, ReadsTheSettingsAfreshEachRender) {
    TempDir dir;
    HostWindow host;
    TestImage image(20, 20);
    WriteFileBytes(dir.File("vy_bio.dat"), IntBytes({1234, 5, 6, 2001, 7}));
    FilterProc(host.hwnd, image.dib, 0, dir.Path());
    EXPECT_EQ(1234, BioSettings.birthYear);
    WriteFileBytes(dir.File("vy_bio.dat"), IntBytes({1240, 5, 6, 2001, 7}));
    FilterProc(host.hwnd, image.dib, 0, dir.Path());
    EXPECT_EQ(1240, BioSettings.birthYear);
}

TEST(FilterImageFits, RefusesSizesThatWrap) {
    const struct {
        int width, height, fits;
    } cases[] = {
        {600, 400, 1},
        {1, -400, 1},
        {0x7FFFFFFF, 1, 0},
        {715827850, 1, 0},
        {30000, 100000, 0},
        {30000, -100000, 0},
        {-50, 10, 0},
        {20000, 20000, 1},
        /* Products near 2^64: refused without overflowing on the way. */
        {0x7FFFFFFF, 0x7FFFFFFF, 0},
        {-0x7FFFFFFF - 1, -0x7FFFFFFF - 1, 0},
        {715827849, 0x7FFFFFFF, 0},
        {715827849, -0x7FFFFFFF - 1, 0},
        /* At the 32-bit limit: the block, the 40-byte header and the rows, must be
           at most 2147483647 bytes. Width 1 has rows of 4 bytes, so 536870901 rows
           make 2147483644 bytes with the header; one row more is 2147483648, and
           536870911 rows would fit only without the header. */
        {1, 536870900, 1},
        {1, 536870901, 1},
        {1, 536870902, 0},
        {1, 536870903, 0},
        {1, 536870911, 0},
        {1, 536870912, 0},
        /* Rows of 8 bytes: 268435450 rows and the header make 2147483640 bytes. */
        {2, 268435450, 1},
        {2, 268435451, 0},
        /* Top-down rows: the pixel area, -2147483644 bytes, stays within 32 bits;
           -2147483648 is the end of the range. */
        {1, -536870911, 1},
        {1, -536870912, 0},
        /* The widest row buffer, 3 x 715827849 + 100 = 2147483647 bytes, with one
           row of 2147483548 bytes and the header; two rows are too many. */
        {715827849, 1, 1},
        {715827849, 2, 0},
        {715827850, 1, 0},
        /* The narrowest: 3 x -33 + 100 = 1 byte of row buffer; -34 gives -2. */
        {-33, 1, 1},
        {-34, 1, 0},
        /* No pixel at all: a stride or a height of 0. */
        {0, 0x7FFFFFFF, 1},
        {-1, 268435456, 1},
        {715827849, 0, 1},
        {-33, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(c.fits, FilterImageFits(c.width, c.height));
    }
}

TEST(LoadTitle, LoadsStringResource100) {
    WCHAR wide[64];
    ASSERT_GT(LoadStringW(moduleInstance, IDS_TITLE, wide, 64), 0);
    EXPECT_EQ(std::wstring(L"\uC0DD\uCC44 \uB9AC\uB4EC \uADF8\uB798\uD504"), std::wstring(wide));
    const char* title = LoadTitle(IDS_TITLE);
    EXPECT_EQ(titleBuffer, title);
    char expected[256];
    WideCharToMultiByte(CP_ACP, 0, wide, -1, expected, sizeof(expected), nullptr, nullptr);
    EXPECT_STREQ(expected, title);
}
