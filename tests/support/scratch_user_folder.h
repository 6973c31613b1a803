// A folder of a test's own under the temporary folder, standing in for the
// user's folder of application data: empty at the start, removed with
// everything in it at the end; and whole files written and read there.
#pragma once

#include <windows.h>

#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

// Makes a uniquely named folder when constructed and deletes the whole tree when destroyed, so a
// test's files last as long as the object. The object cannot be copied, since two owners would
// both remove the folder. Path builds full names from the stored folder, while WriteFile and
// ReadFile are static and take a full path. NamesIn does the listing both for Names and for the
// recursive RemoveAll.
class CScratchUserFolder
{
public:
    explicit CScratchUserFolder(const char* strPrefix)
    {
        // Keeps the folders of one process apart; the process number in the name does so between
        // processes running at the same time.
        static int nCount = 0;
        char strTemp[MAX_PATH] = "";
        GetTempPathA(sizeof(strTemp), strTemp);
        snprintf(strFolder, sizeof(strFolder), "%s%s_%lu_%d", strTemp, strPrefix, GetCurrentProcessId(),
                 ++nCount);
        CreateDirectoryA(strFolder, NULL);
    }
    ~CScratchUserFolder() { RemoveAll(strFolder); }
    CScratchUserFolder(const CScratchUserFolder&) = delete;
    CScratchUserFolder& operator=(const CScratchUserFolder&) = delete;

    std::string Folder() const { return strFolder; }
    std::string Path(const char* strName) const { return std::string(strFolder) + "\\" + strName; }

    // Everything in a folder of it ("" for itself), by name.
    std::vector<std::string> Names(const char* strSubfolder = "") const
    {
        return NamesIn(*strSubfolder ? Path(strSubfolder) : std::string(strFolder));
    }

    static bool WriteFile(const std::string& strPath, const std::string& strBytes)
    {
        FILE* pFile = fopen(strPath.c_str(), "wb");
        if (!pFile)
        {
            return false;
        }
        const bool bWritten = fwrite(strBytes.data(), 1, strBytes.size(), pFile) == strBytes.size();
        // fclose comes first so that the file is closed even after a short write. Its result
        // counts because buffered bytes may reach the disk only then.
        return fclose(pFile) == 0 && bWritten;
    }

    // The file's bytes, or "<missing>".
    static std::string ReadFile(const std::string& strPath)
    {
        // Binary mode keeps carriage returns and stops no earlier than the real end, so the bytes
        // match what is on disk. An empty file gives an empty string, unlike a missing one.
        FILE* pFile = fopen(strPath.c_str(), "rb");
        if (!pFile)
        {
            return "<missing>";
        }
        std::string strBytes;
        char buffer[4096];
        size_t got = 0;
        while ((got = fread(buffer, 1, sizeof(buffer), pFile)) > 0)
        {
            strBytes.append(buffer, got);
        }
        fclose(pFile);
        return strBytes;
    }

private:
    static std::vector<std::string> NamesIn(const std::string& strFolder)
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE hFind = FindFirstFileA((strFolder + "\\*").c_str(), &found);
        // A folder that cannot be listed gives the same empty list as one with nothing in it.
        if (hFind == INVALID_HANDLE_VALUE)
        {
            return names;
        }
        do
        {
            // These two entries name the folder itself and its parent; following them would send
            // RemoveAll out of the tree.
            if (strcmp(found.cFileName, ".") != 0 && strcmp(found.cFileName, "..") != 0)
            {
                names.push_back(found.cFileName);
            }
        } while (FindNextFileA(hFind, &found));
        FindClose(hFind);
        return names;
    }

    static void RemoveAll(const std::string& strFolder)
    {
        // The list is complete and the search handle closed before anything is deleted, so the
        // deletions cannot disturb the listing.
        for (const std::string& strName : NamesIn(strFolder))
        {
            const std::string strPath = strFolder + "\\" + strName;
            if (GetFileAttributesA(strPath.c_str()) & FILE_ATTRIBUTE_DIRECTORY)
            {
                RemoveAll(strPath);
                continue;
            }
            // DeleteFileA refuses a read-only file, so the attribute is cleared first.
            SetFileAttributesA(strPath.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(strPath.c_str());
        }
        // Has to come last, since only an empty folder can be removed.
        RemoveDirectoryA(strFolder.c_str());
    }

    char strFolder[MAX_PATH];
};
