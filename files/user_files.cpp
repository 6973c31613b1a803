// The folder of the user's files: %APPDATA% as the environment gives it,
// which is also what lets a test give each program it starts a folder of its
// own; the shell's answer only where the variable is missing. Both are read
// wide: a user whose name is outside the code page has such a folder too.
#include "files/user_files.h"

#include <shlobj.h>
#include <stdio.h>

#include "files/file_names.h"

namespace
{

bool ApplicationDataFolder(char* strFolder, size_t folderSize)
{
    wchar_t strWide[MAX_PATH];
    const DWORD dwLength = GetEnvironmentVariableW(L"APPDATA", strWide, MAX_PATH);
    if (dwLength > 0 && dwLength < MAX_PATH)
    {
        return WideToUtf8(strWide, strFolder, folderSize);
    }
    if (SUCCEEDED(SHGetFolderPathW(NULL, CSIDL_APPDATA, NULL, 0, strWide)))
    {
        return WideToUtf8(strWide, strFolder, folderSize);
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
    char strApplicationData[FILE_PATH_SIZE];
    if (!ApplicationDataFolder(strApplicationData, sizeof(strApplicationData)))
    {
        return false;
    }
    char strFolder[FILE_PATH_SIZE];
    const int folderLength =
        snprintf(strFolder, sizeof(strFolder), "%s\\%s", strApplicationData, USER_FOLDER_NAME);
    if (folderLength < 0 || static_cast<size_t>(folderLength) >= sizeof(strFolder))
    {
        return false;
    }
    const int pathLength = snprintf(strPath, pathSize, "%s\\%s", strFolder, strFileName);
    // The platform opens no path of MAX_PATH units or more.
    wchar_t strWide[MAX_PATH];
    if (pathLength < 0 || static_cast<size_t>(pathLength) >= pathSize ||
        !Utf8ToWide(strPath, strWide, MAX_PATH))
    {
        strPath[0] = '\0';
        return false;
    }
    if (bCreateFolder && !CreateDirectoryUtf8(strFolder) && GetLastError() != ERROR_ALREADY_EXISTS)
    {
        strPath[0] = '\0';
        return false;
    }
    return true;
}
