// Settings kept and brought back in the real program: several settings
// changed, Copy, Reset settings, Ctrl+V with Copy's line still on the
// clipboard, and the picture is the one from before the reset, bit for bit
// in the copied bitmap. And the information block (key I) appearing over the
// scene and going again.
#include <windows.h>

#include <gtest/gtest.h>
#include <string>

#include "tests/e2e/scene_fixture.h"
#include "tests/support/clipboard_contents.h"

namespace
{

using namespace e2e;

const UINT COMMAND_PASTE_SETTINGS = 40036;
const UINT COMMAND_RESET_SETTINGS = 40037;

// Below the overlay's lines and the message line under them.
RECT BelowMessage(const CScreenImage& image)
{
    return MakeRect(0, OVERLAY_BOTTOM + 20, image.Width(), image.Height());
}

// Where the block's text and strip go, left of most of the grid.
const RECT READOUT_TEXT = {0, 120, 520, 210};
const RECT READOUT_STRIP = {0, 210, 270, 270};

bool IsGreenBar(DWORD dwColour)
{
    return Green(dwColour) >= 180 && Red(dwColour) < 100 && Blue(dwColour) < 100;
}

class SettingsRoundTrip : public SceneTest
{
protected:
    // Posts a command, lets the program handle it and returns the new
    // settled picture.
    CScreenImage AfterCommand(UINT uCommand)
    {
        CScreenImage before = shown;
        program.PostCommand(uCommand);
        program.Sync();
        shown = program.WaitForChange(before, BelowMessage(before));
        return shown;
    }

    ClipboardContents Copy()
    {
        const DWORD dwSequence = GetClipboardSequenceNumber();
        program.PostCommand(COMMAND_COPY);
        program.Sync();
        return WaitForClipboardBitmap(dwSequence, PICTURE_TIMEOUT_MS);
    }
};

TEST_F(SettingsRoundTrip, CopyResetAndPasteBringBackTheSamePictureBitForBit)
{
    // Several settings at once. The program may draw a frame between two of
    // the keys while they are still being posted; a frame drawn after the
    // last of them shows all of them.
    CommandAndWaitForChange(COMMAND_MARBLE, BelowStatistics(shown));
    for (UINT vk :
         {static_cast<UINT>('D'), static_cast<UINT>('D'), static_cast<UINT>('Y'), static_cast<UINT>(VK_RIGHT),
          static_cast<UINT>('A'), static_cast<UINT>('3'), static_cast<UINT>('T')})
    {
        program.PostKey(vk);
    }
    shown = WaitForALaterFrame(program);
    const CScreenImage changed = program.WaitForStable(BelowStatistics(shown));
    shown = changed;

    const ClipboardContents first = Copy();
    ASSERT_TRUE(first.bHasBitmap);
    EXPECT_EQ("tessaly look=marble scale=0.5625 lacunarity=1.55 x=-0.03125 y=0 z=0.03125 octaves=1245678 "
              "seamless=on",
              first.text);

    const CScreenImage reset = AfterCommand(COMMAND_RESET_SETTINGS);
    EXPECT_FALSE(SameInRect(changed, reset, BelowMessage(changed))) << "the reset shows another picture";

    // Copy's line is still on the clipboard.
    ASSERT_TRUE(program.PressChord(VK_CONTROL, 'V'));
    program.Sync();
    shown = program.WaitForSame(changed, BelowMessage(changed));
    EXPECT_TRUE(SameInRect(changed, shown, BelowMessage(changed))) << "the picture from before the reset";

    const ClipboardContents second = Copy();
    ASSERT_TRUE(second.bHasBitmap);
    EXPECT_EQ(first.text, second.text);
    EXPECT_TRUE(first.bitmap == second.bitmap) << "the same bitmap, byte for byte";

    // The menu item pastes too.
    AfterCommand(COMMAND_RESET_SETTINGS);
    const CScreenImage atStart = shown;
    program.PostCommand(COMMAND_PASTE_SETTINGS);
    program.Sync();
    shown = program.WaitForSame(changed, BelowMessage(changed));
    EXPECT_TRUE(SameInRect(changed, shown, BelowMessage(changed)));
    EXPECT_FALSE(SameInRect(atStart, shown, BelowMessage(changed)));
}

TEST_F(SettingsRoundTrip, KeyIShowsTheInformationBlockOverTheSceneAndHidesItAgain)
{
    const CScreenImage hidden = shown;
    EXPECT_EQ(0, CountPixels(hidden, READOUT_TEXT, IsOverlayYellow)) << "no block at the start";

    const CScreenImage block = PressAndWaitForChange('I', READOUT_TEXT);
    SaveOnFailure(block);
    EXPECT_GT(CountPixels(block, READOUT_TEXT, IsOverlayYellow), 1000) << "five lines of yellow text";
    EXPECT_GT(CountPixels(block, READOUT_STRIP, IsGreenBar), 100) << "the histogram's bars";
    EXPECT_TRUE(SameInRect(hidden, block, MakeRect(0, STATISTICS_LINE.bottom, block.Width(), OVERLAY_BOTTOM)))
        << "the overlay's four lines stay as they were";

    PressAndWaitForSame('I', hidden, BelowStatistics(hidden));
    EXPECT_TRUE(SameInRect(hidden, shown, BelowStatistics(hidden))) << "the block is gone";
}

} // namespace
