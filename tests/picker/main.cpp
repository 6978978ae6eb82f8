#include <gtest/gtest.h>
#include <windows.h>

#include "entry/entry.h"

int main(int argc, char** argv) {
    /* The module's code linked in here finds its dialog templates in this
       program, as the DLL finds them in itself. */
    moduleInstance = GetModuleHandleA(NULL);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
