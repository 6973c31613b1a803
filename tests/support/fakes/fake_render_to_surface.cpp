/*
 * Redirects a fake device's drawing into one surface for the length of a scene, then restores what
 * was bound before. BeginScene saves target 0, the depth-stencil surface and the viewport ahead of
 * changing them; EndScene, or a BeginScene that fails halfway, restores them through PutBack. The
 * saved pointers carry references, given up in PutBack or, if a scene is still open at the end, in
 * OnFinalRelease. FakeCreateRenderToSurface builds the object and logs its own call.
 */
#include "tests/support/fakes/fake_render_to_surface.h"

FakeRenderToSurface::FakeRenderToSurface(FakeDevice9* pDevice, const FakeRenderToSurfaceDesc& rtsDesc)
    : FakeObject("RenderToSurface", static_cast<IRenderToSurface*>(this)), device(pDevice), desc(rtsDesc)
{
    if (device)
    {
        device->AddRef();
    }
}

void FakeRenderToSurface::OnFinalRelease()
{
    if (savedTarget)
    {
        savedTarget->Release();
        savedTarget = nullptr;
    }
    if (savedDepthStencil)
    {
        savedDepthStencil->Release();
        savedDepthStencil = nullptr;
    }
    // The device goes last because releasing a saved swap-chain surface can itself call the
    // device.
    if (device)
    {
        device->Release();
    }
}

void FakeRenderToSurface::PutBack()
{
    if (savedTarget)
    {
        device->SetRenderTarget(0, savedTarget);
        savedTarget->Release();
        savedTarget = nullptr;
    }
    // Called even with null, since null is how "no depth-stencil surface" is restored.
    device->SetDepthStencilSurface(savedDepthStencil);
    if (savedDepthStencil)
    {
        savedDepthStencil->Release();
        savedDepthStencil = nullptr;
    }
    // The viewport comes after the target because Direct3D's SetRenderTarget resets it to the full
    // target.
    device->SetViewport(&savedViewport);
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
    // Size and format must match exactly: a 256 by 256 object refuses a 256 by 128 surface.
    // Refusing a nested scene also keeps the saved pointers from being overwritten while they hold
    // references.
    if (inScene || !pTarget || !device || pTarget->desc.Width != desc.Width ||
        pTarget->desc.Height != desc.Height || pTarget->desc.Format != desc.Format)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    device->GetRenderTarget(0, &savedTarget);
    // Failure here means no depth-stencil surface is bound, so null is saved and PutBack binds
    // none.
    if (FAILED(device->GetDepthStencilSurface(&savedDepthStencil)))
    {
        savedDepthStencil = nullptr;
    }
    savedViewport = device->viewport;
    HRESULT hr = device->SetRenderTarget(0, pSurface);
    if (SUCCEEDED(hr))
    {
        hr = device->SetDepthStencilSurface(nullptr);
    }
    if (SUCCEEDED(hr) && pViewport)
    {
        hr = device->SetViewport(pViewport);
    }
    if (SUCCEEDED(hr))
    {
        hr = device->BeginScene();
    }
    // inScene is still false at this point, so BeginScene can be tried again after the restore.
    if (FAILED(hr))
    {
        PutBack();
        return Result(hr);
    }
    surface = pSurface;
    inScene = true;
    return D3D_OK;
}

HRESULT FakeRenderToSurface::EndScene()
{
    if (HRESULT hr = Note("EndScene"); FAILED(hr))
    {
        return hr;
    }
    if (!inScene)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // The result is only kept for the return: a failing EndScene still restores the device and
    // closes the scene.
    HRESULT hr = device->EndScene();
    if (onEndScene)
    {
        onEndScene(AsFake<FakeSurface9>(surface));
    }
    PutBack();
    surface = nullptr;
    inScene = false;
    return Result(hr);
}

HRESULT FakeCreateRenderToSurface(IDirect3DDevice9* pDevice, UINT width, UINT height, D3DFORMAT format,
                                  IRenderToSurface** ppRenderToSurface)
{
    if (ppRenderToSurface)
    {
        *ppRenderToSurface = nullptr;
    }
    FakeDevice9* pFakeDevice = AsFake<FakeDevice9>(pDevice);
    HRESULT hr = InjectedResult("CreateRenderToSurface", nullptr);
    FakeCall call;
    call.kind = "RenderToSurface";
    call.name = "CreateRenderToSurface";
    call.args = {double(width), double(height), double(format)};
    call.objects = {pDevice};
    call.result = hr;
    FakeLog().Add(call);
    if (FAILED(hr))
    {
        return hr;
    }
    if (!pFakeDevice || !ppRenderToSurface || width == 0 || height == 0)
    {
        // The call was logged as a success above, so its entry, still the last one, is corrected
        // to match the return value.
        FakeLog().calls.back().result = D3DERR_INVALIDCALL;
        return D3DERR_INVALIDCALL;
    }
    *ppRenderToSurface = new FakeRenderToSurface(pFakeDevice, FakeRenderToSurfaceDesc{width, height, format});
    return D3D_OK;
}
