/*
 * Redirects a Direct3D 9 device's drawing into a caller's surface for one scene and then undoes
 * it. BeginScene checks the surface, saves the device's targets and only then changes the device;
 * EndScene closes the scene and puts the targets back. The saved surfaces are held by reference in
 * between, and the inScene flag makes the two calls alternate. Objects come from
 * CreateRenderToSurface and delete themselves on their last Release.
 */
#include "d3dx/render_to_surface.h"

#include <new>

namespace
{

// What the device had before BeginScene, with a reference to each surface.
struct DeviceTargets
{
    IDirect3DSurface9* renderTarget;
    IDirect3DSurface9* depthStencil; // NULL when the device had none
    D3DVIEWPORT9 viewport;
};

// Clearing the pointer makes a second call do nothing, so ReleaseSaved can run on a half-filled or
// already emptied record.
void ReleaseSurface(IDirect3DSurface9** ppSurface)
{
    if (*ppSurface)
    {
        (*ppSurface)->Release();
        *ppSurface = NULL;
    }
}

// The count starts at 1 for the creator, and the private destructor leaves Release as the way to
// end an object. The count is a plain integer, so AddRef and Release on one object must not run in
// parallel.
class CRenderToSurface : public IRenderToSurface
{
public:
    CRenderToSurface(IDirect3DDevice9* pDevice, UINT width, UINT height, D3DFORMAT format)
        : device(pDevice), width(width), height(height), format(format)
    {
        device->AddRef();
    }

    ULONG AddRef() override { return ++references; }

    ULONG Release() override
    {
        // Copied because the member no longer exists after delete this.
        const ULONG remaining = --references;
        if (remaining == 0)
        {
            delete this;
        }
        return remaining;
    }

    HRESULT BeginScene(IDirect3DSurface9* pSurface, const D3DVIEWPORT9* pViewport) override;
    HRESULT EndScene() override;

private:
    ~CRenderToSurface() override
    {
        // An object released between BeginScene and EndScene still holds the saved surfaces.
        ReleaseSaved();
        device->Release();
        device = NULL;
    }

    HRESULT CheckSurface(IDirect3DSurface9* pSurface, const D3DVIEWPORT9* pViewport) const;
    HRESULT SaveDeviceTargets();
    // Gives the device back what SaveDeviceTargets took and lets go of it;
    // returns the first failure.
    HRESULT RestoreDeviceTargets();
    void ReleaseSaved();

    ULONG references = 1;
    IDirect3DDevice9* device;
    UINT width;
    UINT height;
    D3DFORMAT format;
    DeviceTargets saved = {};
    // True from a successful BeginScene to the next EndScene; while it is true, saved holds its
    // references.
    bool inScene = false;
};

HRESULT CRenderToSurface::CheckSurface(IDirect3DSurface9* pSurface, const D3DVIEWPORT9* pViewport) const
{
    if (!pSurface)
    {
        return D3DERR_INVALIDCALL;
    }
    D3DSURFACE_DESC desc;
    HRESULT hr = pSurface->GetDesc(&desc);
    if (FAILED(hr))
    {
        return hr;
    }
    // Usage is a set of flags, so it is tested by mask, while size and format must match exactly.
    if (desc.Width != width || desc.Height != height || desc.Format != format ||
        !(desc.Usage & D3DUSAGE_RENDERTARGET))
    {
        return D3DERR_INVALIDCALL;
    }
    // Comparing against what is left of the surface avoids a sum that could wrap. With width 256,
    // X = 200 leaves 56, so a Width of 100 is refused; testing X first keeps the unsigned
    // subtraction from wrapping.
    if (pViewport && (pViewport->X > width || pViewport->Width > width - pViewport->X ||
                      pViewport->Y > height || pViewport->Height > height - pViewport->Y))
    {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

// Takes everything or nothing: on failure no surface reference stays in saved.
HRESULT CRenderToSurface::SaveDeviceTargets()
{
    HRESULT hr = device->GetRenderTarget(0, &saved.renderTarget);
    if (FAILED(hr))
    {
        // Keeps a later ReleaseSaved from releasing a pointer the failed call did not fill.
        saved.renderTarget = NULL;
        return hr;
    }
    // A device without a depth-stencil surface answers D3DERR_NOTFOUND.
    hr = device->GetDepthStencilSurface(&saved.depthStencil);
    if (hr == D3DERR_NOTFOUND)
    {
        saved.depthStencil = NULL;
    }
    else if (FAILED(hr))
    {
        saved.depthStencil = NULL;
        ReleaseSaved();
        return hr;
    }
    hr = device->GetViewport(&saved.viewport);
    if (FAILED(hr))
    {
        ReleaseSaved();
        return hr;
    }
    return D3D_OK;
}

HRESULT CRenderToSurface::RestoreDeviceTargets()
{
    // Setting render target 0 resets the viewport, so the viewport goes
    // back last.
    HRESULT hr = device->SetRenderTarget(0, saved.renderTarget);
    // Runs even if the render target could not be set, so that one failure does not keep the other
    // two settings from going back.
    HRESULT hrDepth = device->SetDepthStencilSurface(saved.depthStencil);
    HRESULT hrViewport = device->SetViewport(&saved.viewport);
    // Comes after the setters, which need the surfaces alive.
    ReleaseSaved();
    if (FAILED(hr))
    {
        return hr;
    }
    return FAILED(hrDepth) ? hrDepth : hrViewport;
}

void CRenderToSurface::ReleaseSaved()
{
    ReleaseSurface(&saved.renderTarget);
    ReleaseSurface(&saved.depthStencil);
}

HRESULT CRenderToSurface::BeginScene(IDirect3DSurface9* pSurface, const D3DVIEWPORT9* pViewport)
{
    if (inScene)
    {
        return D3DERR_INVALIDCALL;
    }
    // Comes before anything is saved or set, so a bad argument leaves the device untouched.
    HRESULT hr = CheckSurface(pSurface, pViewport);
    if (FAILED(hr))
    {
        return hr;
    }
    hr = SaveDeviceTargets();
    if (FAILED(hr))
    {
        return hr;
    }

    const D3DVIEWPORT9 wholeSurface = {0, 0, width, height, 0.0f, 1.0f};
    hr = device->SetRenderTarget(0, pSurface);
    if (FAILED(hr))
    {
        // Nothing has changed yet.
        ReleaseSaved();
        return hr;
    }
    hr = device->SetDepthStencilSurface(NULL);
    if (SUCCEEDED(hr))
    {
        // Has to follow SetRenderTarget, which would overwrite the viewport.
        hr = device->SetViewport(pViewport ? pViewport : &wholeSurface);
    }
    if (SUCCEEDED(hr))
    {
        hr = device->BeginScene();
    }
    if (FAILED(hr))
    {
        // Its result is dropped so that the caller learns the failure that caused the retreat.
        RestoreDeviceTargets();
        return hr;
    }
    inScene = true;
    return D3D_OK;
}

HRESULT CRenderToSurface::EndScene()
{
    if (!inScene)
    {
        return D3DERR_INVALIDCALL;
    }
    // Cleared before the device calls, so a new BeginScene is accepted even when one of them
    // fails.
    inScene = false;
    const HRESULT hr = device->EndScene();
    const HRESULT hrRestore = RestoreDeviceTargets();
    // A failure to end the scene outranks a failure to restore; the restore has run in both cases.
    return FAILED(hr) ? hr : hrRestore;
}

} // namespace

HRESULT CreateRenderToSurface(IDirect3DDevice9* pDevice, UINT width, UINT height, D3DFORMAT format,
                              IRenderToSurface** ppRenderToSurface)
{
    if (!ppRenderToSurface)
    {
        return D3DERR_INVALIDCALL;
    }
    *ppRenderToSurface = NULL;
    if (!pDevice || width == 0 || height == 0)
    {
        return D3DERR_INVALIDCALL;
    }
    // The object is born with a count of 1, which passes to the caller without an AddRef.
    CRenderToSurface* pRenderer = new (std::nothrow) CRenderToSurface(pDevice, width, height, format);
    if (!pRenderer)
    {
        return E_OUTOFMEMORY;
    }
    *ppRenderToSurface = pRenderer;
    return D3D_OK;
}
