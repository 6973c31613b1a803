// The scene grid built from a noise image: the four looks at their edges,
// the strip layout, flat land against relief, and the normals from the
// diffuse map on small grids.
#include <gtest/gtest.h>
#include <math.h>
#include <vector>

#include "picture/texture_looks.h"
#include "render/scene_grid.h"
#include "resources/resource.h"
#include "ui/look_commands.h"

namespace
{

DWORD Texel(int b, int g)
{
    return 0xFF000000u | (static_cast<DWORD>(g) << 8) | static_cast<DWORD>(b);
}

struct LookCase
{
    const char* name;
    DWORD look;
    int b, g;
    int column;
    float noiseScale;
    D3DCOLOR colour;
    int diffuse;
};

TEST(SceneGridLooks, EdgeCasesOfEveryLook)
{
    const LookCase cases[] = {
        {"Stone, b = g", IDM_TEXTURE_STONE, 77, 77, 5, 1.0f, 0xFF808080, 128},
        {"Stone, all positive", IDM_TEXTURE_STONE, 0, 255, 5, 1.0f, 0xFF000000, 0},
        {"Stone, half negative", IDM_TEXTURE_STONE, 128, 0, 5, 1.0f, 0xFFC0C0C0, 192},
        // 256: the grey step carries into the alpha byte and wraps.
        {"Stone, all negative", IDM_TEXTURE_STONE, 255, 0, 5, 1.0f, 0x00010100, 256},
        {"Clouds, b = g", IDM_TEXTURE_CLOUDS, 90, 90, 5, 1.0f, 0xFF000000, 0},
        {"Clouds, b - g", IDM_TEXTURE_CLOUDS, 200, 50, 5, 1.0f, 0xFF969696, 150},
        {"Clouds, g - b", IDM_TEXTURE_CLOUDS, 50, 200, 5, 1.0f, 0xFF969696, 150},
        // Calm noise at column 0: cos(0) = 1, m = 255.
        {"Marble, calm at column 0", IDM_TEXTURE_MARBLE, 3, 3, 0, 0.5f, 0xFF99BFBF, 42},
        // A = 8 * 64 * (pi / 4) / 128 = pi: cos = -1, m = 1.
        {"Marble, calm at the band's middle", IDM_TEXTURE_MARBLE, 0, 0, 64, 0.785398185f, 0xFF004040, 10},
        // sin(w / 4 + 8c / 255) with c = 255, w = 0: sin(8) = 0.989, m = 253.
        {"Marble, strong noise", IDM_TEXTURE_MARBLE, 255, 0, 0, 0.5f, 0xFF97BEBE, 42},
        // sin(0) at column 0 with no noise: m = 128.
        {"Wood, t = 0", IDM_TEXTURE_WOOD, 0, 0, 0, 0.15f, 0xFF5F3900, 20},
        // sin((1/255 + 1/255 + 0.013) * 19) = 0.3857, m = 48 + 128.
        {"Wood, a little noise", IDM_TEXTURE_WOOD, 1, 1, 0, 0.15f, 0xFF6B4300, 20},
    };
    for (const LookCase& lookCase : cases)
    {
        SCOPED_TRACE(lookCase.name);
        D3DCOLOR colour = 0;
        int diffuse = -1;
        const TextureLook& look = DrawnTextureLook(LookOfCommand(lookCase.look));
        look.colour(lookCase.b, lookCase.g,
                    MakeLookColumn(look, lookCase.column, 128, lookCase.noiseScale, false), &colour,
                    &diffuse);
        EXPECT_EQ(lookCase.colour, colour) << std::hex << colour;
        EXPECT_EQ(lookCase.diffuse, diffuse);
    }
}

TEST(SceneGridLooks, MarbleAndWoodAtTheEndsOfM)
{
    struct MCase
    {
        int m;
        D3DCOLOR marble;
        int marbleDiffuse;
        D3DCOLOR wood;
        int woodDiffuse;
    };
    const MCase cases[] = {
        {1, 0xFF004040, 10, 0xFF3F1F00, 0 + 1},    {59, 0xFF235D5D, 10, 0xFF4E2B00, 19 + 3},
        {60, 0xFF245E5E, 10, 0xFF4E2C00, 0 + 20},  {128, 0xFF4C8080, 21, 0xFF5F3900, 0 + 20},
        {255, 0xFF99BFBF, 42, 0xFF7F5500, 3 + 20},
    };
    for (const MCase& mCase : cases)
    {
        SCOPED_TRACE(mCase.m);
        D3DCOLOR colour = 0;
        int diffuse = -1;
        MarbleColour(mCase.m, &colour, &diffuse);
        EXPECT_EQ(mCase.marble, colour) << std::hex << colour;
        EXPECT_EQ(mCase.marbleDiffuse, diffuse);
        WoodColour(mCase.m, &colour, &diffuse);
        EXPECT_EQ(mCase.wood, colour) << std::hex << colour;
        EXPECT_EQ(mCase.woodDiffuse, diffuse);
    }
}

// A grid of n x n texels, rows of pitch texels (the padding holds garbage
// that must never be read).
struct Image
{
    int n;
    int pitch;
    std::vector<DWORD> texels;

    Image(int size, int rowPitch)
        : n(size), pitch(rowPitch), texels(static_cast<size_t>(size) * rowPitch, 0xDEADBEEF)
    {
        for (int r = 0; r < n; r++)
        {
            for (int c = 0; c < n; c++)
            {
                At(r, c) = Texel(0, 0);
            }
        }
    }
    DWORD& At(int r, int c) { return texels[static_cast<size_t>(r) * pitch + c]; }
};

std::vector<SceneVertex> Build(const Image& image, bool bRelief, DWORD look, float noiseScale = 1.0f)
{
    // Filled with a pattern first, so that nothing unwritten passes as zero.
    std::vector<SceneVertex> vertices(2 * static_cast<size_t>(image.n) * image.n);
    memset(vertices.data(), 0x7F, vertices.size() * sizeof(SceneVertex));
    std::vector<D3DCOLOR> colours(static_cast<size_t>(image.n) * image.n);
    SceneSettings settings = StartSceneSettings();
    settings.textureLook = LookOfCommand(look);
    settings.noiseScale = noiseScale;
    BuildSceneGrid(image.texels.data(), image.pitch, image.n, bRelief, settings, vertices.data(),
                   colours.data());
    return vertices;
}

TEST(SceneGrid, FirstVerticesOfTheBuffer)
{
    Image image(128, 128);
    const std::vector<SceneVertex> vertices = Build(image, true, IDM_TEXTURE_STONE);
    EXPECT_EQ(-1.0f, vertices[0].position[0]);
    EXPECT_EQ(0.0f, vertices[0].position[1]);
    EXPECT_EQ(-1.0f, vertices[0].position[2]);
    EXPECT_EQ(0.0f, vertices[0].texCoord[0]);
    EXPECT_EQ(0.0f, vertices[0].texCoord[1]);
    EXPECT_EQ(-1.0f, vertices[1].position[0]);
    EXPECT_EQ(-0.984375f, vertices[1].position[2]);
    EXPECT_EQ(0.0f, vertices[1].texCoord[0]);
    EXPECT_EQ(1.0f / 128.0f, vertices[1].texCoord[1]);

    // Strip 5, column 3: rows 5 and 6.
    const SceneVertex& upper = vertices[2 * 128 * 5 + 2 * 3];
    const SceneVertex& lower = vertices[2 * 128 * 5 + 2 * 3 + 1];
    EXPECT_EQ((3 - 64) / 64.0f, upper.position[0]);
    EXPECT_EQ((5 - 64) / 64.0f, upper.position[2]);
    EXPECT_EQ((6 - 64) / 64.0f, lower.position[2]);
    EXPECT_EQ(3.0f / 128.0f, lower.texCoord[0]);
    EXPECT_EQ(6.0f / 128.0f, lower.texCoord[1]);

    // The last column and the row below the target.
    const SceneVertex& last = vertices[2 * 128 * 128 - 1];
    EXPECT_EQ(0.984375f, last.position[0]);
    EXPECT_EQ(1.0f, last.position[2]);
    EXPECT_EQ(1.0f, last.texCoord[1]);
}

TEST(SceneGrid, ReliefLiftsAndFlatLandKeepsTheColours)
{
    Image image(8, 11);
    for (int r = 0; r < 8; r++)
    {
        for (int c = 0; c < 8; c++)
        {
            image.At(r, c) = Texel((r * 37 + c * 11) % 256, (r * 13 + c * 71) % 256);
        }
    }
    image.At(2, 3) = Texel(255, 0);
    image.At(4, 1) = Texel(0, 255);
    for (DWORD look : {IDM_TEXTURE_STONE, IDM_TEXTURE_CLOUDS, IDM_TEXTURE_MARBLE, IDM_TEXTURE_WOOD})
    {
        SCOPED_TRACE(look);
        const std::vector<SceneVertex> relief = Build(image, true, look, 0.5f);
        const std::vector<SceneVertex> flat = Build(image, false, look, 0.5f);
        for (size_t v = 0; v < relief.size(); v++)
        {
            EXPECT_EQ(relief[v].colour, flat[v].colour);
            EXPECT_EQ(0.0f, flat[v].position[1]);
            EXPECT_GE(relief[v].position[1], -1.0f);
            EXPECT_LE(relief[v].position[1], 1.0f);
            EXPECT_EQ(0, memcmp(relief[v].normal, flat[v].normal, sizeof(relief[v].normal)));
        }
        // Blue (negative noise) lifts, green lowers.
        EXPECT_EQ(1.0f, relief[2 * 8 * 2 + 2 * 3].position[1]);
        EXPECT_EQ(-1.0f, relief[2 * 8 * 4 + 2 * 1].position[1]);
        const float height = static_cast<float>(image.At(6, 5) & 0xFF) / 255.0f -
                             static_cast<float>((image.At(6, 5) >> 8) & 0xFF) / 255.0f;
        EXPECT_FLOAT_EQ(height, relief[2 * 8 * 6 + 2 * 5].position[1]);
    }
}

// The colours also go out one per point, row by row, for the copy of the
// picture; rows are read with the image's pitch.
TEST(SceneGrid, TheColourOfEveryPointAlsoGoesOutRowByRow)
{
    const int n = 8;
    Image image(n, 11);
    for (int r = 0; r < n; r++)
    {
        for (int c = 0; c < n; c++)
        {
            image.At(r, c) = Texel((r * 37 + c * 11) % 256, (r * 13 + c * 71) % 256);
        }
    }
    for (DWORD look : {IDM_TEXTURE_STONE, IDM_TEXTURE_CLOUDS, IDM_TEXTURE_MARBLE, IDM_TEXTURE_WOOD})
    {
        SCOPED_TRACE(look);
        std::vector<SceneVertex> vertices(2 * n * n);
        std::vector<D3DCOLOR> colours(n * n, 0x12345678);
        SceneSettings settings = StartSceneSettings();
        settings.textureLook = LookOfCommand(look);
        settings.noiseScale = 0.5f;
        BuildSceneGrid(image.texels.data(), image.pitch, n, true, settings, vertices.data(), colours.data());
        for (int r = 0; r < n; r++)
        {
            for (int i = 0; i < n; i++)
            {
                EXPECT_EQ(vertices[2 * n * r + 2 * i].colour, colours[n * r + i]) << r << ", " << i;
            }
        }
    }
}

// The row below the target repeats the texels of the last row.
TEST(SceneGrid, RowBelowTheTargetRepeatsTheLastRow)
{
    Image image(4, 4);
    for (int c = 0; c < 4; c++)
    {
        image.At(3, c) = Texel(40 * c, 10);
        image.At(0, c) = Texel(0, 200);
    }
    const std::vector<SceneVertex> vertices = Build(image, true, IDM_TEXTURE_CLOUDS);
    for (int i = 0; i < 4; i++)
    {
        SCOPED_TRACE(i);
        const SceneVertex& rowLast = vertices[2 * 4 * 3 + 2 * i];
        const SceneVertex& rowBelow = vertices[2 * 4 * 3 + 2 * i + 1];
        EXPECT_EQ(rowLast.colour, rowBelow.colour);
        EXPECT_EQ(rowLast.position[1], rowBelow.position[1]);
        EXPECT_EQ(1.0f, rowBelow.position[2]);
        EXPECT_EQ(1.0f, rowBelow.texCoord[1]);
    }
}

// The normal as the grid defines it: (-2 dx, -2 dz, 80), divided by its length.
void ExpectNormal(int dx, int dz, const SceneVertex& vertex)
{
    const double x = -2.0 * dx, z = -2.0 * dz;
    const double length = sqrt(x * x + z * z + 80.0 * 80.0);
    EXPECT_NEAR(x / length, vertex.normal[0], 1e-6);
    EXPECT_NEAR(z / length, vertex.normal[1], 1e-6);
    EXPECT_NEAR(80.0 / length, vertex.normal[2], 1e-6);
}

// Clouds with g = 0 puts b into the diffuse map unchanged, so the map of
// this 4 x 4 fixture is D(r, c) = 10 r + c + 1 (1 to 34) and every slope can
// be read off it.
TEST(SceneGrid, NormalsFollowTheDiffuseMap)
{
    const int n = 4;
    Image image(n, 6);
    int D[n][n];
    for (int r = 0; r < n; r++)
    {
        for (int c = 0; c < n; c++)
        {
            D[r][c] = 10 * r + c + 1;
            image.At(r, c) = Texel(D[r][c], 0);
        }
    }
    const std::vector<SceneVertex> vertices = Build(image, true, IDM_TEXTURE_CLOUDS);
    auto at = [&](int strip, int column, int lower) -> const SceneVertex& {
        return vertices[2 * n * strip + 2 * column + lower];
    };

    // Strip 1: rows 1 and 2, inner columns.
    ExpectNormal(D[1][2] - D[1][0], D[2][1] - D[0][1], at(1, 1, 0));
    ExpectNormal(D[2][2] - D[2][0], D[3][1] - D[1][1], at(1, 1, 1));
    // Column 0 reaches back to the previous row's last byte, column n - 1
    // on to the next row's first.
    ExpectNormal(D[1][1] - D[0][3], D[2][0] - D[0][0], at(1, 0, 0));
    ExpectNormal(D[2][0] - D[1][2], D[3][3] - D[1][3], at(1, 3, 1));
    // Strip n - 2: the row below row n - 1 is row 0 again.
    ExpectNormal(D[3][2] - D[3][0], D[0][1] - D[2][1], at(2, 1, 1));
    // The last byte's right neighbour is the map's first byte.
    ExpectNormal(D[0][0] - D[3][2], D[0][3] - D[2][3], at(2, 3, 1));

    // Strips 0 and n - 1 lie at the map's edge: they carry a level normal.
    for (int i = 0; i < n; i++)
    {
        for (int strip : {0, n - 1})
        {
            for (int lower = 0; lower < 2; lower++)
            {
                const SceneVertex& vertex = at(strip, i, lower);
                EXPECT_EQ(0.0f, vertex.normal[0]);
                EXPECT_EQ(0.0f, vertex.normal[1]);
                EXPECT_EQ(1.0f, vertex.normal[2]);
            }
        }
    }
}

// Stone's 256 wraps to a diffuse byte of 0, which the neighbours' slopes see.
TEST(SceneGrid, StoneWrapsItsDiffuseByteAt256)
{
    Image image(3, 3);
    for (int r = 0; r < 3; r++)
    {
        for (int c = 0; c < 3; c++)
        {
            image.At(r, c) = Texel(9, 9); // s = 128
        }
    }
    image.At(1, 2) = Texel(255, 0); // s = 256, byte 0
    const std::vector<SceneVertex> vertices = Build(image, true, IDM_TEXTURE_STONE);
    EXPECT_EQ(0x00010100u, vertices[2 * 3 * 1 + 2 * 2].colour);
    ExpectNormal(0 - 128, 0, vertices[2 * 3 * 1 + 2 * 1]);
}

} // namespace
