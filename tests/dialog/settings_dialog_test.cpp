/*
 * Drives the plug-in's settings dialog through the exported function of the real DLL and checks
 * what it shows, draws and writes to vy_bio.dat. A test prepares the settings file, hands a script
 * to Run, and the script acts on the open dialog and ends it. Whatever is needed from the live
 * window is copied into locals by the script, because the window is gone once Run returns. The
 * checks then compare those locals and the bytes of the file. The last test uses no fixture and
 * covers the case where no window can be created.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <iterator>
#include <string>
#include <vector>

#include "dialog_driver.h"
#include "dialogs/dialogs.h"
#include "resources/resource.h"
#include "settings/settings.h"
#include "test_support.h"

// A whole settings record in file order: the first five are the fields the dialog edits, the last
// three are red, green and blue. All but the sixth value differ from DEFAULT_VALUES, so a result
// shows which of the two records the dialog started from.
static const std::vector<int> FILE_VALUES = {1980, 3,    4,  2010, 5,  12, 1971, 8,
                                             9,    1997, 10, 15,   10, 20, 30};
// The record expected when no usable file exists. Its colour 245, 245, 255 is the 0xF5F5FF face in
// the swatch test, and its first five values reappear in the list of label texts, so these places
// must change together.
static const std::vector<int> DEFAULT_VALUES = {1970, 7,    6,  2000, 6,   12,  1970, 7,
                                                6,    1996, 11, 16,   245, 245, 255};

/* The plug-in DLL, a settings directory and a host window to own the dialog. */
struct SettingsDialog : testing::Test {
    // Members are destroyed in reverse order, so the window and the directory go before the DLL
    // wrapper does.
    Plugin plugin;
    TempDir directory;
    OwnerWindow owner;
    FilterOptionFn filterOption = nullptr;

    // A failed ASSERT here keeps the test body from running, so the tests can use filterOption and
    // the owner without checking them again.
    void SetUp() override {
        ASSERT_NE(plugin.module, nullptr) << "vy_bio.dll not loaded, error " << GetLastError();
        filterOption = (FilterOptionFn)plugin.Export(FILTER_OPTION_ORDINAL);
        ASSERT_NE(filterOption, nullptr) << "no export at ordinal 3";
        ASSERT_NE(owner.hwnd, nullptr) << "no host window (is there a display?)";
    }
    std::string SettingsFile() const {
        return directory.File("vy_bio.dat");
    }
    /* Opens the settings dialog through the DLL and runs the script on it. */
    int Run(const std::function<void(HWND)>& script, const char* dir = nullptr) {
        return RunFilterOption(filterOption, owner.hwnd, dir ? dir : directory.Path(), script);
    }
};

// Mixes two valid years with a month above the range, an empty day and a month below it, so one
// pass covers both limits and the empty field.
static void TypeEdits(HWND dialog) {
    SetItemText(dialog, IDC_BIRTH_YEAR, L"1999");
    SetItemText(dialog, IDC_BIRTH_MONTH, L"13");
    SetItemText(dialog, IDC_BIRTH_DAY, L"");
    SetItemText(dialog, IDC_VIEW_YEAR, L"2024");
    SetItemText(dialog, IDC_VIEW_MONTH, L"0");
}

struct EndingCase {
    const char* name;
    void (*end)(HWND dialog);
    bool saves;
};

// Enter and Escape are sent to edit fields, not to buttons, so those rows also need the dialog to
// treat the keys as OK and cancel. The lambdas capture nothing, which lets them convert to the
// plain function pointer in EndingCase.
static const EndingCase ENDINGS[] = {
    {"OK button", [](HWND d) { ClickButton(d, IDOK); }, true},
    {"Enter key", [](HWND d) { PressKey(d, IDC_VIEW_MONTH, VK_RETURN); }, true},
    {"cancel button", [](HWND d) { ClickButton(d, IDCANCEL); }, false},
    {"Escape key", [](HWND d) { PressKey(d, IDC_BIRTH_YEAR, VK_ESCAPE); }, false},
    {"close box", [](HWND d) { PressCloseBox(d); }, false},
};

TEST_F(SettingsDialog, OkAndEnterSaveTheEditsCancelEscapeAndCloseSaveNothing) {
    for (bool hadFile : {true, false}) {
        for (const EndingCase& ending : ENDINGS) {
            SCOPED_TRACE(std::string(ending.name) + (hadFile ? ", file present" : ", no file"));
            // All ten rounds share one directory, so a file saved by the round before must go
            // first, or the "no file" rounds would find it.
            DeleteFileA(SettingsFile().c_str());
            if (hadFile) {
                WriteFileBytes(SettingsFile(), IntBytes(FILE_VALUES));
            }
            int result = Run([&](HWND dialog) {
                TypeEdits(dialog);
                ending.end(dialog);
            });
            // The result is 1 for saving and cancelling alike, so only the file tells the two
            // apart.
            EXPECT_EQ(result, 1);
            bool exists = false;
            std::vector<unsigned char> bytes = ReadFileBytes(SettingsFile(), &exists);
            std::vector<int> base = hadFile ? FILE_VALUES : DEFAULT_VALUES;
            if (ending.saves) {
                // OK writes the full record, not just the edited fields. From FILE_VALUES, 1980,
                // 3, 4, 2010, 5 becomes 1999, 12, 1, 2024, 1 and the other ten values stay;
                // without a file those ten come from the defaults.
                std::vector<int> edited = base;
                edited[0] = 1999; /* birthYear */
                edited[1] = 12;   /* 13 clamped */
                edited[2] = 1;    /* empty: the minimum */
                edited[3] = 2024;
                edited[4] = 1; /* 0 clamped */
                EXPECT_EQ(bytes, IntBytes(edited));
            } else if (hadFile) {
                EXPECT_EQ(bytes, IntBytes(FILE_VALUES)) << "the file is untouched";
            } else {
                EXPECT_FALSE(exists) << "no file is created";
            }
        }
    }
}

TEST_F(SettingsDialog, StartsFromTheFileAndTypedDigitsArriveOneByOne) {
    WriteFileBytes(SettingsFile(), IntBytes(FILE_VALUES));
    std::wstring shown[5];
    int result = Run([&](HWND dialog) {
        // Same order as the record and as fromFile below, so index i means the same field in all
        // three.
        const int ids[] = {IDC_BIRTH_YEAR, IDC_BIRTH_MONTH, IDC_BIRTH_DAY, IDC_VIEW_YEAR,
                           IDC_VIEW_MONTH};
        for (int i = 0; i < 5; i++) {
            shown[i] = ItemText(dialog, ids[i]);
        }
        // The field is emptied first because TypeInto adds to the text already there, where
        // SetItemText replaces it.
        SetItemText(dialog, IDC_BIRTH_YEAR, L"");
        TypeInto(dialog, IDC_BIRTH_YEAR, L"1999");
        SetItemText(dialog, IDC_VIEW_MONTH, L"");
        // Only the 7 may count: the stored month must be 7 despite the space and the x. Whether
        // the field refuses them or the reading skips them is not checked here.
        TypeInto(dialog, IDC_VIEW_MONTH, L" 7x");
        ClickButton(dialog, IDOK);
    });
    EXPECT_EQ(result, 1);
    const std::wstring fromFile[] = {L"1980", L"3", L"4", L"2010", L"5"};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(fromFile[i], shown[i]) << "control " << i << " does not show the file's value";
    }
    std::vector<int> edited = FILE_VALUES;
    edited[0] = 1999;
    edited[4] = 7;
    EXPECT_EQ(ReadFileBytes(SettingsFile()), IntBytes(edited));
}

TEST_F(SettingsDialog, MonthThirteenInTheFileIsShownAndStoredAsTwelve) {
    std::vector<int> values = FILE_VALUES;
    values[4] = 13;
    WriteFileBytes(SettingsFile(), IntBytes(values));
    std::wstring shown;
    int result = Run([&](HWND dialog) {
        shown = ItemText(dialog, IDC_VIEW_MONTH);
        ClickButton(dialog, IDOK);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(std::wstring(L"13"), shown);
    // OK is pressed without any edit, yet 12 is stored: the limit is applied to the value in
    // memory while the field keeps showing the 13 from the file.
    values[4] = 12;
    EXPECT_EQ(ReadFileBytes(SettingsFile()), IntBytes(values));
}

TEST_F(SettingsDialog, IsCentredOnTheScreen) {
    RECT rect = {};
    Run([&](HWND dialog) {
        GetWindowRect(dialog, &rect);
        ClickButton(dialog, IDCANCEL);
    });
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // Fails if the script never ran, since rect would still be all zero.
    EXPECT_GT(width, 0);
    EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
}

TEST_F(SettingsDialog, CommandsWithoutActionsLeaveTheDialogOpen) {
    bool openAfter = false;
    Run([&](HWND dialog) {
        // SendMessageW returns after the dialog has handled the command, so the next line sees its
        // effect. A dialog that had ended would be hidden or destroyed, and openAfter would be
        // false.
        SendMessageW(dialog, WM_COMMAND, 113, 0);
        openAfter = IsWindowVisible(dialog) != 0;
        ClickButton(dialog, IDCANCEL);
    });
    EXPECT_TRUE(openAfter);
    EXPECT_FALSE(FileExists(SettingsFile()));
}

/* ---- The colour swatch ------------------------------------------------------------------ */

enum { MARK = 0xFF00FF };

/* One letter per pixel: W white, K black, c the face colour, . the untouched marker,
   ? anything else; '-' where the swatch leaves the pixel to the button. */
static std::string SwatchMap(const Capture& capture, unsigned face, bool pressed) {
    std::string map;
    for (int y = 0; y < capture.height; y++) {
        for (int x = 0; x < capture.width; x++) {
            // The pressed picture is shifted by 2 pixels, which leaves two pixels at the top of
            // the right column and two at the left of the bottom row out of the comparison. At 20
            // x 10 these are (19,0), (19,1), (0,9) and (1,9).
            bool uncovered = pressed && ((x == capture.width - 1 && y < 2) ||
                                         (y == capture.height - 1 && x < 2));
            unsigned p = capture.At(x, y);
            // The order of the tests matters: skipped pixels come first whatever their colour, and
            // the face comes before white and black, so a face of either colour would still read
            // as c.
            map += uncovered       ? '-'
                   : p == face     ? 'c'
                   : p == 0xFFFFFF ? 'W'
                   : p == 0        ? 'K'
                   : p == MARK     ? '.'
                                   : '?';
        }
        map += '\n';
    }
    return map;
}

/* What the swatch should look like at w x h: released, a raised face over the whole
   button; held down, the face 2 pixels right and down with black showing above and left. */
static std::string ExpectedSwatch(int w, int h, bool pressed) {
    std::string map;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            char c;
            if (!pressed) {
                // White owns the top row and the left column, black the bottom row and the right
                // column; the top right corner is white and the bottom left black. A 4 x 3 button
                // gives WWWW, WccK, KKKK.
                c = y == 0 || (x == 0 && y < h - 1) ? 'W' : y == h - 1 || x == w - 1 ? 'K' : 'c';
            } else if ((x == w - 1 && y < 2) || (y == h - 1 && x < 2)) {
                c = '-';
            } else {
                // There is no black edge at the right or bottom here, because the shifted face
                // runs off the button. A 5 x 4 button gives KKKK-, KKKK-, KKWWW, --Wcc.
                c = x < 2 || y < 2 ? 'K' : x == 2 || y == 2 ? 'W' : 'c';
            }
            map += c;
        }
        map += '\n';
    }
    return map;
}

struct SwatchCase {
    const char* name;
    bool hasFile;
    int red, green, blue;
    unsigned face; /* 0xRRGGBB */
};

TEST_F(SettingsDialog, SwatchShowsTheBackgroundColourRaisedAndPressed) {
    // The second row stores values outside 0 to 255 and expects only their low byte: 0x1F5 gives
    // F5, -224 gives 20 and 300 gives 2C, hence 0xF5202C. The first row has no file, so its three
    // zeros are not used.
    const SwatchCase cases[] = {
        {"defaults", false, 0, 0, 0, 0xF5F5FF},
        {"low 8 bits of each field", true, 0x1F5, -224, 300, 0xF5202C},
    };
    for (const SwatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(SettingsFile().c_str());
        if (c.hasFile) {
            std::vector<int> values = FILE_VALUES;
            values[12] = c.red;
            values[13] = c.green;
            values[14] = c.blue;
            WriteFileBytes(SettingsFile(), IntBytes(values));
        }
        Capture released, pressed;
        Run([&](HWND dialog) {
            HWND swatch = GetDlgItem(dialog, IDC_BACK_COLOR);
            released = PrintClient(swatch, MARK);
            // BM_SETSTATE changes only the pressed look and sends no click, so the button's action
            // does not start while the picture is taken.
            SendMessageW(swatch, BM_SETSTATE, TRUE, 0);
            pressed = PrintClient(swatch, MARK);
            SendMessageW(swatch, BM_SETSTATE, FALSE, 0);
            ClickButton(dialog, IDCANCEL);
        });
        // Two empty captures would give two empty maps that compare equal, so the size is checked
        // before the maps.
        ASSERT_GT(released.width, 4);
        ASSERT_GT(released.height, 4);
        EXPECT_EQ(SwatchMap(released, c.face, false),
                  ExpectedSwatch(released.width, released.height, false));
        EXPECT_EQ(SwatchMap(pressed, c.face, true),
                  ExpectedSwatch(pressed.width, pressed.height, true));
    }
}

/* ---- Korean labels and the screenshot --------------------------------------------------- */

struct LabelsSeen {
    std::wstring caption;
    std::vector<std::wstring> texts; /* every control's text, in order */
    std::wstring face;
    // Stays -1 when the font or its glyphs could not be queried, which the test can tell from 0,
    // meaning that no glyph is missing.
    int missingGlyphs = -1;
    RECT birthLabel = {}; /* the first label, in dialog client coordinates */
    Capture screenshot;
};

static void LookAtLabels(HWND dialog, LabelsSeen* seen) {
    wchar_t text[256];
    GetWindowTextW(dialog, text, 256);
    seen->caption = text;
    // Walks the child windows in sibling order, which the expected list in the test follows.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        GetWindowTextW(child, text, 256);
        seen->texts.push_back(text);
    }
    HFONT font = (HFONT)SendMessageW(dialog, WM_GETFONT, 0, 0);
    LOGFONTW logFont = {};
    if (font && GetObjectW(font, sizeof(logFont), &logFont)) {
        seen->face = logFont.lfFaceName;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ oldFont = SelectObject(dc, font);
        // The syllables used by the Korean labels, 17 in all. A label with a new syllable should
        // add it here, and glyphs must keep room for the whole string.
        const wchar_t hangul[] = L"생체리듬일년월표시의배경색중지궁합";
        WORD glyphs[32];
        int count = (int)wcslen(hangul);
        if (GetGlyphIndicesW(dc, hangul, count, glyphs, GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR) {
            seen->missingGlyphs = 0;
            for (int i = 0; i < count; i++) {
                seen->missingGlyphs += glyphs[i] == 0xFFFF;
            }
        }
        // The dialog still uses this font, so it is taken out of the DC before the DC is deleted,
        // and it is not deleted itself.
        SelectObject(dc, oldFont);
        DeleteDC(dc);
    }
    RECT label;
    GetWindowRect(GetWindow(dialog, GW_CHILD), &label);
    // A RECT has the layout of two POINTs, so one call with a count of 2 converts both corners
    // from screen to client coordinates.
    MapWindowPoints(nullptr, dialog, (POINT*)&label, 2);
    seen->birthLabel = label;
    seen->screenshot = PrintDialog(dialog);
}

TEST_F(SettingsDialog, KoreanLabelsSurviveAnyCodePageAndAScreenshotIsSaved) {
    LabelsSeen seen;
    Run([&](HWND dialog) {
        LookAtLabels(dialog, &seen);
        ClickButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(std::wstring(L"생체 리듬"), seen.caption) << "caption under code page " << GetACP();
    const wchar_t* expected[] = {L"생일",      L"년",        L"1970",     L"월",   L"7",   L"일",
                                 L"6",         L"표시의 월", L"년",       L"2000", L"월",  L"6",
                                 L"배경의 색", L"-1",        L"궁합(&G)", L"OK",   L"중지"};
    // Must be fatal: the loop below indexes seen.texts by the length of the expected list.
    ASSERT_EQ(seen.texts.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); i++) {
        EXPECT_EQ(std::wstring(expected[i]), seen.texts[i])
            << "control " << i << " under code page " << GetACP();
    }
    EXPECT_EQ(std::wstring(L"돋움"), seen.face) << "face";
    EXPECT_EQ(seen.missingGlyphs, 0) << "the dialog font lacks Hangul glyphs";

    /* Some ink inside the first label: the text was drawn, not left blank. */
    const Capture& shot = seen.screenshot;
    ASSERT_GT(shot.width, 0);
    int ink = 0;
    for (int y = seen.birthLabel.top; y < seen.birthLabel.bottom && y < shot.height; y++) {
        for (int x = seen.birthLabel.left; x < seen.birthLabel.right && x < shot.width; x++) {
            unsigned p = shot.At(x, y);
            // Counts a pixel whose three channels average below 100: 0x404040 sums to 192 and
            // counts, 0x808080 sums to 384 and does not.
            ink += ((p >> 16 & 255) + (p >> 8 & 255) + (p & 255)) < 3 * 100;
        }
    }
    EXPECT_GT(ink, 10) << "the birth date label shows no text";

    std::string folder = ProgramDirectory() + "..\\screenshots\\";
    // The result is ignored because the folder may already exist; a folder that cannot be made
    // shows up when SavePng fails.
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string path = folder + "biodlg-cp" + std::to_string(GetACP()) + ".png";
    EXPECT_EQ(SavePng(shot, path), "");
    printf("screenshot: %s\n", path.c_str());
}

/* ---- Failures --------------------------------------------------------------------------- */

TEST_F(SettingsDialog, DirectoryTooLongWorksOnDefaultsAndSavesNothing) {
    // With the 10 characters of vy_bio.dat even the shortest row makes a path of 260, which leaves
    // no room for the terminator within MAX_PATH.
    for (size_t length : {250u, 255u, 256u, 300u}) {
        SCOPED_TRACE("directory of " + std::to_string(length) + " characters");
        std::string dir = directory.path;
        // Pads up to one short of the length, then adds the backslash: a path of 40 characters
        // gets 209 letters to reach 250. The temporary path must be shorter than the wanted
        // length, as the subtraction is unsigned.
        dir += std::string(length - 1 - dir.size(), 'a');
        dir += "\\";
        ASSERT_EQ(dir.size(), length);
        std::wstring year;
        int result = Run(
            [&](HWND dialog) {
                year = ItemText(dialog, IDC_BIRTH_YEAR);
                SetItemText(dialog, IDC_BIRTH_YEAR, L"1999");
                ClickButton(dialog, IDOK);
            },
            dir.c_str());
        EXPECT_EQ(result, 1);
        EXPECT_EQ(std::wstring(L"1970"), year) << "not the defaults";
        WIN32_FIND_DATAA found;
        // A path cut short inside the run of letters would name a file in the temporary directory
        // itself, so that directory is listed and anything but the two dot entries counts.
        HANDLE search = FindFirstFileA(directory.File("*").c_str(), &found);
        int entries = 0;
        if (search != INVALID_HANDLE_VALUE) {
            do {
                entries += strcmp(found.cFileName, ".") && strcmp(found.cFileName, "..");
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        EXPECT_EQ(entries, 0) << "something was written beside the directory";
    }
}

/* The dialog functions answer an invalid owner with 0 rather than -1: no dialog,
   and nothing saved either way. The -1 case is the run without a display below. */
TEST_F(SettingsDialog, AnInvalidOwnerOpensNoDialogAndSavesNothing) {
    HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    DestroyWindow(gone);
    DriveOutcome outcome;
    // Uses DriveDialog directly because the test needs outcome.found. The script only serves a
    // dialog that opens against expectation: it cancels it so that the call can return.
    int result = (int)DriveDialog([&] { return (INT_PTR)filterOption(gone, directory.Path()); },
                                  [](HWND dialog) { ClickButton(dialog, IDCANCEL); }, &outcome);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(outcome.found) << "a dialog appeared for a destroyed owner";
    EXPECT_FALSE(FileExists(SettingsFile())) << "a dialog that never opened wrote the settings";
}

/* Run without a display (see tests/CMakeLists.txt): no dialog can be made at all. */
TEST(NoDisplay, FilterOptionReturnsOneAndWritesNothing) {
    // Creating a plain window is the test for a display; if it succeeds, this test has nothing to
    // show and is skipped.
    HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    if (probe) {
        DestroyWindow(probe);
        GTEST_SKIP() << "a display is present";
    }
    Plugin plugin;
    ASSERT_NE(plugin.module, nullptr);
    FilterOptionFn filterOption = (FilterOptionFn)plugin.Export(FILTER_OPTION_ORDINAL);
    ASSERT_NE(filterOption, nullptr);
    TempDir directory;
    // The export is called without a driver since no dialog can appear. The directory is valid, so
    // the missing file comes from the dialog not opening and not from a bad path.
    EXPECT_EQ(filterOption(nullptr, directory.Path()), 1);
    EXPECT_FALSE(FileExists(directory.File("vy_bio.dat")));
}
