#include <windows.h>

#include "entry.h"

/* The DLL has no C runtime start files; the mingw runtime pieces that the C
   library calls pull in still expect their relocations to be applied once. */
extern "C" void _pei386_runtime_relocator(void);

BOOL WINAPI _DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reserved;
    moduleInstance = instance;
    if (reason == DLL_PROCESS_ATTACH) {
        _pei386_runtime_relocator();
    }
    return TRUE;
}
