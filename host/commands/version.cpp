/* biohost --version: biohost's own version and that of the plug-in it loads,
   both read from the files' version resources, so a user sees what the
   binaries carry and which module a host would load. */
#include <windows.h>
#include <wchar.h>

#include <iterator>

#include "commands.h"
#include "../paths.h"
#include "../plugin.h"
#include "../language.h"
#include "../text_out.h"

/* The file version in a module's version resource as "1.2.3" (a non-zero fourth
   part appended), with the module's path; 0 when the file has none. */
static int ModuleVersion(HMODULE module, WCHAR* path, DWORD pathSize, WCHAR* text, size_t size) {
    DWORD length = GetModuleFileNameW(module, path, pathSize);
    if (length == 0 || length >= pathSize) {
        path[0] = L'\0';
        return 0;
    }
    DWORD ignored = 0;
    DWORD bytes = GetFileVersionInfoSizeW(path, &ignored);
    void* block = bytes == 0 ? NULL : HeapAlloc(GetProcessHeap(), 0, bytes);
    if (block == NULL) {
        return 0;
    }
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT fixedSize = 0;
    int found = GetFileVersionInfoW(path, 0, bytes, block) &&
                VerQueryValueW(block, L"\\", (void**)&fixed, &fixedSize) &&
                fixedSize >= sizeof(*fixed) && fixed->dwSignature == VS_FFI_SIGNATURE;
    if (found) {
        size_t used = 0;
        text[0] = 0;
        Append(text, size, &used, L"%u.%u.%u", HIWORD(fixed->dwFileVersionMS),
               LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS));
        if (LOWORD(fixed->dwFileVersionLS) != 0) {
            Append(text, size, &used, L".%u", LOWORD(fixed->dwFileVersionLS));
        }
    }
    HeapFree(GetProcessHeap(), 0, block);
    return found;
}

/* "NAME VERSION (PATH)" on stdout, or on stderr that the file has no version
   resource; returns 1 when it had one. */
static int PrintModuleVersion(const WCHAR* name, HMODULE module) {
    WCHAR path[MAX_PATH];
    WCHAR version[64];
    int found = ModuleVersion(module, path, (DWORD)std::size(path), version, std::size(version));
    if (found) {
        Print(TEXT_OUT, Text(IDS_VERSION_LINE), name, version, ShownPath(path));
    } else {
        Complain(Text(IDS_VERSION_MISSING), name, ShownPath(path));
    }
    return found;
}

int RunVersion(const Arguments* arguments) {
    int status = PrintModuleVersion(L"biohost", NULL) ? EXIT_DONE : EXIT_FAILED;
    Plugin plugin;
    if (!LoadPlugin(arguments->option[OPT_DLL].text, 0, &plugin)) {
        return EXIT_FAILED;
    }
    if (!PrintModuleVersion(Text(IDS_VERSION_PLUGIN), plugin.module)) {
        status = EXIT_FAILED;
    }
    FreePlugin(&plugin);
    return status;
}
