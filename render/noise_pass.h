// Which turns of the octave loop the noise pass makes and draws.
#pragma once

#include <d3d9.h>

#include "d3dx/render_to_surface.h"
#include "picture/scene_settings.h"

struct NoiseTurn
{
    float octaveLength; // L = lacunarity^turn, by repeated single-precision products
    bool drawn;
};

// The most turns a pass makes: the nine switched ones and, for detail to the
// texel, those after them. Past it a lacunarity close to 1 would ask for
// millions of turns; 32 reach the texels of a 4096 picture from a
// lacunarity of 1.3 up.
const int MAX_NOISE_TURNS = 32;

// Fills pTurns (MAX_NOISE_TURNS of them) with the turns the loop makes and
// returns their number. The first turn is always made; the loop stops once L
// exceeds gridSize or no later turn can be drawn, so without bTexelDetail it
// never makes more than nine turns whatever the lacunarity. With it, the
// turns after the ninth have no switch and are all drawn, each with
// amplitude 1/L like every octave, up to MAX_NOISE_TURNS.
int PlanNoiseTurns(const bool* pOctaveEnabled, float lacunarity, int gridSize, bool bTexelDetail,
                   NoiseTurn* pTurns);

// The octaves a pass of these settings draws: its turns that are drawn.
int DrawnNoiseTurns(const SceneSettings& settings, int gridSize, bool bTexelDetail);

// A draw of every octave of a pass that the previous draws left: in a call
// that draws from its drawn turn firstDrawn on, no more than there are.
const int ALL_NOISE_TURNS = MAX_NOISE_TURNS;

// What one noise pass draws: its points and the settings it draws them with.
// The screen's image and every tile of a larger copy go through the same pass.
struct NoisePassInput
{
    IDirect3DVertexBuffer9* points;
    UINT pointCount;
    int targetSize;         // texels a side of the target the points are placed in
    SceneSettings settings; // its noise offset with any shift of the domain already added
    int gridSize;           // its stop rule decides the octaves: the screen's, or an export's size
    bool texelDetail;       // the turns after the switched ones drawn too (an export's detail to the texel)
};

// The render-to-surface objects of every noise pass come from here:
// CreateRenderToSurface, unless a test puts another in its place.
typedef HRESULT (*CreateRenderToSurfaceFunction)(IDirect3DDevice9* pDevice, UINT width, UINT height,
                                                 D3DFORMAT format, IRenderToSurface** ppRenderToSurface);
struct NoisePassSeams
{
    CreateRenderToSurfaceFunction createRenderToSurface;
};
extern NoisePassSeams noisePassSeams;
