// A fake IDirect3D9 whose adapters, modes, capabilities and format checks
// are plain data the test edits, and whose CreateDevice hands out
// FakeDevice9 objects and records its arguments.
#pragma once

#include <d3d9.h>

#include <functional>
#include <map>
#include <vector>

#include "tests/support/fakes/fake_device9.h"

struct FakeAdapter
{
    D3DADAPTER_IDENTIFIER9 identifier;
    D3DDISPLAYMODE desktopMode;
    std::map<D3DFORMAT, std::vector<D3DDISPLAYMODE>> modes;
    // Device types the adapter offers, with their capabilities.
    std::map<D3DDEVTYPE, D3DCAPS9> caps;
    HMONITOR monitor = nullptr;
};

// Capabilities as Wine reports them here: hardware transform and lighting,
// pure device, vertex shader 3.0, 16384-texel textures.
D3DCAPS9 FakeDefaultCaps(UINT adapterOrdinal, D3DDEVTYPE type);
// An adapter with that description, a 1024x768 X8R8G8B8 desktop, the
// X8R8G8B8 modes 640x480, 800x600 and 1024x768 at 60 Hz, and HAL and REF.
FakeAdapter FakeDefaultAdapter(const char* description = "Fake Display Adapter");

class FakeDirect3D9 : public IDirect3D9, public FakeObject
{
public:
    // Starts with one adapter from FakeDefaultAdapter.
    FakeDirect3D9();

    std::vector<FakeAdapter> adapters;

    // Format checks; each returns D3D_OK or a failure code. The defaults
    // accept what the Wine device accepts (see the .cpp).
    std::function<HRESULT(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                          BOOL windowed)>
        checkDeviceType;
    std::function<HRESULT(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                          D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)>
        checkDeviceFormat;
    std::function<HRESULT(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                          D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat)>
        checkDepthStencilMatch;
    std::function<HRESULT(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                          D3DMULTISAMPLE_TYPE multiSampleType)>
        checkMultiSampleType;
    // Decides CreateDevice's result before a device is made (default: S_OK).
    std::function<HRESULT(UINT adapter, D3DDEVTYPE type, DWORD behaviorFlags)> createDeviceResult;

    // Every CreateDevice call, also the failed ones.
    struct CreateDeviceCall
    {
        UINT adapter;
        D3DDEVTYPE type;
        HWND focusWindow;
        DWORD behaviorFlags;
        D3DPRESENT_PARAMETERS presentParams;
        HRESULT result;
    };
    std::vector<CreateDeviceCall> createCalls;
    std::vector<FakeDevice9*> devices; // every device made, in order
    FakeDevice9* LastDevice() const { return devices.empty() ? nullptr : devices.back(); }

    // Shorthands for editing the table.
    void AddMode(UINT adapter, D3DFORMAT format, UINT width, UINT height, UINT refreshRate = 60);
    void SetDescription(UINT adapter, const char* description);

    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override;
    STDMETHOD_(ULONG, AddRef)() override { return AddRefImpl(); }
    STDMETHOD_(ULONG, Release)() override { return ReleaseImpl(); }
    STDMETHOD(RegisterSoftwareDevice)(void* pInitializeFunction) override;
    STDMETHOD_(UINT, GetAdapterCount)() override;
    STDMETHOD(GetAdapterIdentifier)(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9* pIdentifier) override;
    STDMETHOD_(UINT, GetAdapterModeCount)(UINT Adapter, D3DFORMAT Format) override;
    STDMETHOD(EnumAdapterModes)(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode) override;
    STDMETHOD(GetAdapterDisplayMode)(UINT Adapter, D3DDISPLAYMODE* pMode) override;
    STDMETHOD(CheckDeviceType)
    (UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT DisplayFormat, D3DFORMAT BackBufferFormat,
     WINBOOL bWindowed) override;
    STDMETHOD(CheckDeviceFormat)
    (UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage, D3DRESOURCETYPE RType,
     D3DFORMAT CheckFormat) override;
    STDMETHOD(CheckDeviceMultiSampleType)
    (UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat, WINBOOL Windowed,
     D3DMULTISAMPLE_TYPE MultiSampleType, DWORD* pQualityLevels) override;
    STDMETHOD(CheckDepthStencilMatch)
    (UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, D3DFORMAT RenderTargetFormat,
     D3DFORMAT DepthStencilFormat) override;
    STDMETHOD(CheckDeviceFormatConversion)
    (UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SourceFormat, D3DFORMAT TargetFormat) override;
    STDMETHOD(GetDeviceCaps)(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) override;
    STDMETHOD_(HMONITOR, GetAdapterMonitor)(UINT Adapter) override;
    STDMETHOD(CreateDevice)
    (UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
     D3DPRESENT_PARAMETERS* pPresentationParameters, IDirect3DDevice9** ppReturnedDeviceInterface) override;

private:
    bool HasType(UINT adapter, D3DDEVTYPE type) const;
};
