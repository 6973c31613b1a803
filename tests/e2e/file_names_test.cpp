// The built program with names outside the code page ("漢字", "café"): a
// command line that names such a file answers in UTF-8 on standard error, an
// export writes its maps under such a folder and name, and a user whose
// APPDATA lies under such a folder keeps a session and presets.
#include <windows.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "files/file_names.h"
#include "tests/e2e/scene_fixture.h"
#include "tests/support/clipboard_contents.h"
#include "tests/support/png_reader.h"
#include "tests/support/temporary_folder.h"

namespace
{

using namespace e2e;

#define CJK "\xE6\xBC\xA2\xE5\xAD\x97"
#define CAFE "caf\xC3\xA9"

const DWORD EXPORT_TIMEOUT_MS = 180000;
// The debounce of the session's file is a second; this is for a slow,
// shared machine.
const DWORD SESSION_FILE_TIMEOUT_MS = 20000;
// The first user preset's command, after the seven built-in ones.
const UINT COMMAND_FIRST_USER_PRESET = 40107;
const char SOFT_CLOUDS[] =
    "tessaly look=clouds scale=2.5 lacunarity=1.5 x=0 y=0 z=0 octaves=1234 seamless=off";

TEST(FileNames, ACommandLineNamingSuchAFileAnswersInUtf8)
{
    CTemporaryFolder temporary;
    ASSERT_FALSE(temporary.Path().empty());
    const std::string strFile = temporary.Path(CJK "\\" CAFE ".jpg");
    ProgramRun run;
    ASSERT_TRUE(RunToExit("export \"" + strFile + "\" size=128", &run, EXPORT_TIMEOUT_MS));
    EXPECT_EQ(2u, run.exitCode);
    EXPECT_EQ("tessaly: '" + strFile + "' is not a .png file\n", run.standardError);
}

// Writes through files/png_file.cpp and export/export_files.cpp: passes once
// those open, rename and delete their UTF-8 paths through the wide calls.
TEST(FileNames, AnExportWritesItsMapsUnderSuchAFolderAndName)
{
    CTemporaryFolder temporary;
    ASSERT_FALSE(temporary.Path().empty());
    const std::string strFolder = temporary.Path(CJK " " CAFE);
    ASSERT_TRUE(CreateDirectoryUtf8(strFolder.c_str()));
    ProgramRun run;
    ASSERT_TRUE(RunToExit("export \"" + strFolder + "\\" CJK "\" look=marble size=128 maps=colour,height",
                          &run, EXPORT_TIMEOUT_MS));
    EXPECT_EQ(0u, run.exitCode) << run.standardError;
    EXPECT_EQ("", run.standardError);
    std::vector<std::string> names = FolderNames(strFolder);
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{CJK ".png", CJK "_height.png"}), names);
    for (const std::string& strName : names)
    {
        SCOPED_TRACE(strName);
        const std::string strBytes = ReadWholeFile(strFolder + "\\" + strName);
        PngImage image;
        std::string strError;
        EXPECT_TRUE(
            ReadPng(reinterpret_cast<const BYTE*>(strBytes.data()), strBytes.size(), &image, &strError))
            << strError;
        EXPECT_EQ(128u, image.width);
    }
}

// Reads and writes through files/presets.cpp and files/last_session.cpp:
// passes once those open their UTF-8 paths through the wide calls.
TEST(FileNames, AUserWhoseApplicationDataIsUnderSuchAFolderKeepsASessionAndPresets)
{
    CTemporaryFolder applicationData("e2e_" CJK "_" CAFE);
    ASSERT_FALSE(applicationData.Path().empty());
    ASSERT_TRUE(CreateDirectoryUtf8(applicationData.Path("Tessaly").c_str()));
    const std::string strSession = applicationData.Path("Tessaly\\session.txt");
    ASSERT_TRUE(WriteWholeFile(applicationData.Path("Tessaly\\presets.txt"),
                               std::string("Soft clouds: ") + SOFT_CLOUDS + "\r\n"));

    // The preset read from the folder, and the session written beside it.
    CProgramUnderTest first;
    first.SetEnvironment({"APPDATA=" + applicationData.Path()});
    ASSERT_TRUE(first.StartAndWaitForFirstFrame());
    const CScreenImage started = first.WaitForStable(BelowStatistics(first.Capture()));
    first.PostCommand(COMMAND_FIRST_USER_PRESET);
    const DWORD dwStart = GetTickCount();
    while (ReadWholeFile(strSession) != std::string(SOFT_CLOUDS) + "\r\n" &&
           GetTickCount() - dwStart < SESSION_FILE_TIMEOUT_MS)
    {
        Sleep(20);
    }
    ASSERT_EQ(std::string(SOFT_CLOUDS) + "\r\n", ReadWholeFile(strSession))
        << "the preset was chosen and the session written; the program shows:"
        << first.DescribeMessageBoxes();
    DWORD dwExitCode = 0xDEAD;
    ASSERT_TRUE(first.Close(&dwExitCode));
    EXPECT_EQ(0u, dwExitCode);

    // The next start comes back to it.
    CProgramUnderTest second;
    second.SetEnvironment({"APPDATA=" + applicationData.Path()});
    ASSERT_TRUE(second.StartAndWaitForFirstFrame());
    const CScreenImage shown = second.WaitForStable(BelowStatistics(second.Capture()));
    const DWORD dwSequence = GetClipboardSequenceNumber();
    second.PostCommand(COMMAND_COPY);
    const ClipboardContents copied = WaitForClipboardBitmap(dwSequence, PICTURE_TIMEOUT_MS);
    EXPECT_EQ(SOFT_CLOUDS, copied.text);
    EXPECT_FALSE(SameInRect(started, shown, BelowStatistics(shown))) << "the start is not the start values";
    SaveOnFailure(shown);
    ASSERT_TRUE(second.Close(&dwExitCode));
    EXPECT_EQ(0u, dwExitCode);
}

} // namespace
