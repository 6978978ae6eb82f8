/*
 * Runs biohost.exe as a separate process and judges it by its exit code, its two output streams
 * and the files it leaves behind. The render tests read the picture files back byte by byte, and
 * the settings tests compare the saved record with one built by hand. Each test works in temporary
 * directories of its own, so a directory listing there also shows files that should not have been
 * written. The tests of wrong commands expect a single line of error text and no output file.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>

#include "assertions.h"
#include "biohost_run.h"
#include "settings/settings.h"
#include "test_support.h"

// Reads four bytes with the lowest first, as BMP headers store them: 36 00 00 00 gives 54. The top
// byte is cast before its shift, since a value of 0x80 or more would not fit a signed int.
static unsigned ReadU32(const std::vector<unsigned char>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (unsigned)b[at + 3] << 24;
}

// The same for PNG, which stores the highest byte first: 00 00 02 58 gives 600.
static unsigned ReadU32BigEndian(const std::vector<unsigned char>& b, size_t at) {
    return (unsigned)b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

TEST(Biohost, RendersBmpOfTheGivenSize) {
    TempDir dir;
    std::string out = dir.File("chart.bmp");
    BiohostRun run = RunBiohost("render --size 31x17 --out \"" + out + "\"");
    ASSERT_EQ(0u, run.exitCode) << run.err;
    std::vector<unsigned char> bmp = ReadFileBytes(out);
    // A row of 31 pixels takes 93 bytes and is padded to a multiple of four, 96. With 17 rows that
    // is 1632 bytes after the 54 of the two headers, 1686 in all. The odd width is what brings the
    // padding into the test.
    ASSERT_EQ(14u + 40u + 96u * 17u, bmp.size());
    EXPECT_EQ('B', bmp[0]);
    EXPECT_EQ('M', bmp[1]);
    EXPECT_EQ(bmp.size(), ReadU32(bmp, 2));
    // The pixels begin right after the headers, 14 + 40 = 54, so there is no colour table. Width,
    // height and bits per pixel follow at 18, 22 and 28.
    EXPECT_EQ(54u, ReadU32(bmp, 10));
    EXPECT_EQ(31u, ReadU32(bmp, 18));
    EXPECT_EQ(17u, ReadU32(bmp, 22));
    EXPECT_EQ(24u, bmp[28]);
    EXPECT_NE(std::string::npos, run.out.find("chart.bmp"));
}

TEST(Biohost, RendersDefaultSizePng) {
    TempDir dir;
    std::string out = dir.File("chart.png");
    BiohostRun run = RunBiohost("render --out \"" + out + "\"");
    ASSERT_EQ(0u, run.exitCode) << run.err;
    std::vector<unsigned char> png = ReadFileBytes(out);
    // The 8 byte signature and the whole first chunk (length 4, type 4, data 13, checksum 4) make
    // 33 bytes. Width and height open that chunk's data, at 8 + 4 + 4 = 16 and at 20, so the reads
    // below stay inside the buffer.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(0, memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(600u, ReadU32BigEndian(png, 16));
    EXPECT_EQ(400u, ReadU32BigEndian(png, 20));
}

TEST(Biohost, OptionsChangeTheImageButNotTheSettingsFile) {
    TempDir saved, holding;
    // Differs from the record in the other folder just where the options apply: the birth date,
    // the year and month of the chart, and the last three values, the background. The 12 after the
    // month is the same in both, because --month gives no day.
    std::vector<unsigned char> file =
        IntBytes({1970, 7, 6, 2000, 6, 12, 1970, 7, 6, 1996, 11, 16, 245, 245, 255});
    WriteFileBytes(saved.File("vy_bio.dat"), file);
    /* The record the options describe, saved in a folder of its own. */
    WriteFileBytes(holding.File("vy_bio.dat"),
                   IntBytes({1985, 2, 28, 2010, 12, 12, 1970, 7, 6, 1996, 11, 16, 1, 2, 3}));
    std::string withOptions = saved.File("options.bmp"), fromFile = saved.File("file.bmp");
    /* Without their trailing separators. */
    std::string savedDir = saved.path.substr(0, saved.path.size() - 1);
    std::string holdingDir = holding.path.substr(0, holding.path.size() - 1);
    BiohostRun run =
        RunBiohost("render --size 300x200 --out \"" + withOptions + "\" --settings-dir \"" +
                   savedDir + "\" --birth 1985-02-28 --month 2010-12 --background 1,2,3");
    ASSERT_EQ(0u, run.exitCode) << run.err;
    // The options count for the one render alone, so the saved record must still hold its old
    // dates and colour.
    EXPECT_TRUE(SameBytes(file, ReadFileBytes(saved.File("vy_bio.dat"))));
    run = RunBiohost("render --size 300x200 --out \"" + fromFile + "\" --settings-dir \"" +
                     holdingDir + "\"");
    ASSERT_EQ(0u, run.exitCode) << run.err;
    // Equal pictures show that each option reached the render with the same effect as the value
    // stored in a file.
    EXPECT_TRUE(SameBytes(ReadFileBytes(fromFile), ReadFileBytes(withOptions)));
    EXPECT_EQ(std::vector<std::string>({"file.bmp", "options.bmp", "vy_bio.dat"}),
              DirectoryEntries(saved.path));
}

/* Every file below a directory (given with its trailing separator), folders
   searched too, by their full paths, sorted. */
static std::vector<std::string> FilesUnder(const std::string& directory) {
    std::vector<std::string> files;
    for (const std::string& name : DirectoryEntries(directory)) {
        std::string path = directory + name;
        DWORD attributes = GetFileAttributesA(path.c_str());
        // The failure value has all bits set, so the directory bit alone would send a failed
        // lookup into the recursion. Such a path is listed as a file instead.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            std::vector<std::string> inner = FilesUnder(path + "\\");
            files.insert(files.end(), inner.begin(), inner.end());
        } else {
            files.push_back(path);
        }
    }
    // The inner lists arrive sorted, but they are mixed with files of this level, so the joined
    // list is sorted again.
    std::sort(files.begin(), files.end());
    return files;
}

/* --settings-dir at the longest directory the module can name its file in, and one
   either side, given with its separator or without (biohost adds one): up to the
   longest the render saves there, past it the command is refused in one line. */
TEST(Biohost, SettingsDirectoriesUpToTheLongestUsableLength) {
    // The limit counts the separator. A directory given without it is therefore one character
    // shorter on the command line than its row's length says, and must meet the same limit once
    // biohost has added it.
    const struct {
        const char* name;
        size_t length; /* with the separator that biohost adds */
        bool separatorGiven, usable;
    } rows[] = {
        {"one short of the longest", SETTINGS_MAX_DIRECTORY - 1, true, true},
        {"the longest", SETTINGS_MAX_DIRECTORY, true, true},
        {"one too long", SETTINGS_MAX_DIRECTORY + 1, true, false},
        {"the longest once the separator is added", SETTINGS_MAX_DIRECTORY, false, true},
        {"one too long once the separator is added", SETTINGS_MAX_DIRECTORY + 1, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir base;
        std::string dir = DirectoryOfLength(base, row.length);
        // The rows differ by single characters, so a directory of any other length would test the
        // wrong side of the limit.
        ASSERT_EQ(dir.size(), row.length);
        ASSERT_TRUE(FileExists(dir)) << dir;
        /* A backslash before the closing quote is doubled, or it would escape the quote. */
        std::string given = row.separatorGiven ? dir + "\\" : dir.substr(0, dir.size() - 1);
        BiohostRun run = RunBiohost("set --settings-dir \"" + given + "\" --birth 1985-02-28");
        if (row.usable) {
            EXPECT_EQ(0u, run.exitCode) << run.err;
            std::vector<unsigned char> saved = ReadFileBytes(dir + "vy_bio.dat");
            // The record is 15 integers of four bytes. It is written whole although the command
            // gives just the birth date, which fills the first 12 bytes.
            ASSERT_EQ(60u, saved.size());
            EXPECT_TRUE(SameBytes(IntBytes({1985, 2, 28}),
                                  std::vector<unsigned char>(saved.begin(), saved.begin() + 12)));
            // Searching from the base down shows that the file was saved in the long directory and
            // nowhere else below the base.
            EXPECT_EQ(std::vector<std::string>({dir + "vy_bio.dat"}), FilesUnder(base.path));
        } else {
            EXPECT_TRUE(OneLineMistake(run.exitCode, run.out, run.err, "longer than"));
            /* Not saved under a shortened name or in a folder further up either. */
            EXPECT_EQ(std::vector<std::string>(), FilesUnder(base.path));
        }
    }
}

TEST(Biohost, MistakesGiveOneLineAndNoFile) {
    TempDir dir;
    std::string out = dir.File("x.bmp");
    std::string quoted = "\"" + out + "\"";
    // Each row pairs a command with a piece of text its error line has to contain. Some values
    // have the wrong form (600x, 0x10), others the right form but an impossible value: month 13,
    // year 3001, colour 300, or 31 February, where the message names the 28 days of that month.
    const struct {
        std::string arguments;
        const char* mentions;
    } cases[] = {
        {"render --out " + quoted + " --colour 1", "--colour"},
        {"render --out " + quoted + " --size 600x", "WxH"},
        {"render --out " + quoted + " --size 0x10", "WxH"},
        {"render --out " + quoted + " --birth 2000-13-01", "YYYY-MM-DD"},
        {"render --out " + quoted + " --birth 2000-1-1x", "YYYY-MM-DD"},
        {"render --out " + quoted + " --birth 1990-02-31", "1990-02 has 28 days"},
        {"render --out " + quoted + " --month 3001-01", "YYYY-MM"},
        {"render --out " + quoted + " --background 1,2,300", "R,G,B"},
        {"render --out " + quoted + " --background 1,2", "R,G,B"},
        {"render --out " + quoted + " --size", "needs a value"},
        {"render", "--out"},
        {"render --out " + quoted + " --dll \"" + dir.File("none.dll") + "\"", "none.dll: "},
        {"render --out " + quoted + " --dll kernel32.dll", "FilterProc"},
        {"render --out " + quoted + " --dll \"" + ProgramDirectory() + "refusing_plugin.dll\"",
         "returned 0"},
        {"render --out " + quoted + " --settings-dir \"" + dir.File("nothere") + "\"",
         "no such directory"},
        {"render --out \"" + dir.File("missing\\x.bmp") + "\"", "cannot be written: "},
        {"render --out \"" + dir.File("x.jpg") + "\"", ".png"},
        {"paint", "unknown command"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        BiohostRun run = RunBiohost(c.arguments);
        EXPECT_TRUE(OneLineMistake(run.exitCode, run.out, run.err, c.mentions));
        EXPECT_FALSE(FileExists(out));
        // A picture left under this second name would count as output too. The directory serves
        // all the cases, so a file left by one of them also fails those after it.
        EXPECT_FALSE(FileExists(out + ".part.bmp"));
    }
    // A refused command must not create a settings file beside the picture either.
    EXPECT_FALSE(FileExists(dir.File("vy_bio.dat")));
}

TEST(Biohost, PrintsTheTitle) {
    /* In the code pages' text, as a Windows console gets it. */
    BiohostRunOptions codePageText;
    // RunBiohost then does not set BIOHOST_UTF8, so the program picks its plain console output.
    codePageText.utf8 = false;
    BiohostRun run = RunBiohost("title", codePageText);
    EXPECT_EQ(0u, run.exitCode) << run.err;
    /* The title's three words, whatever the code pages make of the Korean letters. */
    EXPECT_EQ(1, CountLines(run.out)) << run.out;
    // Three words are parted by two spaces, which can be counted without knowing how the letters
    // were converted.
    EXPECT_EQ(2, std::count(run.out.begin(), run.out.end(), ' ')) << run.out;
}
