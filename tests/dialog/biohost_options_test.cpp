/* "biohost options" run as its own process, its dialog driven from here. */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "resources/resource.h"
#include "assertions.h"
#include "test_support.h"

/* Starts biohost, waits for its dialog, lets act() press something, and collects
   the output once the program has ended. */
static ProcessRun RunBiohostOptions(const std::string& settingsDir, void (*act)(HWND dialog),
                                    bool* dialogFound) {
    std::string program = ProgramDirectory() + "biohost.exe";
    /* Without its trailing backslash, which would escape the closing quote. */
    std::string dir = settingsDir.substr(0, settingsDir.size() - 1);
    std::string command = "\"" + program + "\" options --settings-dir \"" + dir + "\"";
    *dialogFound = false;
    return RunProgram(
        command, true,
        [&](const PROCESS_INFORMATION& process) {
            /* Polls only bound the wait, so that a broken program cannot hang the run. */
            HWND dialog = nullptr;
            for (int i = 0; i < 3000 && !dialog; i++) {
                HWND candidate = FindWindowW(L"#32770", L"생체 리듬");
                DWORD owner = 0;
                if (candidate && GetWindowThreadProcessId(candidate, &owner) &&
                    owner == process.dwProcessId && IsWindowVisible(candidate) &&
                    GetWindow(candidate, GW_CHILD)) {
                    dialog = candidate;
                } else if (WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0) {
                    break;
                }
            }
            if (dialog) {
                *dialogFound = true;
                act(dialog);
            }
        },
        30000);
}

TEST(BiohostOptions, TellsAConfirmedDialogFromACancelledOne) {
    TempDir directory;
    bool found = false;
    ProcessRun confirmed = RunBiohostOptions(
        directory.path,
        [](HWND dialog) {
            SendMessageW(GetDlgItem(dialog, IDC_BIRTH_YEAR), WM_SETTEXT, 0, (LPARAM)L"1999");
            SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        },
        &found);
    ASSERT_TRUE(confirmed.started) << "error " << GetLastError();
    EXPECT_TRUE(found) << confirmed.out;
    EXPECT_TRUE(confirmed.ended);
    EXPECT_EQ(confirmed.exitCode, 0u) << confirmed.out;
    EXPECT_EQ(confirmed.out.rfind("saved ", 0), 0u) << confirmed.out;
    EXPECT_NE(confirmed.out.find("vy_bio.dat: birth 1999-07-06, month 2000-06"), std::string::npos)
        << confirmed.out;
    std::vector<unsigned char> saved = ReadFileBytes(directory.File("vy_bio.dat"));
    EXPECT_TRUE(SameBytes(
        IntBytes({1999, 7, 6, 2000, 6, 12, 1970, 7, 6, 1996, 11, 16, 245, 245, 255}), saved));

    /* Confirmed again without a change: the file is rewritten with the same bytes. */
    ProcessRun unchanged = RunBiohostOptions(
        directory.path, [](HWND dialog) { SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0); },
        &found);
    EXPECT_EQ(unchanged.out.rfind("saved ", 0), 0u) << unchanged.out;

    ProcessRun cancelled = RunBiohostOptions(
        directory.path,
        [](HWND dialog) {
            SendMessageW(GetDlgItem(dialog, IDC_BIRTH_YEAR), WM_SETTEXT, 0, (LPARAM)L"2001");
            SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        },
        &found);
    EXPECT_TRUE(found) << cancelled.out;
    EXPECT_EQ(cancelled.exitCode, 0u) << cancelled.out;
    EXPECT_EQ(cancelled.out.rfind("not changed: the dialog was cancelled", 0), 0u) << cancelled.out;
    EXPECT_TRUE(SameBytes(saved, ReadFileBytes(directory.File("vy_bio.dat"))))
        << "the file changed";
}

struct DialogSearch {
    DWORD process;
    int control;
    HWND found;
};

static BOOL CALLBACK FindDialogWith(HWND window, LPARAM lParam) {
    DialogSearch* search = (DialogSearch*)lParam;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->process && IsWindowVisible(window) &&
        GetDlgItem(window, search->control) != nullptr) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

/* The visible dialog of the process that has the control, or null after a
   bounded wait. */
static HWND WaitForDialogWith(DWORD processId, int control) {
    DialogSearch search = {processId, control, nullptr};
    for (int i = 0; i < 1000 && !search.found; i++) {
        EnumWindows(FindDialogWith, (LPARAM)&search);
        if (!search.found) {
            Sleep(10);
        }
    }
    return search.found;
}

/* Opens the compatibility dialog from the settings dialog (posted: it runs
   modally inside the command), sets the woman's year when one is given,
   closes it with its close button, which saves, and waits until it is gone. */
static void SaveThroughTheCompatibilityDialog(HWND dialog, const wchar_t* femaleYear) {
    DWORD process = 0;
    GetWindowThreadProcessId(dialog, &process);
    PostMessageW(dialog, WM_COMMAND, IDC_COMPATIBILITY, 0);
    HWND pair = WaitForDialogWith(process, IDC_FEMALE_DAY);
    if (pair == nullptr) {
        return;
    }
    if (femaleYear != nullptr) {
        SendMessageW(GetDlgItem(pair, IDC_FEMALE_YEAR), WM_SETTEXT, 0, (LPARAM)femaleYear);
    }
    SendMessageW(GetDlgItem(pair, IDOK), BM_CLICK, 0, 0);
    for (int i = 0; i < 1000 && IsWindow(pair); i++) {
        Sleep(10);
    }
}

TEST(BiohostOptions, SaysWhatTheCompatibilityDialogSavedUnderACancelledOne) {
    TempDir directory;
    bool found = false;
    ProcessRun run = RunBiohostOptions(
        directory.path,
        [](HWND dialog) {
            SaveThroughTheCompatibilityDialog(dialog, L"2001");
            SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        },
        &found);
    EXPECT_TRUE(found) << run.out;
    EXPECT_EQ(run.exitCode, 0u) << run.out;
    EXPECT_EQ(run.out.rfind("the settings dialog was cancelled, but the compatibility dialog "
                            "saved ",
                            0),
              0u)
        << run.out;
    EXPECT_NE(run.out.find("compatibility 1970-07-06 and 2001-11-16"), std::string::npos)
        << run.out;
    EXPECT_TRUE(
        SameBytes(IntBytes({1970, 7, 6, 2000, 6, 12, 1970, 7, 6, 2001, 11, 16, 245, 245, 255}),
                  ReadFileBytes(directory.File("vy_bio.dat"))));
}

TEST(BiohostOptions, SaysWhyAConfirmedDialogCouldNotSave) {
    TempDir directory;
    /* A folder where the file would be: the module's save refuses to replace it. */
    ASSERT_TRUE(CreateDirectoryA(directory.File("vy_bio.dat").c_str(), nullptr));
    bool found = false;
    ProcessRun run = RunBiohostOptions(
        directory.path,
        [](HWND dialog) {
            SendMessageW(GetDlgItem(dialog, IDC_BIRTH_YEAR), WM_SETTEXT, 0, (LPARAM)L"1999");
            SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        },
        &found);
    RemoveDirectoryA(directory.File("vy_bio.dat").c_str());
    EXPECT_TRUE(found) << run.out;
    EXPECT_EQ(run.exitCode, 1u) << run.out;
    /* Both streams arrive merged: the one line is the error. */
    EXPECT_EQ(run.out.rfind("biohost: the settings could not be saved in ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("a folder stands where the settings file would be"), std::string::npos)
        << run.out;
    EXPECT_EQ(1, (int)std::count(run.out.begin(), run.out.end(), '\n')) << run.out;
}

TEST(BiohostOptions, SaysThatTheFinalSaveFailedAfterTheCompatibilityDialogSaved) {
    TempDir directory;
    static HANDLE held;
    static std::string file;
    file = directory.File("vy_bio.dat");
    held = INVALID_HANDLE_VALUE;
    bool found = false;
    ProcessRun run = RunBiohostOptions(
        directory.path,
        [](HWND dialog) {
            SaveThroughTheCompatibilityDialog(dialog, nullptr);
            /* Held without write sharing until biohost has ended, once the
               compatibility dialog's save has landed (after its window is
               gone): the settings dialog's own save is refused. */
            for (int i = 0; i < 500 && held == INVALID_HANDLE_VALUE; i++) {
                held = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                if (held == INVALID_HANDLE_VALUE) {
                    Sleep(10);
                }
            }
            SendMessageW(GetDlgItem(dialog, IDC_BIRTH_YEAR), WM_SETTEXT, 0, (LPARAM)L"1999");
            SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        },
        &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, held) << "the compatibility dialog saved no file";
    CloseHandle(held);
    EXPECT_TRUE(found) << run.out;
    EXPECT_EQ(run.exitCode, 1u) << run.out;
    EXPECT_EQ(run.out.rfind("biohost: the settings could not be saved in ", 0), 0u) << run.out;
    /* The module's own save error names the holder. */
    EXPECT_NE(run.out.find(": another program holds the settings file ("), std::string::npos)
        << run.out;
    EXPECT_TRUE(
        SameBytes(IntBytes({1970, 7, 6, 2000, 6, 12, 1970, 7, 6, 1996, 11, 16, 245, 245, 255}),
                  ReadFileBytes(file)));
}
