// The release package that the build makes, as a Windows user gets it: the
// zip unpacked into a folder of its own holds tessaly.exe, README.txt and
// LICENSE.txt, the readme names the files kept outside that folder, and
// the unpacked program starts and ends with code 0 when its window is
// closed, having written nothing beside itself, only its last session in
// the user's folder.
#include <windows.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <stdio.h>
#include <string>
#include <vector>

#include "tests/support/e2e/e2e_harness.h"

#ifndef TESSALY_PACKAGE_PATH
#define TESSALY_PACKAGE_PATH ""
#endif
#ifndef TESSALY_CMAKE_COMMAND
#define TESSALY_CMAKE_COMMAND ""
#endif
#ifndef TESSALY_UNPACK_SCRIPT
#define TESSALY_UNPACK_SCRIPT ""
#endif

namespace
{

using e2e::CProgramUnderTest;

const DWORD UNPACK_TIMEOUT_MS = 60000;

// CMake's own tar unpacks zips on every platform the build runs on. Under
// Wine CMake is a Unix program, which Wine starts like any other but whose
// end a Windows program cannot wait for: the script it runs writes the
// result into a file, which the test waits for. The paths CMake is given
// are the build's own.
testing::AssertionResult Unpack(const std::string& strZip, const std::string& strFolder)
{
    const std::string strResult = strFolder + ".result";
    const std::string strWindowsResult = e2e::WindowsPath(strResult.c_str());
    DeleteFileA(strWindowsResult.c_str());
    // CMake finds its own files from the path it was started by, so the
    // command line names it by the build's path; the program to start is
    // named by its Windows path.
    const std::string strCMake = e2e::WindowsPath(TESSALY_CMAKE_COMMAND);
    std::string strCommand = "\"" TESSALY_CMAKE_COMMAND "\" -DZIP=\"" + strZip + "\" -DFOLDER=\"" +
                             strFolder + "\" -DRESULT=\"" + strResult + "\" -P \"" + TESSALY_UNPACK_SCRIPT +
                             "\"";
    std::vector<char> commandLine(strCommand.begin(), strCommand.end());
    commandLine.push_back('\0');
    STARTUPINFOA startupInfo = {};
    startupInfo.cb = sizeof(startupInfo);
    PROCESS_INFORMATION processInfo = {};
    if (!CreateProcessA(strCMake.c_str(), commandLine.data(), NULL, NULL, FALSE, CREATE_NO_WINDOW, NULL, NULL,
                        &startupInfo, &processInfo))
    {
        return testing::AssertionFailure()
               << "cannot run " << strCommand << " (error " << GetLastError() << ")";
    }
    CloseHandle(processInfo.hThread);
    CloseHandle(processInfo.hProcess);
    const DWORD dwStart = GetTickCount();
    while (GetFileAttributesA(strWindowsResult.c_str()) == INVALID_FILE_ATTRIBUTES)
    {
        if (GetTickCount() - dwStart > UNPACK_TIMEOUT_MS)
        {
            return testing::AssertionFailure() << strCommand << " did not end";
        }
        Sleep(50);
    }
    const std::string strCode = ReadWholeFile(strWindowsResult);
    if (strCode != "0")
    {
        return testing::AssertionFailure() << strCommand << " failed: " << strCode;
    }
    return testing::AssertionSuccess();
}

// Notepad before Windows 10 shows a text with bare line feeds as one line.
bool EveryLineEndsInCrLf(const std::string& strText)
{
    for (size_t i = strText.find('\n'); i != std::string::npos; i = strText.find('\n', i + 1))
    {
        if (i == 0 || strText[i - 1] != '\r')
        {
            return false;
        }
    }
    return !strText.empty();
}

// Every file of the folder, sub-folders by name with a trailing backslash.
std::vector<std::string> FolderContents(const std::string& strFolder)
{
    std::vector<std::string> names;
    for (const std::string& strName : FolderNames(strFolder))
    {
        const DWORD dwAttributes = GetFileAttributesA((strFolder + "\\" + strName).c_str());
        const bool bFolder =
            dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
        names.push_back(strName + (bFolder ? "\\" : ""));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Removes the folder's files, so each run unpacks into an empty folder.
void EmptyFolder(const std::string& strFolder)
{
    for (const std::string& strName : FolderContents(strFolder))
    {
        if (strName.back() != '\\')
        {
            DeleteFileA((strFolder + "\\" + strName).c_str());
        }
    }
}

} // namespace

TEST(ReleasePackage, UnpacksToTheProgramItsReadmeAndLicenseAndTheProgramRuns)
{
    const std::string strZip = TESSALY_PACKAGE_PATH;
    ASSERT_FALSE(strZip.empty());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(e2e::WindowsPath(strZip.c_str()).c_str()))
        << strZip << " is missing: the build makes it";

    // A folder of this test's own, next to the zip.
    const std::string strUnixFolder = strZip.substr(0, strZip.find_last_of("/\\")) + "/e2e_release_package";
    const std::string strFolder = e2e::WindowsPath(strUnixFolder.c_str());
    CreateDirectoryA(strFolder.c_str(), NULL);
    EmptyFolder(strFolder);
    ASSERT_TRUE(Unpack(strZip, strUnixFolder));

    EXPECT_EQ((std::vector<std::string>{"LICENSE.txt", "README.txt", "tessaly.exe"}),
              FolderContents(strFolder))
        << "the three files, at the top of the zip";
    const std::string strLicense = ReadWholeFile(strFolder + "\\LICENSE.txt");
    EXPECT_EQ(0u, strLicense.find("MIT License"));
    EXPECT_NE(std::string::npos, strLicense.find("Copyright (c) 2026 the Tessaly authors"));
    EXPECT_TRUE(EveryLineEndsInCrLf(strLicense));
    const std::string strReadme = ReadWholeFile(strFolder + "\\README.txt");
    EXPECT_EQ(0u, strReadme.find("Tessaly: Texture Generator"));
    EXPECT_NE(std::string::npos,
              strReadme.find("64-bit Windows 7 or later with a Direct3D 9 driver; nothing to install."))
        << "the readme's requirements";
    EXPECT_EQ(std::string::npos, strReadme.find("Web Installer")) << "there is nothing to install";
    EXPECT_NE(std::string::npos, strReadme.find("%APPDATA%\\Tessaly: session.txt"))
        << "the files outside the program's folder are named";
    EXPECT_NE(std::string::npos, strReadme.find("and presets.txt once you save a preset"));
    EXPECT_TRUE(EveryLineEndsInCrLf(strReadme));

    CProgramUnderTest program;
    const std::string strProgram = strFolder + "\\tessaly.exe";
    ASSERT_TRUE(program.Start(strProgram.c_str()));
    EXPECT_EQ("Tessaly: Texture Generator ", e2e::WindowText(program.Window()));
    DWORD dwExitCode = 0xDEAD;
    ASSERT_TRUE(program.Close(&dwExitCode)) << "the program must end after its window is closed";
    EXPECT_EQ(0u, dwExitCode);
    // Deleting the folder removes the program: it wrote nothing beside
    // itself, only its last session in the user's folder.
    EXPECT_EQ((std::vector<std::string>{"LICENSE.txt", "README.txt", "tessaly.exe"}),
              FolderContents(strFolder));
    EXPECT_EQ((std::vector<std::string>{"session.txt"}),
              FolderContents(program.ApplicationData() + "\\Tessaly"));
}
