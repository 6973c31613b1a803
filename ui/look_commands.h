// The Texture menu's command of each look: the menu names a look by its
// command, the settings by its index in TEXTURE_LOOKS (texture_looks.h).
#pragma once

#include <windows.h>

// The look of a Texture menu command; -1 for every other command.
int LookOfCommand(DWORD dwCommand);
// The Texture menu command of a look; 0 for an index that names no look.
DWORD CommandOfLook(int look);
// The menu's check mark moved from the item of lookBefore to that of look.
void MarkLookInMenu(HMENU hMenu, int lookBefore, int look);
