#include <windows.h>
#include <wchar.h>

#include <iterator>

#include "language.h"
#include "system_message.h"

/* Removes "%1"-style inserts that no one fills ("Bad EXE format for %1"),
   with the space or colon before them. */
static void DropInserts(WCHAR* text) {
    WCHAR* out = text;
    for (const WCHAR* in = text; *in != 0; in++) {
        if (in[0] == L'%' && in[1] >= L'1' && in[1] <= L'9') {
            in++;
            while (in[1] >= L'0' && in[1] <= L'9') {
                in++;
            }
            while (out > text && (out[-1] == L' ' || out[-1] == L':')) {
                out--;
            }
            continue;
        }
        *out++ = *in;
    }
    *out = 0;
}

const WCHAR* SystemMessage(DWORD code) {
    static WCHAR text[512];
    /* In the language of biohost's own words around it; in the user's
       language when the system has no text in that one. */
    DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD length =
        FormatMessageW(flags, NULL, code, CurrentLangId(), text, (DWORD)std::size(text), NULL);
    if (length == 0) {
        length = FormatMessageW(flags, NULL, code, 0, text, (DWORD)std::size(text), NULL);
    }
    if (length == 0) {
        _snwprintf(text, std::size(text), Text(IDS_SYSTEM_ERROR), (unsigned long)code,
                   (unsigned long)code);
        text[std::size(text) - 1] = 0;
        return text;
    }
    text[length < std::size(text) ? length : std::size(text) - 1] = 0;
    DropInserts(text);
    length = (DWORD)lstrlenW(text);
    while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' ||
                          text[length - 1] == L' ' || text[length - 1] == L'.')) {
        text[--length] = 0;
    }
    return text;
}
