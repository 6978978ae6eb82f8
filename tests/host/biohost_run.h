#ifndef BIO_BIOHOST_RUN_H
#define BIO_BIOHOST_RUN_H

#include <windows.h>
#include <string>

struct BiohostRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string out, err; /* UTF-8, lines ending in a bare line feed */
};

/* Runs biohost.exe (beside this program) with the arguments, asking it for
   UTF-8 as the Linux wrapper does, and collects both streams. */
BiohostRun RunBiohost(const std::string& arguments);

/* The UTF-8 form of code page text. */
std::string Utf8FromCodePage(UINT codePage, const char* text);

#endif
