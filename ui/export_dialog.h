// File > Export...'s dialog: the size, the maps and how the normal map and
// the detail are made, then the standard Save As for the file's name. The
// choices of the last export stay for the next one, for the rest of the run.
#pragma once

#include <windows.h>

#include "export/export_request.h"

// The check box of each map, indexed by ExportMapSlot as EXPORT_MAPS is.
extern const int EXPORT_MAP_CONTROLS[EXPORT_MAP_COUNT];

// Shows the dialog modal to hOwner. pRequest holds the picture's settings on
// entry (its settings member is kept); on IDOK every other field is filled
// (size, maps, green, strength, detail, the maps' paths). bFloatHeights
// false shows the 8-bit note. False when the user cancelled, with *pRequest
// as it was.
bool ShowExportDialog(HWND hOwner, bool bFloatHeights, ExportRequest* pRequest);

// The choices the next dialog opens on: the last export's, an opened
// picture's, or at first DefaultExportRequest's; what the export preview
// shows.
const ExportRequest& ExportChoices();
// The export fields of a picture's line (ReadExportFieldsOfLine) taken as
// the next dialog's choices, the last name chosen kept; a line without them
// leaves the choices as they were, and so does one with a bad one. True when
// they were taken.
bool TakeExportChoicesOfLine(const char* pText, size_t length);

// Forgets the last export's choices, so that the next dialog starts from
// DefaultExportRequest's values. For tests only; the program never calls it.
void ForgetExportChoices();
