/* biohost render and title: the plug-in's chart into an image file, and the
   title the host lists it under. */
#include <windows.h>

#include <iterator>

#include "commands.h"
#include "setting_options.h"
#include "../image_file.h"
#include "../plugin.h"
#include "../system_message.h"
#include "../text_out.h"

static int RenderWith(const Arguments* arguments, const SettingsDir* dir) {
    Plugin plugin;
    if (!LoadPlugin(arguments->option[OPT_DLL].text, NEEDS_PROC, &plugin)) {
        return EXIT_FAILED;
    }
    const OptionValue* size = &arguments->option[OPT_SIZE];
    int width = size->given ? size->number[0] : DEFAULT_IMAGE_WIDTH;
    int height = size->given ? size->number[1] : DEFAULT_IMAGE_HEIGHT;
    const WCHAR* out = arguments->option[OPT_OUT].text;
    int status = EXIT_FAILED;
    HWND window = CreateHostWindow(HWND_MESSAGE);
    PackedDib* image = window != NULL ? CreateHostImage(width, height) : NULL;
    if (window != NULL && image == NULL) {
        Complain(L"not enough memory for a %dx%d image", width, height);
    } else if (image != NULL && RenderThroughPlugin(&plugin, window, image, dir->module)) {
        HRESULT written = WriteImageFile(out, image);
        if (FAILED(written)) {
            Complain(L"output file %ls: cannot be written: %ls", ShownPath(out),
                     SystemMessage((DWORD)written));
        } else {
            Print(TEXT_OUT, L"wrote %ls (%dx%d)\n", ShownPath(out), width, height);
            status = EXIT_DONE;
        }
    }
    FreeHostImage(image);
    if (window != NULL) {
        DestroyWindow(window);
    }
    FreePlugin(&plugin);
    return status;
}

/* The options change this one image, never the saved settings: the module
   gets a temporary copy of the settings with them written in. */
int RunRender(const Arguments* arguments) {
    const WCHAR* out = arguments->option[OPT_OUT].text;
    if (!IsImageFileName(out)) {
        Complain(L"output file %ls: the name must end in .bmp or .png", ShownPath(out));
        return EXIT_FAILED;
    }
    DWORD attributes = GetFileAttributesW(out);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        Complain(L"output file %ls: is a folder", ShownPath(out));
        return EXIT_FAILED;
    }
    SettingsDir dir;
    if (!OpenSettingsDir(arguments->option[OPT_SETTINGS_DIR].text, &dir)) {
        return EXIT_FAILED;
    }
    if (!HasSettingOptions(arguments)) {
        return RenderWith(arguments, &dir);
    }
    SettingsDir copy;
    if (!MakeTemporaryDir(&copy)) {
        return EXIT_FAILED;
    }
    int status = EXIT_FAILED;
    LoadSettings(dir.module);
    ApplySettingOptions(arguments);
    if (!SaveSettings(copy.module)) {
        DWORD error = GetLastError();
        Complain(L"cannot write the settings copy in %ls: %ls", ShownPath(copy.path),
                 SaveFailure(&copy, error));
    } else {
        status = RenderWith(arguments, &copy);
    }
    RemoveTemporaryDir(&copy);
    return status;
}

/* Prints the title, which arrives in the ANSI code page. */
int RunTitle(const Arguments* arguments) {
    Plugin plugin;
    if (!LoadPlugin(arguments->option[OPT_DLL].text, NEEDS_TITLE, &plugin)) {
        return EXIT_FAILED;
    }
    char title[256];
    PluginTitle(&plugin, title, (int)sizeof(title));
    WriteCodePage(TEXT_OUT, CP_ACP, title);
    WriteText(TEXT_OUT, L"\n", 1);
    FreePlugin(&plugin);
    return EXIT_DONE;
}
