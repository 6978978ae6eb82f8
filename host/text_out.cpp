#include <windows.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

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
        WriteCodePage(stream, CP_ACP, small);
        return;
    }
    char* large = (char*)Allocate((size_t)length + 1);
    if (large == NULL) {
        return;
    }
    va_start(args, format);
    vsnprintf(large, (size_t)length + 1, format, args);
    va_end(args);
    WriteCodePage(stream, CP_ACP, large);
    Release(large);
}
