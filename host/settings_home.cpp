/* Where biohost's settings live and how its paths and errors read: one
   per-user settings folder for every command, paths shown as the user's own
   system names them, and system errors in words. */
#include <windows.h>
#include <shlobj.h>
#include <stdio.h>
#include <string.h>

#include <iterator>

#include "host.h"
#include "text_out.h"
#include "../settings/settings.h"

/* Wine's own conversions between its drive paths and the Unix paths behind
   them; missing on Windows, where paths are shown as they are. */
typedef WCHAR*(__cdecl* DosFileNameFn)(const char*);
typedef char*(__cdecl* UnixFileNameFn)(const WCHAR*);
/* Wine's code page of the Unix side (its environment and file names). */
enum { WINE_UNIX_CODE_PAGE = 65010 };

static void* WineExport(const char* name) {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    return kernel != NULL ? (void*)GetProcAddress(kernel, name) : NULL;
}

static int IsAbsolutePath(const char* path) {
    return (path[0] != '\0' && path[1] == ':') || path[0] == '\\' || path[0] == '/';
}

const char* ShownPath(const char* path) {
    /* A few at a time, so that one message can name two paths. */
    static char shown[4][MAX_PATH * 3];
    static int next;
    char* out = shown[next];
    next = (next + 1) % (int)std::size(shown);
    lstrcpynA(out, path, (int)sizeof(shown[0]));
    UnixFileNameFn toUnix = (UnixFileNameFn)WineExport("wine_get_unix_file_name");
    if (toUnix == NULL || !IsAbsolutePath(path)) {
        return out; /* Windows, or a relative path: the same on both sides */
    }
    WCHAR wide[MAX_PATH * 2];
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, (int)std::size(wide)) <= 0) {
        return out;
    }
    char* unixPath = toUnix(wide);
    if (unixPath == NULL) {
        /* A path Wine cannot follow (a folder missing on the way): drive Z:
           is the Unix root. */
        if ((path[0] == 'Z' || path[0] == 'z') && path[1] == ':') {
            lstrcpynA(out, path + 2, (int)sizeof(shown[0]));
            /* By characters: a trail byte of the code page may look like '\\'. */
            for (char* c = out; *c != '\0'; c = CharNextA(c)) {
                *c = *c == '\\' ? '/' : *c;
            }
        }
        return out;
    }
    WCHAR unixWide[MAX_PATH * 2];
    if (MultiByteToWideChar(WINE_UNIX_CODE_PAGE, 0, unixPath, -1, unixWide,
                            (int)std::size(unixWide)) > 0 &&
        WideCharToMultiByte(CP_ACP, 0, unixWide, -1, out, (int)sizeof(shown[0]), NULL, NULL) > 0) {
        out[sizeof(shown[0]) - 1] = '\0';
    }
    HeapFree(GetProcessHeap(), 0, unixPath);
    return out;
}

/* The settings folder as a wide path without its trailing separator: the one
   the Linux wrapper names in BIOHOST_SETTINGS_HOME, or this user's
   application data folder's "biohost". */
static int SettingsHomeWide(WCHAR* home, DWORD size) {
    DWORD length = GetEnvironmentVariableW(L"BIOHOST_SETTINGS_HOME", home, size);
    if (length >= size) {
        return Fail("BIOHOST_SETTINGS_HOME is too long a path"), 0;
    }
    if (length > 0) {
        DosFileNameFn toDos = (DosFileNameFn)WineExport("wine_get_dos_file_name");
        if (home[0] == L'/' && toDos != NULL) {
            /* A Unix path, in the bytes Wine decoded the environment from. */
            char unixPath[MAX_PATH * 3];
            if (WideCharToMultiByte(WINE_UNIX_CODE_PAGE, 0, home, -1, unixPath,
                                    (int)sizeof(unixPath), NULL, NULL) <= 0) {
                return Fail("BIOHOST_SETTINGS_HOME is too long a path"), 0;
            }
            WCHAR* dos = toDos(unixPath);
            if (dos == NULL) {
                return Fail("the settings folder %s has no Windows path", unixPath), 0;
            }
            lstrcpynW(home, dos, (int)size);
            HeapFree(GetProcessHeap(), 0, dos);
        }
    } else {
        WCHAR base[MAX_PATH];
        HRESULT result = SHGetFolderPathW(NULL, CSIDL_APPDATA | CSIDL_FLAG_CREATE, NULL, 0, base);
        if (FAILED(result)) {
            return Fail("cannot find this user's application data folder: %s",
                        SystemMessage((DWORD)result)),
                   0;
        }
        _snwprintf(home, size, L"%ls\\biohost", base);
        home[size - 1] = 0;
    }
    length = (DWORD)lstrlenW(home);
    while (length > 3 && (home[length - 1] == L'\\' || home[length - 1] == L'/')) {
        home[--length] = 0;
    }
    return 1;
}

/* Creates the folder and the folders above it that are missing; the first
   error, or ERROR_SUCCESS. Plain kernel calls: the shell's folder creation
   notifies the desktop, which under Wine starts a desktop process that
   would hold the caller's output pipes open. */
static DWORD CreateFolders(WCHAR* path) {
    DWORD result = ERROR_SUCCESS;
    int length = lstrlenW(path);
    /* Past the drive or the server's share: "Z:\" or "\\server\share\". */
    int start = path[0] == L'\\' && path[1] == L'\\' ? 2 : 3;
    for (int i = start; i <= length; i++) {
        if (i < length && path[i] != L'\\' && path[i] != L'/') {
            continue;
        }
        WCHAR kept = path[i];
        path[i] = 0;
        if (!CreateDirectoryW(path, NULL)) {
            DWORD error = GetLastError();
            if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED &&
                result == ERROR_SUCCESS) {
                result = error;
            }
        }
        path[i] = kept;
    }
    return result;
}

int SettingsHome(char* directory, size_t size) {
    WCHAR home[MAX_PATH];
    if (!SettingsHomeWide(home, (DWORD)std::size(home))) {
        return 0;
    }
    /* The module takes the folder as ANSI text: it must survive the code page. */
    char ansi[MAX_PATH * 2];
    BOOL lossy = FALSE;
    if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, home, -1, ansi, (int)sizeof(ansi), NULL,
                            &lossy) <= 0 ||
        lossy) {
        return Fail("the settings folder's name has characters this system's code page cannot "
                    "hold: use --settings-dir"),
               0;
    }
    int n = snprintf(directory, size, "%s\\", ansi);
    if (n < 0 || (size_t)n >= size || n > SETTINGS_MAX_DIRECTORY) {
        return Fail("the settings folder %s is longer than %d characters", ShownPath(ansi),
                    SETTINGS_MAX_DIRECTORY),
               0;
    }
    DWORD error = CreateFolders(home);
    DWORD attributes = GetFileAttributesW(home);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return Fail("cannot create the settings folder %s: %s", ShownPath(ansi),
                    SystemMessage(error != ERROR_SUCCESS ? error : ERROR_DIRECTORY)),
               0;
    }
    WarnAboutSettingsFile(directory);
    return 1;
}

/* The module glues "vy_bio.dat" to the directory, so it must end in a separator. */
int PrepareSettingsDir(const char* given, char* directory, size_t size) {
    if (given == NULL) {
        return SettingsHome(directory, size);
    }
    DWORD attributes = GetFileAttributesA(given);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return Fail("--settings-dir %s: no such directory", ShownPath(given)), 0;
    }
    size_t length = strlen(given);
    int needsSeparator = length == 0 || (given[length - 1] != '\\' && given[length - 1] != '/');
    if (length + needsSeparator > SETTINGS_MAX_DIRECTORY) {
        return Fail("--settings-dir %s: longer than %d characters", ShownPath(given),
                    SETTINGS_MAX_DIRECTORY),
               0;
    }
    snprintf(directory, size, "%s%s", given, needsSeparator ? "\\" : "");
    WarnAboutSettingsFile(directory);
    return 1;
}

void SettingsFilePath(const char* directory, char* path, size_t size) {
    snprintf(path, size, "%svy_bio.dat", directory);
}

void WarnAboutSettingsFile(const char* directory) {
    char path[MAX_PATH + 16];
    SettingsFilePath(directory, path, sizeof(path));
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return;
    }
    unsigned long long bytes = (unsigned long long)data.nFileSizeHigh << 32 | data.nFileSizeLow;
    if (bytes != sizeof(BioSettingsRecord)) {
        PrintText(TEXT_ERR,
                  "biohost: warning: %s is %llu bytes, not %u: the module reads what it "
                  "can\n",
                  ShownPath(path), bytes, (unsigned)sizeof(BioSettingsRecord));
    }
}

int MakeTemporaryDir(char* directory, size_t size) {
    char base[MAX_PATH];
    DWORD length = GetTempPathA(sizeof(base), base);
    if (length == 0 || length >= sizeof(base)) {
        return Fail("cannot find the temporary folder: %s", SystemMessage(GetLastError())), 0;
    }
    DWORD error = ERROR_FILENAME_EXCED_RANGE;
    for (int attempt = 0; attempt < 100; attempt++) {
        int n =
            snprintf(directory, size, "%sbiohost-%lu-%lu-%d\\", base,
                     (unsigned long)GetCurrentProcessId(), (unsigned long)GetTickCount(), attempt);
        if (n < 0 || (size_t)n >= size || (size_t)n > SETTINGS_MAX_DIRECTORY) {
            break;
        }
        if (CreateDirectoryA(directory, NULL)) {
            return 1;
        }
        error = GetLastError();
    }
    return Fail("cannot create a temporary folder in %s: %s", ShownPath(base),
                SystemMessage(error)),
           0;
}

void RemoveTemporaryDir(const char* directory) {
    char path[MAX_PATH + 16];
    SettingsFilePath(directory, path, sizeof(path));
    DeleteFileA(path);
    RemoveDirectoryA(directory);
}
