// The last session in the real program, each run with an APPDATA folder of
// the test's own: settings changed with the menu and keys reach
// APPDATA\Tessaly\session.txt a moment after the last key, an Esc ends the
// program, and the next start with the same folder shows the same picture,
// copied bit for bit with the same settings line. A bad file starts at the
// start values with a word on the message line and stays as it was; the
// command line neither reads nor writes the file.
#include <windows.h>

#include <gtest/gtest.h>
#include <stdio.h>
#include <string>
#include <vector>

#include "files/png_file.h"
#include "tests/e2e/scene_fixture.h"
#include "tests/support/clipboard_contents.h"

namespace
{

using namespace e2e;

const std::string START_LINE = START_SETTINGS_LINE;
// The debounce is a second; this is for a slow, shared machine.
const DWORD SESSION_FILE_TIMEOUT_MS = 20000;
const DWORD EXPORT_TIMEOUT_MS = 120000;
const DWORD POLL_MS = 20;

// The line under the overlay where the program says what became of the
// last session, and what lies below it.
const RECT MESSAGE_LINE = {0, OVERLAY_BOTTOM, 700, OVERLAY_BOTTOM + 20};
RECT BelowMessage(const CScreenImage& image)
{
    return MakeRect(0, MESSAGE_LINE.bottom, image.Width(), image.Height());
}
bool ShowsAMessage(const CScreenImage& image)
{
    return CountPixels(image, MESSAGE_LINE, IsOverlayYellow) > 50;
}

class LastSession : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(applicationData.Path().empty());
        folder = applicationData.Path() + "\\Tessaly";
        sessionFile = folder + "\\session.txt";
    }

    void TearDown() override
    {
        SaveOnFailure(shown);
        if (program.IsRunning())
        {
            DWORD dwExitCode = 0xDEAD;
            EXPECT_TRUE(program.Close(&dwExitCode));
            EXPECT_EQ(0u, dwExitCode);
        }
    }

    // The program with the test's APPDATA, once its first frame shows and
    // its picture has settled.
    testing::AssertionResult StartInTheFolder(CProgramUnderTest& started)
    {
        started.SetEnvironment({"APPDATA=" + applicationData.Path()});
        testing::AssertionResult result = started.StartAndWaitForFirstFrame();
        if (result)
        {
            shown = started.WaitForStable(BelowStatistics(started.Capture()));
        }
        return result;
    }

    void PutSessionFile(const std::string& strBytes)
    {
        CreateDirectoryA(folder.c_str(), NULL);
        FILE* pFile = fopen(sessionFile.c_str(), "wb");
        ASSERT_NE(nullptr, pFile);
        fwrite(strBytes.data(), 1, strBytes.size(), pFile);
        fclose(pFile);
    }

    // Waits until the file holds exactly strBytes; its milliseconds from
    // the call, or -1 when it did not in time.
    long WaitForSessionFile(const std::string& strBytes)
    {
        const DWORD dwStart = GetTickCount();
        while (ReadWholeFile(sessionFile) != strBytes)
        {
            if (GetTickCount() - dwStart > SESSION_FILE_TIMEOUT_MS)
            {
                return -1;
            }
            Sleep(POLL_MS);
        }
        return static_cast<long>(GetTickCount() - dwStart);
    }

    ClipboardContents Copy(CProgramUnderTest& copied)
    {
        const DWORD dwSequence = GetClipboardSequenceNumber();
        copied.PostCommand(COMMAND_COPY);
        copied.Sync();
        return WaitForClipboardBitmap(dwSequence, PICTURE_TIMEOUT_MS);
    }

    CTemporaryFolder applicationData{"tessaly_e2e_session"};
    std::string folder;
    std::string sessionFile;
    CProgramUnderTest program;
    CScreenImage shown;
};

TEST_F(LastSession, WhatEscEndedComesBackAtTheNextStartBitForBit)
{
    ASSERT_TRUE(StartInTheFolder(program));
    EXPECT_TRUE(ShowsAMessage(shown)) << "no last session yet, and the program says so";

    // A look from the Texture menu, the scale up three times, seamless:
    // written once the settings have rested a second, with no exit needed.
    // The file holding the last key's settings shows that every key has
    // been handled.
    program.PostCommand(COMMAND_WOOD);
    for (UINT vk :
         {static_cast<UINT>('D'), static_cast<UINT>('D'), static_cast<UINT>('D'), static_cast<UINT>('T')})
    {
        program.PostKey(vk);
    }
    program.Sync();
    const std::string strKeysLine =
        "tessaly look=wood scale=0.24375 lacunarity=1.5 x=0 y=0 z=0 octaves=12345678 seamless=on";
    const long nWritten = WaitForSessionFile(strKeysLine + "\r\n");
    ASSERT_GE(nWritten, 0) << "the file holds \"" << ReadWholeFile(sessionFile) << "\"";
    printf("the session file was written %ld ms after the keys were sent\n", nWritten);

    // Octave 9 on and Esc a moment later: the end writes it.
    program.PostKey('9');
    WaitForALaterFrame(program);
    const CScreenImage changed = program.WaitForStable(BelowStatistics(program.Capture()));
    shown = changed;
    EXPECT_FALSE(ShowsAMessage(changed)) << "the first key ended the word";
    const ClipboardContents first = Copy(program);
    ASSERT_TRUE(first.bHasBitmap);
    EXPECT_EQ("tessaly look=wood scale=0.24375 lacunarity=1.5 x=0 y=0 z=0 octaves=123456789 seamless=on",
              first.text);
    program.PostKey(VK_ESCAPE);
    DWORD dwExitCode = 0xDEAD;
    ASSERT_TRUE(program.WaitForExit(EXIT_TIMEOUT_MS, &dwExitCode));
    EXPECT_EQ(0u, dwExitCode);
    EXPECT_EQ(first.text + "\r\n", ReadWholeFile(sessionFile));
    EXPECT_EQ(std::vector<std::string>{"session.txt"}, FolderNames(folder)) << "no file left beside it";

    CProgramUnderTest next;
    ASSERT_TRUE(StartInTheFolder(next));
    EXPECT_FALSE(ShowsAMessage(shown)) << "a session restored says nothing";
    EXPECT_TRUE(SameInRect(changed, shown, BelowStatistics(changed))) << "the same picture on the screen";
    const ClipboardContents second = Copy(next);
    ASSERT_TRUE(second.bHasBitmap);
    EXPECT_EQ(first.text, second.text);
    EXPECT_TRUE(first.bitmap == second.bitmap) << "the same bitmap, byte for byte";
    EXPECT_TRUE(next.Close(&dwExitCode));
    EXPECT_EQ(0u, dwExitCode);
}

TEST_F(LastSession, AChangeWhileStoppedIsWrittenAllTheSame)
{
    const UINT COMMAND_GO_STOP = 40004;
    ASSERT_TRUE(StartInTheFolder(program));
    // Stopped, the picture waits for Space or Enter; the file does not.
    program.PostCommand(COMMAND_GO_STOP);
    program.PostKey('C');
    program.PostKey('Y');
    const std::string strLine =
        "tessaly look=stone scale=0.96875 lacunarity=1.55 x=0 y=0 z=0 octaves=12345678 seamless=off";
    EXPECT_GE(WaitForSessionFile(strLine + "\r\n"), 0)
        << "the file holds \"" << ReadWholeFile(sessionFile) << "\"";
}

TEST_F(LastSession, ABadFileStartsAtTheStartValuesSaysSoAndIsKept)
{
    // The start values as a program shows them that has no last session,
    // and says so.
    CTemporaryFolder empty("tessaly_e2e_no_session");
    CProgramUnderTest fresh;
    fresh.SetEnvironment({"APPDATA=" + empty.Path()});
    ASSERT_TRUE(fresh.StartAndWaitForFirstFrame());
    const CScreenImage start = fresh.WaitForStable(BelowStatistics(fresh.Capture()));
    EXPECT_TRUE(ShowsAMessage(start)) << "no last session";
    DWORD dwExitCode = 0xDEAD;
    EXPECT_TRUE(fresh.Close(&dwExitCode));

    PutSessionFile("tessaly look=granite\r\n");
    ASSERT_TRUE(StartInTheFolder(program));
    EXPECT_TRUE(ShowsAMessage(shown)) << "the line under the overlay says why";
    EXPECT_FALSE(SameInRect(start, shown, MESSAGE_LINE)) << "and it is not the word of a missing file";
    EXPECT_TRUE(SameInRect(start, shown, BelowMessage(start))) << "the start values' picture";
    EXPECT_EQ("", program.DescribeMessageBoxes()) << "never a box";
    const ClipboardContents copied = Copy(program);
    EXPECT_EQ(START_LINE, copied.text);

    // Ended with the settings unchanged, the file stays for the user to see.
    EXPECT_TRUE(program.Close(&dwExitCode));
    EXPECT_EQ(0u, dwExitCode);
    EXPECT_EQ("tessaly look=granite\r\n", ReadWholeFile(sessionFile));
}

TEST_F(LastSession, TheCommandLineNeitherReadsNorWritesIt)
{
    const std::string strWood = "tessaly look=wood scale=0.15 lacunarity=1.5 x=0 y=0 z=0 octaves=12345678 "
                                "seamless=off\r\n";
    PutSessionFile(strWood);
    CTemporaryFolder output("tessaly_e2e_session_export");
    const std::string strPicture = output.Path("picture.png");
    ProgramRun run;
    ASSERT_TRUE(RunToExit("export \"" + strPicture + "\" size=128", &run, EXPORT_TIMEOUT_MS,
                          E2E_BUILT_PROGRAM, {"APPDATA=" + applicationData.Path()}));
    ASSERT_EQ(0u, run.exitCode) << run.standardError;
    char strText[1024] = "";
    ASSERT_EQ(S_OK, ReadPngFileText(strPicture.c_str(), "Tessaly settings", strText, sizeof(strText)));
    EXPECT_EQ(0u, std::string(strText).find(START_LINE))
        << "the start values, not the session's: " << strText;
    EXPECT_EQ(strWood, ReadWholeFile(sessionFile));
    EXPECT_EQ(std::vector<std::string>{"session.txt"}, FolderNames(folder));
}

} // namespace
