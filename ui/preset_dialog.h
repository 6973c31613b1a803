// Texture > Presets > Save preset...: a name for the current settings.
#pragma once

#include <windows.h>

#include <stddef.h>

#include "files/presets.h"

// Shows the dialog modal to hOwner, its name field on strSuggestion. On OK
// strName holds the name, blanks trimmed: a good one, no built-in's, and one
// of the user's presets only when the user said to replace it; for a new
// name there is room in the menu. False when the user cancelled.
bool ShowSavePresetDialog(HWND hOwner, const CPresets& presets, const char* strSuggestion, char* strName,
                          size_t nameSize);
