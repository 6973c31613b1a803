// What may stand where a reader of the user's files expects a file, and is
// none: a device's name, a pipe whose writer never writes, a folder, and
// (where the platform has one) a device reached through a path of a disk;
// each with the sentence a reader refuses it in.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct NotAFile
{
    const char* kind;
    std::string path;
    std::string reason; // names the file by its own name
};

class CNotFiles
{
public:
    // The folder is made in strFolder, which stays the caller's.
    explicit CNotFiles(const std::string& strFolder);
    ~CNotFiles();
    CNotFiles(const CNotFiles&) = delete;
    CNotFiles& operator=(const CNotFiles&) = delete;

    const std::vector<NotAFile>& Cases() const { return cases; }

private:
    HANDLE hPipe;
    std::vector<NotAFile> cases;
};

// A reader that opened one of them and read would wait for good (a port
// that never sends, a pipe never written to), and no call of the platform
// ends such a wait under Wine: call runs on a thread of its own, waited for
// a generous while. Should it not return, the test program ends there,
// failed, naming strKind, rather than hang.
void CallOrEndTheTest(const char* strKind, const std::function<void()>& call);

// A file of size bytes that costs the disk nothing, its length set and no
// byte written: a file far too large for a reader that read it.
bool MakeSparseFile(const std::string& strPath, LONGLONG size);
