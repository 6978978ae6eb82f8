/* The settings dialog run through the module's code linked into this program, so
   the in-memory record can be watched while the dialog edits it. */
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>
#include <windows.h>

#include <string>
#include <vector>

#include "assertions.h"
#include "dialog_driver.h"
#include "dialogs/dialogs.h"
#include "entry/entry.h"
#include "resources/resource.h"
#include "settings/settings.h"
#include "test_support.h"

struct SettingsRecord : testing::Test {
    TempDir directory;
    OwnerWindow owner;

    void SetUp() override {
        ASSERT_NE(owner.hwnd, nullptr) << "no host window (is there a display?)";
    }
    int Run(const std::function<void(HWND)>& script, const char* dir = nullptr) {
        return RunFilterOption(FilterOption, owner.hwnd, dir ? dir : directory.Path(), script);
    }
};

TEST_F(SettingsRecord, EveryChangeOfAnEditIsReadBackAtOnce) {
    std::vector<int> years;
    int monthWhenCleared = 0, monthAtThirteen = 0;
    std::wstring clearedText, thirteenText;
    int result = Run([&](HWND dialog) {
        SetItemText(dialog, IDC_BIRTH_YEAR, L"");
        years.push_back(BioSettings.birthYear);
        for (const wchar_t* digit : {L"1", L"9", L"9", L"9"}) {
            TypeInto(dialog, IDC_BIRTH_YEAR, digit);
            years.push_back(BioSettings.birthYear);
        }
        SetItemText(dialog, IDC_BIRTH_MONTH, L"");
        monthWhenCleared = BioSettings.birthMonth;
        clearedText = ItemText(dialog, IDC_BIRTH_MONTH);
        TypeInto(dialog, IDC_BIRTH_MONTH, L"13");
        monthAtThirteen = BioSettings.birthMonth;
        thirteenText = ItemText(dialog, IDC_BIRTH_MONTH);
        ClickButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(years, (std::vector<int>{1, 1, 19, 199, 1999}));
    EXPECT_EQ(monthWhenCleared, 1);
    EXPECT_EQ(std::wstring(), clearedText) << "the cleared field";
    EXPECT_EQ(monthAtThirteen, 12);
    EXPECT_EQ(std::wstring(L"13"), thirteenText) << "the field does not show what was typed";
    /* Cancelled: the edits stay in memory, the file is not written. */
    EXPECT_EQ(BioSettings.birthYear, 1999);
    EXPECT_FALSE(FileExists(directory.File("vy_bio.dat")));
}

TEST_F(SettingsRecord, MonthThirteenIsShownAndBecomesTwelveAtTheControlsNotification) {
    std::vector<int> values = {1980, 3, 4, 2010, 13, 12, 1971, 8, 9, 1997, 10, 15, 10, 20, 30};
    WriteFileBytes(directory.File("vy_bio.dat"), IntBytes(values));
    std::wstring shown;
    int stored = 0;
    Run([&](HWND dialog) {
        shown = ItemText(dialog, IDC_VIEW_MONTH);
        /* Setting the text during initialisation is itself a change notification. */
        stored = BioSettings.viewMonth;
        ClickButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(std::wstring(L"13"), shown);
    EXPECT_EQ(stored, 12);
    EXPECT_EQ(ReadFileBytes(directory.File("vy_bio.dat")), IntBytes(values)) << "cancelled";
}

/* The bytes just past the kept copy, which a copy one byte too long would
   overwrite (memcpy passes the checked build's bounds traps): the linker places
   the title buffer there, which no dialog uses. They hold a mark meanwhile. The
   address goes through a volatile so that the compiler cannot see past the array. */
struct PastTheCopy {
    unsigned char* bytes;
    unsigned char saved[8];
    PastTheCopy() {
        volatile uintptr_t address = (uintptr_t)settingsDirectory + sizeof(settingsDirectory);
        bytes = (unsigned char*)address;
        memcpy(saved, bytes, sizeof(saved));
        memset(bytes, 0xA5, sizeof(saved));
    }
    ~PastTheCopy() {
        memcpy(bytes, saved, sizeof(saved));
    }
    std::vector<unsigned char> Now() const {
        return std::vector<unsigned char>(bytes, bytes + sizeof(saved));
    }
};

/* The directory is kept for the nested dialogs whole when it fits the copy and cut
   at its end otherwise, never past it; the settings are saved on OK only into a
   directory that can name the file. */
TEST_F(SettingsRecord, KeepsTheDirectoryAndCutsOneThatDoesNotFit) {
    const size_t copyLength = sizeof(settingsDirectory) - 1;
    const struct {
        const char* name;
        size_t length;
        bool saves;
    } rows[] = {
        {"one short of the longest usable", SETTINGS_MAX_DIRECTORY - 1, true},
        {"the longest usable", SETTINGS_MAX_DIRECTORY, true},
        {"one past the longest usable", SETTINGS_MAX_DIRECTORY + 1, false},
        {"one short of the copy's room", copyLength - 1, false},
        {"the copy's room exactly", copyLength, false},
        {"one past the copy's room", copyLength + 1, false},
        {"two past the copy's room", copyLength + 2, false},
        {"far past the copy's room", 400, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir base;
        std::string dir = DirectoryOfLength(base, row.length);
        ASSERT_EQ(dir.size(), row.length);
        std::vector<unsigned char> mark(8, 0xA5), past;
        {
            PastTheCopy guard;
            ASSERT_EQ((void*)guard.bytes, (void*)titleBuffer)
                << "the linker no longer puts the title buffer after the copy: choose other "
                   "guard bytes";
            Run([](HWND dialog) { ClickButton(dialog, IDOK); }, dir.c_str());
            past = guard.Now();
        }
        EXPECT_TRUE(SameBytes(mark, past)) << "written past the copy";
        ASSERT_LT(strnlen(settingsDirectory, sizeof(settingsDirectory)), sizeof(settingsDirectory))
            << "the copy is not terminated";
        EXPECT_EQ(std::string(settingsDirectory), dir.substr(0, copyLength));
        EXPECT_EQ(FileExists(dir + "vy_bio.dat"), row.saves);
    }
}
