/* The picker opened from the settings dialog of the built DLL, as a host opens it,
   and driven with pointer input. */
#include <gtest/gtest.h>
#include <windows.h>

#include <iterator>
#include <string>
#include <vector>

#include "assertions.h"
#include "gdi_ledger.h"
#include "picker_driver.h"
#include "resources/resource.h"
#include "test_support.h"
#include "resources/plugin_contract.h"

static const std::vector<int> DEFAULT_VALUES = {1970, 7,    6,  2000, 6,   12,  1970, 7,
                                                6,    1996, 11, 16,   245, 245, 255};
static const wchar_t DEFAULT_READOUTS[] = L"R: 96|G: 96|B:100|H:239|S:  3|V:100";

enum { MARK = 0xFF00FF };

/* Where the pointer goes on a control, in its client coordinates. On the wheel,
   (kx, ky) count radii from the wheel's centre; on the other controls they are
   fractions of the client size from its top-left corner. dx, dy are pixels more. */
struct Spot {
    int control;
    double kx, ky;
    int dx, dy;
};

static POINT SpotOnScreen(HWND picker, const Spot& spot) {
    HWND control = GetDlgItem(picker, spot.control);
    RECT client;
    GetClientRect(control, &client);
    int x, y;
    if (spot.control == IDC_PICK_WHEEL) {
        int r = client.bottom / 2;
        x = r + (int)(spot.kx * r);
        y = r + (int)(spot.ky * r);
    } else {
        x = (int)(spot.kx * (client.right - 1));
        y = (int)(spot.ky * (client.bottom - 1));
    }
    return ScreenPoint(control, x + spot.dx, y + spot.dy);
}

/* One position of a drag and the readout that shows once the picker has taken it
   (null: any change of the readouts). */
struct DragStep {
    Spot spot;
    const wchar_t* shows;
};

struct DragSeen {
    std::vector<std::wstring> steps; /* the readouts after each step */
    bool allShown = true;
};

/* Presses at the first step, moves through the others and releases; each step waits
   until the picker shows what it should, so a step cannot overtake the tracking. */
static void Drag(HWND picker, const std::vector<DragStep>& steps, DragSeen* seen) {
    for (size_t i = 0; i < steps.size(); i++) {
        std::wstring before = Joined(Readouts(picker));
        MovePointer(SpotOnScreen(picker, steps[i].spot));
        const wchar_t* shows = steps[i].shows;
        auto showing = [&] {
            std::wstring now = Joined(Readouts(picker));
            return shows ? now.find(shows) != std::wstring::npos : now != before;
        };
        bool shown = i == 0 ? PressUntil(picker, showing) : WaitUntil(showing);
        seen->steps.push_back(Joined(Readouts(picker)));
        if (!shown) {
            seen->allShown = false;
            break;
        }
    }
    LeftButton(false);
    WaitUntilIdle(picker);
}

struct PickerRun {
    bool settingsFound = false, pickerFound = false, pickerEnded = false, settingsEnded = false;
    int result = 0;
    std::wstring opened, closedWith; /* readouts when opened and just before it ended */
    Capture swatchBefore, swatchAfter;
};

/* The settings dialog through the DLL, on a host window and a settings directory. */
struct PickerThroughHost : testing::Test {
    Plugin plugin;
    TempDir directory;
    OwnerWindow owner;
    FilterOptionFn filterOption = nullptr;

    void SetUp() override {
        ASSERT_NE(plugin.module, nullptr) << "vy_bio.dll not loaded, error " << GetLastError();
        filterOption = (FilterOptionFn)plugin.Export(FILTER_OPTION_ORDINAL);
        ASSERT_NE(filterOption, nullptr);
        ASSERT_NE(owner.hwnd, nullptr) << "no host window (is there a display?)";
    }
    std::string SettingsFile() const {
        return directory.File("vy_bio.dat");
    }
    void WriteColour(int red, int green, int blue) {
        std::vector<int> values = DEFAULT_VALUES;
        values[12] = red;
        values[13] = green;
        values[14] = blue;
        WriteFileBytes(SettingsFile(), IntBytes(values));
    }

    /* Opens the settings dialog, presses its colour button, runs pick(picker), which
       must end the picker, and then ends the settings dialog with OK (confirm) or
       cancel. */
    PickerRun Run(const std::function<void(HWND)>& pick, bool confirm = true) {
        PickerRun run;
        DWORD thread = GetCurrentThreadId();
        run.result =
            (int)RunBeside([&] { return (INT_PTR)filterOption(owner.hwnd, directory.Path()); },
                           [&] {
                               HWND settings = WaitForDialog(thread, L"생체 리듬");
                               if (settings == nullptr) {
                                   return;
                               }
                               run.settingsFound = true;
                               HWND button = GetDlgItem(settings, IDC_BACK_COLOR);
                               run.swatchBefore = PrintClient(button, MARK);
                               /* Posted: the picker runs inside the button's command. */
                               PostMessageW(settings, WM_COMMAND,
                                            MAKEWPARAM(IDC_BACK_COLOR, BN_CLICKED), (LPARAM)button);
                               HWND picker = WaitForDialog(thread, L"색");
                               if (picker != nullptr) {
                                   run.pickerFound = true;
                                   UpdateWindow(picker);
                                   WaitUntilIdle(picker);
                                   run.opened = Joined(Readouts(picker));
                                   pick(picker);
                                   run.pickerEnded = WaitUntilGone(picker);
                                   if (!run.pickerEnded) {
                                       LeftButton(false);
                                       PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
                                       WaitUntilGone(picker);
                                   }
                               } else {
                                   CancelOtherDialogs(thread, settings);
                               }
                               WaitUntilIdle(settings);
                               run.swatchAfter = PrintClient(button, MARK);
                               PostMessageW(settings, WM_COMMAND, confirm ? IDOK : IDCANCEL, 0);
                               run.settingsEnded = WaitUntilGone(settings);
                           });
        EXPECT_TRUE(run.settingsFound) << "the settings dialog did not appear";
        EXPECT_TRUE(run.pickerFound) << "the picker did not appear";
        EXPECT_TRUE(run.pickerEnded) << "the picker did not end by itself";
        EXPECT_TRUE(run.settingsEnded);
        EXPECT_EQ(run.result, 1);
        return run;
    }
};

/* The face of the settings dialog's swatch button, away from its edges. */
static std::string Face(const Capture& swatch) {
    if (swatch.width < 4 || swatch.height < 4) {
        return "no capture";
    }
    return Hex(swatch.At(swatch.width / 2, swatch.height / 2));
}

/* The face a swatch of these channels shows, as Face() gives it. */
static std::string Channels(int red, int green, int blue) {
    return Hex((unsigned)red << 16 | (unsigned)green << 8 | (unsigned)blue);
}

struct OpeningCase {
    const char* name;
    bool hasFile;
    int red, green, blue;
    const wchar_t* readouts;
    int savedRed, savedGreen, savedBlue; /* after OK in both dialogs */
};

TEST_F(PickerThroughHost, OpensOnTheColourTheSwatchShowsAndOkKeepsIt) {
    const OpeningCase cases[] = {
        {"no file: the default colour", false, 0, 0, 0, DEFAULT_READOUTS, 245, 245, 255},
        {"255,128,0", true, 255, 128, 0, L"R:100|G: 50|B:  0|H: 29|S:100|V:100", 255, 128, 0},
        /* Damaged: the low 8 bits, 245,32,44, as the swatch shows them. */
        {"channels outside 0..255", true, 0x1F5, -224, 300, L"R: 96|G: 12|B: 17|H:356|S: 86|V: 96",
         245, 32, 44},
    };
    for (const OpeningCase& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(SettingsFile().c_str());
        if (c.hasFile) {
            WriteColour(c.red, c.green, c.blue);
        }
        PickerRun run = Run([](HWND picker) { ClickButton(picker, IDOK); });
        EXPECT_EQ(Narrow(run.opened), Narrow(c.readouts));
        EXPECT_EQ(Face(run.swatchAfter), Channels(c.savedRed, c.savedGreen, c.savedBlue));
        std::vector<int> saved = DEFAULT_VALUES;
        saved[12] = c.savedRed;
        saved[13] = c.savedGreen;
        saved[14] = c.savedBlue;
        EXPECT_EQ(ReadFileBytes(SettingsFile()), IntBytes(saved));
    }
}

struct DragCase {
    const char* name;
    int red, green, blue; /* the colour in the file */
    std::vector<DragStep> steps;
    const wchar_t* readouts; /* after the drag */
    void (*end)(HWND picker);
    bool keeps; /* the picker's ending hands the colour back */
    int pickedRed, pickedGreen, pickedBlue;
};

static void PressOk(HWND picker) {
    ClickButton(picker, IDOK);
}
static void PressCancel(HWND picker) {
    ClickButton(picker, IDCANCEL);
}
static void PressEscape(HWND picker) {
    PressKey(picker, IDOK, VK_ESCAPE);
}
static void PressClose(HWND picker) {
    PressCloseBox(picker);
}

TEST_F(PickerThroughHost, DragsSetTheirValuesAndOnlyOkHandsThemBack) {
    const DragCase cases[] = {
        {"value bar above its top, then below its bottom",
         245,
         245,
         255,
         {{{IDC_PICK_VALUE, 0.5, 0.5, 0, 0}, nullptr},
          {{IDC_PICK_VALUE, 0.5, 0, 0, -20}, L"V:100"},
          {{IDC_PICK_VALUE, 0.5, 1, 0, 20}, L"V:  0"}},
         L"R:  0|G:  0|B:  0|H:239|S:  3|V:  0",
         PressOk,
         true,
         0,
         0,
         0},
        {"wheel pressed while the colour is black",
         0,
         0,
         0,
         {{{IDC_PICK_WHEEL, 0.5, 0, 0, 0}, L"V:100"}},
         L"H:180",
         PressEscape,
         false,
         0,
         0,
         0},
        {"along the wheel's centre row to the left",
         245,
         245,
         255,
         {{{IDC_PICK_WHEEL, 0, 0, 0, 0}, L"H:180|S:  0"},
          {{IDC_PICK_WHEEL, -0.5, 0, 0, 0}, L"H:360"},
          {{IDC_PICK_WHEEL, -1, 0, -10, 0}, L"S:100"}},
         L"R:100|G:  0|B:  0|H:360|S:100|V:100",
         PressClose,
         false,
         0,
         0,
         0},
        {"red bar past both ends",
         245,
         245,
         255,
         {{{IDC_PICK_RED, 0.5, 0.5, 0, 0}, nullptr},
          {{IDC_PICK_RED, 0, 0.5, -20, 0}, L"R:  0"},
          {{IDC_PICK_RED, 1, 0.5, 20, 0}, L"R:100"}},
         L"R:100|G: 96|B:100|H:299|S:  3|V:100",
         PressOk,
         true,
         255,
         245,
         255},
        {"green bar past both ends",
         245,
         245,
         255,
         {{{IDC_PICK_GREEN, 0.5, 0.5, 0, 0}, nullptr},
          {{IDC_PICK_GREEN, 0, 0.5, -20, 0}, L"G:  0"},
          {{IDC_PICK_GREEN, 1, 0.5, 20, 0}, L"G:100"}},
         L"R: 96|G:100|B:100|H:180|S:  3|V:100",
         PressCancel,
         false,
         0,
         0,
         0},
        {"blue bar past both ends",
         245,
         245,
         128,
         {{{IDC_PICK_BLUE, 0.5, 0.5, 0, 0}, nullptr},
          {{IDC_PICK_BLUE, 1, 0.5, 20, 0}, L"B:100"},
          {{IDC_PICK_BLUE, 0, 0.5, -20, 0}, L"B:  0"}},
         L"R: 96|G: 96|B:  0|H: 60|S:100|V: 96",
         PressOk,
         true,
         245,
         245,
         0},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteColour(c.red, c.green, c.blue);
        std::vector<unsigned char> before = ReadFileBytes(SettingsFile());
        DragSeen seen;
        std::wstring after;
        PickerRun run = Run([&](HWND picker) {
            Drag(picker, c.steps, &seen);
            after = Joined(Readouts(picker));
            c.end(picker);
        });
        EXPECT_TRUE(seen.allShown) << "steps seen: " << Narrow(Joined(seen.steps));
        EXPECT_NE(after.find(c.readouts), std::wstring::npos)
            << Narrow(after) << " lacks " << Narrow(c.readouts);
        std::vector<int> values = DEFAULT_VALUES;
        if (c.keeps) {
            values[12] = c.pickedRed;
            values[13] = c.pickedGreen;
            values[14] = c.pickedBlue;
            EXPECT_EQ(Face(run.swatchAfter), Channels(c.pickedRed, c.pickedGreen, c.pickedBlue));
            EXPECT_EQ(ReadFileBytes(SettingsFile()), IntBytes(values));
        } else {
            EXPECT_EQ(Face(run.swatchAfter), Channels(c.red, c.green, c.blue));
            EXPECT_TRUE(
                SamePixels(run.swatchBefore.pixels, run.swatchAfter.pixels, run.swatchBefore.width))
                << "the swatch changed";
            EXPECT_EQ(ReadFileBytes(SettingsFile()), before) << "the file changed";
        }
    }
}

TEST_F(PickerThroughHost, TheSettingsDialogsCancelDropsAPickedColour) {
    WriteColour(10, 20, 30);
    std::vector<unsigned char> before = ReadFileBytes(SettingsFile());
    DragSeen seen;
    PickerRun run = Run(
        [&](HWND picker) {
            Drag(picker, {{{IDC_PICK_RED, 1, 0.5, 0, 0}, L"R:100"}}, &seen);
            ClickButton(picker, IDOK);
        },
        false);
    EXPECT_TRUE(seen.allShown) << Narrow(Joined(seen.steps));
    EXPECT_EQ(Face(run.swatchAfter), Channels(255, 20, 30)) << "the swatch shows the pick";
    EXPECT_EQ(ReadFileBytes(SettingsFile()), before) << "only the settings dialog's OK saves";
}

/* A press anywhere but on a surface starts no tracking: moving the pointer across a
   surface while the button is held then changes nothing either. */
TEST_F(PickerThroughHost, PressesOffTheSurfacesStartNothing) {
    struct Place {
        const char* name;
        Spot spot;
        bool background; /* just right of the value bar, between it and the red bar */
    };
    const Place places[] = {
        {"hue readout", {IDC_PICK_HUE_TEXT, 0.5, 0.5, 0, 0}, false},
        {"blue readout", {IDC_PICK_BLUE_TEXT, 0.5, 0.5, 0, 0}, false},
        {"swatch", {IDC_PICK_SWATCH, 0.5, 0.5, 0, 0}, false},
        {"dialog background", {IDC_PICK_VALUE, 1, 0.5, 0, 0}, true},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        std::wstring after;
        PickerRun run = Run([&](HWND picker) {
            POINT point = SpotOnScreen(picker, place.spot);
            if (place.background) {
                RECT bar, red;
                GetWindowRect(GetDlgItem(picker, IDC_PICK_VALUE), &bar);
                GetWindowRect(GetDlgItem(picker, IDC_PICK_RED), &red);
                point.x = (bar.right + red.left) / 2;
            }
            MovePointer(point);
            LeftButton(true);
            Sleep(300);
            MovePointer(SpotOnScreen(picker, {IDC_PICK_WHEEL, -1, 0, 0, 0}));
            Sleep(300);
            LeftButton(false);
            WaitUntilIdle(picker);
            after = Joined(Readouts(picker));
            ClickButton(picker, IDOK);
        });
        EXPECT_EQ(Narrow(after), Narrow(DEFAULT_READOUTS));
        EXPECT_EQ(ReadFileBytes(SettingsFile()), IntBytes(DEFAULT_VALUES));
        DeleteFileA(SettingsFile().c_str());
    }
}

/* The DLL's GDI books over a whole session: the picker opened, painted twice, dragged
   on each of its five surfaces and closed, inside the settings dialog. Every pen, clip
   region and staging bitmap it makes is deleted once and never while selected, every
   DC it gets is released holding what it held, and nothing is left at the end. */
TEST_F(PickerThroughHost, EveryObjectAndDeviceContextIsGivenBack) {
    WriteColour(245, 245, 255);
    /* From one point of each surface to another, past its edge where that is a value. */
    const struct {
        Spot from, to;
    } drags[] = {
        {{IDC_PICK_WHEEL, 0.3, -0.4, 0, 0}, {IDC_PICK_WHEEL, -0.6, 0.5, 0, 0}},
        {{IDC_PICK_VALUE, 0.5, 0.3, 0, 0}, {IDC_PICK_VALUE, 0.5, 1, 0, 20}},
        {{IDC_PICK_RED, 0.3, 0.5, 0, 0}, {IDC_PICK_RED, 1, 0.5, 20, 0}},
        {{IDC_PICK_GREEN, 0.6, 0.5, 0, 0}, {IDC_PICK_GREEN, 0, 0.5, -20, 0}},
        {{IDC_PICK_BLUE, 0.2, 0.5, 0, 0}, {IDC_PICK_BLUE, 0.8, 0.5, 0, 0}},
    };
    GdiLedger ledger(plugin.module);
    DragSeen seen;
    PickerRun run = Run([&](HWND picker) {
        /* A second paint of everything, as when the dialog is uncovered. */
        InvalidateRect(picker, nullptr, FALSE);
        WaitUntilIdle(picker);
        for (const auto& drag : drags) {
            Drag(picker, {{drag.from, nullptr}, {drag.to, nullptr}}, &seen);
        }
        ClickButton(picker, IDOK);
    });
    EXPECT_TRUE(seen.allShown) << "steps seen: " << Narrow(Joined(seen.steps));
    EXPECT_EQ(seen.steps.size(), 2 * std::size(drags));
    EXPECT_EQ(ledger.Problems(), "");
    /* Pens and regions for every marker drawn, and the staging bitmap. */
    EXPECT_GT(ledger.objectsCreated, 20);
    EXPECT_EQ(ledger.objectsCreated, ledger.objectsDeleted);
    EXPECT_GT(ledger.dcsTaken, 20);
    EXPECT_EQ(ledger.dcsTaken, ledger.dcsGivenBack);
}
