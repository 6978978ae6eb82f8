#ifndef VY_BIO_SETTINGS_H
#define VY_BIO_SETTINGS_H

#include <windows.h>

/* The user's settings; the file "vy_bio.dat" is exactly this record's 60 bytes. */
struct BioSettingsRecord {
    int birthYear;
    int birthMonth;
    int birthDay;
    int viewYear;
    int viewMonth;
    int bandHeight;
    int maleYear;
    int maleMonth;
    int maleDay;
    int femaleYear;
    int femaleMonth;
    int femaleDay;
    int backRed;
    int backGreen;
    int backBlue;
};

static_assert(sizeof(BioSettingsRecord) == 60, "the settings file is 60 bytes");

extern BioSettingsRecord BioSettings;
/* Non-zero while the record stands in for a settings file that exists but
   could not be read (the error that stopped the last load): no save then
   writes the record over an existing file. Whoever puts back an earlier
   record puts back its mark too. */
extern DWORD SettingsUnreadError;

/* The settings file's name inside the directory the host names. */
extern const char SETTINGS_FILE_NAME[];

/* The years the dialogs accept for every date of the record. */
enum { SETTINGS_FIRST_YEAR = 1, SETTINGS_LAST_YEAR = 3000 };

/* Longest directory string that still fits the 256-byte path with "vy_bio.dat". */
enum { SETTINGS_MAX_DIRECTORY = 245 };

/* Both wait a while for a file that another program holds. */
int LoadSettings(const char* directory);
/* 1 when the file was written; afterwards GetLastError() is 0 or why not. */
int SaveSettings(const char* directory);

#endif
