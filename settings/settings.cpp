#include <windows.h>
#include <string.h>

#include "settings.h"

BioSettingsRecord BioSettings;

static const char SETTINGS_FILE_NAME[] = "vy_bio.dat";
static const char TEMP_SUFFIX[] = ".new";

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

int LoadSettings(const char* directory) {
    char path[256];
    HFILE file = HFILE_ERROR;
    if (BuildSettingsPath(directory, path, sizeof(path))) {
        file = _lopen(path, OF_READ | OF_SHARE_DENY_WRITE);
    }
    if (file == HFILE_ERROR) {
        BioSettings = DEFAULT_SETTINGS;
        return 1;
    }
    /* A short file overwrites only the leading fields; the rest keep their values. */
    _lread(file, &BioSettings, sizeof(BioSettings));
    _lclose(file);
    return 1;
}

/* Whether an existing settings file may be replaced, and the attributes the
   replacement must carry. A read-only file, a directory in its place, or a
   file another process keeps from writers is refused before anything is
   written: the new file would otherwise be renamed over it. */
static int SettingsFileWritable(const char* path, DWORD* attributes) {
    *attributes = GetFileAttributesA(path);
    if (*attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND;
    }
    if (*attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) {
        return 0;
    }
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    CloseHandle(file);
    return 1;
}

/* The record goes to a new file beside the settings file, which replaces it only
   once all 60 bytes are on disk: a failed save never leaves a torn file. */
int SaveSettings(const char* directory) {
    char path[256];
    char tempPath[sizeof(path) + sizeof(TEMP_SUFFIX)];
    if (!BuildSettingsPath(directory, path, sizeof(path))) {
        return 0;
    }
    DWORD attributes;
    if (!SettingsFileWritable(path, &attributes)) {
        return 0;
    }
    size_t length = strlen(path);
    memcpy(tempPath, path, length);
    memcpy(tempPath + length, TEMP_SUFFIX, sizeof(TEMP_SUFFIX));

    HFILE file = _lcreat(tempPath, 0);
    if (file == HFILE_ERROR) {
        return 0;
    }
    UINT written = _lwrite(file, (LPCCH)&BioSettings, sizeof(BioSettings));
    int closed = _lclose(file) != HFILE_ERROR;
    if (written != sizeof(BioSettings) || !closed ||
        !MoveFileExA(tempPath, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(tempPath);
        return 0;
    }
    /* The new file was made with normal attributes; a replaced one keeps its own. */
    if (attributes != INVALID_FILE_ATTRIBUTES && attributes != FILE_ATTRIBUTE_NORMAL) {
        SetFileAttributesA(path, attributes);
    }
    return 1;
}
