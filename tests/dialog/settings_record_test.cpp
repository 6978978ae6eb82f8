/* The settings dialog run through the module's code linked into this program, so
   the in-memory record can be watched while the dialog edits it. */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "dialog_driver.h"
#include "dialogs/dialogs.h"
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

TEST_F(SettingsRecord, KeepsTheDirectoryAndCutsOneThatDoesNotFit) {
    Run([](HWND dialog) { ClickButton(dialog, IDCANCEL); });
    EXPECT_STREQ(settingsDirectory, directory.Path());

    std::string tooLong = directory.path + std::string(400, 'b') + "\\";
    Run([](HWND dialog) { ClickButton(dialog, IDCANCEL); }, tooLong.c_str());
    EXPECT_EQ(std::string(settingsDirectory), tooLong.substr(0, 255));
    EXPECT_GT(strlen(settingsDirectory), (size_t)SETTINGS_MAX_DIRECTORY)
        << "the cut copy must stay unusable as a settings directory";
}
