/* info --ics: the critical days as all-day events of an iCalendar file, for
   any calendar program to import. */
#include <windows.h>
#include <stdarg.h>
#include <string.h>
#include <wchar.h>

#include <iterator>

#include "ics.h"
#include "month_report.h"
#include "span_text.h"
#include "../gregorian.h"
#include "../paths.h"
#include "../text_out.h"

/* Octets of one folded part, the line end not counted. */
enum { ICS_LINE_OCTETS = 75 };

// Returns the octets written without the terminator, or 0 when out is too small. Even an empty
// line gives 2, its line end, so 0 can only mean failure.
size_t FoldContentLine(const char* line, char* out, size_t size) {
    size_t used = 0, part = 0;
    for (const char* p = line; *p != 0;) {
        /* The character starting here, whole: a lead byte and its
           continuation bytes. */
        size_t length = 1;
        // The terminating zero is not a continuation byte, so this stops at the end of the line.
        while (((unsigned char)p[length] & 0xC0) == 0x80) {
            length++;
        }
        // Breaking before the character keeps it whole: with 74 octets in the part, a two-octet
        // character would make 76 and starts the next part.
        if (part + length > ICS_LINE_OCTETS) {
            if (used + 3 >= size) {
                return 0;
            }
            out[used++] = '\r';
            out[used++] = '\n';
            out[used++] = ' ';
            // The leading space of a continued line counts towards its 75 octets.
            part = 1;
        }
        // With >= one octet stays free for the terminator.
        if (used + length >= size) {
            return 0;
        }
        for (size_t i = 0; i < length; i++) {
            out[used++] = p[i];
        }
        part += length;
        p += length;
    }
    if (used + 2 >= size) {
        return 0;
    }
    out[used++] = '\r';
    out[used++] = '\n';
    out[used] = 0;
    return used;
}

/* The file's bytes as they grow. */
struct IcsText {
    // NULL until the first bytes arrive; WriteCalendarFile frees it.
    char* bytes;
    size_t used, size;
    // Once set it stays set: later additions are ignored and no file is written, so callers need
    // not check each line.
    int failed;
};

static void AddBytes(IcsText* text, const char* bytes, size_t length) {
    if (text->failed) {
        return;
    }
    if (text->used + length > text->size) {
        // Doubles from 64 KB until the new bytes fit: 65500 used plus 100 more gives 131072.
        size_t size = text->size ? text->size : 65536;
        while (size < text->used + length) {
            size *= 2;
        }
        HANDLE heap = GetProcessHeap();
        // Kept apart from text->bytes, because a failed HeapReAlloc leaves the old block allocated
        // and it must still be freed.
        char* grown = (char*)(text->bytes ? HeapReAlloc(heap, 0, text->bytes, size)
                                          : HeapAlloc(heap, 0, size));
        if (grown == NULL) {
            text->failed = 1;
            return;
        }
        text->bytes = grown;
        text->size = size;
    }
    memcpy(text->bytes + text->used, bytes, length);
    text->used += length;
}

/* A content line given in UTF-16, as UTF-8 and folded. */
static void AddLine(IcsText* text, const WCHAR* format, ...) {
    WCHAR wide[1024];
    va_list args;
    va_start(args, format);
    int length = _vsnwprintf(wide, std::size(wide), format, args);
    va_end(args);
    // A UTF-16 unit needs at most 3 bytes in UTF-8, so 4 is ample; twice that leaves room for the
    // folds.
    char utf8[4 * std::size(wide)], folded[sizeof(utf8) * 2];
    size_t foldedLength = 0;
    // A cut line gives a negative length, and one that exactly fills the buffer gives 1024 and has
    // no terminator; both are refused. Converting length + 1 units takes the terminator along.
    if (length >= 0 && (size_t)length < std::size(wide) &&
        WideCharToMultiByte(CP_UTF8, 0, wide, length + 1, utf8, (int)sizeof(utf8), NULL, NULL) >
            0) {
        foldedLength = FoldContentLine(utf8, folded, sizeof(folded));
    }
    if (foldedLength == 0) {
        text->failed = 1;
        return;
    }
    AddBytes(text, folded, foldedLength);
}

/* A TEXT value with its commas, semicolons and backslashes escaped. */
static void EscapeText(const WCHAR* value, WCHAR* escaped, size_t size) {
    size_t used = 0;
    escaped[0] = 0;
    for (const WCHAR* c = value; *c != 0; c++) {
        // "a, b" becomes "a\, b". Each character is looked at once, so the added backslashes are
        // not escaped again.
        Append(escaped, size, &used, *c == L',' || *c == L';' || *c == L'\\' ? L"\\%lc" : L"%lc",
               *c);
    }
}

static void AddEvent(IcsText* text, const SpanReport* r, const ReportDay* day, const WCHAR* stamp) {
    const int* d = day->date;
    int next[3];
    // The end date of an all-day event is exclusive, so it is the following day. Going through the
    // day number gets 1999-12-31 to 2000-01-01.
    DateOfDayNumber(DayNumber(d[0], d[1], d[2]) + 1, next);
    WCHAR names[64], summary[128], description[512], escaped[1024];
    CriticalNames(day, L", ", names, std::size(names));
    AddLine(text, L"BEGIN:VEVENT");
    /* Stable across runs and unique per birth date and day, so importing an
       updated file replaces the events instead of doubling them. */
    AddLine(text, L"UID:%04d%02d%02d-born-%04d%02d%02d@biohost.vy_bio", d[0], d[1], d[2],
            r->birth[0], r->birth[1], r->birth[2]);
    AddLine(text, L"DTSTAMP:%ls", stamp);
    AddLine(text, L"DTSTART;VALUE=DATE:%04d%02d%02d", d[0], d[1], d[2]);
    AddLine(text, L"DTEND;VALUE=DATE:%04d%02d%02d", next[0], next[1], next[2]);
    _snwprintf(summary, std::size(summary), L"Critical day: %ls", names);
    summary[std::size(summary) - 1] = 0;
    // Escaped after the whole text is put together, since the separator between the names is
    // itself a comma.
    EscapeText(summary, escaped, std::size(escaped));
    AddLine(text, L"SUMMARY:%ls", escaped);
    size_t used = 0;
    description[0] = 0;
    Append(description, std::size(description), &used,
           L"Biorhythm of the birth date %04d-%02d-%02d at the start of the day:", r->birth[0],
           r->birth[1], r->birth[2]);
    // The first cycle gets no comma, and the format's own space follows the colon: ": physical
    // 12.3 % (rising), emotional ...".
    for (int c = 0; c < 3; c++) {
        WCHAR percent[32];
        FormatPercent(day->value[c].percent, percent, std::size(percent));
        Append(description, std::size(description), &used, L"%ls %ls %ls %% (%ls)",
               c == 0 ? L"" : L",", CYCLE_NAMES[c], percent,
               day->value[c].rising ? L"rising" : L"falling");
    }
    Append(description, std::size(description), &used, L". Crossing zero during the day: %ls.",
           names);
    EscapeText(description, escaped, std::size(escaped));
    AddLine(text, L"DESCRIPTION:%ls", escaped);
    // Keeps the event from marking the day as busy.
    AddLine(text, L"TRANSP:TRANSPARENT");
    AddLine(text, L"END:VEVENT");
}

/* Writes the bytes under a name of their own beside the target, then moves
   them over it, so that the target is never half-written. */
static DWORD WriteWhole(const WCHAR* path, const char* bytes, size_t length) {
    WCHAR temporary[PATH_UNITS + 32];
    HANDLE file = INVALID_HANDLE_VALUE;
    // CREATE_NEW never opens an existing file, so a leftover or another process's file is not
    // overwritten; the next number is tried instead, as in "out.ics.1234-0.part", then
    // "out.ics.1234-1.part".
    for (unsigned attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; attempt++) {
        int n = _snwprintf(temporary, std::size(temporary), L"%ls.%lu-%u.part", path,
                           (unsigned long)GetCurrentProcessId(), attempt);
        if (n < 0 || n >= (int)std::size(temporary)) {
            return ERROR_FILENAME_EXCED_RANGE;
        }
        file =
            CreateFileW(temporary, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
        // Only a name already taken is worth another attempt; a missing folder or denied access
        // would fail each time.
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            return GetLastError();
        }
    }
    if (file == INVALID_HANDLE_VALUE) {
        return ERROR_FILE_EXISTS;
    }
    DWORD error = ERROR_SUCCESS, written = 0;
    // A short write can succeed without setting an error, hence the fallback code; returning
    // success would let the cut file replace the target.
    if (!WriteFile(file, bytes, (DWORD)length, &written, NULL) || written != length) {
        error = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_WRITE_FAULT;
    }
    // Closed before the move, since the file was opened without sharing and could not be renamed
    // while open. An earlier error is kept over one from closing.
    if (!CloseHandle(file) && error == ERROR_SUCCESS) {
        error = GetLastError();
    }
    if (error == ERROR_SUCCESS && !MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING)) {
        error = GetLastError();
    }
    if (error != ERROR_SUCCESS) {
        // After any failure the temporary file is removed and the target is left as it was.
        DeleteFileW(temporary);
    }
    return error;
}

DWORD WriteCalendarFile(const WCHAR* path, const SpanReport* report, int* events) {
    SYSTEMTIME now;
    // UTC, as the Z at the end of the stamp says. One stamp serves all events of the file.
    GetSystemTime(&now);
    WCHAR stamp[32];
    _snwprintf(stamp, std::size(stamp), L"%04u%02u%02uT%02u%02u%02uZ", now.wYear, now.wMonth,
               now.wDay, now.wHour, now.wMinute, now.wSecond);
    stamp[std::size(stamp) - 1] = 0;
    IcsText text = {NULL, 0, 0, 0};
    AddLine(&text, L"BEGIN:VCALENDAR");
    AddLine(&text, L"VERSION:2.0");
    AddLine(&text, L"PRODID:-//vy_bio//biohost//EN");
    AddLine(&text, L"CALSCALE:GREGORIAN");
    *events = 0;
    for (int i = 0; i < report->dayTotal; i++) {
        const ReportDay* day = &report->day[i];
        // A day gets one event even when several cycles cross on it; AddEvent names them together.
        if (day->value[0].critical || day->value[1].critical || day->value[2].critical) {
            AddEvent(&text, report, day, stamp);
            (*events)++;
        }
    }
    AddLine(&text, L"END:VCALENDAR");
    // A line that did not fit its buffer is also reported as short memory. WriteWhole is then
    // skipped, so an existing file stays unchanged.
    DWORD error = text.failed ? ERROR_NOT_ENOUGH_MEMORY : WriteWhole(path, text.bytes, text.used);
    if (text.bytes != NULL) {
        HeapFree(GetProcessHeap(), 0, text.bytes);
    }
    return error;
}
