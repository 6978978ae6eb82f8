/* The settings home shared by set, render and info; options that change one
   result but never the file; settings files of other sizes; the dated
   reports, the text plot, help and the one line of each mistake. */
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assertions.h"
#include "biohost_run.h"
#include "test_support.h"

// Runs biohost with one command line after another and compares its exit code, both output streams
// and the bytes left in vy_bio.dat with expected ones. The settings folder reaches the program
// either through the BIOHOST_SETTINGS_HOME variable, set by the fixture, or through
// --settings-dir, so a test must set one up before its first run. File contents are built from the
// fifteen ints here: birth date at 0 to 2, month shown at 3 and 4, a 12 at 5, the two
// compatibility dates at 6 to 11 and the background at 12 to 14. Tests that expect another record
// copy this one and change those places. Reports are checked as text, and the CSV form is split
// into fields to check the JSON, the table and the plot against it.
static const std::vector<int> DEFAULTS = {1970, 7,    6,  2000, 6,   12,  1970, 7,
                                          6,    1996, 11, 16,   245, 245, 255};

/* An environment variable of this process, and so of the biohost it starts,
   for the life of the object. */
struct ScopedVariable {
    // Holds the caller's pointer, not a copy, and the destructor uses it again, so the text must
    // outlive the object; the string literals passed here do.
    const char* name;
    ScopedVariable(const char* variable, const std::string& value) : name(variable) {
        SetEnvironmentVariableA(name, value.c_str());
    }
    ~ScopedVariable() {
        // A null value deletes the variable. A value it had before the object was made is not put
        // back.
        SetEnvironmentVariableA(name, nullptr);
    }
};

// Cuts the last character, the closing backslash of the folder's path, before quoting. Under the
// Windows argument rules a backslash right before a quote makes the quote part of the argument, so
// the option would swallow what follows it. The path must not be empty.
static std::string Quoted(const TempDir& dir) {
    return "\"" + dir.path.substr(0, dir.path.size() - 1) + "\"";
}

/* The settings home as the Linux wrapper names it, in a folder that does not
   exist yet. */
struct HomeFixture : testing::Test {
    // The order of these three members matters: home is built from top, and variable from home.
    // They are destroyed in reverse, so the variable is gone before the temporary folder is.
    TempDir top;
    std::string home = top.File("config\\biohost");
    ScopedVariable variable{"BIOHOST_SETTINGS_HOME", home};
    std::string File() const {
        return home + "\\vy_bio.dat";
    }
};

TEST_F(HomeFixture, SetRenderAndInfoShareOneFolder) {
    BiohostRun set = RunBiohost("set --birth 1985-02-28 --month 2010-12 --background 1,2,3");
    ASSERT_EQ(0u, set.exitCode) << set.err;
    /* Under Wine the path is the Unix one. */
    EXPECT_EQ(0u, set.out.rfind("saved /", 0)) << set.out;
    // Searched for anywhere in the line, because the temporary folder's own path comes before it.
    // The separators are forward slashes although home was built with backslashes.
    EXPECT_NE(std::string::npos,
              set.out.find("/config/biohost/vy_bio.dat: birth 1985-02-28, month 2010-12, "
                           "background 1,2,3, compatibility 1970-07-06 and 1996-11-16\n"))
        << set.out;
    // The whole record is written, not just the three named values: the compatibility dates come
    // from the defaults, and so does the 12 that follows the month.
    std::vector<unsigned char> saved =
        IntBytes({1985, 2, 28, 2010, 12, 12, 1970, 7, 6, 1996, 11, 16, 1, 2, 3});
    EXPECT_TRUE(SameBytes(saved, ReadFileBytes(File())));

    BiohostRun info = RunBiohost("info");
    // Searching backwards from position 0 can match only at the start of the text, so a result of
    // 0 means "begins with" and a miss gives npos.
    EXPECT_EQ(0u, info.out.rfind("birth date 1985-02-28, month shown 2010-12", 0)) << info.out;

    // The two renders differ only in how the folder is found, once by the variable and once by the
    // option, so equal images show that both read the same settings.
    std::string fromHome = top.File("home.bmp"), fromDir = top.File("dir.bmp");
    BiohostRun render = RunBiohost("render --size 200x150 --out \"" + fromHome + "\"");
    ASSERT_EQ(0u, render.exitCode) << render.err;
    render = RunBiohost("render --size 200x150 --out \"" + fromDir + "\" --settings-dir \"" + home +
                        "\"");
    ASSERT_EQ(0u, render.exitCode) << render.err;
    EXPECT_TRUE(SameBytes(ReadFileBytes(fromDir), ReadFileBytes(fromHome)));

    /* A second set changes what it names and keeps the rest. */
    set = RunBiohost("set --month 2011-01");
    ASSERT_EQ(0u, set.exitCode) << set.err;
    // An int takes four bytes, low byte first. The year is int 3, at bytes 12 to 15, and the month
    // is int 4, at byte 16. 2011 is 7 * 256 + 219, so byte 12 becomes 219 and byte 13 stays 7, as
    // it was for 2010; the month's byte goes from 12 to 1.
    saved[16] = 1;
    saved[12] = 2011 & 0xFF;
    saved[13] = 2011 >> 8;
    EXPECT_TRUE(SameBytes(saved, ReadFileBytes(File())));
}

TEST_F(HomeFixture, OptionsOfOneCommandLeaveTheFileAsItWas) {
    // Creates the file first, so that the commands below meet existing settings and not a first
    // use, which would write a file itself.
    ASSERT_EQ(0u, RunBiohost("set --birth 1985-02-28").exitCode);
    std::vector<unsigned char> before = ReadFileBytes(File());
    const char* const commands[] = {
        "info --birth 1999-01-01 --month 2011-01",
        "info --json --month 2011-02",
        "render --size 50x40 --birth 1999-01-01 --month 2011-01 --background 0,0,0 --out ",
        "render --size 50x40 --background 9,9,9 --out ",
    };
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        std::string arguments = command;
        // A trailing space marks a command that ends in --out and still needs its file name. The
        // image goes into top, outside home, so the listing of home below can demand the settings
        // file alone.
        if (arguments.back() == ' ') {
            arguments += "\"" + top.File("x.bmp") + "\"";
        }
        BiohostRun run = RunBiohost(arguments);
        EXPECT_EQ(0u, run.exitCode) << run.err;
        EXPECT_TRUE(SameBytes(before, ReadFileBytes(File())));
        // Catches a stray file left beside the settings, which comparing the bytes of vy_bio.dat
        // would miss.
        EXPECT_EQ(std::vector<std::string>({"vy_bio.dat"}), DirectoryEntries(home + "\\"));
    }
}

/* The module's defaults with the month shown set to the month of today's
   date, as a first use writes them. */
static std::vector<int> FirstUseRecord(void) {
    SYSTEMTIME today;
    // Local time, not UTC: near midnight at a month's end the two can name different months.
    GetLocalTime(&today);
    std::vector<int> record = DEFAULTS;
    // Ints 3 and 4 are the year and month shown; the birth date, the compatibility dates and the
    // colour stay the defaults.
    record[3] = today.wYear;
    record[4] = today.wMonth;
    return record;
}

TEST_F(HomeFixture, AFreshHomeGetsTheDefaultsWithThisMonthOnce) {
    std::vector<int> expected = FirstUseRecord();
    char month[16];
    snprintf(month, sizeof(month), "%04d-%02d", expected[3], expected[4]);
    BiohostRun run = RunBiohost("info");
    ASSERT_EQ(0u, run.exitCode) << run.err;
    EXPECT_EQ(0u, run.out.rfind(std::string("birth date 1970-07-06, month shown ") + month, 0))
        << run.out;
    DWORD attributes = GetFileAttributesA(home.c_str());
    // Has to come before the directory check: the failure value has all bits set, so a missing
    // folder would pass as a directory.
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes) << home << " was not created";
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY) << home;
    EXPECT_EQ(std::vector<std::string>({"vy_bio.dat"}), DirectoryEntries(home + "\\"));
    EXPECT_TRUE(SameBytes(IntBytes(expected), ReadFileBytes(File())));
    EXPECT_EQ(1, CountLines(run.err)) << run.err;
    EXPECT_EQ(0u, run.err.rfind("biohost: first use: /", 0)) << run.err;
    EXPECT_NE(std::string::npos,
              run.err.find(std::string("/config/biohost/vy_bio.dat holds the module's defaults "
                                       "with this month, ") +
                           month + " (biohost set changes them)\n"))
        << run.err;

    /* A file that exists is never written over that way, nor said again. */
    ASSERT_EQ(0u, RunBiohost("set --month 2010-12").exitCode);
    // Taken after the set, so the later comparison shows that a plain info neither puts the month
    // back to today's nor touches another byte.
    std::vector<unsigned char> set = ReadFileBytes(File());
    run = RunBiohost("info");
    EXPECT_EQ("", run.err);
    EXPECT_EQ(0u, run.out.rfind("birth date 1970-07-06, month shown 2010-12", 0)) << run.out;
    EXPECT_TRUE(SameBytes(set, ReadFileBytes(File())));
}

// Through --settings-dir an empty folder is read as if it held the defaults: the commands succeed,
// say nothing on stderr and leave it empty. Only the settings home gets a file on first use.
TEST(BiohostSettingsFile, AFolderTheUserNamesIsNeverGivenAFirstFile) {
    static const char* const commands[] = {"info --settings-dir ", "today --settings-dir ",
                                           "info --from 2026-12-01 --days 5 --settings-dir "};
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        TempDir dir;
        BiohostRun run = RunBiohost(command + Quoted(dir));
        EXPECT_EQ(0u, run.exitCode) << run.err;
        EXPECT_EQ("", run.err);
        EXPECT_EQ(std::vector<std::string>(), DirectoryEntries(dir.path));
    }
}

TEST(BiohostSettingsFile, OtherSizesGetOneWarningAndTheModulesReading) {
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* firstLine; /* of info */
    } cases[] = {
        {"three fields", IntBytes({1985, 2, 28}), "birth date 1985-02-28, month shown 0-00 (31"},
        {"ten bytes",
         [] {
             // Ten bytes end in the middle of the third int. Its low half, 28 and 0, is still
             // there, so the day is expected to read 28, just as with the full twelve bytes; the
             // fields after it read as zero.
             std::vector<unsigned char> b = IntBytes({1985, 2, 28});
             b.resize(10);
             return b;
         }(),
         "birth date 1985-02-28, month shown 0-00 (31"},
        {"one byte more",
         [] {
             // One byte past the record, 61 in all: the first 60 are expected to be read as usual
             // and the extra 7 to change nothing but the warning.
             std::vector<unsigned char> b = IntBytes(DEFAULTS);
             b.push_back(7);
             return b;
         }(),
         "birth date 1970-07-06, month shown 2000-06"},
        {"empty", {}, "birth date 0-00-00, month shown 0-00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFileBytes(dir.File("vy_bio.dat"), c.bytes);
        BiohostRun run = RunBiohost("info --settings-dir " + Quoted(dir));
        EXPECT_EQ(0u, run.exitCode) << run.err;
        EXPECT_EQ(0u, run.out.rfind(c.firstLine, 0)) << run.out.substr(0, 80);
        EXPECT_EQ(1, CountLines(run.err)) << run.err;
        // The size in the warning is the file's own, so the four cases expect 12, 10, 61 and 0.
        std::string size = " is " + std::to_string(c.bytes.size()) +
                           " bytes, not 60: the module reads what it can; biohost set writes a "
                           "whole one\n";
        EXPECT_NE(std::string::npos, run.err.find(size)) << run.err;
        // A command that draws has to give the warning once as well, and still succeed.
        run = RunBiohost("render --size 40x30 --out \"" + dir.File("x.bmp") + "\" --settings-dir " +
                         Quoted(dir));
        EXPECT_EQ(0u, run.exitCode) << run.err;
        EXPECT_EQ(1, CountLines(run.err)) << run.err;
    }
    // The counter-case: a file of exactly 60 bytes draws no warning, so the one line above is due
    // to the size alone.
    TempDir whole;
    WriteFileBytes(whole.File("vy_bio.dat"), IntBytes(DEFAULTS));
    BiohostRun run = RunBiohost("info --settings-dir " + Quoted(whole));
    EXPECT_EQ("", run.err);
}

/* Each mistake: its one line on stderr, nothing on stdout, a non-zero exit,
   and the settings file as it was. */
TEST(BiohostCommandLine, ValuesAfterAnEqualsSignReadAsTheNextArgument) {
    // The folder stays empty, so both runs start from the same defaults and their whole reports
    // can be compared as text.
    TempDir dir;
    std::string settings = " --settings-dir " + Quoted(dir);
    BiohostRun spaced = RunBiohost("info --birth 1985-02-28 --month 2000-06 --json" + settings);
    BiohostRun joined = RunBiohost("info --birth=1985-02-28 --month=2000-06 --json" + settings);
    ASSERT_EQ(0u, joined.exitCode) << joined.err;
    EXPECT_EQ("", joined.err);
    EXPECT_NE(std::string::npos, joined.out.find("\"birth\": \"1985-02-28\"")) << joined.out;
    EXPECT_EQ(spaced.out, joined.out);
}

TEST(BiohostMistakes, OneLineEach) {
    TempDir dir;
    WriteFileBytes(dir.File("vy_bio.dat"), IntBytes(DEFAULTS));
    TempDir blocked;
    // A folder with the settings file's own name, so that a save there cannot succeed. The cases
    // that name it expect exit code 1 and a reason in words.
    ASSERT_TRUE(CreateDirectoryA(blocked.File("vy_bio.dat").c_str(), nullptr));
    std::string settings = " --settings-dir " + Quoted(dir);
    // In this table exit code 2 goes with a command line that does not read, such as a bad date,
    // an unknown option or a missing value, and 1 with a folder, file or plug-in that cannot be
    // used. A new case must fit the shared checks below: empty stdout, one line on stderr, and the
    // text in mentions somewhere in it.
    const struct {
        const char* name;
        std::string arguments;
        DWORD exitCode;
        const char* mentions;
    } cases[] = {
        {"no such day", "set --birth 1990-02-31" + settings, 2, "1990-02 has 28 days"},
        {"no leap day in 1900", "set --birth 1900-02-29" + settings, 2, "1900-02 has 28 days"},
        {"day 31 of June", "info --birth 2000-06-31" + settings, 2, "2000-06 has 30 days"},
        {"compat's dates too", "compat --man 1990-02-30 --woman 1996-11-16", 2,
         "1990-02 has 28 days"},
        {"month 0", "set --month 2000-0" + settings, 2, "YYYY-MM"},
        {"two colours", "set --background 1,2" + settings, 2, "R,G,B"},
        {"nothing to set", "set" + settings, 2, "set needs --birth, --month or --background"},
        {"unknown option of set", "set --size 1x1" + settings, 2, "biohost help set"},
        {"missing folder", "set --birth 2000-01-01 --settings-dir \"" + dir.File("none") + "\"", 1,
         "no such directory"},
        {"a folder where the file would be",
         "set --birth 2000-01-01 --settings-dir " + Quoted(blocked), 1, "could not be saved in /"},
        {"the reason in words", "set --birth 2000-01-01 --settings-dir " + Quoted(blocked), 1,
         ": a folder stands where the settings file would be"},
        {"title --dll without its value", "title --dll", 2, "option --dll needs a value"},
        /* The last argument without its value, one option of each value kind. */
        {"a month without its value", "set" + settings + " --month", 2,
         "option --month needs a value"},
        {"a colour without its value", "set" + settings + " --background", 2,
         "option --background needs a value"},
        {"days without their value", "info --from 2000-01-01" + settings + " --days", 2,
         "option --days needs a value"},
        {"a month range without its value", "render --out x.png" + settings + " --months", 2,
         "option --months needs a value"},
        {"a size list without its value", "render --out x.png" + settings + " --sizes", 2,
         "option --sizes needs a value"},
        {"a file without its name", "info" + settings + " --ics", 2, "option --ics needs a value"},
        {"an option given twice", "info --birth 2000-01-01 --birth=2000-01-02" + settings, 2,
         "option --birth is given twice"},
        {"a flag with a value", "info --json=yes" + settings, 2, "option --json takes no value"},
        {"two report forms", "info --csv --json" + settings, 2,
         "--csv and --json: choose one report form"},
        {"a year of two digits", "info --birth 85-2-28" + settings, 2,
         "--birth 85-2-28: write the year in full (85 is the year 85; write 0085 for it)"},
        {"a settings folder that is a file",
         "info --settings-dir \"" + dir.File("vy_bio.dat") + "\"", 1, "is a file, not a folder"},
        {"a folder that takes no file", "set --birth 2000-01-01 --settings-dir Z:\\proc", 1,
         "/proc/vy_bio.dat: the folder takes no new file (read-only file system)"},
        {"a plug-in that is not a DLL", "title --dll \"" + dir.File("vy_bio.dat") + "\"", 1,
         "vy_bio.dat: it is not a 32-bit Windows DLL"},
        {"an image name that is a folder", "render --out \"" + blocked.File("vy_bio.dat") + "\"", 1,
         "vy_bio.dat: the name must end in .bmp or .png"},
        {"a plug-in whose start-up fails",
         "title --dll \"" + ProgramDirectory() + "failing_start_plugin.dll\"", 1,
         "failing_start_plugin.dll: its start-up failed ("},
        {"unknown command", "paint", 2, "unknown command paint"},
        {"help on an unknown command", "help paint", 2, "unknown command paint"},
        {"a plug-in that is not there", "title --dll \"" + dir.File("none.dll") + "\"", 1,
         "none.dll: Module not found"},
        {"an unwritable image", "render --out \"" + dir.File("none\\x.bmp") + "\"" + settings, 1,
         "cannot be written: Path not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BiohostRun run = RunBiohost(c.arguments);
        EXPECT_EQ(c.exitCode, run.exitCode) << run.err;
        EXPECT_EQ("", run.out);
        EXPECT_EQ(1, CountLines(run.err)) << run.err;
        EXPECT_NE(std::string::npos, run.err.find(c.mentions)) << run.err;
        // Checked after each case, so a command that writes before it refuses is caught under its
        // own name. Cases that use another folder pass this trivially.
        EXPECT_TRUE(SameBytes(IntBytes(DEFAULTS), ReadFileBytes(dir.File("vy_bio.dat"))));
    }
    EXPECT_EQ(std::vector<std::string>({"vy_bio.dat"}), DirectoryEntries(dir.path));
    RemoveDirectoryA(blocked.File("vy_bio.dat").c_str());
}

/* set's save refused because this program keeps the file open past the
   module's wait: the module's own error names the holder, and the file
   stays as it was. */
TEST(BiohostSet, ASaveRefusedWhileAnotherProgramHoldsTheFileSaysSo) {
    TempDir dir;
    WriteFileBytes(dir.File("vy_bio.dat"), IntBytes(DEFAULTS));
    // Sharing for reading only lets other programs read the file but refuses them writing,
    // replacing or deleting it while this handle is open. That is what makes biohost's save fail.
    HANDLE held = CreateFileA(dir.File("vy_bio.dat").c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileA reports failure with INVALID_HANDLE_VALUE, not null. Without the handle the save
    // would go through and the test would show nothing.
    ASSERT_NE(INVALID_HANDLE_VALUE, held) << GetLastError();
    BiohostRun run = RunBiohost("set --birth 1985-02-28 --settings-dir " + Quoted(dir));
    // Closed only once biohost has ended, so the file is held through its whole wait. None of the
    // checks that follow need the handle.
    CloseHandle(held);
    EXPECT_EQ(1u, run.exitCode) << run.err;
    EXPECT_EQ(1, CountLines(run.err)) << run.err;
    EXPECT_NE(std::string::npos, run.err.find(": another program holds the settings file ("))
        << run.err;
    EXPECT_TRUE(SameBytes(IntBytes(DEFAULTS), ReadFileBytes(dir.File("vy_bio.dat"))));
    EXPECT_EQ(std::vector<std::string>({"vy_bio.dat"}), DirectoryEntries(dir.path));
}

TEST(BiohostSet, AcceptsTheLeapDayOfALeapYear) {
    TempDir dir;
    BiohostRun run = RunBiohost("set --birth 2000-02-29 --settings-dir " + Quoted(dir));
    ASSERT_EQ(0u, run.exitCode) << run.err;
    // The folder had no file, so set fills in the rest from the defaults. The month shown stays
    // 2000-06 and does not become today's, unlike the first use of the settings home.
    std::vector<int> expected = DEFAULTS;
    expected[0] = 2000;
    expected[1] = 2;
    expected[2] = 29;
    EXPECT_TRUE(SameBytes(IntBytes(expected), ReadFileBytes(dir.File("vy_bio.dat"))));
}

/* The CSV lines of info: day, date, weekday, three values, critical cycles. */
static std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
    // Walks the text line by line and cuts each line at its commas. Quotes get no special
    // treatment, so a field must not contain a comma. A newline at the very end adds no extra row,
    // while an empty line gives a row with one empty field.
    std::vector<std::vector<std::string>> rows;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // When the last line has no newline, end is npos and the length is huge; substr then stops
        // at the end of the text.
        std::string line = text.substr(start, end - start);
        std::vector<std::string> fields;
        size_t from = 0;
        for (size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1) {
            fields.push_back(line.substr(from, comma - from));
        }
        // The text after the last comma is kept even when empty. A day with no critical cycle ends
        // in a comma and so still has seven fields.
        fields.push_back(line.substr(from));
        rows.push_back(fields);
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return rows;
}

TEST(BiohostInfo, DatesAndWeekdaysOfTheRealCalendar) {
    // The months are written as a user may type them and the dates as the report pads them: 1-01
    // is shown as 0001-01-01. The century years test the leap rule: 2100 has no February 29, so
    // March 1 is a Monday, where a leap day would make it a Tuesday.
    const struct {
        const char* month;
        int day;
        const char* date;
        const char* weekday;
    } cases[] = {
        {"2000-06", 1, "2000-06-01", "Thu"}, {"2000-02", 1, "2000-02-01", "Tue"},
        {"1970-01", 1, "1970-01-01", "Thu"}, {"2026-12", 25, "2026-12-25", "Fri"},
        {"1-01", 1, "0001-01-01", "Mon"},    {"3000-12", 31, "3000-12-31", "Wed"},
        {"1600-03", 1, "1600-03-01", "Wed"}, {"2100-03", 1, "2100-03-01", "Mon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        TempDir dir;
        BiohostRun run = RunBiohost(std::string("info --csv --month ") + c.month +
                                    " --settings-dir " + Quoted(dir));
        ASSERT_EQ(0u, run.exitCode) << run.err;
        std::vector<std::vector<std::string>> rows = CsvRows(run.out);
        // Row 0 is the header, so day d is row d. Stops here when the month is too short, before
        // the row is indexed.
        ASSERT_GT(rows.size(), (size_t)c.day) << run.out;
        EXPECT_EQ(std::vector<std::string>({"day", "date", "weekday", "physical", "emotional",
                                            "intellectual", "critical"}),
                  rows[0]);
        ASSERT_EQ(7u, rows[(size_t)c.day].size()) << run.out;
        EXPECT_EQ(std::to_string(c.day), rows[(size_t)c.day][0]);
        EXPECT_EQ(c.date, rows[(size_t)c.day][1]);
        EXPECT_EQ(c.weekday, rows[(size_t)c.day][2]);
    }
}

TEST(BiohostInfo, CsvAndTableAgreeWithTheJsonAndShowNoNegativeZero) {
    /* The default month holds an emotional value a hair below zero (day 26,
       a whole cycle from the phase), which rounds to zero. */
    TempDir dir;
    std::string settings = " --settings-dir " + Quoted(dir);
    BiohostRun json = RunBiohost("info --json" + settings);
    BiohostRun csv = RunBiohost("info --csv" + settings);
    BiohostRun table = RunBiohost("info" + settings);
    for (const BiohostRun* run : {&json, &csv, &table}) {
        EXPECT_EQ(0u, run->exitCode) << run->err;
        EXPECT_EQ(std::string::npos, run->out.find("-0.0")) << run->out;
    }
    std::vector<std::vector<std::string>> rows = CsvRows(csv.out);
    ASSERT_EQ(31u, rows.size()) << csv.out; /* the header and 30 days of June */
    for (size_t day = 1; day < rows.size(); day++) {
        SCOPED_TRACE(day);
        ASSERT_EQ(7u, rows[day].size());
        // Put together from the CSV's own text, not from parsed numbers, so the JSON must show the
        // same digits, signs and rounding.
        std::string entry =
            "{\"day\": " + rows[day][0] + ", \"date\": \"" + rows[day][1] + "\", \"weekday\": \"" +
            rows[day][2] + "\", \"physical\": " + rows[day][3] +
            ", \"emotional\": " + rows[day][4] + ", \"intellectual\": " + rows[day][5] + "}";
        EXPECT_NE(std::string::npos, json.out.find(entry)) << entry;
        char line[160];
        // The table's columns are fixed: the day in three places, the weekday padded on the right
        // to seven, and the values padded on the left to the width of their headings.
        snprintf(line, sizeof(line), "%3d  %s  %-7s  %8s  %9s  %12s\n", (int)day,
                 rows[day][1].c_str(), rows[day][2].c_str(), rows[day][3].c_str(),
                 rows[day][4].c_str(), rows[day][5].c_str());
        EXPECT_NE(std::string::npos, table.out.find(line)) << line;
    }
    /* The critical column against the JSON's lists of the default month. */
    EXPECT_EQ("physical", rows[3][6]);
    // The emotional cycle starts the month at 3 of 28, so it reaches its half, 14, after 11 days,
    // at the start of day 12, and its end, 28, after 25 days, on day 26. The physical cycle, at 21
    // of 23, ends 2 days in, on day 3, and again 23 days later, also on day 26.
    EXPECT_EQ("emotional", rows[12][6]);
    EXPECT_EQ("physical emotional", rows[26][6]);
    EXPECT_EQ("intellectual", rows[1][6]);
    EXPECT_EQ("", rows[2][6]);
}

TEST(BiohostInfo, PlotFitsTheWidthAndPutsEachCycleWhereItsValueIs) {
    TempDir dir;
    BiohostRun csv = RunBiohost("info --csv --settings-dir " + Quoted(dir));
    // Only the critical column is used here; the values are worked out anew from the phases, so
    // the plot is not checked against rounded numbers.
    std::vector<std::vector<std::string>> rows = CsvRows(csv.out);
    ASSERT_EQ(31u, rows.size()) << csv.out;
    static const char MARKS[3] = {'P', 'E', 'I'};
    /* The default month's phases (day count 10923) and the cycles' lengths. */
    const int phases[3] = {21, 3, 0}, cycleDays[3] = {23, 28, 33};
    const double pi = 3.14159265358979323846;
    for (int width : {60, 80, 97, 132, 250}) {
        SCOPED_TRACE("COLUMNS=" + std::to_string(width));
        // Biohost inherits the variable when it starts, so it must be set before the run. It is
        // removed at the end of each round.
        ScopedVariable columns("COLUMNS", std::to_string(width));
        BiohostRun run = RunBiohost("info --plot --settings-dir " + Quoted(dir));
        ASSERT_EQ(0u, run.exitCode) << run.err;
        std::vector<std::string> lines = TextLines(run.out);
        /* A header, 17 rows from +100 to -100, the critical days, the day
           numbers and two lines of legend. */
        ASSERT_EQ(22u, lines.size()) << run.out;
        // Six columns go to the level's label, and the 30 days share the rest evenly in whole
        // columns. The widths tried give 1, 2, 3, 4 and 8 columns a day; at 80 that is 74 / 30 =
        // 2, so the rows are 66 wide and the remaining 14 columns stay unused.
        int perDay = (width - 6) / 30;
        for (const std::string& line : lines) {
            EXPECT_LE((int)line.size(), width) << line;
        }
        // Rows 1 to 17 are the levels, 18 the critical days and 19 the day numbers. They are
        // padded to full width, which also makes the lookups by column below stay inside the line.
        for (int row = 1; row <= 19; row++) {
            EXPECT_EQ((size_t)(6 + 30 * perDay), lines[(size_t)row].size()) << lines[row];
        }
        // Row 9 is the zero level, 100 - 12.5 * 8. Its label is six characters long, the same six
        // that the width leaves free.
        EXPECT_EQ(0u, lines[9].rfind("   0 |", 0)) << lines[9];
        for (int day = 1; day <= 30; day++) {
            size_t x = 6 + (size_t)(day - 1) * perDay;
            for (int c = 0; c < 3; c++) {
                /* The mark in the day's first column sits in the row whose
                   level (+100, +87.5, ... -100: 12.5 apart) is nearest its value,
                   unless another cycle shares the cell; a value halfway
                   between two levels may take either. */
                double value = 100.0 * sin(2.0 * pi * (phases[c] + day - 1) / cycleDays[c]);
                for (int row = 1; row <= 17; row++) {
                    char cell = lines[(size_t)row][x];
                    double distance = fabs(value - (100.0 - 12.5 * (row - 1)));
                    // 6.25 is half the step between two levels. A value that far from a row is
                    // equally near the next one, and rounding decides between them, so neither row
                    // is checked.
                    if (fabs(distance - 6.25) < 1e-6) {
                        continue;
                    }
                    // Physical on day 1 is 100 * sin(2 * pi * 21 / 23), about -52. Row 13 is -50,
                    // only 2 away, so it must hold P, or # for a shared cell; rows 12 and 14 are
                    // over 10 away and must not hold P.
                    if (distance < 6.25) {
                        EXPECT_TRUE(cell == MARKS[c] || cell == '#')
                            << "day " << day << " " << MARKS[c] << " value " << value << " row "
                            << row << " holds '" << cell << "'";
                    } else {
                        EXPECT_NE(MARKS[c], cell)
                            << "day " << day << " value " << value << " marked in row " << row;
                    }
                }
            }
            bool critical = !rows[(size_t)day][6].empty();
            // Any character but a space counts as a mark, so the test does not depend on which one
            // stands for which cycle.
            char mark = lines[18][x];
            EXPECT_EQ(critical, mark != ' ') << "day " << day << " crit '" << mark << "'";
        }
    }
}

TEST(BiohostHelp, ExplainsEveryOptionWithAnExample) {
    // Only the options listed here are looked for, so a new option of a command has to be added to
    // its row to be checked.
    const struct {
        const char* command;
        std::vector<const char*> options;
    } cases[] = {
        {"render",
         {"--out", "--size", "--birth", "--month", "--background", "--settings-dir", "--dll"}},
        {"set", {"--birth", "--month", "--background", "--settings-dir"}},
        {"options", {"--settings-dir", "--dll"}},
        {"view", {"--size", "--settings-dir", "--dll"}},
        {"info", {"--birth", "--month", "--json", "--csv", "--plot", "--settings-dir"}},
        {"compat", {"--man", "--woman", "--json"}},
        {"title", {"--dll"}},
        {"--version", {"--dll"}},
        {"help", {}},
    };
    BiohostRun all = RunBiohost("help");
    ASSERT_EQ(0u, all.exitCode) << all.err;
    EXPECT_NE(std::string::npos, all.out.find("XDG_CONFIG_HOME")) << all.out;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        BiohostRun help = RunBiohost(std::string("help ") + c.command);
        BiohostRun asked = RunBiohost(std::string(c.command) + " --help");
        EXPECT_EQ(0u, help.exitCode) << help.err;
        EXPECT_EQ(0u, asked.exitCode) << asked.err;
        EXPECT_EQ(help.out, asked.out);
        EXPECT_EQ(0u, help.out.rfind(std::string("usage: biohost ") + c.command, 0)) << help.out;
        EXPECT_NE(std::string::npos, help.out.find(std::string("  biohost ") + c.command))
            << "no example: " << help.out;
        // The line break and two spaces tie the option to the start of a line, and the space after
        // it keeps a longer name from matching: --months does not count as --month.
        for (const char* option : c.options) {
            /* Each option has a line of its own that explains it. */
            EXPECT_NE(std::string::npos, help.out.find(std::string("\n  ") + option + " "))
                << option << " in " << help.out;
        }
        // Everything after the first blank line, which leaves out the usage line. The full help
        // must contain this text unchanged, so the two cannot drift apart.
        std::string body = help.out.substr(help.out.find("\n\n") + 2);
        EXPECT_NE(std::string::npos, all.out.find(body)) << "not in biohost help";
    }
}
