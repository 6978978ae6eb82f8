#ifndef BIOHOST_SETTING_OPTIONS_H
#define BIOHOST_SETTING_OPTIONS_H

#include "../command_line.h"
#include "../settings_home.h"

/* The options that change the settings record (--birth, --month,
   --background): whether any is given, and written into BioSettings. */
int HasSettingOptions(const Arguments* arguments);
void ApplySettingOptions(const Arguments* arguments);

/* Prints "PREFIX PATH: birth ..., month ..., background ..., compatibility
   ..." for the folder's settings file, read back from the file. */
void PrintSavedSettings(const WCHAR* prefix, const SettingsDir* dir);

#endif
