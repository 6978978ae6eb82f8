#ifndef BIOHOST_ICS_H
#define BIOHOST_ICS_H

#include <windows.h>
#include <stddef.h>

#include "day_reading.h"

/* Writes the span's critical days, one all-day event each naming the cycles,
   into an iCalendar file (UTF-8, CR LF, lines folded at 75 octets). The file
   appears only when complete and replaces one of that name. ERROR_SUCCESS
   and the number of events in *events, or the system's error. */
DWORD WriteCalendarFile(const WCHAR* path, const SpanReport* report, int* events);

/* The content line (UTF-8, without its line end) folded as iCalendar
   wants: parts of at most 75 octets, never inside a character, each after
   the first starting with a space, each ending in CR LF. Its bytes into out,
   terminated; their count, or 0 when they do not fit in size. */
size_t FoldContentLine(const char* line, char* out, size_t size);

#endif
