/*
 * Stands in for the D3DX render-to-surface helper on top of the fake device. BeginScene saves the
 * device's target and viewport, binds the given surface and opens a device scene; EndScene closes
 * it, runs an optional hook and puts the saved state back. The two must be paired, and savedTarget
 * holds a reference in between. The factory at the end logs its own call, since no object exists
 * yet to do so.
 */
#include "tests/support/fake_render_to_surface.h"

FakeRenderToSurface::FakeRenderToSurface(FakeDevice9* pDevice, const D3DXRTS_DESC& rtsDesc)
    : FakeObject("RenderToSurface", static_cast<ID3DXRenderToSurface*>(this)), device(pDevice), desc(rtsDesc)
{
    if (device)
    {
        device->AddRef();
    }
}

// Returns the device reference taken in the constructor. A target is still saved here only if the
// object dies between BeginScene and EndScene.
void FakeRenderToSurface::OnFinalRelease()
{
    if (savedTarget)
    {
        savedTarget->Release();
        savedTarget = nullptr;
    }
    if (device)
    {
        device->Release();
    }
}

HRESULT FakeRenderToSurface::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
    {
        return E_POINTER;
    }
    if (IsEqualGUID(riid, __uuidof(IUnknown)) || IsEqualGUID(riid, IID_ID3DXRenderToSurface))
    {
        *ppvObject = static_cast<ID3DXRenderToSurface*>(this);
        AddRefImpl();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

HRESULT FakeRenderToSurface::GetDevice(IDirect3DDevice9** ppDevice)
{
    return NoteThenHandOutOwner("GetDevice", device, ppDevice);
}

HRESULT FakeRenderToSurface::GetDesc(D3DXRTS_DESC* pDesc)
{
    return NoteThenCopyOut("GetDesc", {}, pDesc, [&] { return desc; });
}

HRESULT FakeRenderToSurface::BeginScene(IDirect3DSurface9* pSurface, const D3DVIEWPORT9* pViewport)
{
    std::vector<double> args;
    if (pViewport)
    {
        args = {double(pViewport->X), double(pViewport->Y), double(pViewport->Width),
                double(pViewport->Height)};
    }
    if (HRESULT hr = Note("BeginScene", args, {pSurface}); FAILED(hr))
    {
        return hr;
    }
    FakeSurface9* pTarget = AsFake<FakeSurface9>(pSurface);
    // The surface must match the description's width, height and format exactly, and scenes can't
    // nest.
    if (inScene || !pTarget || !device || pTarget->desc.Width != desc.Width ||
        pTarget->desc.Height != desc.Height || pTarget->desc.Format != desc.Format)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // Both saves must come before SetRenderTarget, which in Direct3D 9 also resets the viewport.
    // The reference obtained here is released on failure or in EndScene.
    device->GetRenderTarget(0, &savedTarget);
    savedViewport = device->viewport;
    HRESULT hr = device->SetRenderTarget(0, pSurface);
    if (SUCCEEDED(hr) && pViewport)
    {
        hr = device->SetViewport(pViewport);
    }
    if (SUCCEEDED(hr))
    {
        // Fails if the caller already has a device scene open; the block below then rebinds the
        // old target.
        hr = device->BeginScene();
    }
    if (FAILED(hr))
    {
        if (savedTarget)
        {
            device->SetRenderTarget(0, savedTarget);
            savedTarget->Release();
            savedTarget = nullptr;
        }
        return Result(hr);
    }
    surface = pSurface;
    inScene = true;
    return D3D_OK;
}

HRESULT FakeRenderToSurface::EndScene(DWORD mipFilter)
{
    if (HRESULT hr = Note("EndScene", {double(mipFilter)}); FAILED(hr))
    {
        return hr;
    }
    if (!inScene)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    lastMipFilter = mipFilter;
    // The result is kept and returned last, so the state is restored even when closing the device
    // scene fails.
    HRESULT hr = device->EndScene();
    if (onEndScene)
    {
        // Runs while the surface is still the bound target, letting a test inspect or fill it at
        // that point.
        onEndScene(AsFake<FakeSurface9>(surface));
    }
    if (savedTarget)
    {
        device->SetRenderTarget(0, savedTarget);
        savedTarget->Release();
        savedTarget = nullptr;
    }
    // Must follow SetRenderTarget, which would otherwise overwrite the restored viewport.
    device->SetViewport(&savedViewport);
    surface = nullptr;
    inScene = false;
    return Result(hr);
}

HRESULT FakeRenderToSurface::OnLostDevice()
{
    // Counted before Note, so calls that are made to fail are included.
    ++lostCount;
    return Note("OnLostDevice");
}

HRESULT FakeRenderToSurface::OnResetDevice()
{
    ++resetCount;
    return Note("OnResetDevice");
}

HRESULT WINAPI FakeCreateRenderToSurface(IDirect3DDevice9* pDevice, UINT width, UINT height, D3DFORMAT format,
                                         WINBOOL bDepthStencil, D3DFORMAT depthStencilFormat,
                                         ID3DXRenderToSurface** ppRenderToSurface)
{
    if (ppRenderToSurface)
    {
        *ppRenderToSurface = nullptr;
    }
    FakeDevice9* pFakeDevice = AsFake<FakeDevice9>(pDevice);
    HRESULT hr = InjectedResult("D3DXCreateRenderToSurface", nullptr);
    FakeCall call;
    call.kind = "D3DX";
    call.name = "D3DXCreateRenderToSurface";
    call.args = {double(width), double(height), double(format), double(bDepthStencil),
                 double(depthStencilFormat)};
    call.objects = {pDevice};
    call.result = hr;
    FakeLog().Add(call);
    if (FAILED(hr))
    {
        return hr;
    }
    if (!pFakeDevice || !ppRenderToSurface || width == 0 || height == 0)
    {
        // The call was logged with its earlier successful result, so the entry is corrected to
        // match what the caller gets.
        FakeLog().calls.back().result = D3DERR_INVALIDCALL;
        return D3DERR_INVALIDCALL;
    }
    D3DXRTS_DESC rtsDesc = {width, height, format, bDepthStencil, depthStencilFormat};
    *ppRenderToSurface = new FakeRenderToSurface(pFakeDevice, rtsDesc);
    return D3D_OK;
}
