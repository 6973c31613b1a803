// Each look's shaped value, which an export's height map holds, against the
// look's own formula worked out here at a few texels, and against the colour
// the look gives the same 8-bit texel.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "picture/banded_trig.h"
#include "picture/texture_looks.h"

namespace
{

const TextureLook& LookNamed(const char* strName)
{
    for (int look = 0; look < TEXTURE_LOOK_COUNT; look++)
    {
        if (strcmp(TEXTURE_LOOKS[look].name, strName) == 0)
        {
            return TEXTURE_LOOKS[look];
        }
    }
    ADD_FAILURE() << "no look " << strName;
    return TEXTURE_LOOKS[0];
}

struct ShapeCase
{
    const char* look;
    double blue; // the parts at full precision, in levels
    double green;
    int blueLevel; // the 8-bit texel's
    int greenLevel;
    double columnTerms[2];
    double expected;
};

// The expected values written out from each look's formula: Stone's
// brightness (b - g) / 255 + 1 times 128, Clouds' |b - g|, Marble's veins
// (the calm cosine where the 8-bit texel's |b - g| is 10 or less, else the
// sine of w / 4 with w = b & g of the levels), Wood's rings.
const ShapeCase SHAPE_CASES[] = {
    {"stone", 0.0, 0.0, 0, 0, {0.0, 0.0}, 128.0},
    {"stone", 255.0, 0.0, 255, 0, {0.0, 0.0}, 256.0},
    {"stone", 12.25, 140.5, 12, 140, {0.0, 0.0}, (-128.25 / 255.0 + 1.0) * 128.0},
    {"clouds", 40.5, 40.5, 40, 40, {0.0, 0.0}, 0.0},
    {"clouds", 12.25, 140.5, 12, 140, {0.0, 0.0}, 128.25},
    {"marble", 20.5, 15.0, 20, 15, {0.75, 2.0}, cos(0.75 + 5.5 * 6.283 / 24.0) * 127.0 + 128.0},
    {"marble",
     200.25,
     100.0,
     200,
     100,
     {0.75, 2.0},
     sin((200 & 100) / 4.0 + 2.0 + 8.0 * 100.25 / 255.0) * 127.0 + 128.0},
    {"wood",
     30.5,
     60.25,
     30,
     60,
     {1.5, 0.0},
     sin(1.5 + (30.5 / 255.0 + 60.25 / 255.0 + (30 | 60) * 0.013) * 19.0) * 127.0 + 128.0},
};

TEST(LookHeightsTest, EachLooksShapeFollowsItsFormula)
{
    for (const ShapeCase& shapeCase : SHAPE_CASES)
    {
        SCOPED_TRACE(shapeCase.look);
        const TextureLook& look = LookNamed(shapeCase.look);
        const LookTexel texel = {shapeCase.blue, shapeCase.green, shapeCase.blueLevel, shapeCase.greenLevel};
        LookColumn column = {};
        column.terms[0] = shapeCase.columnTerms[0];
        column.terms[1] = shapeCase.columnTerms[1];
        const double value = look.shape(texel, column);
        EXPECT_NEAR(shapeCase.expected, value, 1e-9);
        EXPECT_GE(value, look.lowestShape);
        EXPECT_LE(value, look.highestShape);
    }
}

// On an 8-bit texel the shape cut to whole levels is the value the look
// colours by: the colour of the truncated shape is the texel's colour.
TEST(LookHeightsTest, TheShapeOfAnEightBitTexelGivesItsColour)
{
    for (int look = 0; look < TEXTURE_LOOK_COUNT; look++)
    {
        const TextureLook& drawn = TEXTURE_LOOKS[look];
        SCOPED_TRACE(drawn.name);
        int nDiffering = 0;
        for (int b = 0; b < 256; b += 7)
        {
            for (int g = 0; g < 256; g += 5)
            {
                const LookColumn column = MakeLookColumn(drawn, b + g, 256, drawn.startScale, false);
                D3DCOLOR colour = 0;
                int diffuse = 0;
                drawn.colour(b, g, column, &colour, &diffuse);
                const double value = drawn.shape(LookTexelOfLevels(b, g), column);
                // Wood's rings are cut towards 128, the others towards 0.
                const bool bWood = strcmp(drawn.name, "wood") == 0;
                const int level = bWood ? static_cast<int>(value - 128.0) + 128 : static_cast<int>(value);
                D3DCOLOR fromShape = 0;
                int shapeDiffuse = 0;
                if (strcmp(drawn.name, "marble") == 0)
                {
                    MarbleColour(level, &fromShape, &shapeDiffuse);
                }
                else if (bWood)
                {
                    WoodColour(level, &fromShape, &shapeDiffuse);
                }
                else
                {
                    // Stone and Clouds are greys of their value.
                    fromShape = 0xFF000000 + static_cast<DWORD>(level) * 0x00010101;
                }
                nDiffering += fromShape != colour ? 1 : 0;
            }
        }
        EXPECT_EQ(0, nDiffering);
    }
}

TEST(LookHeightsTest, TheHeightSpansTheLooksRange)
{
    const LookColumn column = {};
    const TextureLook& stone = LookNamed("stone");
    EXPECT_EQ(0, LookHeightSample(stone, LookTexelOfLevels(0, 255), column));
    EXPECT_EQ(65535, LookHeightSample(stone, LookTexelOfLevels(255, 0), column));
    const TextureLook& clouds = LookNamed("clouds");
    EXPECT_EQ(0, LookHeightSample(clouds, LookTexelOfLevels(90, 90), column));
    EXPECT_EQ(65535, LookHeightSample(clouds, LookTexelOfLevels(0, 255), column));
    // Sums past what the 8-bit target holds are cut as it cuts them.
    EXPECT_EQ(65535, LookHeightSample(clouds, LookTexelOfSums(1.75f, -0.5f, 255, 0), column));
}

} // namespace
