/* version_info FILE: a file's version resource read back through the version
   API, as Windows Explorer reads it, one item a line in UTF-8:
     fixed FILEVERSION PRODUCTVERSION TYPE
     translation LANG CODEPAGE       (each, in hex)
     LANGCODEPAGE NAME=VALUE         (each standard string of each translation)
   Exit status 1 when the file has no version resource. */
#include <windows.h>
#include <stdio.h>

#include <iterator>

// Passing -1 converts up to and including the terminator, so fputs gets a finished string. Text
// whose UTF-8 form needs more than 1024 bytes, terminator included, makes the conversion return 0
// and prints nothing.
static void PrintUtf8(const WCHAR* text) {
    char bytes[1024];
    if (WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof(bytes), NULL, NULL) > 0) {
        fputs(bytes, stdout);
    }
}

// Each DWORD packs two 16-bit parts, the more significant one in its high word: 0x00010002 and
// 0x00030004 print as 1.2.3.4.
static void PrintVersion(DWORD high, DWORD low) {
    printf("%u.%u.%u.%u", HIWORD(high), LOWORD(high), HIWORD(low), LOWORD(low));
}

int main(int argc, char** argv) {
    // Bad usage exits with 2, which keeps it apart from the 1 of a file that gives no version
    // data.
    if (argc != 2) {
        fprintf(stderr, "usage: version_info FILE\n");
        return 2;
    }
    WCHAR path[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, argv[1], -1, path, MAX_PATH);
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    // VerQueryValueW hands out pointers into this buffer, so it has to stay unchanged while fixed,
    // pairs or value are in use.
    static BYTE block[65536];
    if (size == 0 || size > sizeof(block) || !GetFileVersionInfoW(path, 0, size, block)) {
        fprintf(stderr, "version_info: %s has no version resource (error %lu)\n", argv[1],
                (unsigned long)GetLastError());
        return 1;
    }
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT length = 0;
    if (VerQueryValueW(block, L"\\", (void**)&fixed, &length) && length >= sizeof(*fixed)) {
        printf("fixed ");
        PrintVersion(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
        printf(" ");
        PrintVersion(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
        printf(" %lu\n", (unsigned long)fixed->dwFileType);
    }
    WORD* pairs = NULL;
    // A failed query must zero the length, which may still hold the size of the fixed block; with
    // 0 both loops below run no pass.
    if (!VerQueryValueW(block, L"\\VarFileInfo\\Translation", (void**)&pairs, &length)) {
        length = 0;
    }
    static const WCHAR* const names[] = {L"CompanyName",  L"FileDescription", L"FileVersion",
                                         L"InternalName", L"LegalCopyright",  L"OriginalFilename",
                                         L"ProductName",  L"ProductVersion"};
    // The length is in bytes and a translation is two WORDs, so 4 bytes give one pass and 8 give
    // two. Testing i + 1 keeps an incomplete last pair from being read.
    for (UINT i = 0; i + 1 < length / sizeof(WORD); i += 2) {
        printf("translation %04x %u\n", pairs[i], pairs[i + 1]);
    }
    for (UINT i = 0; i + 1 < length / sizeof(WORD); i += 2) {
        for (size_t n = 0; n < std::size(names); n++) {
            WCHAR query[128];
            // The key needs both numbers as four hex digits with leading zeros: 0x0409 and 0x04b0
            // give \StringFileInfo\040904b0\CompanyName.
            swprintf(query, std::size(query), L"\\StringFileInfo\\%04x%04x\\%ls", pairs[i],
                     pairs[i + 1], names[n]);
            WCHAR* value = NULL;
            UINT units = 0;
            // A string the translation lacks fails the query and gets no line.
            if (VerQueryValueW(block, query, (void**)&value, &units) && units > 0) {
                printf("%04x%04x ", pairs[i], pairs[i + 1]);
                PrintUtf8(names[n]);
                printf("=");
                PrintUtf8(value);
                printf("\n");
            }
        }
    }
    return 0;
}
