/*
 * Holds the fast row writers to simple references: byte copies, pixel loops, the in-place chart
 * writer and the plain forms. Each comparison builds two identically filled blocks, lets one
 * writer work on each, and compares them whole, so a stray write into padding or a guard fails as
 * surely as a wrong pixel. The chart tests share a fixture that saves the settings and the
 * module's tuning globals, loads defaults, and restores everything afterwards. Tests steer the
 * module onto a given path by setting those globals before drawing.
 */
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <climits>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "entry/entry.h"
#include "assertions.h"
#include "plain_forms.h"
#include "settings/settings.h"
#include "stepped_drawing.h"
#include "test_support.h"

/* The streamed and composed writers against plain copies and the in-place
   chart writer, byte for byte, at every alignment of the target. */

enum { WRITER_GUARD = 32 };

/* A run of `bytes` bytes at `offset` past a 16-byte boundary, with guard
   bytes on both sides; the bytes are set by their place from the run's
   start, so two runs compare by Snapshot wherever their blocks lie. */
struct AlignedRun {
    // The extra bytes cover two guards of 32, up to 15 bytes of rounding and an offset of up to
    // 15, which needs 94 of the 96. The target points into this block, so a copy of the object
    // would still point at the old one.
    std::vector<unsigned char> block;
    unsigned char* target = nullptr;
    size_t bytes = 0;
    AlignedRun(size_t runBytes, size_t offset) : block(runBytes + 2 * WRITER_GUARD + 32) {
        bytes = runBytes;
        uintptr_t start = (uintptr_t)block.data() + WRITER_GUARD;
        // Rounds up to the next multiple of 16, so that the offset alone decides the alignment of
        // the target.
        start = (start + 15) & ~(uintptr_t)15;
        target = (unsigned char*)start + offset;
        for (unsigned char* p = target - WRITER_GUARD; p < target + bytes + WRITER_GUARD; p++) {
            *p = (unsigned char)((p - target) * 37 + 11);
        }
    }
    std::vector<unsigned char> Snapshot() const {
        return std::vector<unsigned char>(target - WRITER_GUARD, target + bytes + WRITER_GUARD);
    }
};

// Lengths just below, at and above multiples of 16, where a block loop hands over to its tail, and
// the same around 4096. The value 49152 is 16384 pixels of 3 bytes, the length of a full row
// chunk.
static const size_t RUN_LENGTHS[] = {0,  1,  2,   3,   15,   16,   17,   47,   48,    49,   63,
                                     64, 65, 79,  80,  81,   95,   96,   127,  128,   129,  191,
                                     6,  9,  300, 999, 1000, 4095, 4096, 4097, 49152, 49157};

TEST(RowWriter, WriteRowBytesCopiesExactlyTheRunAtEveryAlignment) {
    for (int streamed = 0; streamed < 2; streamed++) {
        for (size_t bytes : RUN_LENGTHS) {
            // The spare byte keeps data() a real pointer for the run of length 0.
            std::vector<unsigned char> source(bytes + 1);
            for (size_t i = 0; i < source.size(); i++) {
                source[i] = (unsigned char)(i * 101 + 7);
            }
            for (size_t offset = 0; offset < 16; offset++) {
                SCOPED_TRACE("streamed " + std::to_string(streamed) + ", " + std::to_string(bytes) +
                             " bytes at offset " + std::to_string(offset));
                AlignedRun run(bytes, offset), expected(bytes, offset);
                memcpy(expected.target, source.data(), bytes);
                WriteRowBytes(run.target, source.data(), bytes, streamed);
                // Streamed stores are weakly ordered, so the writer's work is closed with this
                // call before the bytes are compared.
                FinishStreaming();
                ASSERT_TRUE(SameBytes(expected.Snapshot(), run.Snapshot()));
            }
        }
    }
}

TEST(RowWriter, FillRowColourRepeatsThePixelAtEveryAlignment) {
    // Three different bytes show a pattern that is out of step, which a grey cannot. A 16-byte
    // block holds 5 1/3 pixels, so the pattern starts on another channel in each block and repeats
    // only after 48 bytes.
    const unsigned char colours[][3] = {{1, 2, 3}, {255, 0, 128}, {7, 7, 7}};
    for (int streamed = 0; streamed < 2; streamed++) {
        for (const auto& colour : colours) {
            for (size_t bytes : RUN_LENGTHS) {
                // Lengths that are no multiple of 3 leave bytes over: 16 bytes hold 5 pixels, and
                // the sixteenth byte must keep its old value.
                long long pixels = (long long)bytes / 3;
                for (size_t offset = 0; offset < 16; offset++) {
                    SCOPED_TRACE("streamed " + std::to_string(streamed) + ", " +
                                 std::to_string(pixels) + " pixels at offset " +
                                 std::to_string(offset) + ", blue " + std::to_string(colour[0]));
                    AlignedRun run(bytes, offset), expected(bytes, offset);
                    for (long long i = 0; i < 3 * pixels; i++) {
                        expected.target[i] = colour[i % 3];
                    }
                    FillRowColour(run.target, pixels, colour, streamed);
                    FinishStreaming();
                    ASSERT_TRUE(SameBytes(expected.Snapshot(), run.Snapshot()));
                }
            }
        }
    }
}

/* A 24-bit image whose header starts `offset` bytes past a 16-byte boundary
   (a host's block need not be aligned), every byte of it (pad bytes too)
   and a guard after it set from a seed by its place. The header is copied
   in, not assigned: the block is not aligned for the structure. */
struct OffsetImage {
    std::vector<unsigned char> block;
    unsigned char* start = nullptr;
    size_t size = 0;
    OffsetImage(int width, int height, size_t offset, unsigned seed) {
        // The stride includes the padding to 4 bytes, so a row of one pixel takes 4 bytes, 3 of
        // colour and 1 of padding.
        size = (size_t)(DIB_HEADER_SIZE + DibStride(width, 24) * height);
        // Beyond the image come the guard and 32 spare bytes, enough for up to 15 of rounding and
        // an offset of up to 15.
        block.resize(size + WRITER_GUARD + 32);
        uintptr_t base = ((uintptr_t)block.data() + 15) & ~(uintptr_t)15;
        start = (unsigned char*)base + offset;
        for (size_t i = 0; i < size + WRITER_GUARD; i++) {
            start[i] = (unsigned char)(i * 13 + seed);
        }
        // Written after the fill, which also covered the first bytes. A BITMAPINFOHEADER is 40
        // bytes long, so at offset 8 the byte after it lies on a 16-byte boundary (48), while at
        // offset 0 it does not.
        BITMAPINFOHEADER header;
        DibFillHeader(&header, width, height, 24);
        memcpy(start, &header, sizeof(header));
    }
    PackedDib* Dib() const {
        return (PackedDib*)start;
    }
    std::vector<unsigned char> Snapshot() const {
        return std::vector<unsigned char>(start, start + size + WRITER_GUARD);
    }
};

// Fixture for tests that change the module's global switches. TearDown runs after a failed
// assertion too, so no test passes its settings on to the next.
class ChartRowWriter : public testing::Test {
  protected:
    void SetUp() override {
        saved = BioSettings;
        savedLimit = chartSweepLimit;
        savedStream = imageStreamBytes;
        savedNarrow = chartNarrowRows;
        // A directory without a settings file makes LoadSettings fall back to the defaults, so
        // that each test starts from the same record.
        TempDir empty;
        LoadSettings(empty.Path());
    }
    void TearDown() override {
        BioSettings = saved;
        chartSweepLimit = savedLimit;
        imageStreamBytes = savedStream;
        chartNarrowRows = savedNarrow;
    }
    /* The composed writer against the in-place one, streamed and not, with
       the curves in the sweep and past the memory limit. */
    void Compare(int width, int height, int top, int rows, const std::vector<size_t>& offsets) {
        // The third limit depends on the shape: at 600x400 it is 7200 + 1608 + 8 = 8816. The long
        // long factors keep the sum out of int arithmetic for wide images.
        const long long limits[] = {CHART_SWEEP_LIMIT, 0, 12LL * width + 4LL * (height + 2) + 8};
        // From 0 bytes on every image is streamed, and from LLONG_MAX on none is.
        const long long streamFrom[] = {0, LLONG_MAX};
        for (long long limit : limits) {
            for (long long stream : streamFrom) {
                for (size_t offset : offsets) {
                    SCOPED_TRACE("limit " + std::to_string(limit) + ", streamed from " +
                                 std::to_string(stream) + ", offset " + std::to_string(offset));
                    chartSweepLimit = limit;
                    imageStreamBytes = stream;
                    // Fresh images for every combination, filled from the same seed. A reused
                    // image would already hold the right pixels and could hide a row that was
                    // never written.
                    OffsetImage composed(width, height, offset, 5),
                        inPlace(width, height, offset, 5);
                    DrawChartArea(composed.Dib(), top, rows);
                    DrawChartAreaInPlace(inPlace.Dib(), top, rows);
                    // A fatal failure leaves only Compare, so the calling test goes on with its
                    // next shape.
                    ASSERT_TRUE(SameBytes(inPlace.Snapshot(), composed.Snapshot()));
                }
            }
        }
    }
    BioSettingsRecord saved;
    long long savedLimit = 0, savedStream = 0, savedNarrow = 0;
};

TEST_F(ChartRowWriter, ComposedRowsAreTheInPlaceRows) {
    // All four remainders modulo 4 occur here. Rows are a multiple of 4 bytes apart, so the
    // remainder of the offset holds for every row of the image.
    const std::vector<size_t> everyOffset = {0, 1, 2, 3, 4, 5, 7, 8, 11, 12, 15};
    const std::vector<size_t> someOffsets = {0, 3, 8};
    // Large images use fewer offsets, as each offset costs six comparisons of two whole charts.
    const struct {
        const char* name;
        int width, height;
        const std::vector<size_t>* offsets;
    } shapes[] = {
        {"default image", 600, 400, &everyOffset},
        {"one column", 1, 300, &everyOffset},
        {"one pixel", 1, 1, &everyOffset},
        {"one row", 300, 1, &everyOffset},
        {"one long row", 40000, 1, &someOffsets},
        {"two columns", 2, 60, &everyOffset},
        {"rows just short of a streamed block", 20, 40, &everyOffset},
        {"rows at the streaming cutoff", 22, 40, &everyOffset},
        {"rows past the streaming cutoff", 27, 40, &everyOffset},
        {"one pixel short of the row chunk", ROW_CHUNK_PIXELS - 1, 20, &someOffsets},
        {"the row chunk", ROW_CHUNK_PIXELS, 20, &someOffsets},
        {"one pixel past the row chunk", ROW_CHUNK_PIXELS + 1, 20, &someOffsets},
        {"two chunks and a few pixels", 2 * ROW_CHUNK_PIXELS + 7, 24, &someOffsets},
        /* Day 16's line at column 16 * 31744 / 31 = 16384: a chunk's first. */
        {"a grid line opening the second chunk", ROW_CHUNK_PIXELS * 31 / 16, 20, &someOffsets},
        {"tall and narrow", 3, 2000, &someOffsets},
        {"odd width", 641, 479, &someOffsets},
    };
    const struct {
        const char* name;
        int viewYear, viewMonth, birthYear, birthMonth, birthDay, red, green, blue;
    } months[] = {
        {"June 2000", 2000, 6, 1970, 7, 6, 0, 0, 0},
        {"February, white", 2024, 2, 1985, 3, 17, 255, 255, 255},
        {"December, three colours", 1999, 12, 2001, 12, 31, 10, 200, 77},
    };
    for (const auto& month : months) {
        BioSettings.viewYear = month.viewYear;
        BioSettings.viewMonth = month.viewMonth;
        BioSettings.birthYear = month.birthYear;
        BioSettings.birthMonth = month.birthMonth;
        BioSettings.birthDay = month.birthDay;
        BioSettings.backRed = month.red;
        BioSettings.backGreen = month.green;
        BioSettings.backBlue = month.blue;
        for (const auto& shape : shapes) {
            SCOPED_TRACE(std::string(month.name) + ", " + shape.name);
            // The area the module itself would use for this height, from its top row to the last
            // row of the image.
            int top = ChartTop(shape.height);
            Compare(shape.width, shape.height, top, shape.height - top, *shape.offsets);
        }
    }
}

TEST_F(ChartRowWriter, AreasThatLeaveTheImage) {
    const std::vector<size_t> offsets = {0, 1, 6};
    const struct {
        const char* name;
        // The area is rows top to top + rows - 1 and need not fit the image: -50 with 80 rows ends
        // at row 29, and 30 with 100 rows runs far past row 59. Both writers must cut it the same
        // way and leave the guard alone.
        int width, height, top, rows;
    } areas[] = {
        {"area past the bottom", 90, 60, 30, 100},
        {"area above the top", 90, 60, -50, 80},
        {"even height reaching one row below", 64, 50, 10, 40},
        {"empty area, zero line alone", 40, 30, 12, 0},
        {"negative area", 40, 30, 20, -9},
        {"zero line outside the image", 40, 30, -40, 20},
        {"wide area past the bottom", ROW_CHUNK_PIXELS + 3, 30, 10, 40},
        {"wide zero line alone", ROW_CHUNK_PIXELS + 3, 20, 5, 0},
    };
    for (const auto& area : areas) {
        SCOPED_TRACE(area.name);
        Compare(area.width, area.height, area.top, area.rows, offsets);
    }
}

TEST_F(ChartRowWriter, RandomShapesAndSettings) {
    // A fixed seed gives the same 120 cases in every run. Each case takes 13 draws, so one draw
    // more or less shifts all later cases, and a case is replayed by running the loop from its
    // start.
    TestRandom random(2828);
    for (int n = 0; n < 120; n++) {
        int width = random.Range(1, 200), height = random.Range(1, 200);
        int top = random.Range(-60, 220), rows = random.Range(-80, 300);
        RandomSettings(&random);
        SCOPED_TRACE(AreaCaseName(n, width, height, top, rows));
        // The braces make a list of one offset, not a list of that many zeros.
        Compare(width, height, top, rows, {(size_t)random.Range(0, 15)});
    }
}

/* The curves' segments stepped in 64-bit arithmetic, as charts far from
   row 0 are, against every row and column stepped. */
TEST_F(ChartRowWriter, WideSteppingPaintsWhatSteppingEveryRowPaints) {
    // With the limit at 0 even these small charts take the 64-bit path, which would otherwise need
    // areas far from row 0. TearDown puts the limit back.
    chartNarrowRows = 0;
    TestRandom random(2929);
    for (int n = 0; n < 150; n++) {
        int width = random.Range(2, 120), height = random.Range(16, 120);
        int top = random.Range(-40, 60), rows = random.Range(-60, 160);
        // Only these three fields vary. The other settings stay at the defaults loaded by SetUp.
        BioSettings.birthYear = random.Range(1, 3000);
        BioSettings.birthDay = random.Range(-5, 40);
        BioSettings.viewMonth = random.Range(-2, 14);
        SCOPED_TRACE(AreaCaseName(n, width, height, top, rows));
        TestImage wide(width, height, 24, 7), stepped(width, height, 24, 7);
        DrawChartArea(wide.dib, top, rows);
        SteppedChartArea(stepped.dib, top, rows);
        ASSERT_TRUE(SameBytes(stepped.Snapshot(), wide.Snapshot()));
    }
}

/* The band fills, streamed or not, against a pixel-by-pixel fill. */
TEST_F(ChartRowWriter, FillRectStreamedOrNotIsThePixelFill) {
    const struct {
        // The column x1 is included, while the row end is not: 4 to 95 is 92 pixels, and 15 to 16
        // is one row. Some rectangles reach past the image on purpose, such as rows -5 to 49 of 9.
        int width, height, x0, x1, first, end;
    } cases[] = {
        {600, 40, 0, 599, 0, 40},  {600, 40, 0, 599, 10, 20},
        {601, 9, 0, 600, -5, 50},  {1, 30, 0, 0, 0, 30},
        {5, 7, 0, 4, 0, 7},        {200, 20, 4, 95, 15, 16},
        {200, 20, -10, 300, 3, 9}, {33, 17, 0, 32, 0, 17},
        {22, 5, 0, 21, 0, 5},      {ROW_CHUNK_PIXELS + 9, 3, 0, ROW_CHUNK_PIXELS + 8, 0, 3},
    };
    const size_t offsets[] = {0, 1, 2, 3, 9, 14};
    for (const auto& c : cases) {
        for (int streamed = 0; streamed < 2; streamed++) {
            for (size_t offset : offsets) {
                SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ", rows " +
                             std::to_string(c.first) + " to " + std::to_string(c.end) +
                             ", streamed " + std::to_string(streamed) + ", offset " +
                             std::to_string(offset));
                OffsetImage filled(c.width, c.height, offset, 9),
                    expected(c.width, c.height, offset, 9);
                // Room for 100 pixels, so a fill of 600 columns cannot be prepared in one piece,
                // while the one of 92 columns can.
                std::vector<unsigned char> buffer(3 * 100);
                DibFillRect(filled.Dib(), c.x0, c.x1, c.first, c.end, 250, 5, 77, buffer.data(),
                            (int)(buffer.size() / 3), streamed);
                FinishStreaming();
                // Walks the whole rectangle, including the parts outside the image, and counts on
                // DibSetPixel to leave those out.
                for (int y = c.first; y < c.end; y++) {
                    for (int x = c.x0; x <= c.x1; x++) {
                        DibSetPixel(expected.Dib(), x, y, 250, 5, 77);
                    }
                }
                ASSERT_TRUE(SameBytes(expected.Snapshot(), filled.Snapshot()));
            }
        }
    }
}

/* Whole renders with every image streamed against the plain forms. */
TEST_F(ChartRowWriter, StreamedRendersArePlainRenders) {
    // Every FilterProc call below streams, whatever the size of the image, where the small ones
    // might not by default.
    imageStreamBytes = 0;
    const int sizes[][2] = {{600, 400}, {1, 9},   {1, 300},
                            {300, 1},   {47, 25}, {601, 401},
                            {2000, 10}, {22, 60}, {ROW_CHUNK_PIXELS + 1, 30}};
    HostWindow host;
    ASSERT_NE(nullptr, host.hwnd);
    // The directory stays empty, so both renders use the default settings and only the size
    // varies.
    TempDir directory;
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
        TestImage fast(size[0], size[1], 24, 7), plain(size[0], size[1], 24, 7);
        EXPECT_EQ(1, FilterProc(host.hwnd, fast.dib, 0, directory.Path()));
        // Asserted rather than expected, because without the reference picture the comparison
        // below would mean nothing.
        ASSERT_EQ(1, PlainRender(host.hwnd, plain.dib, directory.Path()));
        EXPECT_TRUE(SameBytes(plain.Snapshot(), fast.Snapshot()));
        EXPECT_TRUE(fast.GuardIntact());
    }
}
