// The scene's two vertex programs, the vertex layouts they read, and the
// staging grid of the noise pass.
#pragma once

#include <d3d9.h>

// One point per texel of the noise target.
struct NoiseGridVertex
{
    float position[3];   // clip-space position in the noise target
    float noisePoint[3]; // where the noise is evaluated; travels in the normal slot (v3)
};
static_assert(sizeof(NoiseGridVertex) == 24, "NoiseGridVertex is 24 bytes");

// Two per grid column and strip of the scene.
struct SceneVertex
{
    float position[3]; // x across, y height, z depth
    float normal[3];
    D3DCOLOR colour;
    float texCoord[2];
};
static_assert(sizeof(SceneVertex) == 36, "SceneVertex is 36 bytes");

const DWORD NOISE_GRID_USAGE = D3DUSAGE_DYNAMIC | D3DUSAGE_POINTS | D3DUSAGE_WRITEONLY;
const DWORD NOISE_GRID_FVF = D3DFVF_XYZ | D3DFVF_NORMAL;
const DWORD SCENE_GRID_USAGE = D3DUSAGE_WRITEONLY;
const DWORD SCENE_GRID_FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

extern const D3DVERTEXELEMENT9 NOISE_DECLARATION_ELEMENTS[];
extern const D3DVERTEXELEMENT9 SCENE_DECLARATION_ELEMENTS[];

// vs.1.1 assembly texts and their lengths in bytes (no terminating NUL).
extern const char NoiseVertexShader[];
extern const UINT NoiseVertexShaderLength;
extern const char VertexShaderCOLOR[];
extern const UINT VertexShaderCOLORLength;

// gridSize * gridSize records, row by row; made once by PrepareApp and kept
// for the life of the process.
extern NoiseGridVertex* noiseGridVertices;

// Record j * gridSize + k: the point that covers texel (k, gridSize - 1 - j)
// and its place in noise space.
void FillNoiseGridVertices(NoiseGridVertex* pVertices, int gridSize);
// The position of record j * gridSize + k alone, for the points of a target
// of any size.
void NoiseGridPosition(int k, int j, int gridSize, float* pPosition);

// Assembles one program text and creates the program from it. Failures go to
// the debug output only, under the program's name; *ppShader then stays null.
HRESULT AssembleAndCreateVertexProgram(IDirect3DDevice9* pDevice, const char* strName, const char* strText,
                                       UINT textLength, IDirect3DVertexShader9** ppShader);

// Writes the transpose of the matrix into four registers from firstRegister.
HRESULT SetTransposedMatrixConstants(IDirect3DDevice9* pDevice, UINT firstRegister, const D3DMATRIX* pMatrix);
