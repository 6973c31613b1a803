/*
 * Converts paths between UTF-8 and UTF-16 and passes them to the wide Windows file calls, and
 * separately judges whether a path names a device. Each file wrapper sends its path through one
 * checked conversion into a stack buffer of MAX_PATH units; if that fails, the platform call is
 * skipped and the wrapper returns that call's own failure value with the last error set. The
 * device check works on the text alone: it opens nothing, and the wrappers do not consult it. No
 * state is kept between calls except the thread's last error.
 */
#include "files/file_names.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

namespace
{

// The wide path, or false with the platform's error for a bad name.
bool WidePath(const char* strPath, wchar_t* strWide, size_t wideSize)
{
    // Utf8ToWide turns NULL down before any platform call, so the last error has to be set here or
    // callers would read a stale one.
    if (strPath == NULL)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!Utf8ToWide(strPath, strWide, wideSize))
    {
        // Tell a name too long from one that is not text at all.
        const int nUnits = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, strPath, -1, NULL, 0);
        // With no output buffer the call only counts units, so a positive count means valid text
        // that was merely too long: 260 ASCII letters count 261 with the NUL, one more than
        // MAX_PATH.
        SetLastError(nUnits > 0 ? ERROR_FILENAME_EXCED_RANGE : ERROR_INVALID_NAME);
        return false;
    }
    return true;
}

const char* const DEVICE_NAMES[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
const char* const NUMBERED_DEVICE_NAMES[] = {"COM", "LPT"};

} // namespace

bool Utf8ToWide(const char* strText, wchar_t* strWide, size_t wideSize)
{
    if (wideSize == 0)
    {
        return false;
    }
    strWide[0] = L'\0';
    if (strText == NULL)
    {
        return false;
    }
    const int nSize = wideSize > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(wideSize);
    // The length -1 converts the NUL too, so even "" gives 1 and zero can only mean failure. The
    // flag makes malformed UTF-8 fail instead of being replaced.
    const int nUnits = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, strText, -1, strWide, nSize);
    if (nUnits <= 0)
    {
        // A conversion that ran out of room may have left unterminated text behind.
        strWide[0] = L'\0';
        return false;
    }
    return true;
}

bool WideToUtf8(const wchar_t* strWide, char* strText, size_t textSize)
{
    if (textSize == 0)
    {
        return false;
    }
    strText[0] = '\0';
    if (strWide == NULL)
    {
        return false;
    }
    const int nSize = textSize > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(textSize);
    // For UTF-8 the last two arguments must be NULL. With no flags a lone surrogate does not fail
    // but becomes U+FFFD.
    const int nBytes = WideCharToMultiByte(CP_UTF8, 0, strWide, -1, strText, nSize, NULL, NULL);
    if (nBytes <= 0)
    {
        strText[0] = '\0';
        return false;
    }
    return true;
}

HANDLE CreateFileUtf8(const char* strPath, DWORD dwAccess, DWORD dwShare, DWORD dwDisposition, DWORD dwFlags)
{
    wchar_t strWide[MAX_PATH];
    if (!WidePath(strPath, strWide, MAX_PATH))
    {
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(strWide, dwAccess, dwShare, NULL, dwDisposition, dwFlags, NULL);
}

BOOL MoveFileUtf8(const char* strFrom, const char* strTo, DWORD dwFlags)
{
    wchar_t strWideFrom[MAX_PATH];
    wchar_t strWideTo[MAX_PATH];
    // The second path is converted only if the first succeeded, so the last error belongs to the
    // first bad one.
    if (!WidePath(strFrom, strWideFrom, MAX_PATH) || !WidePath(strTo, strWideTo, MAX_PATH))
    {
        return FALSE;
    }
    return MoveFileExW(strWideFrom, strWideTo, dwFlags);
}

BOOL DeleteFileUtf8(const char* strPath)
{
    wchar_t strWide[MAX_PATH];
    return WidePath(strPath, strWide, MAX_PATH) && DeleteFileW(strWide);
}

DWORD GetFileAttributesUtf8(const char* strPath)
{
    wchar_t strWide[MAX_PATH];
    return WidePath(strPath, strWide, MAX_PATH) ? GetFileAttributesW(strWide) : INVALID_FILE_ATTRIBUTES;
}

BOOL CreateDirectoryUtf8(const char* strPath)
{
    wchar_t strWide[MAX_PATH];
    return WidePath(strPath, strWide, MAX_PATH) && CreateDirectoryW(strWide, NULL);
}

bool IsDevicePath(const char* strPath, char* strDevice, size_t deviceSize)
{
    if (deviceSize > 0)
    {
        strDevice[0] = '\0';
    }
    if (strPath == NULL)
    {
        return false;
    }
    if ((strPath[0] == '\\' || strPath[0] == '/') && (strPath[1] == '\\' || strPath[1] == '/') &&
        (strPath[2] == '.' || strPath[2] == '?') && (strPath[3] == '\\' || strPath[3] == '/'))
    {
        // \\?\C:\... is a file path in the long form; \\?\COM1 a device.
        const char* strRest = strPath + 4;
        const bool bDrive = isalpha(static_cast<unsigned char>(strRest[0])) && strRest[1] == ':';
        if (strPath[2] == '.' || !bDrive)
        {
            if (strPath[2] == '.' || strncmp(strRest, "UNC\\", 4) != 0)
            {
                if (deviceSize > 0)
                {
                    snprintf(strDevice, deviceSize, "%s", strRest);
                }
                return true;
            }
        }
    }
    // The last name, up to its first dot, its trailing blanks dropped:
    // "nul.png" and "COM1 .txt" open the device as "NUL" and "COM1" do.
    const char* strName = strPath;
    for (const char* p = strPath; *p; ++p)
    {
        if (*p == '\\' || *p == '/' || *p == ':')
        {
            strName = p + 1;
        }
    }
    size_t length = 0;
    while (strName[length] != '\0' && strName[length] != '.')
    {
        length++;
    }
    while (length > 0 && strName[length - 1] == ' ')
    {
        length--;
    }
    char strBase[8];
    // The longest known name, CONOUT$, fills the buffer with its NUL, so anything longer cannot
    // match. Zero length comes from a trailing separator or a leading dot.
    if (length == 0 || length >= sizeof(strBase))
    {
        return false;
    }
    for (size_t i = 0; i < length; i++)
    {
        // Bytes of UTF-8 beyond ASCII can be negative as char, which toupper does not accept.
        strBase[i] = static_cast<char>(toupper(static_cast<unsigned char>(strName[i])));
    }
    strBase[length] = '\0';
    bool bDevice = false;
    for (const char* strKnown : DEVICE_NAMES)
    {
        bDevice = bDevice || strcmp(strBase, strKnown) == 0;
    }
    for (const char* strPrefix : NUMBERED_DEVICE_NAMES)
    {
        // The length test keeps out COM10 and the digit range COM0.
        bDevice = bDevice || (length == 4 && strncmp(strBase, strPrefix, 3) == 0 && strBase[3] >= '1' &&
                              strBase[3] <= '9');
    }
    if (bDevice && deviceSize > 0)
    {
        snprintf(strDevice, deviceSize, "%s", strBase);
    }
    return bDevice;
}
