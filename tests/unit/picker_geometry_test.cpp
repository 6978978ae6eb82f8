/*
 * Checks the arithmetic of the colour picker in both directions: the colour or level a surface
 * shows at a pixel, the place of the marker for a colour, and the value a press at a point yields.
 * Most cases are tables of worked numbers, looped over with a trace name so that a failure names
 * its row. Painting and tracking have separate tests because they truncate at different steps and
 * may differ by one for the same offset. The last test draws on a real device context and reads
 * the pixels back.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "picker/picker.h"
#include "test_support.h"

/* ---- Painting: one pixel of each surface ----------------------------------------------- */

struct WheelPixelCase {
    const char* name;
    int x, y;
    bool grey;
    int hue, sat; /* the pixel is HsvToRgb(hue, sat, 255) */
};

// Hue is the angle of the offset from the centre plus 180, with y growing downwards, so right
// gives 180 and above gives 90. Saturation is the distance scaled by 255 / r and truncated: 10
// pixels give 10 * 255 / 25 = 102, and 24 give 244.8, taken as 244. A distance equal to r already
// counts as outside.
TEST(WheelPixel, HueFromTheDirectionSaturationFromTheDistanceGreyOutside) {
    const int r = 25;
    const WheelPixelCase cases[] = {
        {"centre: white", 25, 25, false, 180, 0},
        {"left of centre: hue 360", 15, 25, false, 360, 102},
        {"right of centre: hue 180", 35, 25, false, 180, 102},
        {"above: hue 90", 25, 15, false, 90, 102},
        {"below: hue 270", 25, 35, false, 270, 102},
        /* -174.29 degrees: 180 added before truncating gives 5 (the tracking gives 6) */
        {"left, one row up", 15, 24, false, 5, 102},
        {"last pixel inside, right", 49, 25, false, 180, 244},
        {"last pixel inside, top", 25, 1, false, 90, 244},
        {"on the circle, right", 50, 25, true, 0, 0},
        {"on the circle, top", 25, 0, true, 0, 0},
        {"corner", 0, 0, true, 0, 0},
        {"right of 2r", 60, 25, true, 0, 0},
    };
    for (const WheelPixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The start bytes differ from the grey 180, so a call that writes nothing fails in the
        // grey cases too.
        unsigned char pixel[3] = {1, 2, 3};
        WheelPixel(c.x, c.y, r, pixel);
        int red = 180, green = 180, blue = 180;
        if (!c.grey) {
            HsvToRgb(c.hue, c.sat, 255, &red, &green, &blue);
        }
        // The bytes lie in blue, green, red order, as in a 24-bit DIB, hence the reversed indexes.
        EXPECT_EQ(pixel[2], red);
        EXPECT_EQ(pixel[1], green);
        EXPECT_EQ(pixel[0], blue);
    }
}

TEST(SurfaceRamps, ValueBarFromWhiteToBlackChannelBarFromZeroTo255) {
    struct Case {
        const char* name;
        int (*level)(int, int);
        int position, size, expected;
    };
    // Half way is 127.5 on both bars. The value bar takes the truncated 127 from 255 and shows
    // 128, while the channel bar shows 127. Scaling by size - 1 lets the last row or column reach
    // its end value.
    const Case cases[] = {
        {"value bar top row", ValueBarLevel, 0, 101, 255},
        {"value bar row 50 of 101", ValueBarLevel, 50, 101, 128},
        {"value bar bottom row", ValueBarLevel, 100, 101, 0},
        {"value bar bottom of 2", ValueBarLevel, 1, 2, 0},
        {"channel bar left column", ChannelBarLevel, 0, 101, 0},
        {"channel bar column 50 of 101", ChannelBarLevel, 50, 101, 127},
        {"channel bar right column", ChannelBarLevel, 100, 101, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.level(c.position, c.size), c.expected);
    }
}

TEST(MarkerPositions, FollowTheColour) {
    struct Centre {
        const char* name;
        int hue, sat;
        LONG x, y;
    };
    // Without saturation the marker stays at the centre whatever the hue. Half way out, 25 * 128 /
    // 255 = 12.5 is truncated, so x is 25 + 12 = 37.
    const Centre centres[] = {
        {"grey at hue 0", 0, 0, 25, 25},          {"grey at hue 239", 239, 0, 25, 25},
        {"hue 180 at the rim", 180, 255, 50, 25}, {"hue 270 at the rim", 270, 255, 25, 50},
        {"hue 90 at the rim", 90, 255, 25, 0},    {"hue 180 half way", 180, 128, 37, 25},
    };
    for (const Centre& c : centres) {
        SCOPED_TRACE(c.name);
        POINT p = WheelMarkerCentre(c.hue, c.sat, 25);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
    EXPECT_EQ(ValueMarkerRow(255, 50), 0);
    // 128 * 50 / 255 = 25.1 is truncated to 25 and taken from 50. The value marker ranges over the
    // full 50 rows, but the channel marker over 119 of 120 columns: 128 * 119 / 255 = 59.7 gives
    // 59.
    EXPECT_EQ(ValueMarkerRow(128, 50), 25);
    EXPECT_EQ(ValueMarkerRow(0, 50), 50) << "value 0: the row below the bar";
    EXPECT_EQ(ChannelMarkerColumn(0, 120), 0);
    EXPECT_EQ(ChannelMarkerColumn(128, 120), 59);
    EXPECT_EQ(ChannelMarkerColumn(255, 120), 119);
}

/* ---- Tracking: the value a press picks -------------------------------------------------- */

struct WheelPointCase {
    const char* name;
    int x, y;
    int hue, sat;
};

TEST(WheelPointColour, TruncatesDegreesBeforeAdding180AndClampsTheSaturation) {
    const int r = 45;
    // With r = 45, a distance of 10 gives 10 * 255 / 45 = 56.7, taken as 56. A press at or beyond
    // the rim keeps its direction and gets 255, so a drag may leave the wheel.
    const WheelPointCase cases[] = {
        {"distance 10", 55, 45, 180, 56},
        {"distance 44", 89, 45, 180, 249},
        {"distance 45", 90, 45, 180, 255},
        {"far outside", 400, 45, 180, 255},
        {"centre", 45, 45, 180, 0},
        {"left on the centre row", 35, 45, 360, 56},
        {"far left on the centre row", -1000, 45, 360, 255},
        {"above", 45, 35, 90, 56},
        {"below", 45, 55, 270, 56},
        /* -174.29 degrees: truncated to -174 first, so 6 (the painted wheel shows 5) */
        {"left, one row up", 35, 44, 6, 56},
        {"left, one row down", 35, 46, 354, 56},
        /* distance 9.9 is taken as 9 before scaling: 51, not 56 */
        {"diagonal", 52, 52, 225, 51},
    };
    for (const WheelPointCase& c : cases) {
        SCOPED_TRACE(c.name);
        int hue = -1, sat = -1;
        WheelPointColour(c.x, c.y, r, &hue, &sat);
        EXPECT_EQ(hue, c.hue);
        EXPECT_EQ(sat, c.sat);
    }
}

TEST(BarPointValues, ScaleAndClampToTheEnds) {
    struct Case {
        const char* name;
        int (*value)(int, int);
        int position, size, expected;
    };
    // Positions outside the bar take the value of the nearer end. In the middle, the value bar
    // scales the rows left below the point, (49 - 24) * 255 / 49 = 130.1, and the channel bar the
    // columns before it, 60 * 255 / 119 = 128.6.
    const Case cases[] = {
        {"value bar top row", ValueBarPointValue, 0, 50, 255},
        {"value bar above the top", ValueBarPointValue, -30, 50, 255},
        {"value bar middle", ValueBarPointValue, 24, 50, 130},
        {"value bar bottom row", ValueBarPointValue, 49, 50, 0},
        {"value bar below the bottom", ValueBarPointValue, 80, 50, 0},
        {"channel bar left column", ChannelBarPointValue, 0, 120, 0},
        {"channel bar left of it", ChannelBarPointValue, -5, 120, 0},
        {"channel bar middle", ChannelBarPointValue, 60, 120, 128},
        {"channel bar right column", ChannelBarPointValue, 119, 120, 255},
        {"channel bar right of it", ChannelBarPointValue, 500, 120, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value(c.position, c.size), c.expected);
    }
}

/* ---- The marker line ------------------------------------------------------------------- */

TEST(InvertLine, InvertsFromTheStartUpToTheEndAndRestoresTheDc) {
    // The two colours are bitwise complements in 24 bits, which is what inverting a pixel must
    // give.
    const unsigned fill = 0x123456, inverted = 0xEDCBA9;
    TestCanvas canvas(9, 5, fill);
    ASSERT_TRUE(canvas.Ready());
    HGDIOBJ penBefore = GetCurrentObject(canvas.dc, OBJ_PEN);
    // A mixing mode and a current position other than the defaults, so that resetting them to
    // defaults instead of restoring them would fail below.
    SetROP2(canvas.dc, R2_MERGEPEN);
    MoveToEx(canvas.dc, 7, 4, nullptr);

    InvertLine(canvas.dc, 1, 2, 7, 2);
    std::string row;
    for (int y = 0; y < 5; y++) {
        for (int x = 0; x < 9; x++) {
            unsigned p = canvas.Pixel(x, y);
            // The line covers x 1 to 6, as GDI leaves out the end point 7. Within that span a
            // pixel may be inverted or untouched, which allows a dotted pen, but no third colour
            // may appear.
            if (y != 2 || x < 1 || x > 6) {
                ASSERT_EQ(p, fill) << "off the line at " << x << "," << y;
            } else if (y == 2) {
                row += p == inverted ? 'X' : p == fill ? '.' : '?';
            }
        }
    }
    // The string starts at x = 1, so its first character is the start point of the line.
    EXPECT_EQ(row[0], 'X') << "start point, row " << row;
    EXPECT_EQ(row.find('?'), std::string::npos) << "row " << row;
    EXPECT_EQ(canvas.Pixel(7, 2), fill) << "end point";

    POINT position;
    GetCurrentPositionEx(canvas.dc, &position);
    EXPECT_EQ(position.x, 7);
    EXPECT_EQ(position.y, 4);
    EXPECT_EQ(GetROP2(canvas.dc), R2_MERGEPEN);
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN), penBefore);

    // Inverting twice gives back the old pixels, which is how a marker can be erased by drawing it
    // again.
    InvertLine(canvas.dc, 1, 2, 7, 2);
    for (unsigned p : canvas.Pixels()) {
        ASSERT_EQ(p, fill) << "drawn twice, the line did not vanish";
    }
    SetROP2(canvas.dc, R2_COPYPEN);
}
