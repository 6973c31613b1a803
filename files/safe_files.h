// Files written so that a failed write never leaves a broken file where a
// good one was: each is written beside its target first and only then takes
// the target's name, and several files can take their names as one set.
// Knows nothing of what the files hold.
#pragma once

#include <windows.h>

#include <stddef.h>

#include "files/file_names.h"

// Enough for any sentence of the writes below, path included.
const size_t SAFE_WRITE_ERROR_SIZE = FILE_PATH_SIZE + 256;

// Writes bytes to strPath through a new file beside it that replaces the
// target only once it is complete and on the disk. On failure strError holds
// one sentence naming the file and the reason, the new file is gone and a
// file that was at strPath is untouched. A path (UTF-8) of MAX_PATH units or
// more is refused, not cut; so is the name of a device.
HRESULT WriteFileSafely(const char* strPath, const BYTE* pBytes, size_t size, char* strError,
                        size_t errorSize);

// Whether a file can be written at strPath, asked before its bytes are
// made so that a mistake costs no work: the name is no device's, no folder
// and no read-only file has it, and its folder exists and takes a new file
// (one is made beside the target and is gone at once). S_OK, or the
// failure with one sentence as WriteFileSafely gives it.
HRESULT CheckFileTarget(const char* strPath, char* strError, size_t errorSize);

// A file written beside its target, complete and on the disk, that has not
// taken the target's name yet: the two halves of WriteFileSafely, for files
// that take their names as one set.
struct StagedFile
{
    char targetPath[FILE_PATH_SIZE];
    char stagedPath[FILE_PATH_SIZE]; // empty once it has its name or is gone
    char backupPath[FILE_PATH_SIZE]; // the old target's, while a commit runs
};

// The first half: the bytes in a new file beside strPath, the target left
// as it is. On failure nothing is left and strError says why, as
// WriteFileSafely does; *pStaged holds nothing to commit.
HRESULT StageFile(const char* strPath, const BYTE* pBytes, size_t size, StagedFile* pStaged, char* strError,
                  size_t errorSize);

// The second half: every staged file takes its target's name, one right
// after the other. One file replaces its target in one rename. In a set of
// more, each old target first moves aside to a name beside it; a failure at
// any step puts every old target back and removes the new files, and only
// after the last rename are the old ones deleted. With strSetPath, the
// commit holds "<strSetPath>.lock" (opened for this process alone and gone
// when it closes), so that the sets of two programs writing the same files
// never mix: the later waits for the earlier, for a few seconds at most,
// and is refused after that. On failure strError names the file and the
// reason and no target is replaced. Every staged file is committed or gone
// when it returns.
HRESULT CommitStagedFiles(StagedFile* pFiles, int count, const char* strSetPath, char* strError,
                          size_t errorSize);
// Removes the staged files that have not taken their names.
void AbandonStagedFiles(StagedFile* pFiles, int count);

// The sentence of a write that failed before its file was made, as the
// writes above give theirs: "Could not write <strPath>: <strReason>."
void FormatWriteError(const char* strPath, const char* strReason, char* strError, size_t errorSize);

// The file calls that a test makes fail (a full disk, a refused rename)
// and the clock of the wait for another program's set; the program keeps
// the platform's own (through files/file_names.h).
struct SafeFileSeams
{
    HANDLE(*createFile)
    (const char* strPath, DWORD dwAccess, DWORD dwShare, DWORD dwDisposition, DWORD dwFlags);
    BOOL(WINAPI* writeFile)
    (HANDLE hFile, LPCVOID pBuffer, DWORD dwBytes, LPDWORD pWritten, LPOVERLAPPED pOverlapped);
    BOOL(WINAPI* flushFileBuffers)(HANDLE hFile);
    BOOL (*moveFile)(const char* strFrom, const char* strTo, DWORD dwFlags);
    DWORD(WINAPI* tickCount)();
    VOID(WINAPI* sleep)(DWORD dwMilliseconds);
};
extern SafeFileSeams safeFileSeams;
