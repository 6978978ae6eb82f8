#ifndef BIOHOST_SYSTEM_MESSAGE_H
#define BIOHOST_SYSTEM_MESSAGE_H

#include <windows.h>

/* The system's text for an error code or HRESULT, without its line end and
   without unfilled inserts, so that errors name their cause in words.
   Valid until the next call. */
const WCHAR* SystemMessage(DWORD code);

#endif
