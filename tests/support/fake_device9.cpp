// The device's life, its surfaces and resources; state and drawing are in
// fake_device9_state.cpp.
#include "tests/support/fake_device9.h"

#include <algorithm>
#include <cstring>

#include "tests/support/fake_direct3d9.h"

// The device starts without implicit surfaces; the null pointers tell SizeImplicitSurfaces to
// create them rather than resize them.
FakeDevice9::FakeDevice9(FakeDirect3D9* pDirect3D, UINT adapterOrdinal, D3DDEVTYPE type, HWND hFocus,
                         DWORD dwBehavior, const D3DPRESENT_PARAMETERS& params, const D3DCAPS9& deviceCaps)
    : FakeObject("Device", static_cast<IDirect3DDevice9*>(this)), direct3D(pDirect3D), presentParams(params),
      caps(deviceCaps), backBuffer(nullptr), autoDepthStencil(nullptr)
{
    // The device keeps its parent alive with this reference, which OnFinalRelease gives back. A
    // null parent is allowed, so later uses of direct3D test it first.
    if (direct3D)
    {
        direct3D->AddRef();
    }
    creation.AdapterOrdinal = adapterOrdinal;
    creation.DeviceType = type;
    creation.hFocusWindow = hFocus;
    creation.BehaviorFlags = dwBehavior;
    // The creation parameters must be filled in by now, because the sizing reads the focus window
    // and the adapter ordinal from them. Reset uses the same order of sizing first and default
    // state second.
    SizeImplicitSurfaces();
    SetDefaultState();
}

// Replaces the zero and unknown fields of presentParams with real values, then makes the back
// buffer and depth surface match. The first call creates the surfaces. Later calls, from Reset,
// resize the existing objects, so their addresses stay the same across a reset.
void FakeDevice9::SizeImplicitSurfaces()
{
    // This is a reference, so the chosen values stay in presentParams, where Reset, GetBackBuffer
    // and GetDisplayMode read them.
    D3DPRESENT_PARAMETERS& pp = presentParams;
    if (pp.BackBufferWidth == 0 || pp.BackBufferHeight == 0)
    {
        // A windowed device sized from its window, as Direct3D does.
        RECT rcClient = {0, 0, 640, 480};
        // The device window wins over the focus window. If neither is usable, the 640 by 480
        // rectangle above stays in force.
        HWND hWnd = pp.hDeviceWindow ? pp.hDeviceWindow : creation.hFocusWindow;
        if (hWnd && IsWindow(hWnd))
        {
            GetClientRect(hWnd, &rcClient);
        }
        // Width and height are filled in separately: a request of 800 by 0 on a client area of
        // 1024 by 768 becomes 800 by 768. An empty client area gives 1, so the surface has at
        // least one texel.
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
        // This fallback holds when there is no parent or the ordinal lies outside its adapter
        // list; otherwise the adapter's desktop format replaces it.
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        if (direct3D && creation.AdapterOrdinal < direct3D->adapters.size())
        {
            pp.BackBufferFormat = direct3D->adapters[creation.AdapterOrdinal].desktopMode.Format;
        }
    }
    // GetBackBuffer compares its index with this count, so a count of zero would make it refuse
    // index 0 too.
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
        // NewImplicitSurface takes the multisample type from presentParams by itself; an existing
        // surface has to be given the new one here.
        backBuffer->desc.MultiSampleType = pp.MultiSampleType;
    }
    // Set outside the branch, since a reset can change the flag on a surface that already exists.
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
        // The new parameters ask for no automatic depth surface, so the device drops its
        // reference. Clearing the pointer makes a later reset that wants one create it afresh.
        autoDepthStencil->Release();
        autoDepthStencil = nullptr;
    }
}

// Builds a surface that is tied to this device from its constructor on. It isn't tracked here: the
// Create methods set its lockable flag where needed and then pass it to TrackResource.
FakeSurface9* FakeDevice9::NewSurface(UINT width, UINT height, D3DFORMAT format, DWORD dwUsage, D3DPOOL pool,
                                      D3DMULTISAMPLE_TYPE multiSample, DWORD dwQuality)
{
    D3DSURFACE_DESC surfaceDesc = {};
    surfaceDesc.Format = format;
    surfaceDesc.Type = D3DRTYPE_SURFACE;
    surfaceDesc.Usage = dwUsage;
    surfaceDesc.Pool = pool;
    surfaceDesc.MultiSampleType = multiSample;
    surfaceDesc.MultiSampleQuality = dwQuality;
    surfaceDesc.Width = width;
    surfaceDesc.Height = height;
    FakeSurface9* pSurface = new FakeSurface9(this, surfaceDesc);
    return pSurface;
}

// Builds a surface of the swap chain in the default pool, with the multisample settings of
// presentParams, which must therefore be up to date before the call.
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
    // The swap chain's surfaces do not hold the device: the device holds them.
    FakeSurface9* pSurface = new FakeSurface9(nullptr, surfaceDesc);
    // The constructor was given no device, so the link back is set by hand and adds no reference.
    // A counted link would form a cycle in which device and surface keep each other alive.
    pSurface->device = this;
    return pSurface;
}

// Lists the tracked objects of one pool that still have references. Reset asks it for the default
// pool to decide whether something blocks the reset.
std::vector<FakeObject*> FakeDevice9::LiveResources(D3DPOOL pool) const
{
    std::vector<FakeObject*> live;
    for (FakeObject* pObject : resources)
    {
        // An object whose count has fallen to zero may still be in the list and is passed over.
        // Its count is read here, so a tracked object has to stay allocated as long as the list
        // names it.
        if (pObject->refs <= 0)
        {
            continue;
        }
        // The starting pool has no meaning of its own: a recognised kind overwrites it, and for
        // other kinds bPooled turns false and keeps it out of the comparison.
        D3DPOOL objectPool = D3DPOOL_SCRATCH;
        bool bPooled = true;
        if (auto* pSurface = dynamic_cast<FakeSurface9*>(pObject))
        {
            objectPool = pSurface->pool;
        }
        else if (auto* pTexture = dynamic_cast<FakeTexture9*>(pObject))
        {
            objectPool = pTexture->pool;
        }
        else if (auto* pVertexBuffer = dynamic_cast<FakeVertexBuffer9*>(pObject))
        {
            objectPool = pVertexBuffer->pool;
        }
        else if (auto* pIndexBuffer = dynamic_cast<FakeIndexBuffer9*>(pObject))
        {
            objectPool = pIndexBuffer->pool;
        }
        else if (dynamic_cast<FakeStateBlock9*>(pObject))
        {
            // Reset also demands that state blocks be released first.
            objectPool = D3DPOOL_DEFAULT;
        }
        else
        {
            // A kind not named above has no pool to compare, so it is left out whatever pool is
            // asked for. A new pooled resource type needs a branch of its own, or Reset will not
            // notice it.
            bPooled = false;
        }
        if (bPooled && objectPool == pool)
        {
            live.push_back(pObject);
        }
    }
    return live;
}

// Gives back what the device holds: its implicit surfaces, then the bound textures, streams,
// shaders, declaration and indices. The parent goes last, so it is still there while the others
// are let go.
void FakeDevice9::OnFinalRelease()
{
    if (autoDepthStencil)
    {
        autoDepthStencil->Release();
    }
    if (backBuffer)
    {
        backBuffer->Release();
    }
    textures.clear();
    streams.clear();
    vertexShader = nullptr;
    pixelShader = nullptr;
    vertexDeclaration = nullptr;
    indices = nullptr;
    if (direct3D)
    {
        // Matches the AddRef in the constructor.
        direct3D->Release();
    }
}

// Answers for IUnknown and IDirect3DDevice9 and adds a reference for the caller. Another interface
// gets a null pointer and E_NOINTERFACE. Unlike most methods here, it does not go through Note.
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

// Picks its answer by priority: a failure from Note, then the next scripted result, then a pending
// reset, then the steady cooperativeLevel. A test can thus play a device that is lost for some
// calls and then asks for a reset.
HRESULT FakeDevice9::TestCooperativeLevel()
{
    // Note is given the call's name and, elsewhere, its arguments and objects. When it returns a
    // failure, the method hands that back at once, before it touches the device's state.
    if (HRESULT hr = Note("TestCooperativeLevel"); FAILED(hr))
    {
        return hr;
    }
    if (!cooperativeSequence.empty())
    {
        // Each call uses up one entry. With D3DERR_DEVICELOST and D3DERR_DEVICENOTRESET queued,
        // two calls return these in turn and the third falls through to the checks below. The
        // value is copied out before the pop destroys it.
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
    // The return type is an amount of memory and not an HRESULT, so a failure from Note has no way
    // out and is ignored.
    Note("GetAvailableTextureMem");
    return availableTextureMem;
}

HRESULT FakeDevice9::EvictManagedResources()
{
    return Note("EvictManagedResources");
}

HRESULT FakeDevice9::GetDirect3D(IDirect3D9** ppD3D9)
{
    if (HRESULT hr = Note("GetDirect3D"); FAILED(hr))
    {
        return hr;
    }
    if (!ppD3D9 || !direct3D)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // The caller gets a reference of its own and has to release it.
    direct3D->AddRef();
    *ppD3D9 = direct3D;
    return D3D_OK;
}

HRESULT FakeDevice9::GetDeviceCaps(D3DCAPS9* pCaps)
{
    if (HRESULT hr = Note("GetDeviceCaps"); FAILED(hr))
    {
        return hr;
    }
    if (!pCaps)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    *pCaps = caps;
    return D3D_OK;
}

HRESULT FakeDevice9::GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode)
{
    if (HRESULT hr = Note("GetDisplayMode", {double(iSwapChain)}); FAILED(hr))
    {
        return hr;
    }
    // The device has one swap chain, number 0, as GetNumberOfSwapChains reports.
    if (!pMode || iSwapChain != 0)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // A windowed device shows the desktop's mode, not its own size: an 800 by 600 window on a 1920
    // by 1080 desktop reports 1920 by 1080. A full-screen device, or one without a matching
    // adapter, reports its back buffer's values.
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
    if (HRESULT hr = Note("GetCreationParameters"); FAILED(hr))
    {
        return hr;
    }
    if (!pParameters)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    *pParameters = creation;
    return D3D_OK;
}

HRESULT FakeDevice9::SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap)
{
    if (HRESULT hr = Note("SetCursorProperties", {double(XHotSpot), double(YHotSpot)}, {pCursorBitmap});
        FAILED(hr))
    {
        return hr;
    }
    // AsFake turns the interface pointer into the fake's own type, so that its description can be
    // read. A null result is refused below.
    FakeSurface9* pBitmap = AsFake<FakeSurface9>(pCursorBitmap);
    // Direct3D takes only A8R8G8B8 cursor bitmaps, hot spot inside.
    if (!pBitmap || pBitmap->desc.Format != D3DFMT_A8R8G8B8 || XHotSpot >= pBitmap->desc.Width ||
        YHotSpot >= pBitmap->desc.Height)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // Reached after the checks, so a refused bitmap leaves the former cursor in place. The hot
    // spot counts from zero: on a bitmap 32 wide, 31 is accepted and 32 is refused.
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
    // The result is the former visibility, so it has to be read before the new one is stored.
    BOOL bWasShown = cursor.shown;
    cursor.shown = bShow;
    return bWasShown;
}

HRESULT FakeDevice9::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS*, IDirect3DSwapChain9** ppSwapChain)
{
    // The out pointer is cleared first, so a caller that ignores the failure finds null rather
    // than an old value.
    if (ppSwapChain)
    {
        *ppSwapChain = nullptr;
    }
    // The call fails in either case, so what Note returns makes no difference and is dropped. The
    // other unsupported creators below do the same.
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
    // Swap chain objects are not offered, not even for chain 0; its back buffer is reached through
    // GetBackBuffer on the device.
    return Result(D3DERR_NOTAVAILABLE);
}

UINT FakeDevice9::GetNumberOfSwapChains()
{
    Note("GetNumberOfSwapChains");
    return 1;
}

// Applies new presentation parameters if nothing blocks it. On a failure it sets resetPending, and
// from then on TestCooperativeLevel answers D3DERR_DEVICENOTRESET, unless a scripted result comes
// first, and Present fails until a Reset succeeds.
HRESULT FakeDevice9::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters)
{
    // The values are taken before sizing, so the note shows what the caller asked for, zeros
    // included. A null pointer is noted with an empty list and refused afterwards.
    std::vector<double> args;
    if (pPresentationParameters)
    {
        const D3DPRESENT_PARAMETERS& pp = *pPresentationParameters;
        args = {double(pp.BackBufferWidth),       double(pp.BackBufferHeight),
                double(pp.BackBufferFormat),      double(pp.Windowed),
                double(pp.MultiSampleType),       double(pp.EnableAutoDepthStencil),
                double(pp.AutoDepthStencilFormat)};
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
    // Tracked resources are found by LiveResources; the implicit surfaces are judged by their
    // counts. One reference is the device's own, so a count of 2, as after a GetBackBuffer without
    // its Release, blocks the reset.
    bool bBlocked = !LiveResources(D3DPOOL_DEFAULT).empty() || backBuffer->refs > 1 ||
                    (autoDepthStencil && autoDepthStencil->refs > 1);
    // A test can clear resetChecksDefaultPool to let a reset through despite live resources.
    if (resetChecksDefaultPool && bBlocked)
    {
        resetPending = true;
        return Result(D3DERR_INVALIDCALL);
    }
    // The parameters are stored after the last check, so a failed reset keeps the old sizes and
    // leaves the caller's structure untouched.
    presentParams = *pPresentationParameters;
    SizeImplicitSurfaces();
    // Direct3D reports the sizes it chose back to the caller.
    pPresentationParameters->BackBufferWidth = presentParams.BackBufferWidth;
    pPresentationParameters->BackBufferHeight = presentParams.BackBufferHeight;
    pPresentationParameters->BackBufferFormat = presentParams.BackBufferFormat;
    pPresentationParameters->BackBufferCount = presentParams.BackBufferCount;
    SetDefaultState();
    resetPending = false;
    // A successful reset cures the state that asks for one. A level of D3DERR_DEVICELOST is left
    // alone, so Present goes on failing until the test changes it.
    if (cooperativeLevel == D3DERR_DEVICENOTRESET)
    {
        cooperativeLevel = D3D_OK;
    }
    // Counts successful resets; the failing paths return earlier.
    ++resetCount;
    return D3D_OK;
}

// Shows nothing: it checks the device's state and counts the frame. The rectangles and the region
// are ignored, and the window is passed to Note.
HRESULT FakeDevice9::Present(const RECT*, const RECT*, HWND hOverride, const RGNDATA*)
{
    if (HRESULT hr = Note("Present", {}, {hOverride}); FAILED(hr))
    {
        return hr;
    }
    // Both bad levels and a pending reset come out as D3DERR_DEVICELOST; a caller learns from
    // TestCooperativeLevel whether it may reset. The scripted sequence is not consulted or used up
    // here.
    if (resetPending || cooperativeLevel == D3DERR_DEVICELOST || cooperativeLevel == D3DERR_DEVICENOTRESET)
    {
        return Result(D3DERR_DEVICELOST);
    }
    ++presentCount;
    return D3D_OK;
}

// Hands out the single back buffer surface for each valid index: with a count of 2, indices 0 and
// 1 give the same object. The type is noted but not checked.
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
    // The caller owns this reference, and Reset is refused while it is held, unless the check is
    // turned off.
    backBuffer->AddRef();
    *ppBackBuffer = backBuffer;
    return D3D_OK;
}

HRESULT FakeDevice9::GetRasterStatus(UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus)
{
    if (HRESULT hr = Note("GetRasterStatus", {double(iSwapChain)}); FAILED(hr))
    {
        return hr;
    }
    if (!pRasterStatus)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    pRasterStatus->InVBlank = FALSE;
    pRasterStatus->ScanLine = 0;
    return D3D_OK;
}

HRESULT FakeDevice9::SetDialogBoxMode(WINBOOL bEnableDialogs)
{
    return Note("SetDialogBoxMode", {double(bEnableDialogs)});
}

void FakeDevice9::SetGammaRamp(UINT iSwapChain, DWORD Flags, const D3DGAMMARAMP*)
{
    // The ramp is not kept, so GetGammaRamp returns zeros whatever was set.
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

// Creates a tracked texture after checking the size and the pairing of usage and pool. On failure
// the caller's pointer is null, because it is cleared before Note can end the call.
HRESULT FakeDevice9::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                   D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE*)
{
    if (ppTexture)
    {
        *ppTexture = nullptr;
    }
    if (HRESULT hr = Note("CreateTexture", {double(Width), double(Height), double(Levels), double(Usage),
                                            double(Format), double(Pool)});
        FAILED(hr))
    {
        return hr;
    }
    // Render targets and depth surfaces must be in the default pool.
    bool bTargetOutsideDefault =
        (Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && Pool != D3DPOOL_DEFAULT;
    // Direct3D 9 does not allow dynamic usage in the managed pool; vertex buffers below follow the
    // same rule.
    bool bDynamicManaged = (Usage & D3DUSAGE_DYNAMIC) && Pool == D3DPOOL_MANAGED;
    if (!ppTexture || Width == 0 || Height == 0 || bTargetOutsideDefault || bDynamicManaged)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    FakeTexture9* pTexture = new FakeTexture9(this, Width, Height, Levels, Usage, Format, Pool);
    // Tracking lets LiveResources see the texture, so one in the default pool that is not released
    // holds up Reset.
    TrackResource(pTexture);
    *ppTexture = pTexture;
    return D3D_OK;
}

HRESULT FakeDevice9::CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                         D3DFORMAT Format, D3DPOOL Pool,
                                         IDirect3DVolumeTexture9** ppVolumeTexture, HANDLE*)
{
    if (ppVolumeTexture)
    {
        *ppVolumeTexture = nullptr;
    }
    // Volume textures are noted and then refused, so a caller has to manage without them.
    Note("CreateVolumeTexture", {double(Width), double(Height), double(Depth), double(Levels), double(Usage),
                                 double(Format), double(Pool)});
    return Result(D3DERR_NOTAVAILABLE);
}

HRESULT FakeDevice9::CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                       D3DPOOL Pool, IDirect3DCubeTexture9** ppCubeTexture, HANDLE*)
{
    if (ppCubeTexture)
    {
        *ppCubeTexture = nullptr;
    }
    Note("CreateCubeTexture",
         {double(EdgeLength), double(Levels), double(Usage), double(Format), double(Pool)});
    // Cube textures are refused in the same way as volume textures.
    return Result(D3DERR_NOTAVAILABLE);
}

HRESULT FakeDevice9::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                        IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE*)
{
    if (ppVertexBuffer)
    {
        *ppVertexBuffer = nullptr;
    }
    if (HRESULT hr = Note("CreateVertexBuffer", {double(Length), double(Usage), double(FVF), double(Pool)});
        FAILED(hr))
    {
        return hr;
    }
    // Refuses an empty buffer as well as a dynamic one in the managed pool.
    if (!ppVertexBuffer || Length == 0 || ((Usage & D3DUSAGE_DYNAMIC) && Pool == D3DPOOL_MANAGED))
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // The description starts zeroed and records the request as given. It goes to the buffer's
    // constructor, and LiveResources later reads the buffer's pool.
    D3DVERTEXBUFFER_DESC bufferDesc = {};
    bufferDesc.Format = D3DFMT_VERTEXDATA;
    bufferDesc.Type = D3DRTYPE_VERTEXBUFFER;
    bufferDesc.Usage = Usage;
    bufferDesc.Pool = Pool;
    bufferDesc.Size = Length;
    bufferDesc.FVF = FVF;
    FakeVertexBuffer9* pBuffer = new FakeVertexBuffer9(this, bufferDesc);
    TrackResource(pBuffer);
    *ppVertexBuffer = pBuffer;
    return D3D_OK;
}

HRESULT FakeDevice9::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                       IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE*)
{
    if (ppIndexBuffer)
    {
        *ppIndexBuffer = nullptr;
    }
    if (HRESULT hr = Note("CreateIndexBuffer", {double(Length), double(Usage), double(Format), double(Pool)});
        FAILED(hr))
    {
        return hr;
    }
    // Indices are 16 or 32 bits wide; another format is refused.
    if (!ppIndexBuffer || Length == 0 || (Format != D3DFMT_INDEX16 && Format != D3DFMT_INDEX32))
    {
        return Result(D3DERR_INVALIDCALL);
    }
    D3DINDEXBUFFER_DESC bufferDesc = {};
    bufferDesc.Format = Format;
    bufferDesc.Type = D3DRTYPE_INDEXBUFFER;
    bufferDesc.Usage = Usage;
    bufferDesc.Pool = Pool;
    bufferDesc.Size = Length;
    FakeIndexBuffer9* pBuffer = new FakeIndexBuffer9(this, bufferDesc);
    TrackResource(pBuffer);
    *ppIndexBuffer = pBuffer;
    return D3D_OK;
}

// Creates a render target surface, which goes into the default pool by definition, so it has to be
// released before a Reset.
HRESULT FakeDevice9::CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format,
                                        D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                        WINBOOL Lockable, IDirect3DSurface9** ppSurface, HANDLE*)
{
    if (ppSurface)
    {
        *ppSurface = nullptr;
    }
    if (HRESULT hr =
            Note("CreateRenderTarget", {double(Width), double(Height), double(Format), double(MultiSample),
                                        double(MultisampleQuality), double(Lockable)});
        FAILED(hr))
    {
        return hr;
    }
    if (!ppSurface || Width == 0 || Height == 0)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    FakeSurface9* pSurface = NewSurface(Width, Height, Format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                                        MultiSample, MultisampleQuality);
    // WINBOOL is an integer, so the comparison turns each nonzero value into true.
    pSurface->lockable = Lockable != FALSE;
    TrackResource(pSurface);
    *ppSurface = pSurface;
    return D3D_OK;
}

// Creates a depth surface in the default pool. The Discard flag is noted and has no further
// effect, and the format is not checked against depth formats.
HRESULT FakeDevice9::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                               D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                               WINBOOL Discard, IDirect3DSurface9** ppSurface, HANDLE*)
{
    if (ppSurface)
    {
        *ppSurface = nullptr;
    }
    if (HRESULT hr = Note("CreateDepthStencilSurface",
                          {double(Width), double(Height), double(Format), double(MultiSample),
                           double(MultisampleQuality), double(Discard)});
        FAILED(hr))
    {
        return hr;
    }
    if (!ppSurface || Width == 0 || Height == 0)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    FakeSurface9* pSurface = NewSurface(Width, Height, Format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
                                        MultiSample, MultisampleQuality);
    // There is no lockable argument here, so the format decides, by the same rule as for the
    // automatic depth surface.
    pSurface->lockable = Format == D3DFMT_D16_LOCKABLE;
    TrackResource(pSurface);
    *ppSurface = pSurface;
    return D3D_OK;
}

namespace
{

// Copies a rectangle of texels between two surfaces of the same format.
void CopyTexels(FakeSurface9* pSrc, const RECT& rcSrc, FakeSurface9* pDst, POINT ptDst)
{
    // One texel size serves both sides, which is why callers compare formats first. Nothing here
    // checks bounds: callers use FitsInside or compare the surface sizes.
    UINT bytesPerPixel = FakeBytesPerPixel(pSrc->desc.Format);
    // A rectangle from 10 to 20 at 4 bytes a texel copies 40 bytes a row. An empty rectangle
    // copies nothing.
    size_t rowBytes = static_cast<size_t>(rcSrc.right - rcSrc.left) * bytesPerPixel;
    for (LONG y = rcSrc.top; y < rcSrc.bottom; ++y)
    {
        // Rows are copied one at a time because the pitches of the two surfaces may differ. With a
        // pitch of 256, row 2 and column 3 at 4 bytes a texel start at byte 524.
        const BYTE* pFrom =
            pSrc->bits.data() + static_cast<size_t>(y) * pSrc->pitch + rcSrc.left * bytesPerPixel;
        BYTE* pTo = pDst->bits.data() + static_cast<size_t>(ptDst.y + (y - rcSrc.top)) * pDst->pitch +
                    ptDst.x * bytesPerPixel;
        memcpy(pTo, pFrom, rowBytes);
    }
}

// Tells whether a rectangle lies within a surface; right and bottom are exclusive, so 0 to 256
// fits a width of 256. Empty rectangles pass, reversed ones don't.
bool FitsInside(const RECT& rc, const D3DSURFACE_DESC& desc)
{
    // The signed tests come first: once left is at least 0 and right is no less than left, right
    // can't be negative, and the cast to UINT keeps its value.
    return rc.left >= 0 && rc.top >= 0 && rc.left <= rc.right && rc.top <= rc.bottom &&
           static_cast<UINT>(rc.right) <= desc.Width && static_cast<UINT>(rc.bottom) <= desc.Height;
}

} // namespace

HRESULT FakeDevice9::UpdateSurface(IDirect3DSurface9* pSrc, const RECT* pSrcRect, IDirect3DSurface9* pDst,
                                   const POINT* pDstPoint)
{
    // The source rectangle is noted if there is one; an empty list stands for the whole surface.
    std::vector<double> args;
    if (pSrcRect)
    {
        args = {double(pSrcRect->left), double(pSrcRect->top), double(pSrcRect->right),
                double(pSrcRect->bottom)};
    }
    if (HRESULT hr = Note("UpdateSurface", args, {pSrc, pDst}); FAILED(hr))
    {
        return hr;
    }
    FakeSurface9* pFrom = AsFake<FakeSurface9>(pSrc);
    FakeSurface9* pTo = AsFake<FakeSurface9>(pDst);
    // Direct3D 9 copies only from system memory into the default pool.
    if (!pFrom || !pTo || pFrom->desc.Pool != D3DPOOL_SYSTEMMEM || pTo->desc.Pool != D3DPOOL_DEFAULT ||
        pFrom->desc.Format != pTo->desc.Format || pFrom->locked || pTo->locked)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    RECT rcSrc = pSrcRect ? *pSrcRect : RECT{0, 0, LONG(pFrom->desc.Width), LONG(pFrom->desc.Height)};
    POINT ptDst = pDstPoint ? *pDstPoint : POINT{0, 0};
    // The copy doesn't scale, so the destination takes the source's size: 64 by 32 texels at point
    // (10, 20) cover (10, 20) to (74, 52).
    RECT rcDst = {ptDst.x, ptDst.y, ptDst.x + (rcSrc.right - rcSrc.left),
                  ptDst.y + (rcSrc.bottom - rcSrc.top)};
    // Both rectangles must fit as they are. Nothing is clipped, since CopyTexels would otherwise
    // run past the pixel arrays.
    if (!FitsInside(rcSrc, pFrom->desc) || !FitsInside(rcDst, pTo->desc))
    {
        return Result(D3DERR_INVALIDCALL);
    }
    CopyTexels(pFrom, rcSrc, pTo, ptDst);
    return D3D_OK;
}

// Copies a system-memory texture into a default-pool texture of the same format, level by level
// from the largest.
HRESULT FakeDevice9::UpdateTexture(IDirect3DBaseTexture9* pSrc, IDirect3DBaseTexture9* pDst)
{
    if (HRESULT hr = Note("UpdateTexture", {}, {pSrc, pDst}); FAILED(hr))
    {
        return hr;
    }
    FakeTexture9* pFrom = AsFake<FakeTexture9>(pSrc);
    FakeTexture9* pTo = AsFake<FakeTexture9>(pDst);
    // The source may have more levels than the destination, and the surplus is ignored. Fewer
    // would make the loop index past the end of the source's list.
    if (!pFrom || !pTo || pFrom->pool != D3DPOOL_SYSTEMMEM || pTo->pool != D3DPOOL_DEFAULT ||
        pFrom->format != pTo->format || pFrom->levels.size() < pTo->levels.size())
    {
        return Result(D3DERR_INVALIDCALL);
    }
    for (size_t level = 0; level < pTo->levels.size(); ++level)
    {
        FakeSurface9* pFromLevel = pFrom->levels[level];
        FakeSurface9* pToLevel = pTo->levels[level];
        // Sizes are compared level by level inside the loop, so levels copied before a mismatch
        // stay copied. Equal sizes also stand in for FitsInside.
        if (pFromLevel->desc.Width != pToLevel->desc.Width ||
            pFromLevel->desc.Height != pToLevel->desc.Height)
        {
            return Result(D3DERR_INVALIDCALL);
        }
        CopyTexels(pFromLevel, RECT{0, 0, LONG(pFromLevel->desc.Width), LONG(pFromLevel->desc.Height)},
                   pToLevel, POINT{0, 0});
    }
    return D3D_OK;
}

HRESULT FakeDevice9::GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface)
{
    if (HRESULT hr = Note("GetRenderTargetData", {}, {pRenderTarget, pDestSurface}); FAILED(hr))
    {
        return hr;
    }
    FakeSurface9* pFrom = AsFake<FakeSurface9>(pRenderTarget);
    FakeSurface9* pTo = AsFake<FakeSurface9>(pDestSurface);
    // From a render target (or a render-target texture level) into a
    // system-memory surface of the same size and format.
    if (!pFrom || !pTo || !(pFrom->desc.Usage & D3DUSAGE_RENDERTARGET) ||
        pFrom->desc.Pool != D3DPOOL_DEFAULT || pTo->desc.Pool != D3DPOOL_SYSTEMMEM ||
        pFrom->desc.Width != pTo->desc.Width || pFrom->desc.Height != pTo->desc.Height ||
        pFrom->desc.Format != pTo->desc.Format || pFrom->desc.MultiSampleType != D3DMULTISAMPLE_NONE ||
        pTo->locked)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // The whole surface is copied without FitsInside, which the equal sizes checked above make
    // unnecessary.
    CopyTexels(pFrom, RECT{0, 0, LONG(pFrom->desc.Width), LONG(pFrom->desc.Height)}, pTo, POINT{0, 0});
    return D3D_OK;
}

HRESULT FakeDevice9::GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface)
{
    if (HRESULT hr = Note("GetFrontBufferData", {double(iSwapChain)}, {pDestSurface}); FAILED(hr))
    {
        return hr;
    }
    // There is no front buffer to read, so the call fails even with valid arguments.
    return Result(D3DERR_INVALIDCALL);
}

// Copies between default-pool surfaces with scaling. The destination must be a render target, and
// the formats must match because texels are copied as raw bytes. The filter is noted but does not
// change the result.
HRESULT FakeDevice9::StretchRect(IDirect3DSurface9* pSrc, const RECT* pSrcRect, IDirect3DSurface9* pDst,
                                 const RECT* pDstRect, D3DTEXTUREFILTERTYPE Filter)
{
    if (HRESULT hr = Note("StretchRect", {double(Filter)}, {pSrc, pDst}); FAILED(hr))
    {
        return hr;
    }
    FakeSurface9* pFrom = AsFake<FakeSurface9>(pSrc);
    FakeSurface9* pTo = AsFake<FakeSurface9>(pDst);
    if (!pFrom || !pTo || pFrom->desc.Pool != D3DPOOL_DEFAULT || pTo->desc.Pool != D3DPOOL_DEFAULT ||
        !(pTo->desc.Usage & D3DUSAGE_RENDERTARGET) || pFrom->desc.Format != pTo->desc.Format)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    RECT rcSrc = pSrcRect ? *pSrcRect : RECT{0, 0, LONG(pFrom->desc.Width), LONG(pFrom->desc.Height)};
    RECT rcDst = pDstRect ? *pDstRect : RECT{0, 0, LONG(pTo->desc.Width), LONG(pTo->desc.Height)};
    // FitsInside also refuses reversed rectangles, so this cannot mirror an image.
    if (!FitsInside(rcSrc, pFrom->desc) || !FitsInside(rcDst, pTo->desc))
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // Point sampling is enough for tests of who copies what where.
    UINT bytesPerPixel = FakeBytesPerPixel(pFrom->desc.Format);
    LONG srcWidth = rcSrc.right - rcSrc.left, srcHeight = rcSrc.bottom - rcSrc.top;
    LONG dstWidth = rcDst.right - rcDst.left, dstHeight = rcDst.bottom - rcDst.top;
    // An empty destination skips the loops, so the divisions below don't meet a zero width or
    // height.
    for (LONG y = 0; y < dstHeight; ++y)
    {
        for (LONG x = 0; x < dstWidth; ++x)
        {
            // Multiplying before dividing keeps the fraction until the end. From 2 texels to 4, x
            // of 0, 1, 2, 3 reads columns 0, 0, 1, 1; from 4 to 2, it reads 0 and 2. As x stays
            // below dstWidth, the offset stays below a nonempty source's width.
            LONG sx = rcSrc.left + x * srcWidth / dstWidth;
            LONG sy = rcSrc.top + y * srcHeight / dstHeight;
            memcpy(pTo->bits.data() + static_cast<size_t>(rcDst.top + y) * pTo->pitch +
                       (rcDst.left + x) * bytesPerPixel,
                   pFrom->bits.data() + static_cast<size_t>(sy) * pFrom->pitch + sx * bytesPerPixel,
                   bytesPerPixel);
        }
    }
    return D3D_OK;
}

HRESULT FakeDevice9::ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color)
{
    if (HRESULT hr = Note("ColorFill", {double(color)}, {pSurface}); FAILED(hr))
    {
        return hr;
    }
    FakeSurface9* pTarget = AsFake<FakeSurface9>(pSurface);
    // The fill writes whole 32-bit texels, so formats of another size are refused.
    if (!pTarget || pTarget->desc.Pool != D3DPOOL_DEFAULT || FakeBytesPerPixel(pTarget->desc.Format) != 4)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    RECT rc = pRect ? *pRect : RECT{0, 0, LONG(pTarget->desc.Width), LONG(pTarget->desc.Height)};
    if (!FitsInside(rc, pTarget->desc))
    {
        return Result(D3DERR_INVALIDCALL);
    }
    for (LONG y = rc.top; y < rc.bottom; ++y)
    {
        for (LONG x = rc.left; x < rc.right; ++x)
        {
            // The colour is stored as its 32-bit value, without conversion to the surface's
            // format.
            pTarget->Texel32(x, y) = color;
        }
    }
    return D3D_OK;
}

HRESULT FakeDevice9::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                                 IDirect3DSurface9** ppSurface, HANDLE*)
{
    if (ppSurface)
    {
        *ppSurface = nullptr;
    }
    if (HRESULT hr = Note("CreateOffscreenPlainSurface",
                          {double(Width), double(Height), double(Format), double(Pool)});
        FAILED(hr))
    {
        return hr;
    }
    // A plain surface can't be in the managed pool. The other pools are let through, including
    // system memory, which UpdateSurface needs for its source and GetRenderTargetData for its
    // destination.
    if (!ppSurface || Width == 0 || Height == 0 || Pool == D3DPOOL_MANAGED)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    // With a usage of 0, the surface is refused as a render target and as the destination of
    // StretchRect.
    FakeSurface9* pSurface = NewSurface(Width, Height, Format, 0, Pool, D3DMULTISAMPLE_NONE, 0);
    TrackResource(pSurface);
    *ppSurface = pSurface;
    return D3D_OK;
}

// Binds a render target to one of four slots. Slot 0 can't be emptied, while null unbinds the
// others.
HRESULT FakeDevice9::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget)
{
    if (HRESULT hr = Note("SetRenderTarget", {double(RenderTargetIndex)}, {pRenderTarget}); FAILED(hr))
    {
        return hr;
    }
    FakeSurface9* pTarget = AsFake<FakeSurface9>(pRenderTarget);
    // The last condition refuses a pointer that AsFake doesn't recognise as well as a surface
    // without render target usage.
    if (RenderTargetIndex >= 4 || (RenderTargetIndex == 0 && !pRenderTarget) ||
        (pRenderTarget && (!pTarget || !(pTarget->desc.Usage & D3DUSAGE_RENDERTARGET))))
    {
        return Result(D3DERR_INVALIDCALL);
    }
    renderTargets[RenderTargetIndex] = pRenderTarget;
    // pTarget can be used without a test here, because a null target for slot 0 was refused above.
    // The other slots leave the viewport as it is.
    if (RenderTargetIndex == 0)
    {
        // Setting target 0 resets the viewport to the whole target.
        viewport = D3DVIEWPORT9{0, 0, pTarget->desc.Width, pTarget->desc.Height, 0.0f, 1.0f};
    }
    return D3D_OK;
}

HRESULT FakeDevice9::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget)
{
    if (HRESULT hr = Note("GetRenderTarget", {double(RenderTargetIndex)}); FAILED(hr))
    {
        return hr;
    }
    if (!ppRenderTarget || RenderTargetIndex >= 4)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    *ppRenderTarget = renderTargets[RenderTargetIndex];
    // An empty slot is reported as D3DERR_NOTFOUND, with the caller's pointer already set to null.
    // A bound target gets a reference for the caller.
    if (!*ppRenderTarget)
    {
        return Result(D3DERR_NOTFOUND);
    }
    (*ppRenderTarget)->AddRef();
    return D3D_OK;
}

HRESULT FakeDevice9::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil)
{
    if (HRESULT hr = Note("SetDepthStencilSurface", {}, {pNewZStencil}); FAILED(hr))
    {
        return hr;
    }
    // The surface is taken without checking its usage or size, and null unbinds the depth buffer.
    depthStencil = pNewZStencil;
    return D3D_OK;
}

HRESULT FakeDevice9::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface)
{
    if (HRESULT hr = Note("GetDepthStencilSurface"); FAILED(hr))
    {
        return hr;
    }
    if (!ppZStencilSurface)
    {
        return Result(D3DERR_INVALIDCALL);
    }
    *ppZStencilSurface = depthStencil;
    // As with render targets, nothing bound means a null pointer and D3DERR_NOTFOUND rather than
    // success.
    if (!depthStencil)
    {
        return Result(D3DERR_NOTFOUND);
    }
    // This reference belongs to the caller. If the surface is the automatic one, keeping it makes
    // a checked Reset fail.
    depthStencil->AddRef();
    return D3D_OK;
}

HRESULT FakeDevice9::CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery)
{
    if (ppQuery)
    {
        *ppQuery = nullptr;
    }
    Note("CreateQuery", {double(Type)});
    // Queries are refused even when ppQuery is null, which is how a caller may ask whether a type
    // is supported.
    return Result(D3DERR_NOTAVAILABLE);
}
