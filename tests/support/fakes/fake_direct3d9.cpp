/*
 * Answers Direct3D 9 queries from an editable adapter table instead of from a driver. Queries read
 * that table at call time, so an edit shows up in the next call. The format checks go through
 * replaceable function members, whose defaults consult the same table, while device creation
 * applies its own rules to the table and the presentation parameters. Methods that return an
 * HRESULT first pass their name and arguments to Note, and most stop there when it returns a
 * failure. CreateDevice also logs its arguments and outcome, then hands out a FakeDevice9 built
 * from the adapter's capabilities.
 */
#include "tests/support/fakes/fake_direct3d9.h"

#include <cstdio>
#include <cstring>

namespace
{

// Shared by the format check, the depth-stencil match and CreateDevice's automatic depth buffer,
// so the three agree on what is accepted.
bool IsDepthFormatAccepted(D3DFORMAT format)
{
    // The Wine device takes these three and refuses D32.
    return format == D3DFMT_D16 || format == D3DFMT_D24X8 || format == D3DFMT_D24S8;
}

// Wider than the accepted list on purpose: it also names depth formats that are refused. Without
// it, D3DFMT_D32 queried with no depth usage would pass as an ordinary format.
bool IsDepthFormat(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D32:
    case D3DFMT_D15S1:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D16:
    case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_D24FS8:
        return true;
    default:
        return false;
    }
}

// One of the three vertex-processing flags, and a pure device only with
// hardware vertex processing: what Direct3D demands of CreateDevice.
bool AreBehaviorFlagsValid(DWORD dwBehavior)
{
    DWORD dwProcessing =
        dwBehavior & (D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                      D3DCREATE_MIXED_VERTEXPROCESSING);
    // Comparing the masked bits with each single flag rejects both none and several: hardware and
    // software together equal none of the three values.
    bool bExactlyOne = dwProcessing == D3DCREATE_HARDWARE_VERTEXPROCESSING ||
                       dwProcessing == D3DCREATE_SOFTWARE_VERTEXPROCESSING ||
                       dwProcessing == D3DCREATE_MIXED_VERTEXPROCESSING;
    bool bPureOk =
        !(dwBehavior & D3DCREATE_PUREDEVICE) || dwProcessing == D3DCREATE_HARDWARE_VERTEXPROCESSING;
    return bExactlyOne && bPureOk;
}

} // namespace

// The two arguments are only copied into the result; the abilities are the same for each device
// type. To vary them, edit the entry in an adapter's caps map.
D3DCAPS9 FakeDefaultCaps(UINT adapterOrdinal, D3DDEVTYPE type)
{
    // Zeroed first, so a capability not set below reads as absent.
    D3DCAPS9 caps = {};
    caps.DeviceType = type;
    caps.AdapterOrdinal = adapterOrdinal;
    caps.Caps2 = D3DCAPS2_CANAUTOGENMIPMAP | D3DCAPS2_DYNAMICTEXTURES;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps.CursorCaps = D3DCURSORCAPS_COLOR;
    caps.DevCaps = 0x19aff0; // hardware transform and lighting, pure device
    caps.PrimitiveMiscCaps = D3DPMISCCAPS_CULLCCW | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLNONE |
                             D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_BLENDOP;
    caps.RasterCaps = D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_SCISSORTEST;
    caps.ZCmpCaps = 0xFF;
    caps.SrcBlendCaps = 0x1FFF;
    caps.DestBlendCaps = 0x1FFF;
    caps.AlphaCmpCaps = 0xFF;
    caps.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND;
    caps.TextureCaps = D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
    caps.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                             D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR |
                             D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR;
    caps.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_CLAMP | D3DPTADDRESSCAPS_MIRROR;
    caps.MaxTextureWidth = 16384;
    caps.MaxTextureHeight = 16384;
    caps.MaxTextureRepeat = 8192;
    caps.MaxTextureAspectRatio = 16384;
    caps.MaxVertexW = 1e10f;
    caps.StencilCaps = 0xFF;
    caps.FVFCaps = 8;
    caps.TextureOpCaps = 0x03FFFFFF;
    caps.MaxTextureBlendStages = 8;
    caps.MaxSimultaneousTextures = 8;
    caps.VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_DIRECTIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
    caps.MaxActiveLights = 8;
    caps.MaxUserClipPlanes = 8;
    caps.MaxVertexBlendMatrices = 4;
    caps.MaxPointSize = 64.0f;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFF;
    caps.MaxStreams = 16;
    caps.MaxStreamStride = 1024;
    caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps.MaxVertexShaderConst = 256;
    caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps.PixelShader1xMaxValue = 8.0f;
    caps.NumSimultaneousRTs = 4;
    caps.MaxVShaderInstructionsExecuted = 65535;
    caps.MaxPShaderInstructionsExecuted = 65535;
    return caps;
}

FakeAdapter FakeDefaultAdapter(const char* description)
{
    FakeAdapter adapter = {};
    snprintf(adapter.identifier.Driver, sizeof(adapter.identifier.Driver), "%s", "fake_d3d9.dll");
    // Text too long for the field is cut and still terminated. The description must not be null,
    // since it is formatted with %s.
    snprintf(adapter.identifier.Description, sizeof(adapter.identifier.Description), "%s", description);
    snprintf(adapter.identifier.DeviceName, sizeof(adapter.identifier.DeviceName), "%s", "\\\\.\\DISPLAY1");
    adapter.identifier.VendorId = 0x10de;
    adapter.identifier.DeviceId = 0x06cd;
    adapter.desktopMode = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
    // Each mode repeats the format it is filed under, and its place in the list is the index
    // EnumAdapterModes takes: 0 is 640x480 and 2 is 1024x768.
    adapter.modes[D3DFMT_X8R8G8B8] = {
        D3DDISPLAYMODE{640, 480, 60, D3DFMT_X8R8G8B8},
        D3DDISPLAYMODE{800, 600, 60, D3DFMT_X8R8G8B8},
        D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8},
    };
    // The keys of this map decide which device types exist: HasType looks here, so erasing an
    // entry withdraws that type. Both records carry ordinal 0, whatever place the adapter later
    // takes in the list.
    adapter.caps[D3DDEVTYPE_HAL] = FakeDefaultCaps(0, D3DDEVTYPE_HAL);
    adapter.caps[D3DDEVTYPE_REF] = FakeDefaultCaps(0, D3DDEVTYPE_REF);
    return adapter;
}

// Installs the default checks. They capture this and look up adapters when called, so they follow
// later edits and need the object to stay alive at the same address. A test may replace one, or
// clear it, in which case the matching method answers D3D_OK for an adapter index in range.
FakeDirect3D9::FakeDirect3D9() : FakeObject("Direct3D", static_cast<IDirect3D9*>(this))
{
    adapters.push_back(FakeDefaultAdapter());

    checkDeviceType = [this](UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                             D3DFORMAT backBufferFormat, BOOL windowed) -> HRESULT {
        if (!HasType(adapter, type))
        {
            return D3DERR_NOTAVAILABLE;
        }
        // HasType has already checked the index, so this lookup stays in bounds.
        const FakeAdapter& entry = adapters[adapter];
        // A format is known as soon as it has a key in modes, even with an empty list. The desktop
        // format counts without one.
        bool bDisplayKnown =
            entry.modes.count(displayFormat) > 0 || displayFormat == entry.desktopMode.Format;
        // A window shares the desktop, so its display format must be the desktop's. With the
        // default adapter, windowed D3DFMT_R5G6B5 is refused even after AddMode has added such a
        // mode, while full screen is then accepted.
        if (windowed && displayFormat != entry.desktopMode.Format)
        {
            return D3DERR_NOTAVAILABLE;
        }
        // D3DFMT_UNKNOWN stands for the display format. A8R8G8B8 is the one differing pair let
        // through, as it only adds alpha to X8R8G8B8.
        bool bBackBufferFits = backBufferFormat == displayFormat || backBufferFormat == D3DFMT_UNKNOWN ||
                               (displayFormat == D3DFMT_X8R8G8B8 && backBufferFormat == D3DFMT_A8R8G8B8);
        return bDisplayKnown && bBackBufferFits ? D3D_OK : D3DERR_NOTAVAILABLE;
    };
    checkDeviceFormat = [this](UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage, D3DRESOURCETYPE,
                               D3DFORMAT checkFormat) -> HRESULT {
        if (!HasType(adapter, type))
        {
            return D3DERR_NOTAVAILABLE;
        }
        // Either the usage or the format leads to the depth list. So A8R8G8B8 with depth usage
        // fails, and so does D32 without it; D24S8 passes both ways.
        if ((usage & D3DUSAGE_DEPTHSTENCIL) || IsDepthFormat(checkFormat))
        {
            return IsDepthFormatAccepted(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
        }
        return checkFormat == D3DFMT_UNKNOWN ? D3DERR_NOTAVAILABLE : D3D_OK;
    };
    // The adapter and render target formats play no part: D24S8 matches with each of them, and D32
    // with none.
    checkDepthStencilMatch = [this](UINT adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT,
                                    D3DFORMAT depthStencilFormat) -> HRESULT {
        return HasType(adapter, type) && IsDepthFormatAccepted(depthStencilFormat) ? D3D_OK
                                                                                   : D3DERR_NOTAVAILABLE;
    };
    // Surface format and windowed mode are ignored. Four samples pass, two samples do not.
    checkMultiSampleType = [this](UINT adapter, D3DDEVTYPE type, D3DFORMAT, BOOL,
                                  D3DMULTISAMPLE_TYPE multiSampleType) -> HRESULT {
        bool bKnown = multiSampleType == D3DMULTISAMPLE_NONE || multiSampleType == D3DMULTISAMPLE_4_SAMPLES;
        return HasType(adapter, type) && bKnown ? D3D_OK : D3DERR_NOTAVAILABLE;
    };
}

// Tests the index before using it, so callers may pass an adapter number straight from the
// application. A true result also guarantees that caps.at(type) will find its entry.
bool FakeDirect3D9::HasType(UINT adapter, D3DDEVTYPE type) const
{
    return adapter < adapters.size() && adapters[adapter].caps.count(type) > 0;
}

// Creates the format's list if needed and appends, so existing mode indices stay as they were and
// duplicates are kept. An adapter index out of range throws std::out_of_range rather than
// returning an error code.
void FakeDirect3D9::AddMode(UINT adapter, D3DFORMAT format, UINT width, UINT height, UINT refreshRate)
{
    adapters.at(adapter).modes[format].push_back(D3DDISPLAYMODE{width, height, refreshRate, format});
}

void FakeDirect3D9::SetDescription(UINT adapter, const char* description)
{
    D3DADAPTER_IDENTIFIER9& identifier = adapters.at(adapter).identifier;
    snprintf(identifier.Description, sizeof(identifier.Description), "%s", description);
}

HRESULT FakeDirect3D9::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
    {
        return E_POINTER;
    }
    // Both interfaces get the same pointer, which keeps COM identity intact, and the caller owns
    // the reference added here.
    if (IsEqualGUID(riid, __uuidof(IUnknown)) || IsEqualGUID(riid, IID_IDirect3D9))
    {
        *ppvObject = static_cast<IDirect3D9*>(this);
        AddRefImpl();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

HRESULT FakeDirect3D9::RegisterSoftwareDevice(void*)
{
    // The function pointer is neither called nor stored.
    Note("RegisterSoftwareDevice");
    return Result(D3DERR_NOTAVAILABLE);
}

UINT FakeDirect3D9::GetAdapterCount()
{
    // The return type is a count, so there is no error code to pass on and Note's result is
    // dropped.
    Note("GetAdapterCount");
    return static_cast<UINT>(adapters.size());
}

HRESULT FakeDirect3D9::GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9* pIdentifier)
{
    // A failure from Note is returned as it is, before the arguments are checked or the output is
    // written.
    if (HRESULT hr = Note("GetAdapterIdentifier", {double(Adapter), double(Flags)}); FAILED(hr))
    {
        return hr;
    }
    if (!pIdentifier || Adapter >= adapters.size())
    {
        return Result(D3DERR_INVALIDCALL);
    }
    *pIdentifier = adapters[Adapter].identifier;
    return D3D_OK;
}

UINT FakeDirect3D9::GetAdapterModeCount(UINT Adapter, D3DFORMAT Format)
{
    Note("GetAdapterModeCount", {double(Adapter), double(Format)});
    if (Adapter >= adapters.size())
    {
        return 0;
    }
    // Uses find because operator[] would insert an empty list, and the default device type check
    // would then take the format as known.
    auto it = adapters[Adapter].modes.find(Format);
    return it == adapters[Adapter].modes.end() ? 0 : static_cast<UINT>(it->second.size());
}

HRESULT FakeDirect3D9::EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode)
{
    if (HRESULT hr = Note("EnumAdapterModes", {double(Adapter), double(Format), double(Mode)}); FAILED(hr))
    {
        return hr;
    }
    if (!pMode || Adapter >= adapters.size())
    {
        return Result(D3DERR_INVALIDCALL);
    }
    auto it = adapters[Adapter].modes.find(Format);
    // Valid modes run from 0 to GetAdapterModeCount minus 1. The default X8R8G8B8 list has three,
    // so 2 succeeds and 3 is an invalid call.
    if (it == adapters[Adapter].modes.end() || Mode >= it->second.size())
    {
        return Result(D3DERR_INVALIDCALL);
    }
    *pMode = it->second[Mode];
    return D3D_OK;
}

HRESULT FakeDirect3D9::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode)
{
    if (HRESULT hr = Note("GetAdapterDisplayMode", {double(Adapter)}); FAILED(hr))
    {
        return hr;
    }
    if (!pMode || Adapter >= adapters.size())
    {
        return Result(D3DERR_INVALIDCALL);
    }
    *pMode = adapters[Adapter].desktopMode;
    return D3D_OK;
}

HRESULT FakeDirect3D9::CheckDeviceType(UINT iAdapter, D3DDEVTYPE DevType, D3DFORMAT DisplayFormat,
                                       D3DFORMAT BackBufferFormat, WINBOOL bWindowed)
{
    if (HRESULT hr = Note("CheckDeviceType", {double(iAdapter), double(DevType), double(DisplayFormat),
                                              double(BackBufferFormat), double(bWindowed)});
        FAILED(hr))
    {
        return hr;
    }
    // The range check comes before the replaceable function, which therefore only sees valid
    // adapter indices. An unknown adapter gives D3DERR_INVALIDCALL, while a known one lacking the
    // device type gets D3DERR_NOTAVAILABLE from the default check.
    if (iAdapter >= adapters.size())
    {
        return Result(D3DERR_INVALIDCALL);
    }
    return Result(checkDeviceType
                      ? checkDeviceType(iAdapter, DevType, DisplayFormat, BackBufferFormat, bWindowed)
                      : D3D_OK);
}

HRESULT FakeDirect3D9::CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                         DWORD Usage, D3DRESOURCETYPE RType, D3DFORMAT CheckFormat)
{
    if (HRESULT hr = Note("CheckDeviceFormat", {double(Adapter), double(DeviceType), double(AdapterFormat),
                                                double(Usage), double(RType), double(CheckFormat)});
        FAILED(hr))
    {
        return hr;
    }
    if (Adapter >= adapters.size())
    {
        return Result(D3DERR_INVALIDCALL);
    }
    return Result(checkDeviceFormat
                      ? checkDeviceFormat(Adapter, DeviceType, AdapterFormat, Usage, RType, CheckFormat)
                      : D3D_OK);
}

HRESULT FakeDirect3D9::CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType,
                                                  D3DFORMAT SurfaceFormat, WINBOOL Windowed,
                                                  D3DMULTISAMPLE_TYPE MultiSampleType, DWORD* pQualityLevels)
{
    // Cleared up front so that each failure path below leaves 0 levels. By default, four samples
    // end with 1 and two samples with 0. The pointer may be null.
    if (pQualityLevels)
    {
        *pQualityLevels = 0;
    }
    if (HRESULT hr =
            Note("CheckDeviceMultiSampleType", {double(Adapter), double(DeviceType), double(SurfaceFormat),
                                                double(Windowed), double(MultiSampleType)});
        FAILED(hr))
    {
        return hr;
    }
    if (Adapter >= adapters.size())
    {
        return Result(D3DERR_INVALIDCALL);
    }
    HRESULT hrCheck = checkMultiSampleType ? checkMultiSampleType(Adapter, DeviceType, SurfaceFormat,
                                                                  Windowed, MultiSampleType)
                                           : D3D_OK;
    if (SUCCEEDED(hrCheck) && pQualityLevels)
    {
        *pQualityLevels = 1;
    }
    return Result(hrCheck);
}

HRESULT FakeDirect3D9::CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                              D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat)
{
    if (HRESULT hr =
            Note("CheckDepthStencilMatch", {double(Adapter), double(DeviceType), double(AdapterFormat),
                                            double(RenderTargetFormat), double(DepthStencilFormat)});
        FAILED(hr))
    {
        return hr;
    }
    if (Adapter >= adapters.size())
    {
        return Result(D3DERR_INVALIDCALL);
    }
    return Result(checkDepthStencilMatch ? checkDepthStencilMatch(Adapter, DeviceType, AdapterFormat,
                                                                  RenderTargetFormat, DepthStencilFormat)
                                         : D3D_OK);
}

HRESULT FakeDirect3D9::CheckDeviceFormatConversion(UINT Adapter, D3DDEVTYPE DeviceType,
                                                   D3DFORMAT SourceFormat, D3DFORMAT TargetFormat)
{
    if (HRESULT hr = Note("CheckDeviceFormatConversion",
                          {double(Adapter), double(DeviceType), double(SourceFormat), double(TargetFormat)});
        FAILED(hr))
    {
        return hr;
    }
    // No replaceable function here and the formats are not examined. HasType also covers the
    // index, so an adapter out of range yields D3DERR_NOTAVAILABLE, not D3DERR_INVALIDCALL as in
    // the neighbouring checks.
    return Result(HasType(Adapter, DeviceType) ? D3D_OK : D3DERR_NOTAVAILABLE);
}

HRESULT FakeDirect3D9::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps)
{
    if (HRESULT hr = Note("GetDeviceCaps", {double(Adapter), double(DeviceType)}); FAILED(hr))
    {
        return hr;
    }
    if (!pCaps || Adapter >= adapters.size())
    {
        return Result(D3DERR_INVALIDCALL);
    }
    if (!HasType(Adapter, DeviceType))
    {
        // A missing device type clears the caller's structure, whereas the earlier failures leave
        // it untouched.
        memset(pCaps, 0, sizeof(*pCaps));
        return Result(D3DERR_NOTAVAILABLE);
    }
    *pCaps = adapters[Adapter].caps.at(DeviceType);
    return D3D_OK;
}

HMONITOR FakeDirect3D9::GetAdapterMonitor(UINT Adapter)
{
    Note("GetAdapterMonitor", {double(Adapter)});
    return Adapter < adapters.size() ? adapters[Adapter].monitor : nullptr;
}

// Runs in stages: note the call, ask createDeviceResult, validate the arguments, log the outcome,
// then build the device. A failure in an early stage skips the later checks but is still logged.
HRESULT FakeDirect3D9::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                                    DWORD BehaviorFlags, D3DPRESENT_PARAMETERS* pPresentationParameters,
                                    IDirect3DDevice9** ppReturnedDeviceInterface)
{
    // Done before anything can fail, so the caller never keeps a stale pointer after an error.
    if (ppReturnedDeviceInterface)
    {
        *ppReturnedDeviceInterface = nullptr;
    }
    // The parameters are copied before the device exists, so the log holds what was asked for: a
    // requested width of 0 stays 0 here even when the caller's structure is filled in below. Null
    // parameters are logged as zeros.
    CreateDeviceCall call = {Adapter, DeviceType, hFocusWindow, BehaviorFlags, {}, D3D_OK};
    if (pPresentationParameters)
    {
        call.presentParams = *pPresentationParameters;
    }
    HRESULT hr =
        Note("CreateDevice", {double(Adapter), double(DeviceType), double(BehaviorFlags)}, {hFocusWindow});
    // Consulted only if Note succeeded. A failure code set here reaches the caller unchanged, even
    // when the arguments are invalid too.
    if (SUCCEEDED(hr) && createDeviceResult)
    {
        hr = Result(createDeviceResult(Adapter, DeviceType, BehaviorFlags));
    }
    if (SUCCEEDED(hr))
    {
        const D3DPRESENT_PARAMETERS* pp = pPresentationParameters;
        // The order matters: pp is tested before it is read, and HasType vouches for the adapter
        // and capability lookups further down. One window is enough, either the focus window or
        // the device window.
        bool bValid = ppReturnedDeviceInterface && pp && HasType(Adapter, DeviceType) &&
                      AreBehaviorFlagsValid(BehaviorFlags) && (hFocusWindow || pp->hDeviceWindow);
        if (bValid && !pp->Windowed)
        {
            // Full screen needs one of the adapter's modes.
            bool bModeFound = false;
            // The list is looked up under the back buffer format, and the refresh rate is not
            // compared. With the default adapter, 800x600 X8R8G8B8 passes, while 1280x720 is
            // refused until AddMode supplies it.
            auto it = adapters[Adapter].modes.find(pp->BackBufferFormat);
            if (it != adapters[Adapter].modes.end())
            {
                for (const D3DDISPLAYMODE& mode : it->second)
                {
                    bModeFound = bModeFound ||
                                 (mode.Width == pp->BackBufferWidth && mode.Height == pp->BackBufferHeight);
                }
            }
            bValid = bModeFound;
        }
        if (bValid && pp->EnableAutoDepthStencil)
        {
            // The format is read only when the automatic depth buffer is enabled; otherwise its
            // value does not matter.
            bValid = IsDepthFormatAccepted(pp->AutoDepthStencilFormat);
        }
        if (!bValid)
        {
            hr = Result(D3DERR_INVALIDCALL);
        }
    }
    call.result = hr;
    // Must come before the failure return, or refused calls would be missing from the log.
    createCalls.push_back(call);
    if (FAILED(hr))
    {
        return hr;
    }
    // Reaching this point means validation passed, so both pointers are non-null and caps.at
    // cannot throw.
    FakeDevice9* pDevice = new FakeDevice9(this, Adapter, DeviceType, hFocusWindow, BehaviorFlags,
                                           *pPresentationParameters, adapters[Adapter].caps.at(DeviceType));
    // The list takes no reference of its own here; the pointer given to the caller is the same
    // one. LastDevice returns the entry added last.
    devices.push_back(pDevice);
    // Direct3D reports the back buffer it chose for a zero size or format.
    pPresentationParameters->BackBufferWidth = pDevice->presentParams.BackBufferWidth;
    pPresentationParameters->BackBufferHeight = pDevice->presentParams.BackBufferHeight;
    pPresentationParameters->BackBufferFormat = pDevice->presentParams.BackBufferFormat;
    pPresentationParameters->BackBufferCount = pDevice->presentParams.BackBufferCount;
    *ppReturnedDeviceInterface = pDevice;
    return D3D_OK;
}
