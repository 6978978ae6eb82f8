#ifndef VY_BIO_SETTINGS_H
#define VY_BIO_SETTINGS_H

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

/* Longest directory string that still fits the 256-byte path with "vy_bio.dat". */
enum { SETTINGS_MAX_DIRECTORY = 245 };

int LoadSettings(const char* directory);
int SaveSettings(const char* directory);

#endif
