// Which turns of the octave loop the noise pass makes and draws.
#pragma once

#include <d3d9.h>

#include "d3dx/render_to_surface.h"
#include "scene/scene_settings.h"

struct NoiseTurn
{
    float octaveLength; // L = lacunarity^turn, by repeated single-precision products
    bool drawn;
};

// Fills pTurns with the turns the loop makes and returns their number. The
// first turn is always made; the loop stops once L exceeds gridSize or no
// later turn has its switch on, so it never makes more than nine turns
// whatever the lacunarity.
int PlanNoiseTurns(const bool* pOctaveEnabled, float lacunarity, int gridSize, NoiseTurn* pTurns);

// What one noise pass draws: its points and the settings it draws them with.
// The screen's image and every tile of a larger copy go through the same pass.
struct NoisePassInput
{
    IDirect3DVertexBuffer9* points;
    UINT pointCount;
    SceneSettings settings; // its noise offset with any shift of the domain already added
    int gridSize;           // the screen's: its stop rule decides the octaves of every pass
};

// Makes the render-to-surface object of the noise pass: CreateRenderToSurface,
// unless a test puts another in its place.
typedef HRESULT (*CreateRenderToSurfaceFunction)(IDirect3DDevice9* pDevice, UINT width, UINT height,
                                                 D3DFORMAT format, IRenderToSurface** ppRenderToSurface);
extern CreateRenderToSurfaceFunction createRenderToSurface;
