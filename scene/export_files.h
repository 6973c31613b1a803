// The files of a finished export: the picture, the heights and the normals
// its tiles left, written as PNG with the export's line of settings inside.
#pragma once

#include <stddef.h>

#include "scene/export_request.h"
#include "scene/large_copy.h"

// The keyword of the text chunk every exported file carries.
extern const char* const EXPORT_TEXT_KEYWORD;

// Writes the maps request asks for, from job (whose heights are there when
// a height or normal map is asked for). Stops at the first file that cannot
// be written, with one sentence naming it in strError; the files written
// before it stay. strWritten lists the names of the files written, without
// their folders, joined by ", ".
HRESULT WriteExportFiles(const LargeCopyJob& job, const ExportRequest& request, char* strWritten,
                         size_t writtenSize, char* strError, size_t errorSize);
