// Folders of a test's own under the temporary folder.
#include "tests/support/temporary_folder.h"

#include <stdio.h>

std::string MakeTemporaryFolder(const char* strPrefix)
{
    static LONG nCount = 0;
    char strTemp[MAX_PATH] = "";
    const DWORD dwLength = GetTempPathA(sizeof(strTemp), strTemp);
    if (dwLength == 0 || dwLength >= sizeof(strTemp))
    {
        return std::string();
    }
    const int TRIES = 100;
    for (int nTry = 0; nTry < TRIES; ++nTry)
    {
        char strFolder[MAX_PATH] = "";
        const int nFolderLength = snprintf(strFolder, sizeof(strFolder), "%s%s_%lu_%ld", strTemp, strPrefix,
                                           GetCurrentProcessId(), InterlockedIncrement(&nCount));
        if (nFolderLength < 0 || static_cast<size_t>(nFolderLength) >= sizeof(strFolder))
        {
            return std::string();
        }
        // A folder of an earlier test program with the same process number
        // may still be there; the next number is tried then.
        if (CreateDirectoryA(strFolder, NULL))
        {
            return strFolder;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
        {
            return std::string();
        }
    }
    return std::string();
}

CTemporaryFolder::CTemporaryFolder(const char* strPrefix) : path(MakeTemporaryFolder(strPrefix)) {}

CTemporaryFolder::~CTemporaryFolder()
{
    if (!path.empty())
    {
        RemoveFolderTree(path);
    }
}

bool RemoveFolderTree(const std::string& strFolder)
{
    WIN32_FIND_DATAA found;
    HANDLE hFind = FindFirstFileA((strFolder + "\\*").c_str(), &found);
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            const std::string strName = found.cFileName;
            if (strName == "." || strName == "..")
            {
                continue;
            }
            const std::string strPath = strFolder + "\\" + strName;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            {
                RemoveFolderTree(strPath);
            }
            else
            {
                SetFileAttributesA(strPath.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(strPath.c_str());
            }
        } while (FindNextFileA(hFind, &found));
        FindClose(hFind);
    }
    return RemoveDirectoryA(strFolder.c_str()) != 0;
}

std::vector<std::string> FolderNames(const std::string& strFolder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE hFind = FindFirstFileA((strFolder + "\\*").c_str(), &found);
    if (hFind == INVALID_HANDLE_VALUE)
    {
        return names;
    }
    do
    {
        const std::string strName = found.cFileName;
        if (strName != "." && strName != "..")
        {
            names.push_back(strName);
        }
    } while (FindNextFileA(hFind, &found));
    FindClose(hFind);
    return names;
}

std::string ReadWholeFile(const std::string& strPath)
{
    std::string strText;
    FILE* pFile = fopen(strPath.c_str(), "rb");
    if (!pFile)
    {
        return strText;
    }
    char buffer[4096];
    size_t length = 0;
    while ((length = fread(buffer, 1, sizeof(buffer), pFile)) > 0)
    {
        strText.append(buffer, length);
    }
    fclose(pFile);
    return strText;
}

bool WriteWholeFile(const std::string& strPath, const std::string& strBytes)
{
    FILE* pFile = fopen(strPath.c_str(), "wb");
    if (!pFile)
    {
        return false;
    }
    const bool bWritten = fwrite(strBytes.data(), 1, strBytes.size(), pFile) == strBytes.size();
    return fclose(pFile) == 0 && bWritten;
}
