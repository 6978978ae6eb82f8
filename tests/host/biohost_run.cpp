#include "biohost_run.h"

#include <vector>

#include "test_support.h"

BiohostRun RunBiohost(const std::string& arguments) {
    SetEnvironmentVariableA("BIOHOST_UTF8", "1");
    ProcessRun run = RunProgram("\"" + ProgramDirectory() + "biohost.exe\" " + arguments, false);
    SetEnvironmentVariableA("BIOHOST_UTF8", nullptr);
    BiohostRun result;
    result.exitCode = run.exitCode;
    result.out = run.out;
    result.err = run.err;
    return result;
}

std::string Utf8FromCodePage(UINT codePage, const char* text) {
    int units = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (units <= 0) {
        return "(not valid in code page " + std::to_string(codePage) + ")";
    }
    std::vector<WCHAR> wide((size_t)units);
    MultiByteToWideChar(codePage, 0, text, -1, wide.data(), units);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8((size_t)bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, &utf8[0], bytes, nullptr, nullptr);
    utf8.resize((size_t)bytes - 1);
    return utf8;
}
