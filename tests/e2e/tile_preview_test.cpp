// The tile preview as the user sees it: P shows the picture repeated 3 x 3
// times, in seamless mode without a visible edge between the tiles, the
// tiles follow a new picture, and P again brings the ordinary view back.
#include <algorithm>
#include <gtest/gtest.h>

#include "tests/e2e/scene_fixture.h"

namespace
{

using namespace e2e;

const int PICTURE_SIZE = 128;
const int REPEATS = 3;

// Where the tiles lie: the largest whole number of pixels a texel for which
// three tiles fit the client area's smaller side, centred.
struct Tiles
{
    int left, top, side;
};

Tiles TilesOf(const CScreenImage& image)
{
    const int nScale = std::max(1, std::min(image.Width(), image.Height()) / (REPEATS * PICTURE_SIZE));
    const int nSide = nScale * PICTURE_SIZE;
    return {(image.Width() - REPEATS * nSide) / 2, (image.Height() - REPEATS * nSide) / 2, nSide};
}

RECT TilesRect(const Tiles& tiles)
{
    return MakeRect(tiles.left, tiles.top, tiles.left + REPEATS * tiles.side,
                    tiles.top + REPEATS * tiles.side);
}

// Pixels of the first tile that differ from the same pixel of another tile.
int DifferencesBetweenTiles(const CScreenImage& image, const Tiles& tiles)
{
    int nDiffering = 0;
    for (int y = 0; y < tiles.side; y += 3)
    {
        for (int x = 0; x < tiles.side; x += 3)
        {
            const DWORD dwFirst = image.Pixel(tiles.left + x, tiles.top + y);
            for (int row = 0; row < REPEATS; ++row)
            {
                for (int column = 0; column < REPEATS; ++column)
                {
                    const int nX = tiles.left + column * tiles.side + x;
                    const int nY = tiles.top + row * tiles.side + y;
                    nDiffering += image.Pixel(nX, nY) != dwFirst ? 1 : 0;
                }
            }
        }
    }
    return nDiffering;
}

class TilePreview : public SceneTest
{
};

TEST_F(TilePreview, SeamlessTilesRepeatThePictureFollowItAndPAgainShowsTheOrdinaryView)
{
    const CScreenImage ordinary = PressAndWaitForChange('T', BelowStatistics(shown));
    const CScreenImage tiled = PressAndWaitForChange('P', BelowStatistics(ordinary));
    ASSERT_FALSE(SameInRect(ordinary, tiled, BelowStatistics(tiled))) << "P shows the tiles";

    const Tiles tiles = TilesOf(tiled);
    ASSERT_GE(tiles.top, OVERLAY_BOTTOM) << "the tiles lie below the overlay in the start window";
    const RECT rcTiles = TilesRect(tiles);
    EXPECT_EQ(0, DifferencesBetweenTiles(tiled, tiles)) << "every tile the same picture";
    EXPECT_GE(FractionOfPixels(tiled, rcTiles, IsNotBlack), 0.99);
    EXPECT_GE(FractionOfPixels(tiled, rcTiles, IsGrey), 0.99) << "Stone's colours, unlit";
    EXPECT_GT(CountDifferences(tiled, ordinary, rcTiles), 0);
    const RECT rcLeft = MakeRect(0, OVERLAY_BOTTOM, rcTiles.left, tiled.Height());
    const RECT rcRight = MakeRect(rcTiles.right, OVERLAY_BOTTOM, tiled.Width(), tiled.Height());
    EXPECT_EQ(1.0, FractionOfPixels(tiled, rcLeft, IsBlack)) << "nothing beside the tiles";
    EXPECT_EQ(1.0, FractionOfPixels(tiled, rcRight, IsBlack)) << "nothing beside the tiles";
    // Not one colour: the noise itself is what repeats.
    int nColours = 0;
    DWORD dwLast = tiled.Pixel(tiles.left, tiles.top);
    for (int x = tiles.left; x < tiles.left + tiles.side; ++x)
    {
        const DWORD dwPixel = tiled.Pixel(x, tiles.top + tiles.side / 2);
        nColours += dwPixel != dwLast ? 1 : 0;
        dwLast = dwPixel;
    }
    EXPECT_GT(nColours, 10);

    // A key that makes new noise works on and the tiles take its picture.
    const CScreenImage scaled = PressAndWaitForChange('D', rcTiles);
    EXPECT_GT(CountDifferences(tiled, scaled, rcTiles), 0) << "D gives the tiles a new picture";
    EXPECT_EQ(0, DifferencesBetweenTiles(scaled, tiles));
    PressAndWaitForSame('C', tiled, rcTiles);

    const CScreenImage back = PressAndWaitForSame('P', ordinary, BelowStatistics(ordinary));
    EXPECT_TRUE(SameInRect(ordinary, back, BelowStatistics(ordinary))) << "P again shows the ordinary view";
}

} // namespace
