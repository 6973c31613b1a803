#include "render/scene_grid.h"

#include <math.h>
#include <stdlib.h>
#include <vector>

#include "picture/image.h"
#include "picture/texture_looks.h"

namespace
{

// The normal of strips whose neighbours the map does not hold: a level map's.
const float LEVEL_NORMAL[3] = {0.0f, 0.0f, 1.0f};

// The normal of grid row r (1 to n - 1), column i, from the slopes of the
// diffuse map. Column -1 and n reach into the neighbouring row; the byte past
// the map's end is the caller's.
void NormalFromDiffuse(const BYTE* pDiffuseMap, int n, int r, int i, float* pNormal)
{
    const int position = r * n + i;
    const int dx = pDiffuseMap[position + 1] - pDiffuseMap[position - 1];
    const int dz = pDiffuseMap[((r + 1) % n) * n + i] - pDiffuseMap[(r - 1) * n + i];
    const float x = static_cast<float>(-2 * dx);
    const float y = static_cast<float>(-2 * dz);
    const float z = 80.0f;
    const float length = sqrtf(x * x + y * y + z * z);
    pNormal[0] = static_cast<float>(static_cast<double>(x) / length);
    pNormal[1] = static_cast<float>(static_cast<double>(y) / length);
    pNormal[2] = static_cast<float>(static_cast<double>(z) / length);
}

void NormalRow(const BYTE* pDiffuseMap, int n, int r, float* pNormals)
{
    for (int i = 0; i < n; i++)
    {
        NormalFromDiffuse(pDiffuseMap, n, r, i, &pNormals[3 * i]);
    }
}

} // namespace

void BuildSceneGrid(const DWORD* pTexels, int pitchTexels, int gridSize, bool bReliefMode,
                    const SceneSettings& settings, SceneVertex* pVertices, D3DCOLOR* pColours)
{
    const int n = gridSize;
    if (n <= 0)
    {
        return;
    }
    const size_t texelCount = static_cast<size_t>(n) * static_cast<size_t>(n);

    // Colour, height and diffuse byte depend only on the texel and its
    // column, so each is computed once although every row appears in two
    // strips.
    std::vector<float> heights(texelCount);
    // One byte more than the map: the right neighbour of its last byte.
    std::vector<BYTE> diffuseMap(texelCount + 1);

    const TextureLook& look = DrawnTextureLook(settings.textureLook);
    const double half = static_cast<double>(static_cast<float>(n) / 2.0f);
    std::vector<float> across(n);
    std::vector<float> columnU(n);
    std::vector<LookColumn> lookColumns(n);
    for (int i = 0; i < n; i++)
    {
        across[i] = static_cast<float>((i - half) / half);
        columnU[i] = static_cast<float>(i) / static_cast<float>(n);
        lookColumns[i] = MakeLookColumn(look, i, n, settings.noiseScale, settings.seamless);
    }
    std::vector<float> depth(n + 1);
    std::vector<float> rowV(n + 1);
    for (int r = 0; r <= n; r++)
    {
        depth[r] = static_cast<float>((r - half) / half);
        rowV[r] = static_cast<float>(r) / static_cast<float>(n);
    }

    for (int r = 0; r < n; r++)
    {
        const DWORD* pRow = pTexels + static_cast<size_t>(r) * pitchTexels;
        for (int i = 0; i < n; i++)
        {
            const NoiseTexel texel = UnpackNoiseTexel(pRow[i]);
            const size_t index = static_cast<size_t>(r) * n + i;
            int diffuse = 0;
            look.colour(texel.blue, texel.green, lookColumns[i], &pColours[index], &diffuse);
            diffuseMap[index] = static_cast<BYTE>(diffuse & 0xFF);
            heights[index] =
                bReliefMode ? static_cast<float>(ChannelFraction(texel.blue) - ChannelFraction(texel.green))
                            : 0.0f;
        }
    }
    // The map wraps from its last byte to its first, as its rows wrap below.
    diffuseMap[texelCount] = diffuseMap[0];

    // Two rolling rows of normals: strip j needs rows j and j + 1.
    std::vector<float> currentNormals(3 * static_cast<size_t>(n));
    std::vector<float> nextNormals(3 * static_cast<size_t>(n));
    if (n >= 3)
    {
        NormalRow(diffuseMap.data(), n, 1, currentNormals.data());
    }

    SceneVertex* pVertex = pVertices;
    for (int j = 0; j < n; j++)
    {
        const bool bHasNormals = (j >= 1 && j <= n - 2);
        if (bHasNormals)
        {
            NormalRow(diffuseMap.data(), n, j + 1, nextNormals.data());
        }
        // Row n lies below the target: it repeats the texels of the last row.
        const size_t upperRow = static_cast<size_t>(j) * n;
        const size_t lowerRow = static_cast<size_t>(j + 1 < n ? j + 1 : n - 1) * n;
        for (int i = 0; i < n; i++)
        {
            for (int lower = 0; lower < 2; lower++)
            {
                const int r = j + lower;
                const size_t index = (lower ? lowerRow : upperRow) + i;
                const float* pNormal =
                    bHasNormals ? &(lower ? nextNormals : currentNormals)[3 * static_cast<size_t>(i)]
                                : LEVEL_NORMAL;
                pVertex->position[0] = across[i];
                pVertex->position[1] = heights[index];
                pVertex->position[2] = depth[r];
                pVertex->normal[0] = pNormal[0];
                pVertex->normal[1] = pNormal[1];
                pVertex->normal[2] = pNormal[2];
                pVertex->colour = pColours[index];
                pVertex->texCoord[0] = columnU[i];
                pVertex->texCoord[1] = rowV[r];
                ++pVertex;
            }
        }
        if (bHasNormals)
        {
            currentNormals.swap(nextNormals);
        }
    }
}
