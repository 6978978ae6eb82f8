#ifndef BIO_TEST_SUPPORT_H
#define BIO_TEST_SUPPORT_H

#include <windows.h>
#include <functional>
#include <string>
#include <vector>

#include "image/dib.h"
#include "resources/plugin_contract.h"

/* A 24-bit (or other depth) packed DIB in its own global block, followed by
   guard bytes that a test checks were not touched. */
struct TestImage {
    PackedDib* dib = nullptr;
    size_t size = 0; /* header and pixel rows, without the guard */

    TestImage(int width, int height, int bitCount = 24, unsigned char fill = 128);
    ~TestImage();
    TestImage(const TestImage&) = delete;
    TestImage& operator=(const TestImage&) = delete;

    int Width() const {
        return dib->biWidth;
    }
    int Height() const {
        return dib->biHeight;
    }
    int Stride() const;
    unsigned char* Bytes() const {
        return (unsigned char*)dib;
    }
    /* The pixel at (x, y), rows counted from the top, as 0xRRGGBB. */
    unsigned Pixel(int x, int y) const;
    bool GuardIntact() const;
    std::vector<unsigned char> Snapshot() const;
};

enum { TEST_IMAGE_GUARD = 64 };

/* A memory DC holding a 32-bit top-down DIB section of width x height, every
   pixel set to fill, to draw into or copy a window into and read back. */
struct TestCanvas {
    int width = 0, height = 0;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    unsigned* bits = nullptr; /* null when the section could not be made */

    TestCanvas(int width, int height, unsigned fill = 0);
    ~TestCanvas();
    TestCanvas(const TestCanvas&) = delete;
    TestCanvas& operator=(const TestCanvas&) = delete;

    bool Ready() const {
        return bits != nullptr;
    }
    /* The pixel at (x, y), rows counted from the top, as 0xRRGGBB. */
    unsigned Pixel(int x, int y) const;
    /* Every pixel as 0xRRGGBB, rows from the top; empty when not Ready(). */
    std::vector<unsigned> Pixels() const;
};

/* A new empty directory under the temporary directory, removed with its
   contents at the end. Path() ends in a backslash. */
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    const char* Path() const {
        return path.c_str();
    }
    std::string File(const char* name) const {
        return path + name;
    }
};

std::vector<unsigned char> ReadFileBytes(const std::string& path, bool* exists = nullptr);
void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);
bool FileExists(const std::string& path);
/* The names in a directory (given with its trailing separator), sorted, without
   "." and "..". */
std::vector<std::string> DirectoryEntries(const std::string& directory);
/* A directory under base whose path, with its trailing separator, is exactly
   `length` characters, made of parts of at most 100; every part that the
   system can create is created. */
std::string DirectoryOfLength(const TempDir& base, size_t length);

/* A colour 0xRRGGBB as "RRGGBB", and bytes as pairs of hex digits, "(empty)"
   for none: for messages that show what came back. */
std::string Hex(unsigned rgb);
std::string Hex(const std::vector<unsigned char>& bytes);
/* The text with every character above 0x7F shown as \uXXXX. */
std::string Narrow(const std::wstring& text);
/* The number of '\n' in a text. */
int CountLines(const std::string& text);

/* The little-endian bytes of a sequence of 32-bit integers. */
std::vector<unsigned char> IntBytes(const std::vector<int>& values);

/* A message-only window that counts the completion messages
   (FILTER_DONE_MESSAGE) it receives. While it watches an image, each message
   also copies the image as it stands then, so a test can tell that the message
   came after the last pixel. */
struct HostWindow {
    HWND hwnd = nullptr;
    HostWindow();
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    int Messages() const;
    /* Also forgets the copy and the parameters seen. */
    void ResetMessages();
    void Watch(const TestImage* image);

    int messages = 0;
    bool parametersZero = true; /* every message came with wParam 0 and lParam 0 */
    const TestImage* watched = nullptr;
    std::vector<unsigned char> imageAtMessage; /* the last message's copy */
};

/* The plug-in DLL beside the test program, loaded as a host loads it. */
struct Plugin {
    HMODULE module = nullptr;
    Plugin();
    ~Plugin();
    void* Export(int ordinal) const;
};

/* The smallest rectangle holding a set of pixels; Empty() until one is added. */
struct PixelBox {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    bool Empty() const {
        return maxX < 0;
    }
    void Add(int x, int y) {
        minX = x < minX ? x : minX;
        maxX = x > maxX ? x : maxX;
        minY = y < minY ? y : minY;
        maxY = y > maxY ? y : maxY;
    }
};

/* The box of the pixels (x, y), x0 <= x < x1 and y0 <= y < y1, for which
   isInk(x, y) holds. */
template <typename IsInk> PixelBox BoxWhere(int x0, int y0, int x1, int y1, IsInk isInk) {
    PixelBox box;
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            if (isInk(x, y)) {
                box.Add(x, y);
            }
        }
    }
    return box;
}

/* A program run as a process of its own, with what it printed. */
struct ProcessRun {
    bool started = false;
    bool ended = false; /* within the time allowed; otherwise it was terminated */
    DWORD exitCode = 0xFFFFFFFF;
    std::string out, err; /* with mergeErrors, both streams are in out */
};

/* Runs a command line with its standard output and error on pipes. While it
   runs, whileRunning (if given) may drive it; then the program has up to
   timeoutMs to end, while its outputs are read as they come. */
ProcessRun RunProgram(const std::string& commandLine, bool mergeErrors,
                      const std::function<void(const PROCESS_INFORMATION&)>& whileRunning = nullptr,
                      DWORD timeoutMs = 60000);

/* Directory of the running test program, with a trailing backslash. */
std::string ProgramDirectory();

#endif
