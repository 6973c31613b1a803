// The files of a finished export: the picture, the heights and the normals
// its tiles left, written as PNG with the export's line of settings inside.
#pragma once

#include <stddef.h>

#include "scene/export_request.h"
#include "scene/large_copy.h"

// The keyword of the text chunk every exported file carries.
extern const char* const EXPORT_TEXT_KEYWORD;

// Writes the maps request asks for, from job (whose heights are there when
// a height or normal map is asked for), each on a thread of its own, and
// returns once all are done. The first map (colour, height, normal) whose
// file cannot be written fails the call, with one sentence naming it in
// strError; the other maps' files are written all the same. strWritten
// lists the names of the files written before that map, without their
// folders, joined by ", ".
HRESULT WriteExportFiles(const LargeCopyJob& job, const ExportRequest& request, char* strWritten,
                         size_t writtenSize, char* strError, size_t errorSize);
