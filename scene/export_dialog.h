/*
 * Shows no dialog: returns false and leaves the request untouched.
 */
#pragma once
#include "scene/export_request.h"
inline bool ShowExportDialog(HWND, bool, ExportRequest*)
{
    return false;
}
