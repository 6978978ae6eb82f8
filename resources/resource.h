/* Resource identifiers of the module. The .rc and the code share these. */
#ifndef VY_BIO_RESOURCE_H
#define VY_BIO_RESOURCE_H

#define IDS_TITLE 100

#endif
