/*
 * Starts biohost.exe from the test program's directory and converts paths and code page bytes to
 * the text its output is compared with. RunBiohost passes the choice of UTF-8 through an
 * environment variable, which is held in this process just for the length of the run.
 */
#include "biohost_run.h"

#include <vector>

BiohostRun RunBiohost(const std::string& arguments, const BiohostRunOptions& options) {
    if (options.utf8) {
        SetEnvironmentVariableA("BIOHOST_UTF8", "1");
    }
    BiohostRun run = RunProgram("\"" + ProgramDirectory() + "biohost.exe\" " + arguments,
                                options.mergeErrors, options.whileRunning, options.timeoutMs);
    if (options.utf8) {
        // Removed again, or a later run with utf8 false would still find the variable set.
        SetEnvironmentVariableA("BIOHOST_UTF8", nullptr);
    }
    return run;
}

std::string ShownPath(const std::string& path) {
    typedef char*(__cdecl * UnixFileNameFn)(const WCHAR*);
    UnixFileNameFn toUnix = (UnixFileNameFn)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"),
                                                                  "wine_get_unix_file_name");
    // The length -1 makes the count include the terminating null, so wide ends in one.
    int units = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    if (toUnix == nullptr || units <= 0) {
        return path;
    }
    std::vector<WCHAR> wide((size_t)units);
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), units);
    char* unixPath = toUnix(wide.data());
    if (unixPath == nullptr) {
        return path;
    }
    std::string shown = unixPath;
    // Wine allocates the returned name on the process heap and leaves it to the caller to free,
    // hence the copy first.
    HeapFree(GetProcessHeap(), 0, unixPath);
    return shown;
}

std::string Utf8FromCodePage(UINT codePage, const char* text) {
    // The flag makes bytes that are invalid in the code page give 0, so a comparison fails with a
    // readable text.
    int units = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (units <= 0) {
        return "(not valid in code page " + std::to_string(codePage) + ")";
    }
    std::vector<WCHAR> wide((size_t)units);
    MultiByteToWideChar(codePage, 0, text, -1, wide.data(), units);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8((size_t)bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, &utf8[0], bytes, nullptr, nullptr);
    // bytes counts the terminator: "ab" gives 3, and 2 are kept.
    utf8.resize((size_t)bytes - 1);
    return utf8;
}

std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}
