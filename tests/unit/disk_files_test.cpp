// The one way the program reads a file of the user's: a small file on a disk
// is read whole; a device's name, a pipe, a folder and a device reached by a
// disk's path are refused at once with their sentence; a file larger than
// its reader's limit is refused unread; a missing one gives the system's
// code without a sentence.
#include <windows.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "files/disk_files.h"
#include "tests/support/not_files.h"
#include "tests/support/temporary_folder.h"

namespace
{

TEST(DiskFiles, AFileOnADiskIsReadWholeUpToItsLimit)
{
    CTemporaryFolder folder;
    const std::string strPath = folder.Path("small.txt");
    ASSERT_TRUE(WriteWholeFile(strPath, "twelve bytes"));
    std::vector<char> bytes;
    char strReason[DISK_FILE_REASON_SIZE] = "unchanged";
    EXPECT_EQ(S_OK, ReadDiskFile(strPath.c_str(), 12, &bytes, strReason, sizeof(strReason)));
    EXPECT_EQ("twelve bytes", std::string(bytes.begin(), bytes.end()));
    EXPECT_STREQ("", strReason);

    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE),
              ReadDiskFile(strPath.c_str(), 11, &bytes, strReason, sizeof(strReason)));
    EXPECT_STREQ("small.txt is larger than 11 bytes and is not read", strReason);
    EXPECT_TRUE(bytes.empty());

    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
              ReadDiskFile(folder.Path("none.txt").c_str(), 12, &bytes, strReason, sizeof(strReason)));
    EXPECT_STREQ("", strReason) << "the reader words a missing file its own way";
}

TEST(DiskFiles, AFileFarLargerThanTheLimitIsRefusedUnread)
{
    CTemporaryFolder folder;
    const std::string strPath = folder.Path("huge.txt");
    ASSERT_TRUE(MakeSparseFile(strPath, 4LL << 30));
    std::vector<char> bytes;
    char strReason[DISK_FILE_REASON_SIZE] = "";
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE),
              ReadDiskFile(strPath.c_str(), 256 * 1024, &bytes, strReason, sizeof(strReason)));
    EXPECT_STREQ("huge.txt is larger than 256 KB and is not read", strReason);
    EXPECT_TRUE(bytes.empty());

    HANDLE hFile = NULL;
    ULONGLONG size = 1;
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE),
              OpenDiskFile(strPath.c_str(), 64ULL << 20, &hFile, &size, strReason, sizeof(strReason)));
    EXPECT_STREQ("huge.txt is larger than 64 MB and is not read", strReason);
    EXPECT_EQ(INVALID_HANDLE_VALUE, hFile);
    EXPECT_EQ(0u, size);
}

TEST(DiskFiles, WhatIsNoFileOnADiskIsRefusedAtOnceWithItsSentence)
{
    CTemporaryFolder folder;
    CNotFiles notFiles(folder.Path());
    for (const NotAFile& notFile : notFiles.Cases())
    {
        SCOPED_TRACE(notFile.kind);
        std::vector<char> bytes(1, 'x');
        char strReason[DISK_FILE_REASON_SIZE] = "";
        HRESULT hr = S_OK;
        CallOrEndTheTest(notFile.kind, [&] {
            hr = ReadDiskFile(notFile.path.c_str(), 1024, &bytes, strReason, sizeof(strReason));
        });
        EXPECT_TRUE(FAILED(hr));
        EXPECT_EQ(notFile.reason, strReason);
        EXPECT_TRUE(bytes.empty());

        HANDLE hFile = NULL;
        EXPECT_TRUE(
            FAILED(OpenDiskFile(notFile.path.c_str(), 1024, &hFile, NULL, strReason, sizeof(strReason))));
        EXPECT_EQ(INVALID_HANDLE_VALUE, hFile);
        EXPECT_EQ(notFile.reason, strReason);
    }
}

} // namespace
