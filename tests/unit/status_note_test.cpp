// The notes of the status line and the message line: a note too long for the
// window shortened in its middle, the Busy refusal leaving the message line
// after a few seconds by the wall clock while the scene is stopped and the
// copy runs on, and an export's note kept whole in the information block
// once it has left the status line.
#include <windows.h>

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <string>

#include "export/texture_clipboard.h"
#include "framework/application_clock.h"
#include "framework/platform_seams.h"
#include "render/status_note.h"
#include "resources/resource.h"
#include "tests/unit/fake_scene_fixture.h"

namespace
{

// Ten pixels a character, however many bytes it takes in UTF-8.
int TenPixelsACharacter(const char* strText, void*)
{
    int nWidth = 0;
    for (const char* p = strText; *p; ++p)
    {
        nWidth += (static_cast<unsigned char>(*p) & 0xC0) == 0x80 ? 0 : 10;
    }
    return nWidth;
}

std::string Shortened(const char* strText, int maxWidth)
{
    char strShort[STATUS_NOTE_SIZE + 4];
    ShortenInMiddle(strText, maxWidth, TenPixelsACharacter, NULL, strShort, sizeof(strShort));
    return strShort;
}

TEST(ShortenInMiddle, KeepsTheBeginningAndTheEndOfATextTooWideAndCutsNoCharacter)
{
    const char* const strExported = "Exported m4096.png, m4096_height.png, m4096_normal.png"; // 54 characters
    const struct
    {
        const char* text;
        int maxWidth;
        const char* shown;
    } cases[] = {
        {strExported, 540, strExported},
        {strExported, 350, "Exported m4096.p...m4096_normal.png"},
        {strExported, 349, "Exported m4096.p...4096_normal.png"},
        {strExported, 40, "E..."},
        {strExported, 30, "..."},
        {strExported, 29, ""},
        {"", 0, ""},
        // Two bytes a character: the ends keep whole characters.
        {"\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f.png", 60, "\xc3\xa4\xc3\xb6...g"},
        {"\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f.png", 70, "\xc3\xa4\xc3\xb6...ng"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(std::string(test.text) + " in " + std::to_string(test.maxWidth));
        EXPECT_EQ(test.shown, Shortened(test.text, test.maxWidth));
    }
}

std::string Wrapped(const char* strText, int maxWidth)
{
    char strWrapped[256];
    WrapToWidth(strText, maxWidth, TenPixelsACharacter, NULL, strWrapped, sizeof(strWrapped));
    return strWrapped;
}

TEST(WrapToWidth, BreaksOnlyTheLinesTooWideAtABlankOrWithinAWordWiderThanALine)
{
    const struct
    {
        const char* text;
        int maxWidth;
        const char* wrapped;
    } cases[] = {
        {"look stone  scale 1\nx 0", 190, "look stone  scale 1\nx 0"},
        {"look stone  scale 1\nx 0", 0, "look stone  scale 1\nx 0"},
        {"look stone  scale 1\nx 0", 160, "look stone\nscale 1\nx 0"},
        {"look stone  scale 1", 180, "look stone  scale\n1"},
        {"scale 1   ", 70, "scale 1"},
        {"last note: Exported a.png, a_height.png", 150, "last note:\nExported a.png,\na_height.png"},
        {"Exported abcdefghij.png", 50, "Expor\nted\nabcde\nfghij\n.png"},
        {"\xc3\xa4\xc3\xb6\xc3\xbc", 20, "\xc3\xa4\xc3\xb6\n\xc3\xbc"},
        {"ab", 5, "a\nb"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(std::string(test.text) + " in " + std::to_string(test.maxWidth));
        EXPECT_EQ(test.wrapped, Wrapped(test.text, test.maxWidth));
    }
}

// The scene's wall clock, which the test moves.
DWORD g_dwNow = 0;
DWORD WINAPI FakeTickCount()
{
    return g_dwNow;
}
BOOL WINAPI QuietBeep(UINT)
{
    return TRUE;
}

class StatusNoteTest : public SceneOnFakeDeviceTest
{
protected:
    void SetUp() override
    {
        SceneOnFakeDeviceTest::SetUp();
        hWnd = CreateSceneWindow();
        ASSERT_NE(nullptr, hWnd);
        platformCalls = clipboardSeams;
        clipboardSeams.tickCount = FakeTickCount;
        clipboardSeams.messageBeep = QuietBeep;
        g_dwNow = 1000000;
        BringUp();
        ASSERT_EQ(S_OK, app.AdvanceScene());
        // Stopped (Enter): the scene's own clock stands still.
        app.animating = FALSE;
        ApplicationClock(ClockFreeze);
    }

    void TearDown() override
    {
        app.EndPictureJobs();
        SceneOnFakeDeviceTest::TearDown();
        clipboardSeams = platformCalls;
        RestartApplicationClock();
        DestroySceneWindow(hWnd);
    }

    void Command(UINT uCommand) { app.HandleMessage(hWnd, WM_COMMAND, MAKEWPARAM(uCommand, 0), 0); }

    // A frame at that time on the wall clock.
    void FrameAt(DWORD dwTime)
    {
        g_dwNow = dwTime;
        ASSERT_EQ(S_OK, app.DrawScene());
    }

    HWND hWnd = NULL;
    ClipboardSeams platformCalls = {};
};

TEST_F(StatusNoteTest, BusyLeavesTheMessageLineAfterFiveSecondsWhileStoppedAndTheCopyRunsOn)
{
    Command(IDM_COPY_TEXTURE_512);
    ASSERT_TRUE(app.tiledJob.Active());
    const DWORD dwRefused = g_dwNow;
    Command(IDM_COPY_TEXTURE_1024);
    EXPECT_STREQ("Busy: one copy or export at a time", app.sceneReadout.Message());

    FrameAt(dwRefused + NOTE_SHOWN_MS - 1);
    EXPECT_STREQ("Busy: one copy or export at a time", app.sceneReadout.Message());
    FrameAt(dwRefused + NOTE_SHOWN_MS);
    EXPECT_STREQ("", app.sceneReadout.Message()) << "gone after 5 s";
    EXPECT_TRUE(app.tiledJob.Active()) << "the copy under way goes on";
    EXPECT_EQ(0, strncmp("Copying 512 x 512: ", app.statusNote.Text(), 19)) << app.statusNote.Text();
}

TEST_F(StatusNoteTest, AnExportsNoteLeavesTheStatusLineAndStaysWholeInTheInformationBlock)
{
    // Names each shorter than a line, all three together longer than one.
    const std::string strStem = "weathered_granite_cliff_face_at_dusk";
    const std::string strWritten = strStem + ".png, " + strStem + "_height.png, " + strStem + "_normal.png";
    ExportRequest request = DefaultExportRequest();
    request.size = 128;
    ASSERT_EQ(S_OK, app.pictureExport.Begin(request, COPY_PACE_AT_ONCE));
    const DWORD dwFinished = g_dwNow;
    app.pictureExport.EndWithWord(S_OK, strWritten.c_str(), "");
    EXPECT_EQ("Exported " + strWritten, std::string(app.statusNote.Text()));

    app.sceneReadout.shown = true;
    FrameAt(dwFinished + NOTE_SHOWN_MS);
    EXPECT_STREQ("", app.statusNote.Text()) << "gone from the status line after 5 s";

    // Every line of the block fits the window; the note's lines, their
    // breaks undone, are the note.
    std::string strBlock = app.sceneReadout.Text();
    size_t start = 0;
    for (size_t end = 0; end != std::string::npos; start = end + 1)
    {
        end = strBlock.find('\n', start);
        const std::string strLine = strBlock.substr(start, end == std::string::npos ? end : end - start);
        SIZE size = {};
        ASSERT_EQ(S_OK, app.overlayFont->MeasureText(strLine.c_str(), &size));
        EXPECT_LE(size.cx, 796) << strLine;
    }
    const size_t noteStart = strBlock.find("\nlast note: ");
    ASSERT_NE(std::string::npos, noteStart) << strBlock;
    std::string strNote = strBlock.substr(noteStart + 1);
    for (char& c : strNote)
    {
        c = c == '\n' ? ' ' : c;
    }
    EXPECT_EQ("last note: Exported " + strWritten, strNote);
}

} // namespace
