#include "files/disk_files.h"

#include <stdio.h>
#include <string.h>

#include "files/file_names.h"

namespace
{

// The file's own name: what follows its last folder separator or drive colon.
const char* OwnName(const char* strPath)
{
    const char* strName = strPath;
    for (const char* p = strPath; *p; ++p)
    {
        if (*p == '\\' || *p == '/' || *p == ':')
        {
            strName = p + 1;
        }
    }
    return strName[0] != '\0' ? strName : strPath;
}

// \\.\ and \\?\ name the platform's objects themselves (a pipe, a port), the
// others are names Windows keeps for its devices in every folder.
bool IsObjectPath(const char* strPath)
{
    return (strPath[0] == '\\' || strPath[0] == '/') && (strPath[1] == '\\' || strPath[1] == '/') &&
           (strPath[2] == '.' || strPath[2] == '?');
}

const ULONGLONG KILOBYTE = 1024;
const ULONGLONG MEGABYTE = 1024 * KILOBYTE;
// ReadFile takes a DWORD of bytes; pieces of this size keep far from it.
const size_t READ_PIECE_MAX = 64 * MEGABYTE;

void FormatSize(ULONGLONG size, char* strSize, size_t sizeSize)
{
    if (size >= MEGABYTE && size % MEGABYTE == 0)
    {
        snprintf(strSize, sizeSize, "%llu MB", static_cast<unsigned long long>(size / MEGABYTE));
    }
    else if (size >= KILOBYTE && size % KILOBYTE == 0)
    {
        snprintf(strSize, sizeSize, "%llu KB", static_cast<unsigned long long>(size / KILOBYTE));
    }
    else
    {
        snprintf(strSize, sizeSize, "%llu bytes", static_cast<unsigned long long>(size));
    }
}

HRESULT Refuse(DWORD dwError, const char* strPath, const char* strWhy, char* strReason, size_t reasonSize)
{
    snprintf(strReason, reasonSize, "%s %s", OwnName(strPath), strWhy);
    return HRESULT_FROM_WIN32(dwError);
}

} // namespace

HRESULT OpenDiskFile(const char* strPath, ULONGLONG sizeLimit, HANDLE* phFile, ULONGLONG* pSize,
                     char* strReason, size_t reasonSize)
{
    *phFile = INVALID_HANDLE_VALUE;
    if (pSize != NULL)
    {
        *pSize = 0;
    }
    if (reasonSize > 0)
    {
        strReason[0] = '\0';
    }
    if (strPath == NULL || strPath[0] == '\0')
    {
        return E_INVALIDARG;
    }
    // A device answers an open as a file does, and its read may never come
    // back: it is refused by its name before anything opens it.
    char strDevice[16];
    if (IsDevicePath(strPath, strDevice, sizeof(strDevice)))
    {
        return IsObjectPath(strPath)
                   ? Refuse(ERROR_BAD_FILE_TYPE, strPath, "is not a file on a disk", strReason, reasonSize)
                   : Refuse(ERROR_BAD_DEVICE, strPath, "is a device name, not a file", strReason, reasonSize);
    }
    const DWORD dwAttributes = GetFileAttributesUtf8(strPath);
    if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
    {
        return Refuse(ERROR_DIRECTORY, strPath, "is a folder, not a file", strReason, reasonSize);
    }
    // Another program may read or even rewrite the file meanwhile; only one
    // that holds it without sharing keeps it from being read.
    HANDLE hFile =
        CreateFileUtf8(strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        const DWORD dwError = GetLastError();
        return dwError != ERROR_SUCCESS ? HRESULT_FROM_WIN32(dwError) : E_FAIL;
    }
    // A name that reached something else all the same (a link to a device,
    // a pipe): its size means nothing and its read may wait for good.
    if (GetFileType(hFile) != FILE_TYPE_DISK)
    {
        CloseHandle(hFile);
        return Refuse(ERROR_BAD_FILE_TYPE, strPath, "is not a file on a disk", strReason, reasonSize);
    }
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(hFile, &size))
    {
        const DWORD dwError = GetLastError();
        CloseHandle(hFile);
        return dwError != ERROR_SUCCESS ? HRESULT_FROM_WIN32(dwError) : E_FAIL;
    }
    if (static_cast<ULONGLONG>(size.QuadPart) > sizeLimit)
    {
        CloseHandle(hFile);
        char strLimit[32];
        FormatSize(sizeLimit, strLimit, sizeof(strLimit));
        char strWhy[64];
        snprintf(strWhy, sizeof(strWhy), "is larger than %s and is not read", strLimit);
        return Refuse(ERROR_FILE_TOO_LARGE, strPath, strWhy, strReason, reasonSize);
    }
    *phFile = hFile;
    if (pSize != NULL)
    {
        *pSize = static_cast<ULONGLONG>(size.QuadPart);
    }
    return S_OK;
}

HRESULT ReadDiskFile(const char* strPath, size_t sizeLimit, std::vector<char>* pBytes, char* strReason,
                     size_t reasonSize)
{
    pBytes->clear();
    HANDLE hFile = INVALID_HANDLE_VALUE;
    ULONGLONG size = 0;
    const HRESULT hr = OpenDiskFile(strPath, sizeLimit, &hFile, &size, strReason, reasonSize);
    if (FAILED(hr))
    {
        return hr;
    }
    // No more than the size it had when opened, however it grows meanwhile.
    pBytes->resize(static_cast<size_t>(size));
    size_t used = 0;
    bool bRead = true;
    while (used < pBytes->size())
    {
        DWORD dwRead = 0;
        const size_t piece = pBytes->size() - used;
        if (!ReadFile(hFile, pBytes->data() + used,
                      static_cast<DWORD>(piece < READ_PIECE_MAX ? piece : READ_PIECE_MAX), &dwRead, NULL))
        {
            bRead = false;
            break;
        }
        if (dwRead == 0)
        {
            break;
        }
        used += dwRead;
    }
    CloseHandle(hFile);
    if (!bRead)
    {
        pBytes->clear();
        return HRESULT_FROM_WIN32(ERROR_READ_FAULT);
    }
    pBytes->resize(used);
    return S_OK;
}
