/*
 * Checks how the file name helpers treat device names, UTF-8 conversion and file calls. A table
 * drives the device checks, string literals spelled as raw bytes drive the conversions, and a
 * temporary folder lets the file wrappers work on real names. Failures count as much as successes:
 * refused text must leave an empty output, and a refused name must set a specific Windows error.
 */
#include <windows.h>

#include <gtest/gtest.h>
#include <string>

#include "files/file_names.h"
#include "tests/support/temporary_folder.h"

namespace
{

struct DeviceCase
{
    const char* strPath;
    bool bDevice;
    const char* strDevice;
};

// Case is ignored, and the name ends at its first dot with trailing blanks dropped, so "LPT9 .txt"
// gives LPT9. The last path component decides: "C:\\CON\\a.png" is an ordinary file.
const DeviceCase DEVICE_CASES[] = {
    {"CON.png", true, "CON"},
    {"C:\\textures\\com1.png", true, "COM1"},
    {"nul", true, "NUL"},
    {"LPT9 .txt", true, "LPT9"},
    {"Aux.tar.gz", true, "AUX"},
    {"\\\\.\\pipe\\tessaly", true, "pipe\\tessaly"},
    {"\\\\?\\COM2", true, "COM2"},
    {"\\\\?\\C:\\textures\\a.png", false, ""},
    {"COM0.png", false, ""},
    {"COM10.png", false, ""},
    {"console.png", false, ""},
    {"C:\\CON\\a.png", false, ""},
    {"", false, ""},
};

TEST(FileNames, DeviceNamesWhateverTheirExtensionOrFolder)
{
    for (const DeviceCase& testCase : DEVICE_CASES)
    {
        char strDevice[32];
        EXPECT_EQ(testCase.bDevice, IsDevicePath(testCase.strPath, strDevice, sizeof(strDevice)))
            << testCase.strPath;
        // Also compared when the answer is false, so the helper must write an empty string even
        // then.
        EXPECT_STREQ(testCase.strDevice, strDevice) << testCase.strPath;
    }
}

TEST(FileNames, TextOutsideTheCodePageRoundTripsAndBadTextIsRefused)
{
    const char* const strText = "C:\\\xE6\xBC\xA2\xE5\xAD\x97\\caf\xC3\xA9.png"; // 漢字, café
    wchar_t strWide[64];
    ASSERT_TRUE(Utf8ToWide(strText, strWide, 64));
    // Index 3 follows the three characters of "C:\\".
    EXPECT_EQ(0x6F22, strWide[3]);
    char strBack[64];
    ASSERT_TRUE(WideToUtf8(strWide, strBack, sizeof(strBack)));
    EXPECT_STREQ(strText, strBack);

    EXPECT_FALSE(Utf8ToWide("caf\xE9.png", strWide, 64)); // Latin-1, not UTF-8
    EXPECT_EQ(L'\0', strWide[0]);
    // The text needs 14 characters and a terminator.
    EXPECT_FALSE(Utf8ToWide(strText, strWide, 8)); // would not fit
    // Two characters of three bytes each need 7 bytes with the terminator.
    EXPECT_FALSE(WideToUtf8(L"\x6F22\x5B57", strBack, 4));
    EXPECT_STREQ("", strBack);
}

TEST(FileNames, FileCallsTakeNamesOutsideTheCodePage)
{
    CTemporaryFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string strFolder = folder.Path("\xE6\xBC\xA2\xE5\xAD\x97");
    ASSERT_TRUE(CreateDirectoryUtf8(strFolder.c_str()));
    EXPECT_NE(0u, GetFileAttributesUtf8(strFolder.c_str()) & FILE_ATTRIBUTE_DIRECTORY);

    const std::string strFile = strFolder + "\\caf\xC3\xA9.txt";
    HANDLE hFile = CreateFileUtf8(strFile.c_str(), GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
    // Opened with no sharing, so the move below would fail while this handle is open.
    CloseHandle(hFile);
    const std::string strMoved = strFolder + "\\\xC3\xA9t\xC3\xA9.txt";
    ASSERT_TRUE(MoveFileUtf8(strFile.c_str(), strMoved.c_str(), 0));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesUtf8(strFile.c_str()));
    // The platform sees the same name through its own wide calls.
    wchar_t strWide[MAX_PATH];
    ASSERT_TRUE(Utf8ToWide(strMoved.c_str(), strWide, MAX_PATH));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(strWide));
    EXPECT_TRUE(DeleteFileUtf8(strMoved.c_str()));
    ASSERT_TRUE(Utf8ToWide(strFolder.c_str(), strWide, MAX_PATH));
    // Works only on an empty folder, hence the delete first.
    EXPECT_TRUE(RemoveDirectoryW(strWide));
}

TEST(FileNames, BadOrOverlongNamesFailAsThePlatformFailsThem)
{
    EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileUtf8("caf\xE9.txt", GENERIC_READ, 0, OPEN_EXISTING, 0));
    // Read at once, before another call can replace the error.
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_NAME), GetLastError());
    const std::string strLong(MAX_PATH + 10, 'a');
    EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileUtf8(strLong.c_str(), GENERIC_READ, 0, OPEN_EXISTING, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE), GetLastError());
}

} // namespace
