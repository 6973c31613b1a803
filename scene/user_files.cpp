// The folder of the user's files: %APPDATA% as the environment gives it,
// which is also what lets a test give each program it starts a folder of its
// own; the shell's answer only where the variable is missing.
#include "scene/user_files.h"

#include <shlobj.h>
#include <stdio.h>

namespace
{

bool ApplicationDataFolder(char* strFolder, size_t folderSize)
{
    const DWORD dwLength = GetEnvironmentVariableA("APPDATA", strFolder, static_cast<DWORD>(folderSize));
    if (dwLength > 0 && dwLength < folderSize)
    {
        return true;
    }
    char strShell[MAX_PATH];
    if (folderSize >= MAX_PATH && SUCCEEDED(SHGetFolderPathA(NULL, CSIDL_APPDATA, NULL, 0, strShell)))
    {
        snprintf(strFolder, folderSize, "%s", strShell);
        return true;
    }
    return false;
}

} // namespace

bool UserFilePath(const char* strFileName, bool bCreateFolder, char* strPath, size_t pathSize)
{
    if (pathSize == 0)
    {
        return false;
    }
    strPath[0] = '\0';
    char strApplicationData[MAX_PATH];
    if (!ApplicationDataFolder(strApplicationData, sizeof(strApplicationData)))
    {
        return false;
    }
    char strFolder[MAX_PATH];
    const int folderLength =
        snprintf(strFolder, sizeof(strFolder), "%s\\%s", strApplicationData, USER_FOLDER_NAME);
    if (folderLength < 0 || static_cast<size_t>(folderLength) >= sizeof(strFolder))
    {
        return false;
    }
    const size_t limit = pathSize < MAX_PATH ? pathSize : MAX_PATH;
    const int pathLength = snprintf(strPath, limit, "%s\\%s", strFolder, strFileName);
    if (pathLength < 0 || static_cast<size_t>(pathLength) >= limit)
    {
        strPath[0] = '\0';
        return false;
    }
    if (bCreateFolder && !CreateDirectoryA(strFolder, NULL) && GetLastError() != ERROR_ALREADY_EXISTS)
    {
        strPath[0] = '\0';
        return false;
    }
    return true;
}
