// The keys that change the picture's settings by themselves: each stepping
// key moves one number of the settings by its entry's keyStep, and 1 to 9
// switch an octave on or off.
#pragma once

#include <windows.h>

#include "picture/scene_settings.h"

// The settings after wKey pressed on settings; false, and *pChanged left as
// it was, for a key that changes none of them.
bool SettingsAfterKey(WPARAM wKey, const SceneSettings& settings, SceneSettings* pChanged);
