// The tile preview (P, Texture > Tile preview): the look's colours of the
// last regeneration in a texture of their own, drawn as one quad whose
// texture coordinates run past 1, so the device's wrapping repeats them.
#include "render/tile_preview.h"

#include <string.h>

#include "framework/release_object.h"

TilePreviewLayout PlanTilePreview(UINT width, UINT height, int pictureSize)
{
    const int nSmallerSide = static_cast<int>(width < height ? width : height);
    const int nSpan = TILE_PREVIEW_REPEATS * (pictureSize > 0 ? pictureSize : 1);
    const int nScale = nSmallerSide / nSpan > 1 ? nSmallerSide / nSpan : 1;
    TilePreviewLayout layout;
    layout.tileSide = nScale * (pictureSize > 0 ? pictureSize : 1);
    const int nSide = TILE_PREVIEW_REPEATS * layout.tileSide;
    // Halved as a whole number: a fraction would put texel edges inside pixels.
    layout.left = (static_cast<int>(width) - nSide) / 2;
    layout.top = (static_cast<int>(height) - nSide) / 2;
    return layout;
}

void MakeTilePreviewQuad(const TilePreviewLayout& layout, TilePreviewVertex* pVertices)
{
    // Direct3D 9 samples at pixel centres: half a pixel back puts the quad's
    // edges, and with them every texel's, on pixel edges.
    const float fLeft = static_cast<float>(layout.left) - 0.5f;
    const float fTop = static_cast<float>(layout.top) - 0.5f;
    const float fSide = static_cast<float>(TILE_PREVIEW_REPEATS * layout.tileSide);
    const float fRepeats = static_cast<float>(TILE_PREVIEW_REPEATS);
    const TilePreviewVertex corners[4] = {
        {fLeft, fTop, 0.0f, 1.0f, 0.0f, 0.0f},
        {fLeft + fSide, fTop, 0.0f, 1.0f, fRepeats, 0.0f},
        {fLeft, fTop + fSide, 0.0f, 1.0f, 0.0f, fRepeats},
        {fLeft + fSide, fTop + fSide, 0.0f, 1.0f, fRepeats, fRepeats},
    };
    memcpy(pVertices, corners, sizeof(corners));
}

void CTilePreview::UpdatePicture(IDirect3DDevice9* pDevice, const D3DCOLOR* pColours, size_t colourCount,
                                 bool bValid, int gridSize)
{
    // Made at the first preview only, so a window that never shows one
    // holds no more device objects than before.
    if (!texture)
    {
        if (FAILED(pDevice->CreateTexture(static_cast<UINT>(gridSize), static_cast<UINT>(gridSize), 1, 0,
                                          D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, NULL)))
        {
            texture = NULL;
            return;
        }
        pictureDue = true;
    }
    const size_t nTexelCount = static_cast<size_t>(gridSize) * static_cast<size_t>(gridSize);
    if (!pictureDue || !bValid || colourCount != nTexelCount)
    {
        return;
    }
    D3DLOCKED_RECT locked = {};
    if (FAILED(texture->LockRect(0, &locked, NULL, 0)))
    {
        return;
    }
    // Grid row 0 lies at the bottom of the screen, the texture's at the top:
    // the rows go in upside down, as the copy's bitmap takes them.
    for (int r = 0; r < gridSize; r++)
    {
        memcpy(static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(gridSize - 1 - r) * locked.Pitch,
               pColours + static_cast<size_t>(r) * gridSize,
               static_cast<size_t>(gridSize) * sizeof(D3DCOLOR));
    }
    texture->UnlockRect(0);
    pictureDue = false;
}

void CTilePreview::Draw(IDirect3DDevice9* pDevice, UINT width, UINT height, int gridSize,
                        bool bWireframe) const
{
    if (!texture)
    {
        return;
    }
    TilePreviewVertex vertices[4];
    MakeTilePreviewQuad(PlanTilePreview(width, height, gridSize), vertices);

    // The picture as it is: its colours alone, point sampled and wrapped,
    // never blended, lit or drawn as lines.
    pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    pDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    pDevice->SetVertexShader(NULL);
    pDevice->SetFVF(TILE_PREVIEW_FVF);
    pDevice->SetTexture(0, texture);
    pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    pDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    pDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(TilePreviewVertex));

    // The height field's sampling and fill as the rebuild and W left them.
    pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    pDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    pDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
    pDevice->SetRenderState(D3DRS_FILLMODE, bWireframe ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
}

void CTilePreview::Release()
{
    ReleaseObject(texture);
}
