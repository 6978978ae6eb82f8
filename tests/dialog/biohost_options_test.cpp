/* "biohost options" run as its own process, its dialog driven from here. */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "resources/resource.h"
#include "test_support.h"

struct HostRun {
    bool started = false, dialogFound = false, ended = false;
    DWORD exitCode = 0;
    std::string output;
};

/* Starts biohost, waits for its dialog, lets act() press something, and collects
   the output once the program has ended. */
static HostRun RunBiohostOptions(const std::string& settingsDir, void (*act)(HWND dialog)) {
    HostRun run;
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd, writeEnd;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        return run;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::string program = ProgramDirectory() + "biohost.exe";
    /* Without its trailing backslash, which would escape the closing quote. */
    std::string dir = settingsDir.substr(0, settingsDir.size() - 1);
    std::string command = "\"" + program + "\" options --settings-dir \"" + dir + "\"";
    PROCESS_INFORMATION process = {};
    run.started = CreateProcessA(program.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                                 nullptr, &startup, &process) != 0;
    CloseHandle(writeEnd);
    if (!run.started) {
        CloseHandle(readEnd);
        return run;
    }
    /* Polls only bound the wait, so that a broken program cannot hang the run. */
    HWND dialog = nullptr;
    for (int i = 0; i < 3000 && !dialog; i++) {
        HWND candidate = FindWindowW(L"#32770", L"생체 리듬");
        DWORD owner = 0;
        if (candidate && GetWindowThreadProcessId(candidate, &owner) &&
            owner == process.dwProcessId && IsWindowVisible(candidate)) {
            dialog = candidate;
        } else if (WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0) {
            break;
        }
    }
    if (dialog) {
        run.dialogFound = true;
        act(dialog);
    }
    run.ended = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
    if (!run.ended) {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    char buffer[512];
    DWORD got;
    while (ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        run.output.append(buffer, got);
    }
    CloseHandle(readEnd);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

TEST(BiohostOptions, TellsAConfirmedDialogFromACancelledOne) {
    TempDir directory;
    HostRun confirmed = RunBiohostOptions(directory.path, [](HWND dialog) {
        SendMessageW(GetDlgItem(dialog, IDC_BIRTH_YEAR), WM_SETTEXT, 0, (LPARAM)L"1999");
        SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    ASSERT_TRUE(confirmed.started) << "error " << GetLastError();
    EXPECT_TRUE(confirmed.dialogFound) << confirmed.output;
    EXPECT_TRUE(confirmed.ended);
    EXPECT_EQ(confirmed.exitCode, 0u) << confirmed.output;
    EXPECT_EQ(confirmed.output.rfind("confirmed: saved ", 0), 0u) << confirmed.output;
    EXPECT_NE(confirmed.output.find("birth 1999-7-6"), std::string::npos) << confirmed.output;
    std::vector<unsigned char> saved = ReadFileBytes(directory.File("vy_bio.dat"));
    EXPECT_EQ(saved, IntBytes({1999, 7, 6, 2000, 6, 12, 1970, 7, 6, 1996, 11, 16, 245, 245, 255}));

    /* Confirmed again without a change: the file is rewritten with the same bytes. */
    HostRun unchanged = RunBiohostOptions(directory.path, [](HWND dialog) {
        SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(unchanged.output.rfind("confirmed: saved ", 0), 0u) << unchanged.output;

    HostRun cancelled = RunBiohostOptions(directory.path, [](HWND dialog) {
        SendMessageW(GetDlgItem(dialog, IDC_BIRTH_YEAR), WM_SETTEXT, 0, (LPARAM)L"2001");
        SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    });
    EXPECT_TRUE(cancelled.dialogFound) << cancelled.output;
    EXPECT_EQ(cancelled.exitCode, 0u) << cancelled.output;
    EXPECT_EQ(cancelled.output.rfind("not confirmed", 0), 0u) << cancelled.output;
    EXPECT_EQ(ReadFileBytes(directory.File("vy_bio.dat")), saved) << "the file changed";
}
