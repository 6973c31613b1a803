// The proxy's IDirect3D9: every method goes to the system's object;
// CreateDevice applies the HAL fault and wraps each device it hands out.
// Like the devices it counts its references itself and outlives its release
// (see proxy_object.h).
#pragma once

#include <d3d9.h>
#include <windows.h>

#include "tests/proxy/proxy_object.h"

// Stands between a program and one system IDirect3D9 object, with no fields of its own: the
// pointer, kind, number and counts live in CProxyObject, which also supplies QueryInterface,
// AddRef and Release. Direct3DCreate9 makes an instance around the system's object and registers
// it for the report; the program then calls it through the IDirect3D9 base, and each device made
// by CreateDevice adds a reference to it. After the last reference goes, calls still arrive here
// but are recorded and answered without the system.
class CProxyDirect3D9 : public CProxyObject<IDirect3D9>
{
public:
    // Takes over the caller's reference to pSystem without an AddRef: the base starts its count at
    // 1 and releases pSystem when that count reaches zero. pSystem must not be NULL, as the
    // methods use it unchecked.
    CProxyDirect3D9(IDirect3D9* pSystem, int nNumber);

    // IDirect3D9, in table order.
    HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void* pInitializeFunction) override;
    UINT STDMETHODCALLTYPE GetAdapterCount() override;
    HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT uAdapter, DWORD dwFlags,
                                                   D3DADAPTER_IDENTIFIER9* pIdentifier) override;
    UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT uAdapter, D3DFORMAT format) override;
    HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT uAdapter, D3DFORMAT format, UINT uMode,
                                               D3DDISPLAYMODE* pMode) override;
    HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT uAdapter, D3DDISPLAYMODE* pMode) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT uAdapter, D3DDEVTYPE devType, D3DFORMAT displayFormat,
                                              D3DFORMAT backBufferFormat, WINBOOL bWindowed) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT uAdapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                                DWORD dwUsage, D3DRESOURCETYPE rType,
                                                D3DFORMAT checkFormat) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT uAdapter, D3DDEVTYPE deviceType,
                                                         D3DFORMAT surfaceFormat, WINBOOL bWindowed,
                                                         D3DMULTISAMPLE_TYPE multiSampleType,
                                                         DWORD* pQualityLevels) override;
    HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT uAdapter, D3DDEVTYPE deviceType,
                                                     D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat,
                                                     D3DFORMAT depthStencilFormat) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceFormatConversion(UINT uAdapter, D3DDEVTYPE deviceType,
                                                          D3DFORMAT sourceFormat,
                                                          D3DFORMAT targetFormat) override;
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT uAdapter, D3DDEVTYPE deviceType, D3DCAPS9* pCaps) override;
    HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT uAdapter) override;
    // On success the caller gets a CProxyDevice9, never the system's device, so that later calls
    // on the device pass through the proxy too.
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT uAdapter, D3DDEVTYPE deviceType, HWND hFocusWindow,
                                           DWORD dwBehaviorFlags,
                                           D3DPRESENT_PARAMETERS* pPresentationParameters,
                                           struct IDirect3DDevice9** ppReturnedDeviceInterface) override;
};
