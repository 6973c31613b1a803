// A fake of the program's render-to-surface object. Like the real one,
// BeginScene points the device's render target 0 at the surface (with no
// depth-stencil surface, and the viewport at the whole surface or at the one
// given) and begins the device's scene; EndScene ends the scene and puts the
// previous target, depth-stencil surface and viewport back. Both are logged
// with kind "RenderToSurface", the device calls they make with kind "Device".
#pragma once

#include <functional>

#include "d3dx/render_to_surface.h"
#include "tests/support/fakes/fake_device9.h"

struct FakeRenderToSurfaceDesc
{
    UINT Width;
    UINT Height;
    D3DFORMAT Format;
};

class FakeRenderToSurface : public IRenderToSurface, public FakeObject
{
public:
    // Holds a reference to the device while it lives.
    FakeRenderToSurface(FakeDevice9* pDevice, const FakeRenderToSurfaceDesc& rtsDesc);

    FakeDevice9* device;
    FakeRenderToSurfaceDesc desc;
    IDirect3DSurface9* surface = nullptr; // the target of the open scene
    bool inScene = false;
    // Runs at EndScene before the target is put back, e.g. to write the
    // picture a real device would have drawn into the surface.
    std::function<void(FakeSurface9* pSurface)> onEndScene;

    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }
    HRESULT BeginScene(IDirect3DSurface9* pSurface, const D3DVIEWPORT9* pViewport) override;
    HRESULT EndScene() override;

protected:
    void OnFinalRelease() override;

private:
    void PutBack();

    IDirect3DSurface9* savedTarget = nullptr;
    IDirect3DSurface9* savedDepthStencil = nullptr;
    D3DVIEWPORT9 savedViewport = {};
};

// The signature of CreateRenderToSurface, making a FakeRenderToSurface and
// logging "CreateRenderToSurface" (kind "RenderToSurface"); for code that
// takes the creation function as a parameter.
HRESULT FakeCreateRenderToSurface(IDirect3DDevice9* pDevice, UINT width, UINT height, D3DFORMAT format,
                                  IRenderToSurface** ppRenderToSurface);
