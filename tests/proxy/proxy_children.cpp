// What every wrapper of proxy_children.h shares: its place in the
// directories that give the same system object the same wrapper and find
// the system object behind a wrapper, its count in its device, GetDevice,
// and IDirect3DResource9's own methods.
#include "tests/proxy/proxy_children.h"

#include <unordered_map>

#include "tests/proxy/proxy_device9.h"
#include "tests/proxy/proxy_log.h"

namespace
{

// Every wrapper ever made, by the interface pointer the program holds. No
// wrapper is ever deleted, so no address here is ever reused.
std::unordered_map<const void*, CProxyChildBase*> g_wrappers;

// The wrapper of each system object, one directory per kind. An entry stays
// after the object's release: the same object handed out again (a back
// buffer, say) takes its wrapper back, and a new object at that address
// takes the released wrapper over.
template <class Wrapper> std::unordered_map<const void*, Wrapper*>& Directory()
{
    // Each wrapper type gets a map of its own, built on first use. Since the type picks the map,
    // an address once used by a texture and later by a vertex buffer cannot bring back a wrapper
    // of the wrong class.
    static std::unordered_map<const void*, Wrapper*> directory;
    return directory;
}

template <class Wrapper, class Interface> Interface* WrapObject(CProxyDevice9* pDevice, Interface* pSystem)
{
    if (!pSystem)
    {
        return NULL;
    }
    // The key is the system pointer, so two calls that hand out the same object of one kind meet
    // at the same entry.
    std::unordered_map<const void*, Wrapper*>& directory = Directory<Wrapper>();
    auto it = directory.find(pSystem);
    if (it != directory.end())
    {
        Wrapper* pWrapper = it->second;
        // SystemObject() is NULL once the wrapper's count is zero. That tells a second handing out
        // of a held object from a released wrapper that needs a system object again.
        if (pWrapper->SystemObject())
        {
            // The wrapper holds the system object already: the program's
            // new reference is the wrapper's.
            pSystem->Release();
            pWrapper->AddRef();
        }
        else
        {
            // Here the reference that came with pSystem is kept: it becomes the one the revived
            // wrapper holds, so nothing is released.
            pWrapper->Revive(pDevice, pSystem);
        }
        return pWrapper;
    }
    Wrapper* pWrapper = new Wrapper(pDevice, pSystem);
    directory[pSystem] = pWrapper;
    // The cast matters: a wrapper has two base classes, and the key must be the address of the
    // interface the program holds, as FindWrapper compares plain addresses. The value is converted
    // to the CProxyChildBase part.
    g_wrappers[static_cast<Interface*>(pWrapper)] = pWrapper;
    return pWrapper;
}

} // namespace

void RegisterTextureLevel(CProxySurface9* pLevel, IDirect3DSurface9* pSystem)
{
    // With the level in the surface directory, a device call that hands out the same system
    // surface finds this wrapper instead of making a second one. An older entry at that address is
    // overwritten.
    Directory<CProxySurface9>()[pSystem] = pLevel;
    g_wrappers[static_cast<IDirect3DSurface9*>(pLevel)] = pLevel;
}

void ForgetTextureLevel(IDirect3DSurface9* pSystem)
{
    // Only the system side is forgotten; g_wrappers keeps the level, so a released level passed in
    // is still recognised. If the entry stayed, a new surface at this address would revive a
    // wrapper whose AddRef and Release go to a texture.
    Directory<CProxySurface9>().erase(pSystem);
}

CProxyChildBase* FindWrapper(const void* pInterface)
{
    // The pointer is only compared, not followed, so a pointer from elsewhere may be asked about.
    auto it = g_wrappers.find(pInterface);
    return it == g_wrappers.end() ? NULL : it->second;
}

template <class Interface>
CProxyChild<Interface>::CProxyChild(CProxyDevice9* pDevice, Interface* pSystem, const char* strKind)
    : CProxyObject<Interface>(pSystem, strKind, NextChildNumber()), device(pDevice)
{
    // A wrapper made without a device is not counted. AfterSystemRelease makes the same test,
    // which keeps ChildHeld and ChildReleased in pairs.
    if (pDevice)
    {
        pDevice->ChildHeld();
    }
}

template <class Interface> void CProxyChild<Interface>::Revive(CProxyDevice9* pDevice, Interface* pSystem)
{
    // The device may differ from the one the wrapper had before, so it is replaced before the new
    // hold is counted. Unlike in the constructor, pDevice must not be NULL.
    this->TakeSystemObject(pSystem);
    device = pDevice;
    device->ChildHeld();
}

template <class Interface> void CProxyChild<Interface>::AfterSystemRelease()
{
    if (device)
    {
        // This may be the last thing that kept a released device's Direct3D object, so the call
        // can also release the device's parent.
        device->ChildReleased();
    }
}

template <class Interface>
HRESULT STDMETHODCALLTYPE CProxyChild<Interface>::GetDevice(IDirect3DDevice9** ppDevice)
{
    if (!this->IsAlive("GetDevice"))
    {
        return D3DERR_INVALIDCALL;
    }
    if (!ppDevice)
    {
        return this->Checked("GetDevice", D3DERR_INVALIDCALL);
    }
    *ppDevice = device->TakeReferenceForChild();
    return D3D_OK;
}

template <class Interface>
HRESULT STDMETHODCALLTYPE CProxyResource<Interface>::SetPrivateData(REFGUID guid, const void* pData,
                                                                    DWORD dwSize, DWORD dwFlags)
{
    if (!this->IsAlive("SetPrivateData"))
    {
        return D3DERR_INVALIDCALL;
    }
    return this->Checked("SetPrivateData", this->system->SetPrivateData(guid, pData, dwSize, dwFlags));
}

template <class Interface>
HRESULT STDMETHODCALLTYPE CProxyResource<Interface>::GetPrivateData(REFGUID guid, void* pData, DWORD* pdwSize)
{
    if (!this->IsAlive("GetPrivateData"))
    {
        return D3DERR_INVALIDCALL;
    }
    // The result is returned without Checked, unlike in SetPrivateData: a missing entry or a too
    // small buffer is an ordinary answer to this query.
    return this->system->GetPrivateData(guid, pData, pdwSize);
}

template <class Interface> HRESULT STDMETHODCALLTYPE CProxyResource<Interface>::FreePrivateData(REFGUID guid)
{
    if (!this->IsAlive("FreePrivateData"))
    {
        return D3DERR_INVALIDCALL;
    }
    return this->system->FreePrivateData(guid);
}

template <class Interface> DWORD STDMETHODCALLTYPE CProxyResource<Interface>::SetPriority(DWORD dwPriority)
{
    if (!this->IsAlive("SetPriority"))
    {
        // The return type has no room for an error code, so a released wrapper answers 0.
        return 0;
    }
    return this->system->SetPriority(dwPriority);
}

template <class Interface> DWORD STDMETHODCALLTYPE CProxyResource<Interface>::GetPriority()
{
    if (!this->IsAlive("GetPriority"))
    {
        return 0;
    }
    return this->system->GetPriority();
}

template <class Interface> void STDMETHODCALLTYPE CProxyResource<Interface>::PreLoad()
{
    if (!this->IsAlive("PreLoad"))
    {
        return;
    }
    this->system->PreLoad();
}

template <class Interface> D3DRESOURCETYPE STDMETHODCALLTYPE CProxyResource<Interface>::GetType()
{
    if (!this->IsAlive("GetType"))
    {
        // Zero is none of the resource types, which start at D3DRTYPE_SURFACE with 1.
        return static_cast<D3DRESOURCETYPE>(0);
    }
    return this->system->GetType();
}

// The template methods are defined in this source file, so other sources can link to them only
// through these instantiations. A newly wrapped interface needs a line here, and one in the second
// group if it derives from IDirect3DResource9.
template class CProxyChild<IDirect3DSurface9>;
template class CProxyChild<IDirect3DTexture9>;
template class CProxyChild<IDirect3DSwapChain9>;
template class CProxyChild<IDirect3DVertexBuffer9>;
template class CProxyChild<IDirect3DIndexBuffer9>;
template class CProxyChild<IDirect3DVertexShader9>;
template class CProxyChild<IDirect3DPixelShader9>;
template class CProxyChild<IDirect3DVertexDeclaration9>;
template class CProxyChild<IDirect3DStateBlock9>;
template class CProxyChild<IDirect3DQuery9>;
template class CProxyResource<IDirect3DSurface9>;
template class CProxyResource<IDirect3DTexture9>;
template class CProxyResource<IDirect3DVertexBuffer9>;
template class CProxyResource<IDirect3DIndexBuffer9>;

// This function and those like it below have the shape HandOut expects of pWrap: device and system
// pointer in, the same interface type out.
IDirect3DSurface9* WrapSurface(CProxyDevice9* pDevice, IDirect3DSurface9* pSystem)
{
    return WrapObject<CProxySurface9>(pDevice, pSystem);
}

IDirect3DTexture9* WrapTexture(CProxyDevice9* pDevice, IDirect3DTexture9* pSystem)
{
    return WrapObject<CProxyTexture9>(pDevice, pSystem);
}

IDirect3DBaseTexture9* WrapBaseTexture(CProxyDevice9* pDevice, IDirect3DBaseTexture9* pSystem)
{
    // WrapObject tests for NULL as well, but the query below would already have called through the
    // pointer.
    if (!pSystem)
    {
        return NULL;
    }
    IDirect3DTexture9* pTexture = NULL;
    if (FAILED(pSystem->QueryInterface(__uuidof(IDirect3DTexture9), reinterpret_cast<void**>(&pTexture))) ||
        !pTexture)
    {
        return pSystem;
    }
    // The query's reference goes; the one handed out with pSystem stays
    // with the wrapper.
    pTexture->Release();
    // The address the query gave is the key, so a texture wrapped when it was created comes back
    // as that same wrapper.
    return WrapTexture(pDevice, pTexture);
}

IDirect3DSwapChain9* WrapSwapChain(CProxyDevice9* pDevice, IDirect3DSwapChain9* pSystem)
{
    return WrapObject<CProxySwapChain9>(pDevice, pSystem);
}

IDirect3DVertexBuffer9* WrapVertexBuffer(CProxyDevice9* pDevice, IDirect3DVertexBuffer9* pSystem)
{
    return WrapObject<CProxyVertexBuffer9>(pDevice, pSystem);
}

IDirect3DIndexBuffer9* WrapIndexBuffer(CProxyDevice9* pDevice, IDirect3DIndexBuffer9* pSystem)
{
    return WrapObject<CProxyIndexBuffer9>(pDevice, pSystem);
}

IDirect3DVertexShader9* WrapVertexShader(CProxyDevice9* pDevice, IDirect3DVertexShader9* pSystem)
{
    return WrapObject<CProxyVertexShader9>(pDevice, pSystem);
}

IDirect3DPixelShader9* WrapPixelShader(CProxyDevice9* pDevice, IDirect3DPixelShader9* pSystem)
{
    return WrapObject<CProxyPixelShader9>(pDevice, pSystem);
}

IDirect3DVertexDeclaration9* WrapVertexDeclaration(CProxyDevice9* pDevice,
                                                   IDirect3DVertexDeclaration9* pSystem)
{
    return WrapObject<CProxyVertexDeclaration9>(pDevice, pSystem);
}

IDirect3DStateBlock9* WrapStateBlock(CProxyDevice9* pDevice, IDirect3DStateBlock9* pSystem)
{
    return WrapObject<CProxyStateBlock9>(pDevice, pSystem);
}

IDirect3DQuery9* WrapQuery(CProxyDevice9* pDevice, IDirect3DQuery9* pSystem)
{
    return WrapObject<CProxyQuery9>(pDevice, pSystem);
}
