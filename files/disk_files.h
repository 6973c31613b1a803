// The user's files as the program reads them: a file on a disk and nothing
// else, and no larger than its reader has use for. A name that opens a
// device (COM1, NUL, \\.\pipe\...) would block a read on the window's thread
// for good, a folder is no file to read, and a file far larger than its
// reader needs is not worth the wait; each is refused before a byte is read,
// at once, in a sentence the message line can show.
#pragma once

#include <windows.h>

#include <stddef.h>
#include <vector>

#include "files/file_names.h"

// What a refusal's sentence may take: the file's own name and why.
const size_t DISK_FILE_REASON_SIZE = FILE_PATH_SIZE + 64;

// strPath (UTF-8) opened for reading in *phFile, shared with any reader or
// writer, when it is a file on a disk of at most sizeLimit bytes; *pSize (may
// be NULL) is its size. Refused unread, with *phFile INVALID_HANDLE_VALUE and
// strReason (NULL when reasonSize is 0) one sentence naming the file by its
// own name:
//   a device's name     ERROR_BAD_DEVICE      "COM1 is a device name, not a file"
//   a folder            ERROR_DIRECTORY       "Pictures is a folder, not a file"
//   no file on a disk   ERROR_BAD_FILE_TYPE   "tessaly is not a file on a disk"
//   (a pipe, a port, a console)
//   too large           ERROR_FILE_TOO_LARGE  "presets.txt is larger than 256 KB and is not read"
// (as HRESULT_FROM_WIN32). Any other failure (no such file, one held by
// another program) is the system's code, and strReason is "".
HRESULT OpenDiskFile(const char* strPath, ULONGLONG sizeLimit, HANDLE* phFile, ULONGLONG* pSize,
                     char* strReason, size_t reasonSize);

// The whole file in *pBytes, by OpenDiskFile's rules; a read that fails is
// HRESULT_FROM_WIN32(ERROR_READ_FAULT), with strReason "". *pBytes is empty
// on every failure.
HRESULT ReadDiskFile(const char* strPath, size_t sizeLimit, std::vector<char>* pBytes, char* strReason,
                     size_t reasonSize);
