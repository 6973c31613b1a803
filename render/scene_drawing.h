// The scene's camera constants, its two lights and the fixed-function way of
// drawing the height field.
#pragma once

#include <d3d9.h>

// Camera: straight down the -y axis from a height of 1, screen up along +z.
const float CAMERA_FIELD_OF_VIEW = 1.5707964f; // pi / 2
const float CAMERA_NEAR_PLANE = 0.01f;
const float CAMERA_FAR_PLANE = 100.0f;

// The screen point under which the cursor light stands straight above the
// grid's side; chosen for a 1024 x 768 desktop.
const LONG CURSOR_LIGHT_ORIGIN_X = 512;
const LONG CURSOR_LIGHT_ORIGIN_Y = 384;
const float CURSOR_LIGHT_HEIGHT = 100.0f;
const float CURSOR_LIGHT_RANGE = 1000.0f;

const D3DCOLOR SCENE_CLEAR_COLOUR = 0xFF000000;
const D3DCOLOR SCENE_AMBIENT = 0xFF8C8C8C;

// The scene's second texture stage, which the noise pass turns off while it
// draws and puts back afterwards.
const DWORD SCENE_STAGE1_COLOROP = D3DTOP_SELECTARG2;
const DWORD SCENE_STAGE1_ALPHAOP = D3DTOP_ADD;

// The fixed-function format that matches SceneVertex field for field:
// position, normal, diffuse colour, one pair of texture coordinates.
const DWORD SCENE_VERTEX_FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Light 0 as every rebuild sets it: white, shining along -z.
D3DLIGHT9 MakeRebuildLight();

// Light 0 as every frame leaves it: a white point light that follows the
// cursor (screen coordinates).
D3DLIGHT9 MakeCursorLight(POINT ptCursor);

// How squarely the light falls on the level grid (whose normals point along
// +z) at its middle: the cosine between that normal and the way to the
// light, 0 when it comes from behind, does not reach every grid point or is
// given by numbers that are not finite.
float LightIncidence(const D3DLIGHT9& light);

// Below this incidence the light alone leaves the fixed-function picture
// too dark to see (a tenth of the colours with the cursor in a screen
// corner), so the scene's ambient light lifts it.
const float FIXED_FUNCTION_MIN_INCIDENCE = 0.5f;

// Without a vertex program the grid goes through the fixed-function
// pipeline: transformed by the same camera and lit by light 0 along the
// vertex normals, with the look's colour as the diffuse material. The
// material ambient is black while the light falls squarely enough on the
// grid, so the light's own ambient part cannot wash the colours out;
// where it falls too obliquely or no longer reaches the grid, the colours
// take the scene's ambient light too, so the picture never goes dark.
// Everything the picture depends on is set here on every frame, light 0
// as it stands included, so no state a reset or another path left behind
// can turn it black.
void UseFixedFunctionPipeline(IDirect3DDevice9* pDevice, const D3DMATRIX& viewMatrix,
                              const D3DMATRIX& projectionMatrix, const D3DLIGHT9& light);
