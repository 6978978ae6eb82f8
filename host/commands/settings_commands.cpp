/* biohost options and set: the saved settings changed through the module's
   dialog or straight from the command line, and what became of them said in
   words. Both save only through the module's own code. */
#include <windows.h>

#include <iterator>

#include "commands.h"
#include "setting_options.h"
#include "../plugin.h"
#include "../system_message.h"
#include "../language.h"
#include "../text_out.h"

/* What identifies one version of the settings file: the module saves by
   moving a new file into place, so a save changes the file's identity and
   write time even when the bytes stay the same. */
struct SettingsFileStamp {
    int exists;
    FILETIME written;
    DWORD volume, indexHigh, indexLow;
};

static SettingsFileStamp StampSettingsFile(const SettingsDir* dir) {
    SettingsFileStamp stamp = {};
    WCHAR path[PATH_UNITS];
    SettingsFilePath(dir, path, std::size(path));
    HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    BY_HANDLE_FILE_INFORMATION info;
    if (file != INVALID_HANDLE_VALUE) {
        if (GetFileInformationByHandle(file, &info) &&
            !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            stamp.exists = 1;
            stamp.written = info.ftLastWriteTime;
            stamp.volume = info.dwVolumeSerialNumber;
            stamp.indexHigh = info.nFileIndexHigh;
            stamp.indexLow = info.nFileIndexLow;
        }
        CloseHandle(file);
    }
    return stamp;
}

static int SameStamp(const SettingsFileStamp* a, const SettingsFileStamp* b) {
    return a->exists == b->exists &&
           (!a->exists ||
            (CompareFileTime(&a->written, &b->written) == 0 && a->volume == b->volume &&
             a->indexHigh == b->indexHigh && a->indexLow == b->indexLow));
}

/* FilterOption reports 1 whatever the user does, and the compatibility dialog
   inside the settings dialog saves on its own. So the settings dialog itself
   is watched: it ends with 1 (and the module saves) on a command from its OK
   button, with 0 on one from its cancel button, whether a click, Enter,
   Escape or the close box sent it. The file's stamp at that moment tells
   what the module's own save did after it. */
enum DialogEnd { DIALOG_NOT_SEEN, DIALOG_CONFIRMED, DIALOG_CANCELLED };

static HWND optionsOwner;
static const SettingsDir* optionsDirectory;
static HWND settingsDialog;
static WNDPROC settingsDialogProc;
static DialogEnd settingsDialogEnd;
static SettingsFileStamp stampAtEnd;

static LRESULT SYSTEM_CALLBACK WatchSettingsDialog(HWND dialog, UINT message, WPARAM wParam,
                                                   LPARAM lParam) {
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        settingsDialogEnd = LOWORD(wParam) == IDOK ? DIALOG_CONFIRMED : DIALOG_CANCELLED;
        stampAtEnd = StampSettingsFile(optionsDirectory);
    }
    return IsWindowUnicode(dialog)
               ? CallWindowProcW(settingsDialogProc, dialog, message, wParam, lParam)
               : CallWindowProcA(settingsDialogProc, dialog, message, wParam, lParam);
}

/* The first dialog owned by the host window is the settings dialog; the
   compatibility dialog and the colour picker belong to it. */
static LRESULT SYSTEM_CALLBACK WatchDialogCreation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && settingsDialog == NULL) {
        HWND window = (HWND)wParam;
        const CBT_CREATEWNDW* create = (const CBT_CREATEWNDW*)lParam;
        WCHAR className[16] = L"";
        GetClassNameW(window, className, (int)std::size(className));
        if (create->lpcs->hwndParent == optionsOwner && !lstrcmpW(className, L"#32770")) {
            settingsDialog = window;
            LONG_PTR watch = (LONG_PTR)WatchSettingsDialog;
            settingsDialogProc =
                (WNDPROC)(IsWindowUnicode(window) ? SetWindowLongPtrW(window, GWLP_WNDPROC, watch)
                                                  : SetWindowLongPtrA(window, GWLP_WNDPROC, watch));
        }
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}

/* Runs FilterOption and says what became of the settings; the exit status. */
static int RunSettingsDialog(FilterOptionFn filterOption, HWND window, const SettingsDir* dir) {
    WCHAR path[PATH_UNITS];
    SettingsFilePath(dir, path, std::size(path));
    optionsOwner = window;
    optionsDirectory = dir;
    settingsDialog = NULL;
    settingsDialogEnd = DIALOG_NOT_SEEN;
    SettingsFileStamp before = StampSettingsFile(dir);
    HHOOK hook = SetWindowsHookExW(WH_CBT, WatchDialogCreation, NULL, GetCurrentThreadId());
    if (hook == NULL) {
        Complain(Text(IDS_CANNOT_WATCH_DIALOG), SystemMessage(GetLastError()));
        return EXIT_FAILED;
    }
    int result = filterOption(window, dir->module);
    /* The module's save is the last thing FilterOption does: its error, if any. */
    DWORD saveError = GetLastError();
    UnhookWindowsHookEx(hook);
    SettingsFileStamp after = StampSettingsFile(dir);
    if (result != 1) {
        Complain(Text(IDS_OPTION_RESULT), result);
        return EXIT_FAILED;
    }
    switch (settingsDialogEnd) {
    case DIALOG_CONFIRMED:
        if (SameStamp(&stampAtEnd, &after)) {
            Complain(Text(IDS_NOT_SAVED), ShownPath(path), SaveFailure(dir, saveError));
            return EXIT_FAILED;
        }
        PrintSavedSettings(Text(IDS_SAVED), dir);
        return EXIT_DONE;
    case DIALOG_CANCELLED:
        if (SameStamp(&before, &after)) {
            Print(TEXT_OUT, Text(IDS_NOT_CHANGED), ShownPath(path));
        } else {
            PrintSavedSettings(Text(IDS_CANCELLED_BUT_SAVED), dir);
        }
        return EXIT_DONE;
    default:
        if (SameStamp(&before, &after)) {
            Complain(L"%ls", Text(IDS_NO_DIALOG));
            return EXIT_FAILED;
        }
        PrintSavedSettings(Text(IDS_SAVED), dir);
        return EXIT_DONE;
    }
}

/* Opens the settings dialog on a host window. */
int RunOptions(const Arguments* arguments) {
    HWND window = CreateHostWindow(NULL);
    if (window == NULL) {
        Complain(L"%ls", Text(IDS_OPTIONS_NO_DISPLAY));
        return EXIT_FAILED;
    }
    int status = EXIT_FAILED;
    SettingsDir dir;
    Plugin plugin;
    if (OpenSettingsDirToWrite(arguments->option[OPT_SETTINGS_DIR].text, &dir) &&
        LoadPlugin(arguments->option[OPT_DLL].text, NEEDS_OPTION, &plugin)) {
        status = RunSettingsDialog(plugin.filterOption, window, &dir);
        FreePlugin(&plugin);
    }
    DestroyWindow(window);
    return status;
}

/* Writes --birth, --month and --background into the saved settings. */
int RunSet(const Arguments* arguments) {
    if (!HasSettingOptions(arguments)) {
        Complain(L"%ls", Text(IDS_SET_NEEDS));
        return EXIT_USAGE;
    }
    SettingsDir dir;
    if (!OpenSettingsDirToWrite(arguments->option[OPT_SETTINGS_DIR].text, &dir)) {
        return EXIT_FAILED;
    }
    LoadSettings(dir.module);
    ApplySettingOptions(arguments);
    if (!SaveSettings(dir.module)) {
        DWORD error = GetLastError();
        WCHAR path[PATH_UNITS];
        SettingsFilePath(&dir, path, std::size(path));
        Complain(Text(IDS_NOT_SAVED), ShownPath(path), SaveFailure(&dir, error));
        return EXIT_FAILED;
    }
    PrintSavedSettings(Text(IDS_SAVED), &dir);
    return EXIT_DONE;
}
