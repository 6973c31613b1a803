// The table of adapters, device types and full-screen modes that the
// framework builds once at start-up and every later device operation reads.
#pragma once

#include <d3d9.h>
#include <windows.h>

// Capacities of the embedded table and of the build's working lists. What
// does not fit is skipped, never written past the end.
enum : DWORD
{
    MAX_ADAPTERS = 10,
    MAX_DEVICES_PER_ADAPTER = 5,
    MAX_MODES_PER_DEVICE = 150,
    MAX_DISTINCT_MODES = 100,
    MAX_ADAPTER_FORMATS = 20,
};

struct ModeEntry
{
    DWORD width;
    DWORD height;
    D3DFORMAT format;
    DWORD behaviorFlags;
    D3DFORMAT depthStencilFormat;
};

struct DeviceEntry
{
    D3DDEVTYPE deviceType;
    D3DCAPS9 caps;
    const char* typeName;
    BOOL windowCapable;
    DWORD modeCount;
    ModeEntry modeList[MAX_MODES_PER_DEVICE];
    DWORD currentMode;
    BOOL windowed;
    D3DMULTISAMPLE_TYPE multiSampleType;
};

struct AdapterEntry
{
    D3DADAPTER_IDENTIFIER9 identifier;
    D3DDISPLAYMODE desktopMode;
    DWORD deviceCount;
    DeviceEntry deviceList[MAX_DEVICES_PER_ADAPTER];
    DWORD currentDevice;
    // The Direct3D ordinal this entry was read from. An adapter that yields
    // no device is not entered, so positions and ordinals can differ.
    UINT ordinal;
};

// qsort comparator of the mode list; negative when the first sorts first.
int __cdecl CompareDisplayModes(const void* pFirst, const void* pSecond);
