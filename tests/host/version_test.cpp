/* "biohost --version": biohost's version and the loaded plug-in's, each read
   from the file's own version resource. */
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "biohost_run.h"
#include "test_support.h"

/* The program's folder as biohost prints it: under Wine, drive Z: is the Unix
   root and paths are shown the Unix way. */
static std::string ShownDirectory() {
    std::string dir = ProgramDirectory();
    // Wine's kernel32 alone exports this name, so on Windows a real drive Z: keeps its spelling;
    // under Wine a folder on another drive does too.
    if (GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name") == nullptr ||
        dir.compare(0, 2, "Z:") != 0) {
        return dir;
    }
    dir.erase(0, 2);
    std::replace(dir.begin(), dir.end(), '\\', '/');
    return dir;
}

TEST(BiohostVersion, NamesEachFileItsVersionAndPath) {
    const std::string dir = ProgramDirectory(), shown = ShownDirectory();
    const std::string host = "biohost " BIO_TEST_VERSION " (" + shown + "biohost.exe)\n";
    const struct {
        const char* name;
        std::string arguments, out;
    } cases[] = {
        {"the DLL beside biohost", "--version",
         host + "plug-in " BIO_TEST_VERSION " (" + shown + "vy_bio.dll)\n"},
        /* A version biohost does not carry: read from the loaded file. */
        {"another plug-in", "--version --dll \"" + dir + "versioned_plugin.dll\"",
         host + "plug-in 7.8.9 (" + shown + "versioned_plugin.dll)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BiohostRun run = RunBiohost(c.arguments);
        EXPECT_EQ(0u, run.exitCode) << run.err;
        EXPECT_EQ(c.out, run.out);
        // Standard error must stay empty too, so a warning printed beside the right output still
        // fails the case.
        EXPECT_EQ("", run.err);
    }
}

// Exit code 1 means the command line was accepted but the plug-in failed: biohost's own line is
// already on standard output by then. Exit code 2 means the command line was refused, and nothing
// may have been printed there.
TEST(BiohostVersion, APlugInWithoutAVersionOrAMistakeFailsInOneLine) {
    const std::string dir = ProgramDirectory(), shown = ShownDirectory();
    const std::string host = "biohost " BIO_TEST_VERSION " (" + shown + "biohost.exe)\n";
    const struct {
        const char* name;
        std::string arguments;
        unsigned exitCode;
        std::string out, mentions;
    } cases[] = {
        {"no version resource", "--version --dll \"" + dir + "refusing_plugin.dll\"", 1, host,
         "has no version resource (" + shown + "refusing_plugin.dll)"},
        {"no such plug-in", "--version --dll \"" + dir + "missing.dll\"", 1, host,
         "cannot load the plug-in"},
        {"unknown option", "--version --size 3x3", 2, "", "unknown option --size"},
        {"no value", "--version --dll", 2, "", "--dll needs a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BiohostRun run = RunBiohost(c.arguments);
        EXPECT_EQ(c.exitCode, run.exitCode);
        EXPECT_EQ(c.out, run.out);
        // Counting newlines pins the error to one terminated line: a second line, or a message
        // without its newline, fails even when the expected words are found.
        EXPECT_EQ(1, (int)std::count(run.err.begin(), run.err.end(), '\n')) << run.err;
        EXPECT_NE(std::string::npos, run.err.find(c.mentions)) << run.err;
    }
}
