// The height and normal maps of an export, and the colour picture's bytes.
#include <windows.h>

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <string>
#include <vector>

#include "export/export_maps.h"
#include "files/png_file.h"
#include "tests/support/png_reader.h"

namespace
{

DWORD Texel(int b, int g)
{
    return 0xFF000000u | (static_cast<DWORD>(g) << 8) | static_cast<DWORD>(b);
}

TEST(ExportHeights, TheNoiseSumAsTheReliefShowsItFillsSixteenBits)
{
    const struct
    {
        DWORD texel;
        WORD sample;
    } cases[] = {
        {Texel(0, 0), 32768},     // s = 0: round(32767.5)
        {Texel(255, 0), 65535},   // the highest relief
        {Texel(0, 255), 0},       // the lowest
        {Texel(51, 0), 39321},    // s = 0.2: round(39321.0)
        {Texel(0, 51), 26214},    // s = -0.2: round(26214.0)
        {Texel(200, 200), 32768}, // both parts saturate alike: no relief
    };
    for (const auto& heightCase : cases)
    {
        SCOPED_TRACE(heightCase.texel);
        EXPECT_EQ(heightCase.sample, HeightSampleOfTexel(heightCase.texel));
    }
    EXPECT_EQ(0, HeightSample(-3.0f));
    EXPECT_EQ(65535, HeightSample(7.5f));
    EXPECT_EQ(0, HeightSample(NAN));
}

struct Normal
{
    int x, y, z;
};

std::vector<BYTE> Normals(const std::vector<WORD>& heights, int size, NormalMapOptions options)
{
    std::vector<BYTE> normals(heights.size() * 3, 0xCD);
    MakeNormalMap(heights.data(), size, options, normals.data());
    return normals;
}

Normal At(const std::vector<BYTE>& normals, int size, int x, int y)
{
    const BYTE* p = &normals[(static_cast<size_t>(y) * size + x) * 3];
    return Normal{p[0], p[1], p[2]};
}

TEST(ExportNormals, FlatLandFacesStraightOut)
{
    const int size = 4;
    const std::vector<WORD> heights(size * size, 12345);
    for (bool wrap : {false, true})
    {
        const std::vector<BYTE> normals = Normals(heights, size, {1.0f, true, wrap});
        for (int t = 0; t < size * size; ++t)
        {
            const Normal n = At(normals, size, t % size, t / size);
            EXPECT_EQ(128, n.x);
            EXPECT_EQ(128, n.y);
            EXPECT_EQ(255, n.z);
        }
    }
}

// Heights that rise by step to the right (ramp x) or down the picture (ramp y).
std::vector<WORD> Ramp(int size, bool bAlongX, int step)
{
    std::vector<WORD> heights(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            heights[static_cast<size_t>(y) * size + x] = static_cast<WORD>(30000 + (bAlongX ? x : y) * step);
        }
    }
    return heights;
}

TEST(ExportNormals, SlopesTiltTheNormalAwayFromTheRiseAndYFollowsTheConvention)
{
    const int size = 8;
    const std::vector<BYTE> right = Normals(Ramp(size, true, 2000), size, {1.0f, true, false});
    const Normal inRight = At(right, size, 3, 3);
    EXPECT_LT(inRight.x, 128); // rising to the right: the normal leans left
    EXPECT_EQ(128, inRight.y);
    // The edges take the one difference they have, the same on a ramp.
    EXPECT_EQ(inRight.x, At(right, size, 0, 3).x);
    EXPECT_EQ(inRight.x, At(right, size, size - 1, 3).x);

    const Normal up = At(Normals(Ramp(size, false, 2000), size, {1.0f, true, false}), size, 3, 3);
    const Normal down = At(Normals(Ramp(size, false, 2000), size, {1.0f, false, false}), size, 3, 3);
    EXPECT_EQ(128, up.x);
    EXPECT_GT(up.y, 128); // rising down the picture faces up it, with y up
    EXPECT_EQ(255 - up.y, down.y);

    const Normal steeper = At(Normals(Ramp(size, true, 2000), size, {2.0f, true, false}), size, 3, 3);
    EXPECT_LT(steeper.x, inRight.x);
    EXPECT_LT(steeper.z, inRight.z);
}

TEST(ExportNormals, AWrappedMapHasNoEdge)
{
    // A periodic map: with wrap, moving it one texel round moves its normals
    // with it, so the edge columns are like any other.
    const int size = 16;
    std::vector<WORD> heights(static_cast<size_t>(size) * size);
    std::vector<WORD> shifted(heights.size());
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const double wave =
                sin(2.0 * 3.141592653589793 * x / size) + cos(2.0 * 3.141592653589793 * y / size);
            heights[static_cast<size_t>(y) * size + x] = static_cast<WORD>(32768 + 8000 * wave);
        }
    }
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            shifted[static_cast<size_t>((y + 1) % size) * size + (x + 1) % size] =
                heights[static_cast<size_t>(y) * size + x];
        }
    }
    const std::vector<BYTE> normals = Normals(heights, size, {1.0f, true, true});
    const std::vector<BYTE> moved = Normals(shifted, size, {1.0f, true, true});
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const Normal a = At(normals, size, x, y);
            const Normal b = At(moved, size, (x + 1) % size, (y + 1) % size);
            EXPECT_EQ(a.x, b.x) << x << "," << y;
            EXPECT_EQ(a.y, b.y) << x << "," << y;
        }
    }
    // Without wrap the top row sees only the row below it: on the crest of
    // the cosine that is a slope where the wrap sees none.
    const std::vector<BYTE> clamped = Normals(heights, size, {1.0f, true, false});
    EXPECT_EQ(128, At(normals, size, 5, 0).y);
    EXPECT_NE(128, At(clamped, size, 5, 0).y);
}

TEST(ExportColours, ThePictureGoesOutRedGreenBlueRowByRow)
{
    CImage image;
    ASSERT_EQ(S_OK, image.Allocate(IMAGE_BGRA8, 2, 2));
    image.Row<D3DCOLOR>(0)[0] = 0xFF102030;
    image.Row<D3DCOLOR>(0)[1] = 0x00405060;
    image.Row<D3DCOLOR>(1)[0] = 0xFF708090;
    image.Row<D3DCOLOR>(1)[1] = 0xFFA0B0C0;
    // As the colour map's file holds it.
    PngPicture picture = {};
    ASSERT_TRUE(PngPictureOfImage(image, &picture));
    std::vector<BYTE> png;
    ASSERT_EQ(S_OK, EncodePng(picture, NULL, NULL, &png));
    PngImage read;
    std::string strError;
    ASSERT_TRUE(ReadPng(png, &read, &strError)) << strError;
    ASSERT_EQ(3, read.channels);
    BYTE rgb[12] = {};
    for (int i = 0; i < 12; i++)
    {
        rgb[i] =
            static_cast<BYTE>(read.Sample(static_cast<UINT>(i / 3 % 2), static_cast<UINT>(i / 6), i % 3));
    }
    const BYTE expected[12] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0};
    EXPECT_EQ(0, memcmp(expected, rgb, sizeof(rgb)));
}

} // namespace
