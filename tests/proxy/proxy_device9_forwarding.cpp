// The methods of the proxy's IDirect3DDevice9 that only forward: each goes
// to the system's device unless the program has released the device, the
// objects it takes are unwrapped and those it hands out wrapped
// (proxy_children.h), and a call the system rejects is recorded.
#include "tests/proxy/proxy_children.h"
#include "tests/proxy/proxy_device9.h"
#include "tests/proxy/proxy_log.h"

// Every method below opens with IsAlive and returns before touching system when the answer is
// false, since the system device may be gone by then. The fallback fits the return type:
// D3DERR_INVALIDCALL for an HRESULT, zero for a number or flag, nothing for void. Keep that guard
// first in any method added here.
UINT STDMETHODCALLTYPE CProxyDevice9::GetAvailableTextureMem()
{
    if (!IsAlive("GetAvailableTextureMem"))
    {
        return 0;
    }
    // Not passed through Checked, because this is an amount of memory and not an HRESULT. Read as
    // one, 2 GB or more (0x80000000 and up) has the top bit set and would look like a failure.
    return system->GetAvailableTextureMem();
}

// The model for methods that neither take nor give out an object: the system is called first, then
// Checked gets the method's name with the result. The name is written out by hand in each place,
// so a copied method needs all its strings changed or the record will blame the wrong call.
HRESULT STDMETHODCALLTYPE CProxyDevice9::EvictManagedResources()
{
    if (!IsAlive("EvictManagedResources"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("EvictManagedResources", system->EvictManagedResources());
}

// The system fills the caller's structure directly. On the early return pCaps is left untouched,
// so a caller has to test the result before reading it; the same goes for the other getters here.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetDeviceCaps(D3DCAPS9* pCaps)
{
    if (!IsAlive("GetDeviceCaps"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetDeviceCaps", system->GetDeviceCaps(pCaps));
}

// The swap chain number is not checked here. A number out of range is left for the system to
// refuse, and that refusal then goes through Checked.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetDisplayMode(UINT uSwapChain, D3DDISPLAYMODE* pMode)
{
    if (!IsAlive("GetDisplayMode"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetDisplayMode", system->GetDisplayMode(uSwapChain, pMode));
}

// The answer describes the system's device and is passed on unedited; the device type in it comes
// from the system and not from the type field.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters)
{
    if (!IsAlive("GetCreationParameters"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetCreationParameters", system->GetCreationParameters(pParameters));
}

// The system can only work with surfaces it made itself, so the wrapper that the program holds has
// to be exchanged for the system's surface by Unwrap. The method's name goes along, as it does to
// IsAlive and Checked.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetCursorProperties(UINT uXHotSpot, UINT uYHotSpot,
                                                             IDirect3DSurface9* pCursorBitmap)
{
    if (!IsAlive("SetCursorProperties"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked(
        "SetCursorProperties",
        system->SetCursorProperties(uXHotSpot, uYHotSpot, Unwrap(pCursorBitmap, "SetCursorProperties")));
}

// With no return value there is nothing to give to Checked, and after the release the call is
// dropped without the caller being told.
void STDMETHODCALLTYPE CProxyDevice9::SetCursorPosition(int nX, int nY, DWORD dwFlags)
{
    if (!IsAlive("SetCursorPosition"))
    {
        return;
    }
    system->SetCursorPosition(nX, nY, dwFlags);
}

// The result is the cursor's previous visibility, not success or failure, so it must not go
// through Checked. After the release the 0 reads as a cursor that was hidden.
WINBOOL STDMETHODCALLTYPE CProxyDevice9::ShowCursor(WINBOOL bShow)
{
    if (!IsAlive("ShowCursor"))
    {
        return 0;
    }
    return system->ShowCursor(bShow);
}

// The model for methods that give out an object. Read it from the inside: the system writes its
// own pointer to *ppSwapChain, Checked sees the result, and HandOut then gets that result, the
// place of the pointer and the function that wraps it. Arguments are evaluated before a function's
// body runs, so HandOut starts only after the system has written the pointer. Without the wrapper,
// the swap chain's Present would never reach PresentThrough.
HRESULT STDMETHODCALLTYPE CProxyDevice9::CreateAdditionalSwapChain(
    D3DPRESENT_PARAMETERS* pPresentationParameters, IDirect3DSwapChain9** ppSwapChain)
{
    if (!IsAlive("CreateAdditionalSwapChain"))
    {
        return D3DERR_INVALIDCALL;
    }
    // The parameters are passed on without a copy, because the system writes back to them: a
    // BackBufferCount of 0, for example, comes back as 1.
    return HandOut(this,
                   Checked("CreateAdditionalSwapChain",
                           system->CreateAdditionalSwapChain(pPresentationParameters, ppSwapChain)),
                   ppSwapChain, WrapSwapChain);
}

// A getter needs HandOut as much as a creator does: the system knows nothing of the wrappers and
// answers with its own pointer, to which it has added a reference.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetSwapChain(UINT uSwapChain, IDirect3DSwapChain9** ppSwapChain)
{
    if (!IsAlive("GetSwapChain"))
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut(this, Checked("GetSwapChain", system->GetSwapChain(uSwapChain, ppSwapChain)), ppSwapChain,
                   WrapSwapChain);
}

// A live device has at least its implicit swap chain, so the 0 of the early return can't be
// mistaken for a real answer.
UINT STDMETHODCALLTYPE CProxyDevice9::GetNumberOfSwapChains()
{
    if (!IsAlive("GetNumberOfSwapChains"))
    {
        return 0;
    }
    return system->GetNumberOfSwapChains();
}

// Here type is the parameter, the kind of back buffer, and not the device type kept in the field
// of the same name. The surface comes with a reference, which the program has to release before a
// Reset can succeed.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetBackBuffer(UINT uSwapChain, UINT uBackBuffer,
                                                       D3DBACKBUFFER_TYPE type,
                                                       IDirect3DSurface9** ppBackBuffer)
{
    if (!IsAlive("GetBackBuffer"))
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut(
        this, Checked("GetBackBuffer", system->GetBackBuffer(uSwapChain, uBackBuffer, type, ppBackBuffer)),
        ppBackBuffer, WrapSurface);
}

// The status changes while the display is being scanned, so each call has to ask the system again;
// nothing is kept here.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetRasterStatus(UINT uSwapChain, D3DRASTER_STATUS* pRasterStatus)
{
    if (!IsAlive("GetRasterStatus"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetRasterStatus", system->GetRasterStatus(uSwapChain, pRasterStatus));
}

// Whether dialogs are possible depends on how the device was created, and the system decides it; a
// refusal reaches the program through Checked unchanged.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetDialogBoxMode(WINBOOL bEnableDialogs)
{
    if (!IsAlive("SetDialogBoxMode"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetDialogBoxMode", system->SetDialogBoxMode(bEnableDialogs));
}

// The interface gives no result, so a ramp that the system doesn't accept can't be noticed or
// recorded here.
void STDMETHODCALLTYPE CProxyDevice9::SetGammaRamp(UINT uSwapchainIdx, DWORD dwFlags,
                                                   const D3DGAMMARAMP* pRamp)
{
    if (!IsAlive("SetGammaRamp"))
    {
        return;
    }
    system->SetGammaRamp(uSwapchainIdx, dwFlags, pRamp);
}

// After the release pRamp keeps whatever it held before, and the caller gets no sign of it, as
// there is no result to test.
void STDMETHODCALLTYPE CProxyDevice9::GetGammaRamp(UINT uSwapChain, D3DGAMMARAMP* pRamp)
{
    if (!IsAlive("GetGammaRamp"))
    {
        return;
    }
    system->GetGammaRamp(uSwapChain, pRamp);
}

// The arguments go on unchanged, so the system remains the judge of which usage, format and pool
// fit together. A uLevels of 0 asks for the full mipmap chain: 9 levels for 256 x 256, down to 1 x
// 1. pSharedHandle is a handle and not an interface, so it needs no wrapping.
HRESULT STDMETHODCALLTYPE CProxyDevice9::CreateTexture(UINT uWidth, UINT uHeight, UINT uLevels, DWORD dwUsage,
                                                       D3DFORMAT format, D3DPOOL pool,
                                                       IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle)
{
    if (!IsAlive("CreateTexture"))
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut(this,
                   Checked("CreateTexture", system->CreateTexture(uWidth, uHeight, uLevels, dwUsage, format,
                                                                  pool, ppTexture, pSharedHandle)),
                   ppTexture, WrapTexture);
}

// Together with CreateCubeTexture, this is the exception among the creators here: there is no
// HandOut, and the program gets the system's own object. Calls on that object bypass the proxy,
// and its hold on the system device is not in childrenHeld but belongs to what heldElsewhere is
// for.
HRESULT STDMETHODCALLTYPE CProxyDevice9::CreateVolumeTexture(UINT uWidth, UINT uHeight, UINT uDepth,
                                                             UINT uLevels, DWORD dwUsage, D3DFORMAT format,
                                                             D3DPOOL pool,
                                                             IDirect3DVolumeTexture9** ppVolumeTexture,
                                                             HANDLE* pSharedHandle)
{
    if (!IsAlive("CreateVolumeTexture"))
    {
        return D3DERR_INVALIDCALL;
    }
    // The program makes none; were it to, the report says so.
    RecordUnwrappedObject();
    // The record is already made at this point, so it stands for the attempt, whatever the system
    // answers.
    return Checked("CreateVolumeTexture",
                   system->CreateVolumeTexture(uWidth, uHeight, uDepth, uLevels, dwUsage, format, pool,
                                               ppVolumeTexture, pSharedHandle));
}

// To wrap cube textures, replace both the record and the plain return with a HandOut and a wrap
// function, as in CreateTexture. Leaving the record in would report a wrapped object as unwrapped.
HRESULT STDMETHODCALLTYPE CProxyDevice9::CreateCubeTexture(UINT uEdgeLength, UINT uLevels, DWORD dwUsage,
                                                           D3DFORMAT format, D3DPOOL pool,
                                                           IDirect3DCubeTexture9** ppCubeTexture,
                                                           HANDLE* pSharedHandle)
{
    if (!IsAlive("CreateCubeTexture"))
    {
        return D3DERR_INVALIDCALL;
    }
    // The program makes none; were it to, the report says so.
    RecordUnwrappedObject();
    return Checked("CreateCubeTexture", system->CreateCubeTexture(uEdgeLength, uLevels, dwUsage, format, pool,
                                                                  ppCubeTexture, pSharedHandle));
}

// uLength is in bytes, not vertices: 4 vertices of 20 bytes need 80. A dwFVF of 0 is valid and
// means that the layout is described elsewhere, by a vertex declaration.
HRESULT STDMETHODCALLTYPE CProxyDevice9::CreateVertexBuffer(UINT uLength, DWORD dwUsage, DWORD dwFVF,
                                                            D3DPOOL pool,
                                                            IDirect3DVertexBuffer9** ppVertexBuffer,
                                                            HANDLE* pSharedHandle)
{
    if (!IsAlive("CreateVertexBuffer"))
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut(this,
                   Checked("CreateVertexBuffer", system->CreateVertexBuffer(uLength, dwUsage, dwFVF, pool,
                                                                            ppVertexBuffer, pSharedHandle)),
                   ppVertexBuffer, WrapVertexBuffer);
}

// uLength is in bytes here too, and format sets the size of an index: 6 indices take 12 bytes as
// D3DFMT_INDEX16 and 24 as D3DFMT_INDEX32.
HRESULT STDMETHODCALLTYPE CProxyDevice9::CreateIndexBuffer(UINT uLength, DWORD dwUsage, D3DFORMAT format,
                                                           D3DPOOL pool,
                                                           IDirect3DIndexBuffer9** ppIndexBuffer,
                                                           HANDLE* pSharedHandle)
{
    if (!IsAlive("CreateIndexBuffer"))
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut(this,
                   Checked("CreateIndexBuffer", system->CreateIndexBuffer(uLength, dwUsage, format, pool,
                                                                          ppIndexBuffer, pSharedHandle)),
                   ppIndexBuffer, WrapIndexBuffer);
}

// The result is a bare surface with no texture around it. Back buffers, depth surfaces and plain
// surfaces share the interface IDirect3DSurface9, so the one WrapSurface serves them all.
HRESULT STDMETHODCALLTYPE CProxyDevice9::CreateRenderTarget(UINT uWidth, UINT uHeight, D3DFORMAT format,
                                                            D3DMULTISAMPLE_TYPE multiSample,
                                                            DWORD dwMultisampleQuality, WINBOOL bLockable,
                                                            IDirect3DSurface9** ppSurface,
                                                            HANDLE* pSharedHandle)
{
    if (!IsAlive("CreateRenderTarget"))
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut(
        this,
        Checked("CreateRenderTarget",
                system->CreateRenderTarget(uWidth, uHeight, format, multiSample, dwMultisampleQuality,
                                           bLockable, ppSurface, pSharedHandle)),
        ppSurface, WrapSurface);
}

// bDiscard stands where CreateRenderTarget has bLockable. The two methods take the same parameter
// types in the same order, so calling the wrong one on system would still compile.
HRESULT STDMETHODCALLTYPE CProxyDevice9::CreateDepthStencilSurface(
    UINT uWidth, UINT uHeight, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample, DWORD dwMultisampleQuality,
    WINBOOL bDiscard, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle)
{
    if (!IsAlive("CreateDepthStencilSurface"))
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut(
        this,
        Checked("CreateDepthStencilSurface",
                system->CreateDepthStencilSurface(uWidth, uHeight, format, multiSample, dwMultisampleQuality,
                                                  bDiscard, ppSurface, pSharedHandle)),
        ppSurface, WrapSurface);
}

// The surface receives the data, but the program already owns it: it is an object passed in, to be
// unwrapped, and not one to hand out.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetFrontBufferData(UINT uSwapChain, IDirect3DSurface9* pDestSurface)
{
    if (!IsAlive("GetFrontBufferData"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetFrontBufferData",
                   system->GetFrontBufferData(uSwapChain, Unwrap(pDestSurface, "GetFrontBufferData")));
}

// Both surfaces need unwrapping. C++ doesn't fix which argument is evaluated first, so nothing may
// depend on the source being unwrapped before the destination. A null rectangle means the whole
// surface and goes on as it is.
HRESULT STDMETHODCALLTYPE CProxyDevice9::StretchRect(IDirect3DSurface9* pSrcSurface, const RECT* pSrcRect,
                                                     IDirect3DSurface9* pDstSurface, const RECT* pDstRect,
                                                     D3DTEXTUREFILTERTYPE filter)
{
    if (!IsAlive("StretchRect"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("StretchRect", system->StretchRect(Unwrap(pSrcSurface, "StretchRect"), pSrcRect,
                                                      Unwrap(pDstSurface, "StretchRect"), pDstRect, filter));
}

// A null pRect fills the whole surface. Only the surface is an object of the proxy; the rectangle
// and the colour are plain data.
HRESULT STDMETHODCALLTYPE CProxyDevice9::ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect,
                                                   D3DCOLOR color)
{
    if (!IsAlive("ColorFill"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("ColorFill", system->ColorFill(Unwrap(pSurface, "ColorFill"), pRect, color));
}

// The pool decides what the surface is good for: one in D3DPOOL_SYSTEMMEM can receive the data of
// GetRenderTargetData and GetFrontBufferData, one in D3DPOOL_DEFAULT can't.
HRESULT STDMETHODCALLTYPE CProxyDevice9::CreateOffscreenPlainSurface(UINT uWidth, UINT uHeight,
                                                                     D3DFORMAT format, D3DPOOL pool,
                                                                     IDirect3DSurface9** ppSurface,
                                                                     HANDLE* pSharedHandle)
{
    if (!IsAlive("CreateOffscreenPlainSurface"))
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut(
        this,
        Checked("CreateOffscreenPlainSurface",
                system->CreateOffscreenPlainSurface(uWidth, uHeight, format, pool, ppSurface, pSharedHandle)),
        ppSurface, WrapSurface);
}

// Null is a legitimate argument for an index above 0, where it switches the target off, so Unwrap
// can be given null here. For index 0 the system refuses it. A new target 0 also resets the
// system's viewport to the target's full size; the proxy keeps no copy that would have to follow.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetRenderTarget(DWORD dwRenderTargetIndex,
                                                         IDirect3DSurface9* pRenderTarget)
{
    if (!IsAlive("SetRenderTarget"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetRenderTarget",
                   system->SetRenderTarget(dwRenderTargetIndex, Unwrap(pRenderTarget, "SetRenderTarget")));
}

HRESULT STDMETHODCALLTYPE CProxyDevice9::GetRenderTarget(DWORD dwRenderTargetIndex,
                                                         IDirect3DSurface9** ppRenderTarget)
{
    if (!IsAlive("GetRenderTarget"))
    {
        return D3DERR_INVALIDCALL;
    }
    // HandOut is reached after a failure too, for instance when no target is set at this index. It
    // gets the failing result along with the pointer, so it can tell that there is no object to
    // wrap.
    return HandOut(this,
                   Checked("GetRenderTarget", system->GetRenderTarget(dwRenderTargetIndex, ppRenderTarget)),
                   ppRenderTarget, WrapSurface);
}

// Null is valid and means drawing without a depth buffer, so it can reach Unwrap here.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil)
{
    if (!IsAlive("SetDepthStencilSurface"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetDepthStencilSurface",
                   system->SetDepthStencilSurface(Unwrap(pNewZStencil, "SetDepthStencilSurface")));
}

// With no depth surface set the system answers D3DERR_NOTFOUND. That is a failing result like any
// other on its way through Checked and HandOut, though for the program it may be an ordinary
// answer.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface)
{
    if (!IsAlive("GetDepthStencilSurface"))
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut(this, Checked("GetDepthStencilSurface", system->GetDepthStencilSurface(ppZStencilSurface)),
                   ppZStencilSurface, WrapSurface);
}

// The matrix is kept by the system alone. No copy is made here, so GetTransform and
// MultiplyTransform always work from the system's state.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* pMatrix)
{
    if (!IsAlive("SetTransform"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetTransform", system->SetTransform(state, pMatrix));
}

HRESULT STDMETHODCALLTYPE CProxyDevice9::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* pMatrix)
{
    if (!IsAlive("GetTransform"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetTransform", system->GetTransform(state, pMatrix));
}

// Changes the system's current matrix in place, so calling it twice applies pMatrix twice. It
// can't be replaced by a SetTransform with the same argument.
HRESULT STDMETHODCALLTYPE CProxyDevice9::MultiplyTransform(D3DTRANSFORMSTATETYPE state,
                                                           const D3DMATRIX* pMatrix)
{
    if (!IsAlive("MultiplyTransform"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("MultiplyTransform", system->MultiplyTransform(state, pMatrix));
}

HRESULT STDMETHODCALLTYPE CProxyDevice9::SetViewport(const D3DVIEWPORT9* pViewport)
{
    if (!IsAlive("SetViewport"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetViewport", system->SetViewport(pViewport));
}

// Asks the system rather than remembering the last SetViewport, because the system also changes
// the viewport itself, as after SetRenderTarget or Reset.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetViewport(D3DVIEWPORT9* pViewport)
{
    if (!IsAlive("GetViewport"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetViewport", system->GetViewport(pViewport));
}

// The structure is passed on by pointer, and a material holds only plain values, so nothing in it
// has to be unwrapped.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetMaterial(const D3DMATERIAL9* pMaterial)
{
    if (!IsAlive("SetMaterial"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetMaterial", system->SetMaterial(pMaterial));
}

HRESULT STDMETHODCALLTYPE CProxyDevice9::GetMaterial(D3DMATERIAL9* pMaterial)
{
    if (!IsAlive("GetMaterial"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetMaterial", system->GetMaterial(pMaterial));
}

// Describes the light but doesn't switch it on; that takes a LightEnable with the same index.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetLight(DWORD dwIndex, const D3DLIGHT9* pLight)
{
    if (!IsAlive("SetLight"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetLight", system->SetLight(dwIndex, pLight));
}

// Fails for an index that was never set. The failure goes through Checked and pLight holds nothing
// to rely on.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetLight(DWORD dwIndex, D3DLIGHT9* pLight)
{
    if (!IsAlive("GetLight"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetLight", system->GetLight(dwIndex, pLight));
}

// An index that SetLight never described is accepted: the system then creates a default light for
// it, so success here doesn't show that SetLight came first.
HRESULT STDMETHODCALLTYPE CProxyDevice9::LightEnable(DWORD dwIndex, WINBOOL bEnable)
{
    if (!IsAlive("LightEnable"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("LightEnable", system->LightEnable(dwIndex, bEnable));
}

HRESULT STDMETHODCALLTYPE CProxyDevice9::GetLightEnable(DWORD dwIndex, WINBOOL* pEnable)
{
    if (!IsAlive("GetLightEnable"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetLightEnable", system->GetLightEnable(dwIndex, pEnable));
}

// pPlane must point to four floats, A, B, C and D, though the signature gives no length. A point
// is kept when Ax + By + Cz + Dw is not negative: with 0, 1, 0, -2 and w = 1, y = 3 gives 1 and is
// kept, y = 1 gives -1 and is cut.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetClipPlane(DWORD dwIndex, const float* pPlane)
{
    if (!IsAlive("SetClipPlane"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetClipPlane", system->SetClipPlane(dwIndex, pPlane));
}

// Writes four floats, so pPlane needs room for all of them.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetClipPlane(DWORD dwIndex, float* pPlane)
{
    if (!IsAlive("GetClipPlane"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetClipPlane", system->GetClipPlane(dwIndex, pPlane));
}

// dwValue is passed as raw bits. States that are floats by nature, such as the fog start, expect
// the bit pattern of the float: 1.0f goes in as 0x3F800000 and not as 1.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetRenderState(D3DRENDERSTATETYPE state, DWORD dwValue)
{
    if (!IsAlive("SetRenderState"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetRenderState", system->SetRenderState(state, dwValue));
}

// On a device created with D3DCREATE_PUREDEVICE the system refuses to read back most states; the
// refusal then passes through Checked like any other.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetRenderState(D3DRENDERSTATETYPE state, DWORD* pValue)
{
    if (!IsAlive("GetRenderState"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetRenderState", system->GetRenderState(state, pValue));
}

// type is the parameter, which selects the states to capture, and not the field with the device
// type. State blocks have to be released before a Reset, so each one the program holds matters
// there.
HRESULT STDMETHODCALLTYPE CProxyDevice9::CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** ppSB)
{
    if (!IsAlive("CreateStateBlock"))
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut(this, Checked("CreateStateBlock", system->CreateStateBlock(type, ppSB)), ppSB,
                   WrapStateBlock);
}

// Until EndStateBlock the system records the state calls it gets instead of applying them. The
// setters here forward in the same way during that time, so nothing has to be switched in the
// proxy.
HRESULT STDMETHODCALLTYPE CProxyDevice9::BeginStateBlock()
{
    if (!IsAlive("BeginStateBlock"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("BeginStateBlock", system->BeginStateBlock());
}

// The block comes into being only here, which is why this method has the HandOut and
// BeginStateBlock has none.
HRESULT STDMETHODCALLTYPE CProxyDevice9::EndStateBlock(IDirect3DStateBlock9** ppSB)
{
    if (!IsAlive("EndStateBlock"))
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut(this, Checked("EndStateBlock", system->EndStateBlock(ppSB)), ppSB, WrapStateBlock);
}

// Clip status is plain data for the system, so it needs Checked but no unwrapping.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetClipStatus(const D3DCLIPSTATUS9* pClipStatus)
{
    if (!IsAlive("SetClipStatus"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetClipStatus", system->SetClipStatus(pClipStatus));
}

HRESULT STDMETHODCALLTYPE CProxyDevice9::GetClipStatus(D3DCLIPSTATUS9* pClipStatus)
{
    if (!IsAlive("GetClipStatus"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetClipStatus", system->GetClipStatus(pClipStatus));
}

// The interface promises no more than a base texture, hence WrapBaseTexture and not WrapTexture.
// With nothing set at the stage the call succeeds and gives null, so HandOut can meet success
// without an object.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetTexture(DWORD dwStage, IDirect3DBaseTexture9** ppTexture)
{
    if (!IsAlive("GetTexture"))
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut(this, Checked("GetTexture", system->GetTexture(dwStage, ppTexture)), ppTexture,
                   WrapBaseTexture);
}

// Null clears the stage and is an everyday argument, so Unwrap has to be reckoned to see it often.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetTexture(DWORD dwStage, IDirect3DBaseTexture9* pTexture)
{
    if (!IsAlive("SetTexture"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetTexture", system->SetTexture(dwStage, Unwrap(pTexture, "SetTexture")));
}

// type names the texture stage state and hides the device's field, here and in the setter.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetTextureStageState(DWORD dwStage, D3DTEXTURESTAGESTATETYPE type,
                                                              DWORD* pValue)
{
    if (!IsAlive("GetTextureStageState"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetTextureStageState", system->GetTextureStageState(dwStage, type, pValue));
}

// Filtering and addressing are not among these states; in Direct3D 9 they belong to
// SetSamplerState.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetTextureStageState(DWORD dwStage, D3DTEXTURESTAGESTATETYPE type,
                                                              DWORD dwValue)
{
    if (!IsAlive("SetTextureStageState"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetTextureStageState", system->SetTextureStageState(dwStage, type, dwValue));
}

// The early return leaves *pValue as it was, so a caller that ignores the result would read its
// own old value.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetSamplerState(DWORD dwSampler, D3DSAMPLERSTATETYPE type,
                                                         DWORD* pValue)
{
    if (!IsAlive("GetSamplerState"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetSamplerState", system->GetSamplerState(dwSampler, type, pValue));
}

// Sampler numbers are not one run from 0: the vertex samplers start at D3DVERTEXTEXTURESAMPLER0,
// which is 257. A simple upper limit added here would therefore turn away valid calls.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetSamplerState(DWORD dwSampler, D3DSAMPLERSTATETYPE type,
                                                         DWORD dwValue)
{
    if (!IsAlive("SetSamplerState"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetSamplerState", system->SetSamplerState(dwSampler, type, dwValue));
}

// Judges the texture and render states set at that moment, so the answer holds only until one of
// them is changed.
HRESULT STDMETHODCALLTYPE CProxyDevice9::ValidateDevice(DWORD* pNumPasses)
{
    if (!IsAlive("ValidateDevice"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("ValidateDevice", system->ValidateDevice(pNumPasses));
}

// There is no count in the signature: the system reads a full palette of 256 entries from
// pEntries, whatever the program means to use.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetPaletteEntries(UINT uPaletteIdx, const PALETTEENTRY* pEntries)
{
    if (!IsAlive("SetPaletteEntries"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetPaletteEntries", system->SetPaletteEntries(uPaletteIdx, pEntries));
}

// Writes 256 entries, so a smaller array would be overrun.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetPaletteEntries(UINT uPaletteNumber, PALETTEENTRY* pEntries)
{
    if (!IsAlive("GetPaletteEntries"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetPaletteEntries", system->GetPaletteEntries(uPaletteNumber, pEntries));
}

// Takes a palette's number and not its colours; those have to be given first with
// SetPaletteEntries under the same number.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetCurrentTexturePalette(UINT uPaletteNumber)
{
    if (!IsAlive("SetCurrentTexturePalette"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetCurrentTexturePalette", system->SetCurrentTexturePalette(uPaletteNumber));
}

HRESULT STDMETHODCALLTYPE CProxyDevice9::GetCurrentTexturePalette(UINT* pPaletteNumber)
{
    if (!IsAlive("GetCurrentTexturePalette"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetCurrentTexturePalette", system->GetCurrentTexturePalette(pPaletteNumber));
}

// The rectangle is stored by the system but has an effect only while D3DRS_SCISSORTESTENABLE is
// on, so success here doesn't mean that drawing is being cut.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetScissorRect(const RECT* pRect)
{
    if (!IsAlive("SetScissorRect"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetScissorRect", system->SetScissorRect(pRect));
}

// Reads the system's rectangle, which a change of render target 0 resets without any
// SetScissorRect from the program.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetScissorRect(RECT* pRect)
{
    if (!IsAlive("GetScissorRect"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetScissorRect", system->GetScissorRect(pRect));
}

// Switching is meant for devices created with mixed vertex processing; on others the system
// decides what to accept, and Checked gets its answer.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetSoftwareVertexProcessing(WINBOOL bSoftware)
{
    if (!IsAlive("SetSoftwareVertexProcessing"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetSoftwareVertexProcessing", system->SetSoftwareVertexProcessing(bSoftware));
}

// A flag and not an HRESULT, so there is no Checked. The 0 after the release is the same value as
// for hardware processing.
WINBOOL STDMETHODCALLTYPE CProxyDevice9::GetSoftwareVertexProcessing()
{
    if (!IsAlive("GetSoftwareVertexProcessing"))
    {
        return 0;
    }
    return system->GetSoftwareVertexProcessing();
}

HRESULT STDMETHODCALLTYPE CProxyDevice9::SetNPatchMode(float fNSegments)
{
    if (!IsAlive("SetNPatchMode"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetNPatchMode", system->SetNPatchMode(fNSegments));
}

// The 0 converts to 0.0f, which is also the value for N-patches switched off. The number is
// returned directly, as it is no result code.
float STDMETHODCALLTYPE CProxyDevice9::GetNPatchMode()
{
    if (!IsAlive("GetNPatchMode"))
    {
        return 0;
    }
    return system->GetNPatchMode();
}

// Two of the arguments are objects and each is unwrapped under the same method name. pVertexDecl
// may be null, so Unwrap can be given null for it. The vertices read come from the streams set
// earlier, which the system already holds as its own buffers, thanks to the Unwrap in
// SetStreamSource.
HRESULT STDMETHODCALLTYPE CProxyDevice9::ProcessVertices(UINT uSrcStartIndex, UINT uDestIndex,
                                                         UINT uVertexCount,
                                                         IDirect3DVertexBuffer9* pDestBuffer,
                                                         IDirect3DVertexDeclaration9* pVertexDecl,
                                                         DWORD dwFlags)
{
    if (!IsAlive("ProcessVertices"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("ProcessVertices",
                   system->ProcessVertices(uSrcStartIndex, uDestIndex, uVertexCount,
                                           Unwrap(pDestBuffer, "ProcessVertices"),
                                           Unwrap(pVertexDecl, "ProcessVertices"), dwFlags));
}

// The elements come without a count: the array has to end with D3DDECL_END, or the system reads
// past it.
HRESULT STDMETHODCALLTYPE CProxyDevice9::CreateVertexDeclaration(const D3DVERTEXELEMENT9* pElements,
                                                                 IDirect3DVertexDeclaration9** ppDeclaration)
{
    if (!IsAlive("CreateVertexDeclaration"))
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut(
        this, Checked("CreateVertexDeclaration", system->CreateVertexDeclaration(pElements, ppDeclaration)),
        ppDeclaration, WrapVertexDeclaration);
}

// Sets the same state as SetFVF, and the later of the two calls wins.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl)
{
    if (!IsAlive("SetVertexDeclaration"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetVertexDeclaration",
                   system->SetVertexDeclaration(Unwrap(pDecl, "SetVertexDeclaration")));
}

// After SetFVF the system can answer with a declaration it made itself, so the object to wrap here
// need not be one that came from CreateVertexDeclaration.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl)
{
    if (!IsAlive("GetVertexDeclaration"))
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut(this, Checked("GetVertexDeclaration", system->GetVertexDeclaration(ppDecl)), ppDecl,
                   WrapVertexDeclaration);
}

// Replaces a declaration set before, so the program has to set its own again to return to it.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetFVF(DWORD dwFVF)
{
    if (!IsAlive("SetFVF"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetFVF", system->SetFVF(dwFVF));
}

HRESULT STDMETHODCALLTYPE CProxyDevice9::GetFVF(DWORD* pFVF)
{
    if (!IsAlive("GetFVF"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetFVF", system->GetFVF(pFVF));
}

// No length is passed: the byte code ends with its own end token, and the system reads up to it.
// Anything cut short before that token would be read past its end.
HRESULT STDMETHODCALLTYPE CProxyDevice9::CreateVertexShader(const DWORD* pByteCode,
                                                            IDirect3DVertexShader9** ppShader)
{
    if (!IsAlive("CreateVertexShader"))
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut(this, Checked("CreateVertexShader", system->CreateVertexShader(pByteCode, ppShader)),
                   ppShader, WrapVertexShader);
}

// Null goes back to fixed-function vertex processing, so Unwrap can be given null here.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetVertexShader(IDirect3DVertexShader9* pShader)
{
    if (!IsAlive("SetVertexShader"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetVertexShader", system->SetVertexShader(Unwrap(pShader, "SetVertexShader")));
}

// Succeeds with null when no shader is set; the result alone therefore doesn't tell the program
// that it got an object.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetVertexShader(IDirect3DVertexShader9** ppShader)
{
    if (!IsAlive("GetVertexShader"))
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut(this, Checked("GetVertexShader", system->GetVertexShader(ppShader)), ppShader,
                   WrapVertexShader);
}

// uCount counts registers of four floats and not single floats: uRegIdx 10 with uCount 3 sets
// registers 10 to 12 and reads 12 floats from pData.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetVertexShaderConstantF(UINT uRegIdx, const float* pData,
                                                                  UINT uCount)
{
    if (!IsAlive("SetVertexShaderConstantF"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetVertexShaderConstantF", system->SetVertexShaderConstantF(uRegIdx, pData, uCount));
}

// The count is in registers here too, so pConstantData needs room for 4 * uVector4fCount floats:
// 16 for a count of 4.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetVertexShaderConstantF(UINT uStartRegister, float* pConstantData,
                                                                  UINT uVector4fCount)
{
    if (!IsAlive("GetVertexShaderConstantF"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetVertexShaderConstantF",
                   system->GetVertexShaderConstantF(uStartRegister, pConstantData, uVector4fCount));
}

// Integer registers also have four parts: a uCount of 2 reads 8 ints. They are numbered apart from
// the float registers, so register 0 here is not register 0 of SetVertexShaderConstantF.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetVertexShaderConstantI(UINT uRegIdx, const int* pData, UINT uCount)
{
    if (!IsAlive("SetVertexShaderConstantI"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetVertexShaderConstantI", system->SetVertexShaderConstantI(uRegIdx, pData, uCount));
}

// Fills four ints for each register asked for, so a count of 2 needs room for 8.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetVertexShaderConstantI(UINT uStartRegister, int* pConstantData,
                                                                  UINT uVector4iCount)
{
    if (!IsAlive("GetVertexShaderConstantI"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetVertexShaderConstantI",
                   system->GetVertexShaderConstantI(uStartRegister, pConstantData, uVector4iCount));
}

// Boolean registers hold a single value, so uCount is the number of elements: 4 reads four
// WINBOOLs. A WINBOOL is an int of 4 bytes, which makes that 16 bytes; an array of C++ bool would
// not do.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetVertexShaderConstantB(UINT uRegIdx, const WINBOOL* pData,
                                                                  UINT uCount)
{
    if (!IsAlive("SetVertexShaderConstantB"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetVertexShaderConstantB", system->SetVertexShaderConstantB(uRegIdx, pData, uCount));
}

// Writes one WINBOOL for each register, without the factor of four that the float and integer
// getters have.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetVertexShaderConstantB(UINT uStartRegister, WINBOOL* pConstantData,
                                                                  UINT uBoolCount)
{
    if (!IsAlive("GetVertexShaderConstantB"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetVertexShaderConstantB",
                   system->GetVertexShaderConstantB(uStartRegister, pConstantData, uBoolCount));
}

// Offset and stride are in bytes: with an offset of 100 and a stride of 20, vertex 5 starts at
// byte 200. A null buffer detaches the stream, so Unwrap can be given null.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetStreamSource(UINT uStreamNumber,
                                                         IDirect3DVertexBuffer9* pStreamData,
                                                         UINT uOffsetInBytes, UINT uStride)
{
    if (!IsAlive("SetStreamSource"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetStreamSource",
                   system->SetStreamSource(uStreamNumber, Unwrap(pStreamData, "SetStreamSource"),
                                           uOffsetInBytes, uStride));
}

// Three values come back, but only the buffer is an object to be wrapped; offset and stride are
// written by the system straight to the caller's variables.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetStreamSource(UINT uStreamNumber,
                                                         IDirect3DVertexBuffer9** ppStreamData,
                                                         UINT* pOffsetInBytes, UINT* pStride)
{
    if (!IsAlive("GetStreamSource"))
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut(this,
                   Checked("GetStreamSource",
                           system->GetStreamSource(uStreamNumber, ppStreamData, pOffsetInBytes, pStride)),
                   ppStreamData, WrapVertexBuffer);
}

// uDivider is more than a number: for instancing it carries a flag in its upper bits, as in
// D3DSTREAMSOURCE_INDEXEDDATA | 50 for 50 instances. It has to go on unaltered.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetStreamSourceFreq(UINT uStreamNumber, UINT uDivider)
{
    if (!IsAlive("SetStreamSourceFreq"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetStreamSourceFreq", system->SetStreamSourceFreq(uStreamNumber, uDivider));
}

// Gives back the value with its flag bits, so the caller must mask them off to get the bare count.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetStreamSourceFreq(UINT uStreamNumber, UINT* pDivider)
{
    if (!IsAlive("GetStreamSourceFreq"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetStreamSourceFreq", system->GetStreamSourceFreq(uStreamNumber, pDivider));
}

// The index size is not passed, because it belongs to the buffer's format. Null detaches the
// buffer and can reach Unwrap.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetIndices(IDirect3DIndexBuffer9* pIndexData)
{
    if (!IsAlive("SetIndices"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetIndices", system->SetIndices(Unwrap(pIndexData, "SetIndices")));
}

// The buffer comes back with a reference added; a program that only looks at it still has to
// release it.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetIndices(IDirect3DIndexBuffer9** ppIndexData)
{
    if (!IsAlive("GetIndices"))
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut(this, Checked("GetIndices", system->GetIndices(ppIndexData)), ppIndexData,
                   WrapIndexBuffer);
}

// Pixel and vertex shaders are separate interfaces with no common shader type, hence a wrap
// function for each kind. As in CreateVertexShader, the byte code has to carry its own end token.
HRESULT STDMETHODCALLTYPE CProxyDevice9::CreatePixelShader(const DWORD* pByteCode,
                                                           IDirect3DPixelShader9** ppShader)
{
    if (!IsAlive("CreatePixelShader"))
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut(this, Checked("CreatePixelShader", system->CreatePixelShader(pByteCode, ppShader)),
                   ppShader, WrapPixelShader);
}

// Null returns to the texture stages for pixel processing, so it is a normal value for Unwrap to
// get.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetPixelShader(IDirect3DPixelShader9* pShader)
{
    if (!IsAlive("SetPixelShader"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetPixelShader", system->SetPixelShader(Unwrap(pShader, "SetPixelShader")));
}

// Like the vertex shader getter, this can succeed with null when nothing is set, and HandOut then
// has no object to wrap.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetPixelShader(IDirect3DPixelShader9** ppShader)
{
    if (!IsAlive("GetPixelShader"))
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut(this, Checked("GetPixelShader", system->GetPixelShader(ppShader)), ppShader,
                   WrapPixelShader);
}

// Pixel shader registers are a set of their own: setting register 0 here leaves register 0 of the
// vertex shader alone. One count is again four floats, so uCount 2 reads 8.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetPixelShaderConstantF(UINT uRegIdx, const float* pData,
                                                                 UINT uCount)
{
    if (!IsAlive("SetPixelShaderConstantF"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetPixelShaderConstantF", system->SetPixelShaderConstantF(uRegIdx, pData, uCount));
}

// Needs room for four floats per register: 12 for a uVector4fCount of 3.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetPixelShaderConstantF(UINT uStartRegister, float* pConstantData,
                                                                 UINT uVector4fCount)
{
    if (!IsAlive("GetPixelShaderConstantF"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetPixelShaderConstantF",
                   system->GetPixelShaderConstantF(uStartRegister, pConstantData, uVector4fCount));
}

// Counts registers of four ints, so uCount 1 already reads 4 values.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetPixelShaderConstantI(UINT uRegIdx, const int* pData, UINT uCount)
{
    if (!IsAlive("SetPixelShaderConstantI"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetPixelShaderConstantI", system->SetPixelShaderConstantI(uRegIdx, pData, uCount));
}

// Writes 4 * uVector4iCount ints to pConstantData; the size of the array isn't passed and can't be
// checked here.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetPixelShaderConstantI(UINT uStartRegister, int* pConstantData,
                                                                 UINT uVector4iCount)
{
    if (!IsAlive("GetPixelShaderConstantI"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetPixelShaderConstantI",
                   system->GetPixelShaderConstantI(uStartRegister, pConstantData, uVector4iCount));
}

// One WINBOOL per register, as for the vertex shader: uCount 3 reads 3 values and not 12.
HRESULT STDMETHODCALLTYPE CProxyDevice9::SetPixelShaderConstantB(UINT uRegIdx, const WINBOOL* pData,
                                                                 UINT uCount)
{
    if (!IsAlive("SetPixelShaderConstantB"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetPixelShaderConstantB", system->SetPixelShaderConstantB(uRegIdx, pData, uCount));
}

// The last of the constant getters, and like the vertex one it writes exactly one WINBOOL for each
// register counted.
HRESULT STDMETHODCALLTYPE CProxyDevice9::GetPixelShaderConstantB(UINT uStartRegister, WINBOOL* pConstantData,
                                                                 UINT uBoolCount)
{
    if (!IsAlive("GetPixelShaderConstantB"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetPixelShaderConstantB",
                   system->GetPixelShaderConstantB(uStartRegister, pConstantData, uBoolCount));
}

// pSegmentCount points to four floats, one for each edge of the rectangle. A non-zero uHandle lets
// the system keep the patch for later calls, which may then leave pPatchInfo null.
HRESULT STDMETHODCALLTYPE CProxyDevice9::DrawRectPatch(UINT uHandle, const float* pSegmentCount,
                                                       const D3DRECTPATCH_INFO* pPatchInfo)
{
    if (!IsAlive("DrawRectPatch"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("DrawRectPatch", system->DrawRectPatch(uHandle, pSegmentCount, pPatchInfo));
}

// Needs three floats in pSegmentCount, one per edge of the triangle, where DrawRectPatch needs
// four.
HRESULT STDMETHODCALLTYPE CProxyDevice9::DrawTriPatch(UINT uHandle, const float* pSegmentCount,
                                                      const D3DTRIPATCH_INFO* pPatchInfo)
{
    if (!IsAlive("DrawTriPatch"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("DrawTriPatch", system->DrawTriPatch(uHandle, pSegmentCount, pPatchInfo));
}

// Frees a patch that the system kept under this handle. The handle is a number chosen by the
// program and not an object, so there is nothing to unwrap.
HRESULT STDMETHODCALLTYPE CProxyDevice9::DeletePatch(UINT uHandle)
{
    if (!IsAlive("DeletePatch"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("DeletePatch", system->DeletePatch(uHandle));
}

// A null ppQuery is allowed in Direct3D 9 and only asks whether this type of query is supported.
// HandOut can therefore get a success together with a null ppQuery, where there is no pointer to
// read or wrap. type is the kind of query and hides the device's field.
HRESULT STDMETHODCALLTYPE CProxyDevice9::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** ppQuery)
{
    if (!IsAlive("CreateQuery"))
    {
        return D3DERR_INVALIDCALL;
    }
    return HandOut(this, Checked("CreateQuery", system->CreateQuery(type, ppQuery)), ppQuery, WrapQuery);
}
