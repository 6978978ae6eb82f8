#ifndef BIO_SHARED_SETTINGS_H
#define BIO_SHARED_SETTINGS_H

/* What the tests of programs sharing one settings directory write and check:
   the records each writer types, the file they start from, the text lines the
   peer programs log and the rules a read-back must meet. */
#include <windows.h>

#include <string>

#include "resources/resource.h"
#include "settings/settings.h"
#include "test_support.h"
#include "resources/plugin_contract.h"

/* The five numbers the settings dialog edits, in the order of its controls. */
static const int DIALOG_FIELD_IDS[] = {IDC_BIRTH_YEAR, IDC_BIRTH_MONTH, IDC_BIRTH_DAY,
                                       IDC_VIEW_YEAR, IDC_VIEW_MONTH};
struct DialogFields {
    int values[5];
};

/* The file both writers start from. The dialog never edits its compatibility
   dates or its colour, so these must survive every save. */
static const BioSettingsRecord SHARED_START = {500, 5,    5,  1999, 5,  12, 1971, 8,
                                               9,   1997, 10, 15,   10, 20, 30};
enum { SHARED_BACKGROUND = 0x0A141E };

/* Writer w's record number i (1 to 999): every field tells whose it is and which. */
DialogFields WriterFields(int writer, int index);
DialogFields FieldsOf(const BioSettingsRecord& record);
/* Whose record the fields are: 0 for the starting file, the writer and its
   number, or -1 when no save wrote them (the defaults, a mixture). */
int FieldsOwner(const DialogFields& fields, int* index);

std::string FieldsText(const DialogFields& fields);
bool ParseFields(const char* text, DialogFields* fields);
std::string RecordText(const BioSettingsRecord& record);
bool ParseRecord(const char* text, BioSettingsRecord* record);

/* The image the observer renders and the colour most of its chart area has. */
enum { OBSERVED_WIDTH = 120, OBSERVED_HEIGHT = 100 };
unsigned ChartBackground(const TestImage& image);

/* The record a killed save was writing, and the one already in the file. */
static const BioSettingsRecord KILLED_SAVE_RECORD = {2222, 2,    2, 2022, 2, 12, 1972, 2,
                                                     2,    1992, 2, 2,    2, 2,  2};

/* The peer program (settings_peer.exe beside the test program) started with
   the arguments; null when it could not be started. */
HANDLE StartSettingsPeer(const std::string& arguments);
/* Its exit status once it has ended; one that has not ended within the time
   is killed and gives 0xFFFFFFFF. Closes the handle. */
DWORD WaitForPeer(HANDLE process, DWORD timeoutMs);
/* One command-line argument, quoted so that it arrives as it is. */
std::string Argument(const std::string& text);
/* A new manual-reset event, unset, with a name no other test uses. */
HANDLE NewNamedEvent(std::string* name);

#endif
