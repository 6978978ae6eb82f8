#include <gtest/gtest.h>
#include <windows.h>

#include "entry/entry.h"

int main(int argc, char** argv) {
    /* The unit tests carry the module's resources in their own image. */
    moduleInstance = GetModuleHandleA(NULL);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
