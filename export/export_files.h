// The files of a finished export: the picture, the heights and the normals
// its tiles left, written as PNG with the export's line of settings inside,
// as one set: all the new maps, or the old ones as they were.
#pragma once

#include <stddef.h>

#include "export/export_maps.h"
#include "export/export_request.h"

// The keyword of the text chunk every exported file carries.
extern const char* const EXPORT_TEXT_KEYWORD;

// Whether every file the request asks for can be written (safe_files.h's
// CheckFileTarget on each), asked before the first tile is drawn so that a
// mistake costs no drawing time. S_OK, or the first map's (colour, height,
// normal) failure with one sentence naming its file in strError.
HRESULT CheckExportFiles(const ExportRequest& request, char* strError, size_t errorSize);

// Writes the maps request asks for, from the job's pictures (whose heights are there when
// a height or normal map is asked for), each encoded on a thread of its own
// into a new file beside its target, and returns once all are done. Only
// when every one is complete do they take their names, one right after the
// other, while no other program's export of the same name does
// (CommitStagedFiles with the colour map's path). On any failure none is
// replaced, the new files are gone and strError is one sentence naming the
// first map (colour, height, normal) that failed and saying that nothing
// was replaced. strWritten lists the names of the files written, without
// their folders, joined by ", "; it is empty on failure.
HRESULT WriteExportFiles(const ExportPictures& pictures, const ExportRequest& request, char* strWritten,
                         size_t writtenSize, char* strError, size_t errorSize);
