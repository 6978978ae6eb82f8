#ifndef BIOHOST_HOST_H
#define BIOHOST_HOST_H

#include <windows.h>
#include <stddef.h>

#include "system_message.h"
#include "../image/dib.h"

/* What biohost's commands share: the plug-in's exports, argument parsing,
   the settings directory and the host image. */
typedef int(__cdecl* FilterProcFn)(HWND, PackedDib*, int, const char*);
typedef int(__cdecl* FilterGetTitleFn)(int, char*, int*, int*);
typedef int(__cdecl* FilterOptionFn)(HWND, const char*);

/* Prints "biohost: " and the message as one line on stderr; returns 1. */
int Fail(const char* format, ...);

/* Splits text at each separator into count integers, each within its own
   [low, high]; 0 when a field is missing, extra, not a number or out of range. */
int ParseFields(const char* text, char separator, int count, const int* low, const int* high,
                int* out);
/* The value after the option argv[*i], with *i moved onto it, when the option
   is one of names (a list ending in NULL); NULL after saying that the option
   is unknown or has no value. */
const char* OptionValue(int argc, char** argv, int* i, const char* const* names);
/* The value of an option as YYYY-MM-DD, a real calendar date of year 1 to
   3000 (February 29 in leap years alone), or as YYYY-MM with year 1 to 3000;
   say what is wrong in one line when it is not one. */
int ReadDateOption(const char* name, const char* value, int* date);
int ReadMonthOption(const char* name, const char* value, int* month);
/* The real calendar's day of the week (0 Sunday to 6 Saturday) and its
   three-letter name; any year, month 1 to 12. */
int Weekday(int year, int month, int day);
extern const char* const WEEKDAY_NAMES[7];

/* The options that change the settings record: --birth, --month and
   --background. */
struct SettingOptions {
    int hasBirth, birth[3];
    int hasMonth, month[2];
    int hasBackground, background[3];
};
/* Reads the value of one of those options (name); says what is wrong and
   returns 0 when it is not one. */
int ReadSettingOption(const char* name, const char* value, SettingOptions* options);
/* Writes the options given into BioSettings. */
void ApplySettingOptions(const SettingOptions* options);
int HasSettingOptions(const SettingOptions* options);

/* Loads the plug-in (the DLL beside biohost.exe when dll is NULL); says why
   not and returns NULL on failure. */
HMODULE LoadModule(const char* dll);
/* The named export, or NULL after saying that it is missing. */
void* FindExport(HMODULE module, const char* name);

/* The host window: message-only for parent HWND_MESSAGE (a render needs no
   display), a hidden top-level owner for dialogs for parent NULL. */
HWND CreateHostWindow(HWND parent);

/* A 24-bit bottom-up image of the size, filled with mid grey; NULL when
   memory is short. Free with FreeHostImage. */
PackedDib* CreateHostImage(int width, int height);
void FreeHostImage(PackedDib* image);

/* The one settings folder of this user, with a trailing separator, created
   on first use: the folder the Linux wrapper names in BIOHOST_SETTINGS_HOME
   (a Unix path under Wine), otherwise %APPDATA%\biohost\. Says why and
   returns 0 when it cannot be had. */
int SettingsHome(char* directory, size_t size);
/* Fills directory with the given directory and a trailing separator, or,
   when given is NULL, with the settings home. Says why and returns 0 when it
   is not a directory. Both warn about a settings file that is not 60 bytes. */
int PrepareSettingsDir(const char* given, char* directory, size_t size);
/* The settings file's path in the directory (which ends in a separator). */
void SettingsFilePath(const char* directory, char* path, size_t size);
/* A new empty folder under the system's temporary folder, for a copy of the
   settings; says why and returns 0 on failure. */
int MakeTemporaryDir(char* directory, size_t size);
void RemoveTemporaryDir(const char* directory);

/* A path as this system names it for the user: under Wine the Unix path of
   an absolute one, otherwise the path as given. Valid until four more calls. */
const char* ShownPath(const char* path);
/* The same for a UTF-16 path, in a form PrintText and Fail print as it is. */
const char* ShownWidePath(const WCHAR* path);
/* Why the module's save into the directory did not land, in words, found by
   trying what the save does. Valid until the next call. */
const char* SaveFailure(const char* directory);
/* Prints "PREFIX PATH: birth ..., month ..., background ..., compatibility
   ..." for the settings file of the directory, read back from the file. */
void PrintSavedSettings(const char* prefix, const char* directory);
/* The usage summary on stderr. */
void PrintUsage(void);

/* The commands beyond render and title. */
int View(int argc, char** argv);
int Info(int argc, char** argv);
int Compat(int argc, char** argv);
int Options(int argc, char** argv);
int Set(int argc, char** argv);
/* biohost help [COMMAND], and COMMAND --help: the text of one command or of
   all; 2 for a command that does not exist. */
int Help(const char* command);
/* Whether argv holds --help or -h after the command. */
int AsksForHelp(int argc, char** argv);
/* --version: biohost's version and the loaded plug-in's, from their resources. */
int Version(int argc, char** argv);

#endif
