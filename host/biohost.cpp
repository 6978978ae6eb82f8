/* biohost: plays the host application's part of the plug-in contract, so the
   module can be run and tested without the host. It renders and opens the
   dialogs only through the DLL's exports; the settings file, and the numbers
   of info and compat, come from the module's own code, linked in. */
#include <windows.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "arguments.h"
#include "host.h"
#include "image_file.h"
#include "text_out.h"
#include "../settings/settings.h"

static const char USAGE[] =
    "usage: biohost render --out FILE.bmp|FILE.png [--size WxH] [--settings-dir DIR]\n"
    "                      [--birth YYYY-MM-DD] [--month YYYY-MM] [--background R,G,B]\n"
    "                      [--dll PATH]\n"
    "       biohost title [--dll PATH]\n"
    "       biohost options [--settings-dir DIR] [--dll PATH]\n"
    "       biohost view [--settings-dir DIR] [--size WxH] [--dll PATH]\n"
    "       biohost info [--settings-dir DIR] [--birth YYYY-MM-DD] [--month YYYY-MM] [--json]\n"
    "       biohost compat --man YYYY-MM-DD --woman YYYY-MM-DD [--json]\n"
    "       biohost --version [--dll PATH]\n";

int Fail(const char* format, ...) {
    char message[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    PrintText(TEXT_ERR, "biohost: %s\n", message);
    return 1;
}

/* A decimal integer made only of digits (with an optional minus sign), within
   [low, high]. */
static int ParseBounded(const char* text, size_t length, int low, int high, int* out) {
    size_t i = 0;
    int negative = 0;
    if (length > 0 && text[0] == '-') {
        negative = 1;
        i = 1;
    }
    if (i == length) {
        return 0;
    }
    long long value = 0;
    for (; i < length; i++) {
        if (text[i] < '0' || text[i] > '9') {
            return 0;
        }
        value = value * 10 + (text[i] - '0');
        if (value > 1000000000LL) {
            return 0;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value < low || value > high) {
        return 0;
    }
    *out = (int)value;
    return 1;
}

int ParseFields(const char* text, char separator, int count, const int* low, const int* high,
                int* out) {
    const char* start = text;
    for (int field = 0; field < count; field++) {
        const char* end = strchr(start, separator);
        if (field == count - 1) {
            end = start + strlen(start);
        } else if (end == NULL) {
            return 0;
        }
        if (!ParseBounded(start, (size_t)(end - start), low[field], high[field], &out[field])) {
            return 0;
        }
        start = end + 1;
    }
    return 1;
}

int ParseDate(const char* text, int* date) {
    static const int low[] = {1, 1, 1}, high[] = {3000, 12, 31};
    return ParseFields(text, '-', 3, low, high, date);
}

int ParseMonth(const char* text, int* month) {
    static const int low[] = {1, 1}, high[] = {3000, 12};
    return ParseFields(text, '-', 2, low, high, month);
}

struct RenderOptions {
    const char* out;
    const char* settingsDir;
    const char* dll;
    int width, height;
    int hasBirth, birth[3];
    int hasMonth, month[2];
    int hasBackground, background[3];
};

const char* OptionValue(int argc, char** argv, int* i, const char* const* names) {
    const char* name = argv[*i];
    int known = 0;
    for (const char* const* n = names; *n != NULL && !known; n++) {
        known = !strcmp(name, *n);
    }
    if (!known) {
        Fail("unknown option %s (see biohost --help)", name);
        return NULL;
    }
    if (*i + 1 >= argc) {
        Fail("option %s needs a value", name);
        return NULL;
    }
    return argv[++*i];
}

static int ParseRenderOptions(int argc, char** argv, RenderOptions* options) {
    static const int sizeLow[] = {1, 1}, sizeHigh[] = {20000, 20000};
    static const int colourLow[] = {0, 0, 0}, colourHigh[] = {255, 255, 255};
    static const char* const names[] = {"--out",   "--size",       "--settings-dir", "--birth",
                                        "--month", "--background", "--dll",          NULL};
    for (int i = 2; i < argc; i++) {
        const char* name = argv[i];
        const char* value = OptionValue(argc, argv, &i, names);
        if (value == NULL) {
            return 0;
        }
        int size[2];
        if (!strcmp(name, "--out")) {
            options->out = value;
        } else if (!strcmp(name, "--settings-dir")) {
            options->settingsDir = value;
        } else if (!strcmp(name, "--dll")) {
            options->dll = value;
        } else if (!strcmp(name, "--size")) {
            if (!ParseFields(value, 'x', 2, sizeLow, sizeHigh, size)) {
                return Fail("--size %s: expected WxH with W and H from 1 to 20000", value), 0;
            }
            options->width = size[0];
            options->height = size[1];
        } else if (!strcmp(name, "--birth")) {
            if (!ParseDate(value, options->birth)) {
                return Fail("--birth %s: expected YYYY-MM-DD with year 1 to 3000, month 1 to 12, "
                            "day 1 to 31",
                            value),
                       0;
            }
            options->hasBirth = 1;
        } else if (!strcmp(name, "--month")) {
            if (!ParseMonth(value, options->month)) {
                return Fail("--month %s: expected YYYY-MM with year 1 to 3000, month 1 to 12",
                            value),
                       0;
            }
            options->hasMonth = 1;
        } else { /* --background: OptionValue let no other name through */
            if (!ParseFields(value, ',', 3, colourLow, colourHigh, options->background)) {
                return Fail("--background %s: expected R,G,B with each from 0 to 255", value), 0;
            }
            options->hasBackground = 1;
        }
    }
    if (options->out == NULL) {
        return Fail("render needs --out FILE.bmp or --out FILE.png"), 0;
    }
    return 1;
}

/* The DLL beside biohost.exe unless --dll names another. */
static void DefaultDllPath(char* path, DWORD size) {
    DWORD length = GetModuleFileNameA(NULL, path, size);
    if (length == 0 || length >= size) {
        lstrcpynA(path, "vy_bio.dll", (int)size);
        return;
    }
    char* slash = strrchr(path, '\\');
    char* end = slash ? slash + 1 : path;
    lstrcpynA(end, "vy_bio.dll", (int)(size - (DWORD)(end - path)));
}

HMODULE LoadModule(const char* dll) {
    char defaultPath[MAX_PATH];
    if (dll == NULL) {
        DefaultDllPath(defaultPath, sizeof(defaultPath));
        dll = defaultPath;
    }
    HMODULE module = LoadLibraryA(dll);
    if (module == NULL) {
        Fail("cannot load the plug-in %s (error %lu)", dll, (unsigned long)GetLastError());
    }
    return module;
}

void* FindExport(HMODULE module, const char* name) {
    void* proc = (void*)GetProcAddress(module, name);
    if (proc == NULL) {
        Fail("the plug-in has no export %s", name);
    }
    return proc;
}

static int completionMessages;

static LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        completionMessages++;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

/* The host window. For a render it is message-only (parent HWND_MESSAGE): it
   receives the completion message and lends its DC to the module's text
   rendering without needing a display. A dialog's owner (parent NULL) is a
   hidden top-level window, which needs one. */
static HWND CreateHostWindow(HWND parent) {
    static const char className[] = "biohost";
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = HostWindowProc;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass); /* fails harmlessly when already registered */
    DWORD style = parent == HWND_MESSAGE ? 0 : WS_OVERLAPPEDWINDOW;
    return CreateWindowExA(0, className, "biohost", style, CW_USEDEFAULT, CW_USEDEFAULT, 400, 300,
                           parent, NULL, windowClass.hInstance, NULL);
}

PackedDib* CreateHostImage(int width, int height) {
    long long stride = DibStride(width, 24);
    SIZE_T size = (SIZE_T)(DIB_HEADER_SIZE + stride * height);
    PackedDib* image = (PackedDib*)HeapAlloc(GetProcessHeap(), 0, size);
    if (image == NULL) {
        return NULL;
    }
    DibFillHeader(image, width, height, 24);
    /* Mid grey shows whatever the module leaves untouched. */
    memset((BYTE*)image + DIB_HEADER_SIZE, 128, size - DIB_HEADER_SIZE);
    return image;
}

void FreeHostImage(PackedDib* image) {
    if (image != NULL) {
        HeapFree(GetProcessHeap(), 0, image);
    }
}

/* The module glues "vy_bio.dat" to the directory, so it must end in a separator. */
int PrepareSettingsDir(const char* given, char* directory, size_t size, int* temporary) {
    *temporary = 0;
    if (given != NULL) {
        DWORD attributes = GetFileAttributesA(given);
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return Fail("--settings-dir %s: no such directory", given), 0;
        }
        size_t length = strlen(given);
        int needsSeparator = length == 0 || (given[length - 1] != '\\' && given[length - 1] != '/');
        if (length + needsSeparator > SETTINGS_MAX_DIRECTORY) {
            return Fail("--settings-dir %s: longer than %d characters", given,
                        SETTINGS_MAX_DIRECTORY),
                   0;
        }
        snprintf(directory, size, "%s%s", given, needsSeparator ? "\\" : "");
        return 1;
    }
    char base[MAX_PATH];
    DWORD length = GetTempPathA(sizeof(base), base);
    if (length == 0 || length >= sizeof(base)) {
        return Fail("cannot find the temporary directory"), 0;
    }
    for (int attempt = 0; attempt < 100; attempt++) {
        int n =
            snprintf(directory, size, "%sbiohost-%lu-%lu-%d\\", base,
                     (unsigned long)GetCurrentProcessId(), (unsigned long)GetTickCount(), attempt);
        if (n < 0 || (size_t)n >= size || (size_t)n > SETTINGS_MAX_DIRECTORY) {
            break;
        }
        if (CreateDirectoryA(directory, NULL)) {
            *temporary = 1;
            return 1;
        }
    }
    return Fail("cannot create a temporary settings directory in %s", base), 0;
}

void RemoveTemporaryDir(const char* directory) {
    char path[MAX_PATH + 16];
    snprintf(path, sizeof(path), "%svy_bio.dat", directory);
    DeleteFileA(path);
    RemoveDirectoryA(directory);
}

/* Writes the date and colour options into the directory's settings file. */
static int ApplySettingOptions(const RenderOptions* options, const char* directory) {
    if (!options->hasBirth && !options->hasMonth && !options->hasBackground) {
        return 1;
    }
    LoadSettings(directory);
    if (options->hasBirth) {
        BioSettings.birthYear = options->birth[0];
        BioSettings.birthMonth = options->birth[1];
        BioSettings.birthDay = options->birth[2];
    }
    if (options->hasMonth) {
        BioSettings.viewYear = options->month[0];
        BioSettings.viewMonth = options->month[1];
    }
    if (options->hasBackground) {
        BioSettings.backRed = options->background[0];
        BioSettings.backGreen = options->background[1];
        BioSettings.backBlue = options->background[2];
    }
    if (!SaveSettings(directory)) {
        return Fail("cannot write the settings file in %s", directory), 0;
    }
    return 1;
}

static int RenderWithModule(const RenderOptions* options, const char* directory) {
    HMODULE module = LoadModule(options->dll);
    if (module == NULL) {
        return 1;
    }
    int status = 1;
    HWND window = NULL;
    PackedDib* image = NULL;
    FilterProcFn filterProc = (FilterProcFn)FindExport(module, "FilterProc");
    if (filterProc != NULL) {
        window = CreateHostWindow(HWND_MESSAGE);
        image = CreateHostImage(options->width, options->height);
        if (window == NULL) {
            Fail("cannot create the host window (error %lu)", (unsigned long)GetLastError());
        } else if (image == NULL) {
            Fail("not enough memory for a %dx%d image", options->width, options->height);
        } else {
            completionMessages = 0;
            int result = filterProc(window, image, 0, directory);
            char error[MAX_PATH + 128];
            if (result != 1) {
                Fail("FilterProc returned %d: the image was not drawn", result);
            } else if (completionMessages != 1) {
                Fail("FilterProc sent %d completion messages instead of 1", completionMessages);
            } else if (!WriteImageFile(options->out, image, error, sizeof(error))) {
                Fail("%s", error);
            } else {
                PrintText(TEXT_OUT, "wrote %s (%dx%d)\n", options->out, options->width,
                          options->height);
                status = 0;
            }
        }
    }
    FreeHostImage(image);
    if (window != NULL) {
        DestroyWindow(window);
    }
    FreeLibrary(module);
    return status;
}

static int Render(int argc, char** argv) {
    RenderOptions options = {};
    options.width = 600;
    options.height = 400;
    if (!ParseRenderOptions(argc, argv, &options)) {
        return 2;
    }
    char directory[MAX_PATH + 2];
    int temporary = 0;
    if (!PrepareSettingsDir(options.settingsDir, directory, sizeof(directory), &temporary)) {
        return 1;
    }
    int status = 1;
    if (ApplySettingOptions(&options, directory)) {
        status = RenderWithModule(&options, directory);
    }
    if (temporary) {
        RemoveTemporaryDir(directory);
    }
    return status;
}

/* Prints the title, which arrives in the ANSI code page. */
static int Title(int argc, char** argv) {
    const char* dll = NULL;
    for (int i = 2; i < argc; i++) {
        if (!strcmp(argv[i], "--dll") && i + 1 < argc) {
            dll = argv[++i];
        } else {
            Fail("unknown option %s (see biohost --help)", argv[i]);
            return 2;
        }
    }
    HMODULE module = LoadModule(dll);
    if (module == NULL) {
        return 1;
    }
    int status = 1;
    FilterGetTitleFn getTitle = (FilterGetTitleFn)FindExport(module, "FilterGetTitle");
    if (getTitle != NULL) {
        char title[256] = "";
        int first = 0, second = 0;
        getTitle(0, title, &first, &second);
        title[sizeof(title) - 1] = '\0';
        PrintText(TEXT_OUT, "%s\n", title);
        status = 0;
    }
    FreeLibrary(module);
    return status;
}

/* What identifies one version of the settings file: the module saves by moving a
   new file into place, so a save changes the file's identity and write time. */
struct SettingsFileStamp {
    int exists;
    FILETIME written;
    DWORD volume, indexHigh, indexLow;
};

static SettingsFileStamp StampSettingsFile(const char* directory) {
    SettingsFileStamp stamp = {};
    char path[MAX_PATH + 16];
    snprintf(path, sizeof(path), "%svy_bio.dat", directory);
    HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    BY_HANDLE_FILE_INFORMATION info;
    if (file != INVALID_HANDLE_VALUE) {
        if (GetFileInformationByHandle(file, &info)) {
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

/* Opens the settings dialog on a host window. FilterOption reports 1 whatever the
   user does; the dialog saves only when it is confirmed, so a settings file that
   was written during the call is the confirmation. */
static int Options(int argc, char** argv) {
    const char* dll = NULL;
    const char* settingsDir = NULL;
    for (int i = 2; i < argc; i++) {
        if (!strcmp(argv[i], "--dll") && i + 1 < argc) {
            dll = argv[++i];
        } else if (!strcmp(argv[i], "--settings-dir") && i + 1 < argc) {
            settingsDir = argv[++i];
        } else {
            Fail("unknown option %s (see biohost --help)", argv[i]);
            return 2;
        }
    }
    HWND window = CreateHostWindow(NULL);
    if (window == NULL) {
        return Fail("options needs a display: cannot create the host window (error %lu)",
                    (unsigned long)GetLastError());
    }
    char directory[MAX_PATH + 2];
    int temporary = 0;
    int status = 1;
    HMODULE module = NULL;
    if (PrepareSettingsDir(settingsDir, directory, sizeof(directory), &temporary) &&
        (module = LoadModule(dll)) != NULL) {
        FilterOptionFn filterOption = (FilterOptionFn)FindExport(module, "FilterOption");
        if (filterOption != NULL) {
            SettingsFileStamp before = StampSettingsFile(directory);
            int result = filterOption(window, directory);
            SettingsFileStamp after = StampSettingsFile(directory);
            int saved = after.exists &&
                        (!before.exists || CompareFileTime(&before.written, &after.written) != 0 ||
                         before.volume != after.volume || before.indexHigh != after.indexHigh ||
                         before.indexLow != after.indexLow);
            if (result != 1) {
                Fail("FilterOption returned %d instead of 1", result);
            } else if (saved) {
                LoadSettings(directory);
                PrintText(TEXT_OUT,
                          "confirmed: saved %svy_bio.dat (birth %d-%d-%d, month %d-%d, background "
                          "%d,%d,%d)\n",
                          directory, BioSettings.birthYear, BioSettings.birthMonth,
                          BioSettings.birthDay, BioSettings.viewYear, BioSettings.viewMonth,
                          BioSettings.backRed, BioSettings.backGreen, BioSettings.backBlue);
                status = 0;
            } else {
                PrintText(TEXT_OUT, "not confirmed: the settings file was not written\n");
                status = 0;
            }
        }
        FreeLibrary(module);
    }
    if (temporary) {
        RemoveTemporaryDir(directory);
    }
    DestroyWindow(window);
    return status;
}

int main(int argc, char** argv) {
    InitTextOut();
    if (!ArgumentsFitCodePage()) {
        return 2;
    }
    if (argc < 2 || !strcmp(argv[1], "--help") || !strcmp(argv[1], "-h")) {
        PrintText(argc < 2 ? TEXT_ERR : TEXT_OUT, "%s", USAGE);
        return argc < 2 ? 2 : 0;
    }
    if (!strcmp(argv[1], "render")) {
        return Render(argc, argv);
    }
    if (!strcmp(argv[1], "title")) {
        return Title(argc, argv);
    }
    if (!strcmp(argv[1], "options")) {
        return Options(argc, argv);
    }
    if (!strcmp(argv[1], "view")) {
        return View(argc, argv);
    }
    if (!strcmp(argv[1], "info")) {
        return Info(argc, argv);
    }
    if (!strcmp(argv[1], "compat")) {
        return Compat(argc, argv);
    }
    if (!strcmp(argv[1], "--version")) {
        return Version(argc, argv);
    }
    Fail("unknown command %s (see biohost --help)", argv[1]);
    return 2;
}
