/*
 * Sets up paths that look like files but are not, and gives tests ways to try readers on them
 * without hanging. CNotFiles creates the pipe and the folder, lists each path with its expected
 * refusal, and keeps the pipe open until it is destroyed. CallOrEndTheTest runs a reader on a
 * second thread with a time limit, and MakeSparseFile makes a file of a given length.
 */
#include "tests/support/not_files.h"

#include <gtest/gtest.h>
#include <stdio.h>

namespace
{

// Far longer than any refusal takes, however loaded the machine.
const DWORD CALL_BOUND_MS = 60000;

DWORD WINAPI RunCall(void* pCall)
{
    (*static_cast<const std::function<void()>*>(pCall))();
    return 0;
}

} // namespace

CNotFiles::CNotFiles(const std::string& strFolder) : hPipe(INVALID_HANDLE_VALUE)
{
    static LONG nCount = 0;
    char strPipeName[64];
    // The process id and the counter together keep names apart between test programs running at
    // once and between objects in one program.
    snprintf(strPipeName, sizeof(strPipeName), "tessaly-test-%lu-%ld", GetCurrentProcessId(),
             InterlockedIncrement(&nCount));
    const std::string strPipe = std::string("\\\\.\\pipe\\") + strPipeName;
    // Open for a reader to connect, and never written to.
    hPipe = CreateNamedPipeA(strPipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096,
                             0, NULL);
    EXPECT_NE(INVALID_HANDLE_VALUE, hPipe);
    const std::string strSubfolder = strFolder + "\\Pictures";
    // Creation fails if the folder is already there, so each object needs a strFolder without a
    // Pictures folder in it.
    EXPECT_TRUE(CreateDirectoryA(strSubfolder.c_str(), NULL));

    cases.push_back({"a device's name", "COM1", "COM1 is a device name, not a file"});
    cases.push_back({"a device's name with an extension", strFolder + "\\nul.png",
                     "nul.png is a device name, not a file"});
    cases.push_back({"a device in the platform's namespace", "\\\\.\\COM1", "COM1 is not a file on a disk"});
    cases.push_back({"a pipe", strPipe, std::string(strPipeName) + " is not a file on a disk"});
    cases.push_back({"a folder", strSubfolder, "Pictures is a folder, not a file"});
    // Wine shows the Unix root as Z:, where /dev/null opens as a device.
    HANDLE hNull = CreateFileA("Z:\\dev\\null", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                               OPEN_EXISTING, 0, NULL);
    if (hNull != INVALID_HANDLE_VALUE)
    {
        CloseHandle(hNull);
        cases.push_back({"a device under a disk's path", "Z:\\dev\\null", "null is not a file on a disk"});
    }
}

CNotFiles::~CNotFiles()
{
    if (hPipe != INVALID_HANDLE_VALUE)
    {
        CloseHandle(hPipe);
    }
}

void CallOrEndTheTest(const char* strKind, const std::function<void()>& call)
{
    // The thread gets a pointer to the caller's function, not a copy. That holds because this
    // function either waits for the thread to finish or ends the process.
    HANDLE hThread = CreateThread(NULL, 0, RunCall, const_cast<std::function<void()>*>(&call), 0, NULL);
    ASSERT_NE(nullptr, hThread);
    if (WaitForSingleObject(hThread, CALL_BOUND_MS) != WAIT_OBJECT_0)
    {
        // The call may still touch what the test would free next.
        fprintf(stderr, "A reader of %s has not returned after %lu s: it waits on it for good.\n", strKind,
                static_cast<unsigned long>(CALL_BOUND_MS / 1000));
        // TerminateProcess does not flush the C runtime's buffers, so the message is pushed out
        // first.
        fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 1);
    }
    CloseHandle(hThread);
}

bool MakeSparseFile(const std::string& strPath, LONGLONG size)
{
    HANDLE hFile = CreateFileA(strPath.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return false;
    }
    LARGE_INTEGER end = {};
    end.QuadPart = size;
    // Moving the pointer past the end does not change the file; SetEndOfFile then makes that
    // position its length.
    const bool bMade = SetFilePointerEx(hFile, end, NULL, FILE_BEGIN) && SetEndOfFile(hFile);
    CloseHandle(hFile);
    return bMade;
}
