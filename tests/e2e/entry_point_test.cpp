#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "import_slots.h"
#include "test_support.h"
#include "resources/plugin_contract.h"

/* The processor as the module's check sees it: SSE2 present or not, every
   other feature as the machine has it. */
static bool sse2Present = true;
static std::vector<DWORD> featuresAsked;

static BOOL WINAPI ProcessorFeature(DWORD feature) {
    featuresAsked.push_back(feature);
    if (feature == PF_XMMI64_INSTRUCTIONS_AVAILABLE) {
        return sse2Present ? TRUE : FALSE;
    }
    return IsProcessorFeaturePresent(feature);
}

static bool AskedForSse2() {
    return std::find(featuresAsked.begin(), featuresAsked.end(),
                     (DWORD)PF_XMMI64_INSTRUCTIONS_AVAILABLE) != featuresAsked.end();
}

/* The entry point called as the loader calls it, with the check answered
   through the DLL's import slot: only the process attach on a processor
   without SSE2 is refused, with ERROR_NOT_SUPPORTED for a caller that asks. */
TEST(EntryPoint, RefusesTheProcessAttachWithoutSse2) {
    Plugin plugin;
    ASSERT_NE(nullptr, plugin.module) << "vy_bio.dll not loadable, error " << GetLastError();
    EntryPointFn entry = (EntryPointFn)plugin.Export(ENTRY_POINT_ORDINAL);
    ASSERT_NE(nullptr, entry);
    ImportSlot slot(plugin.module, "kernel32.dll", "IsProcessorFeaturePresent",
                    (void*)ProcessorFeature);
    ASSERT_TRUE(slot.Patched()) << "the module does not ask kernel32 for the processor's features";

    const struct {
        const char* name;
        bool sse2;
        DWORD reason;
        BOOL result;
    } cases[] = {
        {"process attach without SSE2", false, DLL_PROCESS_ATTACH, FALSE},
        {"process attach with SSE2", true, DLL_PROCESS_ATTACH, TRUE},
        {"thread attach without SSE2", false, DLL_THREAD_ATTACH, TRUE},
        {"thread detach without SSE2", false, DLL_THREAD_DETACH, TRUE},
        {"process detach without SSE2", false, DLL_PROCESS_DETACH, TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sse2Present = c.sse2;
        featuresAsked.clear();
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(c.result, entry(plugin.module, c.reason, nullptr));
        if (c.reason == DLL_PROCESS_ATTACH) {
            EXPECT_TRUE(AskedForSse2());
        }
        if (!c.result) {
            EXPECT_EQ((DWORD)ERROR_NOT_SUPPORTED, GetLastError());
        }
    }
    sse2Present = true;
}

/* A host's LoadLibrary on a processor without SSE2: kernel32's export is
   pointed at the answer "no" before the load, so the DLL's import slot is
   bound to it when its entry point first runs. The load fails, and once the
   processor has SSE2 again the same process loads the DLL. */
TEST(EntryPoint, HostCannotLoadThePluginWithoutSse2) {
    ASSERT_EQ(nullptr, GetModuleHandleA("vy_bio.dll")) << "vy_bio.dll is still loaded";
    std::string path = ProgramDirectory() + "vy_bio.dll";
    {
        ExportSlot slot(GetModuleHandleA("kernel32.dll"), "IsProcessorFeaturePresent",
                        (void*)ProcessorFeature);
        ASSERT_TRUE(slot.Patched());
        sse2Present = false;
        featuresAsked.clear();
        SetLastError(ERROR_SUCCESS);
        HMODULE module = LoadLibraryA(path.c_str());
        DWORD error = GetLastError();
        sse2Present = true;
        if (module != nullptr) {
            FreeLibrary(module);
        }
        EXPECT_EQ(nullptr, module) << "loaded although the processor has no SSE2";
        EXPECT_TRUE(AskedForSse2()) << "the loader did not bind the module to the patched export";
        EXPECT_EQ((DWORD)ERROR_DLL_INIT_FAILED, error);
        EXPECT_EQ(nullptr, GetModuleHandleA("vy_bio.dll")) << "a refused load stays mapped";
    }
    HMODULE module = LoadLibraryA(path.c_str());
    EXPECT_NE(nullptr, module) << "error " << GetLastError();
    if (module != nullptr) {
        FreeLibrary(module);
    }
}
