// The menu's side of the copies, the export and the tile preview: which
// command copies at which size, and what the menu offers and marks.
#pragma once

#include <windows.h>

// The size a Texture command copies at; 0 for every other command.
int LargeCopySizeOfCommand(DWORD dwCommand);

// Copy 512, 1024, 2048 and File > Export... offered or greyed.
void EnableJobCommands(HMENU hMenu, bool bAvailable);
// File > Cancel export offered or greyed.
void EnableCancelExport(HMENU hMenu, bool bCancellable);
// Texture > Tile preview checked while the preview is shown.
void MarkTilePreview(HMENU hMenu, bool bShown);
// File > Export preview checked while the preview is on.
void MarkExportPreview(HMENU hMenu, bool bOn);
