/*
 * Turns UTF-16 text into bytes or console characters for stdout and stderr. Print and Complain
 * format through PrintArguments, which hands the result to WriteText; WriteCodePage converts to
 * UTF-16 first and ends there too. WriteText picks one of three routes: UTF-8 bytes, the console
 * API, or code page bytes. The only state is the flag InitTextOut sets, so text written before
 * that call takes one of the other two routes. The conversion helpers and Append write only to
 * their caller's buffer.
 */
#include <windows.h>
#include <stdarg.h>
#include <stdio.h>
#include <wchar.h>

#include <iterator>

#include "text_out.h"

static int utf8Requested;

void InitTextOut(void) {
    WCHAR value[8];
    DWORD length = GetEnvironmentVariableW(L"BIOHOST_UTF8", value, (DWORD)std::size(value));
    // Only the exact value "1" counts: an unset variable gives length 0, and a value too long for
    // the buffer gives the size it needs, which is never 1.
    utf8Requested = length == 1 && value[0] == L'1';
}

static HANDLE StreamHandle(TextStream stream) {
    return GetStdHandle(stream == TEXT_ERR ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
}

static void WriteBytes(HANDLE handle, const char* bytes, int length) {
    // A pipe may take fewer bytes than offered, so the rest is offered again; a write of 0 bytes
    // ends the loop, which would otherwise spin.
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
    // The first call only measures. With an explicit length no terminator is counted, so none
    // reaches the stream.
    int size = WideCharToMultiByte(codePage, 0, text, length, NULL, 0, NULL, NULL);
    char* bytes = size > 0 ? (char*)Allocate((size_t)size) : NULL;
    if (bytes != NULL) {
        WideCharToMultiByte(codePage, 0, text, length, bytes, size, NULL, NULL);
        WriteBytes(handle, bytes, size);
    }
    Release(bytes);
}

void WriteText(TextStream stream, const WCHAR* text, int length) {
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
    // This call succeeds only on a console handle, which tells a console from a file or pipe.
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
        // The pass at i == length flushes the text after the last line feed: "a\nb" goes out as
        // "a", CR LF, "b".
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
    int length = lstrlenA(text);
    if (length == 0) {
        return;
    }
    int units = MultiByteToWideChar(codePage, 0, text, length, NULL, 0);
    WCHAR* wide = units > 0 ? (WCHAR*)Allocate((size_t)units * sizeof(WCHAR)) : NULL;
    if (wide != NULL) {
        MultiByteToWideChar(codePage, 0, text, length, wide, units);
        WriteText(stream, wide, units);
    }
    Release(wide);
}

static void PrintArguments(TextStream stream, const WCHAR* prefix, const WCHAR* format,
                           va_list args) {
    WCHAR small[1024];
    va_list copy;
    // Formatting uses up a va_list, so each try works on a fresh copy.
    va_copy(copy, args);
    int length = _vsnwprintf(small, std::size(small), format, copy);
    va_end(copy);
    if (prefix != NULL) {
        WriteText(stream, prefix, -1);
    }
    if (length >= 0 && (size_t)length < std::size(small)) {
        WriteText(stream, small, length);
    } else {
        /* Longer than the buffer: grow until it fits (msvcrt reports -1). */
        for (size_t size = 4096; size <= ((size_t)1 << 24); size *= 4) {
            // Sizes run 4096, 16384, 65536 and so on up to 16777216 units.
            WCHAR* large = (WCHAR*)Allocate(size * sizeof(WCHAR));
            if (large == NULL) {
                break;
            }
            va_copy(copy, args);
            length = _vsnwprintf(large, size, format, copy);
            va_end(copy);
            if (length >= 0 && (size_t)length < size) {
                WriteText(stream, large, length);
                Release(large);
                break;
            }
            Release(large);
        }
    }
    if (prefix != NULL) {
        WriteText(stream, L"\n", 1);
    }
}

void Print(TextStream stream, const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    PrintArguments(stream, NULL, format, args);
    va_end(args);
}

void Complain(const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    PrintArguments(TEXT_ERR, L"biohost: ", format, args);
    va_end(args);
}

void Append(WCHAR* text, size_t size, size_t* used, const WCHAR* format, ...) {
    // Also keeps size - *used from wrapping below zero. With size 10 and 3 used, an
    // eight-character text keeps six, *used becomes 9, and later calls return here.
    if (*used + 1 >= size) {
        return;
    }
    va_list args;
    va_start(args, format);
    int n = _vsnwprintf(text + *used, size - *used, format, args);
    va_end(args);
    if (n >= 0 && (size_t)n < size - *used) {
        *used += (size_t)n;
    } else {
        *used = size - 1;
    }
    text[*used] = 0;
}

int WideFromCodePage(UINT codePage, const char* text, WCHAR* wide, int size) {
    int units = MultiByteToWideChar(codePage, 0, text, -1, wide, size);
    // A failed conversion may leave unterminated text behind, so the caller gets an empty string
    // instead.
    if (units <= 0 && size > 0) {
        wide[0] = 0;
    }
    return units > 0;
}

int AnsiFromWide(const WCHAR* text, char* ansi, int size) {
    BOOL lossy = FALSE;
    /* A code page such as 65001 takes no default character and loses nothing. */
    BOOL* lossyText = GetACP() == CP_UTF8 ? NULL : &lossy;
    int bytes =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, -1, ansi, size, NULL, lossyText);
    // A replaced character still yields bytes, so the flag is needed too. The count includes the
    // terminator, so empty text succeeds with 1.
    return bytes > 0 && !lossy;
}
