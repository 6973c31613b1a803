// The objects a proxy device hands out, each wrapped like the device
// itself: surfaces, textures, swap chains, vertex and index buffers,
// shaders, vertex declarations, state blocks and queries. Their GetDevice
// answers the proxy's device, calls through them pass the proxy's faults and
// checks, and an object given back to the device is unwrapped on the way to
// the system.
//
// Counting: a wrapper holds one reference of the system object while the
// program holds it, and releases it when the program's count reaches zero;
// a texture's surfaces count with their texture, as Direct3D counts them.
// The same system object always comes back as the same wrapper; a wrapper
// whose object was released lives on, so that a call through it is recorded
// instead of reaching a released object, and takes the system object again
// when a device hands it out anew.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <vector>

#include "tests/proxy/proxy_object.h"

class CProxyDevice9;

// What the device needs of every wrapper, whatever its interface.
class CProxyChildBase
{
public:
    virtual ~CProxyChildBase() = default;
    // The system object, or NULL once the program has released the wrapper.
    virtual void* SystemObject() = 0;
};

template <class Interface> class CProxyChild : public CProxyObject<Interface>, public CProxyChildBase
{
public:
    CProxyDevice9* Device() const { return device; }
    Interface* System() const { return this->system; }
    void* SystemObject() override { return this->References() > 0 ? this->system : NULL; }

    // A released wrapper takes a new system object of a device (or the
    // same one again), with the reference the device handed out.
    void Revive(CProxyDevice9* pDevice, Interface* pSystem);

    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** ppDevice) override;

protected:
    CProxyChild(CProxyDevice9* pDevice, Interface* pSystem, const char* strKind);
    // The device counts what the program holds of it.
    void AfterSystemRelease() override;

    CProxyDevice9* device;
};

// IDirect3DResource9's own methods, for the resources below.
template <class Interface> class CProxyResource : public CProxyChild<Interface>
{
public:
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, const void* pData, DWORD dwSize,
                                             DWORD dwFlags) override;
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, void* pData, DWORD* pdwSize) override;
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID guid) override;
    DWORD STDMETHODCALLTYPE SetPriority(DWORD dwPriority) override;
    DWORD STDMETHODCALLTYPE GetPriority() override;
    void STDMETHODCALLTYPE PreLoad() override;
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override;

protected:
    CProxyResource(CProxyDevice9* pDevice, Interface* pSystem, const char* strKind)
        : CProxyChild<Interface>(pDevice, pSystem, strKind)
    {
    }
};

class CProxyTexture9;

class CProxySurface9 : public CProxyResource<IDirect3DSurface9>
{
public:
    CProxySurface9(CProxyDevice9* pDevice, IDirect3DSurface9* pSystem);
    // A level of a texture: counted with the texture, alive while it is.
    CProxySurface9(CProxyTexture9* pTexture, IDirect3DSurface9* pSystem);

    CProxyTexture9* Container() const { return container; }
    // The texture released its system object and its levels with it: a
    // level's own count stays 1 until then, as AddRef and Release go to
    // the texture.
    void ContainerReleased() { MarkReleased(); }

    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetContainer(REFIID riid, void** ppContainer) override;
    HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                                       DWORD dwFlags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect() override;
    HRESULT STDMETHODCALLTYPE GetDC(HDC* phdc) override;
    HRESULT STDMETHODCALLTYPE ReleaseDC(HDC hdc) override;

protected:
    bool Implements(REFIID riid) const override;

private:
    CProxyTexture9* container = NULL;
};

class CProxyTexture9 : public CProxyResource<IDirect3DTexture9>
{
public:
    CProxyTexture9(CProxyDevice9* pDevice, IDirect3DTexture9* pSystem);

    DWORD STDMETHODCALLTYPE SetLOD(DWORD dwLodNew) override;
    DWORD STDMETHODCALLTYPE GetLOD() override;
    DWORD STDMETHODCALLTYPE GetLevelCount() override;
    HRESULT STDMETHODCALLTYPE SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filterType) override;
    D3DTEXTUREFILTERTYPE STDMETHODCALLTYPE GetAutoGenFilterType() override;
    void STDMETHODCALLTYPE GenerateMipSubLevels() override;
    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT uLevel, D3DSURFACE_DESC* pDesc) override;
    HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT uLevel, IDirect3DSurface9** ppSurfaceLevel) override;
    HRESULT STDMETHODCALLTYPE LockRect(UINT uLevel, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                                       DWORD dwFlags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect(UINT uLevel) override;
    HRESULT STDMETHODCALLTYPE AddDirtyRect(const RECT* pDirtyRect) override;

protected:
    bool Implements(REFIID riid) const override;
    // Its levels go with the system texture.
    void AfterSystemRelease() override;

private:
    std::vector<CProxySurface9*> levels;
};

class CProxySwapChain9 : public CProxyChild<IDirect3DSwapChain9>
{
public:
    CProxySwapChain9(CProxyDevice9* pDevice, IDirect3DSwapChain9* pSystem);

    HRESULT STDMETHODCALLTYPE Present(const RECT* pSrcRect, const RECT* pDestRect, HWND hDestWindowOverride,
                                      const RGNDATA* pDirtyRegion, DWORD dwFlags) override;
    HRESULT STDMETHODCALLTYPE GetFrontBufferData(IDirect3DSurface9* pDestSurface) override;
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT uBackBuffer, D3DBACKBUFFER_TYPE type,
                                            IDirect3DSurface9** ppBackBuffer) override;
    HRESULT STDMETHODCALLTYPE GetRasterStatus(D3DRASTER_STATUS* pRasterStatus) override;
    HRESULT STDMETHODCALLTYPE GetDisplayMode(D3DDISPLAYMODE* pMode) override;
    HRESULT STDMETHODCALLTYPE GetPresentParameters(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
};

// A vertex or an index buffer: the two differ only in their description.
template <class Interface, class Desc> class CProxyBuffer : public CProxyResource<Interface>
{
public:
    HRESULT STDMETHODCALLTYPE Lock(UINT uOffset, UINT uSize, void** ppData, DWORD dwFlags) override;
    HRESULT STDMETHODCALLTYPE Unlock() override;
    HRESULT STDMETHODCALLTYPE GetDesc(Desc* pDesc) override;

protected:
    CProxyBuffer(CProxyDevice9* pDevice, Interface* pSystem, const char* strKind)
        : CProxyResource<Interface>(pDevice, pSystem, strKind)
    {
    }
    bool Implements(REFIID riid) const override;
};

class CProxyVertexBuffer9 : public CProxyBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>
{
public:
    CProxyVertexBuffer9(CProxyDevice9* pDevice, IDirect3DVertexBuffer9* pSystem)
        : CProxyBuffer(pDevice, pSystem, "vertex buffer")
    {
    }
};

class CProxyIndexBuffer9 : public CProxyBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>
{
public:
    CProxyIndexBuffer9(CProxyDevice9* pDevice, IDirect3DIndexBuffer9* pSystem)
        : CProxyBuffer(pDevice, pSystem, "index buffer")
    {
    }
};

// A vertex or a pixel shader: alike but for their interface.
template <class Interface> class CProxyShader : public CProxyChild<Interface>
{
public:
    HRESULT STDMETHODCALLTYPE GetFunction(void* pData, UINT* puSize) override;

protected:
    CProxyShader(CProxyDevice9* pDevice, Interface* pSystem, const char* strKind)
        : CProxyChild<Interface>(pDevice, pSystem, strKind)
    {
    }
};

class CProxyVertexShader9 : public CProxyShader<IDirect3DVertexShader9>
{
public:
    CProxyVertexShader9(CProxyDevice9* pDevice, IDirect3DVertexShader9* pSystem)
        : CProxyShader(pDevice, pSystem, "vertex shader")
    {
    }
};

class CProxyPixelShader9 : public CProxyShader<IDirect3DPixelShader9>
{
public:
    CProxyPixelShader9(CProxyDevice9* pDevice, IDirect3DPixelShader9* pSystem)
        : CProxyShader(pDevice, pSystem, "pixel shader")
    {
    }
};

class CProxyVertexDeclaration9 : public CProxyChild<IDirect3DVertexDeclaration9>
{
public:
    CProxyVertexDeclaration9(CProxyDevice9* pDevice, IDirect3DVertexDeclaration9* pSystem);
    HRESULT STDMETHODCALLTYPE GetDeclaration(D3DVERTEXELEMENT9* pElements, UINT* puCount) override;
};

class CProxyStateBlock9 : public CProxyChild<IDirect3DStateBlock9>
{
public:
    CProxyStateBlock9(CProxyDevice9* pDevice, IDirect3DStateBlock9* pSystem);
    HRESULT STDMETHODCALLTYPE Capture() override;
    HRESULT STDMETHODCALLTYPE Apply() override;
};

class CProxyQuery9 : public CProxyChild<IDirect3DQuery9>
{
public:
    CProxyQuery9(CProxyDevice9* pDevice, IDirect3DQuery9* pSystem);
    D3DQUERYTYPE STDMETHODCALLTYPE GetType() override;
    DWORD STDMETHODCALLTYPE GetDataSize() override;
    HRESULT STDMETHODCALLTYPE Issue(DWORD dwIssueFlags) override;
    HRESULT STDMETHODCALLTYPE GetData(void* pData, DWORD dwSize, DWORD dwGetDataFlags) override;
};

// The wrapper of a system object a device hands out, made or taken again as
// the counting above says; NULL stays NULL. Each takes over the reference
// that came with the system object.
IDirect3DSurface9* WrapSurface(CProxyDevice9* pDevice, IDirect3DSurface9* pSystem);
IDirect3DTexture9* WrapTexture(CProxyDevice9* pDevice, IDirect3DTexture9* pSystem);
// A plain texture comes back wrapped; a cube or volume texture, which the
// proxy does not wrap, as the system made it.
IDirect3DBaseTexture9* WrapBaseTexture(CProxyDevice9* pDevice, IDirect3DBaseTexture9* pSystem);
IDirect3DSwapChain9* WrapSwapChain(CProxyDevice9* pDevice, IDirect3DSwapChain9* pSystem);
IDirect3DVertexBuffer9* WrapVertexBuffer(CProxyDevice9* pDevice, IDirect3DVertexBuffer9* pSystem);
IDirect3DIndexBuffer9* WrapIndexBuffer(CProxyDevice9* pDevice, IDirect3DIndexBuffer9* pSystem);
IDirect3DVertexShader9* WrapVertexShader(CProxyDevice9* pDevice, IDirect3DVertexShader9* pSystem);
IDirect3DPixelShader9* WrapPixelShader(CProxyDevice9* pDevice, IDirect3DPixelShader9* pSystem);
IDirect3DVertexDeclaration9* WrapVertexDeclaration(CProxyDevice9* pDevice,
                                                   IDirect3DVertexDeclaration9* pSystem);
IDirect3DStateBlock9* WrapStateBlock(CProxyDevice9* pDevice, IDirect3DStateBlock9* pSystem);
IDirect3DQuery9* WrapQuery(CProxyDevice9* pDevice, IDirect3DQuery9* pSystem);

// The system's answer to a call that hands out an object: the object goes
// to the program wrapped, through pWrap, when the call succeeded.
template <class Interface>
HRESULT HandOut(CProxyDevice9* pDevice, HRESULT hr, Interface** ppObject,
                Interface* (*pWrap)(CProxyDevice9*, Interface*))
{
    if (SUCCEEDED(hr) && ppObject)
    {
        *ppObject = pWrap(pDevice, *ppObject);
    }
    return hr;
}

// The wrapper behind an interface pointer the program passes in, or NULL
// when it is none of the proxy's.
CProxyChildBase* FindWrapper(const void* pInterface);

// A texture's level wrappers are found by their system surface while the
// texture lives, and forgotten with it.
void RegisterTextureLevel(CProxySurface9* pLevel, IDirect3DSurface9* pSystem);
void ForgetTextureLevel(IDirect3DSurface9* pSystem);

// The system object for an object the program passes in: NULL stays NULL,
// a pointer the proxy did not hand out goes on as it is, and one the
// program has already released is recorded (strMethod names the call) and
// goes on as NULL, which the system then refuses or ignores.
template <class Interface> Interface* Unwrap(Interface* pObject, const char* strMethod)
{
    if (!pObject)
    {
        return NULL;
    }
    CProxyChildBase* pWrapper = FindWrapper(pObject);
    if (!pWrapper)
    {
        return pObject;
    }
    void* pSystem = pWrapper->SystemObject();
    if (!pSystem)
    {
        RecordRejectedCall("%s given an object after its release", strMethod);
    }
    // Every wrapped interface derives from the one asked for along a single
    // line of bases, so the system pointer is the same address.
    return static_cast<Interface*>(pSystem);
}
