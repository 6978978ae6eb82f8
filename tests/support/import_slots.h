#ifndef BIO_IMPORT_SLOTS_H
#define BIO_IMPORT_SLOTS_H

#include <windows.h>

#include <string>
#include <vector>

/* Points one entry of a loaded module's import address table at a
   replacement for as long as the object lives. Every call the module makes to
   that function goes through the entry, so a test can count, record or fail
   the module's own calls to the system: pass the plug-in DLL's handle, or
   GetModuleHandleA(NULL) for code linked into the test program (whose own
   calls then pass through the replacement too). Patches of one entry nest:
   undo them in reverse order, as scopes do. */
struct ImportSlot {
    void** slot = nullptr;
    void* original = nullptr;

    ImportSlot(HMODULE module, const char* dll, const char* function, void* replacement);
    ~ImportSlot();
    ImportSlot(const ImportSlot&) = delete;
    ImportSlot& operator=(const ImportSlot&) = delete;
    /* False when the module does not import the function. */
    bool Patched() const {
        return slot != nullptr;
    }
};

/* Points one export of a loaded system DLL (its export address table entry)
   at a replacement for as long as the object lives. A module loaded while it
   lives binds its import of that function to the replacement before its entry
   point runs, which an ImportSlot, placed after the load, cannot reach. The
   replacement must lie above the DLL's base (as the test program's code does
   for kernel32's) or wrap to it in 32-bit arithmetic. */
struct ExportSlot {
    DWORD* slot = nullptr;
    DWORD original = 0;

    ExportSlot(HMODULE module, const char* function, void* replacement);
    ~ExportSlot();
    ExportSlot(const ExportSlot&) = delete;
    ExportSlot& operator=(const ExportSlot&) = delete;
    /* False when the module does not export the function by that name. */
    bool Patched() const {
        return slot != nullptr;
    }
};

/* One message box call of the module, answered with IDOK and not shown. */
struct MessageBoxCall {
    HWND owner;
    std::string text, caption;
    UINT type;
};

/* Records the module's MessageBoxA calls instead of showing them. */
struct MessageBoxRecorder {
    std::vector<MessageBoxCall> calls;
    explicit MessageBoxRecorder(HMODULE module);
    ~MessageBoxRecorder();

  private:
    ImportSlot slot;
};

/* Makes the module's calls of one system function fail (a null or zero
   result and the error, ERROR_NOT_ENOUGH_MEMORY unless given): the first
   `passes` calls go through, the next `failures` fail, and later ones go
   through again. */
enum FailingFunction {
    FAIL_GLOBAL_ALLOC,
    FAIL_CREATE_COMPATIBLE_DC,
    FAIL_CREATE_DIB_SECTION,
    FAIL_LOAD_STRING,
    FAIL_WRITE_FILE,
    FAIL_FLUSH_FILE_BUFFERS,
    FAIL_MOVE_FILE_EX,
};

struct CallsFail {
    CallsFail(HMODULE module, FailingFunction function, int passes = 0, int failures = 1 << 30,
              DWORD error = ERROR_NOT_ENOUGH_MEMORY);
    ~CallsFail();
    /* Calls that were made and failed. */
    int Failed() const;

  private:
    ImportSlot slot;
    FailingFunction function;
};

/* Lets the module's font enumeration see every face except the TrueType ones,
   as on a system that has none installed. */
struct TrueTypeHidden {
    explicit TrueTypeHidden(HMODULE module);
    ~TrueTypeHidden();
    /* Faces passed on to the module's callback, and faces held back. */
    int passed = 0, hidden = 0;

  private:
    ImportSlot slot;
};

/* The face name, character set and pitch of every font the module creates. */
struct FontRequest {
    std::string face;
    int charSet, pitchAndFamily, height;
};

struct FontRecorder {
    std::vector<FontRequest> fonts;
    explicit FontRecorder(HMODULE module);
    ~FontRecorder();

  private:
    ImportSlot slot;
};

/* The texts the module draws with TextOutA, in order; drawn as well. */
struct TextRecorder {
    std::vector<std::string> texts;
    explicit TextRecorder(HMODULE module);
    ~TextRecorder();

  private:
    ImportSlot slot;
};

#endif
