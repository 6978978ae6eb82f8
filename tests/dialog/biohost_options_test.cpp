/* "biohost options" run as its own process, its dialog driven from here. */
#include <gtest/gtest.h>
#include <windows.h>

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
    EXPECT_EQ(confirmed.out.rfind("confirmed: saved ", 0), 0u) << confirmed.out;
    EXPECT_NE(confirmed.out.find("birth 1999-7-6"), std::string::npos) << confirmed.out;
    std::vector<unsigned char> saved = ReadFileBytes(directory.File("vy_bio.dat"));
    EXPECT_TRUE(SameBytes(
        IntBytes({1999, 7, 6, 2000, 6, 12, 1970, 7, 6, 1996, 11, 16, 245, 245, 255}), saved));

    /* Confirmed again without a change: the file is rewritten with the same bytes. */
    ProcessRun unchanged = RunBiohostOptions(
        directory.path, [](HWND dialog) { SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0); },
        &found);
    EXPECT_EQ(unchanged.out.rfind("confirmed: saved ", 0), 0u) << unchanged.out;

    ProcessRun cancelled = RunBiohostOptions(
        directory.path,
        [](HWND dialog) {
            SendMessageW(GetDlgItem(dialog, IDC_BIRTH_YEAR), WM_SETTEXT, 0, (LPARAM)L"2001");
            SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        },
        &found);
    EXPECT_TRUE(found) << cancelled.out;
    EXPECT_EQ(cancelled.exitCode, 0u) << cancelled.out;
    EXPECT_EQ(cancelled.out.rfind("not confirmed", 0), 0u) << cancelled.out;
    EXPECT_TRUE(SameBytes(saved, ReadFileBytes(directory.File("vy_bio.dat"))))
        << "the file changed";
}
