/*
 * Supplies what tests need around the code they check: images and files to feed it, a window and a
 * loaded DLL to drive it with, and a runner for whole programs. The image, directory, window and
 * library objects take their resource in the constructor and release it in the destructor.
 * TestImage sets known bytes behind its pixels for a later check, and HostWindow's procedure finds
 * its object through a pointer stored in the window. RunProgram alternates between waiting for a
 * process and emptying its pipes until it ends or its time is up.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>

/* Computed here rather than by the module, so end-to-end tests do not link it. */
static long long RowStride(int width, int bitCount) {
    // Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes. The 64-bit product keeps very wide images from overflowing.
    return ((long long)width * bitCount + 31) / 32 * 4;
}

TestImage::TestImage(int width, int height, int bitCount, unsigned char fill) {
    long long stride = RowStride(width, bitCount);
    // A negative height marks a top-down image and only its magnitude counts rows. It is widened
    // before the sign changes, since the smallest int has no positive counterpart.
    long long rows = height < 0 ? -(long long)height : height;
    size = (size_t)(DIB_HEADER_SIZE + stride * rows);
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size + TEST_IMAGE_GUARD);
    dib = (PackedDib*)GlobalLock(handle);
    memset(Bytes() + DIB_HEADER_SIZE, fill, size - DIB_HEADER_SIZE);
    // The guard starts at size, so Snapshot leaves it out and GuardIntact looks at nothing else.
    memset(Bytes() + size, 0xA5, TEST_IMAGE_GUARD);
    DibFillHeader(dib, width, height, bitCount);
}

TestImage::~TestImage() {
    // The block stays locked for the object's whole life, which keeps dib valid; the handle is
    // found again from that pointer instead of being stored.
    HGLOBAL handle = GlobalHandle(dib);
    GlobalUnlock(handle);
    GlobalFree(handle);
}

int TestImage::Stride() const {
    return (int)RowStride(dib->biWidth, dib->biBitCount);
}

unsigned TestImage::Pixel(int x, int y) const {
    // Rows are stored bottom first: in an image 100 high, y = 0 is stored row 99. The three bytes
    // are blue, green, red, so this suits only 24-bit images with a positive height.
    const unsigned char* p =
        Bytes() + DIB_HEADER_SIZE + (size_t)(Height() - 1 - y) * Stride() + 3 * x;
    return (unsigned)p[2] << 16 | (unsigned)p[1] << 8 | p[0];
}

bool TestImage::GuardIntact() const {
    for (int i = 0; i < TEST_IMAGE_GUARD; i++) {
        if (Bytes()[size + i] != 0xA5) {
            return false;
        }
    }
    return true;
}

std::vector<unsigned char> TestImage::Snapshot() const {
    return std::vector<unsigned char>(Bytes(), Bytes() + size);
}

// The directory must come with its trailing backslash, as the search pattern and the entries'
// paths are simply appended to it. Contents go first, because RemoveDirectoryA removes only an
// empty directory.
static void RemoveTree(const std::string& directory) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((directory + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") {
                continue;
            }
            std::string full = directory + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(full + "\\");
            } else {
                // DeleteFileA refuses a read-only file, and tests may leave some behind.
                SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(full.c_str());
            }
        } while (FindNextFileA(search, &found));
        // An open search keeps the directory in use, so it has to be closed before the removal
        // below.
        FindClose(search);
    }
    RemoveDirectoryA(directory.c_str());
}

TempDir::TempDir() {
    char base[MAX_PATH];
    GetTempPathA(sizeof(base), base);
    static int counter;
    for (;;) {
        char name[MAX_PATH + 64];
        snprintf(name, sizeof(name), "%sbiotest-%lu-%lu-%d\\", base,
                 (unsigned long)GetCurrentProcessId(), (unsigned long)GetTickCount(), counter++);
        // Fails when the name already exists, so success means a new, empty directory. Each
        // further try has the next counter value in its name.
        if (CreateDirectoryA(name, nullptr)) {
            path = name;
            return;
        }
    }
}

TempDir::~TempDir() {
    RemoveTree(path);
}

// With 250 characters to add, the parts are 100, 100 and 47, each followed by a backslash: 101 +
// 101 + 48. A base already long enough comes back unchanged.
std::string DirectoryOfLength(const TempDir& base, size_t length) {
    const size_t LONGEST_PART = 100;
    std::string path = base.path;
    while (path.size() < length) {
        size_t room = length - path.size() - 1;
        /* A part, then its separator; a last part of at least one character. */
        size_t part = room > LONGEST_PART + 1 ? LONGEST_PART : room;
        path += std::string(part, 'd') + "\\";
        CreateDirectoryA(path.c_str(), nullptr);
    }
    return path;
}

std::string Hex(unsigned rgb) {
    char text[16];
    snprintf(text, sizeof(text), "%06X", rgb);
    return text;
}

std::string Hex(const std::vector<unsigned char>& bytes) {
    std::string text;
    for (unsigned char b : bytes) {
        char pair[4];
        snprintf(pair, sizeof(pair), "%02x", b);
        text += pair;
    }
    return text.empty() ? "(empty)" : text;
}

std::string Narrow(const std::wstring& text) {
    std::string narrow;
    // wchar_t is 16 bits on Windows, so a character beyond U+FFFF comes out as two escapes, one
    // for each surrogate.
    for (wchar_t c : text) {
        if (c < 0x80) {
            narrow += (char)c;
        } else {
            char escape[16];
            snprintf(escape, sizeof(escape), "\\u%04X", (unsigned)c);
            narrow += escape;
        }
    }
    return narrow;
}

int CountLines(const std::string& text) {
    return (int)std::count(text.begin(), text.end(), '\n');
}

// A file that cannot be opened and an empty one both give no bytes; exists tells them apart.
std::vector<unsigned char> ReadFileBytes(const std::string& path, bool* exists) {
    std::vector<unsigned char> bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (exists) {
        *exists = file != nullptr;
    }
    if (!file) {
        return bytes;
    }
    unsigned char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    fclose(file);
    return bytes;
}

void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file) {
        /* An empty vector's data() may be null, which fwrite must not get. */
        if (!bytes.empty()) {
            fwrite(bytes.data(), 1, bytes.size(), file);
        }
        fclose(file);
    }
}

bool FileExists(const std::string& path) {
    // Also true for a directory.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<unsigned char> IntBytes(const std::vector<int>& values) {
    std::vector<unsigned char> bytes;
    for (int v : values) {
        // Shifting the unsigned value gives the lowest byte first: 258 becomes 02 01 00 00, and -1
        // becomes four FF bytes.
        unsigned u = (unsigned)v;
        for (int i = 0; i < 4; i++) {
            bytes.push_back((unsigned char)(u >> (8 * i)));
        }
    }
    return bytes;
}

static const char HOST_WINDOW_CLASS[] = "BioTestHostWindow";

static LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null for messages that arrive while CreateWindowExA is still running, before the constructor
    // has stored the pointer; those get the default handling.
    HostWindow* host = (HostWindow*)GetWindowLongPtrA(window, GWLP_USERDATA);
    if (message == FILTER_DONE_MESSAGE && host != nullptr) {
        host->messages++;
        // Once false it stays false until ResetMessages, so one bad message among many still
        // shows.
        host->parametersZero = host->parametersZero && wParam == 0 && lParam == 0;
        if (host->watched != nullptr) {
            host->imageAtMessage = host->watched->Snapshot();
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HostWindow::HostWindow() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = HostWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = HOST_WINDOW_CLASS;
    RegisterClassA(&windowClass); /* fails harmlessly when already registered */
    hwnd = CreateWindowExA(0, HOST_WINDOW_CLASS, "host", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           windowClass.hInstance, nullptr);
    // The window now refers to this object by address, which is why HostWindow cannot be copied.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)this);
}

HostWindow::~HostWindow() {
    DestroyWindow(hwnd);
}

int HostWindow::Messages() const {
    return messages;
}

void HostWindow::ResetMessages() {
    messages = 0;
    parametersZero = true;
    imageAtMessage.clear();
}

void HostWindow::Watch(const TestImage* image) {
    // Only the pointer is kept, so the image must outlive the watching; null ends it.
    watched = image;
}

std::string ProgramDirectory() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string full(path, length);
    // Without a backslash, npos + 1 wraps to 0 and the result is empty.
    return full.substr(0, full.find_last_of('\\') + 1);
}

Plugin::Plugin() {
    module = LoadLibraryA((ProgramDirectory() + "vy_bio.dll").c_str());
}

Plugin::~Plugin() {
    if (module) {
        FreeLibrary(module);
    }
}

void* Plugin::Export(int ordinal) const {
    // MAKEINTRESOURCEA passes the number in place of a name, so the lookup goes by ordinal. The
    // result is null when the DLL has no such export.
    return (void*)GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
}

/* A terminated process ends at once; one that does not is a fault to report,
   not to wait for. */
static const DWORD TERMINATED_WAIT_MS = 30000;

/* What the pipe holds now, without waiting for more. */
static void ReadAvailable(HANDLE pipe, std::string* text) {
    DWORD available = 0;
    // ReadFile would block on an empty pipe, so no more is requested than the peek reported. A
    // null pipe is skipped, which lets RunProgram pass errRead even when the streams are merged.
    while (pipe != nullptr && PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) &&
           available > 0) {
        char buffer[4096];
        DWORD got = 0;
        DWORD want = available < sizeof(buffer) ? available : (DWORD)sizeof(buffer);
        if (!ReadFile(pipe, buffer, want, &got, nullptr) || got == 0) {
            return;
        }
        text->append(buffer, got);
    }
}

ProcessRun RunProgram(const std::string& commandLine, bool mergeErrors,
                      const std::function<void(const PROCESS_INFORMATION&)>& whileRunning,
                      DWORD timeoutMs) {
    ProcessRun run;
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0)) {
        return run;
    }
    if (!mergeErrors && !CreatePipe(&errRead, &errWrite, &inherit, 0)) {
        CloseHandle(outRead);
        CloseHandle(outWrite);
        return run;
    }
    // The pipes were created inheritable for the child's sake; the reading ends are this process's
    // own and must not be passed on.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    if (errRead != nullptr) {
        SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outWrite;
    startup.hStdError = mergeErrors ? outWrite : errWrite;
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    PROCESS_INFORMATION process = {};
    run.started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                 &startup, &process) != 0;
    // The child has its own copies by now. Closing these leaves the writing ends to the child and
    // whatever inherits them from it, and releases them too when the start failed.
    CloseHandle(outWrite);
    if (errWrite != nullptr) {
        CloseHandle(errWrite);
    }
    if (run.started) {
        // The time limit starts only after this returns. Nothing empties the pipes until then, so
        // a callback that waits for a program with much output could stall both.
        if (whileRunning) {
            whileRunning(process);
        }
        /* The pipes are emptied while the program runs, so that an output
           larger than a pipe holds cannot stall it. */
        DWORD start = GetTickCount();
        DWORD wait;
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms.
        while ((wait = WaitForSingleObject(process.hProcess, 10)) == WAIT_TIMEOUT &&
               GetTickCount() - start < timeoutMs) {
            ReadAvailable(outRead, &run.out);
            ReadAvailable(errRead, &run.err);
        }
        run.ended = wait == WAIT_OBJECT_0;
        if (!run.ended) {
            // 99 becomes the exit code, so ended must be checked to tell this from a program that
            // returned 99 itself.
            TerminateProcess(process.hProcess, 99);
            if (WaitForSingleObject(process.hProcess, TERMINATED_WAIT_MS) != WAIT_OBJECT_0) {
                ADD_FAILURE() << "the program did not end within " << TERMINATED_WAIT_MS
                              << " ms of being terminated";
            }
        }
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        /* What it wrote is in the pipes now. Not read to their end: a Wine
           system process that the program started (the desktop, services)
           inherits them and keeps them open long after it has ended. */
        ReadAvailable(outRead, &run.out);
        ReadAvailable(errRead, &run.err);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(outRead);
    if (errRead != nullptr) {
        CloseHandle(errRead);
    }
    return run;
}

// A directory that cannot be searched gives an empty list, just as an empty one does.
std::vector<std::string> DirectoryEntries(const std::string& directory) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((directory + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (strcmp(found.cFileName, ".") && strcmp(found.cFileName, "..")) {
                names.push_back(found.cFileName);
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    // The search promises no order, and callers compare the result with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}
