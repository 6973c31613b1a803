// A real Direct3D 9 device for device tests: a hidden window, a windowed HAL
// device, and a read-back of render targets through system memory.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <gtest/gtest.h>
#include <vector>

class RealDevice
{
public:
    RealDevice() = default;
    ~RealDevice();
    RealDevice(const RealDevice&) = delete;
    RealDevice& operator=(const RealDevice&) = delete;

    // Creates the window and the device; width and height size the back buffer.
    ::testing::AssertionResult Create(UINT width = 256, UINT height = 256, BOOL wantDepthBuffer = TRUE);

    IDirect3D9* direct3D = NULL;
    IDirect3DDevice9* device = NULL;
    HWND window = NULL;
};

// Copies a render target (any D3DPOOL_DEFAULT surface) into memory as
// A8R8G8B8 rows of width texels, top row first.
::testing::AssertionResult ReadBackSurface(IDirect3DDevice9* pDevice, IDirect3DSurface9* pSurface,
                                           std::vector<DWORD>* pTexels, UINT* pWidth, UINT* pHeight);

// Per-channel comparison with a tolerance.
bool ColorsMatch(DWORD first, DWORD second, int maxDifference);
