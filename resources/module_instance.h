#ifndef VY_BIO_MODULE_INSTANCE_H
#define VY_BIO_MODULE_INSTANCE_H

#include <windows.h>

/* The module's own instance handle, which holds its string table and dialog
   templates. The entry point sets it (entry/); everything that loads a
   resource reads it from here. */
extern HINSTANCE moduleInstance;

#endif
