// The tile preview (P, Texture > Tile preview): the look's colours of the
// last regeneration in a texture of their own, drawn as one quad whose
// texture coordinates run past 1, so the device's wrapping repeats them.
#include "render/tile_preview.h"

#include <string.h>

#include "framework/release_object.h"
#include "resources/resource.h"
#include "app/my_application.h"
#include "render/scene_drawing.h"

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

void CMyD3DApplication::ToggleTilePreview(HWND hWnd)
{
    tilePreview = !tilePreview;
    CheckMenuItem(GetMenu(hWnd), IDM_TILE_PREVIEW, MF_BYCOMMAND | (tilePreview ? MF_CHECKED : MF_UNCHECKED));
}

void CMyD3DApplication::UpdateTilePicture()
{
    // Made at the first preview only, so a window that never shows one
    // holds no more device objects than before.
    if (!tileTexture)
    {
        if (FAILED(device->CreateTexture(static_cast<UINT>(gridSize), static_cast<UINT>(gridSize), 1, 0,
                                         D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &tileTexture, NULL)))
        {
            tileTexture = NULL;
            return;
        }
        tilePictureDue = true;
    }
    const size_t nTexelCount = static_cast<size_t>(gridSize) * static_cast<size_t>(gridSize);
    if (!tilePictureDue || !gridColoursValid || gridColours.size() != nTexelCount)
    {
        return;
    }
    D3DLOCKED_RECT locked = {};
    if (FAILED(tileTexture->LockRect(0, &locked, NULL, 0)))
    {
        return;
    }
    // Grid row 0 lies at the bottom of the screen, the texture's at the top:
    // the rows go in upside down, as the copy's bitmap takes them.
    for (int r = 0; r < gridSize; r++)
    {
        memcpy(static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(gridSize - 1 - r) * locked.Pitch,
               gridColours.data() + static_cast<size_t>(r) * gridSize,
               static_cast<size_t>(gridSize) * sizeof(D3DCOLOR));
    }
    tileTexture->UnlockRect(0);
    tilePictureDue = false;
}

void CMyD3DApplication::DrawTilePreview()
{
    if (!tileTexture)
    {
        return;
    }
    TilePreviewVertex vertices[4];
    MakeTilePreviewQuad(PlanTilePreview(backBufferDesc.Width, backBufferDesc.Height, gridSize), vertices);

    // The picture as it is: its colours alone, point sampled and wrapped,
    // never blended, lit or drawn as lines.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetVertexShader(NULL);
    device->SetFVF(TILE_PREVIEW_FVF);
    device->SetTexture(0, tileTexture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(TilePreviewVertex));

    // The height field's sampling and fill as the rebuild and W left them.
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
    device->SetRenderState(D3DRS_FILLMODE, wireframeFill ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
}

void CMyD3DApplication::ReleaseTilePreview()
{
    ReleaseObject(tileTexture);
}
