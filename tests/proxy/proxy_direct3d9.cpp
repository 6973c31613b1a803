// The proxy's IDirect3D9: the devices it hands out and their faults.
#include "tests/proxy/proxy_direct3d9.h"

#include "tests/proxy/proxy_device9.h"
#include "tests/proxy/proxy_log.h"

// Forwards a program's IDirect3D9 calls to the system object that the base class keeps in system.
// A call first passes IsAlive, which records it and stops it once the count has reached zero; then
// the system runs it, and Checked records a D3DERR_INVALIDCALL answer while returning the result
// as it came. The three methods that do not return an HRESULT skip Checked. CreateDevice departs
// from this path: it can fail a HAL request before the system sees it, and it wraps, numbers and
// registers a device that the system made, so that the report can list it.
CProxyDirect3D9::CProxyDirect3D9(IDirect3D9* pSystem, int nNumber)
    : CProxyObject<IDirect3D9>(pSystem, "IDirect3D9", nNumber)
{
}

// The order matters: the out pointer is checked and cleared before the fault and the system call,
// so a refusal by either leaves the caller with NULL. A device gets its number only once the
// system has made it, so failed requests leave no gaps in the numbering.
HRESULT STDMETHODCALLTYPE CProxyDirect3D9::CreateDevice(UINT uAdapter, D3DDEVTYPE deviceType,
                                                        HWND hFocusWindow, DWORD dwBehaviorFlags,
                                                        D3DPRESENT_PARAMETERS* pPresentationParameters,
                                                        struct IDirect3DDevice9** ppReturnedDeviceInterface)
{
    if (!IsAlive("CreateDevice"))
    {
        return D3DERR_INVALIDCALL;
    }
    // Answered here because the code below writes through the pointer; going through Checked gets
    // the call recorded like one the system itself rejected.
    if (!ppReturnedDeviceInterface)
    {
        return Checked("CreateDevice", D3DERR_INVALIDCALL);
    }
    *ppReturnedDeviceInterface = NULL;
    // hrHalCreate is S_OK unless a test asked for a failure, so this is skipped by default. The
    // refusal goes to the refused list and not through Checked, as the system never saw the call.
    if (deviceType == D3DDEVTYPE_HAL && FAILED(Faults().hrHalCreate))
    {
        RecordRefusedDevice(deviceType, Faults().hrHalCreate);
        return Faults().hrHalCreate;
    }
    IDirect3DDevice9* pSystemDevice = NULL;
    HRESULT hr =
        Checked("CreateDevice", system->CreateDevice(uAdapter, deviceType, hFocusWindow, dwBehaviorFlags,
                                                     pPresentationParameters, &pSystemDevice));
    // A success code with no device would let the caller go on with a NULL pointer, so it becomes
    // E_FAIL; a real failure code is kept.
    if (FAILED(hr) || !pSystemDevice)
    {
        return FAILED(hr) ? hr : E_FAIL;
    }
    // The device holds its Direct3D object, as the system's devices do.
    AddRef();
    // With the first device the count has gone from 1 to 2, so the program's own Release of the
    // Direct3D object returns 1 and the system object stays.
    CProxyDevice9* pDevice = new CProxyDevice9(this, pSystemDevice, deviceType, NextDeviceNumber());
    // The list keeps a plain pointer, so the wrapper must stay allocated until the last report is
    // written, even after the program has released it.
    RegisterDevice(pDevice);
    *ppReturnedDeviceInterface = pDevice;
    return hr;
}

HRESULT STDMETHODCALLTYPE CProxyDirect3D9::RegisterSoftwareDevice(void* pInitializeFunction)
{
    if (!IsAlive("RegisterSoftwareDevice"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("RegisterSoftwareDevice", system->RegisterSoftwareDevice(pInitializeFunction));
}

// A count has no room for an error code, so a call after the release gets 0 and the record made by
// IsAlive is its only trace.
UINT STDMETHODCALLTYPE CProxyDirect3D9::GetAdapterCount()
{
    if (!IsAlive("GetAdapterCount"))
    {
        return 0;
    }
    return system->GetAdapterCount();
}

HRESULT STDMETHODCALLTYPE CProxyDirect3D9::GetAdapterIdentifier(UINT uAdapter, DWORD dwFlags,
                                                                D3DADAPTER_IDENTIFIER9* pIdentifier)
{
    if (!IsAlive("GetAdapterIdentifier"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetAdapterIdentifier", system->GetAdapterIdentifier(uAdapter, dwFlags, pIdentifier));
}

// Answering 0 after the release makes a loop over the modes end before it calls EnumAdapterModes.
UINT STDMETHODCALLTYPE CProxyDirect3D9::GetAdapterModeCount(UINT uAdapter, D3DFORMAT format)
{
    if (!IsAlive("GetAdapterModeCount"))
    {
        return 0;
    }
    return system->GetAdapterModeCount(uAdapter, format);
}

// uMode counts from 0 to one less than GetAdapterModeCount gives for the same format. With 10
// modes, index 10 is an invalid call, so a program that enumerates until failure adds to the
// rejected calls.
HRESULT STDMETHODCALLTYPE CProxyDirect3D9::EnumAdapterModes(UINT uAdapter, D3DFORMAT format, UINT uMode,
                                                            D3DDISPLAYMODE* pMode)
{
    if (!IsAlive("EnumAdapterModes"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("EnumAdapterModes", system->EnumAdapterModes(uAdapter, format, uMode, pMode));
}

HRESULT STDMETHODCALLTYPE CProxyDirect3D9::GetAdapterDisplayMode(UINT uAdapter, D3DDISPLAYMODE* pMode)
{
    if (!IsAlive("GetAdapterDisplayMode"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetAdapterDisplayMode", system->GetAdapterDisplayMode(uAdapter, pMode));
}

// The HAL fault does not show here: the answer is the system's, so a program can find HAL
// supported and still be refused by CreateDevice.
HRESULT STDMETHODCALLTYPE CProxyDirect3D9::CheckDeviceType(UINT uAdapter, D3DDEVTYPE devType,
                                                           D3DFORMAT displayFormat,
                                                           D3DFORMAT backBufferFormat, WINBOOL bWindowed)
{
    if (!IsAlive("CheckDeviceType"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("CheckDeviceType",
                   system->CheckDeviceType(uAdapter, devType, displayFormat, backBufferFormat, bWindowed));
}

// An unsupported format normally comes back as D3DERR_NOTAVAILABLE, which Checked passes on
// without a record.
HRESULT STDMETHODCALLTYPE CProxyDirect3D9::CheckDeviceFormat(UINT uAdapter, D3DDEVTYPE deviceType,
                                                             D3DFORMAT adapterFormat, DWORD dwUsage,
                                                             D3DRESOURCETYPE rType, D3DFORMAT checkFormat)
{
    if (!IsAlive("CheckDeviceFormat"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("CheckDeviceFormat", system->CheckDeviceFormat(uAdapter, deviceType, adapterFormat,
                                                                  dwUsage, rType, checkFormat));
}

HRESULT STDMETHODCALLTYPE CProxyDirect3D9::CheckDeviceMultiSampleType(UINT uAdapter, D3DDEVTYPE deviceType,
                                                                      D3DFORMAT surfaceFormat,
                                                                      WINBOOL bWindowed,
                                                                      D3DMULTISAMPLE_TYPE multiSampleType,
                                                                      DWORD* pQualityLevels)
{
    if (!IsAlive("CheckDeviceMultiSampleType"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("CheckDeviceMultiSampleType",
                   system->CheckDeviceMultiSampleType(uAdapter, deviceType, surfaceFormat, bWindowed,
                                                      multiSampleType, pQualityLevels));
}

HRESULT STDMETHODCALLTYPE CProxyDirect3D9::CheckDepthStencilMatch(UINT uAdapter, D3DDEVTYPE deviceType,
                                                                  D3DFORMAT adapterFormat,
                                                                  D3DFORMAT renderTargetFormat,
                                                                  D3DFORMAT depthStencilFormat)
{
    if (!IsAlive("CheckDepthStencilMatch"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("CheckDepthStencilMatch",
                   system->CheckDepthStencilMatch(uAdapter, deviceType, adapterFormat, renderTargetFormat,
                                                  depthStencilFormat));
}

HRESULT STDMETHODCALLTYPE CProxyDirect3D9::CheckDeviceFormatConversion(UINT uAdapter, D3DDEVTYPE deviceType,
                                                                       D3DFORMAT sourceFormat,
                                                                       D3DFORMAT targetFormat)
{
    if (!IsAlive("CheckDeviceFormatConversion"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("CheckDeviceFormatConversion",
                   system->CheckDeviceFormatConversion(uAdapter, deviceType, sourceFormat, targetFormat));
}

// After the release pCaps keeps whatever the caller had in it, so the result must be checked
// before the caps are read.
HRESULT STDMETHODCALLTYPE CProxyDirect3D9::GetDeviceCaps(UINT uAdapter, D3DDEVTYPE deviceType,
                                                         D3DCAPS9* pCaps)
{
    if (!IsAlive("GetDeviceCaps"))
    {
        return D3DERR_INVALIDCALL;
    }
    return Checked("GetDeviceCaps", system->GetDeviceCaps(uAdapter, deviceType, pCaps));
}

HMONITOR STDMETHODCALLTYPE CProxyDirect3D9::GetAdapterMonitor(UINT uAdapter)
{
    if (!IsAlive("GetAdapterMonitor"))
    {
        return 0;
    }
    return system->GetAdapterMonitor(uAdapter);
}
