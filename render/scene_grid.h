// The scene's height field, built on the processor from the read-back noise
// image: positions, heights, the colours of the four looks and the normals.
#pragma once

#include <d3d9.h>

#include "picture/scene_settings.h"
#include "render/vertex_programs.h"

// Writes 2 * gridSize * gridSize vertices: strip j pairs row j with row j + 1.
// The texel of row r and column c is pTexels[r * pitchTexels + c]. The look's
// colour of every grid point goes to pColours as well, gridSize * gridSize
// of them, row r from r * gridSize on, so that the picture outlives the
// vertex buffer. The grid stands in relief when bReliefMode and takes its
// colours from the look, scale and seamless mode of settings.
void BuildSceneGrid(const DWORD* pTexels, int pitchTexels, int gridSize, bool bReliefMode,
                    const SceneSettings& settings, SceneVertex* pVertices, D3DCOLOR* pColours);
