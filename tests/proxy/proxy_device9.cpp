// The proxy's IDirect3DDevice9: reference counting, the injected loss and
// reset failures, and the calls that Windows rejects where Wine lets them
// pass. The plain forwarding methods are in proxy_device9_forwarding.cpp.
#include "tests/proxy/proxy_device9.h"

#include "tests/proxy/proxy_children.h"
#include "tests/proxy/proxy_direct3d9.h"
#include "tests/proxy/proxy_log.h"

namespace
{

// The names are string literals, so one message can use two results without the second overwriting
// the first.
const char* PoolName(D3DPOOL pool)
{
    switch (pool)
    {
    case D3DPOOL_DEFAULT:
        return "D3DPOOL_DEFAULT";
    case D3DPOOL_MANAGED:
        return "D3DPOOL_MANAGED";
    case D3DPOOL_SYSTEMMEM:
        return "D3DPOOL_SYSTEMMEM";
    case D3DPOOL_SCRATCH:
        return "D3DPOOL_SCRATCH";
    default:
        return "an unknown pool";
    }
}

// A format that is not listed counts as having no stencil: D3DFMT_D24X8, for one, gives false.
bool HasStencil(D3DFORMAT format)
{
    return format == D3DFMT_D24S8 || format == D3DFMT_D15S1 || format == D3DFMT_D24X4S4 ||
           format == D3DFMT_D24FS8;
}

// The pool of a texture's first level; false for a kind of texture that has
// no levels to ask.
bool TexturePool(IDirect3DBaseTexture9* pTexture, D3DPOOL* pPool)
{
    // Stays false when no query succeeds, and *pPool then keeps the caller's value.
    bool bFound = false;
    IDirect3DTexture9* pPlain = NULL;
    IDirect3DCubeTexture9* pCube = NULL;
    IDirect3DVolumeTexture9* pVolume = NULL;
    if (SUCCEEDED(pTexture->QueryInterface(__uuidof(IDirect3DTexture9), reinterpret_cast<void**>(&pPlain))) &&
        pPlain)
    {
        // If GetLevelDesc fails without filling this in, *pPool receives the zero, which equals
        // D3DPOOL_DEFAULT. The caller must therefore go by the return value before using the pool.
        D3DSURFACE_DESC desc = {};
        bFound = SUCCEEDED(pPlain->GetLevelDesc(0, &desc));
        *pPool = desc.Pool;
        // Gives back the reference the query added; the cube and volume branches do the same.
        pPlain->Release();
    }
    else if (SUCCEEDED(pTexture->QueryInterface(__uuidof(IDirect3DCubeTexture9),
                                                reinterpret_cast<void**>(&pCube))) &&
             pCube)
    {
        D3DSURFACE_DESC desc = {};
        bFound = SUCCEEDED(pCube->GetLevelDesc(0, &desc));
        *pPool = desc.Pool;
        pCube->Release();
    }
    else if (SUCCEEDED(pTexture->QueryInterface(__uuidof(IDirect3DVolumeTexture9),
                                                reinterpret_cast<void**>(&pVolume))) &&
             pVolume)
    {
        D3DVOLUME_DESC desc = {};
        bFound = SUCCEEDED(pVolume->GetLevelDesc(0, &desc));
        *pPool = desc.Pool;
        pVolume->Release();
    }
    return bFound;
}

} // namespace

// No reference of pParent is taken here, yet ReleaseParentOnceGone releases one later. Whoever
// creates the device must have one to hand over.
CProxyDevice9::CProxyDevice9(CProxyDirect3D9* pParent, IDirect3DDevice9* pSystem, D3DDEVTYPE deviceType,
                             int nNumber)
    : CProxyObject<IDirect3DDevice9>(pSystem, "device", nNumber), parent(pParent), type(deviceType)
{
}

// Checks the program's own pointers, before they are unwrapped. Past the NULL test it does not
// stop at the first broken rule: each one is recorded, so a single bad copy can leave several
// messages.
bool CProxyDevice9::CheckSurfaceCopy(const char* strMethod, IDirect3DSurface9* pSource, D3DPOOL sourcePool,
                                     IDirect3DSurface9* pDestination, D3DPOOL destinationPool, bool bSameSize)
{
    // This case returns at once, as there is nothing to ask for a description.
    if (!pSource || !pDestination)
    {
        RecordRejectedCall("device %d: %s without a source or a destination", number, strMethod);
        return false;
    }
    // Zeroed because the results of GetDesc are not tested: a failed call then leaves defined
    // values to compare.
    D3DSURFACE_DESC source = {};
    D3DSURFACE_DESC destination = {};
    pSource->GetDesc(&source);
    pDestination->GetDesc(&destination);
    bool bAccepted = true;
    if (source.Pool != sourcePool)
    {
        RecordRejectedCall("device %d: %s from a source in %s; Windows takes only %s", number, strMethod,
                           PoolName(source.Pool), PoolName(sourcePool));
        bAccepted = false;
    }
    if (destination.Pool != destinationPool)
    {
        RecordRejectedCall("device %d: %s into a destination in %s; Windows takes only %s", number, strMethod,
                           PoolName(destination.Pool), PoolName(destinationPool));
        bAccepted = false;
    }
    if (source.Format != destination.Format)
    {
        RecordRejectedCall("device %d: %s between formats %d and %d", number, strMethod,
                           static_cast<int>(source.Format), static_cast<int>(destination.Format));
        bAccepted = false;
    }
    // One multisampled surface is enough to refuse the copy, whichever side it is on.
    if (source.MultiSampleType != D3DMULTISAMPLE_NONE || destination.MultiSampleType != D3DMULTISAMPLE_NONE)
    {
        RecordRejectedCall("device %d: %s with a multisampled surface", number, strMethod);
        bAccepted = false;
    }
    // The sizes count only for a caller that copies whole surfaces. A copy from 64x64 into 128x128
    // is refused for GetRenderTargetData but passes here for UpdateSurface, which can place a
    // part.
    if (bSameSize && (source.Width != destination.Width || source.Height != destination.Height))
    {
        RecordRejectedCall("device %d: %s from %ux%u into %ux%u", number, strMethod, source.Width,
                           source.Height, destination.Width, destination.Height);
        bAccepted = false;
    }
    return bAccepted;
}

// The draw calls ask this after IsAlive; on false they return D3DERR_INVALIDCALL and the system
// never sees the draw.
bool CProxyDevice9::CheckInScene(const char* strMethod)
{
    if (bInScene)
    {
        return true;
    }
    RecordRejectedCall("device %d: %s outside BeginScene and EndScene", number, strMethod);
    return false;
}

void CProxyDevice9::BeginLoss()
{
    // What the window shows while the device is lost is not the program's:
    // another program has the screen. Blanking it lets a test see the
    // picture come back after the reset.
    system->Clear(0, NULL, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    // Goes straight to the system device: through PresentThrough, this picture would be added to
    // the count of the program's presents.
    system->Present(NULL, NULL, NULL, NULL);
    lossState = Lost;
    // The present count does not go back after a reset, so without this flag the loss by count
    // would strike again at the next Present. A loss by event does not look at the flag.
    bLossDone = true;
    // Remembers where this loss starts, so that each loss has its own run of lost answers. With
    // lostFrames 3 and 5 answers already given, the count runs from 5 to 8 before the device may
    // be reset.
    lostAnswersBeforeLoss = lostAnswers;
}

void CProxyDevice9::AfterSystemRelease()
{
    // What SystemReferences gives beyond the wrappers' holds: 5 with 3 children leaves 2. The
    // comparison comes first so that a smaller figure gives 0 rather than a negative or wrapped
    // result.
    heldElsewhere = SystemReferences() > childrenHeld ? SystemReferences() - childrenHeld : 0;
    ReleaseParentOnceGone();
}

void CProxyDevice9::ReleaseParentOnceGone()
{
    // The system device lives on while an object made through it does, and
    // holds its Direct3D object as long.
    if (References() == 0 && childrenHeld == 0 && !bParentReleased)
    {
        bParentReleased = true;
        parent->Release();
    }
}

void CProxyDevice9::ChildHeld()
{
    // Counts wrappers held, not references: the wrapper's constructor and Revive call this.
    childrenHeld++;
}

void CProxyDevice9::ChildReleased()
{
    // The count must drop before the test below, or the last child would still be seen as held.
    childrenHeld--;
    ReleaseParentOnceGone();
}

// The pointer returned carries a reference that the program must release, as GetDevice requires.
IDirect3DDevice9* CProxyDevice9::TakeReferenceForChild()
{
    if (References() > 0)
    {
        AddRef();
    }
    else
    {
        // Released by the program but kept alive by the object asked: the
        // program holds the device again, as it would on Windows.
        system->AddRef();
        // The reference just taken becomes the one this wrapper holds, replacing the one given up
        // at its release. When the program releases the device again, AfterSystemRelease has to
        // run anew, and the parent is still there because the child kept it.
        TakeSystemObject(system);
    }
    return this;
}

HRESULT STDMETHODCALLTYPE CProxyDevice9::TestCooperativeLevel()
{
    if (!IsAlive("TestCooperativeLevel"))
    {
        return D3DERR_INVALIDCALL;
    }
    if (lossState == Lost)
    {
        // With lostFrames 2, two calls answer D3DERR_DEVICELOST and the third goes on; with 0 the
        // first call already does. With bLostForever the state never leaves Lost, as Reset refuses
        // it too.
        if (Faults().bLostForever || lostAnswers - lostAnswersBeforeLoss < Faults().lostFrames)
        {
            lostAnswers++;
            return D3DERR_DEVICELOST;
        }
        // There is no return here: the same call goes on to answer D3DERR_DEVICENOTRESET.
        lossState = NotReset;
    }
    // A Reset that was made to fail also leads here. Only a successful Reset ends this state,
    // however often the program asks.
    if (lossState == NotReset)
    {
        return D3DERR_DEVICENOTRESET;
    }
    // The system's own answer counts only while no loss is being played, so a real loss still
    // reaches the program.
    return Checked("TestCooperativeLevel", system->TestCooperativeLevel());
}

HRESULT STDMETHODCALLTYPE CProxyDevice9::GetDirect3D(IDirect3D9** ppD3D9)
{
    if (!IsAlive("GetDirect3D"))
    {
        return D3DERR_INVALIDCALL;
    }
    if (!ppD3D9)
    {
        return Checked("GetDirect3D", D3DERR_INVALIDCALL);
    }
    // The program gets the proxy's Direct3D object, not the system's, with a reference of its own
    // to release.
    parent->AddRef();
    *ppD3D9 = parent;
    return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CProxyDevice9::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters)
{
    if (!IsAlive("Reset"))
    {
        return D3DERR_INVALIDCALL;
    }
    // While lost, a device cannot be reset yet: that Reset never reaches it
    // and is not counted, so FAIL_RESET=n fails the nth that does.
    if (lossState == Lost)
    {
        return D3DERR_DEVICELOST;
    }
    // Counted before the faults are tested, so the first Reset is number 1. With failResetNumber 2
    // the first reaches the system, the second fails here and the third reaches the system again.
    resetCalls++;
    // The event is asked for last, so a Reset that fails for one of the other reasons does not
    // take it.
    if (Faults().bFailEveryReset || resetCalls == Faults().failResetNumber ||
        TakeEvent(Faults().failResetEvent))
    {
        failedResets++;
        // A usable device also ends up here: after a failed Reset, presenting is refused until
        // another Reset succeeds.
        lossState = NotReset;
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT hr = Checked("Reset", system->Reset(pPresentationParameters));
    // When the system refuses the Reset, the loss state and the scene flag stay as they were, and
    // the program can try again.
    if (SUCCEEDED(hr))
    {
        resets++;
        lossState = Usable;
        // A scene left open before the Reset is over; with the flag still set, the next BeginScene
        // would be refused.
        bInScene = false;
        // A test can then see from outside that the device is back.
        WriteProxyReport("after a reset");
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE CProxyDevice9::Present(const RECT* pSrcRect, const RECT* pDstRect,
                                                 HWND hDstWindowOverride, const RGNDATA* pDirtyRegion)
{
    if (!IsAlive("Present"))
    {
        return D3DERR_INVALIDCALL;
    }
    // NULL selects the device's own Present, which has no flags parameter, hence the 0.
    return PresentThrough(NULL, pSrcRect, pDstRect, hDstWindowOverride, pDirtyRegion, 0);
}

// Presents through the swap chain when one is given, otherwise through the device. Both ways share
// the scene check, the count of presents and the loss, so a program that uses either meets the
// same faults.
HRESULT CProxyDevice9::PresentThrough(IDirect3DSwapChain9* pSwapChain, const RECT* pSrcRect,
                                      const RECT* pDstRect, HWND hDstWindowOverride,
                                      const RGNDATA* pDirtyRegion, DWORD dwFlags)
{
    const char* strMethod = pSwapChain ? "swap chain Present" : "Present";
    // Windows presents only what a finished scene drew.
    if (bInScene)
    {
        RecordRejectedCall("device %d: %s between BeginScene and EndScene", number, strMethod);
        return D3DERR_INVALIDCALL;
    }
    // The count is tested before presenting: with loseAfterPresents 3, three presents succeed and
    // the fourth loses the device; 0 loses it at the first, and a negative number turns this off.
    // The event is asked for only on a usable device that the count has not just lost.
    if (lossState == Usable &&
        ((!bLossDone && Faults().loseAfterPresents >= 0 && presents >= Faults().loseAfterPresents) ||
         TakeEvent(Faults().loseEvent)))
    {
        BeginLoss();
    }
    // Catches the loss begun just above as well as an earlier one. Present answers
    // D3DERR_DEVICELOST in the NotReset state too; only TestCooperativeLevel tells the two apart.
    if (lossState != Usable)
    {
        return D3DERR_DEVICELOST;
    }
    HRESULT hr =
        pSwapChain
            ? Checked(strMethod,
                      pSwapChain->Present(pSrcRect, pDstRect, hDstWindowOverride, pDirtyRegion, dwFlags))
            : Checked(strMethod, system->Present(pSrcRect, pDstRect, hDstWindowOverride, pDirtyRegion));
    if (SUCCEEDED(hr))
    {
        // Refused and failed presents are left out, so loseAfterPresents counts pictures the
        // system accepted.
        presents++;
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE CProxyDevice9::UpdateSurface(IDirect3DSurface9* pSrcSurface, const RECT* pSrcRect,
                                                       IDirect3DSurface9* pDstSurface, const POINT* pDstPoint)
{
    if (!IsAlive("UpdateSurface"))
    {
        return D3DERR_INVALIDCALL;
    }
    // Wine copies from any pool; Windows copies only from system memory
    // into the default pool.
    if (!CheckSurfaceCopy("UpdateSurface", pSrcSurface, D3DPOOL_SYSTEMMEM, pDstSurface, D3DPOOL_DEFAULT,
                          false))
    {
        return D3DERR_INVALIDCALL;
    }
    // The system device does not know the proxy's wrappers, so both surfaces must be unwrapped.
    // The check above needed no unwrapping, since it only asks the surfaces for their
    // descriptions.
    return Checked("UpdateSurface", system->UpdateSurface(Unwrap(pSrcSurface, "UpdateSurface"), pSrcRect,
                                                          Unwrap(pDstSurface, "UpdateSurface"), pDstPoint));
}

HRESULT STDMETHODCALLTYPE CProxyDevice9::UpdateTexture(IDirect3DBaseTexture9* pSourceTexture,
                                                       IDirect3DBaseTexture9* pDestinationTexture)
{
    if (!IsAlive("UpdateTexture"))
    {
        return D3DERR_INVALIDCALL;
    }
    // Both start as the pools Windows accepts, and TexturePool puts in what it finds.
    D3DPOOL sourcePool = D3DPOOL_SYSTEMMEM;
    D3DPOOL destinationPool = D3DPOOL_DEFAULT;
    // Must come before TexturePool, which calls through the pointer without a test.
    if (!pSourceTexture || !pDestinationTexture)
    {
        RecordRejectedCall("device %d: UpdateTexture without a source or a destination", number);
        return D3DERR_INVALIDCALL;
    }
    // A pool counts as wrong only when TexturePool could read it. If it could not, the call goes
    // on and the system decides.
    if ((TexturePool(pSourceTexture, &sourcePool) && sourcePool != D3DPOOL_SYSTEMMEM) ||
        (TexturePool(pDestinationTexture, &destinationPool) && destinationPool != D3DPOOL_DEFAULT))
    {
        RecordRejectedCall(
            "device %d: UpdateTexture from %s into %s; Windows takes only D3DPOOL_SYSTEMMEM into "
            "D3DPOOL_DEFAULT",
            number, PoolName(sourcePool), PoolName(destinationPool));
        return D3DERR_INVALIDCALL;
    }
    return Checked("UpdateTexture", system->UpdateTexture(Unwrap(pSourceTexture, "UpdateTexture"),
                                                          Unwrap(pDestinationTexture, "UpdateTexture")));
}

HRESULT STDMETHODCALLTYPE CProxyDevice9::GetRenderTargetData(IDirect3DSurface9* pRenderTarget,
                                                             IDirect3DSurface9* pDestSurface)
{
    if (!IsAlive("GetRenderTargetData"))
    {
        return D3DERR_INVALIDCALL;
    }
    // The opposite direction to UpdateSurface: out of the default pool into system memory. The
    // call has no rectangles, so the two sizes must match as well.
    if (!CheckSurfaceCopy("GetRenderTargetData", pRenderTarget, D3DPOOL_DEFAULT, pDestSurface,
                          D3DPOOL_SYSTEMMEM, true))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetRenderTargetData",
                   system->GetRenderTargetData(Unwrap(pRenderTarget, "GetRenderTargetData"),
                                               Unwrap(pDestSurface, "GetRenderTargetData")));
}

HRESULT STDMETHODCALLTYPE CProxyDevice9::BeginScene()
{
    if (!IsAlive("BeginScene"))
    {
        return D3DERR_INVALIDCALL;
    }
    // Scenes do not nest, so one flag is enough to follow them.
    if (bInScene)
    {
        RecordRejectedCall("device %d: BeginScene inside a scene", number);
        return D3DERR_INVALIDCALL;
    }
    HRESULT hr = Checked("BeginScene", system->BeginScene());
    // If the system refuses, the flag stays false, and draws and EndScene are refused as outside a
    // scene.
    if (SUCCEEDED(hr))
    {
        bInScene = true;
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE CProxyDevice9::EndScene()
{
    if (!IsAlive("EndScene"))
    {
        return D3DERR_INVALIDCALL;
    }
    if (!bInScene)
    {
        RecordRejectedCall("device %d: EndScene without BeginScene", number);
        return D3DERR_INVALIDCALL;
    }
    HRESULT hr = Checked("EndScene", system->EndScene());
    // After a failed EndScene the scene still counts as open, so PresentThrough goes on refusing
    // to present.
    if (SUCCEEDED(hr))
    {
        bInScene = false;
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE CProxyDevice9::Clear(DWORD dwRectCount, const D3DRECT* pRects, DWORD dwFlags,
                                               D3DCOLOR color, float fZ, DWORD dwStencil)
{
    if (!IsAlive("Clear"))
    {
        return D3DERR_INVALIDCALL;
    }
    if (dwRectCount > 0 && !pRects)
    {
        RecordRejectedCall("device %d: Clear of %lu rectangles given none", number,
                           static_cast<unsigned long>(dwRectCount));
        return D3DERR_INVALIDCALL;
    }
    // A clear of the colour target alone skips this and does not need a depth surface.
    if (dwFlags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))
    {
        IDirect3DSurface9* pDepthStencil = NULL;
        D3DSURFACE_DESC desc = {};
        // Asks the system device directly, so pDepthStencil is a system surface without a wrapper,
        // and its reference has to be given back here. The three parts run in order: a missing
        // surface is never asked for its description.
        bool bHasDepth = SUCCEEDED(system->GetDepthStencilSurface(&pDepthStencil)) && pDepthStencil &&
                         SUCCEEDED(pDepthStencil->GetDesc(&desc));
        // Tests the pointer rather than bHasDepth, because the surface must also be released when
        // only GetDesc failed. The description is a copy and stays usable afterwards.
        if (pDepthStencil)
        {
            pDepthStencil->Release();
        }
        if (!bHasDepth)
        {
            RecordRejectedCall("device %d: Clear of the depth or stencil buffer without one", number);
            return D3DERR_INVALIDCALL;
        }
        // On D3DFMT_D24X8, a clear of depth alone passes, while depth and stencil together are
        // refused as a whole, so the depth is not cleared either.
        if ((dwFlags & D3DCLEAR_STENCIL) && !HasStencil(desc.Format))
        {
            RecordRejectedCall("device %d: Clear of the stencil buffer of format %d, which has none", number,
                               static_cast<int>(desc.Format));
            return D3DERR_INVALIDCALL;
        }
    }
    return Checked("Clear", system->Clear(dwRectCount, pRects, dwFlags, color, fZ, dwStencil));
}

HRESULT STDMETHODCALLTYPE CProxyDevice9::DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT uStartVertex,
                                                       UINT uPrimitiveCount)
{
    // IsAlive comes first, and when it fails the scene is not checked, so a draw on a released
    // device is not also recorded as outside a scene. The other draw calls keep this order.
    if (!IsAlive("DrawPrimitive") || !CheckInScene("DrawPrimitive"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("DrawPrimitive", system->DrawPrimitive(primitiveType, uStartVertex, uPrimitiveCount));
}

HRESULT STDMETHODCALLTYPE CProxyDevice9::DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType,
                                                              INT nBaseVertexIndex, UINT uMinVertexIndex,
                                                              UINT uNumVertices, UINT uStartIndex,
                                                              UINT uPrimCount)
{
    if (!IsAlive("DrawIndexedPrimitive") || !CheckInScene("DrawIndexedPrimitive"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("DrawIndexedPrimitive",
                   system->DrawIndexedPrimitive(primitiveType, nBaseVertexIndex, uMinVertexIndex,
                                                uNumVertices, uStartIndex, uPrimCount));
}

HRESULT STDMETHODCALLTYPE CProxyDevice9::DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT uPrimitiveCount,
                                                         const void* pData, UINT uStride)
{
    if (!IsAlive("DrawPrimitiveUP") || !CheckInScene("DrawPrimitiveUP"))
    {
        return D3DERR_INVALIDCALL;
    }
    // The arguments hold no interface pointers, so nothing is unwrapped; the vertex data goes on
    // as the program gave it.
    return Checked("DrawPrimitiveUP",
                   system->DrawPrimitiveUP(primitiveType, uPrimitiveCount, pData, uStride));
}

HRESULT STDMETHODCALLTYPE CProxyDevice9::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitiveType,
                                                                UINT uMinVertexIdx, UINT uVertexCount,
                                                                UINT uPrimitiveCount, const void* pIndexData,
                                                                D3DFORMAT indexFormat, const void* pData,
                                                                UINT uStride)
{
    if (!IsAlive("DrawIndexedPrimitiveUP") || !CheckInScene("DrawIndexedPrimitiveUP"))
    {
        return D3DERR_INVALIDCALL;
    }
    // Indices and vertices both come from the program's memory and are passed on unread, so bad
    // values among them are left to the system to judge.
    return Checked("DrawIndexedPrimitiveUP",
                   system->DrawIndexedPrimitiveUP(primitiveType, uMinVertexIdx, uVertexCount, uPrimitiveCount,
                                                  pIndexData, indexFormat, pData, uStride));
}
