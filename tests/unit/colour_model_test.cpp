/*
 * Checks the two colour conversions against fixed tables and then over their whole input ranges,
 * and checks that SyncPickerColor uses them in the direction its argument selects. Hue runs from 0
 * to 359, with 360 also accepted as input, while the other values run from 0 to 255. The
 * conversions truncate, so a round trip may alter a colour; the exhaustive tests therefore require
 * only valid ranges and an unchanged largest channel. Only the SyncPickerColor test touches shared
 * state, the global PickerColor, which it saves and restores.
 */
#include <gtest/gtest.h>

#include "picker/picker.h"

struct RgbHsv {
    int red, green, blue;
    int hue, sat, val;
};

// Joins three numbers into one string, so a single comparison covers them all and a failure prints
// the full triple. It serves for hue, sat and val as well.
static std::string Rgb(int red, int green, int blue) {
    return "(" + std::to_string(red) + ", " + std::to_string(green) + ", " + std::to_string(blue) +
           ")";
}

TEST(RgbToHsv, WorkedValues) {
    // The expected saturation is 255 * (largest - smallest) / largest, truncated: for (200, 100,
    // 50) that is 255 * 150 / 200 = 191.25, hence 191.
    const RgbHsv cases[] = {
        {255, 0, 0, 0, 255, 255},
        {255, 255, 0, 60, 255, 255},
        {0, 255, 0, 119, 255, 255},
        {0, 255, 255, 180, 255, 255},
        {0, 0, 255, 239, 255, 255},
        {255, 0, 255, 299, 255, 255},
        {128, 128, 128, 0, 0, 128},
        {0, 0, 0, 0, 0, 0},
        {200, 100, 50, 19, 191, 200},
        {100, 200, 50, 99, 191, 200},
        {50, 100, 200, 219, 191, 200},
        {200, 50, 100, 339, 191, 200},
        {12, 34, 56, 209, 200, 56},
        /* near-ties where the multiplier 42 (not 43) and truncation toward zero show */
        {254, 255, 0, 61, 255, 255},
        {255, 0, 254, 301, 255, 255},
        {0, 254, 255, 181, 255, 255},
        {100, 200, 99, 119, 128, 200},
        /* ties for the largest channel */
        {90, 90, 10, 60, 226, 90},
        {10, 90, 90, 180, 226, 90},
        {90, 10, 90, 299, 226, 90},
    };
    for (const RgbHsv& c : cases) {
        SCOPED_TRACE(Rgb(c.red, c.green, c.blue));
        // No valid result is -1, so an output the call leaves unwritten shows up as a mismatch.
        int hue = -1, sat = -1, val = -1;
        RgbToHsv(c.red, c.green, c.blue, &hue, &sat, &val);
        EXPECT_EQ(c.hue, hue);
        EXPECT_EQ(c.sat, sat);
        EXPECT_EQ(c.val, val);
    }
}

TEST(HsvToRgb, WorkedValues) {
    // The smallest channel is val * (255 - sat) / 255, truncated: sat 191 and val 200 give 200 *
    // 64 / 255 = 50. Pure green needs hue 120 and pure blue 240; one degree less leaves 7 in
    // another channel.
    const RgbHsv cases[] = {
        {255, 0, 0, 0, 255, 255},     {255, 250, 0, 60, 255, 255},  {7, 255, 0, 119, 255, 255},
        {0, 255, 0, 120, 255, 255},   {0, 7, 255, 239, 255, 255},   {0, 0, 255, 240, 255, 255},
        {255, 0, 255, 300, 255, 255}, {255, 0, 0, 359, 255, 255},   {255, 0, 0, 360, 255, 255},
        {200, 96, 50, 19, 191, 200},  {200, 149, 99, 30, 128, 200}, {60, 87, 100, 200, 100, 100},
        {255, 255, 254, 45, 1, 255},  {0, 0, 0, 100, 200, 0},
    };
    for (const RgbHsv& c : cases) {
        int red = -1, green = -1, blue = -1;
        HsvToRgb(c.hue, c.sat, c.val, &red, &green, &blue);
        EXPECT_EQ(Rgb(c.red, c.green, c.blue), Rgb(red, green, blue))
            << "hue " << c.hue << " sat " << c.sat << " val " << c.val;
    }
}

TEST(ColourModel, GreysHaveNoHueAndConvertBack) {
    // Level 0 matters here: the largest channel is then zero and cannot serve as a divisor for the
    // saturation.
    for (int level = 0; level <= 255; level++) {
        int hue = -1, sat = -1, val = -1;
        RgbToHsv(level, level, level, &hue, &sat, &val);
        SCOPED_TRACE("grey " + std::to_string(level));
        ASSERT_EQ(0, hue);
        ASSERT_EQ(0, sat);
        ASSERT_EQ(level, val);
        int red = -1, green = -1, blue = -1;
        HsvToRgb(hue, sat, val, &red, &green, &blue);
        ASSERT_EQ(Rgb(level, level, level), Rgb(red, green, blue));
    }
}

TEST(ColourModel, PrimariesRoundTrip) {
    // Green comes back changed because its hue is truncated to 119, and hue 119 gives red 7; blue
    // gets 239 and green 7 in the same way.
    const RgbHsv cases[] = {
        /* colour, then the colour that comes back from its hue, sat and val */
        {255, 0, 0, 255, 0, 0},
        {0, 255, 0, 7, 255, 0},
        {0, 0, 255, 0, 7, 255},
    };
    for (const RgbHsv& c : cases) {
        int hue, sat, val, red, green, blue;
        RgbToHsv(c.red, c.green, c.blue, &hue, &sat, &val);
        HsvToRgb(hue, sat, val, &red, &green, &blue);
        EXPECT_EQ(Rgb(c.hue, c.sat, c.val), Rgb(red, green, blue))
            << Rgb(c.red, c.green, c.blue) << " via hue " << hue;
    }
}

/* Hue 360 (the wheel's centre row) is the same as 359; saturation 0 is the
   grey of the value and value 0 is black, whatever else is given. */
TEST(HsvToRgb, DegenerateInputs) {
    for (int sat = 0; sat <= 255; sat++) {
        for (int val = 0; val <= 255; val++) {
            int r359, g359, b359, r360, g360, b360;
            HsvToRgb(359, sat, val, &r359, &g359, &b359);
            HsvToRgb(360, sat, val, &r360, &g360, &b360);
            ASSERT_EQ(Rgb(r359, g359, b359), Rgb(r360, g360, b360))
                << "sat " << sat << " val " << val;
        }
    }
    for (int hue = 0; hue <= 360; hue++) {
        // The level serves twice: as the value with saturation 0, then as the saturation with
        // value 0.
        for (int level = 0; level <= 255; level++) {
            int red, green, blue;
            HsvToRgb(hue, 0, level, &red, &green, &blue);
            ASSERT_EQ(Rgb(level, level, level), Rgb(red, green, blue)) << "hue " << hue;
            HsvToRgb(hue, level, 0, &red, &green, &blue);
            ASSERT_EQ(Rgb(0, 0, 0), Rgb(red, green, blue)) << "hue " << hue << " sat " << level;
        }
    }
}

TEST(ColourModel, EveryColourStaysInRange) {
    long failures = 0;
    // Non-fatal failures let the loop go on, and the count stops it after ten so that a broken
    // conversion doesn't flood the log.
    for (int rgb = 0; rgb < 1 << 24 && failures < 10; rgb++) {
        // Unpacks one counter into three channels: 0x0C2238 becomes 12, 34, 56.
        int red = rgb >> 16, green = (rgb >> 8) & 255, blue = rgb & 255;
        int hue = -1, sat = -1, val = -1;
        RgbToHsv(red, green, blue, &hue, &sat, &val);
        int r = -1, g = -1, b = -1;
        HsvToRgb(hue, sat, val, &r, &g, &b);
        int largest = r > g ? (r > b ? r : b) : (g > b ? g : b);
        bool ok = hue >= 0 && hue <= 359 && sat >= 0 && sat <= 255 && val >= 0 && val <= 255 &&
                  r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 && b <= 255 && largest == val;
        if (!ok) {
            failures++;
            ADD_FAILURE() << Rgb(red, green, blue) << " -> hue " << hue << " sat " << sat << " val "
                          << val << " -> " << Rgb(r, g, b);
        }
    }
    EXPECT_EQ(0, failures);
}

TEST(HsvToRgb, EveryInputKeepsValueAsLargestChannel) {
    long failures = 0;
    // The cap is tested between hues, so a hue once begun is run through all its saturations and
    // values.
    for (int hue = 0; hue <= 360 && failures < 10; hue++) {
        for (int sat = 0; sat <= 255; sat++) {
            for (int val = 0; val <= 255; val++) {
                int r = -1, g = -1, b = -1;
                HsvToRgb(hue, sat, val, &r, &g, &b);
                int largest = r > g ? (r > b ? r : b) : (g > b ? g : b);
                int smallest = r < g ? (r < b ? r : b) : (g < b ? g : b);
                // No upper check is needed: the largest channel equals val, which is at most 255,
                // so the others can't exceed it.
                if (smallest < 0 || largest != val) {
                    failures++;
                    ADD_FAILURE() << "hue " << hue << " sat " << sat << " val " << val << " -> "
                                  << Rgb(r, g, b);
                }
            }
        }
    }
    EXPECT_EQ(0, failures);
}

TEST(SyncPickerColor, DerivesTheOtherForm) {
    PickerColorRecord saved = PickerColor;

    // The fields are in the order red, green, blue, hue, sat, val. The two halves deliberately
    // disagree, so the checks show which half was kept: argument 1 keeps hue, sat and val, and 0
    // keeps the channels.
    PickerColor = {1, 2, 3, 30, 128, 200};
    SyncPickerColor(1);
    EXPECT_EQ(Rgb(200, 149, 99), Rgb(PickerColor.red, PickerColor.green, PickerColor.blue));
    EXPECT_EQ(Rgb(30, 128, 200), Rgb(PickerColor.hue, PickerColor.sat, PickerColor.val));

    PickerColor = {12, 34, 56, 1, 2, 3};
    SyncPickerColor(0);
    EXPECT_EQ(Rgb(209, 200, 56), Rgb(PickerColor.hue, PickerColor.sat, PickerColor.val));
    EXPECT_EQ(Rgb(12, 34, 56), Rgb(PickerColor.red, PickerColor.green, PickerColor.blue));

    // The checks above are EXPECTs, which don't return early, so a mismatch still reaches this
    // restore.
    PickerColor = saved;
}
