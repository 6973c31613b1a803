// The objects a reset destroys: the batching vertex buffer and the two state
// blocks that switch the device into text state and back.
#include "font/texture_font.h"

namespace
{

// The alpha test keeps pixels whose alpha is at least 8 of 255. The faintest non-zero texel of the
// 4-bit atlas is 1/15, or 17 of 255, so it passes under an opaque text colour; under a colour with
// alpha 64 it comes to about 4 and is dropped.
const DWORD ALPHA_REFERENCE = 0x08;
const DWORD WRITE_ALL_CHANNELS = D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN |
                                 D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_ALPHA;

// Asks whether the current render target can blend; any answer that cannot
// be had counts as yes.
BOOL RenderTargetCanBlend(IDirect3DDevice9* pDevice)
{
    IDirect3D9* pDirect3D = NULL;
    // The call adds a reference to the Direct3D object, which the last lines give back.
    if (FAILED(pDevice->GetDirect3D(&pDirect3D)) || !pDirect3D)
    {
        return TRUE;
    }
    // Starting from TRUE lets each failed query below fall through to the answer yes; only a
    // refused format check changes it.
    BOOL bBlending = TRUE;
    D3DCAPS9 caps = {};
    D3DDISPLAYMODE displayMode = {};
    const HRESULT hrCaps = pDevice->GetDeviceCaps(&caps);
    const HRESULT hrMode = pDevice->GetDisplayMode(0, &displayMode);
    IDirect3DSurface9* pRenderTarget = NULL;
    if (SUCCEEDED(pDevice->GetRenderTarget(0, &pRenderTarget)) && pRenderTarget)
    {
        D3DSURFACE_DESC desc = {};
        // Without the adapter and its format there is nothing to ask.
        if (SUCCEEDED(hrCaps) && SUCCEEDED(hrMode) && SUCCEEDED(pRenderTarget->GetDesc(&desc)) &&
            FAILED(
                pDirect3D->CheckDeviceFormat(caps.AdapterOrdinal, caps.DeviceType, displayMode.Format,
                                             D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING,
                                             D3DRTYPE_SURFACE, desc.Format)))
        {
            bBlending = FALSE;
        }
    }
    // GetRenderTarget added a reference. Left unreleased on a default-pool surface, it would make
    // a later device reset fail.
    if (pRenderTarget)
    {
        pRenderTarget->Release();
        pRenderTarget = NULL;
    }
    pDirect3D->Release();
    pDirect3D = NULL;
    return bBlending;
}

} // namespace

// Between BeginStateBlock and EndStateBlock the device records the calls instead of carrying them
// out, so the caller's current state is untouched. The atlas must exist by then, since the block
// records it as the texture of stage 0.
void CTextureFont::RecordTextState(IDirect3DStateBlock9** ppBlock, BOOL bBlending)
{
    device->BeginStateBlock();
    device->SetTexture(0, atlas);
    device->SetRenderState(D3DRS_ZENABLE, (styleFlags & FONT_STYLE_DEPTH_TEST) ? TRUE : FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, bBlending);
    if (bBlending)
    {
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    // On with or without blending: on a target that cannot blend, this test alone cuts the glyph's
    // shape out of its cell.
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, ALPHA_REFERENCE);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    // The screen quads wind clockwise (bottom left, top left, bottom right), so they survive this
    // culling; a quad mirrored by one negative scale would vanish.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->SetRenderState(D3DRS_CLIPPING, TRUE);
    device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, WRITE_ALL_CHANNELS);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    // Stage 1 ends the texture cascade, so stages the application left enabled cannot alter the
    // text.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    // Having both filters in the list also means that applying savedState undoes the linear
    // filtering BeginTextState sets for TEXT_FILTERED.
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    device->EndStateBlock(ppBlock);
}

// Runs after BuildDeviceResources, which supplies the device and the atlas, and again after a
// reset once FreeVolatileResources has dropped the old objects; a pointer still held here would be
// overwritten and its object leaked.
HRESULT CTextureFont::BuildVolatileResources()
{
    if (!device)
    {
        return E_FAIL;
    }
    // The buffer declares no format: each drawing operation sets its own.
    const HRESULT hr =
        device->CreateVertexBuffer(TEXT_VERTEX_BUFFER_BYTES, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0,
                                   D3DPOOL_DEFAULT, &vertexBuffer, NULL);
    if (FAILED(hr))
    {
        return hr;
    }

    // Asked once for both blocks, because the blend factors are recorded only when blending is on
    // and the two lists must match. The answer comes from the render target set at this moment and
    // stands until the next build.
    const BOOL bBlending = RenderTargetCanBlend(device);
    // Both blocks hold the same states: the first takes the caller's values
    // when captured, the second switches to text.
    RecordTextState(&savedState, bBlending);
    RecordTextState(&drawState, bBlending);
    return S_OK;
}

// Must run before a device reset, which fails while default-pool buffers or state blocks are
// alive. Clearing the pointers makes a second call, such as the destructor's, do nothing and makes
// ReadyToDraw refuse to draw until the next build.
HRESULT CTextureFont::FreeVolatileResources()
{
    if (vertexBuffer)
    {
        vertexBuffer->Release();
        vertexBuffer = NULL;
    }
    if (savedState)
    {
        savedState->Release();
        savedState = NULL;
    }
    if (drawState)
    {
        drawState->Release();
        drawState = NULL;
    }
    return S_OK;
}
