/*
 * Checks text rasterising from its arithmetic up to a label blended into an image. The first tests
 * feed fixed numbers to the rounding and rotation helpers. The font description test swaps the
 * global font catalogue for two invented records, while the tests on a real window build the
 * catalogue from the installed faces, so they compare against measurements taken in the same run
 * instead of fixed sizes. Both fixtures work through the same global catalogue variables and free
 * the block after each test. Rasters returned by the renderer or made by hand are global blocks
 * that the test itself frees.
 */
#include <gtest/gtest.h>
#include <string.h>

#include "text/text.h"
#include "assertions.h"
#include "test_support.h"

// The function adds or subtracts 0.5 and truncates toward zero: 2.4999 becomes 2.9999 and gives 2,
// while -2.5 becomes -3.0 and gives -3. Zero takes the subtracting branch, and -0.5 truncates back
// to 0.
TEST(RoundHalfAway, RoundsHalvesAwayFromZero) {
    const struct {
        double value;
        int expected;
    } cases[] = {
        {2.5, 3},   {-2.5, -3}, {2.4999, 2}, {-2.4999, -2}, {0.0, 0},   {-0.0, 0}, {0.5, 1},
        {-0.5, -1}, {1e-17, 0}, {-1e-17, 0}, {7.0, 7},      {-7.0, -7}, {6.51, 7}, {-6.49, -6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.expected, RoundHalfAway(c.value));
    }
}

// Corner 0 is the origin and stays there at every angle, so each box contains (0, 0). That is why
// the starting maximum of -1 inside RotatedBounds cannot survive into a result, even at 180
// degrees where the other corners turn negative.
TEST(RotatedBounds, BoxOfAnExtentAtEachAngle) {
    const struct {
        int width, height, angle;
        int minX, minY, maxX, maxY;
    } cases[] = {
        {10, 5, 0, 0, 0, 9, 4},       {10, 5, 90, -4, 0, 0, 9},  {10, 5, 180, -9, -4, 0, 0},
        {10, 5, 270, 0, -9, 4, 0},    {10, 5, -90, 0, -9, 4, 0}, {10, 5, 45, -3, 0, 6, 9},
        {10, 5, 360, 0, 0, 9, 4},     {1, 1, 0, 0, 0, 0, 0},     {1, 1, 37, 0, 0, 0, 0},
        {100, 20, 90, -19, 0, 0, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                     std::to_string(c.angle));
        // Corners are the outermost pixels, not the edges, hence the minus one. For 10x5 at 90
        // degrees, (9, 4) goes to (-4, 9), giving columns -4 to 0 and rows 0 to 9: a box of 5 by
        // 10 pixels once one is added to each difference.
        POINT corners[4] = {
            {0, 0}, {c.width - 1, 0}, {c.width - 1, c.height - 1}, {0, c.height - 1}};
        int minX, minY, maxX, maxY;
        RotatedBounds(corners, c.angle, &minX, &minY, &maxX, &maxY);
        EXPECT_EQ(c.minX, minX);
        EXPECT_EQ(c.minY, minY);
        EXPECT_EQ(c.maxX, maxX);
        EXPECT_EQ(c.maxY, maxY);
    }
}

// With y growing downward, (10, 0) turned by 90 lands on (0, 10), below the origin. At 30 degrees
// it lands on (8.66, 5.0), which rounds to (9, 5).
TEST(RotatePoint, TurnsClockwiseOnScreenForPositiveAngles) {
    const struct {
        int x, y;
        double angle;
        int rotatedX, rotatedY;
    } cases[] = {
        {10, 0, 90, 0, 10},  {0, 10, 90, -10, 0}, {10, 0, -90, 0, -10},
        {3, 4, 180, -3, -4}, {10, 0, 30, 9, 5},   {0, 0, 123, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " at " +
                     std::to_string(c.angle));
        int x, y;
        RotatePoint(c.x, c.y, c.angle, &x, &y);
        EXPECT_EQ(c.rotatedX, x);
        EXPECT_EQ(c.rotatedY, y);
    }
}

/* A small catalogue of synthetic faces, restored to empty afterwards. */
class SyntheticCatalogue : public testing::Test {
  protected:
    void SetUp() override {
        fontEntries = (FontEntry*)GlobalAllocLocked(4 * (long long)sizeof(FontEntry));
        fontCapacity = 4;
        // Lookups stop at fontCount, so the two records after these are never read and need no
        // contents.
        fontCount = 2;
        fontPass = 1;
        strcpy(fontEntries[0].faceName, "Arial");
        // The two faces differ in both values so that a lookup of the wrong record shows. A
        // missing face yields 0 for both, so for this face only the pitch tells a hit from a miss.
        fontEntries[0].pitchAndFamily = 0x22;
        fontEntries[0].charSet = 0;
        strcpy(fontEntries[1].faceName, DEFAULT_TEXT_FACE);
        fontEntries[1].pitchAndFamily = 0x31;
        fontEntries[1].charSet = 128;
    }
    // FreeFontCatalogue releases the block but leaves the pointer and counts as they were. They
    // are cleared here so that a later lookup finds an empty catalogue instead of freed memory.
    void TearDown() override {
        FreeFontCatalogue();
        fontEntries = nullptr;
        fontCount = 0;
        fontCapacity = 0;
        fontPass = 0;
    }
};

TEST_F(SyntheticCatalogue, FontDescriptionStartsFromTheSystemFont) {
    LOGFONTA system;
    memset(&system, 0, sizeof(system));
    ASSERT_EQ((int)sizeof(system),
              GetObjectA(GetStockObject(SYSTEM_FONT), sizeof(system), &system));
    // Forty characters against a 32-byte lfFaceName: 31 are kept and the last byte is the
    // terminator. The catalogue is searched with the cut name.
    const char longFace[] = "0123456789012345678901234567890123456789";
    const struct {
        const char* name;
        int height, bold, italic;
        const char* face;
        int escapement;
        const char* expectedFace;
        // The width is half the height by integer division, which truncates toward zero: 13 gives
        // 6 and -7 gives -3. Weight and italic come from the system font unless the flags replace
        // them.
        int width, weight, italicByte, charSet, pitch;
    } cases[] = {
        {"default face", 10, 0, 0, nullptr, 0, DEFAULT_TEXT_FACE, 5, system.lfWeight,
         system.lfItalic, 128, 0x31},
        {"negative height", -7, 0, 0, nullptr, 0, DEFAULT_TEXT_FACE, -3, system.lfWeight,
         system.lfItalic, 128, 0x31},
        {"height zero", 0, 0, 0, nullptr, 0, DEFAULT_TEXT_FACE, 0, system.lfWeight, system.lfItalic,
         128, 0x31},
        {"bold italic turned", 13, 1, 1, nullptr, -900, DEFAULT_TEXT_FACE, 6, 900, 1, 128, 0x31},
        {"catalogued face", 13, 0, 0, "Arial", 0, "Arial", 6, system.lfWeight, system.lfItalic, 0,
         0x22},
        {"unknown face", 13, 0, 0, "Nowhere Sans", 0, "Nowhere Sans", 6, system.lfWeight,
         system.lfItalic, 0, 0},
        {"long face cut to 31 bytes", 13, 0, 0, longFace, 0, "0123456789012345678901234567890", 6,
         system.lfWeight, system.lfItalic, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LOGFONTA font;
        // The filler makes a field that BuildTextFont leaves unwritten differ from the system
        // font's value in the checks below.
        memset(&font, 0x5A, sizeof(font));
        BuildTextFont(&font, c.height, c.bold, c.italic, c.face, c.escapement);
        EXPECT_STREQ(c.expectedFace, font.lfFaceName);
        EXPECT_EQ(c.height, font.lfHeight);
        EXPECT_EQ(c.width, font.lfWidth);
        EXPECT_EQ(c.escapement, font.lfEscapement);
        EXPECT_EQ(c.weight, font.lfWeight);
        EXPECT_EQ(c.italicByte, font.lfItalic);
        EXPECT_EQ(c.charSet, font.lfCharSet);
        EXPECT_EQ(c.pitch, font.lfPitchAndFamily);
        EXPECT_EQ(DRAFT_QUALITY, font.lfQuality);
        EXPECT_EQ(system.lfOrientation, font.lfOrientation);
        EXPECT_EQ(system.lfUnderline, font.lfUnderline);
        EXPECT_EQ(system.lfStrikeOut, font.lfStrikeOut);
        EXPECT_EQ(system.lfOutPrecision, font.lfOutPrecision);
        EXPECT_EQ(system.lfClipPrecision, font.lfClipPrecision);
    }
    // At 15 bytes the default name is below the 31-byte cut, so it reaches the font whole and
    // still matches its catalogue record.
    EXPECT_EQ(15u, strlen(DEFAULT_TEXT_FACE));
}

/* Raster pixel (i, j) has coverage COVERAGE_PATTERN[(i + j) % 3] in its red byte and
   other values in green and blue, which the blend must ignore. */
static const int COVERAGE_PATTERN[3] = {255, 0, 128};
// Seven pixels are 21 bytes, less than the 48-byte group BlendCoverage handles at once, so this
// raster goes through its pixel-by-pixel loop. The width also leaves pad bytes at the end of each
// DIB row.
enum { RASTER_W = 7, RASTER_H = 3 };

static int Coverage(int i, int j) {
    return COVERAGE_PATTERN[(i + j) % 3];
}

// The caller owns the returned block and releases it with GlobalFreeLocked.
static PackedDib* HandMadeRaster() {
    PackedDib* raster = DibCreate(RASTER_W, RASTER_H, 24);
    for (int j = 0; j < RASTER_H; j++) {
        for (int i = 0; i < RASTER_W; i++) {
            int c = Coverage(i, j);
            // Coverage 255, 0 and 128 get green 0, 255 and 127, so a blend that read green instead
            // of red would give a different picture.
            DibSetPixel(raster, i, j, c, 255 - c, (c + 77) & 255);
        }
    }
    return raster;
}

TEST(BlendLabelRaster, MixesByRedCoverageAtTheCentredOffset) {
    const struct {
        const char* name;
        unsigned char fill;
        int red, green, blue;
        // Each channel is (colour * (255 - c) + c * old) / 255, truncated. Orange over 40 at c =
        // 128 gives red 37505 / 255 = 147, green 17820 / 255 = 69 and blue 5120 / 255 = 20, which
        // is 0x934514.
        unsigned expected[3]; /* for coverage 255, 0, 128 */
    } colours[] = {
        {"grey image, orange label", 40, 255, 100, 0, {0x282828, 0xFF6400, 0x934514}},
        {"black image, white label", 0, 255, 255, 255, {0x000000, 0xFFFFFF, 0x7F7F7F}},
    };
    const struct {
        const char* name;
        int x, y, width, height;
        // The offset is half the size difference, truncated toward zero: a width of 2 for 7
        // columns gives -5 / 2 = -2, so x = 5 starts at 3. A height of 0 gives -3 / 2 = -1, so y =
        // 4 starts at 3. The rectangle only centres the raster and does not clip it.
        int originX, originY; /* where raster pixel (0, 0) lands */
    } placements[] = {
        {"rectangle of the raster's size", 2, 1, 7, 3, 2, 1},
        {"larger rectangle centres", 0, 0, 12, 8, 2, 2},
        {"five narrower overhangs both sides", 5, 2, 2, 3, 3, 2},
        {"zero height", 3, 4, 7, 0, 3, 3},
        {"past the left and top edges", -4, -1, 7, 3, -4, -1},
        {"past the right and bottom edges", 8, 6, 7, 3, 8, 6},
        {"wholly outside", 20, 0, 7, 3, 20, 0},
    };
    PackedDib* raster = HandMadeRaster();
    ASSERT_NE(nullptr, raster);
    for (const auto& colour : colours) {
        for (const auto& place : placements) {
            SCOPED_TRACE(std::string(colour.name) + ", " + place.name);
            // The blend changes the image in place, so each combination needs a fresh one.
            TestImage image(12, 8, 24, colour.fill);
            BlendLabelRaster(image.dib, raster, place.x, place.y, place.width, place.height,
                             colour.red, colour.green, colour.blue);
            unsigned untouched = colour.fill * 0x010101u;
            for (int py = 0; py < 8; py++) {
                for (int px = 0; px < 12; px++) {
                    int i = px - place.originX, j = py - place.originY;
                    bool covered = i >= 0 && i < RASTER_W && j >= 0 && j < RASTER_H;
                    // The remainder is taken only for covered pixels, where i + j cannot be
                    // negative and the index stays within 0 to 2.
                    unsigned expected = covered ? colour.expected[(i + j) % 3] : untouched;
                    EXPECT_EQ(expected, image.Pixel(px, py)) << "at " << px << "," << py;
                }
            }
            EXPECT_TRUE(image.GuardIntact());
        }
    }
    GlobalFreeLocked(raster);
}

/* A message-only host window and a real catalogue built on it. */
class RealText : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(nullptr, host.hwnd);
        BuildFontCatalogue(host.hwnd);
    }
    void TearDown() override {
        FreeFontCatalogue();
    }
    // Measures upright, plain text in the default face. The renders compared with the result must
    // use the same height, style and face.
    void Measure(const char* text, int fontHeight, int* width, int* height) {
        HDC dc = GetDC(host.hwnd);
        ASSERT_EQ(1, MeasureText(dc, fontHeight, 0, 0, text, nullptr, width, height));
        ReleaseDC(host.hwnd, dc);
    }
    HostWindow host;
};

/* The box of the raster's dark pixels. */
static PixelBox FindInk(const PackedDib* raster) {
    return BoxWhere(0, 0, raster->biWidth, raster->biHeight, [&](int x, int y) {
        int r, g, b;
        DibGetPixel(raster, x, y, &r, &g, &b);
        // Red is the channel the blend reads as coverage, so ink here means a pixel that keeps
        // less than about half of the old image.
        return r < 128;
    });
}

TEST_F(RealText, RasterIsTheMeasuredExtentTurnedByTheAngle) {
    int w, h;
    Measure("Physical", 13, &w, &h);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    PackedDib* upright = RenderTextDib(host.hwnd, 13, 0, 0, "Physical", 0, nullptr, 0, 0xFFFFFF);
    ASSERT_NE(nullptr, upright);
    EXPECT_EQ(w, upright->biWidth);
    EXPECT_EQ(h, upright->biHeight);
    EXPECT_EQ(24, upright->biBitCount);
    PixelBox ink = FindInk(upright);
    ASSERT_FALSE(ink.Empty());
    /* The measured trailing space leaves blank columns on the right. */
    EXPECT_LT(ink.maxX, w - 2) << "ink reaches column " << ink.maxX << " of " << w;

    /* Each turned raster holds the upright ink box moved as the angle turns it. */
    const struct {
        int angle;
        int width, height;
        // A quarter turn sends (x, y) to (-y, x), and the box shift of h - 1 makes that (h - 1 -
        // y, x). The smallest column therefore comes from the largest ink row: with h = 13 and ink
        // in rows 2 to 9, the columns run from 3 to 10.
        int minX, minY, maxX, maxY;
    } cases[] = {
        {90, h, w, h - 1 - ink.maxY, ink.minX, h - 1 - ink.minY, ink.maxX},
        {180, w, h, w - 1 - ink.maxX, h - 1 - ink.maxY, w - 1 - ink.minX, h - 1 - ink.minY},
        {270, h, w, ink.minY, w - 1 - ink.maxX, ink.maxY, w - 1 - ink.minX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        PackedDib* turned =
            RenderTextDib(host.hwnd, 13, 0, 0, "Physical", 0, nullptr, c.angle, 0xFFFFFF);
        ASSERT_NE(nullptr, turned);
        EXPECT_EQ(c.width, turned->biWidth);
        EXPECT_EQ(c.height, turned->biHeight);
        PixelBox box = FindInk(turned);
        ASSERT_FALSE(box.Empty());
        // The system draws the glyphs anew from a font with a turned escapement instead of turning
        // the upright pixels, so edges may shift slightly.
        EXPECT_NEAR(c.minX, box.minX, 2);
        EXPECT_NEAR(c.minY, box.minY, 2);
        EXPECT_NEAR(c.maxX, box.maxX, 2);
        EXPECT_NEAR(c.maxY, box.maxY, 2);
        GlobalFreeLocked(turned);
    }
    GlobalFreeLocked(upright);
}

TEST_F(RealText, TextAndBackgroundColoursReachTheRaster) {
    PackedDib* raster =
        RenderTextDib(host.hwnd, 20, 1, 0, "Mix", RGB(0, 0, 255), nullptr, 0, RGB(0, 255, 0));
    ASSERT_NE(nullptr, raster);
    int r, g, b;
    // The top right pixel lies in the room measured for the trailing space, which is not drawn, so
    // it shows the plain background.
    ASSERT_EQ(1, DibGetPixel(raster, raster->biWidth - 1, 0, &r, &g, &b));
    EXPECT_EQ(0, r);
    EXPECT_EQ(255, g);
    EXPECT_EQ(0, b);
    bool sawText = false;
    for (int y = 0; y < raster->biHeight && !sawText; y++) {
        for (int x = 0; x < raster->biWidth && !sawText; x++) {
            DibGetPixel(raster, x, y, &r, &g, &b);
            // One pixel of the pure text colour is enough; smoothed edge pixels mix in green and
            // do not count. A swap of red and blue would fail here.
            sawText = r == 0 && g == 0 && b == 255;
        }
    }
    EXPECT_TRUE(sawText);
    GlobalFreeLocked(raster);
}

TEST_F(RealText, EmptyTextHasNoSizeAndNoRaster) {
    HDC dc = GetDC(host.hwnd);
    // Impossible sizes used as markers: they must survive, since MeasureText returns before
    // writing to them.
    int w = -5, h = -6;
    EXPECT_EQ(0, MeasureText(dc, 13, 0, 0, "", nullptr, &w, &h));
    ReleaseDC(host.hwnd, dc);
    EXPECT_EQ(-5, w);
    EXPECT_EQ(-6, h);
    EXPECT_EQ(nullptr, RenderTextDib(host.hwnd, 13, 0, 0, "", 0, nullptr, 0, 0xFFFFFF));
    TestImage image(40, 20, 24, 90);
    std::vector<unsigned char> before = image.Snapshot();
    DrawLabel(host.hwnd, image.dib, "", 0, 0, 40, 20, 255, 255, 255, 13);
    EXPECT_TRUE(SameBytes(before, image.Snapshot()));
}

TEST_F(RealText, DrawRotatedTextRestoresTheDeviceContext) {
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateTopDownDib(dc, 80, 80, 24, &bits);
    ASSERT_NE(nullptr, bitmap);
    ASSERT_NE(nullptr, bits);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    // Mode and colour are set to values unlike those the drawing uses, TRANSPARENT and RGB(9, 9,
    // 9), so a missed restore is visible.
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, RGB(1, 2, 3));
    HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
    DrawRotatedText(dc, 13, 0, 0, "Turn", RGB(9, 9, 9), nullptr, 30);
    EXPECT_EQ(OPAQUE, GetBkMode(dc));
    EXPECT_EQ(RGB(1, 2, 3), GetTextColor(dc));
    EXPECT_EQ(font, GetCurrentObject(dc, OBJ_FONT));
    // The bitmap has to leave the device context before it is deleted, because GDI does not delete
    // a selected bitmap.
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(RealText, DrawLabelInksOnlyBlendsOfTheLabelColour) {
    TestImage image(120, 40, 24, 255);
    DrawLabel(host.hwnd, image.dib, "Emotional", 10, 5, 100, 30, 255, 0, 0, 13);
    PixelBox box;
    for (int y = 0; y < 40; y++) {
        for (int x = 0; x < 120; x++) {
            unsigned p = image.Pixel(x, y);
            if (p == 0xFFFFFFu) {
                continue;
            }
            /* Red stays full; green and blue fall together toward 0. */
            EXPECT_EQ(0xFFu, p >> 16) << x << "," << y << " " << std::hex << p;
            // On white, red mixes to 255 for any coverage, while green and blue both become the
            // coverage itself: c = 128 gives 0xFF8080.
            EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF) << x << "," << y << " " << std::hex << p;
            box.Add(x, y);
        }
    }
    // Without this check a label that drew nothing would pass the pixel loop unnoticed.
    ASSERT_FALSE(box.Empty());
    // The limits are the rectangle's own: columns 10 to 109 and rows 5 to 34. They hold because
    // the text is smaller than 100 by 30; a larger one would overhang.
    EXPECT_GE(box.minX, 10);
    EXPECT_LE(box.maxX, 109);
    EXPECT_GE(box.minY, 5);
    EXPECT_LE(box.maxY, 34);
    EXPECT_TRUE(image.GuardIntact());
}
