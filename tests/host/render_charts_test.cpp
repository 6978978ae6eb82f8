/* render with --months and --sizes: many charts from one process, each the
   same file as a render of its own; the names they get; the mistakes refused
   before anything is written; and a run that fails part way, which leaves
   the files already finished, no half-written one and no settings copy. */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "biohost_run.h"
#include "test_support.h"

// Starts biohost as its own process with --months or --sizes and checks its exit code, both output
// streams and the files it leaves. The fixture makes new folders and a settings file for each
// test, and every run goes through its Run, which adds the settings folder and points TMP at an
// empty folder. Charts made together are compared byte for byte with single renders of the same
// options. Tests end, or end each case, with ExpectNothingLeft, which needs the temporary folder
// empty and these numbers unchanged on disk.
static const std::vector<int> SETTINGS = {1985, 2,    28, 2000, 6,   12,  1970, 7,
                                          6,    1996, 11, 16,   245, 245, 255};

/* An environment variable of this process and the biohost it starts. */
struct ScopedTemp {
    // Must be alive when the child is started, since a process gets its copy of the environment at
    // that moment.
    ScopedTemp(const std::string& folder) {
        SetEnvironmentVariableA("TMP", folder.c_str());
    }
    // A null value deletes TMP from this process instead of setting it to an empty text.
    ~ScopedTemp() {
        SetEnvironmentVariableA("TMP", nullptr);
    }
};

static std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// Drops the last character of the path, which must be its separator: a backslash right before the
// closing quote would be read as an escaped quote and swallow the options after it.
static std::string Folder(const TempDir& dir) {
    return Quoted(dir.path.substr(0, dir.path.size() - 1));
}

// The size test comes first because text.size() - end.size() is unsigned and would wrap for a text
// shorter than the ending.
static bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

/* A settings folder, an output folder, and a temporary folder of biohost's
   own that must be empty after every run. */
struct ChartsFixture : testing::Test {
    // Single renders get a folder of their own, so a listing of out shows just what the run under
    // test wrote.
    TempDir settings, out, temp, singles;
    std::string settingsOption;
    // Runs before each test. The option begins with a space because Run appends it straight to the
    // arguments.
    void SetUp() override {
        WriteFileBytes(settings.File("vy_bio.dat"), IntBytes(SETTINGS));
        settingsOption = " --settings-dir " + Folder(settings);
    }
    // The scoped TMP lasts until RunBiohost has returned, so it covers the start of the child and
    // is gone before the caller looks at the result.
    BiohostRun Run(const std::string& arguments) {
        ScopedTemp scoped(temp.path);
        return RunBiohost(arguments + settingsOption);
    }
    /* The file of a render of its own. */
    std::vector<unsigned char> Single(const std::string& options, const char* name) {
        // Calls with the same name share one file. The exit code is therefore checked below: after
        // a failed render the bytes read could be those of the call before.
        std::string file = singles.File(name);
        BiohostRun run = Run("render " + options + " --out " + Quoted(file));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_EQ(0u, run.exitCode) << run.err;
        return ReadFileBytes(file);
    }
    // The settings are checked twice: the listing finds an extra file beside vy_bio.dat, and the
    // bytes find a change to the file itself, such as a month written into it.
    void ExpectNothingLeft() {
        EXPECT_EQ(std::vector<std::string>(), DirectoryEntries(temp.path));
        EXPECT_EQ(std::vector<std::string>({"vy_bio.dat"}), DirectoryEntries(settings.path));
        EXPECT_EQ(IntBytes(SETTINGS), ReadFileBytes(settings.File("vy_bio.dat")));
    }
};

TEST_F(ChartsFixture, AYearOfMonthsIsTwelveSingleRenders) {
    /* Across a new year, with the options every month's copy carries. */
    const char* const months[] = {"2025-07", "2025-08", "2025-09", "2025-10", "2025-11", "2025-12",
                                  "2026-01", "2026-02", "2026-03", "2026-04", "2026-05", "2026-06"};
    // Used by the long run and by each single render, so the month is the one difference between
    // them. It begins with a space because both append it directly.
    const std::string options = " --birth 1990-05-17 --background 10,20,30 --size 320x200";
    BiohostRun run = Run("render --months 2025-07..2026-06 --out " +
                         Quoted(out.File("chart-{month}.png")) + options);
    ASSERT_EQ(0u, run.exitCode) << run.err;
    EXPECT_EQ("", run.err);
    std::vector<std::string> lines = TextLines(run.out);
    // Fatal, because the loop indexes lines by month.
    ASSERT_EQ(std::size(months), lines.size()) << run.out;
    std::vector<std::string> names;
    for (size_t i = 0; i < std::size(months); i++) {
        SCOPED_TRACE(months[i]);
        std::string name = std::string("chart-") + months[i] + ".png";
        names.push_back(name);
        // rfind from position 0 can match just at the start, so 0 means the line begins with this
        // text; otherwise it gives npos.
        EXPECT_EQ(0u, lines[i].rfind("wrote /", 0)) << lines[i];
        EXPECT_TRUE(EndsWith(lines[i], "/" + name + " (320x200)")) << lines[i];
        std::vector<unsigned char> single =
            Single(std::string("--month ") + months[i] + options, "single.png");
        // Two empty results would compare equal and prove nothing.
        ASSERT_FALSE(single.empty());
        // Compared inside EXPECT_TRUE so that a mismatch does not print the bytes of both images.
        EXPECT_TRUE(single == ReadFileBytes(out.File(name.c_str())));
    }
    // The whole listing must match, so an extra file fails too. Month order is also text order
    // here, as the year comes first and months have two digits.
    EXPECT_EQ(names, DirectoryEntries(out.path));
    /* Two months differ, so each file has its own month. */
    EXPECT_FALSE(ReadFileBytes(out.File(names[0].c_str())) ==
                 ReadFileBytes(out.File(names[1].c_str())));
    ExpectNothingLeft();
}

TEST_F(ChartsFixture, EachSizeIsASingleRender) {
    // The last size, 7x1, is a single row of pixels, to cover a very small image.
    const struct {
        const char* size;
        const char* file;
    } sizes[] = {{"120x90", "c-120x90.bmp"}, {"300x200", "c-300x200.bmp"}, {"7x1", "c-7x1.bmp"}};
    BiohostRun run = Run("render --sizes 120x90,300x200,7x1 --month 2024-02 --out " +
                         Quoted(out.File("c-{size}.bmp")));
    ASSERT_EQ(0u, run.exitCode) << run.err;
    std::vector<std::string> lines = TextLines(run.out);
    ASSERT_EQ(std::size(sizes), lines.size()) << run.out;
    for (size_t i = 0; i < std::size(sizes); i++) {
        SCOPED_TRACE(sizes[i].size);
        EXPECT_TRUE(
            EndsWith(lines[i], std::string("/") + sizes[i].file + " (" + sizes[i].size + ")"))
            << lines[i];
        // The single render names the same month with --size, so it must equal the file that
        // --sizes made for this entry.
        std::vector<unsigned char> single =
            Single(std::string("--month 2024-02 --size ") + sizes[i].size, "single.bmp");
        ASSERT_FALSE(single.empty());
        EXPECT_TRUE(single == ReadFileBytes(out.File(sizes[i].file)));
    }
    ExpectNothingLeft();
}

/* Where {month} and {size} go, and what they become. */
TEST_F(ChartsFixture, PlaceholdersNameEachFile) {
    const struct {
        const char* name;
        const char* options;
        const char* out;                /* in a new folder */
        std::vector<std::string> files; /* in the order written */
    } cases[] = {
        {"month by month, each size",
         "--months 2024-12..2025-01 --sizes 50x40,80x60",
         "{month}_{size}.png",
         {"2024-12_50x40.png", "2024-12_80x60.png", "2025-01_50x40.png", "2025-01_80x60.png"}},
        {"sizes alone name the settings' month",
         "--sizes 30x20,20x30",
         "m{month}-{size}.bmp",
         {"m2000-06-30x20.bmp", "m2000-06-20x30.bmp"}},
        {"and --month's", "--sizes 30x20 --month 0085-03", "{month}.bmp", {"0085-03.bmp"}},
        {"one month needs no {month}", "--months 2031-04..2031-04", "april.png", {"april.png"}},
        {"a field twice",
         "--months 2031-04..2031-05",
         "{month}{month}.png",
         {"2031-042031-04.png", "2031-052031-05.png"}},
        {"in a folder's name",
         "--months 2031-04..2031-04 --sizes 9x9",
         "{size}\\x.png",
         {"9x9\\x.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps files of earlier cases out of the listing.
        TempDir folder;
        std::vector<std::string> expected;
        for (const std::string& file : c.files) {
            // For "9x9\x.png" the separator is at 3 and the entry expected is "9x9". Without one,
            // substr up to npos keeps the whole name.
            size_t separator = file.find('\\');
            expected.push_back(file.substr(0, separator));
            if (separator != std::string::npos) {
                // Made beforehand because biohost refuses an output folder that does not exist, as
                // the mistakes below show.
                CreateDirectoryA(folder.File(expected.back().c_str()).c_str(), nullptr);
            }
        }
        // The cases list files in the order written, which need not be the listing's:
        // m2000-06-30x20.bmp is written first but sorts after m2000-06-20x30.bmp.
        std::sort(expected.begin(), expected.end());
        BiohostRun run =
            Run(std::string("render ") + c.options + " --out " + Quoted(folder.File(c.out)));
        ASSERT_EQ(0u, run.exitCode) << run.err;
        std::vector<std::string> lines = TextLines(run.out);
        ASSERT_EQ(c.files.size(), lines.size()) << run.out;
        EXPECT_EQ(expected, DirectoryEntries(folder.path));
        for (size_t i = 0; i < lines.size(); i++) {
            std::string shown = c.files[i];
            // biohost prints paths with forward slashes, while the table holds the Windows form.
            // The slash before and the " (" after make the search match the whole name.
            std::replace(shown.begin(), shown.end(), '\\', '/');
            EXPECT_NE(std::string::npos, lines[i].find("/" + shown + " (")) << lines[i];
            EXPECT_TRUE(FileExists(folder.File(c.files[i].c_str())));
        }
    }
    ExpectNothingLeft();
}

/* Mistakes found before the first chart: one line, nothing written. */
TEST_F(ChartsFixture, MistakesStopBeforeAnyChart) {
    // Two obstacles for the cases below: a plain file where a folder is wanted, and a folder with
    // the name of the second month's chart. January's name is free, so a check made chart by chart
    // would leave a January file behind.
    WriteFileBytes(out.File("file"), {1});
    CreateDirectoryA(out.File("chart-2026-02.png").c_str(), nullptr);
    const std::string twoMonths = "--months 2026-01..2026-02 --out ";
    const struct {
        const char* name;
        std::string options;
        // In these cases 2 goes with options that contradict each other or the name, and 1 with a
        // folder, file, extension or plug-in that cannot be used.
        DWORD exitCode;
        const char* mentions;
    } cases[] = {
        {"months without {month}", twoMonths + Quoted(out.File("chart.png")), 2,
         "more than one month needs {month} in the name"},
        {"sizes without {size}", "--sizes 10x10,20x20 --out " + Quoted(out.File("c.png")), 2,
         "more than one size needs {size} in the name"},
        {"--months with --month",
         "--months 2026-01..2026-02 --month 2026-01 --out " + Quoted(out.File("{month}.png")), 2,
         "--months and --month: choose one"},
        {"--sizes with --size",
         "--size 10x10 --sizes 10x10 --out " + Quoted(out.File("{size}.png")), 2,
         "--size and --sizes: choose one"},
        {"a size twice", "--sizes 10x10,20x20,10x10 --out " + Quoted(out.File("{size}.png")), 2,
         "10x10 is given twice"},
        {"a folder that is not there", twoMonths + Quoted(out.File("none\\{month}.png")), 1,
         "none does not exist"},
        {"a file where the folder would be", twoMonths + Quoted(out.File("file\\{month}.png")), 1,
         "file is not a folder"},
        {"a later month's file is a folder", twoMonths + Quoted(out.File("chart-{month}.png")), 1,
         "chart-2026-02.png: is a folder"},
        {"no image extension", twoMonths + Quoted(out.File("{month}.gif")), 1,
         "must end in .bmp or .png"},
        {"a plug-in that is not there",
         twoMonths + Quoted(out.File("{month}.png")) + " --dll " + Quoted(out.File("none.dll")), 1,
         "none.dll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BiohostRun run = Run("render " + c.options);
        EXPECT_EQ(c.exitCode, run.exitCode) << run.err;
        EXPECT_EQ("", run.out);
        EXPECT_EQ(1, CountLines(run.err)) << run.err;
        EXPECT_NE(std::string::npos, run.err.find(c.mentions)) << run.err;
        // Just the two obstacles may be there, so even the charts that could have been drawn were
        // not started.
        EXPECT_EQ(std::vector<std::string>({"chart-2026-02.png", "file"}),
                  DirectoryEntries(out.path));
        ExpectNothingLeft();
    }
    RemoveDirectoryA(out.File("chart-2026-02.png").c_str());
}

/* A chart that fails part way ends the run there: the charts before it
   stay as written, no file is half-written, no settings copy is left. */
TEST_F(ChartsFixture, TheFirstFailureEndsTheRun) {
    /* The name the image writer would write the third month under first. */
    CreateDirectoryA(out.File("chart-2026-03.png.part.png").c_str(), nullptr);
    BiohostRun run =
        Run("render --months 2026-01..2026-05 --out " + Quoted(out.File("chart-{month}.png")));
    EXPECT_EQ(1u, run.exitCode);
    std::vector<std::string> lines = TextLines(run.out);
    // January and February are reported; March fails and gets no line. Fatal because lines[1] is
    // read next.
    ASSERT_EQ(2u, lines.size()) << run.out;
    // No size was given, so 600x400 is the default.
    EXPECT_TRUE(EndsWith(lines[1], "/chart-2026-02.png (600x400)")) << lines[1];
    EXPECT_EQ(1, CountLines(run.err)) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("chart-2026-03.png: cannot be written")) << run.err;
    // April and May are missing although nothing stood in their way: the run stops at the failure
    // and does not skip over it.
    EXPECT_EQ(std::vector<std::string>(
                  {"chart-2026-01.png", "chart-2026-02.png", "chart-2026-03.png.part.png"}),
              DirectoryEntries(out.path));
    ExpectNothingLeft();
    // With the obstacle gone, the listings below hold just the two finished charts.
    RemoveDirectoryA(out.File("chart-2026-03.png.part.png").c_str());

    /* A plug-in that refuses: with a settings copy per month, and without. */
    const std::string refusing = " --dll " + Quoted(ProgramDirectory() + "refusing_plugin.dll");
    const char* const options[] = {"--months 2026-01..2026-05 --out ",
                                   "--sizes 10x10,20x20 --out "};
    for (const char* option : options) {
        SCOPED_TRACE(option);
        // The name takes both fields so that one pattern serves both option sets.
        run = Run(std::string("render ") + option + Quoted(out.File("r{month}{size}.png")) +
                  refusing);
        EXPECT_EQ(1u, run.exitCode);
        EXPECT_EQ("", run.out);
        EXPECT_EQ(1, CountLines(run.err)) << run.err;
        EXPECT_NE(std::string::npos, run.err.find("FilterProc returned 0")) << run.err;
        // Either image name begins with r20: r2026-01 for the months, and r2000-06 for the sizes,
        // whose month comes from the settings.
        EXPECT_NE(std::string::npos, run.err.find("/r20")) << run.err;
        // The charts of the earlier run are still there and no r file has joined them.
        EXPECT_EQ(std::vector<std::string>({"chart-2026-01.png", "chart-2026-02.png"}),
                  DirectoryEntries(out.path));
        ExpectNothingLeft();
    }
    /* A single render's line stays as it was, without the image's name. */
    run = Run("render --month 2026-01 --out " + Quoted(out.File("r.png")) + refusing);
    EXPECT_EQ(1u, run.exitCode);
    EXPECT_EQ("biohost: FilterProc returned 0: the image was not drawn\n", run.err);
    EXPECT_EQ(std::vector<std::string>({"chart-2026-01.png", "chart-2026-02.png"}),
              DirectoryEntries(out.path));
    ExpectNothingLeft();
}
