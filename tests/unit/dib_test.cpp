/*
 * Checks the packed DIB routines for writing a row, setting and reading a pixel, reading the
 * header and creating an image. A test builds a TestImage with a known fill, makes the call, then
 * compares the result with pixels or raw bytes worked out by hand. The stored layout matters
 * throughout: a 40-byte header, then rows padded to a multiple of 4 bytes, bottom row first, with
 * blue, green and red bytes in each 24-bit pixel. Guard checks after the drawing calls catch
 * writes that leave the block.
 */
#include <gtest/gtest.h>

#include "image/dib.h"
#include "assertions.h"
#include "test_support.h"

/* A source row whose pixel i is (i, 100 + i, 200 + i) in blue, green, red order. */
static std::vector<unsigned char> CountingRow(int pixels) {
    // Each triple starts with 200 + i and ends with i, so for pixel 5 the bytes are 205, 105, 5.
    // The three ranges do not overlap for the lengths used here, which makes a swapped component
    // or a shifted source visible.
    std::vector<unsigned char> row;
    for (int i = 0; i < pixels; i++) {
        row.push_back((unsigned char)(200 + i)); /* blue */
        row.push_back((unsigned char)(100 + i)); /* green */
        row.push_back((unsigned char)i);         /* red */
    }
    return row;
}

// Gives source pixel i of CountingRow in the form TestImage::Pixel returns, red in the high byte:
// pixel 5 is 0x0569CD.
static unsigned CountingPixel(int i) {
    return (unsigned)i << 16 | (unsigned)(100 + i) << 8 | (unsigned)(200 + i);
}

// Column spans are inclusive at both ends. A case that writes nothing has the span 0 to -1, which
// no column satisfies, so every pixel is then expected to keep the fill.
struct PutRowCase {
    const char* name;
    int y, x0, x1;
    int expected;
    int firstColumn, lastColumn,
        firstSource; /* columns written and the source pixel of the first */
};

// The source pointer belongs to column x0 even when x0 is left of the image. With x0 = -5 and x1 =
// 2, columns 0 to 2 must receive source pixels 5 to 7, not 0 to 2.
TEST(DibPutRow, ClipsAndKeepsSourceAlignment) {
    const PutRowCase cases[] = {
        {"inside", 1, 2, 5, 1, 2, 5, 0},
        {"negative start skips source", 1, -5, 2, 1, 0, 2, 5},
        {"end past the edge", 1, 8, 20, 1, 8, 9, 0},
        {"whole row and beyond", 0, -3, 30, 1, 0, 9, 3},
        {"empty span", 1, 4, 2, 0, 0, -1, 0},
        {"end before the image", 1, -8, -1, 0, 0, -1, 0},
        {"start past the edge", 1, 10, 12, 0, 0, -1, 0},
        {"row above", -1, 0, 9, 0, 0, -1, 0},
        {"row below", 3, 0, 9, 0, 0, -1, 0},
        {"single pixel", 2, 9, 9, 1, 9, 9, 0},
    };
    // The widest span, -3 to 30, covers 34 pixels, so 40 give a source for every requested column,
    // including those that get clipped.
    std::vector<unsigned char> source = CountingRow(40);
    for (const PutRowCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage image(10, 3, 24, 7);
        std::vector<unsigned char> before = image.Snapshot();
        int result = DibPutRow(image.dib, c.y, c.x0, c.x1, source.data());
        EXPECT_EQ(c.expected, result);
        for (int y = 0; y < 3; y++) {
            for (int x = 0; x < 10; x++) {
                bool written = y == c.y && x >= c.firstColumn && x <= c.lastColumn;
                unsigned expected =
                    written ? CountingPixel(c.firstSource + x - c.firstColumn) : 0x070707u;
                EXPECT_EQ(expected, image.Pixel(x, y)) << "at " << x << "," << y;
            }
        }
        /* Pad bytes and the guard are never touched. */
        for (int y = 0; y < 3; y++) {
            // Ten pixels take 30 bytes and the stride is 32, so bytes 30 and 31 of each stored row
            // are padding and must keep the fill value 7.
            for (int pad = 30; pad < image.Stride(); pad++) {
                EXPECT_EQ(7, image.Bytes()[DIB_HEADER_SIZE + y * image.Stride() + pad]);
            }
        }
        EXPECT_TRUE(image.GuardIntact());
    }
}

TEST(DibPutRow, NullImageCopiesNothing) {
    std::vector<unsigned char> source = CountingRow(4);
    EXPECT_EQ(0, DibPutRow(nullptr, 0, 0, 3, source.data()));
}

// The inside flag doubles as the return value expected from both the set and the get call.
struct PixelCase {
    int x, y;
    int inside;
};

// On a 4 by 3 image the last valid position is (3,2), so x = 4 and y = 3 are the first ones
// outside. Outside positions must return 0 and change neither the image nor the outputs.
TEST(DibPixel, SetAndGetClipToTheImage) {
    const PixelCase cases[] = {
        {0, 0, 1},  {3, 2, 1}, {3, 0, 1},  {0, 2, 1},   {4, 0, 0},
        {0, -1, 0}, {0, 3, 0}, {-1, 0, 0}, {-1, -1, 0}, {4, 3, 0},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        TestImage image(4, 3, 24, 9);
        std::vector<unsigned char> before = image.Snapshot();
        EXPECT_EQ(c.inside, DibSetPixel(image.dib, c.x, c.y, 10, 20, 30));
        // Three different negative values, which no stored component can produce, show whether an
        // output was written.
        int red = -1, green = -2, blue = -3;
        EXPECT_EQ(c.inside, DibGetPixel(image.dib, c.x, c.y, &red, &green, &blue));
        if (c.inside) {
            EXPECT_EQ(10, red);
            EXPECT_EQ(20, green);
            EXPECT_EQ(30, blue);
            EXPECT_EQ(0x0A141Eu, image.Pixel(c.x, c.y));
        } else {
            EXPECT_EQ(-1, red) << "outputs stay as they were";
            EXPECT_EQ(-2, green);
            EXPECT_EQ(-3, blue);
            EXPECT_TRUE(SameBytes(before, image.Snapshot()));
        }
        EXPECT_TRUE(image.GuardIntact());
    }
}

TEST(DibPixel, TopLeftIsFirstPixelOfLastStoredRow) {
    TestImage image(4, 3, 24, 0);
    ASSERT_EQ(1, DibSetPixel(image.dib, 0, 0, 1, 2, 3));
    // A row takes 4 x 3 = 12 bytes, so the top row, stored last of three, starts 24 bytes after
    // the 40-byte header.
    const unsigned char* p = image.Bytes() + 40 + 2 * 12;
    EXPECT_EQ(3, p[0]);
    EXPECT_EQ(2, p[1]);
    EXPECT_EQ(1, p[2]);
    std::vector<unsigned char> bytes = image.Snapshot();
    int nonZero = 0;
    // The image was filled with 0, so exactly the three component bytes may differ; the header is
    // skipped because its fields are not zero.
    for (size_t i = 40; i < bytes.size(); i++) {
        nonZero += bytes[i] != 0;
    }
    EXPECT_EQ(3, nonZero);
}

TEST(DibPixel, StoresLowEightBitsOfEachComponent) {
    TestImage image(2, 2, 24, 0);
    // 300 is 0x12C and keeps 0x2C, -1 keeps 0xFF, and 263 keeps 7.
    DibSetPixel(image.dib, 1, 1, 300, -1, 256 + 7);
    EXPECT_EQ(0x2CFF07u, image.Pixel(1, 1));
}

TEST(DibPixel, NullImage) {
    int red = 5, green = 6, blue = 7;
    EXPECT_EQ(0, DibSetPixel(nullptr, 0, 0, 1, 1, 1));
    EXPECT_EQ(0, DibGetPixel(nullptr, 0, 0, &red, &green, &blue));
    EXPECT_EQ(5, red);
}

// The height is reported with its sign, so a top-down image gives -5 rather than 5.
TEST(DibGetInfo, ReadsHeaderOrLeavesOutputs) {
    TestImage image(7, -5, 8);
    int width = 0, height = 0, bits = 0;
    DibGetInfo(image.dib, &width, &height, &bits);
    EXPECT_EQ(7, width);
    EXPECT_EQ(-5, height);
    EXPECT_EQ(8, bits);
    width = height = bits = 42;
    DibGetInfo(nullptr, &width, &height, &bits);
    EXPECT_EQ(42, width);
    EXPECT_EQ(42, height);
    EXPECT_EQ(42, bits);
}

struct CreateCase {
    int width, height;
    size_t size; /* 0: refused */
};

// A 3 by 2 image has 9-byte rows padded to 12, so its block is 40 + 2 x 12 = 64 bytes. Width 0 is
// still accepted and gives a bare header, while 1 by -1 would come to 40 - 4 = 36 bytes and is
// refused.
TEST(DibCreate, SizesHeaderAndRefusals) {
    const CreateCase cases[] = {
        {3, 2, 64},          {5, 1, 56},         {1, 1, 44}, {600, 400, 40 + 1800 * 400},
        {0, 5, 40},          {0x7FFFFFFF, 1, 0}, /* width × 24 wraps around */
        {100000, 100000, 0},                     /* stride × height wraps around */
        {1, -1, 0},                              /* smaller than its own header */
        {-100, 1, 0},
    };
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        PackedDib* dib = DibCreate(c.width, c.height, 24);
        if (c.size == 0) {
            EXPECT_EQ(nullptr, dib);
            // The expectation above does not stop the test, so a block that was created after all
            // is still released here.
            GlobalFreeLocked(dib);
            continue;
        }
        ASSERT_NE(nullptr, dib);
        // DibCreate returns the locked address, and the handle has to be recovered from it before
        // the size can be asked for.
        HGLOBAL handle = GlobalHandle(dib);
        EXPECT_EQ(c.size, GlobalSize(handle));
        EXPECT_EQ(40u, dib->biSize);
        EXPECT_EQ(c.width, dib->biWidth);
        EXPECT_EQ(c.height, dib->biHeight);
        EXPECT_EQ(1, dib->biPlanes);
        EXPECT_EQ(24, dib->biBitCount);
        EXPECT_EQ(0u, dib->biCompression);
        EXPECT_EQ(0u, dib->biSizeImage);
        EXPECT_EQ(0, dib->biXPelsPerMeter);
        EXPECT_EQ(0u, dib->biClrUsed);
        const unsigned char* bytes = (const unsigned char*)dib;
        size_t nonZero = 0;
        // New pixels and padding must start as zero; for the 40-byte block the loop has nothing to
        // look at.
        for (size_t i = 40; i < c.size; i++) {
            nonZero += bytes[i] != 0;
        }
        EXPECT_EQ(0u, nonZero);
        GlobalFreeLocked(dib);
    }
}

/* A host's block at any address: the header is read without assuming that it
   is aligned, and the pixels land where they do in an aligned block. */
TEST(DibGetInfo, ReadsHeadersAtAnyAlignment) {
    // The reference result: the same write made through an aligned address.
    TestImage aligned(5, 3, 24, 7);
    DibSetPixel(aligned.dib, 4, 1, 1, 2, 3);
    std::vector<unsigned char> expected = aligned.Snapshot();
    for (int shift = 1; shift < 4; shift++) {
        SCOPED_TRACE("address + " + std::to_string(shift));
        TestImage source(5, 3, 24, 7);
        // The 8 extra bytes leave at least one 0xEE byte before and after the image at shifts 1 to
        // 3, and those neighbours are checked at the end.
        std::vector<unsigned char> block(source.size + 8, 0xEE);
        memcpy(block.data() + shift, source.Bytes(), source.size);
        PackedDib* image = (PackedDib*)(block.data() + shift);
        int width = 0, height = 0, bitCount = 0;
        DibGetInfo(image, &width, &height, &bitCount);
        EXPECT_EQ(5, width);
        EXPECT_EQ(3, height);
        EXPECT_EQ(24, bitCount);
        EXPECT_EQ(1, DibSetPixel(image, 4, 1, 1, 2, 3));
        int red = 0, green = 0, blue = 0;
        EXPECT_EQ(1, DibGetPixel(image, 4, 1, &red, &green, &blue));
        EXPECT_EQ(0x010203, red << 16 | green << 8 | blue);
        std::vector<unsigned char> got(block.begin() + shift, block.begin() + shift + source.size);
        EXPECT_TRUE(SameBytes(expected, got)) << "the pixel landed elsewhere";
        EXPECT_EQ(0xEE, block[shift - 1]);
        EXPECT_EQ(0xEE, block[shift + source.size]);
    }
}
