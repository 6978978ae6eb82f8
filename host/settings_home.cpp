/* Where biohost's settings live and how its paths and errors read: one
   per-user settings folder for every command, paths shown as the user's own
   system names them, and system errors in words. */
#include <windows.h>
#include <shlobj.h>
#include <stdio.h>
#include <string.h>

#include <iterator>

#include "arguments.h"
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

/* The settings directory the module was handed in its short form, and the
   name it was given as, so that its files are shown by that name. */
static char shortDirectory[MAX_PATH + 2];
static WCHAR givenDirectory[MAX_PATH * 2];

static int IsAbsoluteWidePath(const WCHAR* path) {
    return (path[0] != 0 && path[1] == L':') || path[0] == L'\\' || path[0] == L'/';
}

const char* ShownWidePath(const WCHAR* path) {
    UnixFileNameFn toUnix = (UnixFileNameFn)WineExport("wine_get_unix_file_name");
    if (toUnix == NULL || !IsAbsoluteWidePath(path)) {
        return TextOfWide(path); /* Windows, or a relative path: the same on both sides */
    }
    char* unixPath = toUnix(path);
    if (unixPath == NULL) {
        /* A path Wine cannot follow (a folder missing on the way): drive Z:
           is the Unix root. */
        WCHAR shown[MAX_PATH * 2];
        lstrcpynW(shown, path, (int)std::size(shown));
        if ((path[0] == L'Z' || path[0] == L'z') && path[1] == L':') {
            lstrcpynW(shown, path + 2, (int)std::size(shown));
            for (WCHAR* c = shown; *c != 0; c++) {
                *c = *c == L'\\' ? L'/' : *c;
            }
        }
        return TextOfWide(shown);
    }
    WCHAR unixWide[MAX_PATH * 2];
    int converted = MultiByteToWideChar(WINE_UNIX_CODE_PAGE, 0, unixPath, -1, unixWide,
                                        (int)std::size(unixWide));
    HeapFree(GetProcessHeap(), 0, unixPath);
    return TextOfWide(converted > 0 ? unixWide : path);
}

const char* ShownPath(const char* path) {
    const WCHAR* given = GivenArgument(path);
    if (given != NULL) {
        return ShownWidePath(given);
    }
    WCHAR wide[MAX_PATH * 2];
    size_t prefix = strlen(shortDirectory);
    if (prefix > 0 && !strncmp(path, shortDirectory, prefix)) {
        _snwprintf(wide, std::size(wide), L"%ls", givenDirectory);
        wide[std::size(wide) - 1] = 0;
        int used = lstrlenW(wide);
        MultiByteToWideChar(CP_ACP, 0, path + prefix, -1, wide + used, (int)std::size(wide) - used);
    } else if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, (int)std::size(wide)) <= 0) {
        return path;
    }
    return ShownWidePath(wide);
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

/* The directory as the module takes it, ANSI text with a trailing separator
   (size: room for MODULE_DIRECTORY_SIZE bytes, longer ones are cut):
   itself when the code page holds it, otherwise its short form, plain ASCII
   where the file system keeps one (Wine always does), remembered so that its
   files are shown by the given name. 0 when neither fits: the directory must
   exist for a short form. */
enum { MODULE_DIRECTORY_SIZE = MAX_PATH * 2 + 2 };
static int ModuleDirectory(const WCHAR* name, char* directory, size_t size) {
    char ansi[MAX_PATH * 2];
    BOOL lossy = FALSE;
    BOOL* lossyName = GetACP() == CP_UTF8 ? NULL : &lossy;
    int fits = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name, -1, ansi, (int)sizeof(ansi),
                                   NULL, lossyName) > 0 &&
               !lossy;
    int shortened = 0;
    if (!fits) {
        WCHAR shortName[MAX_PATH * 2];
        DWORD length = GetShortPathNameW(name, shortName, (DWORD)std::size(shortName));
        lossy = FALSE;
        fits = length > 0 && length < std::size(shortName) &&
               WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, shortName, -1, ansi,
                                   (int)sizeof(ansi), NULL, lossyName) > 0 &&
               !lossy;
        shortened = 1;
    }
    if (!fits) {
        return 0;
    }
    size_t length = strlen(ansi);
    int needsSeparator = length == 0 || (ansi[length - 1] != '\\' && ansi[length - 1] != '/');
    snprintf(directory, size, "%s%s", ansi, needsSeparator ? "\\" : "");
    if (shortened) {
        lstrcpynA(shortDirectory, directory, (int)sizeof(shortDirectory));
        size_t nameLength = (size_t)lstrlenW(name);
        int nameNeedsSeparator =
            nameLength == 0 || (name[nameLength - 1] != L'\\' && name[nameLength - 1] != L'/');
        _snwprintf(givenDirectory, std::size(givenDirectory), L"%ls%ls", name,
                   nameNeedsSeparator ? L"\\" : L"");
        givenDirectory[std::size(givenDirectory) - 1] = 0;
    }
    return 1;
}

/* One line on stderr when the directory's settings file is not 60 bytes. */
static void WarnAboutSettingsFile(const char* directory);

int SettingsHome(char* directory, size_t size) {
    WCHAR home[MAX_PATH];
    if (!SettingsHomeWide(home, (DWORD)std::size(home))) {
        return 0;
    }
    /* Created first: a name the code page cannot hold goes to the module as
       the short form of the folder, which only a folder that exists has. */
    DWORD error = CreateFolders(home);
    DWORD attributes = GetFileAttributesW(home);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return Fail("cannot create the settings folder %s: %s", ShownWidePath(home),
                    SystemMessage(error != ERROR_SUCCESS ? error : ERROR_DIRECTORY)),
               0;
    }
    char ansi[MODULE_DIRECTORY_SIZE];
    if (!ModuleDirectory(home, ansi, sizeof(ansi))) {
        return Fail("the settings folder %s has characters this system's code page cannot hold "
                    "and no short name: use --settings-dir",
                    ShownWidePath(home)),
               0;
    }
    if (strlen(ansi) > SETTINGS_MAX_DIRECTORY || strlen(ansi) >= size) {
        return Fail("the settings folder %s is longer than %d characters", ShownWidePath(home),
                    SETTINGS_MAX_DIRECTORY),
               0;
    }
    lstrcpynA(directory, ansi, (int)size);
    WarnAboutSettingsFile(directory);
    return 1;
}

/* The module glues "vy_bio.dat" to the directory, so it must end in a separator. */
int PrepareSettingsDir(const char* given, char* directory, size_t size) {
    if (given == NULL) {
        return SettingsHome(directory, size);
    }
    WCHAR wide[MAX_PATH * 2];
    const WCHAR* name = WideArgument(given, wide, (int)std::size(wide));
    DWORD attributes = GetFileAttributesW(name);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return Fail("--settings-dir %s: no such directory", ShownWidePath(name)), 0;
    }
    char ansi[MODULE_DIRECTORY_SIZE];
    if (!ModuleDirectory(name, ansi, sizeof(ansi))) {
        SayUnfit(name);
        return 0;
    }
    if (strlen(ansi) > SETTINGS_MAX_DIRECTORY || strlen(ansi) >= size) {
        return Fail("--settings-dir %s: longer than %d characters", ShownWidePath(name),
                    SETTINGS_MAX_DIRECTORY),
               0;
    }
    lstrcpynA(directory, ansi, (int)size);
    WarnAboutSettingsFile(directory);
    return 1;
}

void SettingsFilePath(const char* directory, char* path, size_t size) {
    snprintf(path, size, "%svy_bio.dat", directory);
}

static void WarnAboutSettingsFile(const char* directory) {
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
