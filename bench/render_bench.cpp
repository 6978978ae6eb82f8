/* Times renders through the DLL as a host makes them, beside the cost of
   touching the same pixels once, and the module's stages called directly.
   Not part of the tests; README.md names the command that runs it.

   render_bench [--baseline DLL] [--reps N] [--sizes WxH,WxH,...] [--no-first]
                [--compare]
   render_bench --stream-threshold [--reps N] [--sizes WxH,...]

   --stream-threshold renders each size with the module's code linked into
   this program, its rows streamed and written with ordinary stores in turn,
   then reads the image once as a host would next, to place the size from
   which streaming pays.

   render_bench --picker (on a display) times the colour picker instead: one
   full paint of its surfaces and one step of a drag on the wheel.

   --baseline loads a second build of the plug-in into the same process and
   times it beside the DLL next to this program. --compare renders a set of
   sizes and settings with both and reports the first differing byte; both
   render in this process, so on one system (glyph pixels follow the FreeType
   version, and renders of another system may differ in title letters). */
#define PSAPI_VERSION 2
#include <windows.h>
#include <psapi.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chart/bands.h"
#include "entry/entry.h"
#include "picker/picker.h"
#include "resources/resource.h"
#include "chart/chart.h"
#include "settings/settings.h"
#include "text/text.h"
#include "resources/plugin_contract.h"

// Leaves every message to the system's default handling; the window exists because the renders and
// the font code take a window handle.
static LRESULT CALLBACK Ignore(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Milliseconds per tick of the performance counter. main sets it before it enters any mode; while
// it is zero, NowMs returns 0. A counter of 10,000,000 ticks a second gives 0.0001.
static double frequencyMs;

static double NowMs() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (double)now.QuadPart * frequencyMs;
}

// HWND_MESSAGE as the parent makes a message-only window: a valid handle for GetDC and the renders
// that never appears on screen.
static HWND MakeWindow() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = Ignore;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = "render_bench";
    RegisterClassA(&windowClass);
    return CreateWindowExA(0, "render_bench", "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL,
                           windowClass.hInstance, NULL);
}

// One allocation holds the header and, DIB_HEADER_SIZE bytes further on, the pixels, which is the
// packed layout a render takes. The object owns the block, so pass it by reference: a copy would
// free the same block a second time. header stays NULL when the allocation fails, and Pixels()
// must not be used then.
struct Image {
    BITMAPINFOHEADER* header = NULL;
    size_t stride = 0, pixelBytes = 0;
    Image(int width, int height) {
        stride = (size_t)DibStride(width, 24);
        // A negative height marks a top-down DIB, so its absolute value counts the rows. At
        // 600x400 a row is 1800 bytes and the pixels take 720,000.
        pixelBytes = stride * (size_t)(height < 0 ? -height : height);
        header = (BITMAPINFOHEADER*)calloc(1, DIB_HEADER_SIZE + pixelBytes);
        if (header == NULL) {
            return;
        }
        DibFillHeader((PackedDib*)header, width, height, 24);
        // Writing every byte makes the system commit the pages here, so their page faults do not
        // fall into the first timed render or into ChildPeak's figure for it.
        memset(Pixels(), 128, pixelBytes);
    }
    ~Image() {
        free(header);
    }
    unsigned char* Pixels() const {
        return (unsigned char*)header + DIB_HEADER_SIZE;
    }
};

// All zeros stand for no samples, which is what Summarise returns for an empty vector, for example
// the baseline's times when there is no baseline.
struct Spread {
    double median = 0, low = 0, high = 0, min = 0;
};

/* Median, the 10th and 90th percentiles, and the minimum. */
static Spread Summarise(std::vector<double> samples) {
    Spread s;
    if (samples.empty()) {
        return s;
    }
    // The vector came by value, so sorting it leaves the caller's samples in the order they were
    // taken.
    std::sort(samples.begin(), samples.end());
    size_t n = samples.size();
    // An even count averages the two middle samples: 300 samples use indexes 149 and 150, while 9
    // use index 4 alone.
    s.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    // With fewer than ten samples n / 10 is 0, so the range printed as p10-p90 is the full range.
    // With 300 samples it runs from index 30 to index 269.
    s.low = samples[n / 10];
    s.high = samples[n - 1 - n / 10];
    s.min = samples[0];
    return s;
}

static std::string Dir() {
    char directory[MAX_PATH];
    GetTempPathA(sizeof(directory), directory);
    // GetTempPathA ends its result with a backslash, so the name is appended directly. The path
    // returned ends with one too, since file names are appended to it.
    std::string path = std::string(directory) + "render_bench_settings\\";
    CreateDirectoryA(path.c_str(), NULL); /* stays empty: the defaults apply */
    return path;
}

static FilterProcFn LoadPlugin(const char* path, HMODULE* module) {
    *module = LoadLibraryA(path);
    // *module is set even when NULL is returned: it is NULL if the library did not load and a live
    // handle if only the export was not found. The caller holds the reference; the child modes
    // leave it to the end of the process.
    return *module ? (FilterProcFn)(void*)GetProcAddress(*module, "FilterProc") : NULL;
}

static std::string ProgramDir() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, path, sizeof(path));
    std::string full(path, length);
    // Keeps the trailing backslash so a file name can be appended: C:\b\x.exe gives C:\b\. Without
    // any backslash find_last_of returns npos, npos + 1 wraps to 0, and the result is empty.
    return full.substr(0, full.find_last_of('\\') + 1);
}

/* Two builds with the same file name would be one module to the loader, so
   the baseline is loaded from a copy with a name of its own. */
static std::string BaselineCopy(const char* path) {
    char directory[MAX_PATH];
    GetTempPathA(sizeof(directory), directory);
    std::string copy = std::string(directory) + "render_bench_baseline.dll";
    // FALSE lets the copy overwrite one left by an earlier run. An empty result tells main that
    // the copy failed. The child processes load the baseline from this same copy.
    if (!CopyFileA(path, copy.c_str(), FALSE)) {
        return "";
    }
    return copy;
}

static int AutoReps(int width, int height) {
    double pixels = (double)width * height;
    // Aims at about 40 million pixels per size, held between 9 and 300 renders: 600x400 gives 166,
    // 1920x1080 gives 19, and 8000x6000 gives 0, raised to 9. A negative height makes the quotient
    // negative, which also ends at 9. The product is taken in double, so large sizes do not
    // overflow an int.
    int reps = (int)(4e7 / pixels);
    return reps < 9 ? 9 : reps > 300 ? 300 : reps;
}

/* Settings load, chart area, font catalogue and the five labels, called in
   the module's own code linked into this program. */
static void StageTimes(HWND window, const Image& image, int width, int height, int reps,
                       double out[5]) {
    // Samples for out[0] to out[3], in the order settings, chart, catalogue, labels. out[4]
    // carries a count, not a time.
    std::vector<double> samples[4];
    std::string directory = Dir();
    PackedDib* dib = (PackedDib*)image.header;
    // Holds the counter's starting value until the first repetition has drawn its chart, then the
    // difference. Later repetitions add to the global counter but not to this figure, so it
    // describes a single render.
    long long fallbacks = curveSineFallbacks;
    for (int r = 0; r < reps; r++) {
        double t0 = NowMs();
        LoadSettings(directory.c_str());
        double t1 = NowMs();
        int b = height / 10;
        // Set after LoadSettings, so the stage uses a height that follows from this image and not
        // one from the settings. A height of 400 gives b = 40 and the chart call the arguments 80
        // and 320, the numbers ChildFirstStages writes out.
        BioSettings.bandHeight = b;
        DrawChartArea(dib, 2 * b, height - 2 * b);
        double t2 = NowMs();
        if (r == 0) {
            fallbacks = curveSineFallbacks - fallbacks;
        }
        BuildFontCatalogue(window);
        double t3 = NowMs();
        BandTexts texts;
        BuildBandTexts(&texts);
        /* As the bands draw them: one set, one surface. */
        LabelRequest labels[BAND_LABELS];
        BandLabels(&texts, width, b, labels);
        // The order matters: the catalogue is built before the set begins, the labels are drawn by
        // their index in the set, and the set ends before the catalogue is freed. DrawBands keeps
        // the same order.
        BeginLabels(window, dib, labels, BAND_LABELS);
        for (int k = 0; k < BAND_LABELS; k++) {
            DrawLabelOfSet(window, dib, k);
        }
        EndLabels();
        double t4 = NowMs();
        FreeFontCatalogue();
        double t5 = NowMs();
        samples[0].push_back(t1 - t0);
        samples[1].push_back(t2 - t1);
        // Building and freeing the catalogue are timed on either side of the labels and added into
        // one figure.
        samples[2].push_back(t3 - t2 + t5 - t4);
        samples[3].push_back(t4 - t3);
    }
    for (int i = 0; i < 4; i++) {
        out[i] = Summarise(samples[i]).median;
    }

    out[4] = (double)fallbacks;
}

// Prints one row per size. repsAsked of 0 or less leaves the count to AutoReps, and a NULL
// baseline leaves a dash in its two columns.
static void RunTable(HWND window, FilterProcFn current, FilterProcFn baseline,
                     const std::vector<std::pair<int, int>>& sizes, int repsAsked) {
    std::string directory = Dir();
    printf("%-11s %5s | %-26s | %-26s | %8s %8s | %6s %6s %6s | %s\n", "size", "reps",
           "render ms median [p10-p90]", "baseline ms median [p10-p90]", "memset", "rowcopy",
           "/mset", "/rowc", "/base",
           "stages ms: settings chart catalogue labels | sine fallbacks");
    for (const auto& size : sizes) {
        int width = size.first, height = size.second;
        Image image(width, height);
        if (image.header == NULL) {
            printf("%dx%d: no memory for the image\n", width, height);
            continue;
        }
        int reps = repsAsked > 0 ? repsAsked : AutoReps(width, height);
        std::vector<double> mine, theirs, fill, copy;
        // Three untimed renders take the first-use costs out of the samples; RunFirst measures
        // those in processes of their own.
        for (int i = 0; i < 3; i++) {
            current(window, image.header, 0, directory.c_str());
            if (baseline) {
                baseline(window, image.header, 0, directory.c_str());
            }
        }
        std::vector<unsigned char> row((size_t)width * 3 + 100, 200);
        int rows = height < 0 ? -height : height;
        // Both builds and both fills run within each repetition, so a change in clock speed or
        // load during the run reaches all four columns alike and the ratios stay meaningful.
        for (int r = 0; r < reps; r++) {
            double t0 = NowMs();
            current(window, image.header, 0, directory.c_str());
            double t1 = NowMs();
            mine.push_back(t1 - t0);
            if (baseline) {
                t0 = NowMs();
                baseline(window, image.header, 0, directory.c_str());
                t1 = NowMs();
                theirs.push_back(t1 - t0);
            }
            t0 = NowMs();
            // Covers the whole pixel block, padding included, as the cheapest way to write it
            // once. The row copy below writes width * 3 bytes per row and skips the padding, which
            // is closer to how a renderer touches an image.
            memset(image.Pixels(), r & 0xFF, image.pixelBytes);
            t1 = NowMs();
            fill.push_back(t1 - t0);
            t0 = NowMs();
            for (int y = 0; y < rows; y++) {
                memcpy(image.Pixels() + (size_t)y * image.stride, row.data(), (size_t)width * 3);
            }
            t1 = NowMs();
            copy.push_back(t1 - t0);
        }
        double stages[5];
        // Runs after the timed loop and on the code linked into this program, which has its own
        // globals apart from the DLL's. At most 50 repetitions are taken, enough for a median.
        StageTimes(window, image, width, height, reps < 50 ? reps : 50, stages);
        Spread m = Summarise(mine), b = Summarise(theirs), f = Summarise(fill), c = Summarise(copy);
        char sizeText[32], mineText[40], baseText[40] = "-", baseRatio[16] = "-";
        snprintf(sizeText, sizeof(sizeText), "%dx%d", width, height);
        snprintf(mineText, sizeof(mineText), "%8.3f [%.3f-%.3f]", m.median, m.low, m.high);
        if (baseline) {
            snprintf(baseText, sizeof(baseText), "%8.3f [%.3f-%.3f]", b.median, b.low, b.high);
            // Current over baseline, so a value below 1 means the current build is faster: 2 ms
            // against 4 ms prints 0.50.
            snprintf(baseRatio, sizeof(baseRatio), "%6.2f", m.median / b.median);
        }
        // The last figure sets the sine fallbacks against three curves times the image's width; a
        // width below zero counts as none.
        printf("%-11s %5d | %-26s | %-28s | %8.3f %8.3f | %6.2f %6.2f %6s | %.3f %.3f %.3f %.3f "
               "| %.0f of %d\n",
               sizeText, reps, mineText, baseText, f.median, c.median, m.median / f.median,
               m.median / c.median, baseRatio, stages[0], stages[1], stages[2], stages[3],
               stages[4], 3 * (width > 0 ? width : 0));
        // Shows each row as soon as it is done, even when the output goes to a file or pipe and
        // would otherwise be held in the buffer during the larger sizes.
        fflush(stdout);
    }
}

/* The linked module's render with every image streamed and with none,
   alternated rep by rep, each followed by one read of the whole image. */
static void RunStreamThreshold(HWND window, const std::vector<std::pair<int, int>>& sizes,
                               int repsAsked) {
    std::string directory = Dir();
    printf("%-11s %5s %9s | %-24s | %-24s | %-9s | %-17s | %s\n", "size", "reps", "image MB",
           "streamed ms [p10-p90]", "ordinary ms [p10-p90]", "st/ord", "read after st/ord",
           "memset");
    // The threshold is a global of the linked module, so it is put back once all sizes are done.
    long long saved = imageStreamBytes;
    for (const auto& size : sizes) {
        int width = size.first, height = size.second;
        Image image(width, height);
        if (image.header == NULL) {
            printf("%dx%d: no memory for the image\n", width, height);
            continue;
        }
        int reps = repsAsked > 0 ? repsAsked : AutoReps(width, height);
        std::vector<double> times[2], reads[2], fill;
        // Adding each sum to a volatile keeps the compiler from removing the read loop, whose
        // result nothing else uses.
        volatile unsigned sink = 0;
        // Rounds -2 and -1 warm up and are not recorded: 9 repetitions make 11 rounds and 9
        // samples.
        for (int r = -2; r < reps; r++) {
            for (int streamed = 0; streamed < 2; streamed++) {
                // A threshold of 0 lets every image be streamed and LLONG_MAX lets none. The loop
                // variable is also the index of the samples, so times[1] and reads[1] belong to
                // streaming.
                imageStreamBytes = streamed ? 0 : LLONG_MAX;
                double t0 = NowMs();
                FilterProc(window, (PackedDib*)image.header, 0, directory.c_str());
                double t1 = NowMs();
                unsigned sum = 0;
                const unsigned* words = (const unsigned*)image.Pixels();
                // Steps 16 words of 4 bytes, so it loads once per 64 bytes, the usual cache line
                // on x86. The time is then mostly that of bringing the lines in, which is where
                // streamed output, left outside the cache, can cost the next reader.
                for (size_t i = 0; i < image.pixelBytes / 4; i += 16) {
                    sum += words[i];
                }
                sink = sink + sum;
                double t2 = NowMs();
                if (r >= 0) {
                    times[streamed].push_back(t1 - t0);
                    reads[streamed].push_back(t2 - t1);
                }
            }
            double t0 = NowMs();
            // The mask keeps the warm-up rounds in the range of a byte too: -2 gives 254 and -1
            // gives 255.
            memset(image.Pixels(), r & 0xFF, image.pixelBytes);
            if (r >= 0) {
                fill.push_back(NowMs() - t0);
            }
        }
        Spread st = Summarise(times[1]), ord = Summarise(times[0]);
        char sizeText[32];
        snprintf(sizeText, sizeof(sizeText), "%dx%d", width, height);
        // Ratios below 1 favour streaming. A gain in the render column has to be weighed against
        // the read that follows it.
        printf("%-11s %5d %9.1f | %8.3f [%.3f-%.3f] | %8.3f [%.3f-%.3f] | %9.2f | %7.3f / %7.3f | "
               "%.3f\n",
               sizeText, reps, (double)image.pixelBytes / 1048576.0, st.median, st.low, st.high,
               ord.median, ord.low, ord.high, st.median / ord.median, Summarise(reads[1]).median,
               Summarise(reads[0]).median, Summarise(fill).median);
        fflush(stdout);
    }
    imageStreamBytes = saved;
}

/* Runs this program again in a child mode and returns its one line of output. */
static std::string RunChild(const std::string& arguments) {
    char self[MAX_PATH];
    GetModuleFileNameA(NULL, self, sizeof(self));
    // The program's path is quoted because it may contain spaces; callers quote the paths inside
    // their arguments themselves.
    std::string command = std::string("\"") + self + "\" " + arguments;
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), NULL, TRUE};
    HANDLE readEnd, writeEnd;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        return "";
    }
    // The security attributes made both ends inheritable. The child needs only the write end, so
    // the read end is taken out of what it inherits.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    // CreateProcessA takes the command line as a writable buffer, so it gets a copy with its own
    // terminator and not the string's const data.
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    BOOL started =
        CreateProcessA(NULL, line.data(), NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process);
    // The parent's copy of the write end has to go before the reading starts. While it is open the
    // pipe never reports its end, and the loop below would wait for ever after the child had
    // exited.
    CloseHandle(writeEnd);
    std::string output;
    if (started) {
        char buffer[512];
        DWORD got;
        // Reads to the end before waiting for the process: a child that had filled the pipe would
        // block on its write while the parent waited for it to exit.
        while (ReadFile(readEnd, buffer, sizeof(buffer), &got, NULL) && got > 0) {
            output.append(buffer, got);
        }
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(readEnd);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
        output.pop_back();
    }
    // A failed start gives an empty string, and the child's exit code is not passed on. Callers
    // tell success by how many numbers they can read from the line.
    return output;
}

/* Child: the first renders of a fresh process, 600x400. */
static int ChildFirst(const char* dll) {
    HWND window = MakeWindow();
    Image image(600, 400);
    std::string directory = Dir();
    // The window, image and directory are made before the clock starts, so this span holds just
    // the loading of the DLL and the lookup of its export.
    double t0 = NowMs();
    HMODULE module;
    FilterProcFn filterProc = LoadPlugin(dll, &module);
    double t1 = NowMs();
    if (filterProc == NULL) {
        // Leaves without printing, so the parent reads fewer than four numbers and drops this run.
        return 1;
    }
    double times[3];
    // No warm-up here: the first entry is meant to hold the first-use costs, and the next two show
    // how quickly they fade.
    for (int i = 0; i < 3; i++) {
        double start = NowMs();
        filterProc(window, image.header, 0, directory.c_str());
        times[i] = NowMs() - start;
    }
    printf("%.3f %.3f %.3f %.3f\n", t1 - t0, times[0], times[1], times[2]);
    return 0;
}

/* Child: where the first render of a fresh process spends its time, the
   module's stages called in order, then the same once warm. */
static int ChildFirstStages() {
    HWND window = MakeWindow();
    Image image(600, 400);
    PackedDib* dib = (PackedDib*)image.header;
    std::string directory = Dir();
    // Pass 0 meets everything cold and pass 1 repeats it warm. Each prints seven times in the
    // order of the names in RunFirstStages, so a stage added here needs a change there as well.
    for (int pass = 0; pass < 2; pass++) {
        double t0 = NowMs();
        LoadSettings(directory.c_str());
        double t1 = NowMs();
        BioSettings.bandHeight = 40;
        DrawChartArea(dib, 80, 320);
        double t2 = NowMs();
        // Taking a device context once on its own gives its first-use cost a column, so that it is
        // not charged to the font catalogue that follows.
        HDC dc = GetDC(window);
        ReleaseDC(window, dc);
        double t3 = NowMs();
        BuildFontCatalogue(window);
        double t4 = NowMs();
        // Positions and sizes are those BandLabels works out for a width of 600 and a band height
        // of 40: s = 100, the title 20 high at y = 2, the second line at y = 24, the legends at x
        // = 100, 300 and 500, and text size 40 / 4 = 10 or 40 / 3 = 13. The first label is timed
        // alone, as it bears the first-use cost of drawing text.
        DrawLabel(window, dib, "Biorythm of the month of 6/2000", 0, 2, 600, 20, 255, 255, 255, 10);
        double t5 = NowMs();
        DrawLabel(window, dib, "for the people born on 6/7/1970", 0, 24, 600, 20, 255, 255, 255,
                  10);
        DrawLabel(window, dib, "Physical", 100, 40, 100, 40, 255, 255, 255, 13);
        double t6 = NowMs();
        DrawLabel(window, dib, "Emotional", 300, 40, 100, 40, 255, 255, 255, 13);
        DrawLabel(window, dib, "Intellectual", 500, 40, 100, 40, 255, 255, 255, 13);
        // Freed inside the last span, and needed on each pass so that the warm one builds the
        // catalogue again.
        FreeFontCatalogue();
        double t7 = NowMs();
        // The second pass starts with a space, so all fourteen numbers stay apart on the single
        // line the parent reads.
        printf("%s%.3f %.3f %.3f %.3f %.3f %.3f %.3f", pass ? " " : "", t1 - t0, t2 - t1, t3 - t2,
               t4 - t3, t5 - t4, t6 - t5, t7 - t6);
    }
    printf("\n");
    return 0;
}

/* Child: peak working set of one render beside the image's own size. */
static int ChildPeak(const char* dll, int width, int height) {
    HWND window = MakeWindow();
    HMODULE module;
    FilterProcFn filterProc = LoadPlugin(dll, &module);
    if (filterProc == NULL) {
        return 1;
    }
    std::string directory = Dir();
    {
        Image warm(60, 40); /* first-use allocations of the system, not the image's */
        filterProc(window, warm.header, 0, directory.c_str());
    }
    // Allocated and filled before the first reading, so the image's own pages are already counted
    // there and the difference between the readings is what the render added.
    Image image(width, height);
    if (image.header == NULL) {
        return 1;
    }
    PROCESS_MEMORY_COUNTERS before = {}, after = {};
    // The peak working set is a high-water mark that never falls within a process. That is why
    // RunPeak starts a new process for each size: a large image would hide the cost of every
    // smaller one after it.
    GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof(before));
    double t0 = NowMs();
    filterProc(window, image.header, 0, directory.c_str());
    double t1 = NowMs();
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof(after));
    printf("%.1f %.1f %.1f %.1f\n", (double)(image.pixelBytes + DIB_HEADER_SIZE) / 1048576.0,
           (double)before.PeakWorkingSetSize / 1048576.0,
           (double)after.PeakWorkingSetSize / 1048576.0, t1 - t0);
    return 0;
}

static void RunFirst(const std::string& dll, const char* name) {
    std::vector<double> load, first, second, third;
    // Seven processes, because a process has just one first render. Runs that did not deliver four
    // numbers are left out, and the count printed is of those that did.
    for (int i = 0; i < 7; i++) {
        double a, b, c, d;
        std::string line = RunChild("--child-first \"" + dll + "\"");
        if (sscanf(line.c_str(), "%lf %lf %lf %lf", &a, &b, &c, &d) == 4) {
            load.push_back(a);
            first.push_back(b);
            second.push_back(c);
            third.push_back(d);
        }
    }
    printf("first render, new process, 600x400 (%s, median of %d processes): LoadLibrary %.3f ms, "
           "render 1 %.3f ms, render 2 %.3f ms, render 3 %.3f ms\n",
           name, (int)first.size(), Summarise(load).median, Summarise(first).median,
           Summarise(second).median, Summarise(third).median);
}

static void RunFirstStages() {
    // Columns 0 to 6 are the cold pass and 7 to 13 the warm one, so stage k pairs with column k +
    // 7.
    std::vector<double> columns[14];
    for (int i = 0; i < 7; i++) {
        std::string line = RunChild("--child-first-stages");
        double v[14];
        const char* p = line.c_str();
        int n = 0;
        int used = 0;
        // %n stores how many characters were consumed and is not counted in the result, so 1 means
        // a number was read and p can move past it.
        while (n < 14 && sscanf(p, "%lf%n", &v[n], &used) == 1) {
            p += used;
            n++;
        }
        // A line cut short is dropped whole, which keeps all columns the same length.
        if (n == 14) {
            for (int k = 0; k < 14; k++) {
                columns[k].push_back(v[k]);
            }
        }
    }
    const char* names[7] = {"settings", "chart",    "GetDC",          "catalogue",
                            "label 1",  "2 labels", "2 labels + free"};
    printf("module stages of a new process's first render, ms (median of %d), first / warm:\n",
           (int)columns[0].size());
    for (int k = 0; k < 7; k++) {
        printf("  %-16s %8.3f / %.3f\n", names[k], Summarise(columns[k]).median,
               Summarise(columns[k + 7]).median);
    }
}

static void RunPeak(const std::string& dll, const char* name,
                    const std::vector<std::pair<int, int>>& sizes) {
    for (const auto& size : sizes) {
        // Room for a path of MAX_PATH, the option with its quotes, and two numbers of up to 11
        // characters each.
        char arguments[MAX_PATH + 64];
        snprintf(arguments, sizeof(arguments), "--child-peak \"%s\" %d %d", dll.c_str(), size.first,
                 size.second);
        double image, before, after, ms;
        std::string line = RunChild(arguments);
        if (sscanf(line.c_str(), "%lf %lf %lf %lf", &image, &before, &after, &ms) == 4) {
            printf("peak memory %-11s %-8s image %8.1f MB, working set peak %8.1f MB before the "
                   "render, %8.1f MB after (+%.1f MB), render %.1f ms\n",
                   (std::to_string(size.first) + "x" + std::to_string(size.second)).c_str(), name,
                   image, before, after, after - before, ms);
        } else {
            printf("peak memory %dx%d %s: child failed\n", size.first, size.second, name);
        }
        fflush(stdout);
    }
}

/* Renders a set of sizes and settings with both builds and compares every
   byte of the image blocks. */
static int Compare(HWND window, FilterProcFn current, FilterProcFn baseline) {
    // Includes widths below 6, where BandLabels' width / 6 becomes 0, and widths whose rows need
    // padding to reach four bytes, such as 1, 47 and 641.
    static const int sizes[][2] = {
        {600, 400}, {1, 1},    {1, 9},      {3, 10},      {47, 25},   {20, 40},   {48, 100},
        {600, 9},   {600, 79}, {601, 401},  {1920, 1080}, {333, 777}, {3, 3000},  {2000, 10},
        {10, 2000}, {7, 500},  {4000, 300}, {1, 4000},    {150, 60},  {641, 480}, {1023, 767}};
    struct Setting {
        const char* name;
        BioSettingsRecord fields;
    };
    // A birthYear of 0 marks the row that writes no settings file, so both builds fall back on
    // their defaults. The long numbers stretch the title lines and go outside the range of months
    // and of colour bytes.
    static const Setting settings[] = {
        {"defaults", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"February, dark", {1985, 3, 17, 2024, 2, 0, 1970, 7, 6, 1996, 11, 16, 0, 0, 0}},
        {"long numbers", {-2000000000, 13, 1, 2000000000, -7, 12, 0, 0, 0, 0, 0, 0, 300, -1, 77}},
        {"December, white", {2001, 12, 31, 1999, 12, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255}},
    };
    char base[MAX_PATH];
    GetTempPathA(sizeof(base), base);
    // A directory apart from the one Dir() returns, which has to stay empty for the timing modes.
    std::string directory = std::string(base) + "render_bench_compare\\";
    CreateDirectoryA(directory.c_str(), NULL);
    std::string file = directory + "vy_bio.dat";
    int compared = 0, differing = 0;
    for (const Setting& setting : settings) {
        // Removes the previous setting's file, or one left by a run that was cut off, so that the
        // defaults row really finds none.
        DeleteFileA(file.c_str());
        /* The module's own settings code writes the file: one definition of it. */
        if (setting.fields.birthYear != 0) {
            // This is the copy of BioSettings linked into this program. The two DLLs have their
            // own and learn of the values from the file in the directory passed to them.
            BioSettings = setting.fields;
            if (!SaveSettings(directory.c_str())) {
                printf("compare: cannot write %s\n", file.c_str());
                return 1;
            }
        }
        for (const auto& size : sizes) {
            // Both images start with the same grey and the same header, so bytes that neither
            // build writes, padding among them, compare as equal.
            Image a(size[0], size[1]), b(size[0], size[1]);
            int ra = current(window, a.header, 0, directory.c_str());
            int rb = baseline(window, b.header, 0, directory.c_str());
            compared++;
            // The header is part of the comparison, so a build that altered it would show up too.
            size_t bytes = DIB_HEADER_SIZE + a.pixelBytes;
            const unsigned char* pa = (const unsigned char*)a.header;
            const unsigned char* pb = (const unsigned char*)b.header;
            size_t at = 0;
            while (at < bytes && pa[at] == pb[at]) {
                at++;
            }
            if (ra != rb || at < bytes) {
                differing++;
                // Offsets count from the first pixel byte, and -1 means the difference lies in the
                // header. At 600x400, with rows of 1800 bytes, offset 3605 is row 2, byte 5. When
                // just the results differ, at equals bytes and both byte values print as -1.
                long long pixel = at < DIB_HEADER_SIZE ? -1 : (long long)(at - DIB_HEADER_SIZE);
                printf("DIFFERENT %s %dx%d: results %d/%d, first byte %lld of the pixels "
                       "(row %lld from the bottom, byte %lld): %d vs %d\n",
                       setting.name, size[0], size[1], ra, rb, pixel,
                       pixel < 0 ? -1 : pixel / (long long)a.stride,
                       pixel < 0 ? -1 : pixel % (long long)a.stride, at < bytes ? pa[at] : -1,
                       at < bytes ? pb[at] : -1);
            }
        }
    }
    DeleteFileA(file.c_str());
    RemoveDirectoryA(directory.c_str());
    printf("compared %d renders (%zu sizes x %zu settings): %d differ\n", compared,
           sizeof(sizes) / sizeof(sizes[0]), sizeof(settings) / sizeof(settings[0]), differing);
    // Becomes the program's exit code, so a script can tell equal from different.
    return differing == 0 ? 0 : 1;
}

/* One full paint of the picker and one drag step on its wheel, the module's
   code linked in, on the display this runs on. */
static int RunPicker() {
    // The dialog template is looked up in this program's own resources, so the handle must be set
    // before the dialog is made.
    moduleInstance = GetModuleHandleA(NULL);
    PickerColor.red = 245;
    PickerColor.green = 245;
    PickerColor.blue = 255;
    if (!OpenScreenDib(NULL)) {
        fprintf(stderr, "render_bench: no screen surface (is there a display?)\n");
        return 1;
    }
    // Hue, saturation and value are derived before the dialog exists, so its first paint finds
    // both forms of the colour in agreement.
    RgbToHsv(PickerColor.red, PickerColor.green, PickerColor.blue, &PickerColor.hue,
             &PickerColor.sat, &PickerColor.val);
    // A modeless dialog returns at once, which lets this function drive the painting itself where
    // a modal one would keep control in its own loop.
    HWND dialog = CreateDialogParamW(moduleInstance, L"" IDD_COLORSELDLG, NULL, ColorSelDlgProc, 0);
    if (dialog == NULL) {
        fprintf(stderr, "render_bench: the picker dialog could not be made\n");
        CloseScreenDib();
        return 1;
    }
    ShowWindow(dialog, SW_SHOW);
    MSG message;
    // Handles what showing the window queued, so that it does not land in the first samples. The
    // limit of 50 ends the loop even if messages keep arriving.
    for (int i = 0; i < 50 && PeekMessageA(&message, NULL, 0, 0, PM_REMOVE); i++) {
        DispatchMessageA(&message);
    }
    RECT wheel;
    GetClientRect(GetDlgItem(dialog, IDC_PICK_WHEEL), &wheel);
    // Half the wheel's height serves as both its centre and its radius in the calls below.
    int r = wheel.bottom / 2;
    std::vector<double> paints, steps;
    for (int i = 0; i < 40; i++) {
        double t0 = NowMs();
        PaintPicker(dialog);
        // GDI batches drawing calls per thread; without the flush part of the work could fall
        // outside the measured span.
        GdiFlush();
        double t1 = NowMs();
        paints.push_back(t1 - t0);
    }
    for (int i = 0; i < 200; i++) {
        /* What the wheel's tracking does for one move of the pointer. */
        double t0 = NowMs();
        PickerColorRecord changed = PickerColor;
        // Offsets run from -20 to 19 across and from -8 to 8 down. As 40 and 17 share no factor, a
        // pair comes back only after 680 steps, so all 200 steps use different points near the
        // centre.
        WheelPointColour(r + (i % 40) - 20, r + (i % 17) - 8, r, &changed.hue, &changed.sat);
        ShowPickerChange(dialog, changed, 1);
        GdiFlush();
        double t1 = NowMs();
        steps.push_back(t1 - t0);
    }
    /* The floor of a step that changes a readout: the static's own repaint
       when its text is set. */
    std::vector<double> readouts;
    HWND readout = GetDlgItem(dialog, IDC_PICK_RED_TEXT);
    for (int i = 0; i < 100; i++) {
        double t0 = NowMs();
        // The text alternates so that each call really changes it.
        SetWindowTextA(readout, i & 1 ? "R:  1" : "R:  2");
        GdiFlush();
        readouts.push_back(NowMs() - t0);
    }
    printf("one readout's text set: %.3f ms [%.3f-%.3f]\n", Summarise(readouts).median,
           Summarise(readouts).low, Summarise(readouts).high);
    Spread paint = Summarise(paints), step = Summarise(steps);
    printf("picker at %d bits per pixel: full paint %.3f ms [%.3f-%.3f], drag step %.3f ms "
           "[%.3f-%.3f]\n",
           ScreenFormat, paint.median, paint.low, paint.high, step.median, step.low, step.high);
    // The dialog goes first, while the surface its painting uses is still open.
    DestroyWindow(dialog);
    CloseScreenDib();
    return 0;
}

int main(int argc, char** argv) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // Must come before the modes below, all of which measure with NowMs.
    frequencyMs = 1000.0 / (double)frequency.QuadPart;
    // The child modes are recognised before the options are parsed, because their arguments would
    // end in the usage message there.
    if (argc > 2 && strcmp(argv[1], "--child-first") == 0) {
        return ChildFirst(argv[2]);
    }
    if (argc > 1 && strcmp(argv[1], "--child-first-stages") == 0) {
        return ChildFirstStages();
    }
    if (argc > 1 && strcmp(argv[1], "--picker") == 0) {
        return RunPicker();
    }
    if (argc > 4 && strcmp(argv[1], "--child-peak") == 0) {
        return ChildPeak(argv[2], atoi(argv[3]), atoi(argv[4]));
    }

    const char* baselinePath = NULL;
    int reps = 0;
    bool first = true, compare = false, threshold = false;
    std::vector<std::pair<int, int>> sizes = {{600, 400}, {1920, 1080}, {8000, 6000}};
    for (int i = 1; i < argc; i++) {
        // An option that needs a value but stands last fails this test and falls through to the
        // usage message, so argv is never read past its end.
        if (strcmp(argv[i], "--baseline") == 0 && i + 1 < argc) {
            baselinePath = argv[++i];
        } else if (strcmp(argv[i], "--reps") == 0 && i + 1 < argc) {
            reps = atoi(argv[++i]);
        } else if (strcmp(argv[i], "--sizes") == 0 && i + 1 < argc) {
            // The list replaces the default sizes. Each entry is read up to its comma and one that
            // does not parse is skipped: 600x400,abc,10x10 leaves two sizes.
            sizes.clear();
            for (const char* p = argv[++i]; p && *p; p = strchr(p, ',') ? strchr(p, ',') + 1 : 0) {
                int w, h;
                if (sscanf(p, "%dx%d", &w, &h) == 2) {
                    sizes.push_back({w, h});
                }
            }
        } else if (strcmp(argv[i], "--no-first") == 0) {
            first = false;
        } else if (strcmp(argv[i], "--compare") == 0) {
            compare = true;
        } else if (strcmp(argv[i], "--stream-threshold") == 0) {
            threshold = true;
        } else {
            fprintf(stderr, "usage: render_bench [--baseline DLL] [--reps N] [--sizes WxH,...] "
                            "[--no-first] [--compare] | --stream-threshold\n");
            return 2;
        }
    }

    // Taken before any DLL is loaded, since this mode renders with the linked code; --baseline and
    // --compare have no effect beside it.
    if (threshold) {
        HWND window = MakeWindow();
        RunStreamThreshold(window, sizes, reps);
        DestroyWindow(window);
        return 0;
    }
    std::string dll = ProgramDir() + "vy_bio.dll";
    HMODULE module, baselineModule = NULL;
    FilterProcFn current = LoadPlugin(dll.c_str(), &module);
    if (current == NULL) {
        fprintf(stderr, "render_bench: cannot load %s\n", dll.c_str());
        return 1;
    }
    FilterProcFn baseline = NULL;
    std::string baselineDll;
    if (baselinePath != NULL) {
        baselineDll = BaselineCopy(baselinePath);
        baseline = baselineDll.empty() ? NULL : LoadPlugin(baselineDll.c_str(), &baselineModule);
        if (baseline == NULL) {
            fprintf(stderr, "render_bench: cannot load the baseline %s\n", baselinePath);
            return 1;
        }
    }
    if (compare && baseline == NULL) {
        fprintf(stderr, "render_bench: --compare needs --baseline\n");
        return 2;
    }
    HWND window = MakeWindow();
    int status = 0;
    if (compare) {
        // Comparing replaces the timing, and its result is the exit status. The timing branch
        // leaves the status at 0.
        status = Compare(window, current, baseline);
    } else {
        RunTable(window, current, baseline, sizes, reps);
        if (first) {
            RunFirst(dll, "current");
            if (baseline) {
                RunFirst(baselineDll, "baseline");
            }
            RunFirstStages();
            RunPeak(dll, "current", sizes);
            if (baseline) {
                RunPeak(baselineDll, "baseline", sizes);
            }
        }
    }
    // The window goes before the libraries are unloaded, and both were in use up to this point
    // through the function pointers.
    DestroyWindow(window);
    if (baselineModule) {
        FreeLibrary(baselineModule);
    }
    FreeLibrary(module);
    return status;
}
