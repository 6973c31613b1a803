// PLACEHOLDER until the enumeration lands: one adapter, one HAL device, the desktop mode.
#include "framework/d3d_application.h"

#include <string.h>

int __cdecl CompareDisplayModes(const void*, const void*)
{
    return 0;
}

BOOL CD3DApplication::PickDepthStencilFormat(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT* pDepthStencilFormat)
{
    *pDepthStencilFormat = D3DFMT_D16;
    return TRUE;
}

HRESULT CD3DApplication::BuildAdapterTable()
{
    AdapterEntry& adapter = adapters[0];
    direct3D->GetAdapterIdentifier(0, 0, &adapter.identifier);
    direct3D->GetAdapterDisplayMode(0, &adapter.desktopMode);
    DeviceEntry& deviceEntry = adapter.deviceList[0];
    deviceEntry.deviceType = D3DDEVTYPE_HAL;
    direct3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &deviceEntry.caps);
    deviceEntry.typeName = "HAL";
    deviceEntry.windowCapable = TRUE;
    deviceEntry.windowed = TRUE;
    deviceEntry.modeCount = 1;
    ModeEntry& mode = deviceEntry.modeList[0];
    mode.width = adapter.desktopMode.Width;
    mode.height = adapter.desktopMode.Height;
    mode.format = adapter.desktopMode.Format;
    mode.behaviorFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    mode.depthStencilFormat = D3DFMT_D16;
    if (FAILED(ApproveDevice(&deviceEntry.caps, mode.behaviorFlags, mode.format)))
    {
        return FW_E_NO_USABLE_DEVICE;
    }
    adapter.deviceCount = 1;
    adapterCount = 1;
    windowed = TRUE;
    return S_OK;
}
