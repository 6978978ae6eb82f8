/* The compatibility dialog run through the module's code linked into this
   program, where the in-memory record can be watched. */
#include <gtest/gtest.h>
#include <windows.h>

#include <iterator>
#include <string>
#include <vector>

#include "assertions.h"
#include "dialog_driver.h"
#include "dialogs/dialogs.h"
#include "resources/resource.h"
#include "settings/settings.h"
#include "test_support.h"

static const std::vector<int> FILE_VALUES = {1980, 3,    4,  2010, 5,  12, 1971, 8,
                                             9,    1997, 10, 15,   10, 20, 30};

/* What the dialog showed when opened on the directory, before the man's year was set
   to 1960 and the dialog ended with its close button. */
struct PearRun {
    bool found = false;
    bool leftOpen = false;
    std::string failure;
    std::wstring shownYear, shownDay;
};

static PearRun RunSettingTheYear(HWND owner, const std::string& dir) {
    PearRun run;
    DriveOutcome outcome;
    DriveDialog(
        [&] {
            RunPearDialog(owner, dir.c_str());
            return (INT_PTR)0;
        },
        [&](HWND pear) {
            run.shownYear = ItemText(pear, IDC_MALE_YEAR);
            run.shownDay = ItemText(pear, IDC_FEMALE_DAY);
            SetItemText(pear, IDC_MALE_YEAR, L"1960");
            ClickButton(pear, IDOK);
        },
        &outcome);
    run.found = outcome.found;
    run.leftOpen = outcome.leftOpen;
    run.failure = outcome.failure;
    return run;
}

struct DirectoryCase {
    const char* name;
    std::string (*directory)(const TempDir& current);
};

/* No directory the settings file can be named in: the dialog shows and edits the
   record in memory, and nothing is read or written, in the current directory
   (which an empty string would name) or anywhere else. */
TEST(PearRecord, WithoutAUsableDirectoryWorksInMemoryAndTouchesNoFile) {
    const DirectoryCase cases[] = {
        {"empty", [](const TempDir&) { return std::string(); }},
        {"too long",
         [](const TempDir& current) {
             return current.path + std::string(SETTINGS_MAX_DIRECTORY, 'a') + "\\";
         }},
    };
    OwnerWindow owner;
    ASSERT_NE(owner.hwnd, nullptr) << "no host window (is there a display?)";
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof(previous), previous);
    for (const DirectoryCase& row : cases) {
        SCOPED_TRACE(row.name);
        TempDir current;
        WriteFileBytes(current.File("vy_bio.dat"), IntBytes(FILE_VALUES));
        ASSERT_TRUE(SetCurrentDirectoryA(current.Path()));
        std::string dir = row.directory(current);
        BioSettings.maleYear = 1950;
        BioSettings.femaleDay = 3;
        PearRun run = RunSettingTheYear(owner.hwnd, dir);
        SetCurrentDirectoryA(previous);
        EXPECT_TRUE(run.found) << run.failure;
        EXPECT_FALSE(run.leftOpen) << run.failure;
        EXPECT_TRUE(run.shownYear == L"1950" && run.shownDay == L"3") << "not the record in memory";
        EXPECT_EQ(BioSettings.maleYear, 1960) << "the edit did not reach the record";
        EXPECT_EQ(ReadFileBytes(current.File("vy_bio.dat")), IntBytes(FILE_VALUES));
        EXPECT_EQ(DirectoryEntries(current.path), std::vector<std::string>{"vy_bio.dat"});
    }
}

/* An alias: clang-format versions lay out a member pointer declarator differently. */
using SettingsField = int BioSettingsRecord::*;

struct FieldCase {
    const char* name;
    int id;
    SettingsField field;
    const wchar_t* text;
    int stored;
};

/* Each edit is read back into its field at once, clamped into its range. */
TEST(PearRecord, EachDateFieldIsReadBackClampedAsItChanges) {
    const FieldCase cases[] = {
        {"man's year above", IDC_MALE_YEAR, &BioSettingsRecord::maleYear, L"3001", 3000},
        {"man's year below", IDC_MALE_YEAR, &BioSettingsRecord::maleYear, L"0", 1},
        {"man's month above", IDC_MALE_MONTH, &BioSettingsRecord::maleMonth, L"13", 12},
        {"man's month empty", IDC_MALE_MONTH, &BioSettingsRecord::maleMonth, L"", 1},
        {"man's day above", IDC_MALE_DAY, &BioSettingsRecord::maleDay, L"32", 31},
        {"man's day in range", IDC_MALE_DAY, &BioSettingsRecord::maleDay, L"31", 31},
        {"woman's year above", IDC_FEMALE_YEAR, &BioSettingsRecord::femaleYear, L"99999", 3000},
        {"woman's year in range", IDC_FEMALE_YEAR, &BioSettingsRecord::femaleYear, L"2999", 2999},
        {"woman's month below", IDC_FEMALE_MONTH, &BioSettingsRecord::femaleMonth, L"-5", 1},
        {"woman's month in range", IDC_FEMALE_MONTH, &BioSettingsRecord::femaleMonth, L"12", 12},
        {"woman's day above", IDC_FEMALE_DAY, &BioSettingsRecord::femaleDay, L"40", 31},
        {"woman's day letters", IDC_FEMALE_DAY, &BioSettingsRecord::femaleDay, L"x", 1},
    };
    OwnerWindow owner;
    ASSERT_NE(owner.hwnd, nullptr) << "no host window (is there a display?)";
    TempDir directory;
    std::vector<int> stored;
    std::vector<int> years;
    DriveOutcome outcome;
    DriveDialog(
        [&] {
            RunPearDialog(owner.hwnd, directory.Path());
            return (INT_PTR)0;
        },
        [&](HWND pear) {
            for (const FieldCase& row : cases) {
                BioSettings.*row.field = -77;
                SetItemText(pear, row.id, row.text);
                stored.push_back(BioSettings.*row.field);
            }
            SetItemText(pear, IDC_MALE_YEAR, L"");
            for (const wchar_t* digit : {L"1", L"9", L"8", L"0"}) {
                TypeInto(pear, IDC_MALE_YEAR, digit);
                years.push_back(BioSettings.maleYear);
            }
            PressKey(pear, IDC_MALE_YEAR, VK_ESCAPE);
        },
        &outcome);
    EXPECT_TRUE(outcome.found) << outcome.failure;
    EXPECT_FALSE(outcome.leftOpen) << outcome.failure;
    ASSERT_EQ(stored.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(stored[i], cases[i].stored);
    }
    EXPECT_EQ(years, (std::vector<int>{1, 19, 198, 1980}));
    EXPECT_FALSE(FileExists(directory.File("vy_bio.dat"))) << "Escape saved the settings";
}

/* Run without a display (see tests/CMakeLists.txt): the dialog call fails with -1. */
TEST(NoDisplay, PearDialogThatCannotBeCreatedSavesNothing) {
    HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    if (probe) {
        DestroyWindow(probe);
        GTEST_SKIP() << "a display is present";
    }
    for (bool hadFile : {true, false}) {
        SCOPED_TRACE(hadFile ? "file present" : "no file");
        TempDir directory;
        if (hadFile) {
            WriteFileBytes(directory.File("vy_bio.dat"), IntBytes(FILE_VALUES));
        }
        BioSettings.maleYear = 1950;
        EXPECT_EQ(OpenPearDialog(nullptr, directory.Path()), 0);
        RunPearDialog(nullptr, directory.Path());
        bool exists = false;
        std::vector<unsigned char> bytes = ReadFileBytes(directory.File("vy_bio.dat"), &exists);
        if (hadFile) {
            EXPECT_EQ(bytes, IntBytes(FILE_VALUES)) << "the file was rewritten";
        } else {
            EXPECT_FALSE(exists) << "a file was created";
        }
    }
}

/* The longest directory that can name a settings file, and one either side: the
   dialog reads the file and OK saves into it up to that length; one character
   more and the record is edited in memory only, the file there left alone. */
TEST(PearRecord, DirectoriesUpToTheLongestUsableLengthLoadAndSave) {
    const struct {
        const char* name;
        size_t length;
        bool usable;
    } rows[] = {
        {"one short of the longest", SETTINGS_MAX_DIRECTORY - 1, true},
        {"the longest", SETTINGS_MAX_DIRECTORY, true},
        {"one too long", SETTINGS_MAX_DIRECTORY + 1, false},
    };
    OwnerWindow owner;
    ASSERT_NE(owner.hwnd, nullptr) << "no host window (is there a display?)";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir base;
        std::string dir = DirectoryOfLength(base, row.length);
        ASSERT_EQ(dir.size(), row.length);
        std::string file = dir + "vy_bio.dat";
        WriteFileBytes(file, IntBytes(FILE_VALUES));
        ASSERT_TRUE(FileExists(file)) << file;
        BioSettings.maleYear = 1950;
        PearRun run = RunSettingTheYear(owner.hwnd, dir);
        EXPECT_TRUE(run.found) << run.failure;
        EXPECT_FALSE(run.leftOpen) << run.failure;
        std::vector<int> saved = FILE_VALUES;
        saved[6] = 1960;
        EXPECT_EQ(Narrow(run.shownYear), row.usable ? "1971" : "1950");
        EXPECT_TRUE(SameBytes(IntBytes(row.usable ? saved : FILE_VALUES), ReadFileBytes(file)));
        EXPECT_EQ(DirectoryEntries(dir), std::vector<std::string>{"vy_bio.dat"});
    }
}
