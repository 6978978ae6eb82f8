#include <windows.h>
#include <stdio.h>

#include <iterator>

#include "system_message.h"

const char* SystemMessage(DWORD code) {
    static char text[512];
    WCHAR wide[512];
    /* In English, as biohost's own words around it are; in the user's
       language when the system has no English text. */
    DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD length = FormatMessageW(flags, NULL, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                  wide, (DWORD)std::size(wide), NULL);
    if (length == 0) {
        length = FormatMessageW(flags, NULL, code, 0, wide, (DWORD)std::size(wide), NULL);
    }
    while (length > 0 && (wide[length - 1] == L'\r' || wide[length - 1] == L'\n' ||
                          wide[length - 1] == L' ' || wide[length - 1] == L'.')) {
        length--;
    }
    int bytes = length == 0 ? 0
                            : WideCharToMultiByte(CP_ACP, 0, wide, (int)length, text,
                                                  (int)sizeof(text) - 1, NULL, NULL);
    if (bytes <= 0) {
        snprintf(text, sizeof(text), "system error %lu", (unsigned long)code);
        return text;
    }
    text[bytes] = '\0';
    return text;
}
