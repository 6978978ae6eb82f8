#ifndef VY_BIO_ENTRY_H
#define VY_BIO_ENTRY_H

#include <windows.h>

#include "../image/dib.h"
#include "../resources/module_instance.h"

extern char titleBuffer[256];

const char* LoadTitle(int resourceId);

/* Largest image FilterProc accepts: its row buffers and pixel area must fit
   32-bit sizes. */
int FilterImageFits(int width, int height);

extern "C" {
BOOL WINAPI _DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID reserved);
int __cdecl FilterGetTitle(int unused, char* title, int* firstFlag, int* secondFlag);
int __cdecl FilterProc(HWND window, PackedDib* image, int unused, const char* directory);
}

#endif
