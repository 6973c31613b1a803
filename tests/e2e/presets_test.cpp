// The user's presets in the real program, under an APPDATA of the test's own
// holding a presets.txt: a preset of the file chosen from the Presets menu,
// and Copy (Ctrl+C) puts exactly its settings line on the clipboard; a line
// added to the file by hand is there once the Texture menu has opened again.
#include <windows.h>

#include <gtest/gtest.h>
#include <stdio.h>
#include <string>

#include "tests/e2e/scene_fixture.h"
#include "tests/support/clipboard_contents.h"
#include "tests/support/temporary_folder.h"

namespace
{

using namespace e2e;

// The first user preset's command, after the seven built-in ones, and the
// next.
const UINT COMMAND_FIRST_USER_PRESET = 40107;
const UINT COMMAND_SECOND_USER_PRESET = 40108;
const DWORD MENU_TIMEOUT_MS = 15000;

const char SOFT_CLOUDS[] =
    "tessaly look=clouds scale=2.5 lacunarity=1.5 x=0 y=0 z=0 octaves=1234 seamless=off";
const char RINGS[] =
    "tessaly look=wood scale=0.3 lacunarity=1.75 x=0.5 y=0 z=-1 octaves=12345678 seamless=on";

class Presets : public SceneTest
{
protected:
    void SetUp() override
    {
        strPresets = appData.Path("Tessaly\\presets.txt");
        ASSERT_TRUE(CreateDirectoryA(appData.Path("Tessaly").c_str(), NULL));
        ASSERT_TRUE(WriteWholeFile(strPresets,
                                   std::string("# for the test\r\nSoft clouds: ") + SOFT_CLOUDS + "\r\n"));
        program.SetEnvironment({"APPDATA=" + appData.Path()});
        SceneTest::SetUp();
    }

    // Ctrl+C on the keyboard, and the clipboard's settings line once the
    // new bitmap is there.
    std::string CopiedLine()
    {
        const DWORD dwSequence = GetClipboardSequenceNumber();
        EXPECT_TRUE(program.PressChord(VK_CONTROL, 'C'));
        const ClipboardContents copied = WaitForClipboardBitmap(dwSequence, PICTURE_TIMEOUT_MS);
        EXPECT_TRUE(copied.bHasBitmap);
        return copied.text;
    }

    CTemporaryFolder appData{"e2e_presets"};
    std::string strPresets;
};

TEST_F(Presets, AUserPresetFromTheMenuIsExactlyItsSettingsLineAndAHandEditShowsWhenTheMenuOpens)
{
    CommandAndWaitForChange(COMMAND_FIRST_USER_PRESET, BelowStatistics(shown));
    EXPECT_EQ(CopiedLine(), SOFT_CLOUDS) << "the program read the preset from the test's APPDATA";

    // A line added by hand while the program runs.
    ASSERT_TRUE(WriteWholeFile(strPresets, std::string("# for the test\r\nSoft clouds: ") + SOFT_CLOUDS +
                                               "\r\nRings: " + RINGS + "\r\n"));
    // Alt, then Right to Texture and Down into it: the platform tells the
    // program the Texture menu is opening, then shows it.
    ASSERT_TRUE(program.TypeOnTheKeyboard(0, VK_MENU));
    ASSERT_TRUE(program.WaitForMenuMode(true, MENU_TIMEOUT_MS));
    ASSERT_TRUE(program.TypeOnTheKeyboard(0, VK_RIGHT));
    ASSERT_TRUE(program.TypeOnTheKeyboard(0, VK_DOWN));
    const DWORD dwStart = GetTickCount();
    while (program.FindOwnWindow(POPUP_MENU_CLASS, NULL) == NULL &&
           GetTickCount() - dwStart < MENU_TIMEOUT_MS)
    {
        Sleep(20);
    }
    ASSERT_NE(program.FindOwnWindow(POPUP_MENU_CLASS, NULL), nullptr) << "the Texture menu opened";
    // Esc closes the popup, and a second Esc leaves the menu bar.
    ASSERT_TRUE(program.TypeOnTheKeyboard(0, VK_ESCAPE));
    const DWORD dwClosing = GetTickCount();
    while (program.FindOwnWindow(POPUP_MENU_CLASS, NULL) != NULL &&
           GetTickCount() - dwClosing < MENU_TIMEOUT_MS)
    {
        Sleep(20);
    }
    ASSERT_EQ(program.FindOwnWindow(POPUP_MENU_CLASS, NULL), nullptr) << "the Texture menu closed";
    if (program.InMenuMode())
    {
        ASSERT_TRUE(program.TypeOnTheKeyboard(0, VK_ESCAPE));
    }
    ASSERT_TRUE(program.WaitForMenuMode(false, MENU_TIMEOUT_MS));

    CommandAndWaitForChange(COMMAND_SECOND_USER_PRESET, BelowStatistics(shown));
    EXPECT_EQ(CopiedLine(), RINGS);
}

} // namespace
