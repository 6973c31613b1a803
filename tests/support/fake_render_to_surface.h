// A fake ID3DXRenderToSurface. Like D3DX's own, BeginScene points the
// device's render target 0 at the surface (and the viewport at it, or at
// the one given) and begins the device's scene; EndScene ends the scene and
// puts the previous target and viewport back. Both are logged with kind
// "RenderToSurface", the device calls they make with kind "Device".
#pragma once

#include <d3dx9.h>

#include <functional>

#include "tests/support/fake_device9.h"

class FakeRenderToSurface : public ID3DXRenderToSurface, public FakeObject
{
public:
    // Holds a reference to the device while it lives.
    FakeRenderToSurface(FakeDevice9* pDevice, const D3DXRTS_DESC& rtsDesc);

    FakeDevice9* device;
    D3DXRTS_DESC desc;
    IDirect3DSurface9* surface = nullptr; // the target of the open scene
    bool inScene = false;
    DWORD lastMipFilter = 0;
    int lostCount = 0;
    int resetCount = 0;
    // Runs at EndScene before the target is put back, e.g. to write the
    // picture a real device would have drawn into the surface.
    std::function<void(FakeSurface9* pSurface)> onEndScene;

    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override;
    STDMETHOD_(ULONG, AddRef)() override { return AddRefImpl(); }
    STDMETHOD_(ULONG, Release)() override { return ReleaseImpl(); }
    STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) override;
    STDMETHOD(GetDesc)(D3DXRTS_DESC* pDesc) override;
    STDMETHOD(BeginScene)(IDirect3DSurface9* pSurface, const D3DVIEWPORT9* pViewport) override;
    STDMETHOD(EndScene)(DWORD mipFilter) override;
    STDMETHOD(OnLostDevice)() override;
    STDMETHOD(OnResetDevice)() override;

protected:
    void OnFinalRelease() override;

private:
    IDirect3DSurface9* savedTarget = nullptr;
    D3DVIEWPORT9 savedViewport = {};
};

// The signature of D3DXCreateRenderToSurface, making a FakeRenderToSurface;
// for code that takes the creation function as a parameter.
HRESULT WINAPI FakeCreateRenderToSurface(IDirect3DDevice9* pDevice, UINT width, UINT height, D3DFORMAT format,
                                         WINBOOL bDepthStencil, D3DFORMAT depthStencilFormat,
                                         ID3DXRenderToSurface** ppRenderToSurface);
