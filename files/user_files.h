// The user's own files of the program, each in one folder of the user's
// application data, %APPDATA%\Tessaly: the last session and the presets.
// Nothing is ever written beside the program, so deleting the program's
// folder removes it, and one user's files never reach another's.
#pragma once

#include <windows.h>

#include <stddef.h>

const char* const USER_FOLDER_NAME = "Tessaly";

// The path of strFileName in that folder, as UTF-8 (files/file_names.h),
// NUL-terminated; the folder is made first when bCreateFolder and it is
// missing. False, and strPath empty, when the user has no application-data
// folder, the path would not fit pathSize or MAX_PATH units, or the folder
// cannot be made.
bool UserFilePath(const char* strFileName, bool bCreateFolder, char* strPath, size_t pathSize);
