#ifndef BIOHOST_ARGUMENTS_H
#define BIOHOST_ARGUMENTS_H

#include <windows.h>

/* biohost works in the ANSI code page, the module's (949 under the wrapper's
   Korean locale), because the module takes its directory as ANSI text. A
   name with characters that code page lacks (accented letters, emoji) would
   arrive changed, a best-fit letter or a '?' in place, and name another file.
   So the arguments are read as UTF-16 and handed on in the code page, and the
   values of the path options (--out, --settings-dir, --dll) are kept as given
   for the wide file calls. Replaces argc and argv; returns 1, or 0 after
   saying which other argument the code page cannot hold. */
int ReadArguments(int* argc, char*** argv);
/* The argument as given, for one of the replaced argv's strings; NULL for
   any other string. */
const WCHAR* GivenArgument(const char* argument);
/* The same, or for any other string its UTF-16 written into buffer. */
const WCHAR* WideArgument(const char* argument, WCHAR* buffer, int size);
/* The one line saying that a name holds characters the code page cannot
   hold, the name as given. */
void SayUnfit(const WCHAR* argument);

#endif
