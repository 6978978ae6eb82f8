/* "biohost options" run as its own process, its dialog driven from here. */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "assertions.h"
#include "biohost_run.h"
#include "test_support.h"

/* Starts biohost, waits for its dialog, lets act() press something, and collects
   the output once the program has ended. */
static BiohostRun RunBiohostOptions(const std::string& settingsDir, void (*act)(HWND dialog),
                                    bool* dialogFound) {
    /* Without its trailing backslash, which would escape the closing quote. */
    std::string dir = settingsDir.substr(0, settingsDir.size() - 1);
    *dialogFound = false;
    BiohostRunOptions options;
    options.utf8 = false;
    options.mergeErrors = true;
    options.timeoutMs = 30000;
    options.whileRunning = [&](const PROCESS_INFORMATION& process) {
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
    };
    return RunBiohost("options --settings-dir \"" + dir + "\"", options);
}

/* Not asked for UTF-8, biohost writes its lines as a Windows console program does. */
static const char LINE_END[] = "\r\n";

/* The line biohost prints for a saved file: what it holds. */
static std::string SavedLine(const std::string& file, const char* birth, const char* woman) {
    return "saved " + ShownPath(file) + ": birth " + birth +
           ", month 2000-06, background 245,245,255, compatibility 1970-07-06 and " + woman +
           LINE_END;
}

TEST(BiohostOptions, TellsAConfirmedDialogFromACancelledOne) {
    TempDir directory;
    bool found = false;
    BiohostRun confirmed = RunBiohostOptions(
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
    EXPECT_EQ(SavedLine(directory.File("vy_bio.dat"), "1999-07-06", "1996-11-16"), confirmed.out);
    std::vector<unsigned char> saved = ReadFileBytes(directory.File("vy_bio.dat"));
    EXPECT_TRUE(SameBytes(
        IntBytes({1999, 7, 6, 2000, 6, 12, 1970, 7, 6, 1996, 11, 16, 245, 245, 255}), saved));

    /* Confirmed again without a change: the file is rewritten with the same bytes. */
    BiohostRun unchanged = RunBiohostOptions(
        directory.path, [](HWND dialog) { SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0); },
        &found);
    EXPECT_TRUE(found) << unchanged.out;
    EXPECT_EQ(unchanged.exitCode, 0u) << unchanged.out;
    EXPECT_EQ(SavedLine(directory.File("vy_bio.dat"), "1999-07-06", "1996-11-16"), unchanged.out);
    EXPECT_TRUE(SameBytes(saved, ReadFileBytes(directory.File("vy_bio.dat"))));

    BiohostRun cancelled = RunBiohostOptions(
        directory.path,
        [](HWND dialog) {
            SendMessageW(GetDlgItem(dialog, IDC_BIRTH_YEAR), WM_SETTEXT, 0, (LPARAM)L"2001");
            SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        },
        &found);
    EXPECT_TRUE(found) << cancelled.out;
    EXPECT_EQ(cancelled.exitCode, 0u) << cancelled.out;
    EXPECT_EQ("not changed: the dialog was cancelled; " + ShownPath(directory.File("vy_bio.dat")) +
                  " is as it was" + LINE_END,
              cancelled.out);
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

/* Held without write sharing until biohost has ended, once the compatibility
   dialog's save has landed (after its window is gone), so that the settings
   dialog's own save is refused. */
static HANDLE held = INVALID_HANDLE_VALUE;
static std::string heldFile;

static void HoldTheFile() {
    for (int i = 0; i < 500 && held == INVALID_HANDLE_VALUE; i++) {
        held = CreateFileA(heldFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (held == INVALID_HANDLE_VALUE) {
            Sleep(10);
        }
    }
}

static void ConfirmYear1999(HWND dialog) {
    SendMessageW(GetDlgItem(dialog, IDC_BIRTH_YEAR), WM_SETTEXT, 0, (LPARAM)L"1999");
    SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
}

/* What biohost says when the two dialogs' saves go differently: the line it
   prints (both streams merged), its exit code and the file it leaves. */
TEST(BiohostOptions, SaysWhatEachDialogSavedOrWhyItCouldNot) {
    const std::vector<int> defaults = {1970, 7,    6,  2000, 6,   12,  1970, 7,
                                       6,    1996, 11, 16,   245, 245, 255};
    std::vector<int> woman2001 = defaults;
    woman2001[9] = 2001;
    const struct {
        const char* name;
        bool folderInTheWay; /* a folder where the file would be: the module's save refuses it */
        bool holdAfterCompatibility;
        void (*act)(HWND dialog);
        DWORD exitCode;
        const char* before; /* the line: this, the settings file's path, after, its end */
        const char* after;
        bool systemTextFollows; /* the system's words for the error end the line */
        std::vector<int> file;  /* empty: no file */
    } cases[] = {
        {"the compatibility dialog saved, the settings dialog was cancelled", false, false,
         [](HWND dialog) {
             SaveThroughTheCompatibilityDialog(dialog, L"2001");
             SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
         },
         0, "the settings dialog was cancelled, but the compatibility dialog saved ",
         ": birth 1970-07-06, month 2000-06, background 245,245,255, compatibility 1970-07-06 "
         "and 2001-11-16",
         false, woman2001},
        {"a confirmed dialog could not save",
         true,
         false,
         ConfirmYear1999,
         1,
         "biohost: the settings could not be saved in ",
         ": a folder stands where the settings file would be",
         false,
         {}},
        {"the compatibility dialog saved, then the settings dialog could not", false, true,
         [](HWND dialog) {
             SaveThroughTheCompatibilityDialog(dialog, nullptr);
             HoldTheFile();
             ConfirmYear1999(dialog);
         },
         1, "biohost: the settings could not be saved in ",
         /* The module's own save error names the holder. */
         ": another program holds the settings file (", true, defaults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir directory;
        std::string file = directory.File("vy_bio.dat");
        if (c.folderInTheWay) {
            ASSERT_TRUE(CreateDirectoryA(file.c_str(), nullptr));
        }
        heldFile = file;
        held = INVALID_HANDLE_VALUE;
        bool found = false;
        BiohostRun run = RunBiohostOptions(directory.path, c.act, &found);
        if (held != INVALID_HANDLE_VALUE) {
            CloseHandle(held);
        } else {
            EXPECT_FALSE(c.holdAfterCompatibility) << "the compatibility dialog saved no file";
        }
        EXPECT_TRUE(found) << run.out;
        EXPECT_EQ(c.exitCode, run.exitCode) << run.out;
        std::string line = c.before + ShownPath(file) + c.after;
        if (c.systemTextFollows) {
            EXPECT_EQ(0u, run.out.rfind(line, 0)) << run.out;
            EXPECT_GT(run.out.size(), line.size() + sizeof(LINE_END)) << "no reason: " << run.out;
            EXPECT_EQ(1, CountLines(run.out)) << run.out;
            EXPECT_EQ(run.out.size() - (sizeof(LINE_END) - 1), run.out.find(LINE_END)) << run.out;
        } else {
            EXPECT_EQ(line + LINE_END, run.out);
        }
        if (c.file.empty()) {
            DWORD attributes = GetFileAttributesA(file.c_str());
            EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES &&
                        (attributes & FILE_ATTRIBUTE_DIRECTORY))
                << "the folder in the way is gone";
            RemoveDirectoryA(file.c_str());
        } else {
            EXPECT_TRUE(SameBytes(IntBytes(c.file), ReadFileBytes(file)));
        }
    }
}
