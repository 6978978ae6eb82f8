#ifndef BIOHOST_ARGUMENTS_H
#define BIOHOST_ARGUMENTS_H

/* biohost reads its arguments, file names included, in the ANSI code page,
   the module's (949 under the wrapper's Korean locale), because the module
   takes its directory as ANSI text. A name with characters that code page
   lacks (accented letters, emoji) would arrive changed, a best-fit letter or a
   '?' in place, and name another file. Returns 1 when every argument arrives
   as given; otherwise says which one does not, as given, and returns 0. */
int ArgumentsFitCodePage(void);

#endif
