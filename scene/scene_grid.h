// The scene's height field, built on the processor from the read-back noise
// image: positions, heights, the colours of the four looks and the normals.
#pragma once

#include <d3d9.h>

#include "scene/vertex_programs.h"

// Texture looks, by their Texture menu commands.
const DWORD LOOK_STONE = 40011;
const DWORD LOOK_CLOUDS = 40012;
const DWORD LOOK_MARBLE = 40013;
const DWORD LOOK_WOOD = 40014;

struct SceneGridSettings
{
    int gridSize;
    bool reliefMode;
    DWORD textureLook;
    float noiseScale;
    bool seamless; // the banded looks' columns rounded to whole turns across the square
};

// The parts of the Marble and Wood angles that depend only on the column.
struct LookColumn
{
    double marbleCalm;  // 8i * noiseScale / n, used where the noise is weak
    double marbleBands; // 18i * noiseScale / n
    double woodRings;   // (i * noiseScale / n) * 3.1415 * 50
};

LookColumn MakeLookColumn(int column, int gridSize, float noiseScale);

// Marble and Wood from their intermediate value m (1 to 255).
void MarbleColour(int m, D3DCOLOR* pColour, int* pDiffuse);
void WoodColour(int m, D3DCOLOR* pColour, int* pDiffuse);

// Colour and diffuse value of the look for a texel with blue b and green g.
// The diffuse value is returned whole; the map keeps its low 8 bits.
void ComputeLook(DWORD textureLook, int b, int g, const LookColumn& column, D3DCOLOR* pColour, int* pDiffuse);

// Writes 2 * gridSize * gridSize vertices: strip j pairs row j with row j + 1.
// The texel of row r and column c is pTexels[r * pitchTexels + c]. The look's
// colour of every grid point goes to pColours as well, gridSize * gridSize
// of them, row r from r * gridSize on, so that the picture outlives the
// vertex buffer.
void BuildSceneGrid(const DWORD* pTexels, int pitchTexels, const SceneGridSettings& settings,
                    SceneVertex* pVertices, D3DCOLOR* pColours);
