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

/* The one settings folder of this user, created on first use: the folder the
   Linux wrapper names in BIOHOST_SETTINGS_HOME (a Unix path under Wine),
   otherwise %APPDATA%\biohost\. Says why and returns 0 when it cannot be had. */
int OpenSettingsHome(SettingsDir* dir);
/* The given folder, or the settings home when given is NULL. Says why and
   returns 0 when it is not a folder. Both warn about a settings file that is
   not 60 bytes. */
int OpenSettingsDir(const WCHAR* given, SettingsDir* dir);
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
