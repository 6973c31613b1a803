// Texture > Presets as a menu: the commands that choose and delete presets,
// the popup found in the menu bar and filled with the presets' names.
#pragma once

#include <windows.h>

#include <stddef.h>

#include "files/presets.h"
#include "resources/resource.h"

// The Presets menu's commands: every preset, the built-ins first, then the
// user's ones; and Delete preset's, the user's ones alone.
// A CPresets of the menu is made with these.
const DWORD PRESET_COMMAND_COUNT = IDM_PRESET_LAST - IDM_PRESET_FIRST + 1;
const DWORD DELETE_PRESET_COMMAND_COUNT = IDM_DELETE_PRESET_LAST - IDM_DELETE_PRESET_FIRST + 1;

// The preset of a Presets command, NULL for any other command.
const Preset* PresetOfCommand(const CPresets& presets, DWORD dwCommand);

// The Presets submenu of a menu bar: the popup that holds Save preset, at
// any depth; NULL when there is none.
HMENU FindPresetsMenu(HMENU hMenuBar);
// Fills the Presets popup: the built-ins, a separator, the user's ones (and
// their separator) when there are any, Save preset and the Delete preset
// popup listing the user's ones, greyed when there are none. Names are
// shown as they are, an '&' included.
void FillPresetsMenu(HMENU hPresetsMenu, const CPresets& presets);
