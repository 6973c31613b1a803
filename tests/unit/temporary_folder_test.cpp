// The tests' own folders and files under names outside the code page, which
// the tests of such names build on.
#include <windows.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "files/file_names.h"
#include "tests/support/temporary_folder.h"

namespace
{

// Builds a small tree whose folder and file names hold multi-byte UTF-8 characters, then reads,
// lists and removes it through the helpers under test.
#define CJK "\xE6\xBC\xA2\xE5\xAD\x97"
#define CAFE "caf\xC3\xA9"

TEST(TemporaryFolder, FoldersAndFilesOfAnyNameAreMadeListedReadAndRemoved)
{
    const std::string strFolder = MakeTemporaryFolder("tessaly_" CJK);
    ASSERT_NE(std::string::npos, strFolder.find("tessaly_" CJK "_")) << strFolder;
    ASSERT_TRUE(CreateDirectoryUtf8((strFolder + "\\" CAFE).c_str()));
    ASSERT_TRUE(WriteWholeFile(strFolder + "\\" CAFE "\\" CJK ".txt", "bytes\r\n"));
    ASSERT_TRUE(WriteWholeFile(strFolder + "\\" CJK ".txt", ""));

    EXPECT_EQ("bytes\r\n", ReadWholeFile(strFolder + "\\" CAFE "\\" CJK ".txt"));
    std::vector<std::string> names = FolderNames(strFolder);
    // Sorted so that the listing's own order plays no part; std::string compares unsigned bytes,
    // so CAFE, from 0x63, comes before CJK, from 0xE6. The file inside CAFE must not be listed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{CAFE, CJK ".txt"}), names);

    EXPECT_TRUE(RemoveFolderTree(strFolder));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesUtf8(strFolder.c_str()));
}

} // namespace
