// The write through a file beside the target, on the real file system with
// its calls made to fail at will: on every failure it leaves the old file as
// it was, no stray file behind and one sentence naming the file; the same
// for a set of files that take their names together, which waits a few
// seconds at most for another program's set of the same names.
#include <windows.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

#include "files/safe_files.h"

namespace
{

// A folder of the test's own under the temporary folder, empty at the start
// and removed with everything in it at the end.
class CScratchFolder
{
public:
    // The process id keeps test programs that run at the same time apart, and the counter
    // separates the folders made one after another in this process. The third one in process 4120
    // would be safe_files_test_4120_3.
    CScratchFolder()
    {
        static int nCount = 0;
        char strTemp[MAX_PATH] = "";
        // GetTempPathA ends the path with a backslash, so the format below puts no separator
        // before the folder's name.
        GetTempPathA(sizeof(strTemp), strTemp);
        snprintf(strFolder, sizeof(strFolder), "%ssafe_files_test_%lu_%d", strTemp, GetCurrentProcessId(),
                 ++nCount);
        CreateDirectoryA(strFolder, NULL);
    }
    // Names() has finished its search before the first delete, so the deletes do not disturb an
    // open listing. Subfolders are not removed here, and RemoveDirectoryA refuses a folder that is
    // not empty, so a test that makes a subfolder has to remove it itself.
    ~CScratchFolder()
    {
        for (const std::string& strName : Names())
        {
            const std::string strPath = Path(strName.c_str());
            // DeleteFileA refuses a read-only file, which a test that stopped half way can leave
            // behind.
            SetFileAttributesA(strPath.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(strPath.c_str());
        }
        RemoveDirectoryA(strFolder);
    }

    std::string Path(const char* strName) const { return std::string(strFolder) + "\\" + strName; }

    // Everything in the folder, by name.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE hFind = FindFirstFileA(Path("*").c_str(), &found);
        // A folder that cannot be listed looks the same to the caller as an empty one.
        if (hFind == INVALID_HANDLE_VALUE)
        {
            return names;
        }
        // FindFirstFileA has already filled in the first entry, so the step to the next one comes
        // at the end of the loop.
        do
        {
            if (strcmp(found.cFileName, ".") != 0 && strcmp(found.cFileName, "..") != 0)
            {
                names.push_back(found.cFileName);
            }
        } while (FindNextFileA(hFind, &found));
        FindClose(hFind);
        return names;
    }

    const char* Folder() const { return strFolder; }

private:
    char strFolder[MAX_PATH];
};

// Gives an empty vector for a missing file as well as for an empty one, so a test that needs the
// difference also asks FileExists. Sharing is for reading only, so the open fails too while some
// handle with write access to the file is still open.
std::vector<BYTE> ReadWholeFile(const std::string& strPath)
{
    std::vector<BYTE> bytes;
    HANDLE hFile = CreateFileA(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return bytes;
    }
    BYTE buffer[65536];
    DWORD dwRead = 0;
    // At the end of the file ReadFile succeeds with no bytes, so success alone would not end the
    // loop.
    while (ReadFile(hFile, buffer, sizeof(buffer), &dwRead, NULL) && dwRead > 0)
    {
        bytes.insert(bytes.end(), buffer, buffer + dwRead);
    }
    CloseHandle(hFile);
    return bytes;
}

// True for a folder as well as for a file, which the test with the missing folder relies on.
bool FileExists(const std::string& strPath)
{
    return GetFileAttributesA(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The three contents differ in their first byte and in length (8, 10 and 9 bytes), so one cannot
// pass for another, whole or cut short.
const std::vector<BYTE> OLD_BYTES = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
const std::vector<BYTE> NEW_BYTES = {'n', 'e', 'w', ' ', 'b', 'y', 't', 'e', 's', '!'};

const std::vector<BYTE> STALE_BYTES = {'l', 'e', 'f', 't', ' ', 'o', 'v', 'e', 'r'};

// The failures the platform calls are made to give, and the bytes a short
// write stops after.
struct InjectedFailures
{
    // In each error field zero, which is ERROR_SUCCESS, lets the call through to the platform. A
    // value-initialised struct therefore injects nothing.
    DWORD dwCreate;
    DWORD dwWrite;
    bool bShortWrite;
    DWORD dwFlush;
    DWORD dwMove;
    int failingMove;      // with dwMove: only the move of this number (from 1) fails, not every one
    bool bStaleFirstName; // a file is already at the first name a new file is made under
};
// The fakes are free functions without an object of their own, so what they do and what they saw
// is kept in globals that SetUp resets for each test.
InjectedFailures g_failures = {};
// Counts the moves asked for, failed ones included. It is the number failingMove is compared with.
int g_moves = 0;
std::string g_staleName;

// The clock of the wait for another program's set, and that program's
// lock, which it lets go at the first look at the clock when the test says
// so.
DWORD g_now = 0;
int g_sleeps = 0;
// While this is not NULL the fixture owns the handle: FakeSleep closes it in the first wait, or
// TearDown does if no wait came.
HANDLE g_lockLetGoInTheWait = NULL;

// Time stands still between sleeps, so a wait measured in seconds takes no real time and ends
// after the same number of tries on every run.
DWORD WINAPI FakeTickCount()
{
    return g_now;
}

VOID WINAPI FakeSleep(DWORD dwMilliseconds)
{
    // The clock moves on by exactly the time asked for. Without this step a wait that checks its
    // deadline against FakeTickCount would never reach it.
    g_now += dwMilliseconds;
    ++g_sleeps;
    if (g_lockLetGoInTheWait != NULL)
    {
        // Closing inside the sleep means the waiting code has already met the lock at least once
        // and has to try again to get it. The NULL afterwards prevents a second close and lets the
        // test see that the wait happened.
        CloseHandle(g_lockLetGoInTheWait);
        g_lockLetGoInTheWait = NULL;
    }
}

// An injected error comes first and touches nothing on the disk. Otherwise the call reaches the
// real file system, after a stale file has been put in its way if the test asked for one.
HANDLE FailingCreate(const char* strName, DWORD dwAccess, DWORD dwShare, DWORD dwDisposition, DWORD dwFlags)
{
    if (g_failures.dwCreate != ERROR_SUCCESS)
    {
        SetLastError(g_failures.dwCreate);
        return INVALID_HANDLE_VALUE;
    }
    // Creating with CREATE_NEW is the step that must not take over an existing file, so the stale
    // one is planted there. The flag is cleared at once: the next name tried is free.
    if (g_failures.bStaleFirstName && dwDisposition == CREATE_NEW)
    {
        // What a killed program could have left under the name.
        g_failures.bStaleFirstName = false;
        g_staleName = strName;
        // Made by the platform call directly rather than through the seam, so this create is not
        // itself subject to the injected failures.
        HANDLE hStale = CreateFileUtf8(strName, GENERIC_WRITE, 0, CREATE_NEW, 0);
        DWORD dwWritten = 0;
        WriteFile(hStale, STALE_BYTES.data(), static_cast<DWORD>(STALE_BYTES.size()), &dwWritten, NULL);
        CloseHandle(hStale);
    }
    // After a stale file was planted this create fails by itself, because CREATE_NEW refuses a
    // name that exists.
    return CreateFileUtf8(strName, dwAccess, dwShare, dwDisposition, dwFlags);
}

BOOL WINAPI FailingWrite(HANDLE hFile, LPCVOID pBuffer, DWORD dwBytes, LPDWORD pWritten,
                         LPOVERLAPPED pOverlapped)
{
    if (g_failures.dwWrite != ERROR_SUCCESS)
    {
        SetLastError(g_failures.dwWrite);
        return FALSE;
    }
    // This failure has no error code: the call succeeds and reports fewer bytes than it was given.
    // Of the ten bytes of NEW_BYTES five are written, and the caller can notice only by comparing
    // the counts. Last error is cleared so that no older code can explain the failure.
    if (g_failures.bShortWrite)
    {
        // Half goes to the disk, as when it fills up under the write.
        SetLastError(ERROR_SUCCESS);
        return WriteFile(hFile, pBuffer, dwBytes / 2, pWritten, pOverlapped);
    }
    return WriteFile(hFile, pBuffer, dwBytes, pWritten, pOverlapped);
}

// Fails after the bytes have been written, so the code under test has a complete new file to
// remove again.
BOOL WINAPI FailingFlush(HANDLE hFile)
{
    if (g_failures.dwFlush != ERROR_SUCCESS)
    {
        SetLastError(g_failures.dwFlush);
        return FALSE;
    }
    return FlushFileBuffers(hFile);
}

BOOL FailingMove(const char* strFrom, const char* strTo, DWORD dwFlags)
{
    // Counted before the comparison, so the first move has the number 1 and 0 is free to mean
    // every move.
    ++g_moves;
    // With a number given, the moves after the failing one go through again. That lets a set undo
    // the renames it has already made.
    if (g_failures.dwMove != ERROR_SUCCESS &&
        (g_failures.failingMove == 0 || g_failures.failingMove == g_moves))
    {
        SetLastError(g_failures.dwMove);
        return FALSE;
    }
    return MoveFileUtf8(strFrom, strTo, dwFlags);
}

// Puts the fakes into the table of platform calls for one test and takes them out afterwards.
// GoogleTest makes a new fixture object for each test, so each one also has its own scratch
// folder.
class SafeWrite : public testing::Test
{
protected:
    void SetUp() override
    {
        // Must be copied before the assignments below, or TearDown would put the fakes back in
        // place of the platform's calls.
        saved = safeFileSeams;
        g_failures = InjectedFailures();
        safeFileSeams.createFile = FailingCreate;
        safeFileSeams.writeFile = FailingWrite;
        safeFileSeams.flushFileBuffers = FailingFlush;
        safeFileSeams.moveFile = FailingMove;
        // The clock and the sleep have to be replaced together: the fake clock moves only in the
        // fake sleep.
        safeFileSeams.tickCount = FakeTickCount;
        safeFileSeams.sleep = FakeSleep;
        g_moves = 0;
        g_staleName.clear();
        g_now = 0;
        g_sleeps = 0;
    }
    void TearDown() override
    {
        // The table is global and outlives the fixture, so fakes left in it would reach whatever
        // runs next.
        safeFileSeams = saved;
        // Reached when a test stops before the wait released the lock. TearDown runs before the
        // members are destroyed, so the lock file, deleted on close, is gone when the scratch
        // folder is removed.
        if (g_lockLetGoInTheWait != NULL)
        {
            CloseHandle(g_lockLetGoInTheWait);
            g_lockLetGoInTheWait = NULL;
        }
    }

    // The old file at strPath, written by the test itself.
    void PutOldFile(const std::string& strPath, const std::vector<BYTE>& bytes = OLD_BYTES)
    {
        // Uses the platform directly, so injected failures do not spoil the preparation and no
        // move is counted.
        HANDLE hFile = CreateFileA(strPath.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        // A failed ASSERT ends this helper only; the test that called it goes on.
        ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
        DWORD dwWritten = 0;
        ASSERT_TRUE(WriteFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &dwWritten, NULL));
        CloseHandle(hFile);
    }

    // A set of three files, the colour map's name first, and the bytes each
    // has before and after.
    std::vector<std::string> SetPaths() const
    {
        // The order matters: the first path is the one the set's lock is named after, and the
        // index also selects the bytes from OldBytesOf and NewBytesOf.
        return {scratch.Path("t.png"), scratch.Path("t_height.png"), scratch.Path("t_normal.png")};
    }
    // Already in sorted order, since the full stop sorts before the underscore, so it can be
    // compared with SortedNames() as it is.
    static std::vector<std::string> SetNames() { return {"t.png", "t_height.png", "t_normal.png"}; }
    // The index is added as a digit, so file 1 holds "old file1". Two files of the set that
    // changed places would be noticed.
    static std::vector<BYTE> OldBytesOf(size_t i)
    {
        std::vector<BYTE> bytes = OLD_BYTES;
        bytes.push_back(static_cast<BYTE>('0' + i));
        return bytes;
    }
    static std::vector<BYTE> NewBytesOf(size_t i)
    {
        std::vector<BYTE> bytes = NEW_BYTES;
        bytes.push_back(static_cast<BYTE>('0' + i));
        return bytes;
    }

    // The set's new files staged, then committed as one under the colour
    // map's name.
    HRESULT WriteSet(const std::vector<std::string>& paths)
    {
        StagedFile staged[3];
        for (size_t i = 0; i < 3; i++)
        {
            const std::vector<BYTE> bytes = NewBytesOf(i);
            // Staging has to succeed even where a move is set to fail. The numbers in failingMove
            // therefore begin with the first rename of the commit.
            EXPECT_EQ(S_OK, StageFile(paths[i].c_str(), bytes.data(), bytes.size(), &staged[i], strError,
                                      sizeof(strError)))
                << strError;
        }
        // Overwrites what staging left in the buffer, so whatever the tests read there afterwards
        // comes from the commit.
        snprintf(strError, sizeof(strError), "unchanged");
        return CommitStagedFiles(staged, 3, paths[0].c_str(), strError, sizeof(strError));
    }

    // The order in which a folder is listed depends on the file system, so lists of several names
    // are sorted before they are compared.
    std::vector<std::string> SortedNames() const
    {
        std::vector<std::string> names = scratch.Names();
        std::sort(names.begin(), names.end());
        return names;
    }

    HRESULT Write(const std::string& strPath, const std::vector<BYTE>& bytes)
    {
        // A marker that neither success nor failure should leave: success is expected to empty the
        // buffer and failure to fill it with a sentence.
        snprintf(strError, sizeof(strError), "unchanged");
        return WriteFileSafely(strPath.c_str(), bytes.data(), bytes.size(), strError, sizeof(strError));
    }

    CScratchFolder scratch;
    char strError[SAFE_WRITE_ERROR_SIZE];

private:
    SafeFileSeams saved;
};

TEST_F(SafeWrite, WritesANewFileAndReplacesAnOldOne)
{
    const std::string strPath = scratch.Path("marble.png");
    ASSERT_EQ(S_OK, Write(strPath, OLD_BYTES));
    EXPECT_STREQ("", strError);
    EXPECT_EQ(OLD_BYTES, ReadWholeFile(strPath));
    ASSERT_EQ(S_OK, Write(strPath, NEW_BYTES));
    EXPECT_EQ(NEW_BYTES, ReadWholeFile(strPath));
    // The target alone is left, so the file written beside it is gone after the first write and
    // after the replacement.
    EXPECT_EQ(std::vector<std::string>{"marble.png"}, scratch.Names());
    // An empty file is a file too.
    ASSERT_EQ(S_OK, Write(strPath, {}));
    // ReadWholeFile gives nothing for a missing file too, so the existence is checked separately.
    EXPECT_TRUE(FileExists(strPath));
    EXPECT_TRUE(ReadWholeFile(strPath).empty());
}

TEST_F(SafeWrite, NamesTheFileWhenItsFolderDoesNotExist)
{
    const std::string strFolder = scratch.Path("no such folder");
    const std::string strPath = strFolder + "\\marble.png";
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), Write(strPath, NEW_BYTES));
    EXPECT_EQ("Could not write " + strPath + ": the folder does not exist.", std::string(strError));
    // The write must not make the missing folder in order to succeed.
    EXPECT_FALSE(FileExists(strFolder));
    EXPECT_TRUE(scratch.Names().empty());

    // A small buffer gets the start of the sentence, ended.
    char strShort[20] = "unchanged";
    EXPECT_TRUE(FAILED(
        WriteFileSafely(strPath.c_str(), NEW_BYTES.data(), NEW_BYTES.size(), strShort, sizeof(strShort))));
    // Twenty bytes hold 19 characters and the ending zero: the 16 of "Could not write " and the
    // first three of the path, such as "C:\".
    EXPECT_EQ(("Could not write " + strPath).substr(0, sizeof(strShort) - 1), std::string(strShort));
}

TEST_F(SafeWrite, LeavesTheOldFileAndNoOtherWhenAStepFails)
{
    const std::string strPath = scratch.Path("marble.png");
    // Each row lets one step fail and the steps before it succeed. The failures are listed in the
    // order of the struct's fields: create, write, short write, flush, move, number of the move,
    // stale file.
    const struct
    {
        const char* name;
        InjectedFailures failures;
        DWORD dwError;
        const char* reason;
    } cases[] = {
        {"the new file cannot be made",
         {ERROR_ACCESS_DENIED, 0, false, 0, 0, 0, false},
         ERROR_ACCESS_DENIED,
         "access was denied (the file or its folder may be read-only, or the file open in another program)"},
        {"the disk is full",
         {0, ERROR_DISK_FULL, false, 0, 0, 0, false},
         ERROR_DISK_FULL,
         "the disk is full"},
        {"the disk fills up under the write",
         {0, 0, true, 0, 0, 0, false},
         ERROR_HANDLE_DISK_FULL,
         "the disk is full"},
        {"the flush fails",
         {0, 0, false, ERROR_HANDLE_DISK_FULL, 0, 0, false},
         ERROR_HANDLE_DISK_FULL,
         "the disk is full"},
        {"the target is open in another program",
         {0, 0, false, 0, ERROR_SHARING_VIOLATION, 0, false},
         ERROR_SHARING_VIOLATION,
         "the file is open in another program"},
        {"the disk is write-protected",
         {0, 0, false, 0, ERROR_WRITE_PROTECT, 0, false},
         ERROR_WRITE_PROTECT,
         "the disk is write-protected"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Put back for every row, so that a row which damaged the old file does not also fail the
        // ones after it.
        PutOldFile(strPath);
        g_failures = c.failures;
        EXPECT_EQ(HRESULT_FROM_WIN32(c.dwError), Write(strPath, NEW_BYTES));
        EXPECT_EQ("Could not write " + strPath + ": " + c.reason + ".", std::string(strError));
        EXPECT_EQ(OLD_BYTES, ReadWholeFile(strPath));
        EXPECT_EQ(std::vector<std::string>{"marble.png"}, scratch.Names());
    }
}

TEST_F(SafeWrite, GivesOtherReasonsInTheSystemsWordsAsOneSentence)
{
    const std::string strPath = scratch.Path("marble.png");
    PutOldFile(strPath);
    const std::string strStart = "Could not write " + strPath + ": ";
    // Neither code has a sentence of its own in the table above. The system's text for a code
    // usually ends in a full stop and a line break, which must not reach the middle or the end of
    // the sentence.
    for (DWORD dwError : {static_cast<DWORD>(ERROR_NOT_SAME_DEVICE), static_cast<DWORD>(ERROR_CRC)})
    {
        SCOPED_TRACE(dwError);
        g_failures.dwMove = dwError;
        EXPECT_EQ(HRESULT_FROM_WIN32(dwError), Write(strPath, NEW_BYTES));
        const std::string strSentence = strError;
        // Requires a reason of more than eight characters, and also guarantees that the index
        // size() - 2 below is valid.
        ASSERT_GT(strSentence.size(), strStart.size() + 8);
        EXPECT_EQ(strStart, strSentence.substr(0, strStart.size()));
        EXPECT_EQ(std::string::npos, strSentence.find_first_of("\r\n"));
        EXPECT_EQ('.', strSentence.back());
        EXPECT_NE('.', strSentence[strSentence.size() - 2]);
        EXPECT_EQ(OLD_BYTES, ReadWholeFile(strPath));
        EXPECT_EQ(std::vector<std::string>{"marble.png"}, scratch.Names());
    }
}

TEST_F(SafeWrite, RefusesNamesWindowsDoesNotAllowAndOverlongPaths)
{
    // 304 characters for the name alone, so the path exceeds MAX_PATH wherever the temporary
    // folder lies.
    const std::string strLong = scratch.Path((std::string(300, 'a') + ".png").c_str());
    const struct
    {
        const char* name;
        std::string path;
        HRESULT hr;
        const char* reason;
    } cases[] = {
        {"a question mark", scratch.Path("marble?.png"), HRESULT_FROM_WIN32(ERROR_INVALID_NAME),
         "Windows does not allow that name (a file name cannot contain \\ / : * ? \" < > |)"},
        {"a star", scratch.Path("*.png"), HRESULT_FROM_WIN32(ERROR_INVALID_NAME),
         "Windows does not allow that name (a file name cannot contain \\ / : * ? \" < > |)"},
        {"longer than MAX_PATH", strLong, HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE),
         "the path is too long"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.hr, Write(c.path, NEW_BYTES));
        EXPECT_EQ("Could not write " + c.path + ": " + c.reason + ".", std::string(strError));
        EXPECT_TRUE(scratch.Names().empty());
    }
    // Without a name there is nothing to put into the usual sentence, so this case has its own
    // code and wording.
    EXPECT_EQ(E_INVALIDARG, Write("", NEW_BYTES));
    EXPECT_STREQ("Could not write the file: no file name was given.", strError);
}

TEST_F(SafeWrite, TakesAPathThatOnlyFitsWithoutTheLongTemporaryName)
{
    // Room for the name itself but not for ".tmp<process>-<number>" after it.
    const size_t folderLength = strlen(scratch.Folder()) + 1;
    // Keeps the subtraction below, done in unsigned numbers, from wrapping round, and leaves a
    // name of reasonable length.
    ASSERT_LT(folderLength + 20, static_cast<size_t>(MAX_PATH - 5));
    // One off for the ending zero, four for ".png" and three to spare. With a folder part of 50
    // characters the name has 202, and 50 + 202 + 4 gives the 256 checked below.
    const std::string strName(MAX_PATH - 1 - folderLength - 4 - 3, 'n');
    const std::string strPath = scratch.Path((strName + ".png").c_str());
    ASSERT_EQ(static_cast<size_t>(MAX_PATH - 4), strPath.size());
    ASSERT_EQ(S_OK, Write(strPath, NEW_BYTES)) << strError;
    EXPECT_EQ(NEW_BYTES, ReadWholeFile(strPath));
    EXPECT_EQ(std::vector<std::string>{strName + ".png"}, scratch.Names());
}

TEST_F(SafeWrite, LeavesAReadOnlyFileAndAFolderAsTheyAre)
{
    const std::string strPath = scratch.Path("marble.png");
    PutOldFile(strPath);
    ASSERT_TRUE(SetFileAttributesA(strPath.c_str(), FILE_ATTRIBUTE_READONLY));
    // No failure is injected here: the refusal comes from the real attribute, and the sentence is
    // more exact than the general one for a denied access.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), Write(strPath, NEW_BYTES));
    EXPECT_EQ("Could not write " + strPath + ": the file is read-only.", std::string(strError));
    EXPECT_EQ(OLD_BYTES, ReadWholeFile(strPath));
    EXPECT_EQ(std::vector<std::string>{"marble.png"}, scratch.Names());
    // The attribute has to go first, or the delete fails. The file itself has to go so that the
    // second half finds nothing but the folder.
    ASSERT_TRUE(SetFileAttributesA(strPath.c_str(), FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(DeleteFileA(strPath.c_str()));

    const std::string strFolder = scratch.Path("folder.png");
    ASSERT_TRUE(CreateDirectoryA(strFolder.c_str(), NULL));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), Write(strFolder, NEW_BYTES));
    EXPECT_EQ("Could not write " + strFolder + ": a folder has that name.", std::string(strError));
    EXPECT_EQ(std::vector<std::string>{"folder.png"}, scratch.Names());
    // The scratch folder's destructor deletes files only. That the removal succeeds also shows
    // that nothing was put into the folder.
    EXPECT_TRUE(RemoveDirectoryA(strFolder.c_str()));
}

TEST_F(SafeWrite, PassesOverAFileLeftAtTheFirstNameBesideTheTarget)
{
    const std::string strPath = scratch.Path("marble.png");
    g_failures.bStaleFirstName = true;
    ASSERT_EQ(S_OK, Write(strPath, NEW_BYTES)) << strError;
    EXPECT_EQ(NEW_BYTES, ReadWholeFile(strPath));
    ASSERT_FALSE(g_staleName.empty());
    // Not the write's own file: it stays as it was.
    EXPECT_EQ(STALE_BYTES, ReadWholeFile(g_staleName));
    // The target and the stale file, and no third one from the write itself.
    EXPECT_EQ(2u, scratch.Names().size());
}

TEST_F(SafeWrite, RemovesOnlyTheFilesThatEndedProgramsLeftBesideTheTarget)
{
    const std::string strPath = scratch.Path("marble.png");
    // Process ids are multiples of four: this one no process has.
    const std::string strEnded = "marble.png.tmp4294967293-1";
    char strRunning[64];
    snprintf(strRunning, sizeof(strRunning), "marble.png.tmp%lu-7", GetCurrentProcessId());
    // Each of these misses one condition for removal: no process number, something after the last
    // number, another target's name, or a process that is still running, namely this one.
    const std::vector<std::string> kept = {"marble.png.tmp-notes.txt", "marble.png.tmp4294967293-1.txt",
                                           "other.png.tmp4294967293-1", strRunning};
    PutOldFile(scratch.Path(strEnded.c_str()));
    for (const std::string& strName : kept)
    {
        PutOldFile(scratch.Path(strName.c_str()));
    }
    ASSERT_EQ(S_OK, Write(strPath, NEW_BYTES)) << strError;
    // Everything in the list of kept files plus the target. The file of the ended process is the
    // one name missing.
    std::vector<std::string> expected = kept;
    expected.push_back("marble.png");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, SortedNames());
}

TEST_F(SafeWrite, ASetTakesItsNamesTogetherAndLeavesNoOtherFile)
{
    const std::vector<std::string> paths = SetPaths();
    // The normal map is new.
    PutOldFile(paths[0], OldBytesOf(0));
    PutOldFile(paths[1], OldBytesOf(1));
    ASSERT_EQ(S_OK, WriteSet(paths)) << strError;
    EXPECT_STREQ("", strError);
    for (size_t i = 0; i < 3; i++)
    {
        EXPECT_EQ(NewBytesOf(i), ReadWholeFile(paths[i])) << paths[i];
    }
    // Neither an old file moved aside nor the lock is left beside the three.
    EXPECT_EQ(SetNames(), SortedNames());
}

TEST_F(SafeWrite, ASetThatFailsAtAnyRenameLeavesEveryOldFileAndNoNewOne)
{
    const std::vector<std::string> paths = SetPaths();
    // The renames of a commit: each old file aside, then its new file in.
    const struct
    {
        const char* name;
        bool bOldNormalMap;
        int failingMove;
        size_t failedFile;
    } cases[] = {
        {"the colour map's old file cannot move aside", true, 1, 0},
        {"the colour map's new file cannot take its name", true, 2, 0},
        {"the height map's old file cannot move aside", true, 3, 1},
        {"the height map's new file cannot take its name", true, 4, 1},
        {"the normal map's old file cannot move aside", true, 5, 2},
        {"the normal map's new file cannot take its name", true, 6, 2},
        {"the normal map's new file, where there was none, cannot take its name", false, 6, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The row before left its old files in place, and the last row needs the normal map to be
        // absent. A delete that finds no file does no harm.
        for (const std::string& strPath : paths)
        {
            DeleteFileA(strPath.c_str());
        }
        std::vector<std::string> oldNames;
        for (size_t i = 0; i < 3; i++)
        {
            if (i < 2 || c.bOldNormalMap)
            {
                PutOldFile(paths[i], OldBytesOf(i));
                oldNames.push_back(SetNames()[i]);
            }
        }
        // The count would otherwise run on from the row before and never match failingMove.
        g_moves = 0;
        g_failures = InjectedFailures();
        g_failures.dwMove = ERROR_SHARING_VIOLATION;
        g_failures.failingMove = c.failingMove;
        EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION), WriteSet(paths));
        EXPECT_EQ("Could not write " + paths[c.failedFile] + ": the file is open in another program.",
                  std::string(strError));
        // The file that may be missing is the last one, so the first oldNames.size() paths are
        // those that had an old file.
        for (size_t i = 0; i < oldNames.size(); i++)
        {
            EXPECT_EQ(OldBytesOf(i), ReadWholeFile(paths[i])) << paths[i];
        }
        // Equal lists mean no new file at a name that was free, no staged file, no old file under
        // another name and no lock.
        EXPECT_EQ(oldNames, SortedNames());
    }
}

TEST_F(SafeWrite, ASetWaitsForAnotherProgramsCommitOfTheSameFilesForAFewSecondsOnly)
{
    const std::vector<std::string> paths = SetPaths();
    for (size_t i = 0; i < 3; i++)
    {
        PutOldFile(paths[i], OldBytesOf(i));
    }
    // Held as another program's commit holds it.
    const std::string strLock = paths[0] + ".lock";
    // Sharing is 0, so any other open of the lock fails with a sharing violation while this handle
    // lives. Delete on close makes the file disappear with its holder, even if the holder is
    // killed.
    HANDLE hLock = CreateFileA(strLock.c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_ALWAYS,
                               FILE_FLAG_DELETE_ON_CLOSE, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hLock);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION), WriteSet(paths));
    // The error code is the one an open target gives, but the sentence tells the user about the
    // other program's commit instead.
    EXPECT_EQ("Could not write " + paths[0] + ": another program is writing the same files.",
              std::string(strError));
    EXPECT_GT(g_sleeps, 1) << "it waited before it gave up";
    for (size_t i = 0; i < 3; i++)
    {
        EXPECT_EQ(OldBytesOf(i), ReadWholeFile(paths[i])) << paths[i];
    }
    // The lock belongs to the other holder and stays. This set's staged files are gone.
    EXPECT_EQ((std::vector<std::string>{"t.png", "t.png.lock", "t_height.png", "t_normal.png"}),
              SortedNames());

    // The other program's commit ends while this one waits: this one's
    // follows it.
    g_lockLetGoInTheWait = hLock;
    ASSERT_EQ(S_OK, WriteSet(paths)) << strError;
    // NULL proves that the commit slept at least once rather than getting past a lock that was
    // held.
    EXPECT_EQ(nullptr, g_lockLetGoInTheWait);
    for (size_t i = 0; i < 3; i++)
    {
        EXPECT_EQ(NewBytesOf(i), ReadWholeFile(paths[i])) << paths[i];
    }
    EXPECT_EQ(SetNames(), SortedNames());
}

} // namespace
