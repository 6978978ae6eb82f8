#ifndef BIOHOST_TEXT_OUT_H
#define BIOHOST_TEXT_OUT_H

#include <windows.h>

/* The one sink for every text biohost prints, which is UTF-16 throughout.
   With BIOHOST_UTF8=1 in the environment (the Linux wrapper sets it) the
   bytes are UTF-8 with bare line feeds whatever the stream is; otherwise a
   console gets UTF-16 through the console API and a redirected stream the
   console's code page with CR LF line ends. */
enum TextStream { TEXT_OUT, TEXT_ERR };

/* biohost's exit statuses. */
enum ExitStatus { EXIT_DONE = 0, EXIT_FAILED = 1, EXIT_USAGE = 2 };

/* Reads the environment once; call before printing anything. */
void InitTextOut(void);

/* Writes length UTF-16 units of text (-1: up to the terminating NUL). */
void WriteText(TextStream stream, const WCHAR* text, int length);
/* Writes a NUL-terminated byte string held in the given code page (the
   module's title and compatibility lines). */
void WriteCodePage(TextStream stream, UINT codePage, const char* text);
/* printf into the stream; strings are given as %ls. */
void Print(TextStream stream, const WCHAR* format, ...);
/* "biohost: " and the message as one line on stderr. */
void Complain(const WCHAR* format, ...);

/* printf at *used into text, which stays terminated; a text that fills it
   is cut short. */
void Append(WCHAR* text, size_t size, size_t* used, const WCHAR* format, ...);

/* Text of a code page as UTF-16 into wide (size units); 0 when it does not fit. */
int WideFromCodePage(UINT codePage, const char* text, WCHAR* wide, int size);
/* UTF-16 as ANSI code page text; 0 when a character has no place in the code
   page (nothing is replaced by a look-alike) or it does not fit. */
int AnsiFromWide(const WCHAR* text, char* ansi, int size);

#endif
