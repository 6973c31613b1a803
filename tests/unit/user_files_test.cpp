// The user's folder when %APPDATA% is outside the code page: a user whose
// name has characters of another language has such a folder.
#include <windows.h>

#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

#include "files/file_names.h"
#include "files/user_files.h"
#include "tests/support/temporary_folder.h"

namespace
{

// "漢字 café" as UTF-8.
const char FOLDER_NAME[] = "\xE6\xBC\xA2\xE5\xAD\x97 caf\xC3\xA9";

// APPDATA for the life of one object, put back after.
class ScopedApplicationData
{
public:
    explicit ScopedApplicationData(const std::string& strFolder)
    {
        bHad = GetEnvironmentVariableW(L"APPDATA", strOld, MAX_PATH) > 0;
        wchar_t strWide[MAX_PATH];
        EXPECT_TRUE(Utf8ToWide(strFolder.c_str(), strWide, MAX_PATH));
        SetEnvironmentVariableW(L"APPDATA", strWide);
    }
    ~ScopedApplicationData() { SetEnvironmentVariableW(L"APPDATA", bHad ? strOld : NULL); }

private:
    wchar_t strOld[MAX_PATH] = L"";
    bool bHad = false;
};

TEST(UserFiles, AFolderOutsideTheCodePageGivesItsPathAsUtf8AndIsMade)
{
    CTemporaryFolder temporary;
    ASSERT_FALSE(temporary.Path().empty());
    const std::string strApplicationData = temporary.Path(FOLDER_NAME);
    ASSERT_TRUE(CreateDirectoryUtf8(strApplicationData.c_str()));
    ScopedApplicationData scoped(strApplicationData);

    char strPath[FILE_PATH_SIZE];
    ASSERT_TRUE(UserFilePath("session.txt", true, strPath, sizeof(strPath)));
    EXPECT_EQ(strApplicationData + "\\Tessaly\\session.txt", strPath);
    const DWORD dwAttributes = GetFileAttributesUtf8((strApplicationData + "\\Tessaly").c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, dwAttributes);
    EXPECT_TRUE(dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(std::vector<std::string>{"Tessaly"}, FolderNames(strApplicationData));
}

TEST(UserFiles, APathThePlatformCannotOpenIsRefusedNotCut)
{
    CTemporaryFolder temporary;
    ASSERT_FALSE(temporary.Path().empty());
    // A folder that itself fits MAX_PATH units, in three-byte characters:
    // the file's path fits the buffer's bytes but not the platform's units.
    wchar_t strWide[MAX_PATH];
    ASSERT_TRUE(Utf8ToWide(temporary.Path().c_str(), strWide, MAX_PATH));
    std::string strFolder = temporary.Path() + "\\";
    for (size_t units = wcslen(strWide) + 1; units < MAX_PATH - 6; ++units)
    {
        strFolder += "\xE6\xBC\xA2";
    }
    ASSERT_LT(strFolder.size() + strlen("\\Tessaly\\presets.txt"), FILE_PATH_SIZE);
    ScopedApplicationData scoped(strFolder);
    char strPath[FILE_PATH_SIZE] = "x";
    EXPECT_FALSE(UserFilePath("presets.txt", false, strPath, sizeof(strPath)));
    EXPECT_STREQ("", strPath);
}

TEST(UserFiles, APathLongerThanItsBufferIsRefusedNotCut)
{
    CTemporaryFolder temporary;
    ASSERT_FALSE(temporary.Path().empty());
    ScopedApplicationData scoped(temporary.Path());
    char strSmall[16] = "x";
    EXPECT_FALSE(UserFilePath("presets.txt", false, strSmall, sizeof(strSmall)));
    EXPECT_STREQ("", strSmall);
}

} // namespace
