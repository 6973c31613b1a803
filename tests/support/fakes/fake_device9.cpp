// The fake device's life: creation, its swap-chain surfaces, the cooperative
// level, Reset and Present.
#include "tests/support/fakes/fake_device9.h"

#include <algorithm>
#include <cstring>

#include "tests/support/fakes/fake_direct3d9.h"

D3DPRESENT_PARAMETERS FakeWindowedParams(UINT width, UINT height)
{
    D3DPRESENT_PARAMETERS params = {};
    params.Windowed = TRUE;
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    return params;
}

FakeDevice9::FakeDevice9(FakeDirect3D9* pDirect3D, UINT adapterOrdinal, D3DDEVTYPE type, HWND hFocus,
                         DWORD dwBehavior, const D3DPRESENT_PARAMETERS& params, const D3DCAPS9& deviceCaps)
    : FakeObject("Device", static_cast<IDirect3DDevice9*>(this)), direct3D(pDirect3D), presentParams(params),
      caps(deviceCaps), backBuffer(nullptr), autoDepthStencil(nullptr)
{
    if (direct3D)
    {
        direct3D->AddRef();
    }
    creation.AdapterOrdinal = adapterOrdinal;
    creation.DeviceType = type;
    creation.hFocusWindow = hFocus;
    creation.BehaviorFlags = dwBehavior;
    SizeImplicitSurfaces();
    SetDefaultState();
}

void FakeDevice9::SizeImplicitSurfaces()
{
    D3DPRESENT_PARAMETERS& pp = presentParams;
    if (pp.BackBufferWidth == 0 || pp.BackBufferHeight == 0)
    {
        // A windowed device sized from its window, as Direct3D does.
        RECT rcClient = {0, 0, 640, 480};
        HWND hWnd = pp.hDeviceWindow ? pp.hDeviceWindow : creation.hFocusWindow;
        if (hWnd && IsWindow(hWnd))
        {
            GetClientRect(hWnd, &rcClient);
        }
        if (pp.BackBufferWidth == 0)
        {
            pp.BackBufferWidth = rcClient.right > rcClient.left ? rcClient.right - rcClient.left : 1;
        }
        if (pp.BackBufferHeight == 0)
        {
            pp.BackBufferHeight = rcClient.bottom > rcClient.top ? rcClient.bottom - rcClient.top : 1;
        }
    }
    if (pp.BackBufferFormat == D3DFMT_UNKNOWN)
    {
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        if (direct3D && creation.AdapterOrdinal < direct3D->adapters.size())
        {
            pp.BackBufferFormat = direct3D->adapters[creation.AdapterOrdinal].desktopMode.Format;
        }
    }
    if (pp.BackBufferCount == 0)
    {
        pp.BackBufferCount = 1;
    }

    if (!backBuffer)
    {
        backBuffer = NewImplicitSurface(pp.BackBufferWidth, pp.BackBufferHeight, pp.BackBufferFormat,
                                        D3DUSAGE_RENDERTARGET);
    }
    else
    {
        backBuffer->Resize(pp.BackBufferWidth, pp.BackBufferHeight, pp.BackBufferFormat);
        backBuffer->desc.MultiSampleType = pp.MultiSampleType;
    }
    backBuffer->lockable = (pp.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;

    if (pp.EnableAutoDepthStencil)
    {
        if (!autoDepthStencil)
        {
            autoDepthStencil = NewImplicitSurface(pp.BackBufferWidth, pp.BackBufferHeight,
                                                  pp.AutoDepthStencilFormat, D3DUSAGE_DEPTHSTENCIL);
        }
        else
        {
            autoDepthStencil->Resize(pp.BackBufferWidth, pp.BackBufferHeight, pp.AutoDepthStencilFormat);
        }
        autoDepthStencil->lockable = pp.AutoDepthStencilFormat == D3DFMT_D16_LOCKABLE;
    }
    else if (autoDepthStencil)
    {
        // Nobody holds it: Reset refuses to run while anyone does.
        delete autoDepthStencil;
        autoDepthStencil = nullptr;
    }
}

FakeSurface9* FakeDevice9::NewImplicitSurface(UINT width, UINT height, D3DFORMAT format, DWORD dwUsage)
{
    D3DSURFACE_DESC surfaceDesc = {};
    surfaceDesc.Format = format;
    surfaceDesc.Type = D3DRTYPE_SURFACE;
    surfaceDesc.Usage = dwUsage;
    surfaceDesc.Pool = D3DPOOL_DEFAULT;
    surfaceDesc.MultiSampleType = presentParams.MultiSampleType;
    surfaceDesc.MultiSampleQuality = presentParams.MultiSampleQuality;
    surfaceDesc.Width = width;
    surfaceDesc.Height = height;
    FakeSurface9* pSurface = new FakeSurface9(nullptr, surfaceDesc);
    pSurface->device = this;
    pSurface->implicit = true;
    pSurface->refs = 0;
    return pSurface;
}

void FakeDevice9::OnFinalRelease()
{
    textures.clear();
    streams.clear();
    vertexShader = nullptr;
    pixelShader = nullptr;
    vertexDeclaration = nullptr;
    indices = nullptr;
    if (direct3D)
    {
        direct3D->Release();
    }
}

HRESULT FakeDevice9::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
    {
        return E_POINTER;
    }
    if (IsEqualGUID(riid, __uuidof(IUnknown)) || IsEqualGUID(riid, IID_IDirect3DDevice9))
    {
        *ppvObject = static_cast<IDirect3DDevice9*>(this);
        AddRefImpl();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

HRESULT FakeDevice9::TestCooperativeLevel()
{
    if (HRESULT hr = Note("TestCooperativeLevel"); FAILED(hr))
    {
        return hr;
    }
    if (!cooperativeSequence.empty())
    {
        HRESULT hrNext = cooperativeSequence.front();
        cooperativeSequence.pop_front();
        return Result(hrNext);
    }
    if (resetPending)
    {
        return Result(D3DERR_DEVICENOTRESET);
    }
    return Result(cooperativeLevel);
}

UINT FakeDevice9::GetAvailableTextureMem()
{
    Note("GetAvailableTextureMem");
    return availableTextureMem;
}

HRESULT FakeDevice9::EvictManagedResources()
{
    return Note("EvictManagedResources");
}

HRESULT FakeDevice9::GetDirect3D(IDirect3D9** ppD3D9)
{
    return NoteThenHandOutOwner("GetDirect3D", direct3D, ppD3D9);
}

HRESULT FakeDevice9::GetDeviceCaps(D3DCAPS9* pCaps)
{
    return NoteThenCopyOut("GetDeviceCaps", {}, pCaps, [&] { return caps; });
}

HRESULT FakeDevice9::GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode)
{
    if (HRESULT hr = Note("GetDisplayMode", {double(iSwapChain)}); FAILED(hr))
    {
        return hr;
    }
    if (!pMode || iSwapChain != 0)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    if (presentParams.Windowed && direct3D && creation.AdapterOrdinal < direct3D->adapters.size())
    {
        *pMode = direct3D->adapters[creation.AdapterOrdinal].desktopMode;
    }
    else
    {
        pMode->Width = presentParams.BackBufferWidth;
        pMode->Height = presentParams.BackBufferHeight;
        pMode->RefreshRate = presentParams.FullScreen_RefreshRateInHz;
        pMode->Format = presentParams.BackBufferFormat;
    }
    return D3D_OK;
}

HRESULT FakeDevice9::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters)
{
    return NoteThenCopyOut("GetCreationParameters", {}, pParameters, [&] { return creation; });
}

HRESULT FakeDevice9::SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap)
{
    if (HRESULT hr = Note("SetCursorProperties", {double(XHotSpot), double(YHotSpot)}, {pCursorBitmap});
        FAILED(hr))
    {
        return hr;
    }
    FakeSurface9* pBitmap = AsFake<FakeSurface9>(pCursorBitmap);
    // Direct3D takes only A8R8G8B8 cursor bitmaps, hot spot inside.
    if (!pBitmap || pBitmap->desc.Format != D3DFMT_A8R8G8B8 || XHotSpot >= pBitmap->desc.Width ||
        YHotSpot >= pBitmap->desc.Height)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    cursor.hotSpotX = XHotSpot;
    cursor.hotSpotY = YHotSpot;
    cursor.bitmap = pCursorBitmap;
    return D3D_OK;
}

void FakeDevice9::SetCursorPosition(int X, int Y, DWORD Flags)
{
    Note("SetCursorPosition", {double(X), double(Y), double(Flags)});
    cursor.x = X;
    cursor.y = Y;
}

WINBOOL FakeDevice9::ShowCursor(WINBOOL bShow)
{
    Note("ShowCursor", {double(bShow)});
    BOOL bWasShown = cursor.shown;
    cursor.shown = bShow;
    return bWasShown;
}

HRESULT FakeDevice9::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS*, IDirect3DSwapChain9** ppSwapChain)
{
    if (ppSwapChain)
    {
        *ppSwapChain = nullptr;
    }
    Note("CreateAdditionalSwapChain");
    return Result(D3DERR_NOTAVAILABLE);
}

HRESULT FakeDevice9::GetSwapChain(UINT iSwapChain, IDirect3DSwapChain9** ppSwapChain)
{
    if (ppSwapChain)
    {
        *ppSwapChain = nullptr;
    }
    Note("GetSwapChain", {double(iSwapChain)});
    return Result(D3DERR_NOTAVAILABLE);
}

UINT FakeDevice9::GetNumberOfSwapChains()
{
    Note("GetNumberOfSwapChains");
    return 1;
}

HRESULT FakeDevice9::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters)
{
    std::vector<double> args;
    if (pPresentationParameters)
    {
        const D3DPRESENT_PARAMETERS& pp = *pPresentationParameters;
        args = {double(pp.BackBufferWidth),       double(pp.BackBufferHeight),
                double(pp.BackBufferFormat),      double(pp.Windowed),
                double(pp.MultiSampleType),       double(pp.EnableAutoDepthStencil),
                double(pp.AutoDepthStencilFormat)};
    }
    if (pPresentationParameters)
    {
        resetCalls.push_back(*pPresentationParameters);
    }
    if (HRESULT hr = Note("Reset", args); FAILED(hr))
    {
        resetPending = true;
        return hr;
    }
    if (!pPresentationParameters)
    {
        resetPending = true;
        return Result(D3DERR_INVALIDCALL);
    }
    bool bBlocked = !LiveResources(D3DPOOL_DEFAULT).empty() || backBuffer->refs > 0 ||
                    (autoDepthStencil && autoDepthStencil->refs > 0);
    if (resetChecksDefaultPool && bBlocked)
    {
        resetPending = true;
        return Result(D3DERR_INVALIDCALL);
    }
    presentParams = *pPresentationParameters;
    SizeImplicitSurfaces();
    // Direct3D reports the sizes it chose back to the caller.
    pPresentationParameters->BackBufferWidth = presentParams.BackBufferWidth;
    pPresentationParameters->BackBufferHeight = presentParams.BackBufferHeight;
    pPresentationParameters->BackBufferFormat = presentParams.BackBufferFormat;
    pPresentationParameters->BackBufferCount = presentParams.BackBufferCount;
    SetDefaultState();
    resetPending = false;
    if (cooperativeLevel == D3DERR_DEVICENOTRESET)
    {
        cooperativeLevel = D3D_OK;
    }
    ++resetCount;
    return D3D_OK;
}

HRESULT FakeDevice9::Present(const RECT*, const RECT*, HWND hOverride, const RGNDATA*)
{
    if (HRESULT hr = Note("Present", {}, {hOverride}); FAILED(hr))
    {
        return hr;
    }
    if (resetPending || cooperativeLevel == D3DERR_DEVICELOST || cooperativeLevel == D3DERR_DEVICENOTRESET)
    {
        return Result(D3DERR_DEVICELOST);
    }
    ++presentCount;
    return D3D_OK;
}

HRESULT FakeDevice9::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                   IDirect3DSurface9** ppBackBuffer)
{
    if (HRESULT hr = Note("GetBackBuffer", {double(iSwapChain), double(iBackBuffer), double(Type)});
        FAILED(hr))
    {
        return hr;
    }
    if (!ppBackBuffer || iSwapChain != 0 || iBackBuffer >= presentParams.BackBufferCount)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    backBuffer->AddRef();
    *ppBackBuffer = backBuffer;
    return D3D_OK;
}

HRESULT FakeDevice9::GetRasterStatus(UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus)
{
    return NoteThenCopyOut("GetRasterStatus", {double(iSwapChain)}, pRasterStatus, [] {
        return D3DRASTER_STATUS{FALSE, 0};
    });
}

HRESULT FakeDevice9::SetDialogBoxMode(WINBOOL bEnableDialogs)
{
    return Note("SetDialogBoxMode", {double(bEnableDialogs)});
}

void FakeDevice9::SetGammaRamp(UINT iSwapChain, DWORD Flags, const D3DGAMMARAMP*)
{
    Note("SetGammaRamp", {double(iSwapChain), double(Flags)});
}

void FakeDevice9::GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp)
{
    Note("GetGammaRamp", {double(iSwapChain)});
    if (pRamp)
    {
        memset(pRamp, 0, sizeof(*pRamp));
    }
}
