#ifndef BIOHOST_PATHS_H
#define BIOHOST_PATHS_H

#include <windows.h>

/* Room for any path biohost handles, with a file name added. */
enum { PATH_UNITS = MAX_PATH * 2 };

/* A path as the user's own system names it: under Wine the Unix path of an
   absolute one (also when a folder on the way is missing), otherwise the
   path as given. Valid until four more calls, so one message can show two. */
const WCHAR* ShownPath(const WCHAR* path);

/* Wine's conversion of a Unix path (the bytes of the Unix side) to its drive
   path; NULL on Windows or when Wine cannot name it. Free with HeapFree. */
WCHAR* DosPathOfUnix(const WCHAR* unixPath);
/* Whether biohost runs under Wine (Unix paths are shown). */
int UnderWine(void);

/* The folder part of a path with its separator ("" for a bare name). */
void FolderOf(const WCHAR* path, WCHAR* folder, size_t size);
/* path + name, with a separator between them when path has none; 0 when
   it does not fit. */
int JoinPath(const WCHAR* path, const WCHAR* name, WCHAR* joined, size_t size);
/* Whether the path ends in the extension, in any case. */
int HasExtension(const WCHAR* path, const WCHAR* extension);

#endif
