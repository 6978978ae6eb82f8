#ifndef BIOHOST_VIEW_STATE_H
#define BIOHOST_VIEW_STATE_H

#include <windows.h>

#include "../paths.h"
#include "../plugin.h"
#include "../report/month_report.h"
#include "../settings_home.h"

/* Everything the view window knows, in one place. */
struct ViewState {
    Plugin plugin;
    SettingsDir dir;
    WCHAR title[256]; /* the plug-in's, from its string resource, else FilterGetTitle's */
    HWND window;
    HWND status;        /* the status bar's text control */
    int statusHeight;   /* rows of the strip under the image */
    MonthReport report; /* the numbers of the chart shown */
    int pointerInside, pointerX, pointerY, trackingLeave;
    WCHAR saveFolder[PATH_UNITS]; /* where the save dialog opens */
    PackedDib* shownImage;        /* what the client area shows */
    PackedDib* pendingImage;      /* handed to FilterProc, shown on its completion message */
    int renderQueued;
    int renderFailed; /* a render that did not complete, said once */
};

/* The view's commands, from its menu and keys. */
enum ViewCommand {
    CMD_RENDER = 1,
    CMD_OPTIONS,
    CMD_SAVE,
    CMD_EXIT,
    CMD_PREVIOUS_MONTH,
    CMD_NEXT_MONTH,
    CMD_THIS_MONTH,
    CMD_HELP,
};

/* Posted by WM_SIZE: a burst of sizes during a drag ends in one render. */
enum { VIEW_RENDER_QUEUED = WM_APP + 1 };

/* view_actions.cpp */
void RenderView(ViewState* view);
void SaveImageAs(ViewState* view);
/* Stores the month shown as the settings dialog would (the whole record
   loaded, the month changed, the record saved) and renders it: step -1 or 1
   months from the file's month, or 0 for the month of today's date. */
void ShowMonth(ViewState* view, int step);
void ShowKeys(ViewState* view);
void OpenOptions(ViewState* view);
/* Reports a problem in the window and on stderr, so both a user at the
   screen and a script that started biohost see it. */
void ViewError(ViewState* view, const WCHAR* format, ...);
/* The status bar's text for the pointer where it is now. */
void UpdateStatus(ViewState* view);

#endif
