// Files written through new files beside their targets, one at a time or
// as a set, and the leftovers of programs that ended in the middle of one.
#include "files/safe_files.h"

#include <windows.h>

#include <ctype.h>
#include <stdio.h>
#include <string.h>

SafeFileSeams safeFileSeams = {CreateFileUtf8, WriteFile,    FlushFileBuffers,
                               MoveFileUtf8,   GetTickCount, Sleep};

namespace
{

// Pieces of a file that are written at once.
const DWORD FILE_PIECE_BYTES = 1 << 20;
// Names tried for a file beside the target before giving up.
const int TEMPORARY_NAME_TRIES = 100;
// How long a set's commit waits for another program's commit of the same
// set, which takes a moment, and how often it looks.
const DWORD SET_LOCK_WAIT_MS = 10000;
const DWORD SET_LOCK_POLL_MS = 50;

// The reasons a file is most often not written, in plain words; others in
// the system's own.
struct ErrorWords
{
    DWORD dwError;
    const char* strWords;
};
const ErrorWords ERROR_WORDS[] = {
    {ERROR_PATH_NOT_FOUND, "the folder does not exist"},
    {ERROR_INVALID_DRIVE, "the drive does not exist"},
    {ERROR_ACCESS_DENIED, "access was denied (the file or its folder may be read-only, or the file open in "
                          "another program)"},
    {ERROR_DISK_FULL, "the disk is full"},
    {ERROR_HANDLE_DISK_FULL, "the disk is full"},
    {ERROR_INVALID_NAME, "Windows does not allow that name (a file name cannot contain \\ / : * ? \" < > |)"},
    {ERROR_FILENAME_EXCED_RANGE, "the path is too long"},
    {ERROR_SHARING_VIOLATION, "the file is open in another program"},
    {ERROR_LOCK_VIOLATION, "the file is open in another program"},
    {ERROR_WRITE_PROTECT, "the disk is write-protected"},
};

void FormatReason(DWORD dwError, char* strReason, size_t reasonSize)
{
    for (const ErrorWords& words : ERROR_WORDS)
    {
        if (words.dwError == dwError)
        {
            snprintf(strReason, reasonSize, "%s", words.strWords);
            return;
        }
    }
    // The system's words in UTF-8, as the path beside them is: in the code
    // page they would garble the sentence on a localised Windows.
    wchar_t strSystemWide[256] = L"";
    const DWORD dwLength = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL,
                                          dwError, 0, strSystemWide, ARRAYSIZE(strSystemWide), NULL);
    char strSystem[3 * ARRAYSIZE(strSystemWide)] = "";
    if (dwLength == 0 || dwLength >= ARRAYSIZE(strSystemWide) ||
        !WideToUtf8(strSystemWide, strSystem, sizeof(strSystem)))
    {
        strSystem[0] = '\0';
    }
    size_t length = strlen(strSystem);
    // The sentence has its own full stop.
    while (length > 0 &&
           (isspace(static_cast<unsigned char>(strSystem[length - 1])) || strSystem[length - 1] == '.'))
    {
        length--;
    }
    strSystem[length] = '\0';
    if (length == 0)
    {
        snprintf(strReason, reasonSize, "Windows error %lu", dwError);
        return;
    }
    // "The system cannot ..." reads on after the colon in lower case; a word
    // in capitals stays as it is.
    if (length > 1 && isupper(static_cast<unsigned char>(strSystem[0])) &&
        islower(static_cast<unsigned char>(strSystem[1])))
    {
        strSystem[0] = static_cast<char>(tolower(static_cast<unsigned char>(strSystem[0])));
    }
    snprintf(strReason, reasonSize, "%s", strSystem);
}

void FormatSystemWriteError(const char* strPath, DWORD dwError, char* strError, size_t errorSize)
{
    char strReason[SAFE_WRITE_ERROR_SIZE];
    FormatReason(dwError, strReason, sizeof(strReason));
    FormatWriteError(strPath, strReason, strError, errorSize);
}

HRESULT FailureOf(DWORD dwError)
{
    return dwError != ERROR_SUCCESS ? HRESULT_FROM_WIN32(dwError) : E_FAIL;
}

// ERROR_SUCCESS when the platform's file calls take the path, else the
// error they give: a name too long, or one that is no UTF-8 text.
DWORD PathFault(const char* strPath)
{
    wchar_t strWide[MAX_PATH];
    if (Utf8ToWide(strPath, strWide, MAX_PATH))
    {
        return ERROR_SUCCESS;
    }
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, strPath, -1, NULL, 0) > 0
               ? ERROR_FILENAME_EXCED_RANGE
               : ERROR_INVALID_NAME;
}

// "<target><suffix>" beside the target or, when that is too long, strShort
// in the target's folder; false when neither fits.
bool FormatBesideName(const char* strPath, const char* strSuffix, const char* strShort, char* strName,
                      size_t nameSize)
{
    int nLength = snprintf(strName, nameSize, "%s%s", strPath, strSuffix);
    if (nLength >= 0 && static_cast<size_t>(nLength) < nameSize && PathFault(strName) == ERROR_SUCCESS)
    {
        return true;
    }
    const char* pName = strPath;
    for (const char* p = strPath; *p != '\0'; p++)
    {
        if (*p == '\\' || *p == '/' || *p == ':')
        {
            pName = p + 1;
        }
    }
    nLength = snprintf(strName, nameSize, "%.*s%s", static_cast<int>(pName - strPath), strPath, strShort);
    return nLength >= 0 && static_cast<size_t>(nLength) < nameSize && PathFault(strName) == ERROR_SUCCESS;
}

// "<target>.<kind><process>-<number>" beside the target or, when that is too
// long, "~<process>-<number>.<kind>" in the target's folder: a name that no
// other write of this or another process uses at the same time.
bool FormatUniqueName(const char* strPath, const char* strKind, char* strName, size_t nameSize)
{
    static LONG nextNumber = 0;
    const unsigned long uProcess = GetCurrentProcessId();
    const long nNumber = InterlockedIncrement(&nextNumber);
    char strSuffix[64];
    char strShort[64];
    snprintf(strSuffix, sizeof(strSuffix), ".%s%lu-%ld", strKind, uProcess, nNumber);
    snprintf(strShort, sizeof(strShort), "~%lu-%ld.%s", uProcess, nNumber, strKind);
    return FormatBesideName(strPath, strSuffix, strShort, strName, nameSize);
}

// Whether the process of that id has ended, or never was: a process that
// cannot be asked about but exists (another user's) counts as running.
bool ProcessHasEnded(DWORD dwProcess)
{
    HANDLE hProcess = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, dwProcess);
    if (hProcess == NULL)
    {
        return GetLastError() == ERROR_INVALID_PARAMETER;
    }
    DWORD dwExitCode = 0;
    const bool bEnded = GetExitCodeProcess(hProcess, &dwExitCode) && dwExitCode != STILL_ACTIVE;
    CloseHandle(hProcess);
    return bEnded;
}

// A program killed while it wrote leaves its new file beside the target,
// "<target>.tmp<process>-<number>", which no one would ever finish or
// remove: the next write of that target removes those of programs that have
// ended. A running program's are its own business.
void RemoveLeftFilesBeside(const char* strPath)
{
    char strPattern[FILE_PATH_SIZE];
    const int nLength = snprintf(strPattern, sizeof(strPattern), "%s.tmp*", strPath);
    wchar_t strWidePattern[MAX_PATH];
    if (nLength < 0 || static_cast<size_t>(nLength) >= sizeof(strPattern) ||
        !Utf8ToWide(strPattern, strWidePattern, MAX_PATH))
    {
        return;
    }
    const char* pName = strPath;
    for (const char* p = strPath; *p != '\0'; p++)
    {
        if (*p == '\\' || *p == '/' || *p == ':')
        {
            pName = p + 1;
        }
    }
    const size_t folderLength = static_cast<size_t>(pName - strPath);
    const size_t nameLength = strlen(pName);
    WIN32_FIND_DATAW found;
    HANDLE hFind = FindFirstFileW(strWidePattern, &found);
    if (hFind == INVALID_HANDLE_VALUE)
    {
        return;
    }
    do
    {
        char strFound[FILE_PATH_SIZE];
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            !WideToUtf8(found.cFileName, strFound, sizeof(strFound)))
        {
            continue;
        }
        // Exactly ".tmp<digits>-<digits>" after the target's own name, so a
        // file of the user's that merely begins so is never touched.
        if (_strnicmp(strFound, pName, nameLength) != 0 || strncmp(strFound + nameLength, ".tmp", 4) != 0)
        {
            continue;
        }
        const char* pDigits = strFound + nameLength + 4;
        char* pEnd = NULL;
        const unsigned long uProcess = strtoul(pDigits, &pEnd, 10);
        if (pEnd == pDigits || *pEnd != '-' || !isdigit(static_cast<unsigned char>(pEnd[1])))
        {
            continue;
        }
        const char* pNumber = pEnd + 1;
        strtoul(pNumber, &pEnd, 10);
        if (*pEnd != '\0' || !ProcessHasEnded(static_cast<DWORD>(uProcess)))
        {
            continue;
        }
        char strLeft[FILE_PATH_SIZE];
        const int nLeft =
            snprintf(strLeft, sizeof(strLeft), "%.*s%s", static_cast<int>(folderLength), strPath, strFound);
        if (nLeft > 0 && static_cast<size_t>(nLeft) < sizeof(strLeft))
        {
            DeleteFileUtf8(strLeft);
        }
    } while (FindNextFileW(hFind, &found));
    FindClose(hFind);
}

// A new file beside strPath, its name in strName. A name that a file has
// already (one a killed program left, say) is passed over for the next.
// INVALID_HANDLE_VALUE, with the reason in *pdwError, when none can be made.
HANDLE CreateFileBeside(const char* strPath, DWORD dwFlags, char* strName, size_t nameSize, DWORD* pdwError)
{
    *pdwError = ERROR_SUCCESS;
    for (int nTry = 0; nTry < TEMPORARY_NAME_TRIES; nTry++)
    {
        if (!FormatUniqueName(strPath, "tmp", strName, nameSize))
        {
            *pdwError = ERROR_FILENAME_EXCED_RANGE;
            break;
        }
        HANDLE hFile = safeFileSeams.createFile(strName, GENERIC_WRITE, 0, CREATE_NEW, dwFlags);
        if (hFile != INVALID_HANDLE_VALUE)
        {
            return hFile;
        }
        *pdwError = GetLastError();
        if (*pdwError != ERROR_FILE_EXISTS && *pdwError != ERROR_ALREADY_EXISTS)
        {
            break;
        }
    }
    strName[0] = '\0';
    return INVALID_HANDLE_VALUE;
}

void ClearError(char* strError, size_t errorSize)
{
    if (strError != NULL && errorSize > 0)
    {
        strError[0] = '\0';
    }
}

// What is wrong with a target before anything is written: no name, one the
// platform does not take, a device's, or a folder or a read-only file in
// its place. S_OK, or the failure with its sentence.
HRESULT CheckTargetName(const char* strPath, char* strError, size_t errorSize)
{
    if (strPath == NULL || strPath[0] == '\0')
    {
        FormatWriteError("the file", "no file name was given", strError, errorSize);
        return E_INVALIDARG;
    }
    const DWORD dwFault = PathFault(strPath);
    if (dwFault != ERROR_SUCCESS)
    {
        FormatSystemWriteError(strPath, dwFault, strError, errorSize);
        return HRESULT_FROM_WIN32(dwFault);
    }
    // The new file beside a device's name would open the device too ("CON"
    // names the console in every folder, whatever follows its dot).
    char strDevice[FILE_PATH_SIZE];
    if (IsDevicePath(strPath, strDevice, sizeof(strDevice)))
    {
        char strReason[SAFE_WRITE_ERROR_SIZE];
        snprintf(strReason, sizeof(strReason), "%s is a device name, not a file", strDevice);
        FormatWriteError(strPath, strReason, strError, errorSize);
        return HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
    }
    // Windows would refuse to replace either only after the whole new file
    // is written (and Wine replaces a read-only file all the same).
    const DWORD dwAttributes = GetFileAttributesUtf8(strPath);
    if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
    {
        FormatWriteError(strPath, "a folder has that name", strError, errorSize);
        return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    }
    if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_READONLY))
    {
        FormatWriteError(strPath, "the file is read-only", strError, errorSize);
        return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    }
    return S_OK;
}

// The set's lock beside it, for this process alone and gone once its handle
// closes, also when the process is killed. Another program's commit holds
// it for a moment: wait for it, but not for ever.
HRESULT LockSet(const char* strSetPath, HANDLE* phLock, char* strError, size_t errorSize)
{
    *phLock = INVALID_HANDLE_VALUE;
    char strLock[FILE_PATH_SIZE];
    if (!FormatBesideName(strSetPath, ".lock", "~set.lock", strLock, sizeof(strLock)))
    {
        FormatSystemWriteError(strSetPath, ERROR_FILENAME_EXCED_RANGE, strError, errorSize);
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    }
    const DWORD dwStart = safeFileSeams.tickCount();
    for (;;)
    {
        *phLock = safeFileSeams.createFile(strLock, GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS,
                                           FILE_FLAG_DELETE_ON_CLOSE);
        if (*phLock != INVALID_HANDLE_VALUE)
        {
            return S_OK;
        }
        // Held, or on its way out after its holder closed it.
        const DWORD dwError = GetLastError();
        if (dwError != ERROR_SHARING_VIOLATION && dwError != ERROR_ACCESS_DENIED)
        {
            FormatSystemWriteError(strSetPath, dwError, strError, errorSize);
            return FailureOf(dwError);
        }
        if (safeFileSeams.tickCount() - dwStart >= SET_LOCK_WAIT_MS)
        {
            FormatWriteError(strSetPath, "another program is writing the same files", strError, errorSize);
            return HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION);
        }
        safeFileSeams.sleep(SET_LOCK_POLL_MS);
    }
}

// Moves a set's old target aside to a name beside it that no file has; true
// with backupPath empty when there was no old target.
bool MoveTargetAside(StagedFile& file, DWORD* pdwError)
{
    file.backupPath[0] = '\0';
    for (int nTry = 0; nTry < TEMPORARY_NAME_TRIES; nTry++)
    {
        char strBackup[FILE_PATH_SIZE];
        if (!FormatUniqueName(file.targetPath, "old", strBackup, sizeof(strBackup)))
        {
            *pdwError = ERROR_FILENAME_EXCED_RANGE;
            return false;
        }
        if (safeFileSeams.moveFile(file.targetPath, strBackup, MOVEFILE_WRITE_THROUGH))
        {
            snprintf(file.backupPath, sizeof(file.backupPath), "%s", strBackup);
            return true;
        }
        *pdwError = GetLastError();
        if (*pdwError == ERROR_FILE_NOT_FOUND)
        {
            return true;
        }
        if (*pdwError != ERROR_FILE_EXISTS && *pdwError != ERROR_ALREADY_EXISTS)
        {
            return false;
        }
    }
    return false;
}

// Undoes a set's commit as far as it went: each old target that was moved
// aside is back under its name, in place of its new file, and each new file
// that took a name where there was none is gone. An old target that cannot
// be put back keeps the name it was moved to: it is never deleted.
void PutOldTargetsBack(StagedFile* pFiles, int count)
{
    for (int i = count - 1; i >= 0; i--)
    {
        StagedFile& file = pFiles[i];
        if (file.backupPath[0] != '\0')
        {
            if (safeFileSeams.moveFile(file.backupPath, file.targetPath,
                                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            {
                file.backupPath[0] = '\0';
            }
        }
        else if (file.stagedPath[0] == '\0')
        {
            DeleteFileUtf8(file.targetPath);
        }
    }
}

HRESULT CommitOneFile(StagedFile& file, char* strError, size_t errorSize)
{
    if (!safeFileSeams.moveFile(file.stagedPath, file.targetPath,
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    {
        const DWORD dwError = GetLastError();
        AbandonStagedFiles(&file, 1);
        FormatSystemWriteError(file.targetPath, dwError, strError, errorSize);
        return FailureOf(dwError);
    }
    file.stagedPath[0] = '\0';
    return S_OK;
}

HRESULT CommitFileSet(StagedFile* pFiles, int count, char* strError, size_t errorSize)
{
    for (int i = 0; i < count; i++)
    {
        StagedFile& file = pFiles[i];
        DWORD dwError = ERROR_SUCCESS;
        const bool bAside = MoveTargetAside(file, &dwError);
        if (bAside && safeFileSeams.moveFile(file.stagedPath, file.targetPath,
                                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        {
            file.stagedPath[0] = '\0';
            continue;
        }
        if (bAside)
        {
            dwError = GetLastError();
        }
        PutOldTargetsBack(pFiles, i + 1);
        AbandonStagedFiles(pFiles, count);
        FormatSystemWriteError(file.targetPath, dwError, strError, errorSize);
        return FailureOf(dwError);
    }
    // Every new file has its name: the old ones are not wanted any more.
    for (int i = 0; i < count; i++)
    {
        if (pFiles[i].backupPath[0] != '\0')
        {
            DeleteFileUtf8(pFiles[i].backupPath);
            pFiles[i].backupPath[0] = '\0';
        }
    }
    return S_OK;
}

// Every byte or false, with the system's reason left in GetLastError. A
// write that takes fewer bytes without a reason has run out of room.
bool WriteAll(HANDLE hFile, const BYTE* pBytes, size_t size)
{
    while (size > 0)
    {
        const DWORD dwPiece = size < FILE_PIECE_BYTES ? static_cast<DWORD>(size) : FILE_PIECE_BYTES;
        DWORD dwWritten = 0;
        if (!safeFileSeams.writeFile(hFile, pBytes, dwPiece, &dwWritten, NULL))
        {
            return false;
        }
        if (dwWritten != dwPiece)
        {
            SetLastError(ERROR_HANDLE_DISK_FULL);
            return false;
        }
        pBytes += dwPiece;
        size -= dwPiece;
    }
    return true;
}

} // namespace

void FormatWriteError(const char* strPath, const char* strReason, char* strError, size_t errorSize)
{
    if (strError != NULL && errorSize > 0)
    {
        snprintf(strError, errorSize, "Could not write %s: %s.", strPath, strReason);
    }
}

HRESULT CheckFileTarget(const char* strPath, char* strError, size_t errorSize)
{
    ClearError(strError, errorSize);
    const HRESULT hr = CheckTargetName(strPath, strError, errorSize);
    if (FAILED(hr))
    {
        return hr;
    }
    char strProbe[FILE_PATH_SIZE];
    DWORD dwError = ERROR_SUCCESS;
    HANDLE hProbe =
        CreateFileBeside(strPath, FILE_FLAG_DELETE_ON_CLOSE, strProbe, sizeof(strProbe), &dwError);
    if (hProbe == INVALID_HANDLE_VALUE)
    {
        FormatSystemWriteError(strPath, dwError, strError, errorSize);
        return FailureOf(dwError);
    }
    CloseHandle(hProbe);
    return S_OK;
}

HRESULT StageFile(const char* strPath, const BYTE* pBytes, size_t size, StagedFile* pStaged, char* strError,
                  size_t errorSize)
{
    ClearError(strError, errorSize);
    if (pStaged == NULL)
    {
        return E_POINTER;
    }
    *pStaged = StagedFile();
    if (pBytes == NULL && size > 0)
    {
        return E_POINTER;
    }
    const HRESULT hr = CheckTargetName(strPath, strError, errorSize);
    if (FAILED(hr))
    {
        return hr;
    }
    snprintf(pStaged->targetPath, sizeof(pStaged->targetPath), "%s", strPath);
    RemoveLeftFilesBeside(strPath);
    DWORD dwError = ERROR_SUCCESS;
    HANDLE hFile = CreateFileBeside(strPath, FILE_ATTRIBUTE_NORMAL, pStaged->stagedPath,
                                    sizeof(pStaged->stagedPath), &dwError);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        FormatSystemWriteError(strPath, dwError, strError, errorSize);
        return FailureOf(dwError);
    }
    // The new bytes reach the disk before they take the target's name, so a
    // crash leaves either the old file or the whole new one.
    bool bWritten = WriteAll(hFile, pBytes, size) && safeFileSeams.flushFileBuffers(hFile);
    dwError = bWritten ? ERROR_SUCCESS : GetLastError();
    if (!CloseHandle(hFile) && bWritten)
    {
        bWritten = false;
        dwError = GetLastError();
    }
    if (!bWritten)
    {
        AbandonStagedFiles(pStaged, 1);
        FormatSystemWriteError(strPath, dwError, strError, errorSize);
        return FailureOf(dwError);
    }
    return S_OK;
}

HRESULT CommitStagedFiles(StagedFile* pFiles, int count, const char* strSetPath, char* strError,
                          size_t errorSize)
{
    ClearError(strError, errorSize);
    if (count == 0)
    {
        return S_OK;
    }
    if (pFiles == NULL || count < 0)
    {
        return E_INVALIDARG;
    }
    for (int i = 0; i < count; i++)
    {
        if (pFiles[i].stagedPath[0] == '\0' || pFiles[i].targetPath[0] == '\0')
        {
            AbandonStagedFiles(pFiles, count);
            return E_INVALIDARG;
        }
    }
    HANDLE hLock = INVALID_HANDLE_VALUE;
    if (strSetPath != NULL)
    {
        const HRESULT hrLock = LockSet(strSetPath, &hLock, strError, errorSize);
        if (FAILED(hrLock))
        {
            AbandonStagedFiles(pFiles, count);
            return hrLock;
        }
    }
    const HRESULT hr = count == 1 ? CommitOneFile(pFiles[0], strError, errorSize)
                                  : CommitFileSet(pFiles, count, strError, errorSize);
    if (hLock != INVALID_HANDLE_VALUE)
    {
        CloseHandle(hLock);
    }
    return hr;
}

void AbandonStagedFiles(StagedFile* pFiles, int count)
{
    for (int i = 0; pFiles != NULL && i < count; i++)
    {
        if (pFiles[i].stagedPath[0] != '\0')
        {
            DeleteFileUtf8(pFiles[i].stagedPath);
            pFiles[i].stagedPath[0] = '\0';
        }
    }
}

HRESULT WriteFileSafely(const char* strPath, const BYTE* pBytes, size_t size, char* strError,
                        size_t errorSize)
{
    StagedFile staged;
    const HRESULT hr = StageFile(strPath, pBytes, size, &staged, strError, errorSize);
    return FAILED(hr) ? hr : CommitStagedFiles(&staged, 1, NULL, strError, errorSize);
}
