#include <windows.h>
#include <wchar.h>

#include <iterator>

#include "paths.h"

/* Wine's own conversions between its drive paths and the Unix paths behind
   them; missing on Windows, where paths are shown as they are. */
typedef WCHAR*(__cdecl* DosFileNameFn)(const char*);
typedef char*(__cdecl* UnixFileNameFn)(const WCHAR*);
/* Wine's code page of the Unix side (its environment and file names). */
enum { WINE_UNIX_CODE_PAGE = 65010 };

static void* WineExport(const char* name) {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel != NULL ? (void*)GetProcAddress(kernel, name) : NULL;
}

int UnderWine(void) {
    return WineExport("wine_get_unix_file_name") != NULL;
}

static int IsAbsolutePath(const WCHAR* path) {
    return (path[0] != 0 && path[1] == L':') || path[0] == L'\\' || path[0] == L'/';
}

const WCHAR* ShownPath(const WCHAR* path) {
    static WCHAR shown[4][PATH_UNITS];
    static int next;
    WCHAR* out = shown[next];
    next = (next + 1) % (int)std::size(shown);
    lstrcpynW(out, path, PATH_UNITS);
    UnixFileNameFn toUnix = (UnixFileNameFn)WineExport("wine_get_unix_file_name");
    if (toUnix == NULL || !IsAbsolutePath(path)) {
        return out; /* Windows, or a relative path: the same on both sides */
    }
    char* unixPath = toUnix(path);
    if (unixPath == NULL) {
        /* A path Wine cannot follow (a folder missing on the way): drive Z:
           is the Unix root. */
        if ((path[0] == L'Z' || path[0] == L'z') && path[1] == L':') {
            lstrcpynW(out, path + 2, PATH_UNITS);
            for (WCHAR* c = out; *c != 0; c++) {
                *c = *c == L'\\' ? L'/' : *c;
            }
        }
        return out;
    }
    if (MultiByteToWideChar(WINE_UNIX_CODE_PAGE, 0, unixPath, -1, out, PATH_UNITS) <= 0) {
        lstrcpynW(out, path, PATH_UNITS);
    }
    HeapFree(GetProcessHeap(), 0, unixPath);
    return out;
}

WCHAR* DosPathOfUnix(const WCHAR* unixPath) {
    DosFileNameFn toDos = (DosFileNameFn)WineExport("wine_get_dos_file_name");
    char bytes[PATH_UNITS * 3];
    if (toDos == NULL || WideCharToMultiByte(WINE_UNIX_CODE_PAGE, 0, unixPath, -1, bytes,
                                             (int)sizeof(bytes), NULL, NULL) <= 0) {
        return NULL;
    }
    return toDos(bytes);
}

void FolderOf(const WCHAR* path, WCHAR* folder, size_t size) {
    lstrcpynW(folder, path, (int)size);
    WCHAR* slash = wcsrchr(folder, L'\\');
    WCHAR* other = wcsrchr(folder, L'/');
    if (other > slash) {
        slash = other;
    }
    if (slash == NULL) {
        folder[0] = 0;
    } else {
        slash[1] = 0;
    }
}

int JoinPath(const WCHAR* path, const WCHAR* name, WCHAR* joined, size_t size) {
    size_t length = (size_t)lstrlenW(path);
    int separator = length > 0 && path[length - 1] != L'\\' && path[length - 1] != L'/';
    int n = _snwprintf(joined, size, L"%ls%ls%ls", path, separator ? L"\\" : L"", name);
    if (n < 0 || (size_t)n >= size) {
        if (size > 0) {
            joined[size - 1] = 0;
        }
        return 0;
    }
    return 1;
}

int HasExtension(const WCHAR* path, const WCHAR* extension) {
    int length = lstrlenW(path);
    int extLength = lstrlenW(extension);
    return length > extLength && lstrcmpiW(path + length - extLength, extension) == 0;
}
