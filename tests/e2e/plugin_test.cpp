#include <gtest/gtest.h>
#include <string.h>

#include "test_support.h"

typedef int(__cdecl* FilterGetTitleFn)(int, char*, int*, int*);
typedef int(__cdecl* FilterProcFn)(HWND, PackedDib*, int, const char*);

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

TEST_F(PluginTest, RefusesImagesThatAreNot24Bit) {
    TempDir dir;
    HostWindow host;
    for (int bits : {8, 32, 16, 1, 0}) {
        TestImage image(16, 12, bits, 77);
        std::vector<unsigned char> before = image.Snapshot();
        EXPECT_EQ(0, filterProc(host.hwnd, image.dib, 0, dir.Path())) << bits << " bits";
        EXPECT_TRUE(before == image.Snapshot()) << bits << " bits: image changed";
        EXPECT_TRUE(image.GuardIntact());
        EXPECT_EQ(0, host.Messages()) << bits << " bits";
    }
}

TEST_F(PluginTest, RefusesNullImage) {
    TempDir dir;
    HostWindow host;
    EXPECT_EQ(0, filterProc(host.hwnd, nullptr, 0, dir.Path()));
    EXPECT_EQ(0, host.Messages());
}

TEST_F(PluginTest, RefusesHeadersWhoseSizesWrapAround) {
    TempDir dir;
    HostWindow host;
    const struct {
        int width, height;
    } cases[] = {{0x7FFFFFFF, 1}, {715827850, 2}, {30000, 100000}, {40000, -70000}};
    for (const auto& c : cases) {
        /* Only the header exists: any pixel access would run off the block. */
        TestImage header(0, 0, 24);
        header.dib->biWidth = c.width;
        header.dib->biHeight = c.height;
        EXPECT_EQ(0, filterProc(host.hwnd, header.dib, 0, dir.Path()))
            << c.width << "x" << c.height;
        EXPECT_TRUE(header.GuardIntact());
        EXPECT_EQ(0, host.Messages());
    }
}

TEST_F(PluginTest, RenderReturnsOneAndSendsOneMessage) {
    TempDir dir;
    HostWindow host;
    TestImage image(600, 400);
    for (int ignored : {0, 99}) {
        host.ResetMessages();
        EXPECT_EQ(1, filterProc(host.hwnd, image.dib, ignored, dir.Path()));
        EXPECT_EQ(1, host.Messages());
        EXPECT_TRUE(image.GuardIntact());
    }
    EXPECT_FALSE(FileExists(dir.File("vy_bio.dat")));
}

TEST_F(PluginTest, TopDownImageIsLeftUntouched) {
    TempDir dir;
    HostWindow host;
    TestImage image(40, -30, 24, 33);
    std::vector<unsigned char> before = image.Snapshot();
    EXPECT_EQ(1, filterProc(host.hwnd, image.dib, 0, dir.Path()));
    EXPECT_EQ(1, host.Messages());
    EXPECT_TRUE(before == image.Snapshot());
    EXPECT_TRUE(image.GuardIntact());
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
        EXPECT_TRUE(before == header.Snapshot());
        EXPECT_TRUE(header.GuardIntact());
    }
}
