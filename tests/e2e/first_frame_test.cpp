// The first frame: the height field in relief from straight above, black
// around it, and the four overlay lines in their places and colours.
#include <gtest/gtest.h>

#include "tests/e2e/scene_fixture.h"

namespace
{

using namespace e2e;

// Topmost row and leftmost column of the pixels in rc that pass the test, or
// -1 when none does.
void FirstPixelPosition(const CScreenImage& image, const RECT& rc, const PixelTest& test, int* pnLeft,
                        int* pnTop)
{
    *pnLeft = -1;
    *pnTop = -1;
    for (int y = rc.top; y < rc.bottom; ++y)
    {
        for (int x = rc.left; x < rc.right; ++x)
        {
            if (test(image.Pixel(x, y)))
            {
                if (*pnTop < 0)
                {
                    *pnTop = y;
                }
                if (*pnLeft < 0 || x < *pnLeft)
                {
                    *pnLeft = x;
                }
            }
        }
    }
}

class FirstFrame : public SceneTest
{
};

TEST_F(FirstFrame, ShowsTheGridInReliefInTheSquareWithBlackAroundIt)
{
    ASSERT_EQ(START_WIDTH, shown.Width());
    ASSERT_EQ(START_HEIGHT, shown.Height());
    RECT rcSquare = GridSquare(START_WIDTH, START_HEIGHT);

    // Stone is the starting look: grey everywhere on the grid.
    RECT rcCentre = PictureCentre(START_WIDTH, START_HEIGHT);
    EXPECT_GE(FractionOfPixels(shown, rcCentre, IsNotBlack), 0.98) << "the height field covers the middle";
    EXPECT_GE(FractionOfPixels(shown, rcCentre, IsGrey), 0.99) << "Stone is grey";

    // In relief points move towards or away from the middle, so the edges of
    // the field are not straight; the wide margins left and right of the
    // square stay black nearly everywhere.
    RECT rcLeftMargin = MakeRect(0, OVERLAY_BOTTOM, rcSquare.left - 40, START_HEIGHT);
    RECT rcRightMargin = MakeRect(rcSquare.right + 40, 0, START_WIDTH, START_HEIGHT);
    EXPECT_GE(FractionOfPixels(shown, rcLeftMargin, IsBlack), 0.9);
    EXPECT_GE(FractionOfPixels(shown, rcRightMargin, IsBlack), 0.9);
}

TEST_F(FirstFrame, DrawsTheFourOverlayLinesInTheirPlacesAndColours)
{
    struct OverlayLine
    {
        const char* name;
        RECT rc;
        bool bYellow; // 0xFFFF00; otherwise 0xFFFFA0
    };
    const OverlayLine lines[] = {
        {"statistics", STATISTICS_LINE, true},
        {"position", POSITION_LINE, true},
        {"wireframe reminder", WIREFRAME_REMINDER, false},
        {"flat land reminder", FLAT_LAND_REMINDER, false},
    };
    for (const OverlayLine& line : lines)
    {
        SCOPED_TRACE(line.name);
        int nYellow = CountPixels(shown, line.rc, IsOverlayYellow);
        int nPale = CountPixels(shown, line.rc, IsOverlayPaleYellow);
        if (line.bYellow)
        {
            EXPECT_GT(nYellow, 50);
            EXPECT_EQ(0, nPale);
        }
        else
        {
            EXPECT_GT(nPale, 50);
            EXPECT_EQ(0, nYellow);
        }
        // The text starts at x = 2 and at the line's own y (glyphs begin a
        // little below the top of their cell).
        int nLeft = -1, nTop = -1;
        FirstPixelPosition(shown, line.rc,
                           line.bYellow ? PixelTest(IsOverlayYellow) : PixelTest(IsOverlayPaleYellow), &nLeft,
                           &nTop);
        EXPECT_GE(nLeft, 2);
        EXPECT_LE(nLeft, 6);
        EXPECT_GE(nTop, line.rc.top);
        EXPECT_LE(nTop, line.rc.top + 6);
    }

    // Nothing of the overlay between the statistics and the position line.
    RECT rcGap = MakeRect(0, 20, 700, 40);
    EXPECT_EQ(0, CountPixels(shown, rcGap, IsOverlayYellow));
    EXPECT_EQ(0, CountPixels(shown, rcGap, IsOverlayPaleYellow));
    // The position line is a long one.
    int nPositionRight = -1;
    for (int x = 0; x < POSITION_LINE.right; ++x)
    {
        for (int y = POSITION_LINE.top; y < POSITION_LINE.bottom; ++y)
        {
            if (IsOverlayYellow(shown.Pixel(x, y)))
            {
                nPositionRight = x;
            }
        }
    }
    EXPECT_GT(nPositionRight, 300) << "\"x 0.000000 y 0.000000 z 0.000000 scale 1.000000\" is drawn in full";
}

TEST_F(FirstFrame, StatisticsLineIsRefreshedWhileTheRestStaysStill)
{
    // The frame rate is rewritten once a second; the picture itself is made
    // once and only redrawn.
    CScreenImage later = program.WaitForChange(shown, STATISTICS_LINE);
    EXPECT_FALSE(SameInRect(shown, later, STATISTICS_LINE)) << "the statistics line keeps changing";
    EXPECT_TRUE(SameInRect(shown, later, BelowStatistics(shown))) << "the scene stays as it is";
    shown = later;
}

} // namespace
