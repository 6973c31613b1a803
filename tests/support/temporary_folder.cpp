// Folders of a test's own under the temporary folder. Paths are UTF-8 and
// reach the platform through its wide calls, as the program's own do, so a
// test can make and read folders and files of any name.
#include "tests/support/temporary_folder.h"

#include <stdio.h>

#include "files/file_names.h"

namespace
{

// Creates, lists, reads, writes and removes files and folders named in UTF-8, converting each name
// with Wide or Utf8 where it meets a wide call. CTemporaryFolder takes its path from
// MakeTemporaryFolder and hands it to RemoveFolderTree when destroyed; an empty path means that no
// folder was made. ForEachName is the one directory walk, shared by the removal and by
// FolderNames.
std::wstring Wide(const std::string& strPath)
{
    // One unit per byte is enough, as UTF-8 never has fewer bytes than UTF-16 has units: two bytes
    // become one unit and four bytes become two. The extra one holds the terminator.
    std::vector<wchar_t> wide(strPath.size() + 1);
    Utf8ToWide(strPath.c_str(), wide.data(), wide.size());
    return wide.data();
}

std::string Utf8(const wchar_t* strWide)
{
    // A UTF-16 unit needs at most three bytes of UTF-8, as the euro sign does. A surrogate pair
    // needs four for its two units, within the six reserved.
    std::vector<char> text(3 * wcslen(strWide) + 1);
    WideToUtf8(strWide, text.data(), text.size());
    return text.data();
}

// Calls onName(name, attributes) for every name in the folder but "." and "..".
template <typename OnName> void ForEachName(const std::string& strFolder, OnName onName)
{
    WIN32_FIND_DATAW found;
    HANDLE hFind = FindFirstFileW(Wide(strFolder + "\\*").c_str(), &found);
    // A folder that cannot be opened looks like an empty one to the caller: onName is not called.
    if (hFind == INVALID_HANDLE_VALUE)
    {
        return;
    }
    do
    {
        const std::string strName = Utf8(found.cFileName);
        if (strName != "." && strName != "..")
        {
            onName(strName, found.dwFileAttributes);
        }
    } while (FindNextFileW(hFind, &found));
    FindClose(hFind);
}

} // namespace

std::string MakeTemporaryFolder(const char* strPrefix)
{
    static LONG nCount = 0;
    wchar_t strWideTemp[MAX_PATH] = L"";
    const DWORD dwLength = GetTempPathW(MAX_PATH, strWideTemp);
    // A result of MAX_PATH or more is the size the call wanted, not a path it stored.
    if (dwLength == 0 || dwLength >= MAX_PATH)
    {
        return std::string();
    }
    const std::string strTemp = Utf8(strWideTemp);
    const int TRIES = 100;
    for (int nTry = 0; nTry < TRIES; ++nTry)
    {
        char strFolder[FILE_PATH_SIZE] = "";
        const int nFolderLength = snprintf(strFolder, sizeof(strFolder), "%s%s_%lu_%ld", strTemp.c_str(),
                                           strPrefix, GetCurrentProcessId(), InterlockedIncrement(&nCount));
        // snprintf returns the full length it needed, so this catches a name that was cut short,
        // which would denote a different folder.
        if (nFolderLength < 0 || static_cast<size_t>(nFolderLength) >= sizeof(strFolder))
        {
            return std::string();
        }
        // A folder of an earlier test program with the same process number
        // may still be there; the next number is tried then.
        if (CreateDirectoryUtf8(strFolder))
        {
            return strFolder;
        }
        // Only a name already taken is worth another number. Other errors, such as a denied
        // access, end the search at once.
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
    // With an empty path the walk would search for \*, the root of the current drive, and delete
    // what it found there.
    if (!path.empty())
    {
        RemoveFolderTree(path);
    }
}

// Works depth first, since a folder must be empty before it can be removed. The results of the
// single deletions are not checked: whatever is left behind makes the last RemoveDirectoryW fail,
// and that gives the return value.
bool RemoveFolderTree(const std::string& strFolder)
{
    ForEachName(strFolder, [&](const std::string& strName, DWORD dwAttributes) {
        const std::string strPath = strFolder + "\\" + strName;
        if (dwAttributes & FILE_ATTRIBUTE_DIRECTORY)
        {
            RemoveFolderTree(strPath);
        }
        else
        {
            SetFileAttributesW(Wide(strPath).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileUtf8(strPath.c_str());
        }
    });
    return RemoveDirectoryW(Wide(strFolder).c_str()) != 0;
}

std::vector<std::string> FolderNames(const std::string& strFolder)
{
    std::vector<std::string> names;
    ForEachName(strFolder, [&](const std::string& strName, DWORD) { names.push_back(strName); });
    return names;
}

std::string ReadWholeFile(const std::string& strPath)
{
    std::string strText;
    // Sharing reading, writing and deletion lets the file be opened while another program still
    // has it open for writing.
    HANDLE hFile =
        CreateFileUtf8(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return strText;
    }
    char buffer[4096];
    DWORD dwRead = 0;
    // A successful read of 0 bytes marks the end of the file. A failed read stops the loop too and
    // leaves the bytes gathered so far, while a file that cannot be opened gives an empty string.
    while (ReadFile(hFile, buffer, sizeof(buffer), &dwRead, NULL) && dwRead > 0)
    {
        strText.append(buffer, dwRead);
    }
    CloseHandle(hFile);
    return strText;
}

bool WriteWholeFile(const std::string& strPath, const std::string& strBytes)
{
    // CREATE_ALWAYS empties an existing file, and the share mode of 0 keeps others from opening it
    // until the handle is closed.
    HANDLE hFile = CreateFileUtf8(strPath.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return false;
    }
    DWORD dwWritten = 0;
    // For an empty string nothing needs writing, as the open has already left a file of length 0.
    const bool bWritten =
        strBytes.empty() ||
        (WriteFile(hFile, strBytes.data(), static_cast<DWORD>(strBytes.size()), &dwWritten, NULL) &&
         dwWritten == strBytes.size());
    // CloseHandle stands first so that the handle is released even when the write failed.
    return CloseHandle(hFile) && bWritten;
}
