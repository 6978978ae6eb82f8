#ifndef BIOHOST_SETTINGS_HOME_H
#define BIOHOST_SETTINGS_HOME_H

#include <windows.h>

#include "paths.h"
#include "../settings/settings.h"

/* A settings folder twice: as biohost names and opens it, and as the module
   takes it (ANSI text, its short form when the code page cannot hold the
   name), both with a trailing separator. */
struct SettingsDir {
    WCHAR path[PATH_UNITS];
    char module[SETTINGS_MAX_DIRECTORY + 1];
};

/* The given folder, or when given is NULL the one settings folder of this
   user: the folder the Linux wrapper names in BIOHOST_SETTINGS_HOME (a Unix
   path under Wine), otherwise %APPDATA%\biohost\. The home is created on
   first use and gets a settings file of the module's defaults with the month
   shown set to this month, said in one line; a folder the user names is
   never written that way. Says why and returns 0 when the folder cannot be
   had; warns about a settings file that is not 60 bytes.
   For a command that only reads, a home that cannot be created or written
   still serves (the module's defaults), and a file that exists but could not
   be read is said in one line. The folder's settings are left loaded in the
   module's record (one load, so a held file is waited for once). */
int OpenSettingsDir(const WCHAR* given, SettingsDir* dir);
/* The same for a command that saves: a home that cannot be created is an error. */
int OpenSettingsDirToWrite(const WCHAR* given, SettingsDir* dir);
/* The settings file's path in the folder. */
void SettingsFilePath(const SettingsDir* dir, WCHAR* path, size_t size);

/* A new empty folder under the system's temporary folder, for a copy of the
   settings; says why and returns 0 on failure. */
int MakeTemporaryDir(SettingsDir* dir);
void RemoveTemporaryDir(const SettingsDir* dir);

/* Why the module's save into the folder did not land: the error its save
   left (saveError), else what trying the save's steps shows. Valid until the
   next call. */
const WCHAR* SaveFailure(const SettingsDir* dir, DWORD saveError);

#endif
