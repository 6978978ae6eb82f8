/* biohost options and set: the saved settings changed through the module's
   dialog or straight from the command line, and what became of them said in
   words. Both save only through the module's own code. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <iterator>

#include "host.h"
#include "text_out.h"
#include "../settings/settings.h"

/* What identifies one version of the settings file: the module saves by
   moving a new file into place, so a save changes the file's identity and
   write time even when the bytes stay the same. */
struct SettingsFileStamp {
    int exists;
    FILETIME written;
    DWORD volume, indexHigh, indexLow;
};

static SettingsFileStamp StampSettingsFile(const char* directory) {
    SettingsFileStamp stamp = {};
    char path[MAX_PATH + 16];
    SettingsFilePath(directory, path, sizeof(path));
    HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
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

const char* SaveFailure(const char* directory) {
    static char text[640];
    char path[MAX_PATH + 16];
    SettingsFilePath(directory, path, sizeof(path));
    DWORD attributes = GetFileAttributesA(directory);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        snprintf(text, sizeof(text), "the folder is not there (%s)",
                 SystemMessage(attributes == INVALID_FILE_ATTRIBUTES ? GetLastError()
                                                                     : ERROR_DIRECTORY));
        return text;
    }
    attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            return "a folder stands where the settings file would be";
        }
        if (attributes & FILE_ATTRIBUTE_READONLY) {
            return "the settings file is read-only";
        }
        HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        if (file == INVALID_HANDLE_VALUE) {
            snprintf(text, sizeof(text), "the settings file cannot be replaced: %s",
                     SystemMessage(GetLastError()));
            return text;
        }
        CloseHandle(file);
    }
    /* The save writes a new file beside the old one first. */
    char probe[MAX_PATH + 16];
    if (!GetTempFileNameA(directory, "bio", 0, probe)) {
        snprintf(text, sizeof(text), "the folder takes no new file: %s",
                 SystemMessage(GetLastError()));
        return text;
    }
    DeleteFileA(probe);
    return "the save was refused, though the folder takes new files now: another program may "
           "have held the settings file at that moment";
}

void PrintSavedSettings(const char* prefix, const char* directory) {
    char path[MAX_PATH + 16];
    SettingsFilePath(directory, path, sizeof(path));
    LoadSettings(directory);
    const BioSettingsRecord* s = &BioSettings;
    PrintText(TEXT_OUT,
              "%s %s: birth %04d-%02d-%02d, month %04d-%02d, background %d,%d,%d, "
              "compatibility %04d-%02d-%02d and %04d-%02d-%02d\n",
              prefix, ShownPath(path), s->birthYear, s->birthMonth, s->birthDay, s->viewYear,
              s->viewMonth, s->backRed, s->backGreen, s->backBlue, s->maleYear, s->maleMonth,
              s->maleDay, s->femaleYear, s->femaleMonth, s->femaleDay);
}

/* FilterOption reports 1 whatever the user does, and the compatibility dialog
   inside the settings dialog saves on its own. So the settings dialog itself
   is watched: it ends with 1 (and the module saves) on a command from its OK
   button, with 0 on one from its cancel button, whether a click, Enter,
   Escape or the close box sent it. The file's stamp at that moment tells
   what the module's own save did after it. */
enum DialogEnd { DIALOG_NOT_SEEN, DIALOG_CONFIRMED, DIALOG_CANCELLED };

static HWND optionsOwner;
static const char* optionsDirectory;
static HWND settingsDialog;
static WNDPROC settingsDialogProc;
static DialogEnd settingsDialogEnd;
static SettingsFileStamp stampAtEnd;

static LRESULT CALLBACK WatchSettingsDialog(HWND dialog, UINT message, WPARAM wParam,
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
static LRESULT CALLBACK WatchDialogCreation(int code, WPARAM wParam, LPARAM lParam) {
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
static int RunSettingsDialog(FilterOptionFn filterOption, HWND window, const char* directory) {
    char path[MAX_PATH + 16];
    SettingsFilePath(directory, path, sizeof(path));
    optionsOwner = window;
    optionsDirectory = directory;
    settingsDialog = NULL;
    settingsDialogEnd = DIALOG_NOT_SEEN;
    SettingsFileStamp before = StampSettingsFile(directory);
    HHOOK hook = SetWindowsHookExW(WH_CBT, WatchDialogCreation, NULL, GetCurrentThreadId());
    if (hook == NULL) {
        return Fail("cannot watch the settings dialog: %s", SystemMessage(GetLastError()));
    }
    int result = filterOption(window, directory);
    UnhookWindowsHookEx(hook);
    SettingsFileStamp after = StampSettingsFile(directory);
    if (result != 1) {
        return Fail("FilterOption returned %d instead of 1", result);
    }
    switch (settingsDialogEnd) {
    case DIALOG_CONFIRMED:
        if (SameStamp(&stampAtEnd, &after)) {
            return Fail("the settings could not be saved in %s: %s", ShownPath(path),
                        SaveFailure(directory));
        }
        PrintSavedSettings("saved", directory);
        return 0;
    case DIALOG_CANCELLED:
        if (SameStamp(&before, &after)) {
            PrintText(TEXT_OUT, "not changed: the dialog was cancelled; %s is as it was\n",
                      ShownPath(path));
        } else {
            PrintSavedSettings("the settings dialog was cancelled, but the compatibility dialog "
                               "saved",
                               directory);
        }
        return 0;
    default:
        if (SameStamp(&before, &after)) {
            return Fail("the plug-in showed no settings dialog and wrote no settings file");
        }
        PrintSavedSettings("saved", directory);
        return 0;
    }
}

/* Opens the settings dialog on a host window. */
int Options(int argc, char** argv) {
    const char* dll = NULL;
    const char* settingsDir = NULL;
    for (int i = 2; i < argc; i++) {
        const char* name = argv[i];
        static const char* const names[] = {"--dll", "--settings-dir", NULL};
        const char* value = OptionValue(argc, argv, &i, names);
        if (value == NULL) {
            return 2;
        }
        if (!strcmp(name, "--dll")) {
            dll = value;
        } else {
            settingsDir = value;
        }
    }
    HWND window = CreateHostWindow(NULL);
    if (window == NULL) {
        return Fail("options needs a display: no window can be made without one");
    }
    char directory[MAX_PATH + 2];
    int status = 1;
    HMODULE module = NULL;
    if (PrepareSettingsDir(settingsDir, directory, sizeof(directory)) &&
        (module = LoadModule(dll)) != NULL) {
        FilterOptionFn filterOption = (FilterOptionFn)FindExport(module, "FilterOption");
        if (filterOption != NULL) {
            status = RunSettingsDialog(filterOption, window, directory);
        }
        FreeLibrary(module);
    }
    DestroyWindow(window);
    return status;
}

/* Writes --birth, --month and --background into the saved settings. */
int Set(int argc, char** argv) {
    const char* settingsDir = NULL;
    SettingOptions options = {};
    for (int i = 2; i < argc; i++) {
        const char* name = argv[i];
        static const char* const names[] = {"--settings-dir", "--birth", "--month", "--background",
                                            NULL};
        const char* value = OptionValue(argc, argv, &i, names);
        if (value == NULL) {
            return 2;
        }
        if (!strcmp(name, "--settings-dir")) {
            settingsDir = value;
        } else if (!ReadSettingOption(name, value, &options)) {
            return 2;
        }
    }
    if (!HasSettingOptions(&options)) {
        return Fail("set needs --birth, --month or --background"), 2;
    }
    char directory[MAX_PATH + 2];
    if (!PrepareSettingsDir(settingsDir, directory, sizeof(directory))) {
        return 1;
    }
    LoadSettings(directory);
    ApplySettingOptions(&options);
    if (!SaveSettings(directory)) {
        char path[MAX_PATH + 16];
        SettingsFilePath(directory, path, sizeof(path));
        return Fail("the settings could not be saved in %s: %s", ShownPath(path),
                    SaveFailure(directory));
    }
    PrintSavedSettings("saved", directory);
    return 0;
}
