#include <gtest/gtest.h>
#include <windows.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    /* biohost in English unless a test asks otherwise, whatever the language
       of the user who runs the tests. */
    SetEnvironmentVariableA("BIOHOST_LANG", "en");
    return RUN_ALL_TESTS();
}
