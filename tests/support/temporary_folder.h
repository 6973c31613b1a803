// Folders of a test's own under the temporary folder, for what a test lets
// the program or its code write: never the user's own folders. Every path
// is UTF-8, so a test may give folders and files names of any language.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A new empty folder in the temporary folder, named after the prefix, this
// process and a count; "" when none could be made.
std::string MakeTemporaryFolder(const char* strPrefix);

// Removes a folder and everything in it; false when something stays.
bool RemoveFolderTree(const std::string& strFolder);

// The names in a folder, "." and ".." left out; none for a missing folder.
std::vector<std::string> FolderNames(const std::string& strFolder);

// A whole file's bytes ("" when it cannot be read), and bytes written as a
// whole file (false when they could not be).
std::string ReadWholeFile(const std::string& strPath);
bool WriteWholeFile(const std::string& strPath, const std::string& strBytes);

// A new empty folder, removed with everything in it when the object goes.
class CTemporaryFolder
{
public:
    explicit CTemporaryFolder(const char* strPrefix = "tessaly_test");
    ~CTemporaryFolder();
    CTemporaryFolder(const CTemporaryFolder&) = delete;
    CTemporaryFolder& operator=(const CTemporaryFolder&) = delete;

    // The folder's Windows path, without a trailing backslash; empty when
    // it could not be made.
    const std::string& Path() const { return path; }
    // strName in the folder.
    std::string Path(const char* strName) const { return path + "\\" + strName; }

private:
    std::string path;
};
