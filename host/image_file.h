#ifndef BIOHOST_IMAGE_FILE_H
#define BIOHOST_IMAGE_FILE_H

#include <windows.h>

#include "../image/dib.h"

/* Writes a 24-bit bottom-up packed DIB as .bmp or .png (chosen by the file
   name's extension). The file appears only when it is complete. Returns 1 on
   success; otherwise 0 with the reason in error, which does not name the file. */
int WriteImageFile(const WCHAR* path, const PackedDib* image, char* error, int errorSize);
/* Whether the path ends in the extension, in any case. */
int HasExtension(const WCHAR* path, const WCHAR* extension);

#endif
