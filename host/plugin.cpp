/* The host's side of the plug-in contract: the module, its exports, the host
   window with its completion message, and the image handed over. */
#include <windows.h>
#include <string.h>
#include <wchar.h>

#include <iterator>

#include "language.h"
#include "paths.h"
#include "plugin.h"
#include "system_message.h"
#include "text_out.h"
#include "../resources/resource.h"

// Loads the plug-in, finds its exports and drives a render through them. LoadPlugin fills a Plugin
// and FreePlugin empties it; the calls in between use its pointers unchecked, so the caller must
// have asked for the matching export in needs. For a render the module gets the host window and an
// image, and its completion messages come back through HostWindowProc, which counts them in
// completionMessages. RenderThroughPlugin clears that counter before the call and judges the
// render by the return value and the count.
static const WCHAR PLUGIN_FILE[] = L"vy_bio.dll";

/* The folder biohost.exe is in, with its separator. */
static void ProgramFolder(WCHAR* folder, size_t size) {
    WCHAR program[PATH_UNITS];
    DWORD length = GetModuleFileNameW(NULL, program, (DWORD)std::size(program));
    // A result equal to the buffer size means the path was cut, so it counts as a failure too. The
    // empty folder leaves LoadPlugin with the bare file name.
    if (length == 0 || length >= std::size(program)) {
        folder[0] = 0;
        return;
    }
    FolderOf(program, folder, size);
}

// The calls for one module share missing, so the first absent export that is needed gets a message
// and later ones stay quiet. An absent export that is not needed is just NULL.
static void* FindExport(HMODULE module, const char* name, int needed, int* missing) {
    void* proc = (void*)GetProcAddress(module, name);
    if (proc == NULL && needed && !*missing) {
        Complain(Text(IDS_NO_EXPORT), name);
        *missing = 1;
    }
    return proc;
}

int LoadPlugin(const WCHAR* dll, unsigned needs, Plugin* plugin) {
    *plugin = Plugin();
    WCHAR path[PATH_UNITS];
    if (dll == NULL) {
        WCHAR folder[PATH_UNITS];
        ProgramFolder(folder, std::size(folder));
        JoinPath(folder, PLUGIN_FILE, path, std::size(path));
    } else {
        lstrcpynW(path, dll, (int)std::size(path));
    }
    HMODULE module = LoadLibraryW(path);
    if (module == NULL) {
        // Read at once: GetFileAttributesW below may replace the thread's last error.
        DWORD error = GetLastError();
        DWORD attributes = GetFileAttributesW(path);
        // Only the default place gets the "no plug-in" message. A path the user gave that does not
        // exist falls through to the last case, with the system's own text.
        if (dll == NULL && attributes == INVALID_FILE_ATTRIBUTES) {
            Complain(Text(IDS_NO_PLUGIN), ShownPath(path));
        } else if (attributes != INVALID_FILE_ATTRIBUTES &&
                   (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            Complain(Text(IDS_PLUGIN_IS_FOLDER), ShownPath(path));
        } else if (error == ERROR_DLL_INIT_FAILED &&
                   !IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE)) {
            /* The module refuses to start where its exact numbers cannot be had. */
            Complain(Text(IDS_PLUGIN_NEEDS_SSE2), ShownPath(path));
        } else if (error == ERROR_DLL_INIT_FAILED) {
            Complain(Text(IDS_PLUGIN_START_FAILED), ShownPath(path), SystemMessage(error));
        } else if (error == ERROR_BAD_EXE_FORMAT) {
            Complain(Text(IDS_PLUGIN_NOT_32_BIT), ShownPath(path));
        } else {
            Complain(Text(IDS_PLUGIN_CANNOT_LOAD), ShownPath(path), SystemMessage(error));
        }
        return 0;
    }
    int missing = 0;
    // Stored before the exports are looked up, so that FreePlugin can unload the module when one
    // is missing.
    plugin->module = module;
    plugin->getTitle =
        (FilterGetTitleFn)FindExport(module, "FilterGetTitle", needs & NEEDS_TITLE, &missing);
    plugin->filterProc =
        (FilterProcFn)FindExport(module, "FilterProc", needs & NEEDS_PROC, &missing);
    plugin->filterOption =
        (FilterOptionFn)FindExport(module, "FilterOption", needs & NEEDS_OPTION, &missing);
    if (missing) {
        FreePlugin(plugin);
        return 0;
    }
    return 1;
}

// Clearing the structure drops pointers into the unloaded module and makes a second call do
// nothing.
void FreePlugin(Plugin* plugin) {
    if (plugin->module != NULL) {
        FreeLibrary(plugin->module);
    }
    *plugin = Plugin();
}

void PluginTitle(const Plugin* plugin, char* title, int size) {
    char buffer[256] = "";
    int first = 0, second = 0;
    plugin->getTitle(0, buffer, &first, &second);
    // The export is not told the buffer's size, so the last byte is set here in case the text
    // fills all 256.
    buffer[sizeof(buffer) - 1] = '\0';
    lstrcpynA(title, buffer, size);
}

void PluginTitleWide(const Plugin* plugin, WCHAR* title, int size) {
    // LoadStringW returns 0 when the module lacks the string; the fallback calls getTitle, so it
    // needs NEEDS_TITLE.
    if (LoadStringW(plugin->module, IDS_TITLE, title, size) > 0) {
        return;
    }
    char ansi[256];
    PluginTitle(plugin, ansi, (int)sizeof(ansi));
    WideFromCodePage(CP_ACP, ansi, title, size);
}

static int completionMessages;

static LRESULT SYSTEM_CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    if (message == FILTER_DONE_MESSAGE) {
        completionMessages++;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateHostWindow(HWND parent) {
    static const WCHAR className[] = L"biohost";
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = HostWindowProc;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass); /* fails harmlessly when already registered */
    DWORD style = parent == HWND_MESSAGE ? 0 : WS_OVERLAPPEDWINDOW;
    HWND window = CreateWindowExW(0, className, L"biohost", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  400, 300, parent, NULL, windowClass.hInstance, NULL);
    if (window == NULL && parent == HWND_MESSAGE) {
        Complain(Text(IDS_NO_HOST_WINDOW), SystemMessage(GetLastError()));
    }
    return window;
}

int TakeCompletionMessages(void) {
    int count = completionMessages;
    completionMessages = 0;
    return count;
}

PackedDib* CreateHostImage(int width, int height) {
    long long stride = DibStride(width, 24);
    SIZE_T size = (SIZE_T)(DIB_HEADER_SIZE + stride * height);
    PackedDib* image = (PackedDib*)HeapAlloc(GetProcessHeap(), 0, size);
    if (image == NULL) {
        return NULL;
    }
    DibFillHeader(image, width, height, 24);
    // The header is skipped and each colour byte set to 128. A DIB row is padded to 4 bytes: 10
    // pixels take 30 bytes, stored as 32, and the padding is filled as well.
    memset((BYTE*)image + DIB_HEADER_SIZE, 128, size - DIB_HEADER_SIZE);
    return image;
}

void FreeHostImage(PackedDib* image) {
    if (image != NULL) {
        HeapFree(GetProcessHeap(), 0, image);
    }
}

/* One line about the named image: "NAME: " and the formatted text. */
static void ComplainAbout(const WCHAR* name, const WCHAR* separator, const WCHAR* format,
                          int value) {
    WCHAR text[512];
    _snwprintf(text, std::size(text), format, value);
    // _snwprintf writes no terminator when the text is cut.
    text[std::size(text) - 1] = 0;
    Complain(L"%ls%ls%ls", name, separator, text);
}

int RenderThroughPlugin(const Plugin* plugin, HWND window, PackedDib* image, const char* directory,
                        const WCHAR* name) {
    // Drops messages left from earlier, which would otherwise count towards this render.
    TakeCompletionMessages();
    int result = plugin->filterProc(window, image, 0, directory);
    // No messages are pumped here: one that the module posts instead of sending is not counted
    // unless the module dispatches it itself.
    int messages = TakeCompletionMessages();
    const WCHAR* separator = name != NULL ? L": " : L"";
    name = name != NULL ? name : L"";
    // Tested before the count, so a render that failed and sent nothing gives one complaint, not
    // two.
    if (result != 1) {
        ComplainAbout(name, separator, Text(IDS_PROC_NOT_DRAWN), result);
        return 0;
    }
    if (messages != 1) {
        ComplainAbout(name, separator, Text(IDS_PROC_MESSAGES), messages);
        return 0;
    }
    return 1;
}
