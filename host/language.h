#ifndef BIOHOST_LANGUAGE_H
#define BIOHOST_LANGUAGE_H

#include <windows.h>

#include "strings.h"

/* The languages of biohost's texts. */
enum TextLanguage { TEXT_ENGLISH, TEXT_KOREAN };

/* Takes "--lang VALUE" or "--lang=VALUE" out of the command line, wherever
   it stands, and chooses the language of every text from then on: that
   value, else BIOHOST_LANG, else the user's UI language. 0 after saying what
   is wrong with the value given. */
int TakeLanguageOption(int* argc, wchar_t** argv);

/* Chooses the language: given ("ko" or "en") when not NULL, else
   BIOHOST_LANG, else Korean for a Korean UI language and English for any
   other. 0, and the choice left as it was, when given is neither. */
int ChooseLanguage(const WCHAR* given);

TextLanguage CurrentLanguage(void);
/* The chosen language as a LANGID, for the system's own texts. */
LANGID CurrentLangId(void);

/* The text of a string id in the chosen language (in English where the
   chosen one lacks it), NUL-terminated; "" for an id without text. */
const WCHAR* Text(int id);

#endif
