/* biohost render and title: the plug-in's chart into an image file, and the
   title the host lists it under. */
#include <windows.h>

#include <string.h>
#include <wchar.h>

#include <iterator>

#include "commands.h"
#include "setting_options.h"
#include "../image_file.h"
#include "../paths.h"
#include "../plugin.h"
#include "../system_message.h"
#include "../language.h"
#include "../text_out.h"

/* One chart of the settings in the folder into the file out, at the size;
   says why not. A run of many charts names the image in a failure of the
   plug-in, where a single render's message has no need to. */
static int WriteChart(const Plugin* plugin, HWND window, const SettingsDir* dir, const WCHAR* out,
                      int width, int height, int nameInFailure) {
    PackedDib* image = CreateHostImage(width, height);
    if (image == NULL) {
        Complain(Text(IDS_VIEW_NO_MEMORY), width, height);
        return 0;
    }
    int written = 0;
    if (RenderThroughPlugin(plugin, window, image, dir->module,
                            nameInFailure ? ShownPath(out) : NULL)) {
        HRESULT result = WriteImageFile(out, image);
        if (FAILED(result)) {
            Complain(Text(IDS_OUT_NOT_WRITTEN), ShownPath(out), SystemMessage((DWORD)result));
        } else {
            Print(TEXT_OUT, Text(IDS_WROTE_IMAGE), ShownPath(out), width, height);
            written = 1;
        }
    }
    FreeHostImage(image);
    return written;
}

static int RenderWith(const Arguments* arguments, const SettingsDir* dir) {
    Plugin plugin;
    if (!LoadPlugin(arguments->option[OPT_DLL].text, NEEDS_PROC, &plugin)) {
        return EXIT_FAILED;
    }
    const OptionValue* size = &arguments->option[OPT_SIZE];
    int width = size->given ? size->number[0] : DEFAULT_IMAGE_WIDTH;
    int height = size->given ? size->number[1] : DEFAULT_IMAGE_HEIGHT;
    const WCHAR* out = arguments->option[OPT_OUT].text;
    int status = EXIT_FAILED;
    HWND window = CreateHostWindow(HWND_MESSAGE);
    if (window != NULL) {
        status = WriteChart(&plugin, window, dir, out, width, height, 0) ? EXIT_DONE : EXIT_FAILED;
        DestroyWindow(window);
    }
    FreePlugin(&plugin);
    return status;
}

static const WCHAR MONTH_FIELD[] = L"{month}";
static const WCHAR SIZE_FIELD[] = L"{size}";

/* The charts of one run: the months and the sizes. Without --months the one
   month is the one the settings show, whatever they hold. */
struct ChartRun {
    int manyMonths; /* --months given */
    int firstYear, firstMonth, monthCount;
    int sizes[2 * MAX_SIZES];
    int sizeCount;
};

/* The run's month m (from 0). */
static void RunMonth(const ChartRun* run, int m, int* year, int* month) {
    if (m == 0) {
        *year = run->firstYear;
        *month = run->firstMonth;
        return;
    }
    int months = run->firstMonth - 1 + m;
    *year = run->firstYear + months / 12;
    *month = months % 12 + 1;
}

/* --out with {month} as YYYY-MM and {size} as WxH; 0 when it does not fit. */
static int OutputName(const WCHAR* pattern, int year, int month, int width, int height, WCHAR* name,
                      size_t size) {
    size_t used = 0;
    for (const WCHAR* p = pattern; *p != 0;) {
        WCHAR field[32];
        size_t skip = 1;
        if (wcsncmp(p, MONTH_FIELD, std::size(MONTH_FIELD) - 1) == 0) {
            _snwprintf(field, std::size(field), L"%04d-%02d", year, month);
            skip = std::size(MONTH_FIELD) - 1;
        } else if (wcsncmp(p, SIZE_FIELD, std::size(SIZE_FIELD) - 1) == 0) {
            _snwprintf(field, std::size(field), L"%dx%d", width, height);
            skip = std::size(SIZE_FIELD) - 1;
        } else {
            field[0] = *p;
            field[1] = 0;
        }
        field[std::size(field) - 1] = 0;
        size_t length = (size_t)lstrlenW(field);
        if (used + length >= size) {
            return 0;
        }
        memcpy(name + used, field, length * sizeof(WCHAR));
        used += length;
        p += skip;
    }
    name[used] = 0;
    return 1;
}

/* The mistakes of the command line itself (exit status 2): names that
   would repeat, a size listed twice. */
static int CheckRunPattern(const Arguments* arguments, const ChartRun* run) {
    const WCHAR* out = arguments->option[OPT_OUT].text;
    if (run->monthCount > 1 && wcsstr(out, MONTH_FIELD) == NULL) {
        Complain(Text(IDS_OUT_MONTH_FIELD), out, MONTH_FIELD);
        return 0;
    }
    if (run->sizeCount > 1 && wcsstr(out, SIZE_FIELD) == NULL) {
        Complain(Text(IDS_OUT_SIZE_FIELD), out, SIZE_FIELD);
        return 0;
    }
    for (int i = 0; i < run->sizeCount; i++) {
        for (int j = 0; j < i; j++) {
            if (run->sizes[2 * i] == run->sizes[2 * j] &&
                run->sizes[2 * i + 1] == run->sizes[2 * j + 1]) {
                Complain(Text(IDS_SIZE_TWICE), arguments->option[OPT_SIZES].text, run->sizes[2 * i],
                         run->sizes[2 * i + 1]);
                return 0;
            }
        }
    }
    return 1;
}

/* Every file name of the run, checked before the first chart is made, so a
   name that cannot work stops the run before anything is written: an image
   extension, not a folder, in a folder that exists. */
static int CheckRunFiles(const WCHAR* pattern, const ChartRun* run) {
    for (int m = 0; m < run->monthCount; m++) {
        int year, month;
        RunMonth(run, m, &year, &month);
        for (int s = 0; s < run->sizeCount; s++) {
            WCHAR out[PATH_UNITS], folder[PATH_UNITS];
            if (!OutputName(pattern, year, month, run->sizes[2 * s], run->sizes[2 * s + 1], out,
                            std::size(out))) {
                Complain(Text(IDS_OUT_NAME_TOO_LONG), ShownPath(pattern));
                return 0;
            }
            if (!IsImageFileName(out)) {
                Complain(Text(IDS_OUT_NOT_IMAGE), ShownPath(out));
                return 0;
            }
            DWORD attributes = GetFileAttributesW(out);
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                Complain(Text(IDS_OUT_IS_FOLDER), ShownPath(out));
                return 0;
            }
            /* Without its separator, as the user would name it, and as a file
               in the way is found. */
            FolderOf(out, folder, std::size(folder));
            size_t length = (size_t)lstrlenW(folder);
            if (length > 1 && folder[length - 2] != L':') {
                folder[length - 1] = 0;
            }
            attributes = folder[0] != 0 ? GetFileAttributesW(folder) : FILE_ATTRIBUTE_DIRECTORY;
            if (attributes == INVALID_FILE_ATTRIBUTES) {
                Complain(Text(IDS_OUT_NO_FOLDER), ShownPath(out), ShownPath(folder));
                return 0;
            }
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                Complain(Text(IDS_OUT_FOLDER_IS_FILE), ShownPath(out), ShownPath(folder));
                return 0;
            }
        }
    }
    return 1;
}

/* Each month's settings copy, then its charts at each size, through one
   plug-in on one host window; the first failure ends the run. */
static int RenderCharts(const Arguments* arguments, const ChartRun* run, const SettingsDir* dir,
                        const SettingsDir* copy) {
    Plugin plugin;
    if (!LoadPlugin(arguments->option[OPT_DLL].text, NEEDS_PROC, &plugin)) {
        return EXIT_FAILED;
    }
    HWND window = CreateHostWindow(HWND_MESSAGE);
    int ok = window != NULL;
    for (int m = 0; ok && m < run->monthCount; m++) {
        int year, month;
        RunMonth(run, m, &year, &month);
        if (copy != NULL) {
            if (run->manyMonths) {
                BioSettings.viewYear = year;
                BioSettings.viewMonth = month;
            }
            if (!SaveSettings(copy->module)) {
                DWORD error = GetLastError();
                Complain(Text(IDS_COPY_NOT_WRITTEN), ShownPath(copy->path),
                         SaveFailure(copy, error));
                ok = 0;
            }
        }
        for (int s = 0; ok && s < run->sizeCount; s++) {
            int width = run->sizes[2 * s], height = run->sizes[2 * s + 1];
            WCHAR out[PATH_UNITS];
            OutputName(arguments->option[OPT_OUT].text, year, month, width, height, out,
                       std::size(out));
            ok = WriteChart(&plugin, window, copy != NULL ? copy : dir, out, width, height, 1);
        }
    }
    if (window != NULL) {
        DestroyWindow(window);
    }
    FreePlugin(&plugin);
    return ok ? EXIT_DONE : EXIT_FAILED;
}

/* render with --months or --sizes: many charts in one process, which pays
   the plug-in's and the system's start once. */
static int RunRenderCharts(const Arguments* arguments) {
    const OptionValue* months = &arguments->option[OPT_MONTHS];
    const OptionValue* sizes = &arguments->option[OPT_SIZES];
    const OptionValue* size = &arguments->option[OPT_SIZE];
    ChartRun run = {};
    run.manyMonths = months->given;
    run.monthCount = 1;
    if (months->given) {
        run.firstYear = months->number[0];
        run.firstMonth = months->number[1];
        run.monthCount =
            (months->number[2] - run.firstYear) * 12 + months->number[3] - run.firstMonth + 1;
    }
    if (sizes->given) {
        run.sizeCount = SizeListSizes(sizes->text, run.sizes, MAX_SIZES);
    } else {
        run.sizeCount = 1;
        run.sizes[0] = size->given ? size->number[0] : DEFAULT_IMAGE_WIDTH;
        run.sizes[1] = size->given ? size->number[1] : DEFAULT_IMAGE_HEIGHT;
    }
    if (!CheckRunPattern(arguments, &run)) {
        return EXIT_USAGE;
    }
    SettingsDir dir;
    if (!OpenSettingsDir(arguments->option[OPT_SETTINGS_DIR].text, &dir)) {
        return EXIT_FAILED;
    }
    /* The settings (OpenSettingsDir has loaded them) as this run changes
       them; without --months, {month} is the month they show. */
    ApplySettingOptions(arguments);
    if (!months->given) {
        run.firstYear = BioSettings.viewYear;
        run.firstMonth = BioSettings.viewMonth;
    }
    if (!CheckRunFiles(arguments->option[OPT_OUT].text, &run)) {
        return EXIT_FAILED;
    }
    if (!months->given && !HasSettingOptions(arguments)) {
        return RenderCharts(arguments, &run, &dir, NULL);
    }
    SettingsDir copy;
    if (!MakeTemporaryDir(&copy)) {
        return EXIT_FAILED;
    }
    int status = RenderCharts(arguments, &run, &dir, &copy);
    RemoveTemporaryDir(&copy);
    return status;
}

/* The options change this one image, never the saved settings: the module
   gets a temporary copy of the settings with them written in. */
int RunRender(const Arguments* arguments) {
    if (arguments->option[OPT_MONTHS].given || arguments->option[OPT_SIZES].given) {
        return RunRenderCharts(arguments);
    }
    const WCHAR* out = arguments->option[OPT_OUT].text;
    if (!IsImageFileName(out)) {
        Complain(Text(IDS_OUT_NOT_IMAGE), ShownPath(out));
        return EXIT_FAILED;
    }
    DWORD attributes = GetFileAttributesW(out);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        Complain(Text(IDS_OUT_IS_FOLDER), ShownPath(out));
        return EXIT_FAILED;
    }
    SettingsDir dir;
    if (!OpenSettingsDir(arguments->option[OPT_SETTINGS_DIR].text, &dir)) {
        return EXIT_FAILED;
    }
    if (!HasSettingOptions(arguments)) {
        return RenderWith(arguments, &dir);
    }
    SettingsDir copy;
    if (!MakeTemporaryDir(&copy)) {
        return EXIT_FAILED;
    }
    int status = EXIT_FAILED;
    ApplySettingOptions(arguments); /* onto the settings OpenSettingsDir loaded */
    if (!SaveSettings(copy.module)) {
        DWORD error = GetLastError();
        Complain(Text(IDS_COPY_NOT_WRITTEN), ShownPath(copy.path), SaveFailure(&copy, error));
    } else {
        status = RenderWith(arguments, &copy);
    }
    RemoveTemporaryDir(&copy);
    return status;
}

/* Prints the title, which arrives in the ANSI code page. */
int RunTitle(const Arguments* arguments) {
    Plugin plugin;
    if (!LoadPlugin(arguments->option[OPT_DLL].text, NEEDS_TITLE, &plugin)) {
        return EXIT_FAILED;
    }
    char title[256];
    PluginTitle(&plugin, title, (int)sizeof(title));
    WriteCodePage(TEXT_OUT, CP_ACP, title);
    WriteText(TEXT_OUT, L"\n", 1);
    FreePlugin(&plugin);
    return EXIT_DONE;
}
