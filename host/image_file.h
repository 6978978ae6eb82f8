#ifndef BIOHOST_IMAGE_FILE_H
#define BIOHOST_IMAGE_FILE_H

#include <windows.h>

#include "../image/dib.h"

/* Whether the file name ends in .png or .bmp, which chooses the format. */
int IsImageFileName(const WCHAR* path);

/* Writes a 24-bit bottom-up packed DIB as .bmp or .png (chosen by the file
   name's extension). The file appears only when it is complete. S_OK, or
   why not: the writer's own HRESULT, a Win32 error as HRESULT_FROM_WIN32. */
HRESULT WriteImageFile(const WCHAR* path, const PackedDib* image);

#endif
