// Go/stop and single step, the ways to end the program, and the right mouse
// button, which opens nothing in this program.
#include <gtest/gtest.h>

#include "tests/e2e/scene_fixture.h"

namespace
{

using namespace e2e;

class RunControl : public SceneTest
{
};

TEST_F(RunControl, EnterStopsTheSceneAndRestartsItWhileSpaceSingleSteps)
{
    CScreenImage start = shown;
    RECT rcCentre = PictureCentre(START_WIDTH, START_HEIGHT);

    // Stopped, a key that needs a new image changes nothing yet.
    program.PostKey(VK_RETURN);
    program.PostKey('9');
    CScreenImage stopped = SettledPicture();
    EXPECT_TRUE(SameInRect(start, stopped, MakeRect(0, OVERLAY_BOTTOM, START_WIDTH, START_HEIGHT)))
        << "while stopped the noise is not made again";

    // Frames go on: the statistics line is still refreshed, and the fill
    // mode, being device state, shows at once.
    CScreenImage later = program.WaitForChange(stopped, STATISTICS_LINE);
    EXPECT_FALSE(SameInRect(stopped, later, STATISTICS_LINE)) << "frames keep running while stopped";
    CScreenImage wireframe = PressAndWaitForChange('W', rcCentre);
    EXPECT_GT(FractionOfPixels(wireframe, rcCentre, IsBlack), 0.15) << "W shows while stopped";
    PressAndWaitForSame('S', stopped, MakeRect(0, OVERLAY_BOTTOM, START_WIDTH, START_HEIGHT));

    // One step makes the pending image.
    CScreenImage stepped = PressAndWaitForChange(VK_SPACE, rcCentre);
    ASSERT_FALSE(SameInRect(start, stepped, rcCentre)) << "Space advances the scene once";

    // Still stopped after the step.
    program.PostKey('9');
    CScreenImage afterStep = SettledPicture();
    EXPECT_TRUE(SameInRect(stepped, afterStep, rcCentre)) << "the step leaves the scene stopped";

    // Enter starts it again and the pending change shows.
    program.PostKey(VK_RETURN);
    shown = program.WaitForSame(start, BelowStatistics(start));
    EXPECT_TRUE(SameInRect(start, shown, BelowStatistics(start)))
        << "running again, octave 9 off as at start";
}

TEST_F(RunControl, SpaceStopsARunningSceneAndEachFurtherSpaceStepsIt)
{
    CScreenImage start = shown;
    RECT rcCentre = PictureCentre(START_WIDTH, START_HEIGHT);
    // The step itself runs at once; the key comes after it.
    program.PostKey(VK_SPACE);
    SettledPicture();
    program.PostKey('9');
    CScreenImage stopped = SettledPicture();
    EXPECT_TRUE(SameInRect(start, stopped, rcCentre)) << "Space stopped the running scene";

    CScreenImage stepped = PressAndWaitForChange(VK_SPACE, rcCentre);
    EXPECT_FALSE(SameInRect(start, stepped, rcCentre)) << "the next Space makes the pending image";

    program.PostKey(VK_RETURN);
    PressAndWaitForSame('9', start, BelowStatistics(start));
    EXPECT_TRUE(SameInRect(start, shown, BelowStatistics(start))) << "running again, keys show at once";
}

TEST_F(RunControl, RightClickOpensNoMenu)
{
    ASSERT_TRUE(program.RightClick(START_WIDTH / 2, START_HEIGHT / 2));
    CScreenImage after = SettledPicture();
    EXPECT_EQ(nullptr, program.FindOwnWindow(POPUP_MENU_CLASS, NULL)) << "no popup menu is shown";
    // A menu being tracked would hold the loop in the platform's menu loop;
    // frames still run.
    CScreenImage later = program.WaitForChange(after, STATISTICS_LINE);
    EXPECT_FALSE(SameInRect(after, later, STATISTICS_LINE)) << "frames keep running";
}

// Ending the program: each way goes through the window's close and the full
// shutdown, and the process ends with code 0.
struct EndingWay
{
    const char* name;
    bool bChord; // Alt+key as real input; otherwise a posted key
    UINT vk;
};

class EndingTheProgram : public testing::TestWithParam<EndingWay>
{
};

TEST_P(EndingTheProgram, EndsWithExitCodeZero)
{
    CProgramUnderTest program;
    ASSERT_TRUE(program.Start());
    // Let the program reach its loop with the device up before it is asked
    // to end.
    ASSERT_TRUE(program.Sync());
    if (GetParam().bChord)
    {
        ASSERT_TRUE(program.PressChord(VK_MENU, GetParam().vk));
    }
    else
    {
        program.PostKey(GetParam().vk);
    }
    DWORD dwExitCode = 0xDEAD;
    ASSERT_TRUE(program.WaitForExit(EXIT_TIMEOUT_MS, &dwExitCode)) << "the program did not end";
    EXPECT_EQ(0u, dwExitCode);
}

const EndingWay ENDING_WAYS[] = {
    {"Escape", false, VK_ESCAPE},
    {"AltX", true, 'X'},
};

INSTANTIATE_TEST_SUITE_P(Keys, EndingTheProgram, testing::ValuesIn(ENDING_WAYS),
                         [](const testing::TestParamInfo<EndingWay>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
