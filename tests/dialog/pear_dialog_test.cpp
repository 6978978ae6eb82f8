/* The compatibility dialog, reached through the settings dialog's button. */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "dialog_driver.h"
#include "dialogs/dialogs.h"
#include "resources/resource.h"
#include "settings/settings.h"
#include "test_support.h"

/* Man 1971-8-9, woman 1997-10-15: physical 66, emotional 17. */
static const std::vector<int> FILE_VALUES = {1980, 3,    4,  2010, 5,  12, 1971, 8,
                                             9,    1997, 10, 15,   10, 20, 30};
enum { MALE_YEAR = 6, FEMALE_DAY = 11 };

static const int DATE_IDS[] = {IDC_MALE_YEAR,   IDC_MALE_MONTH,   IDC_MALE_DAY,
                               IDC_FEMALE_YEAR, IDC_FEMALE_MONTH, IDC_FEMALE_DAY};

/* The default dates, typed: physical 41, emotional 86. */
static const wchar_t* const TYPED_DATES[] = {L"1970", L"7", L"6", L"1996", L"11", L"16"};
static const int TYPED_VALUES[] = {1970, 7, 6, 1996, 11, 16};

static const wchar_t FILE_EMOTIONAL[] = L"感情の相性[  17 ]% \tダメかも・・";
static const wchar_t FILE_PHYSICAL[] = L"身体の相性[  66 ]% \tまあまあ";
static const wchar_t TYPED_EMOTIONAL[] = L"感情の相性[  86 ]% \t気持が通じ合う";
static const wchar_t TYPED_PHYSICAL[] = L"身体の相性[  41 ]% \tまあまあ";

/* A UTF-16 text printed as code points, so that a failure shows what came back. */
static std::string CodePoints(const std::wstring& text) {
    std::string out;
    char one[8];
    for (wchar_t c : text) {
        snprintf(one, sizeof(one), "%04X ", (unsigned)c);
        out += one;
    }
    return out;
}

static std::vector<int> WithTypedDates(std::vector<int> values) {
    for (int i = 0; i < 6; i++) {
        values[MALE_YEAR + i] = TYPED_VALUES[i];
    }
    return values;
}

/* What the script saw in the compatibility dialog. */
struct PearSeen {
    bool opened = false, closed = false;
    std::wstring dates[6];
    std::wstring before[2], loaded[2], typed[2]; /* emotional (114), physical (113) */
    std::vector<unsigned char> fileAfter;        /* while the settings dialog is still open */
};

static void ReadLines(HWND pear, std::wstring* lines) {
    lines[0] = ItemText(pear, IDC_EMOTIONAL_LINE);
    lines[1] = ItemText(pear, IDC_PHYSICAL_LINE);
}

struct PearDialog : testing::Test {
    Plugin plugin;
    TempDir directory;
    OwnerWindow owner;
    FilterOptionFn filterOption = nullptr;

    void SetUp() override {
        ASSERT_NE(plugin.module, nullptr) << "vy_bio.dll not loaded, error " << GetLastError();
        filterOption = (FilterOptionFn)plugin.Export(FILTER_OPTION_ORDINAL);
        ASSERT_NE(filterOption, nullptr) << "no export at ordinal 3";
        ASSERT_NE(owner.hwnd, nullptr) << "no host window (is there a display?)";
    }
    std::string SettingsFile() const {
        return directory.File("vy_bio.dat");
    }
    /* Settings dialog through the DLL; before() runs on it, then the compatibility
       dialog opens from its button and pear() runs on that and must end it; then
       after() runs on the settings dialog and must end it. */
    int Run(const std::function<void(HWND)>& before, const std::function<void(HWND)>& pear,
            const std::function<void(HWND)>& after, PearSeen* seen, const char* dir = nullptr) {
        return RunFilterOption(filterOption, owner.hwnd, dir ? dir : directory.Path(),
                               [&](HWND settings) {
                                   before(settings);
                                   HWND dialog = OpenNestedDialog(settings, IDC_COMPATIBILITY);
                                   seen->opened = dialog != nullptr;
                                   if (dialog) {
                                       for (int i = 0; i < 6; i++) {
                                           seen->dates[i] = ItemText(dialog, DATE_IDS[i]);
                                       }
                                       pear(dialog);
                                       seen->closed = WaitUntilClosed(dialog);
                                       if (!seen->closed) {
                                           PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                                           WaitUntilClosed(dialog);
                                       }
                                   }
                                   /* Answered only once the button's handler has
                                      returned, the save after the dialog included. */
                                   SendMessageW(settings, WM_NULL, 0, 0);
                                   seen->fileAfter = ReadFileBytes(SettingsFile());
                                   after(settings);
                               });
    }
};

static void TypeDates(HWND pear) {
    for (int i = 0; i < 6; i++) {
        SetItemText(pear, DATE_IDS[i], TYPED_DATES[i]);
    }
}

/* Checks the loaded dates, then the typed ones, reading both result lines. */
static void CheckTwice(HWND pear, PearSeen* seen) {
    ReadLines(pear, seen->before);
    ClickButton(pear, IDC_PEAR_CHECK);
    ReadLines(pear, seen->loaded);
    TypeDates(pear);
    ClickButton(pear, IDC_PEAR_CHECK);
    ReadLines(pear, seen->typed);
}

struct PearEnding {
    const char* name;
    void (*end)(HWND pear);
    bool saves;
};

static const PearEnding PEAR_ENDINGS[] = {
    {"close button", [](HWND d) { ClickButton(d, IDOK); }, true},
    {"Enter key", [](HWND d) { PressKey(d, IDC_FEMALE_DAY, VK_RETURN); }, true},
    {"Escape key", [](HWND d) { PressKey(d, IDC_MALE_YEAR, VK_ESCAPE); }, false},
    {"close box", [](HWND d) { PressCloseBox(d); }, false},
};

TEST_F(PearDialog, ChecksLoadedThenTypedDatesAndOnlyTheCloseButtonSaves) {
    for (const PearEnding& ending : PEAR_ENDINGS) {
        SCOPED_TRACE(ending.name);
        WriteFileBytes(SettingsFile(), IntBytes(FILE_VALUES));
        PearSeen seen;
        int result = Run([](HWND) {},
                         [&](HWND pear) {
                             CheckTwice(pear, &seen);
                             ending.end(pear);
                         },
                         [](HWND settings) { ClickButton(settings, IDCANCEL); }, &seen);
        EXPECT_EQ(result, 1);
        ASSERT_TRUE(seen.opened) << "the compatibility dialog did not appear";
        EXPECT_TRUE(seen.closed) << "the compatibility dialog did not end";
        const wchar_t* loadedDates[] = {L"1971", L"8", L"9", L"1997", L"10", L"15"};
        for (int i = 0; i < 6; i++) {
            EXPECT_EQ(CodePoints(seen.dates[i]), CodePoints(loadedDates[i])) << "date field " << i;
        }
        EXPECT_EQ(CodePoints(seen.before[0]), "") << "a result line before the first check";
        EXPECT_EQ(CodePoints(seen.before[1]), "");
        EXPECT_EQ(CodePoints(seen.loaded[0]), CodePoints(FILE_EMOTIONAL));
        EXPECT_EQ(CodePoints(seen.loaded[1]), CodePoints(FILE_PHYSICAL));
        EXPECT_EQ(CodePoints(seen.typed[0]), CodePoints(TYPED_EMOTIONAL));
        EXPECT_EQ(CodePoints(seen.typed[1]), CodePoints(TYPED_PHYSICAL));
        std::vector<int> expected = ending.saves ? WithTypedDates(FILE_VALUES) : FILE_VALUES;
        EXPECT_EQ(seen.fileAfter, IntBytes(expected));
        /* The settings dialog was cancelled afterwards: it saved nothing more. */
        EXPECT_EQ(ReadFileBytes(SettingsFile()), IntBytes(expected));
    }
}

/* An edit made in the settings dialog and not yet saved survives the reload that
   opening the compatibility dialog makes; the two birth dates follow the way the
   compatibility dialog ended. */
TEST_F(PearDialog, SettingsDialogKeepsItsUnsavedEditsOverTheReload) {
    for (const PearEnding& ending : PEAR_ENDINGS) {
        SCOPED_TRACE(ending.name);
        WriteFileBytes(SettingsFile(), IntBytes(FILE_VALUES));
        PearSeen seen;
        std::wstring yearShown;
        int result = Run(
            [](HWND settings) {
                SetItemText(settings, IDC_BIRTH_YEAR, L"1999");
                SetItemText(settings, IDC_VIEW_MONTH, L"9");
            },
            [&](HWND pear) {
                TypeDates(pear);
                ending.end(pear);
            },
            [&](HWND settings) {
                yearShown = ItemText(settings, IDC_BIRTH_YEAR);
                ClickButton(settings, IDOK);
            },
            &seen);
        EXPECT_EQ(result, 1);
        ASSERT_TRUE(seen.opened) << "the compatibility dialog did not appear";
        EXPECT_EQ(CodePoints(yearShown), CodePoints(L"1999"));
        /* The compatibility dialog saves the record as reloaded, with its dates. */
        std::vector<int> saved = ending.saves ? WithTypedDates(FILE_VALUES) : FILE_VALUES;
        EXPECT_EQ(seen.fileAfter, IntBytes(saved));
        /* OK of the settings dialog then saves its own edits with the dates kept. */
        std::vector<int> final = saved;
        final[0] = 1999;
        final[4] = 9;
        EXPECT_EQ(ReadFileBytes(SettingsFile()), IntBytes(final));
    }
}

/* The button's access key, Alt+G, as the keyboard sends it to the focused edit. */
TEST_F(PearDialog, AccessKeyOfTheButtonOpensIt) {
    bool opened = false, closed = false;
    int result = RunFilterOption(filterOption, owner.hwnd, directory.Path(), [&](HWND settings) {
        HWND edit = GetDlgItem(settings, IDC_BIRTH_YEAR);
        PostMessageW(edit, WM_SYSCHAR, L'g', 1 << 29);
        /* Only once it shows with its controls: a key posted to a control not yet made
           is lost, and the dialog would wait for it. */
        HWND pear = WaitForNestedDialog(settings);
        wchar_t caption[64] = L"";
        GetWindowTextW(pear, caption, (int)std::size(caption));
        opened = pear != nullptr && !wcscmp(caption, L"궁합이맟음");
        if (pear) {
            PressKey(pear, IDC_MALE_YEAR, VK_ESCAPE);
            closed = WaitUntilClosed(pear);
        }
        ClickButton(settings, IDCANCEL);
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(opened) << "Alt+G did not open the compatibility dialog";
    EXPECT_TRUE(closed);
    EXPECT_FALSE(FileExists(SettingsFile()));
}

/* ---- Legibility and the screenshot ------------------------------------------------------ */

struct PearLook {
    std::wstring caption;
    std::wstring face;
    int missingGlyphs = -1;
    RECT lines[2] = {}; /* the two result lines, in dialog client coordinates */
    Capture screenshot;
};

static void LookAtPear(HWND pear, PearLook* look) {
    wchar_t text[256];
    GetWindowTextW(pear, text, 256);
    look->caption = text;
    HFONT font = (HFONT)SendMessageW(pear, WM_GETFONT, 0, 0);
    LOGFONTW logFont = {};
    if (font && GetObjectW(font, sizeof(logFont), &logFont)) {
        look->face = logFont.lfFaceName;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ oldFont = SelectObject(dc, font);
        /* Every character of the labels and of the six comments. */
        const wchar_t characters[] = L"궁합이맟음남성의샌일년월여생닫기점검"
                                     L"感情の相性身体気持が通じ合うお互いの努力必要ダメかも・"
                                     L"ムフフ☆まあ体大事だけどね";
        WORD glyphs[128];
        int count = (int)wcslen(characters);
        if (GetGlyphIndicesW(dc, characters, count, glyphs, GGI_MARK_NONEXISTING_GLYPHS) !=
            GDI_ERROR) {
            look->missingGlyphs = 0;
            for (int i = 0; i < count; i++) {
                look->missingGlyphs += glyphs[i] == 0xFFFF;
            }
        }
        SelectObject(dc, oldFont);
        DeleteDC(dc);
    }
    const int ids[] = {IDC_EMOTIONAL_LINE, IDC_PHYSICAL_LINE};
    for (int i = 0; i < 2; i++) {
        GetWindowRect(GetDlgItem(pear, ids[i]), &look->lines[i]);
        MapWindowPoints(nullptr, pear, (POINT*)&look->lines[i], 2);
    }
    look->screenshot = PrintDialog(pear);
}

/* Dark pixels inside a rectangle of the capture. */
static int Ink(const Capture& shot, const RECT& rect) {
    int ink = 0;
    for (int y = rect.top; y < rect.bottom && y < shot.height; y++) {
        for (int x = rect.left; x < rect.right && x < shot.width; x++) {
            unsigned p = shot.At(x, y);
            ink += ((p >> 16 & 255) + (p >> 8 & 255) + (p & 255)) < 3 * 100;
        }
    }
    return ink;
}

TEST_F(PearDialog, LinesAreLegibleUnderAnyCodePageAndAScreenshotIsSaved) {
    PearSeen seen;
    PearLook look;
    Run([](HWND) {},
        [&](HWND pear) {
            CheckTwice(pear, &seen);
            LookAtPear(pear, &look);
            ClickButton(pear, IDOK);
        },
        [](HWND settings) { ClickButton(settings, IDCANCEL); }, &seen);
    ASSERT_TRUE(seen.opened) << "the compatibility dialog did not appear";
    EXPECT_EQ(CodePoints(seen.typed[0]), CodePoints(TYPED_EMOTIONAL)) << "code page " << GetACP();
    EXPECT_EQ(CodePoints(seen.typed[1]), CodePoints(TYPED_PHYSICAL)) << "code page " << GetACP();
    EXPECT_EQ(CodePoints(look.caption), CodePoints(L"궁합이맟음")) << "code page " << GetACP();
    EXPECT_EQ(CodePoints(look.face), CodePoints(L"돋움"));
    EXPECT_EQ(look.missingGlyphs, 0) << "the dialog font lacks glyphs of its labels or comments";

    const Capture& shot = look.screenshot;
    ASSERT_GT(shot.width, 0);
    for (const RECT& line : look.lines) {
        /* Text across the line, not a box or two: ink left and right of its middle. */
        RECT left = line, right = line;
        left.right = right.left = (line.left + line.right) / 2;
        EXPECT_GT(Ink(shot, left), 20) << "no text in the left half of a result line";
        EXPECT_GT(Ink(shot, right), 20) << "no text in the right half of a result line";
    }
    std::string folder = ProgramDirectory() + "..\\screenshots\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string path = folder + "peardlg-cp" + std::to_string(GetACP()) + ".png";
    EXPECT_EQ(SavePng(shot, path), "");
    printf("screenshot: %s\n", path.c_str());
}
