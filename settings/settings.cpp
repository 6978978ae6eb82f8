#include <windows.h>
#include <string.h>

#include "settings.h"

BioSettingsRecord BioSettings;
DWORD SettingsUnreadError;

const char SETTINGS_FILE_NAME[] = "vy_bio.dat";
static const char TEMP_SUFFIX[] = ".new";

/* Another program holds the file only for one read or one replacement, which
   takes microseconds; a virus scanner or a backup tool may keep it for a good
   part of a second. Two seconds outlasts both and still keeps the host's
   window from being shown as not responding, which Windows does after five. */
enum { SHARED_FILE_WAIT_MS = 2000, SHARED_FILE_PAUSE_MS = 10 };

static const BioSettingsRecord DEFAULT_SETTINGS = {
    1970, 7,   6,   /* birth date */
    2000, 6,        /* month shown */
    12,             /* band height */
    1970, 7,   6,   /* man's birth date */
    1996, 11,  16,  /* woman's birth date */
    245,  245, 255, /* background colour */
};

/* Directory followed directly by the file name; 0 when the directory is missing
   or too long for the path buffer. */
static int BuildSettingsPath(const char* directory, char* path, size_t pathSize) {
    if (directory == NULL) {
        return 0;
    }
    size_t length = strlen(directory);
    if (length > SETTINGS_MAX_DIRECTORY || length + sizeof(SETTINGS_FILE_NAME) > pathSize) {
        return 0;
    }
    memcpy(path, directory, length);
    memcpy(path + length, SETTINGS_FILE_NAME, sizeof(SETTINGS_FILE_NAME));
    return 1;
}

/* Whether a file (not a directory) stands at the path. One whose attributes
   cannot be read counts as present: nothing may be written over it on a guess. */
static int SettingsFileExists(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
               error != ERROR_INVALID_NAME && error != ERROR_BAD_PATHNAME;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

/* Errors that another program's handle on the file gives: they pass once that
   program has closed it. */
static int HeldByAnother(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_ACCESS_DENIED;
}

/* Pauses before the next try while the wait that began at `started` lasts. */
static int PauseBeforeRetry(DWORD started) {
    if (GetTickCount() - started >= SHARED_FILE_WAIT_MS) {
        return 0;
    }
    Sleep(SHARED_FILE_PAUSE_MS);
    return 1;
}

/* The defaults stand in only for a file that does not exist. A file that
   exists but stays unreadable (another program keeps it past the wait, or it
   cannot be read at all) leaves the defaults in the record too, for the render,
   with its error kept so that no save puts them over the file. */
int LoadSettings(const char* directory) {
    char path[256];
    SettingsUnreadError = 0;
    if (!BuildSettingsPath(directory, path, sizeof(path))) {
        BioSettings = DEFAULT_SETTINGS;
        return 1;
    }
    DWORD started = GetTickCount();
    for (;;) {
        DWORD error;
        HFILE file = _lopen(path, OF_READ | OF_SHARE_DENY_WRITE);
        if (file != HFILE_ERROR) {
            /* A short file overwrites only the leading fields; the rest keep their values. */
            UINT read = _lread(file, &BioSettings, sizeof(BioSettings));
            error = GetLastError();
            _lclose(file);
            if (read != (UINT)HFILE_ERROR) {
                return 1;
            }
        } else {
            error = GetLastError();
            if (!SettingsFileExists(path)) {
                BioSettings = DEFAULT_SETTINGS;
                return 1;
            }
        }
        if (!HeldByAnother(error) || !PauseBeforeRetry(started)) {
            BioSettings = DEFAULT_SETTINGS;
            SettingsUnreadError = error != 0 ? error : ERROR_READ_FAULT;
            return 1;
        }
    }
}

/* Writes the record into the open temporary file and puts the file in place
   of the settings file; returns 0 or the error that stopped it. The rename
   waits while another program holds the settings file open. */
static DWORD WriteAndReplace(HANDLE temporary, const char* tempPath, const char* path) {
    DWORD written = 0;
    if (!WriteFile(temporary, &BioSettings, sizeof(BioSettings), &written, NULL)) {
        return GetLastError();
    }
    if (written != sizeof(BioSettings)) {
        return ERROR_HANDLE_DISK_FULL;
    }
    /* The bytes reach the disk before the name does: a full disk that a
       delayed allocation hides until then fails the save, not the file. */
    if (!FlushFileBuffers(temporary)) {
        return GetLastError();
    }
    DWORD started = GetTickCount();
    for (;;) {
        if (MoveFileExA(tempPath, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return 0;
        }
        DWORD error = GetLastError();
        if (!HeldByAnother(error) || !PauseBeforeRetry(started)) {
            return error;
        }
    }
}

/* The record goes to a new file beside the settings file, which replaces it only
   once all 60 bytes are on disk: a failed save never leaves a torn file. The new
   file stays open, shared for nothing but the rename, until it is in place or
   deleted, so a second program's save waits for it instead of truncating it, and
   no failure that the process lives through leaves it behind. One left by a
   killed save is truncated and used by the next. Afterwards GetLastError() is 0
   when the file was written and otherwise says why not. */
int SaveSettings(const char* directory) {
    char path[256];
    char tempPath[sizeof(path) + sizeof(TEMP_SUFFIX)];
    if (!BuildSettingsPath(directory, path, sizeof(path))) {
        SetLastError(ERROR_BAD_PATHNAME);
        return 0;
    }
    if (SettingsUnreadError != 0 && SettingsFileExists(path)) {
        SetLastError(SettingsUnreadError);
        return 0;
    }
    /* A read-only file or a directory in its place is refused before anything
       is written: the rename would otherwise put the new file over it. */
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    size_t length = strlen(path);
    memcpy(tempPath, path, length);
    memcpy(tempPath + length, TEMP_SUFFIX, sizeof(TEMP_SUFFIX));

    HANDLE temporary;
    DWORD started = GetTickCount();
    for (;;) {
        temporary = CreateFileA(tempPath, GENERIC_WRITE, FILE_SHARE_DELETE, NULL, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, NULL);
        if (temporary != INVALID_HANDLE_VALUE) {
            break;
        }
        DWORD error = GetLastError();
        /* Only another save's open temporary file is worth waiting for. */
        if (error != ERROR_SHARING_VIOLATION || !PauseBeforeRetry(started)) {
            SetLastError(error);
            return 0;
        }
    }
    DWORD error = WriteAndReplace(temporary, tempPath, path);
    if (error != 0) {
        DeleteFileA(tempPath);
    }
    CloseHandle(temporary);
    if (error != 0) {
        SetLastError(error);
        return 0;
    }
    SettingsUnreadError = 0;
    /* The new file was made with normal attributes; a replaced one keeps its own. */
    if (attributes != INVALID_FILE_ATTRIBUTES && attributes != FILE_ATTRIBUTE_NORMAL) {
        SetFileAttributesA(path, attributes);
    }
    SetLastError(ERROR_SUCCESS);
    return 1;
}
