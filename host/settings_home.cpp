/* Where biohost's settings live: one per-user settings folder for every
   command, or the folder a command names, handed to the module in the form
   it takes. */
#include <windows.h>
#include <shlobj.h>
#include <wchar.h>

#include <iterator>

#include "language.h"
#include "settings_home.h"
#include "system_message.h"
#include "text_out.h"

/* The variable the user set that names the settings home, for messages: the
   wrapper names it. */
static WCHAR homeSource[64];

/* The settings folder as a wide path without its trailing separator: the one
   the Linux wrapper names in BIOHOST_SETTINGS_HOME, or this user's
   application data folder's "biohost". */
static int SettingsHomePath(WCHAR* home, DWORD size) {
    WCHAR* source = homeSource;
    const DWORD sourceSize = (DWORD)std::size(homeSource);
    DWORD sourceLength = GetEnvironmentVariableW(L"BIOHOST_SETTINGS_FROM", source, sourceSize);
    if (sourceLength == 0 || sourceLength >= sourceSize) {
        lstrcpynW(source, L"BIOHOST_SETTINGS_HOME", (int)sourceSize);
    }
    DWORD length = GetEnvironmentVariableW(L"BIOHOST_SETTINGS_HOME", home, size);
    if (length >= size) {
        Complain(Text(IDS_HOME_TOO_LONG), source, SETTINGS_MAX_DIRECTORY);
        return 0;
    }
    if (length > 0) {
        if (home[0] == L'/' && UnderWine()) {
            WCHAR* dos = DosPathOfUnix(home);
            if (dos == NULL) {
                Complain(Text(IDS_HOME_NO_WINDOWS_PATH), home);
                return 0;
            }
            lstrcpynW(home, dos, (int)size);
            HeapFree(GetProcessHeap(), 0, dos);
        }
    } else {
        lstrcpynW(source, L"APPDATA", (int)sourceSize);
        WCHAR base[MAX_PATH];
        HRESULT result = SHGetFolderPathW(NULL, CSIDL_APPDATA | CSIDL_FLAG_CREATE, NULL, 0, base);
        if (FAILED(result)) {
            Complain(Text(IDS_NO_APPDATA), SystemMessage((DWORD)result));
            return 0;
        }
        JoinPath(base, L"biohost", home, size);
    }
    length = (DWORD)lstrlenW(home);
    while (length > 3 && (home[length - 1] == L'\\' || home[length - 1] == L'/')) {
        home[--length] = 0;
    }
    return 1;
}

/* Creates the folder and the folders above it that are missing; the first
   error of a folder that is not there, or ERROR_SUCCESS (a file in the way
   is the caller's to name). A folder that is there may still refuse to be
   created (C:\users to its users), which is no error. Plain kernel calls:
   the shell's folder creation notifies the desktop, which under Wine starts
   a desktop process that would hold the caller's output pipes open. */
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
            DWORD attributes = GetFileAttributesW(path);
            int there =
                attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
            if (!there && error != ERROR_ALREADY_EXISTS && result == ERROR_SUCCESS) {
                result = error;
            }
        }
        path[i] = kept;
    }
    return result;
}

/* Fills dir from a folder that exists: its name with a separator, and the
   module's string, itself when the code page holds it, otherwise its short
   form (plain ASCII where the file system keeps one; Wine always does).
   0 when neither fits the code page; -1 when it is too long for the module. */
static int FillSettingsDir(const WCHAR* name, SettingsDir* dir) {
    if (!JoinPath(name, L"", dir->path, std::size(dir->path))) {
        return -1;
    }
    char ansi[PATH_UNITS * 2];
    if (!AnsiFromWide(dir->path, ansi, (int)sizeof(ansi))) {
        WCHAR shortName[PATH_UNITS];
        DWORD length = GetShortPathNameW(dir->path, shortName, (DWORD)std::size(shortName));
        if (length == 0 || length >= std::size(shortName) ||
            !AnsiFromWide(shortName, ansi, (int)sizeof(ansi))) {
            return 0;
        }
    }
    if (lstrlenA(ansi) > SETTINGS_MAX_DIRECTORY) {
        return -1;
    }
    lstrcpynA(dir->module, ansi, (int)sizeof(dir->module));
    return 1;
}

/* One line on stderr when the folder's settings file is not 60 bytes. */
static void WarnAboutSettingsFile(const SettingsDir* dir) {
    WCHAR path[PATH_UNITS];
    SettingsFilePath(dir, path, std::size(path));
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return;
    }
    unsigned long long bytes = (unsigned long long)data.nFileSizeHigh << 32 | data.nFileSizeLow;
    if (bytes != sizeof(BioSettingsRecord)) {
        Complain(Text(IDS_FILE_SIZE_WARNING), ShownPath(path), bytes,
                 (unsigned)sizeof(BioSettingsRecord));
    }
}

/* First use of the home: the module's defaults with this month, saved
   through the module, and one line saying so. A home that takes no file
   stays without one. */
static void WriteFirstSettings(const SettingsDir* dir) {
    WCHAR path[PATH_UNITS];
    SettingsFilePath(dir, path, std::size(path));
    if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) {
        return;
    }
    LoadSettings(dir->module);
    SYSTEMTIME today;
    GetLocalTime(&today);
    BioSettings.viewYear = today.wYear;
    BioSettings.viewMonth = today.wMonth;
    if (SaveSettings(dir->module)) {
        Complain(Text(IDS_FIRST_USE), ShownPath(path), today.wYear, today.wMonth);
    }
}

/* When the folder's settings file exists but the module cannot read it (a
   program keeps it past the module's wait), one line says so. */
static void WarnIfUnreadable(const SettingsDir* dir) {
    WCHAR path[PATH_UNITS];
    SettingsFilePath(dir, path, std::size(path));
    LoadSettings(dir->module);
    if (SettingsUnreadError != 0) {
        Complain(Text(IDS_UNREADABLE_WARNING), ShownPath(path), SystemMessage(SettingsUnreadError));
    }
}

static int OpenSettingsHome(SettingsDir* dir, int toWrite) {
    WCHAR home[PATH_UNITS];
    if (!SettingsHomePath(home, (DWORD)std::size(home))) {
        return 0;
    }
    /* Created first: a name the code page cannot hold goes to the module as
       the short form of the folder, which only a folder that exists has. */
    DWORD error = CreateFolders(home);
    DWORD attributes = GetFileAttributesW(home);
    int exists = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    /* No error but no folder: something that is not a folder is in the way. */
    DWORD reason = error != ERROR_SUCCESS ? error : ERROR_DIRECTORY;
    if (!exists && (toWrite || attributes != INVALID_FILE_ATTRIBUTES)) {
        Complain(Text(IDS_HOME_CANNOT_CREATE), ShownPath(home), SystemMessage(reason));
        return 0;
    }
    /* A folder that exists is measured as the module gets it, which may be
       its short name. */
    int filled = exists ? FillSettingsDir(home, dir) : 0;
    if (!exists && lstrlenW(home) + 1 > SETTINGS_MAX_DIRECTORY) {
        filled = -1; /* too long for the module, whatever else is wrong */
    } else if (!exists) {
        /* Only reading: the module takes a folder without a file as its
           defaults, which a name in the code page reaches. */
        filled = JoinPath(home, L"", dir->path, std::size(dir->path)) &&
                         AnsiFromWide(dir->path, dir->module, (int)sizeof(dir->module))
                     ? 1
                     : 0;
        if (filled) {
            Complain(Text(IDS_HOME_DEFAULTS_WARNING), ShownPath(home), SystemMessage(reason));
        }
    }
    if (filled == 0) {
        Complain(Text(IDS_HOME_CODE_PAGE), ShownPath(home));
        return 0;
    }
    if (filled < 0) {
        Complain(Text(IDS_HOME_TOO_LONG_FOR_MODULE), ShownPath(home), homeSource,
                 SETTINGS_MAX_DIRECTORY);
        return 0;
    }
    if (exists) {
        WriteFirstSettings(dir);
    }
    WarnAboutSettingsFile(dir);
    if (!toWrite) {
        WarnIfUnreadable(dir);
    }
    return 1;
}

static int OpenGivenDir(const WCHAR* given, SettingsDir* dir, int toWrite) {
    if (given == NULL) {
        return OpenSettingsHome(dir, toWrite);
    }
    DWORD attributes = GetFileAttributesW(given);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        Complain(Text(IDS_DIR_MISSING), ShownPath(given));
        return 0;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        Complain(Text(IDS_DIR_IS_FILE), ShownPath(given));
        return 0;
    }
    int filled = FillSettingsDir(given, dir);
    if (filled == 0) {
        Complain(Text(IDS_DIR_CODE_PAGE), given, GetACP());
        return 0;
    }
    if (filled < 0) {
        Complain(Text(IDS_DIR_TOO_LONG), ShownPath(given), SETTINGS_MAX_DIRECTORY);
        return 0;
    }
    WarnAboutSettingsFile(dir);
    if (!toWrite) {
        WarnIfUnreadable(dir);
    }
    return 1;
}

int OpenSettingsDir(const WCHAR* given, SettingsDir* dir) {
    return OpenGivenDir(given, dir, 0);
}

int OpenSettingsDirToWrite(const WCHAR* given, SettingsDir* dir) {
    return OpenGivenDir(given, dir, 1);
}

void SettingsFilePath(const SettingsDir* dir, WCHAR* path, size_t size) {
    WCHAR name[32];
    WideFromCodePage(CP_ACP, SETTINGS_FILE_NAME, name, (int)std::size(name));
    JoinPath(dir->path, name, path, size);
}

int MakeTemporaryDir(SettingsDir* dir) {
    WCHAR base[MAX_PATH];
    DWORD length = GetTempPathW((DWORD)std::size(base), base);
    if (length == 0 || length >= std::size(base)) {
        Complain(Text(IDS_NO_TEMP), SystemMessage(GetLastError()));
        return 0;
    }
    DWORD error = ERROR_FILENAME_EXCED_RANGE;
    for (int attempt = 0; attempt < 100; attempt++) {
        WCHAR name[64], folder[PATH_UNITS];
        _snwprintf(name, std::size(name), L"biohost-%lu-%lu-%d",
                   (unsigned long)GetCurrentProcessId(), (unsigned long)GetTickCount(), attempt);
        name[std::size(name) - 1] = 0;
        if (!JoinPath(base, name, folder, std::size(folder))) {
            break;
        }
        if (CreateDirectoryW(folder, NULL)) {
            if (FillSettingsDir(folder, dir) > 0) {
                return 1;
            }
            RemoveDirectoryW(folder);
            error = ERROR_FILENAME_EXCED_RANGE;
            break;
        }
        error = GetLastError();
    }
    Complain(Text(IDS_TEMP_CANNOT_CREATE), ShownPath(base), SystemMessage(error));
    return 0;
}

void RemoveTemporaryDir(const SettingsDir* dir) {
    WCHAR path[PATH_UNITS];
    SettingsFilePath(dir, path, std::size(path));
    DeleteFileW(path);
    RemoveDirectoryW(dir->path);
}

/* Whether a new file can be made in the folder, by making one; the module's
   save writes its new file beside the old one first. GetLastError() says
   why not. */
static int FolderTakesFiles(const SettingsDir* dir) {
    WCHAR probe[PATH_UNITS];
    WCHAR name[64];
    _snwprintf(name, std::size(name), L"vy_bio-probe-%lu.tmp",
               (unsigned long)GetCurrentProcessId());
    name[std::size(name) - 1] = 0;
    if (!JoinPath(dir->path, name, probe, std::size(probe))) {
        return 1;
    }
    HANDLE file = CreateFileW(probe, GENERIC_WRITE, 0, NULL, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_FILE_EXISTS;
    }
    CloseHandle(file);
    return 1;
}

const WCHAR* SaveFailure(const SettingsDir* dir, DWORD saveError) {
    static WCHAR text[640];
    WCHAR path[PATH_UNITS];
    SettingsFilePath(dir, path, std::size(path));
    /* What the folder shows now names the cause better than an access
       error does; otherwise the save's own error. */
    DWORD attributes = GetFileAttributesW(dir->path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        _snwprintf(text, std::size(text), Text(IDS_SAVE_NO_FOLDER),
                   SystemMessage(attributes == INVALID_FILE_ATTRIBUTES ? GetLastError()
                                                                       : ERROR_DIRECTORY));
        text[std::size(text) - 1] = 0;
        return text;
    }
    attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return Text(IDS_SAVE_FOLDER_IN_PLACE);
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        return Text(IDS_SAVE_READ_ONLY_FILE);
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && saveError == ERROR_ACCESS_DENIED) {
        /* A file another program keeps open cannot be replaced: the save's
           rename reports that as access denied. */
        HANDLE file = CreateFileW(path, GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        } else if (GetLastError() == ERROR_SHARING_VIOLATION) {
            saveError = ERROR_SHARING_VIOLATION;
        }
    }
    if (saveError != ERROR_SHARING_VIOLATION && saveError != ERROR_LOCK_VIOLATION &&
        !FolderTakesFiles(dir)) {
        /* Under Wine a file system that takes no new file (/proc) answers
           "not found" as well as write protection. */
        DWORD error = GetLastError();
        _snwprintf(text, std::size(text), Text(IDS_SAVE_NO_NEW_FILE),
                   error == ERROR_WRITE_PROTECT || error == ERROR_FILE_NOT_FOUND ||
                           error == ERROR_PATH_NOT_FOUND
                       ? Text(IDS_SAVE_READ_ONLY_SYSTEM)
                       : SystemMessage(error));
    } else if (saveError == ERROR_SHARING_VIOLATION || saveError == ERROR_LOCK_VIOLATION) {
        _snwprintf(text, std::size(text), Text(IDS_SAVE_HELD), SystemMessage(saveError));
    } else if (saveError == ERROR_WRITE_PROTECT) {
        _snwprintf(text, std::size(text), Text(IDS_SAVE_WRITE_PROTECTED), SystemMessage(saveError));
    } else if (saveError != ERROR_SUCCESS) {
        lstrcpynW(text, SystemMessage(saveError), (int)std::size(text));
    } else {
        return Text(IDS_SAVE_REFUSED);
    }
    text[std::size(text) - 1] = 0;
    return text;
}
