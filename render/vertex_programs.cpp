// Creation of the vertex programs, their declarations and the two grid
// buffers, made again after every device creation or reset.
#include "render/vertex_programs.h"

#include <dxerr9.h>

#include <stdio.h>
#include <string.h>
#include <vector>

#include "d3dx/d3d_math.h"
#include "d3dx/vertex_program_assembler.h"
#include "picture/noise_tables.h"
#include "render/noise_renderer.h"

// Offsets 0 and 12 are those of NoiseGridVertex's two float triples; a change to that struct has
// to be made here and in NOISE_GRID_FVF as well.
const D3DVERTEXELEMENT9 NOISE_DECLARATION_ELEMENTS[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    D3DDECL_END(),
};

// Offsets 0, 12, 24 and 28 follow SceneVertex field by field: two float triples, a four-byte
// colour, then two floats up to its 36 bytes.
const D3DVERTEXELEMENT9 SCENE_DECLARATION_ELEMENTS[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 28, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};

// While this is NULL, CreateVertexPrograms creates the noise buffer but copies nothing into it.
NoiseGridVertex* noiseGridVertices = NULL;

namespace
{

const char* const NOISE_PROGRAM_NAME = "NoiseVertexShader";
const char* const COLOUR_PROGRAM_NAME = "VertexShaderCOLOR";

// Room for the assembler's one error line.
const size_t ASSEMBLY_ERRORS_SIZE = 512;

} // namespace

// Works in two stages, each returning its own error. An assembly failure returns before ppShader
// is touched, so the caller's pointer must already be NULL; a creation failure sets it to NULL
// here. The text's end is given by textLength, as the program texts carry no terminating NUL.
HRESULT AssembleAndCreateVertexProgram(IDirect3DDevice9* pDevice, const char* strName, const char* strText,
                                       UINT textLength, IDirect3DVertexShader9** ppShader)
{
    std::vector<DWORD> code;
    char strErrors[ASSEMBLY_ERRORS_SIZE];
    char strMsg[128];

    HRESULT hr = AssembleVertexProgram(strText, textLength, &code, strErrors, sizeof(strErrors));
    if (FAILED(hr))
    {
        snprintf(strMsg, sizeof(strMsg), "Failed to assemble %s, errors:\n", strName);
        OutputDebugStringA(strMsg);
        OutputDebugStringA(strErrors);
        OutputDebugStringA("\n");
        return hr;
    }
    hr = pDevice->CreateVertexShader(code.data(), ppShader);
    if (FAILED(hr))
    {
        *ppShader = NULL;
        snprintf(strMsg, sizeof(strMsg), "Failed to create %s, errors:\n", strName);
        OutputDebugStringA(strMsg);
        snprintf(strMsg, sizeof(strMsg), "Error: %s error description: %s\n", DXGetErrorString9A(hr),
                 DXGetErrorDescription9A(hr));
        OutputDebugStringA(strMsg);
        OutputDebugStringA("\n");
    }
    return hr;
}

// Column k lands at clip x = 2k / gridSize - 1, while the rows are centred about zero. For
// gridSize 128, x runs from -1 to 63 / 64 and y from -63.5 / 64 to 63.5 / 64. Clip y points up
// while target rows count down, so j = 0 falls on the bottom row.
void NoiseGridPosition(int k, int j, int gridSize, float* pPosition)
{
    // The common divisor is formed in single precision, the rest in double.
    const double half = static_cast<double>(static_cast<float>(gridSize) / 2.0f);
    const double rowCentre = static_cast<double>(gridSize - 1) / 2.0;
    pPosition[0] = static_cast<float>((k - half) / half);
    pPosition[1] = static_cast<float>((j - rowCentre) / half);
    pPosition[2] = 0.0f;
}

// The noise square is 2 units a side whatever gridSize is, with its origin a third of the way in:
// for 128, k = 0 gives -42.67 / 64 = -0.667, k = 127 gives 1.318, and neighbours lie 1 / 64 apart.
// pVertices needs room for gridSize * gridSize records.
void FillNoiseGridVertices(NoiseGridVertex* pVertices, int gridSize)
{
    const double half = static_cast<double>(static_cast<float>(gridSize) / 2.0f);
    const double third = static_cast<double>(gridSize) / 3.0;
    for (int j = 0; j < gridSize; j++)
    {
        for (int k = 0; k < gridSize; k++)
        {
            NoiseGridVertex& vertex = pVertices[j * gridSize + k];
            NoiseGridPosition(k, j, gridSize, vertex.position);
            vertex.noisePoint[0] = static_cast<float>((k - third) / half);
            vertex.noisePoint[1] = static_cast<float>((j - third) / half);
            vertex.noisePoint[2] = 0.0f;
        }
    }
}

HRESULT SetTransposedMatrixConstants(IDirect3DDevice9* pDevice, UINT firstRegister, const D3DMATRIX* pMatrix)
{
    // The programs take matrix rows with dp4, so they need the transpose.
    D3DMATRIX transposed;
    MatrixTranspose(&transposed, pMatrix);
    // The count is in registers of four floats, so 4 sends all sixteen.
    return pDevice->SetVertexShaderConstantF(firstRegister, &transposed.m[0][0], 4);
}

HRESULT CNoiseRenderer::CreateVertexPrograms()
{
    const UINT vertexCount = static_cast<UINT>(gridSize) * static_cast<UINT>(gridSize);

    device->CreateVertexDeclaration(NOISE_DECLARATION_ELEMENTS, &objects.noiseDeclaration);
    device->CreateVertexDeclaration(SCENE_DECLARATION_ELEMENTS, &objects.sceneDeclaration);

    // A device reset clears shader constants, so they are set again along with the objects.
    const float numbers[4] = {0.0f, 1.0f, 2.0f, 3.0f};
    device->SetVertexShaderConstantF(NUMBERS_REGISTER, numbers, 1);

    // Default-pool buffers do not survive a device reset: they must be released before it and
    // created again here.
    if (FAILED(device->CreateVertexBuffer(vertexCount * sizeof(NoiseGridVertex), NOISE_GRID_USAGE,
                                          NOISE_GRID_FVF, D3DPOOL_DEFAULT, &objects.noiseGridBuffer, NULL)))
    {
        objects.noiseGridBuffer = NULL;
        return E_FAIL;
    }
    // Room for gridSize strips of two vertices per column: for 128, 32768 vertices of 36 bytes.
    if (FAILED(device->CreateVertexBuffer(2 * vertexCount * sizeof(SceneVertex), SCENE_GRID_USAGE,
                                          SCENE_GRID_FVF, D3DPOOL_DEFAULT, &objects.sceneGridBuffer, NULL)))
    {
        objects.sceneGridBuffer = NULL;
        return E_FAIL;
    }

    void* pVertices = NULL;
    if (FAILED(objects.noiseGridBuffer->Lock(0, 0, &pVertices, 0)))
    {
        return E_FAIL;
    }
    if (noiseGridVertices)
    {
        memcpy(pVertices, noiseGridVertices, vertexCount * sizeof(NoiseGridVertex));
    }
    objects.noiseGridBuffer->Unlock();

    // The scene grid is written by the regeneration that follows every rebuild.
    AssembleAndCreateVertexProgram(device, NOISE_PROGRAM_NAME, NoiseVertexShader, NoiseVertexShaderLength,
                                   &objects.noiseShader);
    return AssembleAndCreateVertexProgram(device, COLOUR_PROGRAM_NAME, VertexShaderCOLOR,
                                          VertexShaderCOLORLength, &objects.colourShader);
}
