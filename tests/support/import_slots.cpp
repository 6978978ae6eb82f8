/*
 * Redirects calls by rewriting the tables of a loaded PE image in memory: import entries for one
 * module's calls, export entries for modules loaded later. On top of ImportSlot sit small test
 * tools that record message boxes, fonts and texts, hide TrueType faces or make chosen functions
 * fail. Each pairs a replacement function with file-wide state, because a replacement has the
 * system function's signature and no room for an object pointer. The constructors patch first and
 * then fill in that state, so the module should not be calling the function meanwhile. The state
 * exists once per tool, so two live recorders of one kind would share it.
 */
#include "import_slots.h"

#include <string.h>

/* The data directory entry of a loaded module, or null when it has none. */
static const void* ModuleDirectory(HMODULE module, int entry) {
    // The handle of a loaded module is its base address, and the offsets in its headers count from
    // there. A directory with address 0 is absent.
    if (module == nullptr) {
        return nullptr;
    }
    const unsigned char* base = (const unsigned char*)module;
    const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)base;
    const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[entry];
    return directory.VirtualAddress != 0 ? base + directory.VirtualAddress : nullptr;
}

/* Writes a table entry that the loader left read-only. */
static void WriteProtected(void* slot, const void* value, size_t size) {
    // VirtualProtect works on whole pages, so neighbouring entries become writable too until the
    // second call puts the old protection back.
    DWORD protection;
    VirtualProtect(slot, size, PAGE_READWRITE, &protection);
    memcpy(slot, value, size);
    DWORD unused;
    VirtualProtect(slot, size, protection, &unused);
}

/* The module's import descriptors: for each DLL, the names it imports (the
   lookup table) beside the addresses the loader filled in (the address table). */
static void** FindImportSlot(HMODULE module, const char* dll, const char* function) {
    const unsigned char* base = (const unsigned char*)module;
    const IMAGE_IMPORT_DESCRIPTOR* descriptor =
        (const IMAGE_IMPORT_DESCRIPTOR*)ModuleDirectory(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
    for (; descriptor != nullptr && descriptor->Name != 0; descriptor++) {
        // Names are read from the lookup table because the loader has overwritten the address
        // table with addresses; a descriptor without one cannot be searched. DLL names compare
        // without case, function names with it.
        if (_stricmp((const char*)(base + descriptor->Name), dll) != 0 ||
            descriptor->OriginalFirstThunk == 0) {
            continue;
        }
        const IMAGE_THUNK_DATA* names =
            (const IMAGE_THUNK_DATA*)(base + descriptor->OriginalFirstThunk);
        IMAGE_THUNK_DATA* addresses = (IMAGE_THUNK_DATA*)(base + descriptor->FirstThunk);
        // Both tables run in parallel and the lookup table ends with a zero entry, so the index of
        // the matching name is also the index of the address to patch.
        for (int i = 0; names[i].u1.AddressOfData != 0; i++) {
            // An import by ordinal carries a number where the others carry the offset of a name;
            // following it as an offset would read a wrong address.
            if (IMAGE_SNAP_BY_ORDINAL(names[i].u1.Ordinal)) {
                continue;
            }
            const IMAGE_IMPORT_BY_NAME* byName =
                (const IMAGE_IMPORT_BY_NAME*)(base + names[i].u1.AddressOfData);
            if (strcmp((const char*)byName->Name, function) == 0) {
                return (void**)&addresses[i].u1.Function;
            }
        }
    }
    return nullptr;
}

// Saves whatever the entry holds, which may be another patch's replacement. With A placed and then
// B, B's original is A's function; undoing B and then A restores the system's address, while the
// other order would leave A's function in the table.
ImportSlot::ImportSlot(HMODULE module, const char* dll, const char* function, void* replacement) {
    slot = FindImportSlot(module, dll, function);
    if (slot != nullptr) {
        original = *slot;
        WriteProtected(slot, &replacement, sizeof(replacement));
    }
}

ImportSlot::~ImportSlot() {
    if (slot != nullptr) {
        WriteProtected(slot, &original, sizeof(original));
    }
}

// Names and indices run in parallel, but the address table has its own order. If the name is found
// at i = 3 and indices[3] is 7, the address is in addresses[7].
static DWORD* FindExportSlot(HMODULE module, const char* function) {
    const unsigned char* base = (const unsigned char*)module;
    const IMAGE_EXPORT_DIRECTORY* exports =
        (const IMAGE_EXPORT_DIRECTORY*)ModuleDirectory(module, IMAGE_DIRECTORY_ENTRY_EXPORT);
    if (exports == nullptr) {
        return nullptr;
    }
    const DWORD* names = (const DWORD*)(base + exports->AddressOfNames);
    const WORD* indices = (const WORD*)(base + exports->AddressOfNameOrdinals);
    DWORD* addresses = (DWORD*)(base + exports->AddressOfFunctions);
    for (DWORD i = 0; i < exports->NumberOfNames; i++) {
        if (strcmp((const char*)(base + names[i]), function) == 0) {
            return &addresses[indices[i]];
        }
    }
    return nullptr;
}

ExportSlot::ExportSlot(HMODULE module, const char* function, void* replacement) {
    slot = FindExportSlot(module, function);
    if (slot != nullptr) {
        original = *slot;
        /* An export holds the function's address relative to the DLL's base. */
        DWORD relative = (DWORD)((UINT_PTR)replacement - (UINT_PTR)module);
        WriteProtected(slot, &relative, sizeof(relative));
    }
}

// Only the table entry is restored: a module that bound its import while the patch lived keeps the
// replacement's address.
ExportSlot::~ExportSlot() {
    if (slot != nullptr) {
        WriteProtected(slot, &original, sizeof(original));
    }
}

/* Message boxes. */

static MessageBoxRecorder* activeRecorder;

// The real MessageBoxA is never called, so a test does not stop to wait for a click. Null texts
// are stored as "(null)" because a std::string cannot be built from a null pointer.
static int WINAPI RecordMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (activeRecorder != nullptr) {
        activeRecorder->calls.push_back({owner, text != nullptr ? text : "(null)",
                                         caption != nullptr ? caption : "(null)", type});
    }
    return IDOK;
}

MessageBoxRecorder::MessageBoxRecorder(HMODULE module)
    : slot(module, "user32.dll", "MessageBoxA", (void*)RecordMessageBox) {
    activeRecorder = this;
}

MessageBoxRecorder::~MessageBoxRecorder() {
    // The slot member is destroyed after this body, so the entry still leads to the replacement
    // for a moment; its null check covers that.
    activeRecorder = nullptr;
}

/* Failing calls: one schedule per function, so nested patches of different
   functions keep their own counts. */

struct FailSchedule {
    void* original;
    int passes, failures, calls, failed;
    DWORD error;
};

// Indexed by FailingFunction and sized by its last enumerator, so one added after that must also
// change this size.
static FailSchedule schedules[FAIL_MOVE_FILE_EX + 1];

/* Whether this call of the function is to fail, counting it. */
static bool FailThisCall(FailingFunction function) {
    FailSchedule& s = schedules[function];
    int call = s.calls++;
    // With passes = 1 and failures = 2, call 0 goes through, calls 1 and 2 fail and call 3 goes
    // through again. Subtracting passes, rather than adding it to failures, keeps the huge default
    // of failures from overflowing.
    if (call >= s.passes && call - s.passes < s.failures) {
        s.failed++;
        // Set just before the replacement returns its failure value, so that the module's
        // GetLastError sees this error.
        SetLastError(s.error);
        return true;
    }
    return false;
}

// This and the following replacements share one pattern: ask the schedule, return the function's
// own failure value, or else call the saved address with the arguments unchanged.
static HGLOBAL WINAPI MaybeFailGlobalAlloc(UINT flags, SIZE_T bytes) {
    if (FailThisCall(FAIL_GLOBAL_ALLOC)) {
        return nullptr;
    }
    return ((HGLOBAL(WINAPI*)(UINT, SIZE_T))schedules[FAIL_GLOBAL_ALLOC].original)(flags, bytes);
}

static HDC WINAPI MaybeFailCreateCompatibleDC(HDC dc) {
    if (FailThisCall(FAIL_CREATE_COMPATIBLE_DC)) {
        return nullptr;
    }
    return ((HDC(WINAPI*)(HDC))schedules[FAIL_CREATE_COMPATIBLE_DC].original)(dc);
}

static HBITMAP WINAPI MaybeFailCreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage,
                                                void** bits, HANDLE section, DWORD offset) {
    if (FailThisCall(FAIL_CREATE_DIB_SECTION)) {
        return nullptr;
    }
    return ((HBITMAP(WINAPI*)(HDC, const BITMAPINFO*, UINT, void**, HANDLE,
                              DWORD))schedules[FAIL_CREATE_DIB_SECTION]
                .original)(dc, info, usage, bits, section, offset);
}

// Zero is LoadString's failure value; the buffer is left as the caller had it.
static int WINAPI MaybeFailLoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
    if (FailThisCall(FAIL_LOAD_STRING)) {
        return 0;
    }
    return ((int(WINAPI*)(HINSTANCE, UINT, LPSTR, int))schedules[FAIL_LOAD_STRING].original)(
        instance, id, buffer, size);
}

static BOOL WINAPI MaybeFailWriteFile(HANDLE file, LPCVOID data, DWORD size, DWORD* written,
                                      OVERLAPPED* overlapped) {
    if (FailThisCall(FAIL_WRITE_FILE)) {
        // The count is cleared too, so a caller that looks at it after the failure finds no bytes
        // written rather than a stale value.
        if (written != nullptr) {
            *written = 0;
        }
        return FALSE;
    }
    return ((BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, DWORD*, OVERLAPPED*))schedules[FAIL_WRITE_FILE]
                .original)(file, data, size, written, overlapped);
}

static BOOL WINAPI MaybeFailFlushFileBuffers(HANDLE file) {
    if (FailThisCall(FAIL_FLUSH_FILE_BUFFERS)) {
        return FALSE;
    }
    return ((BOOL(WINAPI*)(HANDLE))schedules[FAIL_FLUSH_FILE_BUFFERS].original)(file);
}

static BOOL WINAPI MaybeFailMoveFileEx(LPCSTR from, LPCSTR to, DWORD flags) {
    if (FailThisCall(FAIL_MOVE_FILE_EX)) {
        return FALSE;
    }
    return ((BOOL(WINAPI*)(LPCSTR, LPCSTR, DWORD))schedules[FAIL_MOVE_FILE_EX].original)(from, to,
                                                                                         flags);
}

// The rows must stand in the order of FailingFunction, which is used as the index. The DLL named
// must be the one in the module's import table, or no slot is found.
static const struct {
    const char* dll;
    const char* function;
    void* replacement;
} FAILING[] = {
    {"kernel32.dll", "GlobalAlloc", (void*)MaybeFailGlobalAlloc},
    {"gdi32.dll", "CreateCompatibleDC", (void*)MaybeFailCreateCompatibleDC},
    {"gdi32.dll", "CreateDIBSection", (void*)MaybeFailCreateDIBSection},
    {"user32.dll", "LoadStringA", (void*)MaybeFailLoadString},
    {"kernel32.dll", "WriteFile", (void*)MaybeFailWriteFile},
    {"kernel32.dll", "FlushFileBuffers", (void*)MaybeFailFlushFileBuffers},
    {"kernel32.dll", "MoveFileExA", (void*)MaybeFailMoveFileEx},
};

CallsFail::CallsFail(HMODULE module, FailingFunction function, int passes, int failures,
                     DWORD error)
    : slot(module, FAILING[function].dll, FAILING[function].function,
           FAILING[function].replacement),
      function(function) {
    // Starts both counts at 0. A second CallsFail for the same function would overwrite this
    // schedule, including the saved address.
    schedules[function] = {slot.original, passes, failures, 0, 0, error};
}

CallsFail::~CallsFail() {}

// Reads the shared schedule, so the count belongs to the most recent CallsFail made for this
// function.
int CallsFail::Failed() const {
    return schedules[function].failed;
}

/* Fonts. */

static void* originalEnumFonts;
static TrueTypeHidden* activeHiding;

// Carries the module's own callback and data through the single LPARAM that the enumeration hands
// to SkipTrueType.
struct EnumRelay {
    FONTENUMPROCA callback;
    LPARAM data;
};

static int CALLBACK SkipTrueType(const LOGFONTA* font, const TEXTMETRICA* metric, DWORD type,
                                 LPARAM relay) {
    if (type & TRUETYPE_FONTTYPE) {
        activeHiding->hidden++;
        // A nonzero result keeps the enumeration going, so faces after a hidden one are still
        // seen.
        return 1;
    }
    activeHiding->passed++;
    EnumRelay* r = (EnumRelay*)relay;
    // The module's result is handed back unchanged, so it can still end the enumeration early by
    // returning 0.
    return r->callback(font, metric, type, r->data);
}

static int WINAPI EnumFontsWithoutTrueType(HDC dc, LPCSTR face, FONTENUMPROCA callback,
                                           LPARAM data) {
    // The relay can live on the stack because EnumFonts makes its callbacks before it returns.
    EnumRelay relay = {callback, data};
    return ((int(WINAPI*)(HDC, LPCSTR, FONTENUMPROCA, LPARAM))originalEnumFonts)(
        dc, face, SkipTrueType, (LPARAM)&relay);
}

TrueTypeHidden::TrueTypeHidden(HMODULE module)
    : slot(module, "gdi32.dll", "EnumFontsA", (void*)EnumFontsWithoutTrueType) {
    originalEnumFonts = slot.original;
    activeHiding = this;
}

TrueTypeHidden::~TrueTypeHidden() {
    activeHiding = nullptr;
}

static void* originalCreateFont;
static FontRecorder* activeFonts;

static HFONT WINAPI RecordCreateFont(const LOGFONTA* font) {
    if (activeFonts != nullptr && font != nullptr) {
        // The length is bounded because a face name that fills all LF_FACESIZE characters has no
        // terminator. The request is noted before the call, so a font that cannot be created is
        // recorded too.
        activeFonts->fonts.push_back(
            {std::string(font->lfFaceName, strnlen(font->lfFaceName, LF_FACESIZE)), font->lfCharSet,
             font->lfPitchAndFamily, (int)font->lfHeight});
    }
    return ((HFONT(WINAPI*)(const LOGFONTA*))originalCreateFont)(font);
}

FontRecorder::FontRecorder(HMODULE module)
    : slot(module, "gdi32.dll", "CreateFontIndirectA", (void*)RecordCreateFont) {
    originalCreateFont = slot.original;
    activeFonts = this;
}

FontRecorder::~FontRecorder() {
    activeFonts = nullptr;
}

static void* originalTextOut;
static TextRecorder* activeTexts;

static BOOL WINAPI RecordTextOut(HDC dc, int x, int y, LPCSTR text, int length) {
    // TextOutA takes a counted text that need not end in a null, so the copy uses the length. A
    // null text or negative length is not recorded but still reaches the real function.
    if (activeTexts != nullptr && text != nullptr && length >= 0) {
        activeTexts->texts.push_back(std::string(text, length));
    }
    return ((BOOL(WINAPI*)(HDC, int, int, LPCSTR, int))originalTextOut)(dc, x, y, text, length);
}

TextRecorder::TextRecorder(HMODULE module)
    : slot(module, "gdi32.dll", "TextOutA", (void*)RecordTextOut) {
    originalTextOut = slot.original;
    activeTexts = this;
}

TextRecorder::~TextRecorder() {
    activeTexts = nullptr;
}
