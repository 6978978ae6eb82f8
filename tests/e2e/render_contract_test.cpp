#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "assertions.h"
#include "gdi_ledger.h"
#include "import_slots.h"
#include "test_support.h"
#include "resources/plugin_contract.h"

static const unsigned TITLE = 0x8080FF, LEGEND = 0x404040;

/* "ＭＳ Ｐゴシック" as the code page 932 bytes the module names its face with. */
static const std::string DEFAULT_FACE =
    "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";

/* The plug-in as a host loads it, with the system calls it makes watched or
   failed through its own import slots. */
class RenderContract : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(nullptr, plugin.module);
        ASSERT_NE(nullptr, host.hwnd);
        getTitle = (FilterGetTitleFn)plugin.Export(FILTER_GET_TITLE_ORDINAL);
        filterProc = (FilterProcFn)plugin.Export(FILTER_PROC_ORDINAL);
        ASSERT_NE(nullptr, getTitle);
        ASSERT_NE(nullptr, filterProc);
    }
    int Render(TestImage& image) {
        host.ResetMessages();
        host.Watch(&image);
        return filterProc(host.hwnd, image.dib, 0, settings.Path());
    }
    Plugin plugin;
    HostWindow host;
    TempDir settings;
    FilterGetTitleFn getTitle = nullptr;
    FilterProcFn filterProc = nullptr;
};

static PixelBox InkIn(const TestImage& image, unsigned background, int x0, int y0, int x1, int y1) {
    return BoxWhere(x0, y0, x1, y1, [&](int x, int y) { return image.Pixel(x, y) != background; });
}

/* Wine's GetGuiResources is a stub and keeps memory flat for an object
   deleted while still selected, so the module's GDI calls are counted here. */
TEST_F(RenderContract, EveryGdiObjectAndDcOfARenderIsGivenBackInOrder) {
    /* The labels' fonts, one per height (the title lines share one, the
       legend names another), and where any label lands one surface (memory
       DC, section) for all, whitened without a brush; beside them the
       window's DC for the catalogue and the layout. */
    const struct {
        const char* name;
        int width, height, leastObjects;
    } sizes[] = {{"600 x 400", 600, 400, 2 + 1}, {"nine rows", 50, 9, 2}, {"one pixel", 1, 1, 2}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.name);
        TestImage image(size.width, size.height);
        GdiLedger ledger(plugin.module);
        ASSERT_EQ(1, Render(image));
        EXPECT_EQ("", ledger.Problems());
        EXPECT_GE(ledger.objectsCreated, size.leastObjects);
        EXPECT_GE(ledger.dcsTaken, 4);
        EXPECT_EQ(ledger.objectsCreated, ledger.objectsDeleted);
        EXPECT_EQ(ledger.dcsTaken, ledger.dcsGivenBack);
        EXPECT_GT(ledger.selections, 0);
    }
}

TEST_F(RenderContract, TheHostIsToldOnceAfterTheLastPixel) {
    TestImage image(600, 400);
    ASSERT_EQ(1, Render(image));
    EXPECT_TRUE(MessageCameAfterTheLastPixel(host, image));
    EXPECT_TRUE(image.GuardIntact());
}

/* The labels' texts, read where the module hands them to the system. */
TEST_F(RenderContract, LabelsDrawTheTextsOfTheSettings) {
    WriteFileBytes(settings.File("vy_bio.dat"),
                   IntBytes({1985, 2, 28, 2010, 12, 12, 1970, 7, 6, 1996, 11, 16, 1, 2, 3}));
    TestImage image(600, 400);
    TextRecorder texts(plugin.module);
    ASSERT_EQ(1, Render(image));
    const std::vector<std::string> expected = {"Biorythm of the month of 12/2010",
                                               "for the people born on 28/2/1985", "Physical",
                                               "Emotional", "Intellectual"};
    EXPECT_EQ(expected, texts.texts);
}

/* No row buffer: nothing drawn, nothing sent, and the render reports it. */
TEST_F(RenderContract, RowBufferThatCannotBeAllocatedRefusesTheRender) {
    TestImage image(600, 400);
    std::vector<unsigned char> before = image.Snapshot();
    CallsFail fail(plugin.module, FAIL_GLOBAL_ALLOC, 0, 1);
    EXPECT_EQ(0, Render(image));
    EXPECT_EQ(1, fail.Failed());
    EXPECT_EQ(0, host.Messages());
    EXPECT_TRUE(SameBytes(before, image.Snapshot()));
    EXPECT_TRUE(image.GuardIntact());
}

/* A text surface that cannot be made: one box per label, owned by the host
   window, and the render goes on without that label. */
TEST_F(RenderContract, TextSurfaceFailureShowsItsBoxAndSkipsTheLabel) {
    const struct {
        const char* name;
        FailingFunction function;
    } cases[] = {
        {"no memory DC", FAIL_CREATE_COMPATIBLE_DC},
        {"no DIB section", FAIL_CREATE_DIB_SECTION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestImage image(600, 400);
        GdiLedger ledger(plugin.module);
        MessageBoxRecorder boxes(plugin.module);
        {
            CallsFail fail(plugin.module, c.function);
            ASSERT_EQ(1, Render(image));
            EXPECT_EQ(5, fail.Failed());
        }
        EXPECT_TRUE(MessageCameAfterTheLastPixel(host, image));
        ASSERT_EQ(5u, boxes.calls.size());
        for (const MessageBoxCall& box : boxes.calls) {
            EXPECT_EQ(host.hwnd, box.owner);
            EXPECT_EQ("0", box.text);
            EXPECT_EQ("test", box.caption);
            EXPECT_EQ((UINT)MB_OK, box.type);
        }
        EXPECT_TRUE(InkIn(image, TITLE, 0, 0, 600, 40).Empty()) << "a title line was drawn";
        for (int k = 0; k < 3; k++) {
            int left = (2 * k + 1) * 100;
            EXPECT_TRUE(InkIn(image, LEGEND, left + 1, 45, left + 96, 76).Empty())
                << "legend name " << k << " was drawn";
        }
        EXPECT_EQ("", ledger.Problems());
    }
}

/* Without any TrueType face the catalogue is empty: the labels still ask for
   the default face by name, with character set and pitch 0, and are drawn. */
TEST_F(RenderContract, LabelsAreDrawnWithTheDefaultFaceWhenNoTrueTypeFaceExists) {
    TestImage image(600, 400);
    FontRecorder fonts(plugin.module);
    TrueTypeHidden noTrueType(plugin.module);
    ASSERT_EQ(1, Render(image));
    EXPECT_GT(noTrueType.hidden, 0) << "the system's TrueType faces were never asked for";
    ASSERT_FALSE(fonts.fonts.empty());
    for (const FontRequest& font : fonts.fonts) {
        EXPECT_EQ(DEFAULT_FACE, font.face);
        EXPECT_EQ(0, font.charSet);
        EXPECT_EQ(0, font.pitchAndFamily);
    }
    EXPECT_FALSE(InkIn(image, TITLE, 0, 0, 600, 23).Empty()) << "no first title line";
    EXPECT_FALSE(InkIn(image, TITLE, 0, 23, 600, 40).Empty()) << "no second title line";
    for (int k = 0; k < 3; k++) {
        int left = (2 * k + 1) * 100;
        EXPECT_FALSE(InkIn(image, LEGEND, left + 1, 45, left + 96, 76).Empty())
            << "no legend name " << k;
    }
}

/* The title's load failure: a box with no owner, and the buffer keeps what it
   held (nothing on a fresh module, the title once one load succeeded). */
TEST_F(RenderContract, TitleThatCannotBeLoadedShowsItsBoxAndKeepsTheBuffer) {
    MessageBoxRecorder boxes(plugin.module);
    char title[256];
    int first = 0, second = 0;
    {
        CallsFail fail(plugin.module, FAIL_LOAD_STRING);
        memset(title, 'x', sizeof(title));
        EXPECT_EQ(1, getTitle(0, title, &first, &second));
        EXPECT_EQ(1, fail.Failed());
    }
    EXPECT_EQ(std::string(), std::string(title));
    EXPECT_EQ(1, first);
    EXPECT_EQ(1, second);
    ASSERT_EQ(1u, boxes.calls.size());
    EXPECT_EQ(nullptr, boxes.calls[0].owner);
    EXPECT_EQ("id[100]LoadString error", boxes.calls[0].text);
    EXPECT_EQ("error", boxes.calls[0].caption);
    EXPECT_EQ((UINT)MB_ICONINFORMATION, boxes.calls[0].type);

    char loaded[256];
    ASSERT_EQ(1, getTitle(0, loaded, &first, &second));
    ASSERT_GT(strlen(loaded), 0u);
    EXPECT_EQ(1u, boxes.calls.size()) << "a successful load shows nothing";
    {
        CallsFail fail(plugin.module, FAIL_LOAD_STRING);
        EXPECT_EQ(1, getTitle(0, title, &first, &second));
    }
    EXPECT_EQ(std::string(loaded), std::string(title));
    EXPECT_EQ(2u, boxes.calls.size());
}
