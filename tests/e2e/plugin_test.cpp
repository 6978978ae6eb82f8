#include <gtest/gtest.h>
#include <string.h>

#include "assertions.h"
#include "test_support.h"
#include "resources/plugin_contract.h"

/* Hosts built without the contract header pass these numbers as they are. */
static_assert(FILTER_GET_TITLE_ORDINAL == 1 && FILTER_PROC_ORDINAL == 2 &&
                  FILTER_OPTION_ORDINAL == 3 && ENTRY_POINT_ORDINAL == 10,
              "export ordinals");
static_assert(FILTER_DONE_MESSAGE == 0x400, "the completion message is WM_USER, 1024");

class PluginTest : public testing::Test {
  protected:
    Plugin plugin;
    FilterGetTitleFn getTitle = nullptr;
    FilterProcFn filterProc = nullptr;
    void SetUp() override {
        ASSERT_NE(nullptr, plugin.module) << "vy_bio.dll not loadable, error " << GetLastError();
        getTitle = (FilterGetTitleFn)plugin.Export(1);
        filterProc = (FilterProcFn)plugin.Export(2);
        ASSERT_NE(nullptr, getTitle);
        ASSERT_NE(nullptr, filterProc);
    }
};

TEST_F(PluginTest, ExportsByNameMatchOrdinals) {
    EXPECT_EQ((void*)getTitle, (void*)GetProcAddress(plugin.module, "FilterGetTitle"));
    EXPECT_EQ((void*)filterProc, (void*)GetProcAddress(plugin.module, "FilterProc"));
    EXPECT_EQ((void*)plugin.Export(3), (void*)GetProcAddress(plugin.module, "FilterOption"));
    EXPECT_NE(nullptr, plugin.Export(3));
    EXPECT_EQ((void*)plugin.Export(10), (void*)GetProcAddress(plugin.module, "_DllMainCRTStartup"));
    for (int empty = 4; empty <= 9; empty++) {
        EXPECT_EQ(nullptr, plugin.Export(empty)) << "ordinal " << empty;
    }
}

TEST_F(PluginTest, TitleAndFlagsWhateverTheIgnoredArgument) {
    /* The title in the process's ANSI code page. */
    char expected[256];
    WideCharToMultiByte(CP_ACP, 0, L"\uC0DD\uCC44 \uB9AC\uB4EC \uADF8\uB798\uD504", -1, expected,
                        sizeof(expected), nullptr, nullptr);
    for (int ignored : {0, -1, 12345}) {
        char title[256];
        memset(title, 'x', sizeof(title));
        int first = 0, second = 0;
        EXPECT_EQ(1, getTitle(ignored, title, &first, &second));
        EXPECT_STREQ(expected, title);
        EXPECT_EQ(1, first);
        EXPECT_EQ(1, second);
        EXPECT_EQ('x', title[strlen(expected) + 1]) << "copied up to its terminator only";
    }
    if (GetACP() == 949) {
        EXPECT_EQ(nullptr, strchr(expected, '?')) << "Korean code page keeps the Korean title";
        EXPECT_EQ(16u, strlen(expected));
    }
}

/* Refused renders: the result is 0, the image and its guard are as they
   were, and the host hears nothing. */
TEST_F(PluginTest, RefusedImagesAreLeftAloneAndNothingIsSent) {
    const struct {
        const char* name;
        int width, height, bitCount;
        bool headerOnly; /* no pixel rows behind the header */
        bool null;
    } cases[] = {
        {"8 bits", 16, 12, 8, false, false},
        {"32 bits", 16, 12, 32, false, false},
        {"16 bits", 16, 12, 16, false, false},
        {"1 bit", 16, 12, 1, false, false},
        {"0 bits", 16, 12, 0, false, false},
        {"no image", 0, 0, 24, false, true},
        /* Only the header exists: any pixel access would run off the block. */
        {"row buffer size wraps", 0x7FFFFFFF, 1, 24, true, false},
        {"stride wraps", 715827850, 2, 24, true, false},
        {"pixel area wraps", 30000, 100000, 24, true, false},
        {"top-down pixel area wraps", 40000, -70000, 24, true, false},
    };
    TempDir dir;
    HostWindow host;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage image(c.headerOnly ? 0 : c.width, c.headerOnly ? 0 : c.height, c.bitCount, 77);
        image.dib->biWidth = c.width;
        image.dib->biHeight = c.height;
        std::vector<unsigned char> before = image.Snapshot();
        host.ResetMessages();
        EXPECT_EQ(0, filterProc(host.hwnd, c.null ? nullptr : image.dib, 0, dir.Path()));
        EXPECT_TRUE(SameBytes(before, image.Snapshot()));
        EXPECT_TRUE(image.GuardIntact());
        EXPECT_EQ(0, host.Messages());
    }
}

TEST_F(PluginTest, RenderReturnsOneAndSendsOneMessage) {
    TempDir dir;
    HostWindow host;
    TestImage image(600, 400);
    host.Watch(&image);
    for (int ignored : {0, 99}) {
        SCOPED_TRACE(ignored);
        host.ResetMessages();
        EXPECT_EQ(1, filterProc(host.hwnd, image.dib, ignored, dir.Path()));
        EXPECT_TRUE(MessageCameAfterTheLastPixel(host, image));
        EXPECT_TRUE(image.GuardIntact());
    }
    EXPECT_FALSE(FileExists(dir.File("vy_bio.dat")));
}

/* Top-down rows (negative height): every write is clipped away, and the
   render still reports success and tells the host. */
TEST_F(PluginTest, TopDownImagesAreLeftUntouched) {
    const struct {
        int width, height;
        unsigned char fill;
    } cases[] = {{40, -30, 33}, {60, -40, 7}, {600, -400, 128}};
    TempDir dir;
    HostWindow host;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        TestImage image(c.width, c.height, 24, c.fill);
        host.Watch(&image);
        host.ResetMessages();
        std::vector<unsigned char> before = image.Snapshot();
        EXPECT_EQ(1, filterProc(host.hwnd, image.dib, 0, dir.Path()));
        EXPECT_TRUE(MessageCameAfterTheLastPixel(host, image));
        EXPECT_TRUE(SameBytes(before, image.Snapshot()));
        EXPECT_TRUE(image.GuardIntact());
    }
}

/* Headers whose pixel area is empty (a stride or a height of 0, or no row
   below the top): the block is the header alone, the answer is the one for
   an image that is painted nothing, and it comes at once however many rows or
   columns the header names. Those whose sizes wrap are refused. */
TEST_F(PluginTest, HeadersWithoutPixelsAreAnsweredAtOnce) {
    TempDir dir;
    HostWindow host;
    const struct {
        int width, height, result;
    } cases[] = {
        {0, 0x7FFFFFFF, 1},          {-1, 268435456, 1},      {268435456, 0, 1},
        {268435456, -1, 1},          {715827849, -1, 1},      {0, -0x7FFFFFFF - 1, 1},
        {0x7FFFFFFF, 0x7FFFFFFF, 0}, {-0x7FFFFFFF - 1, 1, 0}, {715827849, -0x7FFFFFFF - 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        host.ResetMessages();
        TestImage header(0, 0, 24);
        header.dib->biWidth = c.width;
        header.dib->biHeight = c.height;
        std::vector<unsigned char> before = header.Snapshot();
        EXPECT_EQ(c.result, filterProc(host.hwnd, header.dib, 0, dir.Path()));
        EXPECT_EQ(c.result, host.Messages());
        EXPECT_TRUE(SameBytes(before, header.Snapshot()));
        EXPECT_TRUE(header.GuardIntact());
    }
}
