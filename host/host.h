#ifndef BIOHOST_HOST_H
#define BIOHOST_HOST_H

#include <windows.h>
#include <stddef.h>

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
/* YYYY-MM-DD (year 1 to 3000) and YYYY-MM, as the settings dialog bounds them. */
int ParseDate(const char* text, int* date);
int ParseMonth(const char* text, int* month);

/* Loads the plug-in (the DLL beside biohost.exe when dll is NULL); says why
   not and returns NULL on failure. */
HMODULE LoadModule(const char* dll);
/* The named export, or NULL after saying that it is missing. */
void* FindExport(HMODULE module, const char* name);

/* A 24-bit bottom-up image of the size, filled with mid grey; NULL when
   memory is short. Free with FreeHostImage. */
PackedDib* CreateHostImage(int width, int height);
void FreeHostImage(PackedDib* image);

/* Fills directory with the given directory and a trailing separator, or,
   when given is NULL, with a new empty temporary directory (*temporary set).
   Says why and returns 0 when neither works. */
int PrepareSettingsDir(const char* given, char* directory, size_t size, int* temporary);
void RemoveTemporaryDir(const char* directory);

/* The commands beyond render, title and options. */
int View(int argc, char** argv);
int Info(int argc, char** argv);
int Compat(int argc, char** argv);
/* --version: biohost's version and the loaded plug-in's, from their resources. */
int Version(int argc, char** argv);

#endif
