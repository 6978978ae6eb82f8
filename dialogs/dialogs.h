#ifndef VY_BIO_DIALOGS_H
#define VY_BIO_DIALOGS_H

#include <windows.h>

#include "../ui/dialog_services.h"

/* The directory that the last FilterOption call received, for the dialogs
   nested in the settings dialog. A directory too long for it is kept cut at
   the buffer's end, still longer than a settings path allows, so nothing is
   loaded or saved through the cut copy. */
extern char settingsDirectory[256];

/* Paints an owner-drawn button of the settings dialog: the background colour
   swatch, shifted by 2 pixels while it is held down. */
void DrawColorSwatch(HWND dialog, const DRAWITEMSTRUCT* item);
INT_PTR CALLBACK BioDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* The compatibility dialog. Reloads the settings from the directory, runs
   "peardlg" owned by the settings dialog and saves the settings when it ends
   with its close button. A directory that cannot name a settings file (none,
   empty or too long) is neither read nor written: the dialog then works on the
   record in memory. */
void RunPearDialog(HWND settingsDialog, const char* directory);
/* The same; returns 1 when the dialog ended with its close button (or Enter),
   0 when it ended otherwise or could not be created. */
int OpenPearDialog(HWND settingsDialog, const char* directory);
INT_PTR CALLBACK PearDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/* The physical and emotional scores of the two birth dates in BioSettings.
   The dialog is not used for the computation. */
void PairScores(HWND dialog, int* physical, int* emotional);

enum { PAIR_LINE_BYTES = 240 };
/* The code page the result lines are written in, whatever the system's. */
enum { PAIR_CODE_PAGE = 932 };
enum { PAIR_EMOTIONAL = 0, PAIR_PHYSICAL = 1 };
/* Formats one result line (format, score, comment) as its code page 932 bytes,
   NUL-terminated, into line, which holds PAIR_LINE_BYTES bytes. An unknown
   line gives an empty text. */
void FormatPairLine(int which, int score, char* line);
/* A result line's code page 932 bytes as UTF-16, NUL-terminated, into wide, which
   holds PAIR_LINE_BYTES units: the units written with the NUL, 0 when the bytes
   cannot be converted. */
int PairLineWide(const char* line, wchar_t* wide);

extern "C" {
int __cdecl FilterOption(HWND window, const char* directory);
}

#endif
