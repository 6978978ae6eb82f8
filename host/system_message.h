#ifndef BIOHOST_SYSTEM_MESSAGE_H
#define BIOHOST_SYSTEM_MESSAGE_H

#include <windows.h>

/* The system's text for an error code, without its line end, so that errors
   name their cause in words. Valid until the next call. */
const char* SystemMessage(DWORD code);

#endif
