// What may stand where a reader of the user's files expects a file, and is
// none: a device's name, a pipe whose writer never writes, a folder, and
// (where the platform has one) a device reached through a path of a disk;
// each with the sentence a reader refuses it in. A reader that opened one
// and read would wait for good on the pipe: a watchdog breaks the pipe after
// a generous wait, so that such a reader fails its test instead of hanging.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct NotAFile
{
    const char* kind;
    std::string path;
    std::string reason; // names the file by its own name
};

// A file of size bytes that costs the disk nothing, its length set and no
// byte written: a file far too large for a reader that read it.
bool MakeSparseFile(const std::string& strPath, LONGLONG size);

class CNotFiles
{
public:
    // The folder and the pipe are made in strFolder, which stays the
    // caller's.
    explicit CNotFiles(const std::string& strFolder);
    ~CNotFiles();
    CNotFiles(const CNotFiles&) = delete;
    CNotFiles& operator=(const CNotFiles&) = delete;

    const std::vector<NotAFile>& Cases() const { return cases; }

private:
    static DWORD WINAPI Watch(void* pThis);

    HANDLE hPipe;
    HANDLE hStop;
    HANDLE hWatchdog;
    std::vector<NotAFile> cases;
};
