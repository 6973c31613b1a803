// The scene's keys, pressed as the user presses them: each one changes what is
// shown the way it should, and its counterpart brings the picture back.
#include <gtest/gtest.h>

#include "tests/e2e/scene_fixture.h"

namespace
{

using namespace e2e;

class SceneKeys : public SceneTest
{
};

TEST_F(SceneKeys, FlatLandShowsTheLookOnThePlainSquareAndReliefBringsTheHeightsBack)
{
    CScreenImage relief = shown;
    CScreenImage flat = PressAndWaitForChange('F', BelowStatistics(shown));
    ASSERT_FALSE(SameInRect(relief, flat, BelowStatistics(flat))) << "F shows flat land";

    // All heights 0: the grid is exactly the square, black around it.
    RECT rcSquare = GridSquare(START_WIDTH, START_HEIGHT);
    EXPECT_GE(FractionOfPixels(flat, GridInterior(START_WIDTH, START_HEIGHT), IsNotBlack), 0.99);
    EXPECT_GE(FractionOfPixels(flat, GridInterior(START_WIDTH, START_HEIGHT), IsGrey), 0.99) << "still Stone";
    RECT rcLeft = MakeRect(0, OVERLAY_BOTTOM, rcSquare.left - 3, START_HEIGHT);
    RECT rcRight = MakeRect(rcSquare.right + 3, 0, START_WIDTH, START_HEIGHT);
    RECT rcTop = MakeRect(450, 0, rcSquare.right - 6, rcSquare.top - 2);
    EXPECT_EQ(1.0, FractionOfPixels(flat, rcLeft, IsBlack)) << "black left of x = " << rcSquare.left;
    EXPECT_EQ(1.0, FractionOfPixels(flat, rcRight, IsBlack)) << "black right of x = " << rcSquare.right;
    EXPECT_EQ(1.0, FractionOfPixels(flat, rcTop, IsBlack)) << "black above y = " << rcSquare.top;
    RECT rcTopRows = MakeRect(450, rcSquare.top + 2, rcSquare.right - 6, rcSquare.top + 6);
    EXPECT_EQ(1.0, FractionOfPixels(flat, rcTopRows, IsNotBlack))
        << "the grid starts at y = " << rcSquare.top;
    RECT rcBottomRow = MakeRect(rcSquare.left + 6, START_HEIGHT - 1, rcSquare.right - 6, START_HEIGHT);
    EXPECT_EQ(1.0, FractionOfPixels(flat, rcBottomRow, IsNotBlack)) << "the grid reaches the bottom edge";

    // Only the heights differ: the same noise again, so the same picture.
    CScreenImage back = PressAndWaitForSame('R', relief, BelowStatistics(relief));
    EXPECT_TRUE(SameInRect(relief, back, BelowStatistics(relief))) << "R shows the relief of the first frame";
}

TEST_F(SceneKeys, WireframeShowsBlackBetweenTheLinesAndSolidFillsThemAgain)
{
    CScreenImage solid = shown;
    RECT rcCentre = PictureCentre(START_WIDTH, START_HEIGHT);
    ASSERT_LT(FractionOfPixels(solid, rcCentre, IsBlack), 0.02);

    CScreenImage wireframe = PressAndWaitForChange('W', rcCentre);
    EXPECT_GT(FractionOfPixels(wireframe, rcCentre, IsBlack), 0.15) << "black between the lines";
    EXPECT_GT(FractionOfPixels(wireframe, rcCentre, IsNotBlack), 0.15) << "the lines themselves";

    CScreenImage back = PressAndWaitForSame('S', solid, BelowStatistics(solid));
    EXPECT_TRUE(SameInRect(solid, back, BelowStatistics(solid))) << "S fills the triangles again";
}

TEST_F(SceneKeys, BlendingAddsTheFoldsOfTheReliefAndOffRestoresThePicture)
{
    // The noise texture's alpha is the blended octave weights, which saturate
    // at full opacity. Blended onto the black clear colour the look stays as
    // it is, except where a fold of the relief is drawn over a part drawn
    // before it: there the colours add up (the starting relief has such
    // folds).
    CScreenImage unblended = shown;
    RECT rcScene = MakeRect(0, OVERLAY_BOTTOM, START_WIDTH, START_HEIGHT);
    CScreenImage blended = PressAndWaitForChange('N', rcScene);
    int nChanged = CountDifferences(unblended, blended, rcScene);
    ASSERT_GT(nChanged, 0) << "N shows the folds brighter";
    EXPECT_LE(nChanged, START_WIDTH * START_HEIGHT / 10) << "elsewhere the picture stays as it was";
    int nDarker = 0;
    for (int y = rcScene.top; y < rcScene.bottom; ++y)
    {
        for (int x = rcScene.left; x < rcScene.right; ++x)
        {
            DWORD dwBefore = unblended.Pixel(x, y), dwAfter = blended.Pixel(x, y);
            if (Red(dwAfter) < Red(dwBefore) || Green(dwAfter) < Green(dwBefore) ||
                Blue(dwAfter) < Blue(dwBefore))
            {
                ++nDarker;
            }
        }
    }
    EXPECT_EQ(0, nDarker) << "adding colours never darkens a pixel";
    EXPECT_GE(FractionOfPixels(blended, rcScene, IsGrey), 0.99) << "still Stone";

    CScreenImage back = PressAndWaitForSame('M', unblended, BelowStatistics(unblended));
    EXPECT_TRUE(SameInRect(unblended, back, BelowStatistics(unblended)));
}

TEST_F(SceneKeys, VertexPipelineKeyLightsTheFieldByTheCursorAndNeverLosesIt)
{
    // V draws through the fixed-function pipeline, lit by the scene's point
    // light, which follows the cursor; a second V returns to the vertex
    // program, which the lights do not touch.
    const POINT ptRest = {512, 384};
    ASSERT_TRUE(PlaceCursor(ptRest));
    shown = SettledPicture();
    CScreenImage start = shown;
    RECT rcCentre = PictureCentre(START_WIDTH, START_HEIGHT);

    CScreenImage lit = PressAndWaitForChange('V', rcCentre);
    ASSERT_FALSE(SameInRect(start, lit, rcCentre)) << "the lights and normals show";
    EXPECT_GE(FractionOfPixels(lit, rcCentre, IsNotBlack), 0.98) << "the height field stays in view";

    const POINT ptAway = {ptRest.x - 400, ptRest.y - 300};
    ASSERT_TRUE(PlaceCursor(ptAway));
    CScreenImage moved = program.WaitForChange(lit, rcCentre);
    EXPECT_FALSE(SameInRect(lit, moved, rcCentre)) << "the light follows the cursor";
    // Faces turned away from the light go dark; the field stays in view.
    EXPECT_GE(FractionOfPixels(moved, rcCentre, IsNotBlack), 0.5);
    ASSERT_TRUE(PlaceCursor(ptRest));
    shown = program.WaitForSame(lit, BelowStatistics(lit));
    EXPECT_TRUE(SameInRect(lit, shown, BelowStatistics(lit))) << "the cursor back, the light back";

    CScreenImage back = PressAndWaitForSame('V', start, BelowStatistics(start));
    EXPECT_TRUE(SameInRect(start, back, BelowStatistics(start))) << "the vertex program's picture again";
    ASSERT_TRUE(PlaceCursor(ptAway));
    CScreenImage unlit = SettledPicture();
    EXPECT_TRUE(SameInRect(start, unlit, BelowStatistics(start))) << "the vertex program ignores the light";
}

// A key that changes the noise, and the key that undoes it exactly: the steps
// of 0.03125 and 0.05 cancel in single precision from the starting values.
struct NoiseKeyPair
{
    const char* name;
    UINT vk;
    UINT vkUndo;
};

const NoiseKeyPair NOISE_KEYS[] = {
    {"octave 1", '1', '1'},        {"octave 2", '2', '2'},      {"octave 3", '3', '3'},
    {"octave 4", '4', '4'},        {"octave 5", '5', '5'},      {"octave 6", '6', '6'},
    {"octave 7", '7', '7'},        {"octave 8", '8', '8'},      {"octave 9 (off at start)", '9', '9'},
    {"scale up", 'D', 'C'},        {"scale down", 'C', 'D'},    {"z up", 'A', 'Z'},
    {"z down", 'Z', 'A'},          {"lacunarity up", 'Y', 'H'}, {"lacunarity down", 'H', 'Y'},
    {"y up", VK_UP, VK_DOWN},      {"y down", VK_DOWN, VK_UP},  {"x up", VK_LEFT, VK_RIGHT},
    {"x down", VK_RIGHT, VK_LEFT},
};

TEST_F(SceneKeys, EveryNoiseKeyChangesTheHeightFieldAndItsCounterpartRestoresIt)
{
    CScreenImage start = shown;
    RECT rcCentre = PictureCentre(START_WIDTH, START_HEIGHT);
    for (const NoiseKeyPair& keys : NOISE_KEYS)
    {
        SCOPED_TRACE(keys.name);
        CScreenImage changed = PressAndWaitForChange(keys.vk, rcCentre);
        ASSERT_FALSE(SameInRect(start, changed, rcCentre)) << "the key changes the picture below the overlay";
        EXPECT_GE(FractionOfPixels(changed, rcCentre, IsGrey), 0.99) << "the look stays Stone";
        CScreenImage back = PressAndWaitForSame(keys.vkUndo, start, BelowStatistics(start));
        ASSERT_TRUE(SameInRect(start, back, BelowStatistics(start)))
            << "the counterpart restores the picture";
    }
}

TEST_F(SceneKeys, PositionLineFollowsTheOffsetAndScaleKeys)
{
    // At scale 0 every point is evaluated at the lattice origin: the noise is
    // 0 everywhere and Stone shows a uniform grey of 128, whatever the
    // offset. Behind the text there is then nothing that the offset keys
    // change, so every change in the line is a change of its text.
    for (int i = 0; i < 32; ++i)
    {
        program.PostKey('C');
    }
    RECT rcInterior = GridInterior(START_WIDTH, START_HEIGHT);
    shown = program.WaitForPicture([&](const CScreenImage& image) {
        return CountPixels(image, rcInterior, [](DWORD c) { return c == 0x808080; }) ==
               (rcInterior.right - rcInterior.left) * (rcInterior.bottom - rcInterior.top);
    });
    ASSERT_EQ(1.0, FractionOfPixels(shown, rcInterior, [](DWORD c) { return c == 0x808080; }))
        << "scale 0 shows a uniform grey of 128";
    CScreenImage atZero = shown;

    // "x 0.000000 y 0.000000 z 0.000000 scale 0.000000": a step of 0.03125
    // up rewrites digits of one number ("0.031250") and moves nothing else,
    // as all digits are equally wide; the numbers stand in this order from
    // the left.
    struct Field
    {
        const char* name;
        UINT vkUp;
        UINT vkDown;
    };
    const Field fields[] = {
        {"x", VK_LEFT, VK_RIGHT}, {"y", VK_UP, VK_DOWN}, {"z", 'A', 'Z'}, {"scale", 'D', 'C'}};
    int nPreviousLast = -1;
    for (const Field& field : fields)
    {
        SCOPED_TRACE(field.name);
        CScreenImage stepped = PressAndWaitForChange(field.vkUp, POSITION_LINE);
        int nFirst = -1, nLast = -1;
        TextChangeColumns(atZero, stepped, POSITION_LINE, &nFirst, &nLast);
        ASSERT_GE(nFirst, 0) << "the position line's text changes";
        EXPECT_GT(nFirst, nPreviousLast) << "each number stands right of the previous one";
        EXPECT_LT(nLast - nFirst, 60) << "only digits of one number change";
        nPreviousLast = nLast;
        if (field.vkUp != 'D')
        {
            EXPECT_TRUE(SameInRect(atZero, stepped, MakeRect(0, OVERLAY_BOTTOM, START_WIDTH, START_HEIGHT)))
                << "at scale 0 the offset keys leave the grey scene as it is";
        }

        CScreenImage back = PressAndWaitForSame(field.vkDown, atZero, BelowStatistics(atZero));
        ASSERT_TRUE(SameInRect(atZero, back, BelowStatistics(atZero))) << "the counterpart restores the line";
    }

    // A step down makes a number negative; its minus sign moves the rest of
    // the line to the right.
    for (const Field& field : fields)
    {
        SCOPED_TRACE(field.name);
        CScreenImage stepped = PressAndWaitForChange(field.vkDown, POSITION_LINE);
        ASSERT_FALSE(SameInRect(atZero, stepped, POSITION_LINE));
        CScreenImage back = PressAndWaitForSame(field.vkUp, atZero, BelowStatistics(atZero));
        ASSERT_TRUE(SameInRect(atZero, back, BelowStatistics(atZero)));
    }
}

} // namespace
