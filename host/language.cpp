/* biohost's texts come from its string tables by id and language, as a
   Windows program is localised. LoadStringW reads only the thread's own
   language, so the blocks are found by language and walked here. */
#include <windows.h>
#include <wchar.h>

#include <iterator>

#include "language.h"
#include "text_out.h"

static TextLanguage language = TEXT_ENGLISH;

static const LANGID LANG_IDS[] = {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                  MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN)};

/* Texts once copied out of their blocks, which hold them without a NUL. */
enum { CACHED_IDS = 2048 };
static WCHAR* cache[std::size(LANG_IDS)][CACHED_IDS];

static int LanguageOfName(const WCHAR* name, TextLanguage* out) {
    if (!lstrcmpiW(name, L"ko")) {
        *out = TEXT_KOREAN;
        return 1;
    }
    if (!lstrcmpiW(name, L"en")) {
        *out = TEXT_ENGLISH;
        return 1;
    }
    return 0;
}

int ChooseLanguage(const WCHAR* given) {
    if (given != NULL) {
        return LanguageOfName(given, &language);
    }
    WCHAR value[16];
    DWORD length = GetEnvironmentVariableW(L"BIOHOST_LANG", value, (DWORD)std::size(value));
    if (length > 0 && length < std::size(value) && LanguageOfName(value, &language)) {
        return 1;
    }
    language =
        PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_KOREAN ? TEXT_KOREAN : TEXT_ENGLISH;
    if (length > 0) {
        Complain(Text(IDS_LANG_ENV_IGNORED), length < std::size(value) ? value : L"...");
    }
    return 1;
}

int TakeLanguageOption(int* argc, wchar_t** argv) {
    static const WCHAR LANG_EQUALS[] = L"--lang=";
    const WCHAR* given = NULL;
    int kept = 1, missing = 0;
    for (int i = 1; i < *argc; i++) {
        if (!lstrcmpW(argv[i], L"--lang")) {
            if (i + 1 < *argc) {
                given = argv[++i];
            } else {
                missing = 1;
            }
        } else if (!wcsncmp(argv[i], LANG_EQUALS, std::size(LANG_EQUALS) - 1)) {
            given = argv[i] + std::size(LANG_EQUALS) - 1;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argv[kept] = NULL;
    *argc = kept;
    /* The environment's choice first, so that a wrong value is reported in
       the language the user reads. */
    ChooseLanguage(NULL);
    if (given != NULL && !ChooseLanguage(given)) {
        Complain(Text(IDS_LANG_EXPECTED), given);
        return 0;
    }
    if (missing) {
        Complain(L"%ls", Text(IDS_LANG_NEEDS_VALUE));
        return 0;
    }
    return 1;
}

TextLanguage CurrentLanguage(void) {
    return language;
}

LANGID CurrentLangId(void) {
    return LANG_IDS[language];
}

/* The id's text in one language straight from its block, copied with a
   NUL; NULL when that language has none. */
static WCHAR* LoadText(int id, LANGID langId) {
    HMODULE module = GetModuleHandleW(NULL);
    HRSRC found =
        FindResourceExW(module, (LPCWSTR)RT_STRING, MAKEINTRESOURCEW((id >> 4) + 1), langId);
    HGLOBAL loaded = found != NULL ? LoadResource(module, found) : NULL;
    const WCHAR* block = loaded != NULL ? (const WCHAR*)LockResource(loaded) : NULL;
    if (block == NULL) {
        return NULL;
    }
    /* Sixteen counted strings, an empty one for each id without text. */
    const WCHAR* end = (const WCHAR*)((const BYTE*)block + SizeofResource(module, found));
    const WCHAR* entry = block;
    for (int i = 0; i < (id & 15) && entry < end; i++) {
        entry += 1 + *entry;
    }
    if (entry >= end || *entry == 0 || entry + 1 + *entry > end) {
        return NULL;
    }
    WCHAR* text = (WCHAR*)HeapAlloc(GetProcessHeap(), 0, (*entry + 1) * sizeof(WCHAR));
    if (text != NULL) {
        CopyMemory(text, entry + 1, *entry * sizeof(WCHAR));
        text[*entry] = 0;
    }
    return text;
}

const WCHAR* Text(int id) {
    if (id <= 0 || id >= CACHED_IDS) {
        return L"";
    }
    for (int which : {(int)language, (int)TEXT_ENGLISH}) {
        if (cache[which][id] == NULL) {
            cache[which][id] = LoadText(id, LANG_IDS[which]);
        }
        if (cache[which][id] != NULL) {
            return cache[which][id];
        }
    }
    return L"";
}
