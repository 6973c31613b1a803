// Messages that any other program can send to the window: commands the
// program does not know, a size of nothing, a Texture command with a
// notification code in its high word, and two closes in a row. The program
// goes on working, or ends cleanly.
#include <gtest/gtest.h>

#include "tests/e2e/scene_fixture.h"

namespace
{

using namespace e2e;

class ForeignMessages : public SceneTest
{
};

TEST_F(ForeignMessages, UnknownCommandsAndAZeroSizeLeaveTheProgramWorking)
{
    // Ids no menu item, key or control of the program has, some with a
    // notification code; and the ends of the range.
    const WPARAM unknownCommands[] = {0,
                                      1,
                                      2,
                                      40000,
                                      40001,
                                      40007,
                                      40010,
                                      40016,
                                      40099,
                                      0xFFFF,
                                      MAKEWPARAM(40099, 1),
                                      MAKEWPARAM(0xFFFF, 0xFFFF)};
    for (WPARAM wCommand : unknownCommands)
    {
        program.PostToWindow(WM_COMMAND, wCommand, 0);
    }
    program.PostToWindow(WM_SIZE, SIZE_RESTORED, MAKELPARAM(0, 0));
    ASSERT_TRUE(program.Sync()) << "the window still answers";

    // Still drawing, and the keys still make new images. The key is posted
    // after the messages above, so its picture shows that they were handled.
    const RECT rcCentre = PictureCentre(START_WIDTH, START_HEIGHT);
    CScreenImage before = shown;
    CScreenImage after = PressAndWaitForChange('D', rcCentre);
    EXPECT_FALSE(SameInRect(before, after, rcCentre)) << "D still changes the picture";
    EXPECT_EQ(nullptr, program.FindOwnWindow(DIALOG_CLASS, NULL)) << program.DescribeMessageBoxes();
}

TEST_F(ForeignMessages, ATextureCommandWithANotificationCodeChoosesItsLook)
{
    const RECT rcCentre = PictureCentre(START_WIDTH, START_HEIGHT);
    CScreenImage before = shown;
    program.PostToWindow(WM_COMMAND, MAKEWPARAM(COMMAND_WOOD, 1), 0);
    program.Sync();
    shown = program.WaitForChange(before, rcCentre);
    EXPECT_GE(FractionOfPixels(shown, rcCentre, IsWoodColour), 0.98) << "the look is Wood";
}

TEST(ForeignCloses, TwoClosesInARowEndTheProgramOnceWithCodeZero)
{
    CProgramUnderTest program;
    ASSERT_TRUE(program.StartAndWaitForFirstFrame());
    program.PostToWindow(WM_CLOSE);
    program.PostToWindow(WM_CLOSE);
    DWORD dwExitCode = 0xDEAD;
    ASSERT_TRUE(program.WaitForExit(EXIT_TIMEOUT_MS, &dwExitCode)) << "the program did not end";
    EXPECT_EQ(0u, dwExitCode) << program.DescribeMessageBoxes();
}

} // namespace
