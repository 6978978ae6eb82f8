/*
 * Turns the process's UTF-16 command line into code-page strings for the rest of the program,
 * while keeping the UTF-16 originals for file names. ReadArguments must run first: it fills two
 * parallel lists, and the lookups rely on them afterwards. GivenArgument finds an original by the
 * address of its code-page copy, and WideArgument falls back to converting the text when there is
 * none. A refusal releases both lists, so later lookups find nothing.
 */
#include <windows.h>
#include <shellapi.h>
#include <string.h>

#include "arguments.h"
#include "text_out.h"

// ansiArguments[i] is the copy of givenArguments[i]. After a success both stay allocated, because
// argv points into them.
static WCHAR** givenArguments;
static char** ansiArguments;
static int argumentCount;

void SayUnfit(const WCHAR* argument) {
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

static int IsPathOption(const char* argument) {
    static const char* const PATH_OPTIONS[] = {"--out", "--settings-dir", "--dll"};
    for (const char* option : PATH_OPTIONS) {
        if (!strcmp(argument, option)) {
            return 1;
        }
    }
    return 0;
}

/* On a refusal: the first `converted` code-page copies and both lists. */
static void ReleaseArguments(int converted) {
    for (int i = 0; i < converted; i++) {
        HeapFree(GetProcessHeap(), 0, ansiArguments[i]);
    }
    // The strings of givenArguments share one block with the list, so a single LocalFree releases
    // them.
    HeapFree(GetProcessHeap(), 0, ansiArguments);
    LocalFree(givenArguments);
    ansiArguments = NULL;
    givenArguments = NULL;
    argumentCount = 0;
}

int ReadArguments(int* argc, char*** argv) {
    givenArguments = CommandLineToArgvW(GetCommandLineW(), &argumentCount);
    if (givenArguments == NULL) {
        return 1; /* the C runtime's arguments, as they came */
    }
    ansiArguments =
        (char**)HeapAlloc(GetProcessHeap(), 0, ((size_t)argumentCount + 1) * sizeof(char*));
    if (ansiArguments == NULL) {
        LocalFree(givenArguments);
        givenArguments = NULL;
        return 1; /* the C runtime's arguments, as they came */
    }
    for (int i = 0; i < argumentCount; i++) {
        BOOL lossy = FALSE;
        /* A code page such as 65001 takes no default character and loses nothing. */
        BOOL* lossyArgument = GetACP() == CP_UTF8 ? NULL : &lossy;
        // The first call only measures; the size includes the terminating null because the length
        // is given as -1.
        int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, givenArguments[i], -1, NULL, 0,
                                       NULL, lossyArgument);
        char* ansi = size > 0 ? (char*)HeapAlloc(GetProcessHeap(), 0, (size_t)size) : NULL;
        if (ansi == NULL) {
            if (size > 0) {
                WriteWide(TEXT_ERR, L"biohost: out of memory\n", -1);
            } else {
                SayUnfit(givenArguments[i]);
            }
            ReleaseArguments(i);
            return 0;
        }
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, givenArguments[i], -1, ansi, size, NULL,
                            NULL);
        /* A path's changed text is never opened: the commands take it as given.
           Nor is the program's own, which only --version reads, by its module. */
        if (lossy && i > 0 && (i == 1 || !IsPathOption(ansiArguments[i - 1]))) {
            SayUnfit(givenArguments[i]);
            // This copy is not in the list yet, so ReleaseArguments(i), which frees entries 0 to
            // i-1, would miss it.
            HeapFree(GetProcessHeap(), 0, ansi);
            ReleaseArguments(i);
            return 0;
        }
        ansiArguments[i] = ansi;
    }
    ansiArguments[argumentCount] = NULL;
    *argc = argumentCount;
    *argv = ansiArguments;
    return 1;
}

const WCHAR* GivenArgument(const char* argument) {
    // The list is NULL when ReadArguments fell back to the C runtime's arguments, even though
    // argumentCount may then be above zero.
    for (int i = 0; ansiArguments != NULL && i < argumentCount; i++) {
        // Addresses are compared, not text: a copy of an argument, even with equal characters, is
        // not found.
        if (ansiArguments[i] == argument) {
            return givenArguments[i];
        }
    }
    return NULL;
}

const WCHAR* WideArgument(const char* argument, WCHAR* buffer, int size) {
    const WCHAR* given = GivenArgument(argument);
    if (given != NULL) {
        return given;
    }
    // A failed conversion, such as text too long for the buffer, yields an empty string.
    if (MultiByteToWideChar(CP_ACP, 0, argument, -1, buffer, size) <= 0) {
        buffer[0] = 0;
    }
    return buffer;
}
