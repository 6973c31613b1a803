// The tile preview: the flat picture, as Copy hands it out, repeated across
// the window so that its seams show, or their absence in seamless mode.
#pragma once

#include <d3d9.h>

// Tiles along each side of the preview.
const int TILE_PREVIEW_REPEATS = 3;

// A pre-transformed vertex of the preview's quad.
struct TilePreviewVertex
{
    float x, y, z, rhw;
    float u, v;
};
const DWORD TILE_PREVIEW_FVF = D3DFVF_XYZRHW | D3DFVF_TEX1;

// Where the preview lies in the back buffer: its top left pixel and the
// side of one tile in pixels, a whole multiple of the picture's side so that
// every texel covers whole pixels and every tile the same ones.
struct TilePreviewLayout
{
    int left, top;
    int tileSide;
};

// The largest such square of TILE_PREVIEW_REPEATS tiles a side that fits the
// back buffer's smaller side (one texel a pixel when none fits), centred.
TilePreviewLayout PlanTilePreview(UINT width, UINT height, int pictureSize);

// The four corners of the layout as a strip, texel centres on pixel centres,
// the picture repeated by the texture's wrapping.
void MakeTilePreviewQuad(const TilePreviewLayout& layout, TilePreviewVertex* pVertices);
