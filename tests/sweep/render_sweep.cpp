#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

#include "assertions.h"
#include "sweep.h"
#include "test_support.h"
#include "resources/plugin_contract.h"

/* The header fields the sweep sets; the rest stay 0. */
struct Header {
    int width = 0, height = 0;
    unsigned bitCount = 24;
    unsigned size = 40, planes = 1, compression = 0, sizeImage = 0, colorsUsed = 0;
};

static long long Stride(int width, unsigned bitCount) {
    return ((long long)width * bitCount + 31) / 32 * 4;
}

/* The pixel area as the module reads a 24-bit image: rows of the 24-bit
   stride from offset 40, none for a height or a stride of 0 or below. */
static long long PixelBytes(const Header& h) {
    long long stride = Stride(h.width, h.bitCount);
    if (stride <= 0 || h.height <= 0) {
        return 0;
    }
    /* Beyond any block: saturated rather than overflowing. */
    if (stride > (1LL << 40) / h.height) {
        return 1LL << 40;
    }
    return stride * h.height;
}

/* The host contract, stated as limits: 24 bits; a row buffer of 3 x width + 100
   bytes from 0 to 2^31 - 1, so widths from -33 to 715827849; and an image block
   that fits 32 bits: a pixel area of stride x height bytes that, where it is
   positive, leaves room for the 40-byte header below 2^31, and where it is
   negative (rows or stride below 0) stays above -2^31. So the tallest image of
   a stride is that room divided by the stride. */
enum { NARROWEST = -33, WIDEST = 715827849 };
static const long long MOST_BYTES = 0x7FFFFFFF;

static long long TallestImage(long long stride, bool positiveArea) {
    long long stride64 = stride < 0 ? -stride : stride;
    return ((positiveArea ? MOST_BYTES - 40 : MOST_BYTES)) / stride64;
}

static int ExpectedResult(const Header& h) {
    if (h.bitCount != 24 || h.width < NARROWEST || h.width > WIDEST) {
        return 0;
    }
    long long stride = Stride(h.width, 24);
    if (stride == 0 || h.height == 0) {
        return 1;
    }
    long long rows = h.height < 0 ? -(long long)h.height : h.height;
    return rows <= TallestImage(stride, (stride > 0) == (h.height > 0));
}

static std::string Describe(const Header& h) {
    char text[256];
    snprintf(text, sizeof(text),
             "%d x %d, %u bits, header size %u, planes %u, compression %u, image size %u, "
             "colours %u",
             h.width, h.height, h.bitCount, h.size, h.planes, h.compression, h.sizeImage,
             h.colorsUsed);
    return text;
}

static void WriteHeader(unsigned char* block, const Header& h) {
    BITMAPINFOHEADER header = {};
    header.biSize = h.size;
    header.biWidth = h.width;
    header.biHeight = h.height;
    header.biPlanes = (WORD)h.planes;
    header.biBitCount = (WORD)h.bitCount;
    header.biCompression = h.compression;
    header.biSizeImage = h.sizeImage;
    header.biClrUsed = h.colorsUsed;
    memcpy(block, &header, sizeof(header));
}

struct Renderer {
    Plugin plugin;
    HostWindow host;
    FilterProcFn filterProc = nullptr;
    Renderer() {
        filterProc = (FilterProcFn)plugin.Export(FILTER_PROC_ORDINAL);
    }
};

/* What one render did. */
struct RenderOutcome {
    int result = -1;
    int messages = -1;
    bool guardIntact = false;   /* nothing written outside the block */
    bool outsideIntact = false; /* header and row pads as they were */
    std::vector<unsigned char> pixels;
};

/* Renders into an honest block: the header, the pixel area the header
   describes for the module, and `tail` bytes of whatever else the header
   claims, followed by slack bytes and a page that faults on any access. */
static RenderOutcome RenderGuarded(Renderer& renderer, const Header& h, const char* directory,
                                   long long pixelBytes, size_t tail, size_t slack) {
    RenderOutcome outcome;
    size_t size = (size_t)(40 + pixelBytes) + tail;
    GuardedBlock memory(size, slack);
    if (!memory.Ready()) {
        MEMORYSTATUS status = {};
        status.dwLength = sizeof(status);
        GlobalMemoryStatus(&status);
        ADD_FAILURE() << "no memory for a block of " << size << " bytes; free address space "
                      << status.dwAvailVirtual << ", error " << GetLastError();
        return outcome;
    }
    unsigned char* block = memory.block;
    for (size_t i = 40; i < size; i++) {
        block[i] = (unsigned char)(i * 7 + 13);
    }
    WriteHeader(block, h);
    std::vector<unsigned char> before(block, block + size);
    renderer.host.ResetMessages();
    outcome.result = renderer.filterProc(renderer.host.hwnd, (PackedDib*)block, 0, directory);
    outcome.messages = renderer.host.Messages();
    outcome.guardIntact = memory.Untouched();
    /* Everything but the pixels proper: the header, the pad bytes ending each
       row and the tail. */
    bool same = memcmp(before.data(), block, 40) == 0 &&
                memcmp(before.data() + 40 + pixelBytes, block + 40 + pixelBytes, tail) == 0;
    if (pixelBytes > 0 && h.bitCount == 24) {
        long long stride = Stride(h.width, 24);
        long long used = 3LL * h.width;
        for (long long row = 0; row < h.height && same; row++) {
            size_t start = (size_t)(40 + row * stride + used);
            same = memcmp(before.data() + start, block + start, (size_t)(stride - used)) == 0;
        }
        outcome.pixels.assign(block + 40, block + 40 + pixelBytes);
    }
    if (outcome.result == 0) {
        same = same && memcmp(before.data(), block, size) == 0;
    }
    outcome.outsideIntact = same;
    return outcome;
}

static void ExpectCleanRender(const RenderOutcome& outcome, int expectedResult) {
    EXPECT_EQ(expectedResult, outcome.result);
    EXPECT_EQ(expectedResult, outcome.messages) << "completion messages";
    EXPECT_TRUE(outcome.guardIntact) << "bytes beside the block changed";
    EXPECT_TRUE(outcome.outsideIntact)
        << "header, row pads or tail changed (or a refused image was drawn on)";
}

/* ---- Image headers ------------------------------------------------------------------- */

static unsigned RandomHeaderSize() {
    static const unsigned sizes[] = {0, 12, 40, 64, 108, 124, 0x7FFFFFFF, 0xFFFFFFFF};
    return RandomInt(0, 3) == 0 ? (unsigned)SweepRandom()()
                                : sizes[RandomInt(0, (int)std::size(sizes) - 1)];
}

static unsigned RandomBitCount() {
    switch (RandomInt(0, 3)) {
    case 0:
        return 24;
    case 1:
        return (unsigned)RandomInt(0, 255);
    case 2: {
        static const unsigned beyond[] = {256, 280, 1000, 32768, 65535};
        return beyond[RandomInt(0, 4)];
    }
    default: {
        static const unsigned usual[] = {1, 4, 8, 15, 16, 23, 25, 32, 48, 64};
        return usual[RandomInt(0, 9)];
    }
    }
}

/* Header kinds: sizes with no pixel at all, small honest images, sizes that
   wrap, and other bit counts. Blocks stay small: an image with pixels gets at
   most a few hundred thousand bytes and a few thousand rows. */
TEST(Sweep, ImageHeaders) {
    Renderer renderer;
    ASSERT_NE(nullptr, renderer.filterProc) << "vy_bio.dll not loaded";
    TempDir directory;
    const int cases = SweepCount(6000);
    for (int n = 0; n < cases; n++) {
        Header h;
        h.size = RandomHeaderSize();
        h.planes = RandomInt(0, 4) == 0 ? (unsigned)RandomInt(0, 65535) : 1;
        h.compression =
            RandomInt(0, 2) == 0 ? (unsigned)SweepRandom()() : (unsigned)RandomInt(0, 6);
        h.sizeImage = RandomInt(0, 1) ? (unsigned)SweepRandom()() : 0;
        h.colorsUsed = RandomInt(0, 2) == 0 ? (unsigned)SweepRandom()() : 0;
        const char* kind;
        switch (RandomInt(0, 4)) {
        case 0: /* no pixel: one size at 0 or below, or a stride of 0 */
            kind = "header without pixels";
            h.width = EdgeOrRandomInt();
            h.height = EdgeOrRandomInt();
            switch (RandomInt(0, 3)) {
            case 0:
                h.height = -RandomInt(0, 2147483647);
                break;
            case 1:
                h.width = RandomInt(-2, 0);
                break;
            case 2:
                h.height = 0;
                break;
            default:
                h.width = -RandomInt(0, 2147483647);
                break;
            }
            break;
        case 1: /* pixels in an honest block */
            kind = "header with pixels";
            if (RandomInt(0, 1)) {
                h.width = RandomInt(1, 3000);
                h.height = RandomInt(1, (int)(300000 / Stride(h.width, 24)) + 1);
                h.height = h.height > 3000 ? 3000 : h.height;
            } else {
                h.height = RandomInt(1, 40);
                h.width = RandomInt(1, 100000 / h.height);
            }
            break;
        case 2: /* sizes that wrap 32 bits: the header alone exists */
            kind = "header whose sizes wrap";
            do {
                h.width = EdgeOrRandomInt();
                h.height = EdgeOrRandomInt();
            } while (ExpectedResult(h));
            break;
        case 3: { /* just past the tallest image of a narrow stride, on either side */
            kind = "header just past the 32-bit limit";
            h.width = RandomInt(0, 3) ? RandomInt(1, 16) : RandomInt(NARROWEST, -3);
            long long stride = Stride(h.width, 24);
            bool upward = RandomInt(0, 1) != 0;
            long long rows = TallestImage(stride, (stride > 0) == upward) + RandomInt(1, 12);
            if (rows > MOST_BYTES) {
                rows = MOST_BYTES;
            }
            h.height = upward ? (int)rows : (int)-rows;
            break;
        }
        default:
            kind = "header of another bit count";
            h.width = RandomInt(0, 1) ? EdgeOrRandomInt() : RandomInt(1, 300);
            h.height = RandomInt(0, 1) ? EdgeOrRandomInt() : RandomInt(1, 300);
            do {
                h.bitCount = RandomBitCount();
            } while (h.bitCount == 24);
            break;
        }
        int expected = ExpectedResult(h);
        /* A refused header whose pixels could not be allocated gets the header
           alone: nothing may be read past it. */
        long long pixelBytes = PixelBytes(h);
        if (!expected && pixelBytes > (1 << 20)) {
            pixelBytes = 0;
        }
        size_t tail = h.size > 40 && h.size <= 4096 ? h.size - 40 : 0;
        size_t slack = (size_t)RandomInt(0, 3);
        BeginCase(kind, Describe(h) + ", " + std::to_string(pixelBytes) + " pixel bytes, " +
                            std::to_string(slack) + " after the block");
        SCOPED_TRACE(CaseName());
        RenderOutcome outcome =
            RenderGuarded(renderer, h, directory.Path(), pixelBytes, tail, slack);
        ExpectCleanRender(outcome, expected);
        if (expected && outcome.pixels.size() > 0 && outcome.pixels.size() <= 300000) {
            /* Every pixel is painted, so an aligned block of the same size
               must come out the same, wherever the host's block starts. */
            TestImage aligned(h.width, h.height, 24, 0);
            renderer.filterProc(renderer.host.hwnd, aligned.dib, 0, directory.Path());
            long long stride = Stride(h.width, 24);
            for (int row = 0; row < h.height; row++) {
                size_t start = (size_t)(row * stride);
                if (memcmp(outcome.pixels.data() + start, aligned.Bytes() + 40 + start,
                           3 * (size_t)h.width) != 0) {
                    ADD_FAILURE() << "stored row " << row << " differs from the aligned render";
                    break;
                }
            }
        }
        EndCase();
        if (HasFailure()) {
            break;
        }
    }
}

/* ---- Settings files and directories ------------------------------------------------------ */

static const int SIZES[][2] = {{1, 1},     {1, 9},     {3, 10},   {47, 25},
                               {600, 400}, {2000, 10}, {10, 2000}};

static const int DEFAULTS[15] = {1970, 7, 6, 2000, 6, 12, 1970, 7, 6, 1996, 11, 16, 245, 245, 255};

static const int FIELD_VALUES[] = {0,          -1,         13,         -7, -2147483647 - 1,
                                   2147483647, 2000000000, -2000000000};

struct FileState {
    bool exists = false;
    std::vector<unsigned char> bytes;
    DWORD attributes = 0;
    FILETIME written = {};
};

static FileState StateOf(const std::string& path) {
    FileState state;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
        state.exists = true;
        state.attributes = data.dwFileAttributes;
        state.written = data.ftLastWriteTime;
        state.bytes = ReadFileBytes(path);
    }
    return state;
}

static bool SameState(const FileState& a, const FileState& b) {
    return a.exists == b.exists && a.bytes == b.bytes && a.attributes == b.attributes &&
           CompareFileTime(&a.written, &b.written) == 0;
}

/* The pixels of each size's render, rows of 3 x width bytes, from the top
   stored row on. */
typedef std::vector<std::vector<unsigned char>> SizeRenders;

/* Two sets of renders compared size by size, naming the first size that differs
   and its first differing byte. */
static testing::AssertionResult SameRenders(const SizeRenders& expected,
                                            const SizeRenders& actual) {
    if (expected.size() != actual.size()) {
        return testing::AssertionFailure()
               << expected.size() << " sizes expected, " << actual.size() << " rendered";
    }
    for (size_t i = 0; i < expected.size(); i++) {
        testing::AssertionResult same = SameBytes(expected[i], actual[i]);
        if (!same) {
            return testing::AssertionFailure()
                   << "size " << SIZES[i][0] << " x " << SIZES[i][1] << ": " << same.message();
        }
    }
    return testing::AssertionSuccess();
}

/* Renders one settings directory on every size, checking each render, and
   returns the pixels. `settingsFile` is the file the module is expected to
   read (checked untouched), `watched` the directory whose entries must stay. */
static SizeRenders RenderAllSizes(Renderer& renderer, const std::string& directory,
                                  const std::string& settingsFile, const std::string& watched) {
    SizeRenders renders;
    FileState before = StateOf(settingsFile);
    std::vector<std::string> entries = DirectoryEntries(watched);
    for (const auto& size : SIZES) {
        Header h;
        h.width = size[0];
        h.height = size[1];
        RenderOutcome outcome = RenderGuarded(renderer, h, directory.c_str(), PixelBytes(h), 0, 0);
        ExpectCleanRender(outcome, 1);
        renders.push_back(outcome.pixels);
    }
    EXPECT_TRUE(SameState(before, StateOf(settingsFile))) << "the file changed";
    EXPECT_EQ(entries, DirectoryEntries(watched)) << "the directory changed";
    return renders;
}

static std::vector<unsigned char> RandomFile() {
    std::vector<unsigned char> bytes;
    switch (RandomInt(0, 3)) {
    case 0: { /* any length, random bytes */
        int length = RandomInt(0, 200);
        for (int i = 0; i < length; i++) {
            bytes.push_back((unsigned char)RandomInt(0, 255));
        }
        break;
    }
    case 1:
    case 2: { /* the defaults with one field at an edge */
        std::vector<int> fields(DEFAULTS, DEFAULTS + 15);
        int field = RandomInt(0, 14);
        int choice = RandomInt(0, (int)std::size(FIELD_VALUES));
        fields[field] =
            choice < (int)std::size(FIELD_VALUES) ? FIELD_VALUES[choice] : (int)SweepRandom()();
        bytes = IntBytes(fields);
        break;
    }
    default: { /* every field random */
        std::vector<int> fields;
        for (int i = 0; i < 15; i++) {
            fields.push_back(EdgeOrRandomInt());
        }
        bytes = IntBytes(fields);
        bytes.resize((size_t)RandomInt(56, 64), 0x5A);
        break;
    }
    }
    return bytes;
}

TEST(Sweep, SettingsFilesAndDirectories) {
    Renderer renderer;
    ASSERT_NE(nullptr, renderer.filterProc) << "vy_bio.dll not loaded";
    TempDir empty;
    SizeRenders defaults;
    {
        BeginCase("settings: no file (the defaults)", empty.path);
        SCOPED_TRACE(CaseName());
        defaults = RenderAllSizes(renderer, empty.path, empty.File("vy_bio.dat"), empty.path);
        EndCase();
    }

    const int files = SweepCount(600);
    for (int n = 0; n < files && !HasFailure(); n++) {
        std::vector<unsigned char> bytes = RandomFile();
        TempDir dir;
        WriteFileBytes(dir.File("vy_bio.dat"), bytes);
        SizeRenders first;
        {
            BeginCase("settings file", Hex(bytes));
            SCOPED_TRACE(CaseName());
            first = RenderAllSizes(renderer, dir.path, dir.File("vy_bio.dat"), dir.path);
            EndCase();
        }

        switch (n % 4) {
        case 0: { /* the same file one level up, the directory given without separator */
            std::string inner = dir.path + "inner";
            CreateDirectoryA(inner.c_str(), nullptr);
            WriteFileBytes(dir.File("innervy_bio.dat"), bytes);
            BeginCase("settings directory without a trailing separator", inner);
            SCOPED_TRACE(CaseName());
            SizeRenders glued =
                RenderAllSizes(renderer, inner, dir.File("innervy_bio.dat"), dir.path);
            EXPECT_TRUE(SameRenders(first, glued)) << "not the file beside the directory";
            EndCase();
            break;
        }
        case 1: { /* a long directory that still fits, holding the same file */
            size_t length = (size_t)RandomInt(240, 245);
            std::string longDir = DirectoryOfLength(dir, length);
            WriteFileBytes(longDir + "vy_bio.dat", bytes);
            BeginCase("settings directory of 240 to 245 characters",
                      std::to_string(length) + " characters: " + longDir);
            SCOPED_TRACE(CaseName());
            SizeRenders found = RenderAllSizes(renderer, longDir, longDir + "vy_bio.dat", longDir);
            EXPECT_TRUE(SameRenders(first, found)) << "the file was not read";
            EndCase();
            break;
        }
        case 2: { /* too long for a settings path: the defaults */
            size_t length = (size_t)RandomInt(246, 300);
            std::string longDir = DirectoryOfLength(dir, length);
            BeginCase("settings directory of 246 to 300 characters (too long)",
                      std::to_string(length) + " characters: " + longDir);
            SCOPED_TRACE(CaseName());
            SizeRenders found = RenderAllSizes(renderer, longDir, dir.File("vy_bio.dat"), dir.path);
            EXPECT_TRUE(SameRenders(defaults, found)) << "not the defaults";
            EndCase();
            break;
        }
        default: { /* a directory where the file would be: the defaults */
            std::string holder = dir.path + "holder\\";
            CreateDirectoryA(holder.c_str(), nullptr);
            CreateDirectoryA((holder + "vy_bio.dat").c_str(), nullptr);
            BeginCase("settings path naming a directory", holder);
            SCOPED_TRACE(CaseName());
            SizeRenders found = RenderAllSizes(renderer, holder, holder + "vy_bio.dat", holder);
            EXPECT_TRUE(SameRenders(defaults, found)) << "not the defaults";
            EndCase();
            break;
        }
        }
    }
}
