#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "picker/picker.h"
#include "import_slots.h"
#include "test_support.h"

/* A visible top-level window owned by this thread; everything is drawn and
   read back on this thread, which reads back the same on every run. */
struct ScreenWindow {
    static constexpr int WIDTH = 320;
    static constexpr int HEIGHT = 32;
    HWND hwnd = nullptr;

    ScreenWindow() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "BioScreenTest";
        RegisterClassA(&windowClass); /* fails harmlessly when already registered */
        hwnd = CreateWindowExA(0, "BioScreenTest", "screen", WS_POPUP | WS_VISIBLE, 0, 0, WIDTH,
                               HEIGHT, nullptr, nullptr, windowClass.hInstance, nullptr);
        if (hwnd != nullptr) {
            UpdateWindow(hwnd);
            Pump();
        }
    }

    /* A plain background that no row of the tests draws. */
    void Clear() const {
        HDC dc = GetDC(hwnd);
        RECT all = {0, 0, WIDTH, HEIGHT};
        HBRUSH brush = CreateSolidBrush(RGB(0x40, 0x80, 0xC0));
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ReleaseDC(hwnd, dc);
    }

    ~ScreenWindow() {
        CloseScreenDib();
        DestroyWindow(hwnd);
        Pump();
    }

    static void Pump() {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    /* The client area as 0xRRGGBB pixels, rows from the top. */
    std::vector<unsigned> Read() const {
        TestCanvas copy(WIDTH, HEIGHT);
        if (!copy.Ready()) {
            return std::vector<unsigned>(WIDTH * HEIGHT, 0);
        }
        HDC dc = GetDC(hwnd);
        BitBlt(copy.dc, 0, 0, WIDTH, HEIGHT, dc, 0, 0, SRCCOPY);
        ReleaseDC(hwnd, dc);
        return copy.Pixels();
    }

    void Blit(int y, int x0, int x1, const std::vector<unsigned char>& row) const {
        HDC dc = GetDC(hwnd);
        BlitRow(dc, y, x0, x1, row.data());
        ReleaseDC(hwnd, dc);
    }
};

/* The depth the Xvfb screen was started with; 24 unless told otherwise. */
static int XvfbDepth() {
    const char* depth = getenv("BIO_XVFB_DEPTH");
    return depth != nullptr ? atoi(depth) : 24;
}

/* Pixel i: channels that are multiples of 8, so no pixel is dithered; a
   15-bit screen shows each channel's top five bits, which the tests compare
   (the read-back widens them again). */
static unsigned RampColour(int i) {
    unsigned red = (i * 8) & 0xF8, green = (i * 24 + 8) & 0xF8, blue = (248 - i * 8) & 0xF8;
    return red << 16 | green << 8 | blue;
}

static std::vector<unsigned char> RampRow(int pixels) {
    std::vector<unsigned char> row;
    for (int i = 0; i < pixels; i++) {
        unsigned colour = RampColour(i);
        row.push_back((unsigned char)colour);
        row.push_back((unsigned char)(colour >> 8));
        row.push_back((unsigned char)(colour >> 16));
    }
    return row;
}

/* One window serves the whole suite: Wine without a window manager takes
   seconds to withdraw a destroyed window. Each test compares against a
   read-back taken before it draws. */
class ScreenBlitTest : public testing::Test {
  protected:
    static ScreenWindow* shared;
    ScreenWindow& window = *shared;

    static void SetUpTestSuite() {
        shared = new ScreenWindow;
    }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(nullptr, window.hwnd) << "no window: error " << GetLastError();
        window.Clear();
    }
    void TearDown() override {
        CloseScreenDib();
    }
};

ScreenWindow* ScreenBlitTest::shared = nullptr;

TEST_F(ScreenBlitTest, ProbeFindsTheScreenLayout) {
    OpenScreenDib(window.hwnd);
    ASSERT_NE(nullptr, ScreenDib.bits);
    ASSERT_NE(nullptr, ScreenDib.memDC);
    HDC dc = GetDC(window.hwnd);
    int deviceBits = GetDeviceCaps(dc, BITSPIXEL);
    ReleaseDC(window.hwnd, dc);
    if (XvfbDepth() == 16) {
        /* A 16-bit BI_RGB section holds 5-5-5 words: green comes back 0x03E0. */
        EXPECT_EQ(16, deviceBits);
        unsigned word = ScreenDib.bits[0] | ScreenDib.bits[1] << 8;
        EXPECT_EQ(0x03E0u, word);
        EXPECT_EQ(15, ScreenFormat);
    } else {
        EXPECT_EQ(32, deviceBits);
        EXPECT_EQ(32, ScreenFormat);
        const unsigned char probe[12] = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0};
        for (int i = 0; i < 12; i++) {
            if (i % 4 != 3) {
                EXPECT_EQ(probe[i], ScreenDib.bits[i]) << "probe byte " << i;
            }
        }
        EXPECT_EQ(2, ScreenDib.redIndex);
        EXPECT_EQ(1, ScreenDib.greenIndex);
        EXPECT_EQ(0, ScreenDib.blueIndex);
    }
    BITMAP section = {};
    ASSERT_NE(0, GetObjectA(ScreenDib.bitmap, sizeof(section), &section));
    EXPECT_EQ(SCREEN_DIB_WIDTH, section.bmWidth);
    EXPECT_EQ(SCREEN_DIB_HEIGHT, section.bmHeight);
    EXPECT_EQ(deviceBits, section.bmBitsPixel);
    EXPECT_EQ(ScreenDib.bitmap, (HBITMAP)GetCurrentObject(ScreenDib.memDC, OBJ_BITMAP));

    int format = ScreenFormat;
    HBITMAP bitmap = ScreenDib.bitmap;
    HDC memDC = ScreenDib.memDC;
    CloseScreenDib();
    EXPECT_EQ(nullptr, ScreenDib.bits);
    EXPECT_EQ(nullptr, ScreenDib.bitmap);
    EXPECT_EQ(nullptr, ScreenDib.memDC);
    EXPECT_EQ(nullptr, ScreenDib.oldBitmap);
    EXPECT_EQ(0u, GetObjectType(bitmap)) << "the section outlives the close";
    EXPECT_EQ(0u, GetObjectType(memDC)) << "the memory DC outlives the close";
    EXPECT_EQ(format, ScreenFormat) << "the format is kept after closing";
    CloseScreenDib(); /* closing again is harmless */
}

TEST_F(ScreenBlitTest, RowsReachTheWindow) {
    OpenScreenDib(window.hwnd);
    ASSERT_NE(nullptr, ScreenDib.bits);
    std::vector<unsigned> before = window.Read();
    std::vector<unsigned char> ramp = RampRow(300);
    window.Blit(2, 0, 299, ramp);
    window.Blit(4, 10, 49, ramp);
    std::vector<unsigned> after = window.Read();
    for (int y = 0; y < ScreenWindow::HEIGHT; y++) {
        for (int x = 0; x < ScreenWindow::WIDTH; x++) {
            unsigned expected = before[y * ScreenWindow::WIDTH + x];
            bool drawn = false;
            if (y == 2 && x < 300) {
                expected = RampColour(x);
                drawn = true;
            } else if (y == 4 && x >= 10 && x <= 49) {
                expected = RampColour(x - 10);
                drawn = true;
            }
            unsigned shown = after[y * ScreenWindow::WIDTH + x];
            if (drawn && XvfbDepth() == 16) {
                shown &= 0xF8F8F8;
            }
            ASSERT_EQ(Hex(expected), Hex(shown)) << "at " << x << "," << y;
        }
    }
}

/* x0 = -3, x1 = 9: the row's fourth pixel lands at x = 0 and ten pixels are
   drawn; x1 < x0 draws nothing. */
TEST_F(ScreenBlitTest, LeftClippingAndEmptySpans) {
    OpenScreenDib(window.hwnd);
    ASSERT_NE(nullptr, ScreenDib.bits);
    std::vector<unsigned> before = window.Read();
    std::vector<unsigned char> ramp = RampRow(20);
    window.Blit(6, -3, 9, ramp);
    window.Blit(8, 9, 8, ramp);
    window.Blit(9, 5, -5, ramp);
    window.Blit(10, -9, -1, ramp);
    std::vector<unsigned> after = window.Read();
    for (int y = 0; y < ScreenWindow::HEIGHT; y++) {
        for (int x = 0; x < ScreenWindow::WIDTH; x++) {
            bool drawn = y == 6 && x <= 9;
            unsigned expected = drawn ? RampColour(x + 3) : before[y * ScreenWindow::WIDTH + x];
            unsigned shown = after[y * ScreenWindow::WIDTH + x];
            if (drawn && XvfbDepth() == 16) {
                shown &= 0xF8F8F8;
            }
            ASSERT_EQ(Hex(expected), Hex(shown)) << "at " << x << "," << y;
        }
    }
}

/* On the 15-bit screen a flat value 4 shows as 12 on a checkerboard anchored
   at the window's origin; the 32-bit screen shows it as it is. */
TEST_F(ScreenBlitTest, DitherIsAnchoredAtTheTarget) {
    OpenScreenDib(window.hwnd);
    ASSERT_NE(nullptr, ScreenDib.bits);
    std::vector<unsigned char> flat(3 * 40, 4);
    for (int y = 0; y < 8; y++) {
        window.Blit(y + 16, 5, 44, flat);
    }
    std::vector<unsigned> after = window.Read();
    for (int y = 16; y < 24; y++) {
        for (int x = 5; x <= 44; x++) {
            unsigned shown = after[y * ScreenWindow::WIDTH + x];
            unsigned expected = 0x040404;
            if (XvfbDepth() == 16) {
                shown &= 0xF8F8F8;
                expected = (x + y) % 2 == 1 ? 0x080808 : 0;
            }
            ASSERT_EQ(Hex(expected), Hex(shown)) << "at " << x << "," << y;
        }
    }
}

/* A second opening without a close releases the first one's objects. */
TEST_F(ScreenBlitTest, ReopeningReleasesThePreviousSection) {
    OpenScreenDib(window.hwnd);
    HBITMAP firstBitmap = ScreenDib.bitmap;
    HDC firstDC = ScreenDib.memDC;
    ASSERT_NE(nullptr, firstBitmap);
    OpenScreenDib(window.hwnd);
    EXPECT_NE(nullptr, ScreenDib.bits);
    EXPECT_EQ(0u, GetObjectType(firstBitmap));
    EXPECT_EQ(0u, GetObjectType(firstDC));
    CloseScreenDib();
}

/* Watches for a message box of the given thread from a second thread,
   records what it shows and presses its OK button. Any dialog of that thread
   counts, whatever its caption, so that no box is left waiting for a click
   that never comes; only that thread's windows count: other test programs
   share the Wine desktop. */
struct BoxWatch {
    DWORD ownerThread = 0;
    HWND box = nullptr;
    HWND foundOwner = nullptr;
    char caption[64] = "";
    char text[64] = "";
    int buttons = 0;
    HANDLE thread = nullptr;

    static BOOL CALLBACK FindBox(HWND candidate, LPARAM param) {
        char name[16] = "";
        GetClassNameA(candidate, name, sizeof(name));
        if (strcmp(name, "#32770") == 0 && IsWindowVisible(candidate)) {
            *(HWND*)param = candidate;
            return FALSE;
        }
        return TRUE;
    }

    static BOOL CALLBACK CountButton(HWND child, LPARAM param) {
        char name[16] = "";
        GetClassNameA(child, name, sizeof(name));
        if (_stricmp(name, "Button") == 0 && IsWindowVisible(child)) {
            ++*(int*)param;
        }
        return TRUE;
    }

    static DWORD WINAPI Run(void* param) {
        BoxWatch* watch = (BoxWatch*)param;
        /* Give up after about a minute rather than hang; a box comes within
           milliseconds. */
        for (int tries = 0; tries < 3000 && watch->box == nullptr; tries++) {
            EnumThreadWindows(watch->ownerThread, FindBox, (LPARAM)&watch->box);
            if (watch->box == nullptr) {
                Sleep(20);
            }
        }
        if (watch->box != nullptr) {
            watch->foundOwner = GetWindow(watch->box, GW_OWNER);
            GetWindowTextA(watch->box, watch->caption, sizeof(watch->caption));
            GetDlgItemTextA(watch->box, 0xFFFF, watch->text, sizeof(watch->text));
            EnumChildWindows(watch->box, CountButton, (LPARAM)&watch->buttons);
            SendMessageA(GetDlgItem(watch->box, IDOK), BM_CLICK, 0, 0);
        }
        return 0;
    }

    BoxWatch() : ownerThread(GetCurrentThreadId()) {
        thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }
    /* Called once the box has returned: the watch has clicked it, or has
       given up on a box that never came, and ends by itself. */
    void Join() {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
};

TEST_F(ScreenBlitTest, MissingSectionShowsErrorAndDrawsNothing) {
    std::vector<unsigned> before = window.Read();
    {
        /* The module's code is linked into this program: its calls go
           through the program's own import slots. */
        CallsFail fail(GetModuleHandleA(nullptr), FAIL_CREATE_DIB_SECTION);
        BoxWatch watch;
        OpenScreenDib(window.hwnd);
        watch.Join();
        ASSERT_NE(nullptr, watch.box) << "no message box appeared";
        EXPECT_STREQ("error", watch.caption);
        EXPECT_STREQ("ERROR1", watch.text);
        EXPECT_EQ(window.hwnd, watch.foundOwner);
        EXPECT_EQ(1, watch.buttons) << "the box should carry only OK";
    }
    EXPECT_EQ(nullptr, ScreenDib.bits);
    EXPECT_EQ(nullptr, ScreenDib.bitmap);
    EXPECT_EQ(nullptr, ScreenDib.memDC);
    EXPECT_EQ(XvfbDepth() == 16 ? 16 : 32, ScreenFormat) << "the format is still taken";

    std::vector<unsigned char> ramp = RampRow(40);
    window.Blit(3, 0, 39, ramp);
    std::vector<unsigned> after = window.Read();
    for (size_t i = 0; i < before.size(); i++) {
        ASSERT_EQ(Hex(before[i]), Hex(after[i])) << "pixel " << i << " drawn without a section";
    }
    CloseScreenDib();

    /* The next opening works again. */
    OpenScreenDib(window.hwnd);
    ASSERT_NE(nullptr, ScreenDib.bits);
    window.Blit(3, 0, 39, ramp);
    after = window.Read();
    unsigned shown = after[3 * ScreenWindow::WIDTH + 39];
    if (XvfbDepth() == 16) {
        shown &= 0xF8F8F8;
    }
    EXPECT_EQ(Hex(RampColour(39)), Hex(shown));
}
