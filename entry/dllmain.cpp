#include <windows.h>

#include "entry.h"

/* The DLL has no C runtime start files; the mingw runtime pieces that the C
   library calls pull in still expect their relocations to be applied once. */
extern "C" void _pei386_runtime_relocator(void);

BOOL WINAPI _DllMainCRTStartup(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reserved;
    moduleInstance = instance;
    if (reason == DLL_PROCESS_ATTACH) {
        /* The module is built for SSE2 (its exact numbers rely on SSE2
           doubles), so on a processor without it the first render would fault
           inside the host. Refusing the attach makes LoadLibrary fail instead:
           the host reports a plug-in that cannot load. The error is for a
           caller of the entry point itself; LoadLibrary reports its own. */
        if (!IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE)) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return FALSE;
        }
        _pei386_runtime_relocator();
    }
    return TRUE;
}
