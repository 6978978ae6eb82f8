#ifndef BIOHOST_PLUGIN_H
#define BIOHOST_PLUGIN_H

#include <windows.h>

#include "../image/dib.h"
#include "../resources/plugin_contract.h"

/* The plug-in as a host holds it: the module and its three exports. */
struct Plugin {
    HMODULE module;
    FilterGetTitleFn getTitle;
    FilterProcFn filterProc;
    FilterOptionFn filterOption;
};

/* For the procedures the system calls (window and hook procedures): Windows
   may call them on a stack aligned to 4 bytes only (Wine 10 does), where the
   doubles of the code below would lie misaligned; they realign it first. */
#define SYSTEM_CALLBACK __attribute__((force_align_arg_pointer)) CALLBACK

/* The exports a command calls. */
enum { NEEDS_TITLE = 1, NEEDS_PROC = 2, NEEDS_OPTION = 4, NEEDS_ALL = 7 };

/* Loads the plug-in (the vy_bio.dll beside biohost.exe when dll is NULL) and
   finds the exports needed; says why not (naming where it looked) and
   returns 0. */
int LoadPlugin(const WCHAR* dll, unsigned needs, Plugin* plugin);
void FreePlugin(Plugin* plugin);

/* The plug-in's title as the host receives it, in the ANSI code page. */
void PluginTitle(const Plugin* plugin, char* title, int size);
/* The same as UTF-16 for a window: the module's own string resource when
   it has one (the ANSI title loses what the code page cannot hold). */
void PluginTitleWide(const Plugin* plugin, WCHAR* title, int size);

/* The host window. For a render it is message-only (parent HWND_MESSAGE):
   it counts the completion messages and lends its DC to the module's text
   rendering without needing a display. A dialog's owner (parent NULL) is a
   hidden top-level window, which needs one. NULL after saying why. */
HWND CreateHostWindow(HWND parent);
/* Completion messages the host windows received since the last call. */
int TakeCompletionMessages(void);

/* A 24-bit bottom-up image of the size, filled with mid grey so that
   untouched pixels show; NULL when memory is short. */
PackedDib* CreateHostImage(int width, int height);
void FreeHostImage(PackedDib* image);

/* Renders into the image through FilterProc with the settings directory (as
   the module takes it) on a message-only host window; says why (after
   "NAME: " when name is not NULL) and returns 0 unless the plug-in drew it
   and sent exactly one completion message. */
int RenderThroughPlugin(const Plugin* plugin, HWND window, PackedDib* image, const char* directory,
                        const WCHAR* name);

#endif
