#ifndef BIO_BIOHOST_RUN_H
#define BIO_BIOHOST_RUN_H

#include <windows.h>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

/* How a test runs biohost.exe (the one beside the test program). */
struct BiohostRunOptions {
    /* UTF-8 output, as the Linux wrapper asks for it; otherwise the code
       pages' text that a Windows console program writes. */
    bool utf8 = true;
    /* Both streams in out, in the order written. */
    bool mergeErrors = false;
    /* Drives the program while it runs (a dialog, a window). */
    std::function<void(const PROCESS_INFORMATION&)> whileRunning;
    DWORD timeoutMs = 60000;
};

/* One biohost run: whether it started and ended in time, its exit code and what it
   printed (with utf8, UTF-8 lines ending in a bare line feed). */
typedef ProcessRun BiohostRun;

/* Runs biohost with the arguments (a command line after the program's name). */
BiohostRun RunBiohost(const std::string& arguments,
                      const BiohostRunOptions& options = BiohostRunOptions());

/* A path as biohost prints it: under Wine the Unix one, elsewhere as given. */
std::string ShownPath(const std::string& path);

/* The lines of a text, each without its line feed; a last line without one is left out. */
std::vector<std::string> TextLines(const std::string& text);

/* The UTF-8 form of code page text. */
std::string Utf8FromCodePage(UINT codePage, const char* text);

#endif
