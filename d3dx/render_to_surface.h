// Drawing into a render-target surface of the caller's instead of the back
// buffer: between BeginScene and EndScene the device draws into that surface
// with no depth-stencil surface, and EndScene gives the device back the
// render target, depth-stencil surface and viewport it had before.
#pragma once

#include <d3d9.h>

// What a scene draws through; reference-counted like the platform's
// interfaces. The unit tests put fakes of their own behind it.
class IRenderToSurface
{
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // Remembers the device's render target 0, depth-stencil surface and
    // viewport, makes pSurface the render target with no depth-stencil
    // surface and the viewport pViewport (NULL: the whole surface), and
    // begins the device's scene. pSurface must be a render target of the
    // object's size and format. On failure the device is left as it was.
    virtual HRESULT BeginScene(IDirect3DSurface9* pSurface, const D3DVIEWPORT9* pViewport) = 0;
    // Ends the device's scene and puts back what BeginScene remembered.
    virtual HRESULT EndScene() = 0;

protected:
    virtual ~IRenderToSurface() = default;
};

// Makes the program's own object for surfaces of that size and format; it
// holds a reference to the device while it lives.
HRESULT CreateRenderToSurface(IDirect3DDevice9* pDevice, UINT width, UINT height, D3DFORMAT format,
                              IRenderToSurface** ppRenderToSurface);
