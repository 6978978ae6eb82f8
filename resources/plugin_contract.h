#ifndef VY_BIO_PLUGIN_CONTRACT_H
#define VY_BIO_PLUGIN_CONTRACT_H

#include <windows.h>

/* What a host and the plug-in agree on, beside vy_bio.def: the exports'
   types and ordinals, and the message FilterProc sends to the host window
   once the image is finished. The module, biohost, the bench and the tests
   all take them from here. */
typedef int(__cdecl* FilterGetTitleFn)(int unused, char* title, int* firstFlag, int* secondFlag);
typedef int(__cdecl* FilterProcFn)(HWND window, BITMAPINFOHEADER* image, int unused,
                                   const char* directory);
typedef int(__cdecl* FilterOptionFn)(HWND window, const char* directory);
/* The library entry point, ordinal 10; it refuses the process attach (FALSE)
   on a processor without SSE2. */
typedef BOOL(WINAPI* EntryPointFn)(HINSTANCE instance, DWORD reason, LPVOID reserved);

enum {
    FILTER_GET_TITLE_ORDINAL = 1,
    FILTER_PROC_ORDINAL = 2,
    FILTER_OPTION_ORDINAL = 3,
    ENTRY_POINT_ORDINAL = 10
};

/* Sent (not posted) with wParam and lParam 0, once per image drawn. */
enum { FILTER_DONE_MESSAGE = WM_USER };

#endif
