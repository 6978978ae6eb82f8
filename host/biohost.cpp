/* biohost: plays the host application's part of the plug-in contract, so the
   module can be run and tested without the host. It renders and opens the
   dialogs only through the DLL's exports; the settings file, and the numbers
   of info and compat, come from the module's own code, linked in. */
#include <windows.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <iterator>

#include "arguments.h"
#include "host.h"
#include "image_file.h"
#include "text_out.h"
#include "../settings/settings.h"

// Returns 1 so that a caller can use it directly as an exit status. Functions that report failure
// as 0 write "Fail(...), 0", where the comma operator drops the 1. A message over 1023 characters
// is cut.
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
    // The text need not end at length, so a field can be read in place from a longer string.
    size_t i = 0;
    int negative = 0;
    if (length > 0 && text[0] == '-') {
        negative = 1;
        i = 1;
    }
    // Refuses an empty field and a lone minus sign.
    if (i == length) {
        return 0;
    }
    long long value = 0;
    for (; i < length; i++) {
        if (text[i] < '0' || text[i] > '9') {
            return 0;
        }
        value = value * 10 + (text[i] - '0');
        // Tested after each digit, so value is at most 1000000000 before the next multiplication
        // and cannot overflow, however many digits follow. It also keeps the result within an int.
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

// Splits text into exactly count integers, each within its own low and high: "2024-2-29" with '-'
// gives 2024, 2 and 29. Returns 0 on the first bad field, by which time out may already hold the
// earlier ones.
int ParseFields(const char* text, char separator, int count, const int* low, const int* high,
                int* out) {
    const char* start = text;
    for (int field = 0; field < count; field++) {
        const char* end = strchr(start, separator);
        if (field == count - 1) {
            // The last field runs to the end of the text, so an extra separator lands inside it
            // and is refused as a non-digit: in "1-2-3-4" the third field is "3-4".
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

// 2000 is a leap year, 1900 is not, 2024 is.
static int IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be checked to lie within 1 to 12, since it indexes the table.
static int RealMonthDays(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

const char* const WEEKDAY_NAMES[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Returns 0 for Sunday to 6 for Saturday, the index into WEEKDAY_NAMES. For 2000-01-01: y is 1999,
// m is 10, era is 4, yearOfEra is 399 and dayOfYear is 306, so days is 730425 and (730425 + 3) % 7
// is 6, a Saturday.
int Weekday(int year, int month, int day) {
    /* Days from 0000-03-01 of the proleptic Gregorian calendar, counted with
       March first so that the leap day ends a year; that day was a Wednesday. */
    long long y = (long long)year - (month < 3);
    // March becomes 0 and February 11; January and February belong to the year before, hence the
    // lowered y.
    long long m = month < 3 ? month + 9 : month - 3;
    // Rounds down for negative years too: y = -1 gives era -1 and yearOfEra 399, where plain
    // division would give era 0 and a negative year within it.
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yearOfEra = y - era * 400;
    // (153 * m + 2) / 5 is the number of days before month m: 0 for March, 31 for April, 61 for
    // May.
    long long dayOfYear = (153 * m + 2) / 5 + day - 1;
    // 400 Gregorian years have 146097 days; within them, each fourth year adds a day and each
    // hundredth drops it.
    long long days = era * 146097 + yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    long long weekday = (days + 3) % 7;
    // In C++ the remainder takes the sign of days + 3, so a date before the starting day needs 7
    // added.
    return (int)(weekday < 0 ? weekday + 7 : weekday);
}

// The order of the two tests matters: RealMonthDays may only see a month that ParseFields has
// accepted.
static int ParseDate(const char* text, int* date) {
    static const int low[] = {1, 1, 1}, high[] = {3000, 12, 31};
    return ParseFields(text, '-', 3, low, high, date) && date[2] <= RealMonthDays(date[0], date[1]);
}

static int ParseMonth(const char* text, int* month) {
    static const int low[] = {1, 1}, high[] = {3000, 12};
    return ParseFields(text, '-', 2, low, high, month);
}

// Checks in two passes so that each mistake gets its own message. Once the first pass accepts the
// fields, ParseDate can fail only on a day the month lacks, and date already holds the values for
// the message: "2023-02-30" is told that 2023-02 has 28 days.
int ReadDateOption(const char* name, const char* value, int* date) {
    static const int low[] = {1, 1, 1}, high[] = {3000, 12, 31};
    if (!ParseFields(value, '-', 3, low, high, date)) {
        return Fail("%s %s: expected YYYY-MM-DD with year 1 to 3000, month 1 to 12, day 1 to 31",
                    name, value),
               0;
    }
    if (!ParseDate(value, date)) {
        return Fail("%s %s: there is no such day: %04d-%02d has %d days", name, value, date[0],
                    date[1], RealMonthDays(date[0], date[1])),
               0;
    }
    return 1;
}

int ReadMonthOption(const char* name, const char* value, int* month) {
    if (!ParseMonth(value, month)) {
        return Fail("%s %s: expected YYYY-MM with year 1 to 3000, month 1 to 12", name, value), 0;
    }
    return 1;
}

// The strings must be argv's own pointers, not copies: WideArgument finds the UTF-16 original of a
// path by its address.
struct RenderOptions {
    const char* out;
    const char* settingsDir;
    const char* dll;
    int width, height;
    SettingOptions settings;
};

// Stores the value and sets its has flag, which is also the result. Any name other than --birth
// and --month is read as a colour, so the caller must have checked the name against its list
// first, as OptionValue does.
int ReadSettingOption(const char* name, const char* value, SettingOptions* options) {
    static const int colourLow[] = {0, 0, 0}, colourHigh[] = {255, 255, 255};
    if (!strcmp(name, "--birth")) {
        options->hasBirth = ReadDateOption(name, value, options->birth);
        return options->hasBirth;
    }
    if (!strcmp(name, "--month")) {
        options->hasMonth = ReadMonthOption(name, value, options->month);
        return options->hasMonth;
    }
    options->hasBackground = ParseFields(value, ',', 3, colourLow, colourHigh, options->background);
    if (!options->hasBackground) {
        Fail("%s %s: expected R,G,B with each from 0 to 255", name, value);
    }
    return options->hasBackground;
}

// Moves *i onto the value, so the caller's own i++ then steps to the next option: at i = 2 it
// returns argv[3] and leaves i at 3. The names list must end with NULL. Returns NULL once the
// error has been reported. The value is taken as it stands, even if it begins with a dash.
const char* OptionValue(int argc, char** argv, int* i, const char* const* names) {
    const char* name = argv[*i];
    int known = 0;
    for (const char* const* n = names; *n != NULL && !known; n++) {
        known = !strcmp(name, *n);
    }
    if (!known) {
        Fail("unknown option %s (see biohost help %s)", name, argv[1]);
        return NULL;
    }
    if (*i + 1 >= argc) {
        Fail("option %s needs a value", name);
        return NULL;
    }
    return argv[++*i];
}

// A repeated option replaces its earlier value. Returns 0 after reporting an error, which Render
// turns into exit status 2; fields that no option names keep the defaults Render put there.
static int ParseRenderOptions(int argc, char** argv, RenderOptions* options) {
    static const int sizeLow[] = {1, 1}, sizeHigh[] = {20000, 20000};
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
            // OptionValue has already refused unknown names, so what is left here is a setting
            // option.
            options->height = size[1];
        } else if (!ReadSettingOption(name, value, &options->settings)) {
            return 0;
        }
    }
    if (options->out == NULL) {
        return Fail("render needs --out FILE.bmp or --out FILE.png"), 0;
    }
    return 1;
}

/* The DLL beside biohost.exe unless --dll names another. */
static void DefaultDllPath(WCHAR* path, DWORD size) {
    DWORD length = GetModuleFileNameW(NULL, path, size);
    // A path that does not fit is cut and the returned length equals size. The bare name is then
    // used, which leaves the search to the system's loader.
    if (length == 0 || length >= size) {
        lstrcpynW(path, L"vy_bio.dll", (int)size);
        return;
    }
    WCHAR* slash = wcsrchr(path, L'\\');
    WCHAR* end = slash ? slash + 1 : path;
    // The room left is the buffer less the directory part that stays in front of the name.
    lstrcpynW(end, L"vy_bio.dll", (int)(size - (DWORD)(end - path)));
}

// The caller must release the module with FreeLibrary. A NULL result has already been reported, so
// callers only return their status.
HMODULE LoadModule(const char* dll) {
    WCHAR path[MAX_PATH * 2];
    const WCHAR* name = path;
    if (dll == NULL) {
        DefaultDllPath(path, (DWORD)std::size(path));
    } else {
        name = WideArgument(dll, path, (int)std::size(path));
    }
    HMODULE module = LoadLibraryW(name);
    if (module == NULL) {
        Fail("cannot load the plug-in %s: %s", ShownWidePath(name), SystemMessage(GetLastError()));
    }
    return module;
}

// The pointer is untyped; the caller casts it to the function type that matches the export's
// signature and calling convention.
void* FindExport(HMODULE module, const char* name) {
    void* proc = (void*)GetProcAddress(module, name);
    if (proc == NULL) {
        Fail("the plug-in has no export %s", name);
    }
    return proc;
}

// Shared between HostWindowProc, which raises it, and RenderWithModule, which clears it before the
// call and checks it after.
static int completionMessages;

static LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        // RenderWithModule runs no message loop of its own, so a message still waiting in the
        // queue when FilterProc returns is not counted.
        completionMessages++;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

/* The host window. For a render it is message-only (parent HWND_MESSAGE): it
   receives the completion message and lends its DC to the module's text
   rendering without needing a display. A dialog's owner (parent NULL) is a
   hidden top-level window, which needs one. */
HWND CreateHostWindow(HWND parent) {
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

// Returns a 24-bit image in one block, header first and pixels after, for FreeHostImage to
// release, or NULL when memory runs out. That can happen: at 20000x20000 the rows take 60000 bytes
// each and the pixels 1,200,000,000.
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

// Accepts NULL because RenderWithModule also gets here when the export was missing or the
// allocation failed.
void FreeHostImage(PackedDib* image) {
    if (image != NULL) {
        HeapFree(GetProcessHeap(), 0, image);
    }
}

// Overwrites only the groups that were given, in the settings held in memory. It must run after
// LoadSettings, which would otherwise replace these values, and before SaveSettings.
void ApplySettingOptions(const SettingOptions* options) {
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
}

int HasSettingOptions(const SettingOptions* options) {
    return options->hasBirth || options->hasMonth || options->hasBackground;
}

// Returns the exit status, 0 only when the image file was written. Status starts at 1 and each
// failure passes through the one cleanup at the end, so the window, image and module are released
// on each path.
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
            Fail("cannot create the host window: %s", SystemMessage(GetLastError()));
        } else if (image == NULL) {
            Fail("not enough memory for a %dx%d image", options->width, options->height);
        } else {
            // Cleared right before the call so that only messages from this render count.
            completionMessages = 0;
            int result = filterProc(window, image, 0, directory);
            WCHAR outPath[MAX_PATH * 2];
            const WCHAR* out = WideArgument(options->out, outPath, (int)std::size(outPath));
            char error[MAX_PATH + 640]; /* the reason holds the system's message */
            // The file is written only after the return value and the message count have both
            // passed, so a broken run leaves no new output behind.
            if (result != 1) {
                Fail("FilterProc returned %d: the image was not drawn", result);
            } else if (completionMessages != 1) {
                Fail("FilterProc sent %d completion messages instead of 1", completionMessages);
            } else if (!WriteImageFile(out, image, error, sizeof(error))) {
                Fail("output file %s: %s", ShownWidePath(out), error);
            } else {
                PrintText(TEXT_OUT, "wrote %s (%dx%d)\n", ShownWidePath(out), options->width,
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

/* The options change this one image, never the saved settings: the module
   gets a temporary copy of the settings with them written in. */
static int Render(int argc, char** argv) {
    // Zeroing leaves the paths NULL and the has flags 0, meaning not given; the size defaults to
    // 600x400.
    RenderOptions options = {};
    options.width = 600;
    options.height = 400;
    if (!ParseRenderOptions(argc, argv, &options)) {
        return 2;
    }
    char directory[MAX_PATH + 2];
    if (!PrepareSettingsDir(options.settingsDir, directory, sizeof(directory))) {
        return 1;
    }
    // Without setting options there is nothing to change, so the module reads the settings
    // directory directly and no copy is made.
    if (!HasSettingOptions(&options.settings)) {
        return RenderWithModule(&options, directory);
    }
    char copy[MAX_PATH + 2];
    if (!MakeTemporaryDir(copy, sizeof(copy))) {
        return 1;
    }
    int status = 1;
    // The order builds the copy: load the saved settings, put the options over them, then write
    // the result to the temporary directory that the module is given.
    LoadSettings(directory);
    ApplySettingOptions(&options.settings);
    if (!SaveSettings(copy)) {
        Fail("cannot write the settings copy in %s: %s", ShownPath(copy), SaveFailure(copy));
    } else {
        status = RenderWithModule(&options, copy);
    }
    // Reached after a failed save as well as after a render, so the temporary directory is removed
    // either way.
    RemoveTemporaryDir(copy);
    return status;
}

/* Prints the title, which arrives in the ANSI code page. */
static int Title(int argc, char** argv) {
    const char* dll = NULL;
    for (int i = 2; i < argc; i++) {
        if (!strcmp(argv[i], "--dll") && i + 1 < argc) {
            dll = argv[++i];
        } else {
            Fail("unknown option %s (see biohost help %s)", argv[i], argv[1]);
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
        // Starts empty, so an export that writes nothing gives a blank line; the last byte is set
        // to null after the call so that printing stops within the buffer.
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

int main(int argc, char** argv) {
    // Comes first because ReadArguments may already have to print an error.
    InitTextOut();
    // Replaces argc and argv, so code below must use these and not earlier copies, or path options
    // lose their UTF-16 originals.
    if (!ReadArguments(&argc, &argv)) {
        return 2;
    }
    if (argc < 2) {
        PrintUsage();
        return 2;
    }
    if (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h")) {
        return Help(NULL);
    }
    // Tested before the commands, so that a help request among a command's options shows its help
    // instead of being refused as an unknown option.
    if (AsksForHelp(argc, argv)) {
        return Help(argv[1]);
    }
    if (!strcmp(argv[1], "help")) {
        return Help(argc > 2 ? argv[2] : NULL);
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
    if (!strcmp(argv[1], "set")) {
        return Set(argc, argv);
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
    // Usage errors end with 2, while a command that was understood but failed ends with 1, as in
    // Render and Title.
    Fail("unknown command %s (see biohost help)", argv[1]);
    return 2;
}
