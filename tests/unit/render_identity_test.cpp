/*
 * Renders each pair of settings and size twice, once through FilterProc and once through
 * PlainRender, and demands equal bytes. Both read their settings from the same temporary
 * directory, so the file written there, or its absence, is what drives a case. BioSettings is
 * overwritten by the renders and put back at the end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "entry/entry.h"
#include "assertions.h"
#include "plain_forms.h"
#include "settings/settings.h"
#include "test_support.h"

/* Whole renders through FilterProc against the same render made by the
   straightforward forms, byte for byte, over sizes and settings. */
TEST(RenderIdentity, FilterProcPaintsThePixelsOfThePlainForms) {
    // The last three numbers of a row are the background colour, and the damaged rows go beyond a
    // byte and beyond the calendar.
    const struct {
        const char* name;
        std::vector<int> fields; /* empty: no settings file, the defaults */
    } settings[] = {
        {"defaults", {}},
        {"February, black background",
         {1985, 3, 17, 2024, 2, 0, 1970, 7, 6, 1996, 11, 16, 0, 0, 0}},
        {"damaged fields", {-2000000000, 13, 1, 2000000000, -7, 12, 0, 0, 0, 0, 0, 0, 300, -1, 77}},
        {"extreme ends", {INT_MIN, -7, INT_MIN, INT_MAX, 2, INT_MIN, 0, 0, 0, 0, 0, 0, 1, 2, 3}},
        {"December, white background",
         {2001, 12, 31, 1999, 12, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255}},
    };
    // Bands are height / 10 and legend units width / 6, so 1x9 has neither, 3x10 has one-row bands
    // but no unit, and 20x40 has both.
    const int sizes[][2] = {{600, 400}, {1, 1},     {1, 9},     {3, 10},     {47, 25},
                            {20, 40},   {48, 100},  {600, 79},  {601, 401},  {150, 60},
                            {3, 3000},  {2000, 10}, {10, 2000}, {1280, 720}, {4000, 3000}};
    BioSettingsRecord saved = BioSettings;
    HostWindow host;
    ASSERT_NE(nullptr, host.hwnd);
    for (const auto& setting : settings) {
        TempDir directory;
        if (!setting.fields.empty()) {
            WriteFileBytes(directory.File("vy_bio.dat"), IntBytes(setting.fields));
        }
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::string(setting.name) + ", " + std::to_string(size[0]) + "x" +
                         std::to_string(size[1]));
            // Both images are built alike, so bytes that a render leaves alone compare equal as
            // well.
            TestImage fast(size[0], size[1], 24, 7), plain(size[0], size[1], 24, 7);
            EXPECT_EQ(1, FilterProc(host.hwnd, fast.dib, 0, directory.Path()));
            ASSERT_EQ(1, PlainRender(host.hwnd, plain.dib, directory.Path()));
            EXPECT_TRUE(SameBytes(plain.Snapshot(), fast.Snapshot()));
            EXPECT_TRUE(fast.GuardIntact());
        }
    }
    BioSettings = saved;
}
