// The tile preview: the flat picture, as Copy hands it out, repeated across
// the window so that its seams show, or their absence in seamless mode.
#pragma once

#include <d3d9.h>

#include <stddef.h>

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

// The preview: shown or not (kept across resets and device changes), the
// picture's texture (NULL until the first preview and after a reset) and
// whether a regeneration has come since it was filled.
class CTilePreview
{
public:
    CTilePreview() : shown(false), texture(NULL), pictureDue(false) {}

    bool Shown() const { return shown; }
    // On or off; whether it is now on.
    bool Toggle()
    {
        shown = !shown;
        return shown;
    }
    // A regeneration came: the texture is filled again before it is drawn.
    void PictureChanged() { pictureDue = true; }
    // The texture brought up to the last regeneration's colours, gridSize a
    // row, bottom row first (nothing when bValid is false).
    void UpdatePicture(IDirect3DDevice9* pDevice, const D3DCOLOR* pColours, size_t colourCount, bool bValid,
                       int gridSize);
    // Drawn in place of the height field into a back buffer of width x
    // height; the height field's sampling and fill (wireframe when
    // bWireframe) left as they were.
    void Draw(IDirect3DDevice9* pDevice, UINT width, UINT height, int gridSize, bool bWireframe) const;
    // With the volatile objects.
    void Release();
    IDirect3DTexture9* Texture() const { return texture; }

private:
    bool shown;
    IDirect3DTexture9* texture;
    bool pictureDue;
};
