#include <windows.h>
#include <shellapi.h>

#include "arguments.h"
#include "text_out.h"

static void SayUnfit(const WCHAR* argument) {
    static const WCHAR BEFORE[] = L"biohost: ";
    static const WCHAR AFTER[] = L": holds characters that code page ";
    static const WCHAR END[] = L" cannot hold; use a name without them\n";
    WCHAR codePage[16];
    wsprintfW(codePage, L"%u", GetACP());
    WriteWide(TEXT_ERR, BEFORE, -1);
    WriteWide(TEXT_ERR, argument, -1);
    WriteWide(TEXT_ERR, AFTER, -1);
    WriteWide(TEXT_ERR, codePage, -1);
    WriteWide(TEXT_ERR, END, -1);
}

int ArgumentsFitCodePage(void) {
    int count = 0;
    WCHAR** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == NULL) {
        return 1;
    }
    int fit = 1;
    for (int i = 1; i < count && fit; i++) {
        BOOL lossy = FALSE;
        /* A code page such as 65001 takes no default character and loses nothing. */
        BOOL* lossyArgument = GetACP() == CP_UTF8 ? NULL : &lossy;
        if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, arguments[i], -1, NULL, 0, NULL,
                                lossyArgument) == 0 ||
            lossy) {
            SayUnfit(arguments[i]);
            fit = 0;
        }
    }
    LocalFree(arguments);
    return fit;
}
