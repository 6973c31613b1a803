// The proxy's surfaces, textures and swap chains: what the program reaches
// of its render targets, back buffers and images. A texture's levels count
// with their texture; a swap chain's Present is the device's, with its loss
// and its rules.
#include "tests/proxy/proxy_children.h"
#include "tests/proxy/proxy_device9.h"
#include "tests/proxy/proxy_log.h"

// Wraps system surfaces, textures and swap chains so that the program receives proxy objects in
// their place. A surface either stands alone with its own reference count or is a texture's level,
// with container set and its counting passed to that texture. The texture keeps one wrapper per
// level in levels, filled on demand by GetSurfaceLevel and emptied by AfterSystemRelease. Calls
// that return or accept a Direct3D object wrap or unwrap it on the way, while the others forward
// plain data once IsAlive has agreed.
CProxySurface9::CProxySurface9(CProxyDevice9* pDevice, IDirect3DSurface9* pSystem)
    : CProxyResource<IDirect3DSurface9>(pDevice, pSystem, "surface")
{
}

CProxySurface9::CProxySurface9(CProxyTexture9* pTexture, IDirect3DSurface9* pSystem)
    : CProxyResource<IDirect3DSurface9>(NULL, pSystem, "texture level"), container(pTexture)
{
    // The base constructor was given a null device, so the level takes its texture's device here.
    device = pTexture->Device();
}

bool CProxySurface9::Implements(REFIID riid) const
{
    return IsEqualGUID(riid, __uuidof(IDirect3DSurface9)) || IsEqualGUID(riid, __uuidof(IDirect3DResource9));
}

// A level and its texture share one count. With the texture at 1, an AddRef on the level makes it
// 2, and a Release through either object brings it back to 1. A held level thus keeps its texture
// referenced.
ULONG STDMETHODCALLTYPE CProxySurface9::AddRef()
{
    if (container)
    {
        return container->AddRef();
    }
    return CProxyResource<IDirect3DSurface9>::AddRef();
}

ULONG STDMETHODCALLTYPE CProxySurface9::Release()
{
    if (container)
    {
        // This may drop the texture's last reference, so no member is read after the call.
        return container->Release();
    }
    return CProxyResource<IDirect3DSurface9>::Release();
}

HRESULT STDMETHODCALLTYPE CProxySurface9::GetContainer(REFIID riid, void** ppContainer)
{
    if (!IsAlive("GetContainer"))
    {
        return D3DERR_INVALIDCALL;
    }
    // This test must precede the write through ppContainer below. The null pointer never reaches
    // the system, but the error still goes through Checked under this method's name.
    if (!ppContainer)
    {
        return Checked("GetContainer", D3DERR_INVALIDCALL);
    }
    *ppContainer = NULL;
    if (container)
    {
        // The texture answers for its level whatever the riid, the device's included, so the
        // branches below serve only surfaces without a container.
        return container->QueryInterface(riid, ppContainer);
    }
    // Answered without asking the system, whose reply would be its own device and would lead the
    // program past the proxy.
    if (IsEqualGUID(riid, __uuidof(IDirect3DDevice9)))
    {
        *ppContainer = device->TakeReferenceForChild();
        return D3D_OK;
    }
    // The system's pointer goes into a local first, so the caller never sees an unwrapped object,
    // even when the kind is refused below.
    void* pSystemContainer = NULL;
    HRESULT hr = system->GetContainer(riid, &pSystemContainer);
    if (FAILED(hr) || !pSystemContainer)
    {
        return hr;
    }
    // A back buffer's swap chain, or a level of a texture the proxy has
    // not been asked for before.
    if (IsEqualGUID(riid, __uuidof(IDirect3DSwapChain9)))
    {
        *ppContainer = WrapSwapChain(device, static_cast<IDirect3DSwapChain9*>(pSystemContainer));
    }
    else if (IsEqualGUID(riid, __uuidof(IDirect3DTexture9)))
    {
        *ppContainer = WrapTexture(device, static_cast<IDirect3DTexture9*>(pSystemContainer));
    }
    else
    {
        // A successful GetContainer has added a reference. No wrapper is made on this path, so it
        // must be given back here or it would leak. An example is a request for
        // IDirect3DBaseTexture9 that the system grants; the caller then gets E_NOINTERFACE and the
        // NULL stored earlier.
        static_cast<IUnknown*>(pSystemContainer)->Release();
        RecordRejectedCall("%s %d: GetContainer of a kind the proxy does not wrap", kind, number);
        return E_NOINTERFACE;
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE CProxySurface9::GetDesc(D3DSURFACE_DESC* pDesc)
{
    if (!IsAlive("GetDesc"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetDesc", system->GetDesc(pDesc));
}

HRESULT STDMETHODCALLTYPE CProxySurface9::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                                                   DWORD dwFlags)
{
    if (!IsAlive("LockRect"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("LockRect", system->LockRect(pLockedRect, pRect, dwFlags));
}

HRESULT STDMETHODCALLTYPE CProxySurface9::UnlockRect()
{
    if (!IsAlive("UnlockRect"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("UnlockRect", system->UnlockRect());
}

HRESULT STDMETHODCALLTYPE CProxySurface9::GetDC(HDC* phdc)
{
    if (!IsAlive("GetDC"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetDC", system->GetDC(phdc));
}

HRESULT STDMETHODCALLTYPE CProxySurface9::ReleaseDC(HDC hdc)
{
    if (!IsAlive("ReleaseDC"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("ReleaseDC", system->ReleaseDC(hdc));
}

CProxyTexture9::CProxyTexture9(CProxyDevice9* pDevice, IDirect3DTexture9* pSystem)
    : CProxyResource<IDirect3DTexture9>(pDevice, pSystem, "texture")
{
}

// The list follows the interface's line of inheritance: a texture is a base texture, which is a
// resource. A surface derives from the resource directly and so has one entry fewer.
bool CProxyTexture9::Implements(REFIID riid) const
{
    return IsEqualGUID(riid, __uuidof(IDirect3DTexture9)) ||
           IsEqualGUID(riid, __uuidof(IDirect3DBaseTexture9)) ||
           IsEqualGUID(riid, __uuidof(IDirect3DResource9));
}

void CProxyTexture9::AfterSystemRelease()
{
    // The system's levels may be gone with it; a new texture at the same
    // address gets new ones.
    for (CProxySurface9* pLevel : levels)
    {
        // Slots can be empty: if level 3 was the first one asked for, 0 to 2 were filled with NULL
        // and may never have been used.
        if (pLevel)
        {
            // The registration is dropped by the system pointer, which is read from the level
            // before ContainerReleased; the level is not used afterwards.
            ForgetTextureLevel(pLevel->System());
            pLevel->ContainerReleased();
        }
    }
    levels.clear();
    CProxyResource<IDirect3DTexture9>::AfterSystemRelease();
}

DWORD STDMETHODCALLTYPE CProxyTexture9::SetLOD(DWORD dwLodNew)
{
    // SetLOD returns the previous level of detail, for which 0 is an ordinary value, so a caller
    // cannot recognise a refusal by it.
    if (!IsAlive("SetLOD"))
    {
        return 0;
    }
    return system->SetLOD(dwLodNew);
}

DWORD STDMETHODCALLTYPE CProxyTexture9::GetLOD()
{
    if (!IsAlive("GetLOD"))
    {
        return 0;
    }
    return system->GetLOD();
}

DWORD STDMETHODCALLTYPE CProxyTexture9::GetLevelCount()
{
    if (!IsAlive("GetLevelCount"))
    {
        // A live texture has at least one level, so 0 makes a caller's loop over the levels do
        // nothing.
        return 0;
    }
    return system->GetLevelCount();
}

HRESULT STDMETHODCALLTYPE CProxyTexture9::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filterType)
{
    if (!IsAlive("SetAutoGenFilterType"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("SetAutoGenFilterType", system->SetAutoGenFilterType(filterType));
}

D3DTEXTUREFILTERTYPE STDMETHODCALLTYPE CProxyTexture9::GetAutoGenFilterType()
{
    if (!IsAlive("GetAutoGenFilterType"))
    {
        return D3DTEXF_NONE;
    }
    return system->GetAutoGenFilterType();
}

void STDMETHODCALLTYPE CProxyTexture9::GenerateMipSubLevels()
{
    if (!IsAlive("GenerateMipSubLevels"))
    {
        return;
    }
    system->GenerateMipSubLevels();
}

HRESULT STDMETHODCALLTYPE CProxyTexture9::GetLevelDesc(UINT uLevel, D3DSURFACE_DESC* pDesc)
{
    if (!IsAlive("GetLevelDesc"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetLevelDesc", system->GetLevelDesc(uLevel, pDesc));
}

// Returns the same wrapper each time a level is asked for, as long as the texture's list stands.
// The system is asked on every call, so it also decides whether uLevel is valid.
HRESULT STDMETHODCALLTYPE CProxyTexture9::GetSurfaceLevel(UINT uLevel, IDirect3DSurface9** ppSurfaceLevel)
{
    if (!IsAlive("GetSurfaceLevel"))
    {
        return D3DERR_INVALIDCALL;
    }
    if (!ppSurfaceLevel)
    {
        return Checked("GetSurfaceLevel", D3DERR_INVALIDCALL);
    }
    IDirect3DSurface9* pSystemLevel = NULL;
    HRESULT hr = Checked("GetSurfaceLevel", system->GetSurfaceLevel(uLevel, &pSystemLevel));
    *ppSurfaceLevel = NULL;
    if (FAILED(hr) || !pSystemLevel)
    {
        // Success without a surface is turned into E_FAIL, so a caller that sees success can rely
        // on a non-null pointer.
        return FAILED(hr) ? hr : E_FAIL;
    }
    // The list grows only after the system has accepted uLevel. A wild value such as 0xFFFFFFFF,
    // for which uLevel + 1 would wrap to 0, is expected to fail above. Asking for level 2 of an
    // empty list gives three slots, with 0 and 1 left NULL.
    if (uLevel >= levels.size())
    {
        levels.resize(uLevel + 1, NULL);
    }
    if (!levels[uLevel])
    {
        levels[uLevel] = new CProxySurface9(this, pSystemLevel);
        // The counterpart is ForgetTextureLevel in AfterSystemRelease; both use the system
        // surface's address, so a level added here must be forgotten there.
        RegisterTextureLevel(levels[uLevel], pSystemLevel);
    }
    // The level's reference is the texture's, which the wrapper counts.
    pSystemLevel->Release();
    // This goes on to the texture's AddRef and is the reference the caller must release. The
    // wrapper keeps the system level without a reference of its own, relying on the texture to
    // keep it alive.
    levels[uLevel]->AddRef();
    *ppSurfaceLevel = levels[uLevel];
    return hr;
}

HRESULT STDMETHODCALLTYPE CProxyTexture9::LockRect(UINT uLevel, D3DLOCKED_RECT* pLockedRect,
                                                   const RECT* pRect, DWORD dwFlags)
{
    if (!IsAlive("LockRect"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("LockRect", system->LockRect(uLevel, pLockedRect, pRect, dwFlags));
}

HRESULT STDMETHODCALLTYPE CProxyTexture9::UnlockRect(UINT uLevel)
{
    if (!IsAlive("UnlockRect"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("UnlockRect", system->UnlockRect(uLevel));
}

HRESULT STDMETHODCALLTYPE CProxyTexture9::AddDirtyRect(const RECT* pDirtyRect)
{
    if (!IsAlive("AddDirtyRect"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("AddDirtyRect", system->AddDirtyRect(pDirtyRect));
}

// The base is CProxyChild, not CProxyResource, because a Direct3D 9 swap chain is no
// IDirect3DResource9.
CProxySwapChain9::CProxySwapChain9(CProxyDevice9* pDevice, IDirect3DSwapChain9* pSystem)
    : CProxyChild<IDirect3DSwapChain9>(pDevice, pSystem, "swap chain")
{
}

HRESULT STDMETHODCALLTYPE CProxySwapChain9::Present(const RECT* pSrcRect, const RECT* pDestRect,
                                                    HWND hDestWindowOverride, const RGNDATA* pDirtyRegion,
                                                    DWORD dwFlags)
{
    if (!IsAlive("Present"))
    {
        return D3DERR_INVALIDCALL;
    }
    // The device receives the system's swap chain, not this wrapper, and its result is returned as
    // it is, without Checked here.
    return device->PresentThrough(system, pSrcRect, pDestRect, hDestWindowOverride, pDirtyRegion, dwFlags);
}

HRESULT STDMETHODCALLTYPE CProxySwapChain9::GetFrontBufferData(IDirect3DSurface9* pDestSurface)
{
    if (!IsAlive("GetFrontBufferData"))
    {
        return D3DERR_INVALIDCALL;
    }
    // The system cannot work with a proxy surface, so the destination is unwrapped first; the text
    // names the call it is unwrapped for.
    return Checked("GetFrontBufferData",
                   system->GetFrontBufferData(Unwrap(pDestSurface, "swap chain GetFrontBufferData")));
}

HRESULT STDMETHODCALLTYPE CProxySwapChain9::GetBackBuffer(UINT uBackBuffer, D3DBACKBUFFER_TYPE type,
                                                          IDirect3DSurface9** ppBackBuffer)
{
    if (!IsAlive("GetBackBuffer"))
    {
        return D3DERR_INVALIDCALL;
    }
    // The system writes its own surface to ppBackBuffer. HandOut then gets the result, that
    // address and WrapSurface, so that the caller receives a proxy surface in its place.
    return HandOut(device, Checked("GetBackBuffer", system->GetBackBuffer(uBackBuffer, type, ppBackBuffer)),
                   ppBackBuffer, WrapSurface);
}

HRESULT STDMETHODCALLTYPE CProxySwapChain9::GetRasterStatus(D3DRASTER_STATUS* pRasterStatus)
{
    if (!IsAlive("GetRasterStatus"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetRasterStatus", system->GetRasterStatus(pRasterStatus));
}

HRESULT STDMETHODCALLTYPE CProxySwapChain9::GetDisplayMode(D3DDISPLAYMODE* pMode)
{
    if (!IsAlive("GetDisplayMode"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetDisplayMode", system->GetDisplayMode(pMode));
}

// The structure holds values and a window handle but no Direct3D object, so nothing in it needs
// wrapping.
HRESULT STDMETHODCALLTYPE
CProxySwapChain9::GetPresentParameters(D3DPRESENT_PARAMETERS* pPresentationParameters)
{
    if (!IsAlive("GetPresentParameters"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetPresentParameters", system->GetPresentParameters(pPresentationParameters));
}
