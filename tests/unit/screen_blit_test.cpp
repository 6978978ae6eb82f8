/*
 * Checks how BlitRow turns a row of blue, green, red bytes into screen pixels: dithered to 5 or 6
 * bits a channel in formats 15 and 16, copied byte by byte in 24 and 32. The blit tests fill the
 * globals ScreenDib and ScreenFormat through a StagingScreen, call BlitRow, then read the staging
 * bits, the target canvas or both. Those globals are shared, so one StagingScreen must end before
 * the next begins. One test checks the dither tables themselves, and the last two call
 * CreateScreenDibSection directly to see what it makes and what it hands to GDI.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <iterator>
#include <vector>

#include "picker/picker.h"
#include "assertions.h"
#include "import_slots.h"
#include "test_support.h"

/* ScreenDib built by hand in a chosen format (the real screens here reach
   only 15 and 32 bits), and a 32-bit target that records what each blit
   put where. Both live in memory DCs, so no display is needed. */
struct StagingScreen {
    // Wider than SCREEN_DIB_WIDTH, so the span test can see that columns past the staging width
    // stay untouched.
    static constexpr int TARGET_WIDTH = 700;
    static constexpr int TARGET_HEIGHT = 8;
    // Marks target pixels that no blit has written. Its green byte, 0x34, is even while
    // CountingRow makes only odd greens, so no counting colour can be mistaken for it.
    static constexpr unsigned SENTINEL = 0x00123456;
    // Marks staging bytes that no blit has written.
    static constexpr unsigned char STAGING_FILL = 0x77;

    TestCanvas target{TARGET_WIDTH, TARGET_HEIGHT, SENTINEL};
    // 2 for formats 15 and 16, 3 for 24 and 4 for 32.
    int pixelBytes = 0;

    explicit StagingScreen(int format) {
        // With BI_BITFIELDS GDI reads three colour masks straight after the header, so they have
        // to lie there. The other formats leave them 0.
        struct {
            BITMAPINFOHEADER header;
            DWORD masks[3];
        } info = {};
        // The negative height makes the section top-down, so its row 0 starts at bits. Format 15
        // is asked for as 16 bits, which GDI takes as 5-5-5 when no masks are given.
        DibFillHeader(&info.header, SCREEN_DIB_WIDTH, -SCREEN_DIB_HEIGHT,
                      format == 15 ? 16 : format);
        // The masks put red in bits 11 to 15, green in 5 to 10 and blue in 0 to 4. Without them
        // GDI would show the 5-6-5 words as 5-5-5 colours on the target.
        if (format == 16) {
            info.header.biCompression = BI_BITFIELDS;
            info.masks[0] = 0xF800;
            info.masks[1] = 0x07E0;
            info.masks[2] = 0x001F;
        }
        pixelBytes = info.header.biBitCount / 8;
        void* bits = nullptr;
        ScreenDib.bitmap =
            CreateDIBSection(NULL, (BITMAPINFO*)&info, DIB_RGB_COLORS, &bits, NULL, 0);
        ScreenDib.bits = (unsigned char*)bits;
        ScreenDib.memDC = CreateCompatibleDC(NULL);
        // The bitmap that was selected before is kept, because GDI does not delete a bitmap while
        // a DC still has it selected.
        ScreenDib.oldBitmap = (HBITMAP)SelectObject(ScreenDib.memDC, ScreenDib.bitmap);
        // The byte order of a 24 or 32-bit DIB, blue first and red third. A test that wants
        // another order overwrites these after construction.
        ScreenDib.redIndex = 2;
        ScreenDib.greenIndex = 1;
        ScreenDib.blueIndex = 0;
        ScreenFormat = format;
        memset(ScreenDib.bits, STAGING_FILL, StagingBytes());
    }

    // Runs before target is destroyed, and resets both globals so that the next test starts from a
    // closed screen.
    ~StagingScreen() {
        CloseScreenDib();
        ScreenFormat = 0;
    }

    bool Ready() const {
        return ScreenDib.bits != nullptr && target.Ready();
    }
    // Counts no padding at the row ends, so it equals the section's size as long as
    // SCREEN_DIB_WIDTH * pixelBytes is a multiple of 4, the alignment of DIB rows.
    int StagingBytes() const {
        return SCREEN_DIB_WIDTH * SCREEN_DIB_HEIGHT * pixelBytes;
    }
    // For the two-byte formats only, low byte first. Index 0 is the first pixel drawn and not
    // target column 0: after a blit from x0 = 3, column 5 is Word(2).
    unsigned Word(int i) const {
        return ScreenDib.bits[2 * i] | ScreenDib.bits[2 * i + 1] << 8;
    }
    const unsigned char* StagingPixel(int i) const {
        return ScreenDib.bits + pixelBytes * i;
    }
};

// The bytes go blue, green, red, the order BlitRow reads, so the parameters follow it too.
static std::vector<unsigned char> FlatRow(int pixels, int blue, int green, int red) {
    std::vector<unsigned char> row;
    for (int i = 0; i < pixels; i++) {
        row.push_back((unsigned char)blue);
        row.push_back((unsigned char)green);
        row.push_back((unsigned char)red);
    }
    return row;
}

/* Pixel i is (i, 2i + 1, 255 - i) in red, green, blue order (low 8 bits). */
static std::vector<unsigned char> CountingRow(int pixels) {
    std::vector<unsigned char> row;
    for (int i = 0; i < pixels; i++) {
        row.push_back((unsigned char)(255 - i));
        row.push_back((unsigned char)(2 * i + 1));
        row.push_back((unsigned char)i);
    }
    return row;
}

// The same pixel as CountingRow makes, but packed as 0xRRGGBB: pixel 3 is red 3, green 7, blue
// 252, so 0x0307FC. Masking with 255 makes it repeat after 256 pixels, as the byte casts do in the
// row.
static unsigned CountingColour(int i) {
    return (unsigned)(i & 255) << 16 | (unsigned)((2 * i + 1) & 255) << 8 | ((255 - i) & 255);
}

/* The ordered pattern of each reachable level, as row bytes for y & 7 = 0..7. */
struct PatternCase {
    int remainder; /* channel value AND 7 (5-bit) or AND 3 (6-bit green) */
    // Bit x & 7 of a row byte stands for target column x: 0x22 has bits 1 and 5 set, so columns 1,
    // 5, 9 and 13 are raised.
    unsigned char rows[8];
};

// The bits set per 8 x 8 block are 0, 8, 16, 24, 32, 40, 48 and 64. Those are the counts
// LevelsGrowByNestedBits expects of levels 0, 2, 4, 6, 8, 10, 12 and 15, so the last remainder
// takes the full pattern instead of level 14.
static const PatternCase FIVE_BIT_PATTERNS[] = {
    {0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {1, {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}},
    {2, {0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00}},
    {3, {0xAA, 0x44, 0xAA, 0x11, 0xAA, 0x44, 0xAA, 0x11}},
    {4, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
    {5, {0xAA, 0x77, 0xAA, 0xDD, 0xAA, 0x77, 0xAA, 0xDD}},
    {6, {0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF}},
    {7, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
};

// Here the counts are 0, 20, 36 and 64, those of levels 0, 5, 9 and 15: three steps spread over
// the same sixteen levels.
static const PatternCase SIX_BIT_PATTERNS[] = {
    {0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {1, {0xAA, 0x44, 0xAA, 0x00, 0xAA, 0x44, 0xAA, 0x00}},
    {2, {0xAA, 0x55, 0xAA, 0xDD, 0xAA, 0x55, 0xAA, 0xDD}},
    {3, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
};

/* A flat channel one step above a multiple of the step (8 for 5 bits, 4 for
   the 6-bit green), blitted at target offsets that are not multiples of 8, is
   raised to the next step exactly where the pattern of its level has a bit
   for the target column and row. */
TEST(ScreenDither, ChannelsFollowThePatternOfTheirLevel) {
    const struct {
        const char* name;
        int format;
        bool green; /* the value in green alone, else in red and blue */
        const PatternCase* patterns;
        size_t patternCount;
        // With an offset of 3, staged pixel 0 must use bit 3. A pattern tied to the source index
        // instead of the target column would fail here.
        int x0, y0;
    } rows[] = {
        {"5-5-5 red and blue", 15, false, FIVE_BIT_PATTERNS, std::size(FIVE_BIT_PATTERNS), 3, 5},
        {"5-6-5 red and blue", 16, false, FIVE_BIT_PATTERNS, std::size(FIVE_BIT_PATTERNS), 3, 5},
        {"5-6-5 six-bit green", 16, true, SIX_BIT_PATTERNS, std::size(SIX_BIT_PATTERNS), 9, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StagingScreen screen(row.format);
        ASSERT_TRUE(screen.Ready());
        for (size_t p = 0; p < row.patternCount; p++) {
            const PatternCase& c = row.patterns[p];
            // Starting one step up makes both outcomes non-zero, field 1 or 2, so a channel that
            // was dropped altogether is noticed as well.
            int value = (row.green ? 4 : 8) + c.remainder;
            SCOPED_TRACE("value " + std::to_string(value));
            std::vector<unsigned char> pixels =
                row.green ? FlatRow(16, 0, value, 0) : FlatRow(16, value, 0, value);
            // With y0 = 5 this runs to row 12, below the 8-row target. That does no harm to the
            // check, which reads the staged words and not the target.
            for (int y = row.y0; y < row.y0 + 8; y++) {
                BlitRow(screen.target.dc, y, row.x0, row.x0 + 15, pixels.data());
                for (int i = 0; i < 16; i++) {
                    int x = row.x0 + i;
                    // For 5-bit value 9 (remainder 1) in row 6 the byte is 0x22, so column 5 is
                    // raised to field 2 and the 5-5-5 word is 2 << 10 | 2 = 2050. Column 4 keeps
                    // field 1 and gives 1025.
                    bool raised = (c.rows[y & 7] >> (x & 7)) & 1;
                    unsigned step = raised ? 2 : 1;
                    unsigned expected = row.green          ? step << 5
                                        : row.format == 15 ? (step << 10 | step)
                                                           : (step << 11 | step);
                    ASSERT_EQ(expected, screen.Word(i)) << "at " << x << "," << y;
                }
            }
        }
    }
}

/* Packed 5-bit (or 6-bit) field of a flat channel, seen over an 8 x 8 block. */
struct CapCase {
    int format;
    int value;
    int channel;        /* 0 blue, 1 green, 2 red */
    unsigned low, high; /* field where the pattern is clear, and where it is set */
};

TEST(ScreenDither, TopValuesAreNeverRaisedPastTheField) {
    // 246 is 30 * 8 + 6, so it shows 30 or 31. 247 has remainder 7, whose pattern is full, yet it
    // must stay 30: 5-bit values from 247 on are not raised, since a step added to 248 would
    // overflow the byte. For 6-bit green the same limit lies at 251, while 250 still gives 62 or
    // 63.
    const CapCase cases[] = {
        {15, 255, 2, 31, 31}, {15, 255, 1, 31, 31}, {15, 255, 0, 31, 31}, {15, 247, 2, 30, 30},
        {15, 246, 2, 30, 31}, {15, 0, 1, 0, 0},     {16, 255, 2, 31, 31}, {16, 255, 1, 63, 63},
        {16, 255, 0, 31, 31}, {16, 251, 1, 62, 62}, {16, 250, 1, 62, 63}, {16, 247, 0, 30, 30},
        {16, 0, 1, 0, 0},     {16, 0, 2, 0, 0},
    };
    for (const CapCase& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format) + " value " + std::to_string(c.value));
        StagingScreen screen(c.format);
        ASSERT_TRUE(screen.Ready());
        // Green starts at bit 5 in both formats; its sixth bit in 5-6-5 is what moves red from bit
        // 10 to bit 11.
        int shift = c.channel == 0 ? 0 : c.channel == 1 ? 5 : (c.format == 15 ? 10 : 11);
        unsigned mask = c.format == 16 && c.channel == 1 ? 63 : 31;
        std::vector<unsigned char> row(8 * 3, 0);
        for (int i = 0; i < 8; i++) {
            // The channel number is also the byte offset in a blue, green, red pixel. The other
            // two channels stay 0, which has no pattern bits.
            row[3 * i + c.channel] = (unsigned char)c.value;
        }
        int lows = 0, highs = 0;
        for (int y = 0; y < 8; y++) {
            BlitRow(screen.target.dc, y, 0, 7, row.data());
            for (int i = 0; i < 8; i++) {
                unsigned word = screen.Word(i);
                unsigned field = word >> shift & mask;
                // As the other channels are 0, a bit outside this field can only be a carry or a
                // wrong shift.
                EXPECT_EQ(0u, word & ~(mask << shift)) << "spilled: " << word;
                EXPECT_TRUE(field == c.low || field == c.high) << "field " << field;
                lows += field == c.low;
                highs += field == c.high;
            }
        }
        // Without this, a blit that gave the same field everywhere would pass the check above.
        // Value 246 should give 48 highs and 16 lows, the count of its pattern.
        if (c.low != c.high) {
            EXPECT_GT(lows, 0);
            EXPECT_GT(highs, 0);
        }
    }
}

/* Value 4 (level 8) becomes 12 in a checkerboard: at odd columns on even
   rows, at even columns on odd rows, so the 5-bit field alternates 1 and 0. */
TEST(ScreenDither, ValueFourMakesACheckerboard) {
    StagingScreen screen(15);
    ASSERT_TRUE(screen.Ready());
    std::vector<unsigned char> row = FlatRow(20, 4, 4, 4);
    for (int y = 0; y < 8; y++) {
        BlitRow(screen.target.dc, y, 0, 19, row.data());
        for (int x = 0; x < 20; x++) {
            // A raised pixel is 1 << 10 | 1 << 5 | 1 = 1057, any other 0. Twenty columns take the
            // pattern past its width of 8 twice.
            unsigned field = (x + y) % 2 == 1 ? 1 : 0;
            ASSERT_EQ(field << 10 | field << 5 | field, screen.Word(x)) << "at " << x << "," << y;
        }
    }
}

// Guards the tables that the dither reads. Nesting means that a brighter value keeps each pixel a
// darker one had raised, so gradients show no pixels switching back.
TEST(ScreenDither, LevelsGrowByNestedBits) {
    // Each level adds 4 bits, save that level 14 goes from 52 to 60.
    const int setBits[16] = {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 60, 64};
    for (int level = 0; level < 16; level++) {
        int count = 0;
        for (int y = 0; y < 8; y++) {
            for (int bit = 0; bit < 8; bit++) {
                count += (DitherPattern[level][y] >> bit) & 1;
            }
            if (level > 0) {
                // The AND equals the lower level just when all its bits are also in the higher
                // one.
                EXPECT_EQ(DitherPattern[level - 1][y],
                          DitherPattern[level - 1][y] & DitherPattern[level][y])
                    << "level " << level << " row " << y;
            }
        }
        EXPECT_EQ(setBits[level], count) << "level " << level;
    }
    for (int k = 0; k < 8; k++) {
        EXPECT_EQ(1 << k, DitherBit[k]) << "column " << k;
    }
}

TEST(ScreenBlit, SixteenBitPacking) {
    struct PackCase {
        int format;
        int red, green, blue;
        unsigned word;
        unsigned shown; /* the target pixel as 0xRRGGBB */
    };
    // Each channel is a multiple of its step, so no pattern bit applies and the word is exact:
    // 0x80 is 16 * 8 in 5 bits but 32 * 4 in 6-bit green.
    const PackCase cases[] = {
        {15, 0xF8, 0x80, 0x08, 31u << 10 | 16u << 5 | 1u, 0xF88008},
        {16, 0xF8, 0x80, 0x08, 31u << 11 | 32u << 5 | 1u, 0xF88008},
        {16, 0x00, 0xFC, 0x00, 63u << 5, 0x00FC00},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format) + ", colour " + std::to_string(c.shown));
        StagingScreen screen(c.format);
        ASSERT_TRUE(screen.Ready());
        std::vector<unsigned char> row = FlatRow(1, c.blue, c.green, c.red);
        // Both ends of the span are included, so 40 to 40 is one pixel. It is staged at index 0
        // although it is drawn at column 40.
        BlitRow(screen.target.dc, 2, 40, 40, row.data());
        EXPECT_EQ(c.word, screen.Word(0));
        /* bit 15 of 5-5-5 is 0 and the target shows the packed colour */
        unsigned shown = screen.target.Pixel(40, 2) & (c.format == 15 ? 0xF8F8F8 : 0xF8FCF8);
        // The masks drop the low bits that GDI fills in when it widens 5 or 6 bits to 8.
        EXPECT_EQ(c.shown, shown) << "shown " << std::hex << shown;
        EXPECT_EQ(StagingScreen::SENTINEL, screen.target.Pixel(41, 2));
    }
}

/* 24 and 32 bits copy each channel to the byte the probe found, unchanged;
   the fourth byte of a 32-bit pixel is left alone. */
TEST(ScreenBlit, TrueColourStoresChannelsInProbedOrder) {
    struct OrderCase {
        int format;
        int redIndex, greenIndex, blueIndex;
    };
    // Orders 1, 2, 0 and 0, 2, 1 also move green, so code that merely swapped red and blue would
    // fail.
    const OrderCase cases[] = {
        {24, 2, 1, 0}, {24, 0, 1, 2}, {24, 1, 2, 0}, {32, 2, 1, 0}, {32, 0, 2, 1},
    };
    // 256 pixels take red and blue through all their byte values, which shows that nothing is
    // dithered or rounded here.
    std::vector<unsigned char> row = CountingRow(256);
    for (const OrderCase& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format) + ", red at " +
                     std::to_string(c.redIndex) + ", green at " + std::to_string(c.greenIndex));
        StagingScreen screen(c.format);
        ASSERT_TRUE(screen.Ready());
        ScreenDib.redIndex = c.redIndex;
        ScreenDib.greenIndex = c.greenIndex;
        ScreenDib.blueIndex = c.blueIndex;
        BlitRow(screen.target.dc, 0, 0, 255, row.data());
        for (int i = 0; i < 256; i++) {
            const unsigned char* p = screen.StagingPixel(i);
            unsigned colour = (unsigned)p[c.redIndex] << 16 | p[c.greenIndex] << 8 | p[c.blueIndex];
            ASSERT_EQ(CountingColour(i), colour) << "pixel " << i;
            if (c.format == 32) {
                ASSERT_EQ(StagingScreen::STAGING_FILL, p[3]) << "pixel " << i;
            }
        }
        // GDI itself reads DIB bytes as blue, green, red, so the target shows the true colours in
        // this order alone. In the others only the staged bytes can be compared.
        if (c.redIndex == 2 && c.blueIndex == 0) {
            for (int i = 0; i < 256; i++) {
                ASSERT_EQ(CountingColour(i), screen.target.Pixel(i, 0)) << "x " << i;
            }
        }
    }
}

/* Which target columns of row y a BlitRow call covers, and which source
   pixel lands at the first of them. */
struct SpanCase {
    const char* name;
    int x0, x1;
    int first, last; /* target columns written; last < first: none */
    // The pixels left of column 0 are skipped in the source too: a span from -3 starts with source
    // pixel 3.
    int firstSource;
};

TEST(ScreenBlit, SpansAreClippedOnTheLeftAndCutAtTheStagingWidth) {
    // In the last case 10 pixels are skipped and 651 remain, still more than the staging row
    // holds, so both limits apply to one call. The empty cases use last = -1, which makes no
    // column count as written.
    const SpanCase cases[] = {
        {"inside", 5, 20, 5, 20, 0},
        {"negative start", -3, 9, 0, 9, 3},
        {"end before start", 9, 8, 0, -1, 0},
        {"all left of the target", -8, -1, 0, -1, 0},
        {"single pixel at 0", 0, 0, 0, 0, 0},
        {"wider than the staging row", 0, 699, 0, SCREEN_DIB_WIDTH - 1, 0},
        {"wider after the left skip", -10, 650, 0, SCREEN_DIB_WIDTH - 1, 10},
    };
    const int formats[] = {15, 16, 24, 32};
    // Long enough for the widest span, the 700 pixels from 0 to 699.
    std::vector<unsigned char> row = CountingRow(720);
    for (int format : formats) {
        for (const SpanCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", format " + std::to_string(format));
            StagingScreen screen(format);
            ASSERT_TRUE(screen.Ready());
            const int y = 3;
            BlitRow(screen.target.dc, y, c.x0, c.x1, row.data());
            for (int x = 0; x < StagingScreen::TARGET_WIDTH; x++) {
                bool written = x >= c.first && x <= c.last;
                unsigned shown = screen.target.Pixel(x, y);
                if (!written) {
                    ASSERT_EQ(StagingScreen::SENTINEL, shown) << "x " << x;
                } else if (format >= 24) {
                    ASSERT_EQ(CountingColour(c.firstSource + x - c.first), shown) << "x " << x;
                } else {
                    // Dithering changes the colour, so for 15 and 16 bits it is only checked that
                    // something was drawn.
                    ASSERT_NE(StagingScreen::SENTINEL, shown) << "x " << x;
                }
            }
            for (int y2 = 0; y2 < StagingScreen::TARGET_HEIGHT; y2++) {
                if (y2 != y) {
                    ASSERT_EQ(StagingScreen::SENTINEL, screen.target.Pixel(c.first, y2));
                }
            }
            /* Rows 1 to 4 of the section are never staged into. */
            int rowBytes = SCREEN_DIB_WIDTH * screen.pixelBytes;
            // BlitRow stages into row 0 whatever y is; here y is 3.
            for (int b = rowBytes; b < screen.StagingBytes(); b++) {
                ASSERT_EQ(StagingScreen::STAGING_FILL, ScreenDib.bits[b]) << "byte " << b;
            }
        }
    }
}

TEST(ScreenBlit, OtherFormatsAndAClosedScreenDrawNothing) {
    std::vector<unsigned char> row = CountingRow(10);
    {
        StagingScreen screen(32);
        ASSERT_TRUE(screen.Ready());
        std::vector<unsigned> targetBefore = screen.target.Pixels();
        std::vector<unsigned char> stagingBefore(ScreenDib.bits,
                                                 ScreenDib.bits + screen.StagingBytes());
        // The section stays a 32-bit one while ScreenFormat alone changes, so it is the format
        // value that must stop the blit.
        const int formats[] = {0, 1, 4, 8, 17};
        for (int format : formats) {
            SCOPED_TRACE("format " + std::to_string(format));
            ScreenFormat = format;
            BlitRow(screen.target.dc, 0, 0, 9, row.data());
            EXPECT_TRUE(SamePixels(targetBefore, screen.target.Pixels(), screen.target.width));
            EXPECT_TRUE(SameBytes(
                stagingBefore, std::vector<unsigned char>(ScreenDib.bits,
                                                          ScreenDib.bits + screen.StagingBytes())));
        }
    }
    /* Closed: no staging bits. A blit in every format must neither touch
       memory nor draw. */
    EXPECT_EQ(nullptr, ScreenDib.bits);
    EXPECT_EQ(nullptr, ScreenDib.memDC);
    TestCanvas target(StagingScreen::TARGET_WIDTH, StagingScreen::TARGET_HEIGHT,
                      StagingScreen::SENTINEL);
    ASSERT_TRUE(target.Ready());
    std::vector<unsigned> before = target.Pixels();
    const int drawn[] = {15, 16, 24, 32};
    // These formats do draw when the screen is open, so here only the missing staging bits can
    // stop them.
    for (int format : drawn) {
        SCOPED_TRACE("format " + std::to_string(format));
        ScreenFormat = format;
        for (int y = 0; y < StagingScreen::TARGET_HEIGHT; y++) {
            BlitRow(target.dc, y, 0, 9, row.data());
        }
        EXPECT_TRUE(SamePixels(before, target.Pixels(), target.width));
    }
    // Later tests must not find a drawing format left behind.
    ScreenFormat = 0;
}

TEST(ScreenBlit, CreateScreenDibSectionLeavesOutputsAloneOnFailure) {
    unsigned char marker = 0;
    // Both outputs start at the address of marker, a value no real section has, so writing even a
    // null into them on failure would show.
    unsigned char* bits = &marker;
    HBITMAP bitmap = (HBITMAP)&marker;
    HDC dc = CreateCompatibleDC(NULL);
    /* A width of 0 cannot be made. */
    EXPECT_EQ(0, CreateScreenDibSection(dc, 0, -5, &bits, &bitmap));
    EXPECT_EQ(&marker, bits);
    EXPECT_EQ((HBITMAP)&marker, bitmap);

    EXPECT_EQ(1, CreateScreenDibSection(dc, SCREEN_DIB_WIDTH, -SCREEN_DIB_HEIGHT, &bits, &bitmap));
    EXPECT_NE(&marker, bits);
    BITMAP info = {};
    ASSERT_NE(0, GetObjectA(bitmap, sizeof(info), &info));
    EXPECT_EQ(SCREEN_DIB_WIDTH, info.bmWidth);
    // The height asked for is negative, but GDI reports it as positive.
    EXPECT_EQ(SCREEN_DIB_HEIGHT, info.bmHeight);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), info.bmBitsPixel);
    EXPECT_EQ((void*)bits, info.bmBits);
    // The bits belong to the bitmap and go with it, so they are not freed separately.
    DeleteObject(bitmap);
    DeleteDC(dc);
}

/* What the module's CreateDIBSection calls were given: the header and the
   1024 bytes that a palette format reads after it as 256 colours. */
static std::vector<unsigned char> seenDescription;
static void* realCreateDIBSection;

static HBITMAP WINAPI CopyDescription(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                                      HANDLE section, DWORD offset) {
    const unsigned char* bytes = (const unsigned char*)info;
    // Reads 40 + 256 * 4 = 1064 bytes from info whatever the bit depth, so the caller's structure
    // must really be that long.
    seenDescription.assign(bytes, bytes + sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    return ((HBITMAP(WINAPI*)(HDC, const BITMAPINFO*, UINT, void**, HANDLE,
                              DWORD))realCreateDIBSection)(dc, info, usage, bits, section, offset);
}

TEST(ScreenBlit, SectionDescriptionHasRoomForAFullColourTable) {
    HDC dc = CreateCompatibleDC(NULL);
    unsigned char* bits = nullptr;
    HBITMAP bitmap = nullptr;
    {
        // Redirects this program's own import of CreateDIBSection, and the braces limit it to the
        // one call under test.
        ImportSlot slot(GetModuleHandleA(nullptr), "gdi32.dll", "CreateDIBSection",
                        (void*)CopyDescription);
        ASSERT_TRUE(slot.Patched());
        // Must be set before the call, because CopyDescription passes everything on through it.
        realCreateDIBSection = slot.original;
        seenDescription.clear();
        EXPECT_EQ(1,
                  CreateScreenDibSection(dc, SCREEN_DIB_WIDTH, -SCREEN_DIB_HEIGHT, &bits, &bitmap));
    }
    ASSERT_EQ(sizeof(BITMAPINFOHEADER) + 1024, seenDescription.size());
    BITMAPINFOHEADER header;
    memcpy(&header, seenDescription.data(), sizeof(header));
    EXPECT_EQ(40u, header.biSize);
    EXPECT_EQ(SCREEN_DIB_WIDTH, header.biWidth);
    EXPECT_EQ(-SCREEN_DIB_HEIGHT, header.biHeight);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), header.biPlanes);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), header.biBitCount);
    EXPECT_EQ((DWORD)BI_RGB, header.biCompression);
    EXPECT_EQ(0u, header.biSizeImage);
    // For a palette format, 0 means the full number of colours, up to 256 at 8 bits. GDI then
    // reads 1024 bytes after the header, so that space must exist and hold zeros.
    EXPECT_EQ(0u, header.biClrUsed);
    std::vector<unsigned char> colours(seenDescription.begin() + sizeof(header),
                                       seenDescription.end());
    EXPECT_TRUE(SameBytes(std::vector<unsigned char>(1024, 0), colours))
        << "the colour table after the header";
    DeleteObject(bitmap);
    DeleteDC(dc);
}
