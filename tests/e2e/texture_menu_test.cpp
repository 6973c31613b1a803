// The Texture menu's four looks, chosen through their commands as the menu
// sends them. (The check marks cannot be read from outside the program under
// Wine, which does not give other processes its menus.)
#include <gtest/gtest.h>

#include "tests/e2e/scene_fixture.h"

namespace
{

using namespace e2e;

class TextureMenu : public SceneTest
{
};

double MeanBrightness(const CScreenImage& image, const RECT& rc)
{
    double fRed = 0.0, fGreen = 0.0, fBlue = 0.0;
    MeanColour(image, rc, &fRed, &fGreen, &fBlue);
    return (fRed + fGreen + fBlue) / 3.0;
}

TEST_F(TextureMenu, EachLookHasItsColoursAndStoneBringsBackTheFirstPicture)
{
    RECT rcCentre = PictureCentre(START_WIDTH, START_HEIGHT);
    CScreenImage stone = shown;
    ASSERT_GE(FractionOfPixels(stone, rcCentre, IsGrey), 0.99) << "Stone is the starting look";
    double fStoneBrightness = MeanBrightness(stone, rcCentre);

    {
        SCOPED_TRACE("Clouds");
        CScreenImage clouds = CommandAndWaitForChange(COMMAND_CLOUDS, rcCentre);
        ASSERT_FALSE(SameInRect(stone, clouds, rcCentre));
        EXPECT_GE(FractionOfPixels(clouds, rcCentre, IsGrey), 0.99) << "grey by the noise's magnitude";
        // Stone is mid grey where the noise is 0, Clouds black there.
        EXPECT_LT(MeanBrightness(clouds, rcCentre), fStoneBrightness);
    }
    {
        SCOPED_TRACE("Marble");
        CScreenImage marble = CommandAndWaitForChange(COMMAND_MARBLE, rcCentre);
        EXPECT_GE(FractionOfPixels(marble, rcCentre, IsMarbleColour), 0.98)
            << "teal: green equals blue, less red";
    }
    {
        SCOPED_TRACE("Wood");
        CScreenImage wood = CommandAndWaitForChange(COMMAND_WOOD, rcCentre);
        EXPECT_GE(FractionOfPixels(wood, rcCentre, IsWoodColour), 0.98)
            << "brown: no blue, more red than green";
    }
    {
        SCOPED_TRACE("Stone again");
        program.PostCommand(COMMAND_STONE);
        shown = program.WaitForSame(stone, BelowStatistics(stone));
        EXPECT_TRUE(SameInRect(stone, shown, BelowStatistics(stone)));
    }
}

TEST_F(TextureMenu, ChoosingALookResetsTheScaleTheCheckedOneIncluded)
{
    CScreenImage stone = shown;
    RECT rcCentre = PictureCentre(START_WIDTH, START_HEIGHT);
    PressAndWaitForChange('D', rcCentre);
    PressAndWaitForChange('D', rcCentre);
    ASSERT_FALSE(SameInRect(stone, shown, rcCentre)) << "two steps up of the scale change the picture";

    // Stone is the checked item: choosing it again sets the scale back to 1.
    program.PostCommand(COMMAND_STONE);
    shown = program.WaitForSame(stone, BelowStatistics(stone));
    EXPECT_TRUE(SameInRect(stone, shown, BelowStatistics(stone)));

    // Marble at its own scale 0.5: one step up shows 0.531250, and choosing
    // Marble again returns to 0.5.
    CScreenImage marble = CommandAndWaitForChange(COMMAND_MARBLE, rcCentre);
    CScreenImage marbleUp = PressAndWaitForChange('D', rcCentre);
    EXPECT_FALSE(SameInRect(marble, marbleUp, POSITION_LINE)) << "the scale in the position line changes";
    program.PostCommand(COMMAND_MARBLE);
    shown = program.WaitForSame(marble, BelowStatistics(marble));
    EXPECT_TRUE(SameInRect(marble, shown, BelowStatistics(marble)));
}

} // namespace
