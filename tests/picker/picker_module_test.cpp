/* The picker through the module's code linked in, where the colour state, the readouts
   and the hit test are watched directly. */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "entry/entry.h"
#include "picker/picker.h"
#include "picker_driver.h"
#include "resources/resource.h"
#include "test_support.h"

// Tests the picker's readouts and hit test on a bare dialog made from its template, then the whole
// picker with section creation failing. The first two tests share a fixture whose dialog procedure
// handles nothing, so only the functions they call act on the controls. The last test runs
// PickColor on the test's thread while a script on a second thread answers its dialogs. The colour
// passes in and out through the global PickerColor, so each test that depends on it sets it first.
static INT_PTR CALLBACK QuietDlgProc(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

/* The picker's template as a modeless dialog that paints nothing of its own. */
struct QuietPicker : testing::Test {
    // TearDown runs before the fixture's members are destroyed, so the dialog goes before its
    // owner.
    OwnerWindow owner;
    HWND dialog = nullptr;
    void SetUp() override {
        ASSERT_NE(owner.hwnd, nullptr) << "no host window (is there a display?)";
        dialog =
            CreateDialogParamW(moduleInstance, L"" IDD_COLORSELDLG, owner.hwnd, QuietDlgProc, 0);
        ASSERT_NE(dialog, nullptr) << "error " << GetLastError();
    }
    void TearDown() override {
        // TearDown runs even when an assertion in SetUp failed, and then there may be no dialog.
        if (dialog) {
            DestroyWindow(dialog);
        }
    }
};

TEST_F(QuietPicker, ReadoutsInPercentAndDegreesRightAligned) {
    struct Case {
        const char* name;
        PickerColorRecord colour;
        const wchar_t* texts;
    };
    // Channels, saturation and value run 0 to 255 and show as whole percents, rounded down: 10 *
    // 100 / 255 gives 3, and 254 gives 99, so only 255 reads 100. Hue shows unscaled, and 360 is
    // not folded to 0. Numbers are padded to three places.
    const Case cases[] = {
        {"the default colour",
         {245, 245, 255, 239, 10, 255},
         L"R: 96|G: 96|B:100|H:239|S:  3|V:100"},
        {"orange", {255, 128, 0, 29, 255, 255}, L"R:100|G: 50|B:  0|H: 29|S:100|V:100"},
        {"black", {0, 0, 0, 0, 0, 0}, L"R:  0|G:  0|B:  0|H:  0|S:  0|V:  0"},
        {"hue 360 from the wheel",
         {255, 0, 0, 360, 255, 255},
         L"R:100|G:  0|B:  0|H:360|S:100|V:100"},
        {"one step below full", {254, 3, 2, 1, 252, 254}, L"R: 99|G:  1|B:  0|H:  1|S: 98|V: 99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PickerColor = c.colour;
        ShowReadouts(dialog);
        EXPECT_EQ(Narrow(Joined(Readouts(dialog))), Narrow(c.texts));
    }
}

TEST_F(QuietPicker, HitTestFindsTheSurfaceUnderThePointEdgesLeftAndTopOnly) {
    struct Case {
        const char* name;
        int control;
        int corner;   /* 0 top-left, 1 just inside the bottom-right, 2 the bottom-right edge */
        int expected; /* -1: the control itself */
    };
    // A surface answers with its own id, written -1 here; readouts, swatch and buttons answer 0.
    // Corner 2 expecting 0 also requires that no other surface starts at that point.
    const Case cases[] = {
        {"wheel, top-left", IDC_PICK_WHEEL, 0, -1},
        {"wheel, last pixel", IDC_PICK_WHEEL, 1, -1},
        {"wheel, right edge", IDC_PICK_WHEEL, 2, 0},
        {"value bar, top-left", IDC_PICK_VALUE, 0, -1},
        {"value bar, last pixel", IDC_PICK_VALUE, 1, -1},
        {"value bar, right edge", IDC_PICK_VALUE, 2, 0},
        {"red bar", IDC_PICK_RED, 0, -1},
        {"green bar", IDC_PICK_GREEN, 1, -1},
        {"blue bar", IDC_PICK_BLUE, 0, -1},
        {"blue bar, bottom-right edge", IDC_PICK_BLUE, 2, 0},
        {"hue readout", IDC_PICK_HUE_TEXT, 0, 0},
        {"red readout", IDC_PICK_RED_TEXT, 1, 0},
        {"swatch", IDC_PICK_SWATCH, 0, 0},
        {"OK", IDOK, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rectangle is in screen coordinates, and so is the point handed to the hit test.
        // Right and bottom are exclusive: with left 10 and right 30 the last pixel is at 29.
        RECT rect;
        ASSERT_TRUE(GetWindowRect(GetDlgItem(dialog, c.control), &rect));
        POINT point = {rect.left, rect.top};
        if (c.corner == 1) {
            point = {rect.right - 1, rect.bottom - 1};
        } else if (c.corner == 2) {
            point = {rect.right, rect.bottom};
        }
        EXPECT_EQ(PickerHitControl(dialog, point), c.expected < 0 ? c.control : c.expected);
    }
}

/* Makes this program's CreateDIBSection fail, through its import slot, for as long as
   the object lives. */
extern void* ImportCreateDIBSection __asm__("__imp__CreateDIBSection@24");

// Must keep the signature and WINAPI of the real function: the callee pops the arguments, six of
// four bytes, which is the 24 in the import's name.
static HBITMAP WINAPI FailingCreateDIBSection(HDC, const BITMAPINFO*, UINT, void**, HANDLE, DWORD) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

struct SectionsFail {
    void* saved = nullptr;
    // The slot's page protection before the change, put back by Restore.
    DWORD protection = 0;
    SectionsFail() {
        VirtualProtect(&ImportCreateDIBSection, sizeof(void*), PAGE_READWRITE, &protection);
        // Saved before the slot is overwritten, as Restore has no other source for the real
        // address.
        saved = ImportCreateDIBSection;
        ImportCreateDIBSection = (void*)FailingCreateDIBSection;
    }
    /* Sections work again, for the test's own captures too. */
    void Restore() {
        // A null saved means the slot is already restored, so the destructor may follow an
        // explicit Restore.
        if (saved == nullptr) {
            return;
        }
        ImportCreateDIBSection = saved;
        saved = nullptr;
        // VirtualProtect fails without a place to store the old protection, even when nobody needs
        // it.
        DWORD unused;
        VirtualProtect(&ImportCreateDIBSection, sizeof(void*), protection, &unused);
    }
    ~SectionsFail() {
        Restore();
    }
};

/* Pixels of a capture that are not the colour of its first pixel. */
static int OffColour(const Capture& capture) {
    // An empty capture also counts 0, which is why the test checks the wheel's width first.
    int count = 0;
    for (unsigned p : capture.pixels) {
        count += p != capture.pixels[0];
    }
    return count;
}

TEST(PickerWithoutScreenSection, OpensOnPlainControlsTracksAndCloses) {
    OwnerWindow owner;
    ASSERT_NE(owner.hwnd, nullptr);
    PickerColor = {245, 245, 255, 0, 0, 0};
    // Taken here because the dialogs belong to this thread; inside the script the call would name
    // the second thread.
    DWORD thread = GetCurrentThreadId();
    char boxText[64] = "";
    bool pickerFound = false, shown = false, ended = false;
    Capture wheel, value;
    int result = -1;
    {
        // The scope ends before the checks, so the slot is restored by then even if the script
        // never got to it.
        SectionsFail fail;
        result = (int)RunBeside([&] { return (INT_PTR)PickColor(owner.hwnd); },
                                [&] {
                                    HWND box = WaitForDialog(thread, L"error");
                                    /* The box comes after the failed section. */
                                    fail.Restore();
                                    if (box != nullptr) {
                                        // Read before the click, which closes the box. If no box
                                        // came the text stays empty and the comparison below
                                        // fails.
                                        GetDlgItemTextA(box, 0xFFFF, boxText, sizeof(boxText));
                                        ClickButton(box, IDOK);
                                    }
                                    HWND picker = WaitForDialog(thread, L"색");
                                    if (picker == nullptr) {
                                        // Closes whatever did open, so that PickColor can return.
                                        CancelOtherDialogs(thread, nullptr);
                                        return;
                                    }
                                    pickerFound = true;
                                    // Returns once the dialog's thread has handled the pending
                                    // paint, so the captures don't precede it.
                                    UpdateWindow(picker);
                                    /* The markers off: what is left is the plain control. */
                                    DrawMarkers(picker);
                                    WaitUntilIdle(picker);
                                    wheel = CaptureControl(GetDlgItem(picker, IDC_PICK_WHEEL));
                                    value = CaptureControl(GetDlgItem(picker, IDC_PICK_VALUE));
                                    // Drawing toggles the markers, so this second call puts them
                                    // back before the drag.
                                    DrawMarkers(picker);
                                    HWND bar = GetDlgItem(picker, IDC_PICK_VALUE);
                                    RECT client;
                                    GetClientRect(bar, &client);
                                    // The bottom row stands for value 0: in a bar 100 high, row 99
                                    // gives 255 - 255 * 99 / 99 = 0.
                                    MovePointer(ScreenPoint(bar, 1, client.bottom - 1));
                                    // The readouts can be polled while the tracking loop holds the
                                    // dialog's thread. The two spaces are the padding of a
                                    // one-digit number, so the opening "V:100" does not match.
                                    shown = PressUntil(picker, [&] {
                                        return Joined(Readouts(picker)).find(L"V:  0") !=
                                               std::wstring::npos;
                                    });
                                    // PressUntil leaves the button down, whether or not tracking
                                    // was seen. The release ends the tracking loop, and only then
                                    // can the dialog handle the click on OK.
                                    LeftButton(false);
                                    WaitUntilIdle(picker);
                                    ClickButton(picker, IDOK);
                                    ended = WaitUntilGone(picker);
                                });
    }
    EXPECT_STREQ(boxText, "ERROR1");
    ASSERT_TRUE(pickerFound) << "no picker without the screen section";
    ASSERT_GT(wheel.width, 0);
    EXPECT_EQ(OffColour(wheel), 0) << "something was painted over the plain wheel control";
    EXPECT_EQ(OffColour(value), 0) << "something was painted over the plain value bar";
    EXPECT_TRUE(shown) << "the value bar did not track";
    EXPECT_TRUE(ended);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(PickerColor.val, 0);
    // At value 0 the colour is black whatever its hue and saturation, so the drag must have
    // carried through to the channels.
    EXPECT_EQ(PickerColor.red + PickerColor.green + PickerColor.blue, 0);
    EXPECT_EQ(ScreenDib.memDC, nullptr) << "the blitter was left open";
}
