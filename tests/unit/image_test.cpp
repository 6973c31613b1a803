// The pictures on the processor: their rows packed from the top, as an image
// file writer takes them, each kind of pixel its size, the noise texel's
// two parts, and the screen's picture made from the grid, whose row 0 is
// the bottom row on the screen.
#include <d3d9.h>
#include <windows.h>

#include <gtest/gtest.h>
#include <vector>

#include "picture/image.h"

namespace
{

TEST(ImageTest, RowsFollowOneAnotherFromTheTopAndANewImageIsAllZero)
{
    CImage image;
    EXPECT_TRUE(image.Empty());
    ASSERT_EQ(S_OK, image.Allocate(IMAGE_BGRA8, 3, 2));
    EXPECT_FALSE(image.Empty());
    EXPECT_EQ(3, image.Width());
    EXPECT_EQ(2, image.Height());
    // One block with a stride of the width: a writer hands over Row(0).
    EXPECT_EQ(image.Row<D3DCOLOR>(0) + 3, image.Row<D3DCOLOR>(1));
    for (int k = 0; k < 6; k++)
    {
        EXPECT_EQ(0u, image.Row<D3DCOLOR>(0)[k]) << k;
    }

    image.Free();
    EXPECT_TRUE(image.Empty());
    EXPECT_EQ(0, image.Width());
    EXPECT_EQ(0, image.Height());

    const int badSides[][2] = {{0, 4}, {4, 0}, {-1, 4}};
    for (const auto& sides : badSides)
    {
        SCOPED_TRACE(testing::Message() << sides[0] << " x " << sides[1]);
        ASSERT_EQ(S_OK, image.Allocate(IMAGE_BGRA8, 2, 2));
        EXPECT_EQ(E_INVALIDARG, image.Allocate(IMAGE_BGRA8, sides[0], sides[1]));
        EXPECT_TRUE(image.Empty()) << "what it held is gone";
        EXPECT_EQ(0, image.Width());
    }
}

TEST(ImageTest, EveryKindOfPixelHasItsSizeAndAStrideOfAWholeRow)
{
    const struct
    {
        ImagePixels pixels;
        size_t bytes;
    } cases[] = {
        {IMAGE_BGRA8, 4}, {IMAGE_RGB8, 3},  {IMAGE_GREY16, 2},
        {IMAGE_TEXEL, 4}, {IMAGE_FLOAT, 4}, {IMAGE_FLOAT4, 16},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pixels);
        CImage image;
        ASSERT_EQ(S_OK, image.Allocate(c.pixels, 5, 3));
        EXPECT_EQ(c.pixels, image.Pixels());
        EXPECT_EQ(5 * c.bytes, image.Stride());
        EXPECT_EQ(image.Bytes() + 2 * 5 * c.bytes, image.Row<BYTE>(2));
        image.Bytes()[7] = 9;
        image.Clear();
        EXPECT_EQ(0, image.Bytes()[7]);
    }
    CImage image;
    EXPECT_EQ(E_INVALIDARG, image.Allocate(static_cast<ImagePixels>(99), 2, 2));
    EXPECT_TRUE(image.Empty());
}

TEST(ImageTest, ANoiseTexelIsItsBlueAndGreenParts)
{
    const struct
    {
        DWORD texel;
        int blue;
        int green;
    } cases[] = {
        {0x00000000, 0, 0},
        {0xFF0000FF, 255, 0},
        {0x1234FF00, 0, 255},
        {0xABCD8040, 0x40, 0x80},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.texel);
        const NoiseTexel texel = UnpackNoiseTexel(c.texel);
        EXPECT_EQ(c.blue, texel.blue);
        EXPECT_EQ(c.green, texel.green);
    }
}

TEST(ImageTest, TheGridsBottomRowBecomesThePicturesLastRow)
{
    // Grid rows from the bottom of the screen; three, so that a picture read
    // off by one row shows as well as an unturned one.
    const D3DCOLOR grid[] = {
        0xFF000001, 0xFF000002, 0xFF000003, // grid row 0: the bottom of the screen
        0xFF000004, 0xFF000005, 0xFF000006, //
        0xFF000007, 0xFF000008, 0xFF000009, // grid row 2: the top
    };
    const D3DCOLOR expectedFromTop[] = {
        0xFF000007, 0xFF000008, 0xFF000009, //
        0xFF000004, 0xFF000005, 0xFF000006, //
        0xFF000001, 0xFF000002, 0xFF000003, //
    };
    CImage image;
    ASSERT_EQ(S_OK, MakeGridImage(grid, 3, &image));
    ASSERT_EQ(3, image.Width());
    ASSERT_EQ(3, image.Height());
    EXPECT_EQ(std::vector<D3DCOLOR>(expectedFromTop, expectedFromTop + 9),
              std::vector<D3DCOLOR>(image.Row<D3DCOLOR>(0), image.Row<D3DCOLOR>(0) + 9));
}

} // namespace
