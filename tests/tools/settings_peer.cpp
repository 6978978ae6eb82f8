/* settings_peer ROLE ...: a second program that shares a settings directory
   with a test, as another host would. Roles:
     confirm DIR WRITER COUNT LOG   opens the settings dialog through the DLL COUNT
                                    times; each time logs what it shows, types
                                    the writer's next record, presses OK and logs
                                    what FilterOption left in GetLastError()
     observe DIR STOP LOG           until the event STOP is set: loads the
                                    settings and renders through the DLL, logging
                                    the record and the chart's background colour
     hold DIR ACCESS HELD RELEASE   opens the settings file (ACCESS "read": as a
                                    load does; "write": with write access, readers
                                    let in), sets the event HELD and keeps it open
                                    until the event RELEASE is set (a minute at most)
     hang DIR FUNCTION READY        saves a record with the module's code, and in
                                    its call of FUNCTION (WriteFile,
                                    FlushFileBuffers or MoveFileExA) sets the
                                    event READY and waits to be killed
   Exit status 0 when the role ran, 1 when something it needed failed, 2 on
   bad arguments. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <iterator>
#include <string>

#include "dialog_driver.h"
#include "import_slots.h"
#include "resources/resource.h"
#include "settings/settings.h"
#include "shared_settings.h"
#include "test_support.h"

static int Confirm(const char* directory, int writer, int count, const char* logPath) {
    Plugin plugin;
    OwnerWindow owner;
    FilterOptionFn filterOption =
        plugin.module != nullptr ? (FilterOptionFn)plugin.Export(FILTER_OPTION_ORDINAL) : nullptr;
    FILE* log = fopen(logPath, "w");
    if (filterOption == nullptr || owner.hwnd == nullptr || log == nullptr) {
        fprintf(stderr, "settings_peer: no DLL, no window or no log\n");
        return 1;
    }
    for (int i = 1; i <= count; i++) {
        DialogFields shown = {}, typed = WriterFields(writer, i);
        DWORD error = 0;
        DriveOutcome outcome;
        DriveDialog(
            [&] {
                INT_PTR result = filterOption(owner.hwnd, directory);
                error = GetLastError();
                return result;
            },
            [&](HWND dialog) {
                for (size_t f = 0; f < std::size(DIALOG_FIELD_IDS); f++) {
                    shown.values[f] = _wtoi(ItemText(dialog, DIALOG_FIELD_IDS[f]).c_str());
                    SetItemText(dialog, DIALOG_FIELD_IDS[f],
                                std::to_wstring(typed.values[f]).c_str());
                }
                ClickButton(dialog, IDOK);
            },
            &outcome);
        if (!outcome.found || outcome.leftOpen) {
            fprintf(log, "dialog %d did not run\n", i);
            break;
        }
        fprintf(log, "shown %s\nsaved %d %lu\n", FieldsText(shown).c_str(), i,
                (unsigned long)error);
    }
    fclose(log);
    return 0;
}

static int Observe(const char* directory, const char* stopName, const char* logPath) {
    Plugin plugin;
    HostWindow host;
    FilterProcFn filterProc =
        plugin.module != nullptr ? (FilterProcFn)plugin.Export(FILTER_PROC_ORDINAL) : nullptr;
    HANDLE stop = OpenEventA(SYNCHRONIZE, FALSE, stopName);
    FILE* log = fopen(logPath, "w");
    if (filterProc == nullptr || host.hwnd == nullptr || stop == nullptr || log == nullptr) {
        fprintf(stderr, "settings_peer: no DLL, no window, no event or no log\n");
        return 1;
    }
    while (WaitForSingleObject(stop, 0) == WAIT_TIMEOUT) {
        LoadSettings(directory);
        fprintf(log, "loaded %s\n", RecordText(BioSettings).c_str());
        TestImage image(OBSERVED_WIDTH, OBSERVED_HEIGHT);
        filterProc(host.hwnd, image.dib, 0, directory);
        fprintf(log, "rendered %06x\n", ChartBackground(image));
    }
    CloseHandle(stop);
    fclose(log);
    return 0;
}

static int Hold(const char* directory, const char* access, const char* heldName,
                const char* releaseName) {
    std::string path = std::string(directory) + "vy_bio.dat";
    int write = strcmp(access, "write") == 0;
    HANDLE held = OpenEventA(EVENT_MODIFY_STATE, FALSE, heldName);
    HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, releaseName);
    HANDLE file = CreateFileA(path.c_str(), write ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                              FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held == nullptr || release == nullptr || file == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "settings_peer: cannot open %s or the events (error %lu)\n", path.c_str(),
                (unsigned long)GetLastError());
        return 1;
    }
    SetEvent(held);
    WaitForSingleObject(release, 60000);
    CloseHandle(file);
    CloseHandle(held);
    CloseHandle(release);
    return 0;
}

/* The hang role's stand-ins: each tells the test that the save has come this
   far, the temporary file made, and never returns. */
static HANDLE hangReady;

static void SignalAndWait() {
    SetEvent(hangReady);
    Sleep(INFINITE);
}

static BOOL WINAPI HangInWriteFile(HANDLE, LPCVOID, DWORD, DWORD*, OVERLAPPED*) {
    SignalAndWait();
    return FALSE;
}

static BOOL WINAPI HangInFlushFileBuffers(HANDLE) {
    SignalAndWait();
    return FALSE;
}

static BOOL WINAPI HangInMoveFileEx(LPCSTR, LPCSTR, DWORD) {
    SignalAndWait();
    return FALSE;
}

static int Hang(const char* directory, const char* function, const char* readyName) {
    static const struct {
        const char* name;
        void* replacement;
    } HANGS[] = {
        {"WriteFile", (void*)HangInWriteFile},
        {"FlushFileBuffers", (void*)HangInFlushFileBuffers},
        {"MoveFileExA", (void*)HangInMoveFileEx},
    };
    hangReady = OpenEventA(EVENT_MODIFY_STATE, FALSE, readyName);
    for (const auto& hang : HANGS) {
        if (hangReady != nullptr && strcmp(hang.name, function) == 0) {
            ImportSlot slot(GetModuleHandleA(nullptr), "kernel32.dll", hang.name, hang.replacement);
            if (!slot.Patched()) {
                break;
            }
            BioSettings = KILLED_SAVE_RECORD;
            SaveSettings(directory);
            fprintf(stderr, "settings_peer: the save did not call %s\n", function);
            return 1;
        }
    }
    fprintf(stderr, "settings_peer: cannot hang in %s\n", function);
    return 1;
}

int main(int argc, char** argv) {
    if (argc == 6 && strcmp(argv[1], "confirm") == 0) {
        return Confirm(argv[2], atoi(argv[3]), atoi(argv[4]), argv[5]);
    }
    if (argc == 5 && strcmp(argv[1], "observe") == 0) {
        return Observe(argv[2], argv[3], argv[4]);
    }
    if (argc == 6 && strcmp(argv[1], "hold") == 0) {
        return Hold(argv[2], argv[3], argv[4], argv[5]);
    }
    if (argc == 5 && strcmp(argv[1], "hang") == 0) {
        return Hang(argv[2], argv[3], argv[4]);
    }
    fprintf(stderr, "usage: settings_peer confirm|observe|hold|hang ...\n");
    return 2;
}
