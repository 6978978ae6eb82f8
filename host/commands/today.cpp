/* biohost today: one day's reading. */
#include <windows.h>

#include "commands.h"
#include "../text_out.h"

int RunToday(const Arguments* arguments) {
    (void)arguments;
    Complain(L"today is not built yet");
    return EXIT_FAILED;
}
