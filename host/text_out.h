#ifndef BIOHOST_TEXT_OUT_H
#define BIOHOST_TEXT_OUT_H

#include <windows.h>

/* Every text biohost prints goes through here, so that it reaches a console,
   a pipe or a file in an encoding the reader can decode. With BIOHOST_UTF8=1
   in the environment (the Linux wrapper sets it) the bytes are UTF-8 with
   bare line feeds whatever the stream is; otherwise a console gets UTF-16
   through the console API and a redirected stream the console's code page
   with CR LF line ends. */
enum TextStream { TEXT_OUT, TEXT_ERR };

/* Reads the environment once; call before printing anything. */
void InitTextOut(void);

/* Writes length UTF-16 units of text (-1: up to the terminating NUL). */
void WriteWide(TextStream stream, const WCHAR* text, int length);

/* Writes a NUL-terminated byte string held in the given code page. */
void WriteCodePage(TextStream stream, UINT codePage, const char* text);

/* printf into the stream; the format and its arguments are ANSI code page
   text, as the module's strings and the command line are, and may hold the
   stand-ins of TextOfWide. */
void PrintText(TextStream stream, const char* format, ...);

/* UTF-16 text, a file name as given, as ANSI text for PrintText and Fail:
   itself when the code page holds it, otherwise a short stand-in that they
   print as the text. Valid until four more calls. */
const char* TextOfWide(const WCHAR* text);
/* ANSI text with those stand-ins as UTF-16, for a window; the units written
   (with the NUL), 0 when it does not fit. */
int WideOfText(const char* text, WCHAR* wide, int size);

#endif
