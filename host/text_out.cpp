#include <windows.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <iterator>

#include "text_out.h"

static int utf8Requested;

void InitTextOut(void) {
    char value[8];
    DWORD length = GetEnvironmentVariableA("BIOHOST_UTF8", value, sizeof(value));
    utf8Requested = length == 1 && value[0] == '1';
}

static HANDLE StreamHandle(TextStream stream) {
    return GetStdHandle(stream == TEXT_ERR ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
}

static void WriteBytes(HANDLE handle, const char* bytes, int length) {
    while (length > 0) {
        DWORD written = 0;
        if (!WriteFile(handle, bytes, (DWORD)length, &written, NULL) || written == 0) {
            return; /* a closed pipe: nobody is reading */
        }
        bytes += written;
        length -= (int)written;
    }
}

static void* Allocate(size_t size) {
    return HeapAlloc(GetProcessHeap(), 0, size);
}

static void Release(void* block) {
    if (block != NULL) {
        HeapFree(GetProcessHeap(), 0, block);
    }
}

/* Encodes text in the code page and writes the bytes. */
static void WriteEncoded(HANDLE handle, UINT codePage, const WCHAR* text, int length) {
    if (length == 0) {
        return;
    }
    int size = WideCharToMultiByte(codePage, 0, text, length, NULL, 0, NULL, NULL);
    char* bytes = size > 0 ? (char*)Allocate((size_t)size) : NULL;
    if (bytes != NULL) {
        WideCharToMultiByte(codePage, 0, text, length, bytes, size, NULL, NULL);
        WriteBytes(handle, bytes, size);
    }
    Release(bytes);
}

void WriteWide(TextStream stream, const WCHAR* text, int length) {
    if (length < 0) {
        length = lstrlenW(text);
    }
    HANDLE handle = StreamHandle(stream);
    if (handle == NULL || handle == INVALID_HANDLE_VALUE || length == 0) {
        return;
    }
    if (utf8Requested) {
        WriteEncoded(handle, CP_UTF8, text, length);
        return;
    }
    DWORD mode;
    if (GetConsoleMode(handle, &mode)) {
        DWORD written;
        WriteConsoleW(handle, text, (DWORD)length, &written, NULL);
        return;
    }
    /* A redirected stream on Windows: the console's code page, CR LF lines. */
    UINT codePage = GetConsoleOutputCP();
    if (codePage == 0) {
        codePage = GetOEMCP();
    }
    int start = 0;
    for (int i = 0; i <= length; i++) {
        if (i == length || text[i] == L'\n') {
            WriteEncoded(handle, codePage, text + start, i - start);
            if (i < length) {
                WriteBytes(handle, "\r\n", 2);
            }
            start = i + 1;
        }
    }
}

void WriteCodePage(TextStream stream, UINT codePage, const char* text) {
    int length = (int)strlen(text);
    if (length == 0) {
        return;
    }
    int units = MultiByteToWideChar(codePage, 0, text, length, NULL, 0);
    WCHAR* wide = units > 0 ? (WCHAR*)Allocate((size_t)units * sizeof(WCHAR)) : NULL;
    if (wide != NULL) {
        MultiByteToWideChar(codePage, 0, text, length, wide, units);
        WriteWide(stream, wide, units);
    }
    Release(wide);
}

/* A stand-in is STAND_IN_MARK, the slot's digit and STAND_IN_END: control
   characters that no code page's text uses. */
enum { STAND_IN_MARK = 0x01, STAND_IN_END = 0x02 };
static WCHAR standIns[4][MAX_PATH * 3];
static char standInNames[4][4];
static int nextStandIn;

const char* TextOfWide(const WCHAR* text) {
    static char fitting[4][MAX_PATH * 3];
    int slot = nextStandIn;
    nextStandIn = (nextStandIn + 1) % (int)std::size(standIns);
    BOOL lossy = FALSE;
    BOOL* lossyText = GetACP() == CP_UTF8 ? NULL : &lossy;
    if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, fitting[slot],
                            (int)sizeof(fitting[slot]), NULL, lossyText) > 0 &&
        !lossy) {
        return fitting[slot];
    }
    lstrcpynW(standIns[slot], text, (int)std::size(standIns[slot]));
    char* name = standInNames[slot];
    name[0] = STAND_IN_MARK;
    name[1] = (char)('0' + slot);
    name[2] = STAND_IN_END;
    name[3] = '\0';
    return name;
}

/* The UTF-16 of ANSI text, stand-ins replaced; the units without the NUL, or
   -1. Free with Release. */
static int ExpandText(const char* text, WCHAR** expanded) {
    *expanded = NULL;
    int units = MultiByteToWideChar(CP_ACP, 0, text, -1, NULL, 0);
    WCHAR* plain = units > 0 ? (WCHAR*)Allocate((size_t)units * sizeof(WCHAR)) : NULL;
    if (plain == NULL) {
        return -1;
    }
    MultiByteToWideChar(CP_ACP, 0, text, -1, plain, units);
    size_t size = (size_t)units;
    for (int i = 0; plain[i] != 0; i++) {
        if (plain[i] == STAND_IN_MARK && plain[i + 1] >= L'0' && plain[i + 1] <= L'3' &&
            plain[i + 2] == STAND_IN_END) {
            size += (size_t)lstrlenW(standIns[plain[i + 1] - L'0']);
        }
    }
    WCHAR* out = (WCHAR*)Allocate(size * sizeof(WCHAR));
    int used = 0;
    for (int i = 0; out != NULL && plain[i] != 0; i++) {
        if (plain[i] == STAND_IN_MARK && plain[i + 1] >= L'0' && plain[i + 1] <= L'3' &&
            plain[i + 2] == STAND_IN_END) {
            const WCHAR* standIn = standIns[plain[i + 1] - L'0'];
            int length = lstrlenW(standIn);
            memcpy(out + used, standIn, (size_t)length * sizeof(WCHAR));
            used += length;
            i += 2;
        } else {
            out[used++] = plain[i];
        }
    }
    Release(plain);
    if (out == NULL) {
        return -1;
    }
    out[used] = 0;
    *expanded = out;
    return used;
}

int WideOfText(const char* text, WCHAR* wide, int size) {
    WCHAR* expanded;
    int units = ExpandText(text, &expanded);
    int fits = units >= 0 && units < size;
    if (fits) {
        memcpy(wide, expanded, ((size_t)units + 1) * sizeof(WCHAR));
    }
    Release(expanded);
    return fits ? units + 1 : 0;
}

static void WriteText(TextStream stream, const char* text) {
    WCHAR* expanded;
    int units = ExpandText(text, &expanded);
    if (units > 0) {
        WriteWide(stream, expanded, units);
    }
    Release(expanded);
}

void PrintText(TextStream stream, const char* format, ...) {
    char small[1024];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(small, sizeof(small), format, args);
    va_end(args);
    if (length < 0) {
        return;
    }
    if ((size_t)length < sizeof(small)) {
        WriteText(stream, small);
        return;
    }
    char* large = (char*)Allocate((size_t)length + 1);
    if (large == NULL) {
        return;
    }
    va_start(args, format);
    vsnprintf(large, (size_t)length + 1, format, args);
    va_end(args);
    WriteText(stream, large);
    Release(large);
}
