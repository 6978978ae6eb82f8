#include "biohost_run.h"

#include <vector>

#include "test_support.h"

/* Reads a pipe to its end on a thread of its own, so that neither stream can
   fill up while the other is read. */
struct PipeReader {
    HANDLE pipe;
    std::string text;
};

static DWORD WINAPI ReadPipe(void* context) {
    PipeReader* reader = (PipeReader*)context;
    char buffer[4096];
    DWORD n;
    while (ReadFile(reader->pipe, buffer, sizeof(buffer), &n, nullptr) && n > 0) {
        reader->text.append(buffer, n);
    }
    return 0;
}

BiohostRun RunBiohost(const std::string& arguments) {
    BiohostRun result;
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    CreatePipe(&outRead, &outWrite, &inherit, 0);
    CreatePipe(&errRead, &errWrite, &inherit, 0);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    std::string command = "\"" + ProgramDirectory() + "biohost.exe\" " + arguments;
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    SetEnvironmentVariableA("BIOHOST_UTF8", "1");
    PROCESS_INFORMATION process = {};
    BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                  &startup, &process);
    SetEnvironmentVariableA("BIOHOST_UTF8", nullptr);
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    PipeReader out = {outRead, ""}, err = {errRead, ""};
    if (started) {
        HANDLE errThread = CreateThread(nullptr, 0, ReadPipe, &err, 0, nullptr);
        ReadPipe(&out);
        WaitForSingleObject(errThread, INFINITE);
        CloseHandle(errThread);
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &result.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    result.out = out.text;
    result.err = err.text;
    CloseHandle(outRead);
    CloseHandle(errRead);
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
