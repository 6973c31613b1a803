// File names as the program holds them: UTF-8 in fixed-size text buffers,
// so a path of any language travels through the same char buffers and
// formatting as every other text, and reaches the platform through its wide
// entry points, which take every name a disk can hold. The ANSI entry points
// would take only the names of the user's code page.
#pragma once

#include <windows.h>

#include <stddef.h>

// Bytes of a path buffer: MAX_PATH UTF-16 units take at most three bytes
// each in UTF-8 (a surrogate pair, two units, takes four), and the NUL.
const size_t FILE_PATH_SIZE = 3 * MAX_PATH + 1;

// strText as UTF-16 in strWide, NUL-terminated. False, with strWide empty,
// when the text is not UTF-8 or would not fit wideSize units.
bool Utf8ToWide(const char* strText, wchar_t* strWide, size_t wideSize);
// The reverse; false, with strText empty, when it would not fit textSize.
bool WideToUtf8(const wchar_t* strWide, char* strText, size_t textSize);

// The platform's file calls on a UTF-8 path. A path that is not UTF-8 or
// has MAX_PATH units or more fails as the platform fails a bad name, with
// ERROR_INVALID_NAME or ERROR_FILENAME_EXCED_RANGE as the last error.
HANDLE CreateFileUtf8(const char* strPath, DWORD dwAccess, DWORD dwShare, DWORD dwDisposition, DWORD dwFlags);
BOOL MoveFileUtf8(const char* strFrom, const char* strTo, DWORD dwFlags);
BOOL DeleteFileUtf8(const char* strPath);
// INVALID_FILE_ATTRIBUTES when the file is missing or the name bad.
DWORD GetFileAttributesUtf8(const char* strPath);
BOOL CreateDirectoryUtf8(const char* strPath);

// The name of a device that Windows finds in every folder (CON, PRN, AUX,
// NUL, COM1 to COM9, LPT1 to LPT9, CONIN$, CONOUT$), which a file's last
// name is whatever its extension, or a path in the \\.\ namespace: what
// opens a device rather than a file. strDevice gets the device's name
// ("COM1") when deviceSize allows.
bool IsDevicePath(const char* strPath, char* strDevice, size_t deviceSize);
