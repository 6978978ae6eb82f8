#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "assertions.h"
#include "plain_forms.h"
#include "test_support.h"
#include "text/text.h"

/* A raster whose bytes mix long runs of background (all 255) and solid ink
   (all 0), single grey pixels, and pixels whose red byte says one thing and
   whose green and blue bytes another. */
static PackedDib* RandomRaster(TestRandom& random, int width, int height) {
    PackedDib* raster = DibCreate(width, height, 24);
    for (int j = 0; j < height; j++) {
        int i = 0;
        while (i < width) {
            int kind = random.Range(0, 5);
            int run = random.Range(1, 40);
            for (int k = 0; k < run && i < width; k++, i++) {
                int c = kind == 0 || kind == 1 ? 255
                        : kind == 2            ? 0
                        : kind == 3            ? random.Range(1, 254)
                                               : random.Range(0, 255);
                int other = kind == 4 ? random.Range(0, 255) : c;
                int third = kind == 5 ? random.Range(0, 255) : c;
                DibSetPixel(raster, i, j, c, other, third);
            }
        }
    }
    /* Random pad bytes: nothing may read them. */
    long long stride = DibStride(width, 24);
    for (int j = 0; j < height; j++) {
        unsigned char* row = (unsigned char*)raster + DIB_HEADER_SIZE + j * stride;
        for (long long p = 3LL * width; p < stride; p++) {
            row[p] = (unsigned char)random.Range(0, 255);
        }
    }
    return raster;
}

static void FillRandom(TestImage& image, TestRandom& random) {
    for (size_t p = DIB_HEADER_SIZE; p < image.size; p++) {
        image.Bytes()[p] = (unsigned char)random.Range(0, 255);
    }
}

/* Image snapshots include the guard bytes after the pixels. */
static std::vector<unsigned char> WithGuard(const TestImage& image) {
    return std::vector<unsigned char>(image.Bytes(), image.Bytes() + image.size + TEST_IMAGE_GUARD);
}

TEST(BlendFastPath, MatchesThePerPixelBlendOverSizesOffsetsAndClippings) {
    const struct {
        const char* name;
        int rasterWidth, rasterHeight, imageWidth, imageHeight;
    } sizes[] = {
        {"one pixel", 1, 1, 5, 4},
        {"shorter than a run", 7, 3, 12, 8},
        {"exactly one run", 8, 2, 9, 9},
        {"a run and one", 9, 4, 30, 6},
        {"odd width", 37, 11, 41, 17},
        {"wider than the image", 90, 6, 33, 20},
        {"taller than the image", 13, 40, 20, 9},
        {"one column image", 25, 7, 1, 12},
        {"one row image", 30, 5, 64, 1},
        {"padded rows", 61, 9, 75, 13},
        {"one group of sixteen", 16, 3, 20, 6},
        {"groups and a short tail", 53, 6, 70, 9},
        {"many groups", 200, 5, 230, 8},
    };
    TestRandom random(20261223);
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.name);
        for (int trial = 0; trial < 40; trial++) {
            PackedDib* raster = RandomRaster(random, size.rasterWidth, size.rasterHeight);
            ASSERT_NE(nullptr, raster);
            /* Rectangles anywhere from well off the left and top to well off
               the right and bottom, of any size including negative ones. */
            int x = random.Range(-size.rasterWidth - 3, size.imageWidth + 3);
            int y = random.Range(-size.rasterHeight - 3, size.imageHeight + 3);
            int width = random.Range(-5, size.rasterWidth + 12);
            int height = random.Range(-5, size.rasterHeight + 12);
            /* Now and then a channel outside a byte, which the pixel rule
               mixes by its whole value. */
            int low = trial % 5 == 4 ? -300 : 0, high = trial % 5 == 4 ? 600 : 255;
            int red = random.Range(low, high), green = random.Range(low, high),
                blue = random.Range(low, high);
            TestImage fast(size.imageWidth, size.imageHeight),
                plain(size.imageWidth, size.imageHeight);
            FillRandom(fast, random);
            memcpy(plain.Bytes(), fast.Bytes(), fast.size);
            BlendLabelRaster(fast.dib, raster, x, y, width, height, red, green, blue);
            PlainBlend(plain.dib, raster, x, y, width, height, red, green, blue);
            EXPECT_TRUE(SameBytes(WithGuard(plain), WithGuard(fast)))
                << "trial " << trial << ": rectangle " << x << "," << y << " " << width << "x"
                << height << ", colour " << red << "," << green << "," << blue;
            GlobalFreeLocked(raster);
        }
    }
}

/* Coverage rows given top-down with their own stride (as a DIB section holds
   them) blend as the same rows stored bottom-up in a packed DIB. */
TEST(BlendFastPath, TopDownRowsBlendAsTheRasterTheyShow) {
    TestRandom random(77);
    const int width = 29, height = 6;
    PackedDib* raster = RandomRaster(random, width, height);
    const long long stride = DibStride(width, 24) + 8; /* wider than the rows need */
    std::vector<unsigned char> topDown((size_t)(stride * height), 0x5A);
    for (int j = 0; j < height; j++) {
        for (int i = 0; i < width; i++) {
            int r, g, b;
            DibGetPixel(raster, i, j, &r, &g, &b);
            unsigned char* p = topDown.data() + j * stride + 3 * i;
            p[0] = (unsigned char)b;
            p[1] = (unsigned char)g;
            p[2] = (unsigned char)r;
        }
    }
    const int placements[][2] = {{0, 0}, {-4, -2}, {10, 5}, {-28, 3}, {30, 0}, {5, -6}};
    for (const auto& place : placements) {
        SCOPED_TRACE(std::to_string(place[0]) + "," + std::to_string(place[1]));
        TestImage fast(34, 9), plain(34, 9);
        FillRandom(fast, random);
        memcpy(plain.Bytes(), fast.Bytes(), fast.size);
        BlendCoverage(fast.dib, topDown.data(), stride, width, height, place[0], place[1], 250, 20,
                      140);
        /* A rectangle of the raster's own size puts pixel (0, 0) at its corner. */
        PlainBlend(plain.dib, raster, place[0], place[1], width, height, 250, 20, 140);
        EXPECT_TRUE(SameBytes(WithGuard(plain), WithGuard(fast)));
    }
    GlobalFreeLocked(raster);
}

TEST(BlendFastPath, NothingHappensWithoutPixels) {
    TestRandom random(5);
    PackedDib* raster = RandomRaster(random, 10, 4);
    const struct {
        const char* name;
        int width, height;
    } images[] = {{"no columns", 0, 6}, {"no rows", 6, 0}, {"top-down rows", 8, -6}};
    for (const auto& shape : images) {
        SCOPED_TRACE(shape.name);
        TestImage image(shape.width, shape.height);
        std::vector<unsigned char> before = WithGuard(image);
        BlendLabelRaster(image.dib, raster, 0, 0, 10, 4, 255, 0, 0);
        EXPECT_TRUE(SameBytes(before, WithGuard(image)));
    }
    GlobalFreeLocked(raster);
}

/* A message-only host window and a real catalogue built on it. */
class LabelFastPath : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(nullptr, host.hwnd);
        BuildFontCatalogue(host.hwnd);
    }
    void TearDown() override {
        FreeFontCatalogue();
    }
    HostWindow host;
};

/* Labels made only where they land give the pixels of labels made in full,
   also where most of the raster lies outside the image. */
TEST_F(LabelFastPath, DrawLabelMatchesTheFullRasterBlend) {
    const struct {
        const char* name;
        const char* text;
        int imageWidth, imageHeight, x, y, width, height, fontHeight;
    } cases[] = {
        {"title of the default image", "Biorythm of the month of 6/2000", 600, 400, 0, 2, 600, 20,
         10},
        {"legend name", "Intellectual", 600, 400, 500, 40, 100, 40, 13},
        {"name larger than its rectangle", "Emotional", 120, 60, 40, 10, 20, 10, 30},
        {"past the left edge", "Physical", 50, 40, -30, 0, 40, 40, 25},
        {"past the right and bottom edges", "Physical", 50, 40, 30, 25, 40, 40, 25},
        {"tall narrow image, huge font", "for the people born on 6/7/1970", 3, 3000, 0, 154, 3, 150,
         75},
        {"one column", "Biorythm of the month of 12/1999", 1, 900, 0, 2, 1, 45, 22},
        {"wholly outside", "Physical", 40, 30, 100, 100, 40, 30, 13},
        {"bytes beyond ASCII, cut by both sides",
         "\xc4rger \xe9t\xe9 \xb0"
         "C",
         30, 60, -20, 0, 70, 60, 40},
        {"large label drawn in slices", "Biorythm of the month of 6/2000", 3000, 300, 0, 10, 3000,
         160, 150},
        {"large label, slices cut by the bottom edge", "Intellectual", 1500, 170, 200, 40, 1000,
         200, 200},
        {"font height zero", "Emotional", 80, 9, 0, 0, 80, 0, 0},
        {"negative font height", "Physical", 90, 40, 0, 0, 90, 40, -18},
        {"rectangle of negative size", "Intellectual", 90, 40, 60, 30, -20, -10, 15},
    };
    TestRandom random(31);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage fast(c.imageWidth, c.imageHeight), plain(c.imageWidth, c.imageHeight);
        FillRandom(fast, random);
        memcpy(plain.Bytes(), fast.Bytes(), fast.size);
        DrawLabel(host.hwnd, fast.dib, c.text, c.x, c.y, c.width, c.height, 255, 255, 255,
                  c.fontHeight);
        PlainDrawLabel(host.hwnd, plain.dib, c.text, c.x, c.y, c.width, c.height, 255, 255, 255,
                       c.fontHeight);
        EXPECT_TRUE(SameBytes(WithGuard(plain), WithGuard(fast)));
    }
}

/* The label moved across every edge of a small image, one pixel at a time. */
TEST_F(LabelFastPath, DrawLabelMatchesAtEveryOffsetAcrossTheEdges) {
    for (int dx = -70; dx <= 70; dx += 3) {
        for (int dy = -22; dy <= 22; dy += 5) {
            SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
            TestImage fast(60, 24, 24, 40), plain(60, 24, 24, 40);
            DrawLabel(host.hwnd, fast.dib, "Emotional", dx, dy, 60, 24, 200, 90, 10, 20);
            PlainDrawLabel(host.hwnd, plain.dib, "Emotional", dx, dy, 60, 24, 200, 90, 10, 20);
            ASSERT_TRUE(SameBytes(WithGuard(plain), WithGuard(fast)));
        }
    }
}

/* Glyphs of the installed face whose ink reaches a pixel past the black box that
   their metrics give (antialiased edges), moved one pixel at a time across both
   edges of the image: where only that pixel lands, the label made only where it
   lands must still hold the glyph. The labels are upright and never italic. */
TEST_F(LabelFastPath, GlyphsInkingPastTheirMetricsMatchAtEveryOffset) {
    const struct {
        const char* name;
        const char* text;
        int fontHeight;
    } cases[] = {
        {"A at 9 pixels", "A", 9},
        {"O at 9 pixels", "O", 9},
        {"% at 11 pixels", "%", 11},
        {"a wide final letter", "VW", 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int dx = -40; dx <= 40; dx++) {
            SCOPED_TRACE("at " + std::to_string(dx));
            TestImage fast(30, 20, 24, 40), plain(30, 20, 24, 40);
            DrawLabel(host.hwnd, fast.dib, c.text, dx, 0, 30, 20, 200, 90, 10, c.fontHeight);
            PlainDrawLabel(host.hwnd, plain.dib, c.text, dx, 0, 30, 20, 200, 90, 10, c.fontHeight);
            ASSERT_TRUE(SameBytes(WithGuard(plain), WithGuard(fast)));
        }
    }
}

/* Measured once on the window, the text is placed as when measured again on
   the surface, at every angle. */
TEST_F(LabelFastPath, RenderTextDibMatchesThePlainRaster) {
    const struct {
        const char* name;
        int fontHeight, bold, italic, angle;
        const char* face;
    } cases[] = {
        {"upright", 13, 0, 0, 0, nullptr},       {"bold italic", 20, 1, 1, 0, nullptr},
        {"turned 30", 16, 0, 0, 30, nullptr},    {"turned 90", 13, 0, 0, 90, nullptr},
        {"upside down", 18, 1, 0, 180, nullptr}, {"turned -45", 15, 0, 1, -45, nullptr},
        {"turned 270", 12, 0, 0, 270, nullptr},  {"unknown face", 14, 0, 0, 10, "Nowhere Sans"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PackedDib* fast = RenderTextDib(host.hwnd, c.fontHeight, c.bold, c.italic, "Legend 42", 0,
                                        c.face, c.angle, 0xFFFFFF);
        PackedDib* plain = PlainRenderTextDib(host.hwnd, c.fontHeight, c.bold, c.italic,
                                              "Legend 42", 0, c.face, c.angle, 0xFFFFFF);
        ASSERT_NE(nullptr, fast);
        ASSERT_NE(nullptr, plain);
        size_t bytes = DIB_HEADER_SIZE + (size_t)DibStride(plain->biWidth, 24) * plain->biHeight;
        EXPECT_TRUE(SameBytes(
            std::vector<unsigned char>((unsigned char*)plain, (unsigned char*)plain + bytes),
            std::vector<unsigned char>((unsigned char*)fast, (unsigned char*)fast + bytes)));
        GlobalFreeLocked(fast);
        GlobalFreeLocked(plain);
    }
}

/* The catalogue the counting and filling passes define, enumerated here. */
static int CALLBACK CollectFace(const LOGFONTA* logFont, const TEXTMETRICA*, DWORD fontType,
                                LPARAM data) {
    if ((fontType & TRUETYPE_FONTTYPE) && logFont->lfFaceName[0] != '@') {
        FontEntry entry;
        memset(&entry, 0, sizeof(entry));
        strncpy(entry.faceName, logFont->lfFaceName, sizeof(entry.faceName) - 1);
        entry.pitchAndFamily = logFont->lfPitchAndFamily;
        entry.charSet = logFont->lfCharSet;
        ((std::vector<FontEntry>*)data)->push_back(entry);
    }
    return 1;
}

TEST(FontCatalogueBuild, OneEnumerationGivesTheRecordsOfTwo) {
    HostWindow host;
    ASSERT_NE(nullptr, host.hwnd);
    std::vector<FontEntry> expected;
    HDC dc = GetDC(host.hwnd);
    EnumFontsA(dc, nullptr, CollectFace, (LPARAM)&expected);
    ReleaseDC(host.hwnd, dc);
    ASSERT_FALSE(expected.empty());
    const int count = (int)expected.size();
    /* The first block is sized from the last build's count and holds SPARE records
       more: faces it has no room for are missed, and a second enumeration makes
       room for them. Misses of none, one, as many as the spares and one more. */
    enum { SPARE = 5 };
    ASSERT_GT(count, 2 * SPARE + 1) << "too few faces installed for the rows below";
    const struct {
        const char* name;
        int hint;
    } hints[] = {{"one face expected", 1},
                 {"none expected", 0},
                 {"one face too few: a spare record takes it", count - 1},
                 {"full to the last spare record", count - SPARE},
                 {"one face missed", count - SPARE - 1},
                 {"as many faces missed as there are spares", count - 2 * SPARE},
                 {"one more face missed than there are spares", count - 2 * SPARE - 1},
                 {"exact", count},
                 {"far too many", 5000}};
    int saved = fontCountHint;
    for (const auto& h : hints) {
        SCOPED_TRACE(h.name);
        fontCountHint = h.hint;
        EXPECT_EQ(1, BuildFontCatalogue(host.hwnd));
        ASSERT_NE(nullptr, fontEntries);
        ASSERT_EQ(count, fontCount);
        EXPECT_EQ(count + SPARE, fontCapacity);
        EXPECT_EQ(count, fontCountHint);
        std::vector<unsigned char> want((unsigned char*)expected.data(),
                                        (unsigned char*)(expected.data() + count));
        std::vector<unsigned char> got((unsigned char*)fontEntries,
                                       (unsigned char*)(fontEntries + count + SPARE));
        std::vector<unsigned char> spare(SPARE * sizeof(FontEntry), 0);
        want.insert(want.end(), spare.begin(), spare.end());
        EXPECT_TRUE(SameBytes(want, got));
        FreeFontCatalogue();
    }
    fontCountHint = saved;
}
