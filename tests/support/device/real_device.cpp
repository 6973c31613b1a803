/*
 * Gives a test a Direct3D 9 device on a window that is never shown, and the means to check what
 * was drawn. Create builds the window, the Direct3D object and the device in that order, and the
 * destructor takes them down in reverse. ReadBackSurface copies a render target into plain memory,
 * where ColorsMatch can compare its texels within a tolerance.
 */
#include "tests/support/device/real_device.h"

#include <stdlib.h>

namespace
{

const char WINDOW_CLASS[] = "Tessaly device test";

LRESULT CALLBACK TestWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

} // namespace

RealDevice::~RealDevice()
{
    if (device)
    {
        // Release returns the count that is left, so a surface or texture the test still holds
        // fails the test here. The check is not fatal, and the cleanup below goes on.
        const ULONG remaining = device->Release();
        EXPECT_EQ(0u, remaining) << "the device still has references";
        device = NULL;
    }
    if (direct3D)
    {
        direct3D->Release();
        direct3D = NULL;
    }
    if (window)
    {
        DestroyWindow(window);
        window = NULL;
    }
}

::testing::AssertionResult RealDevice::Create(UINT width, UINT height, BOOL wantDepthBuffer)
{
    WNDCLASSA wndClass = {};
    wndClass.lpfnWndProc = TestWindowProc;
    wndClass.hInstance = GetModuleHandleA(NULL);
    wndClass.lpszClassName = WINDOW_CLASS;
    // The result is not looked at: from the second Create in a process on, the class already
    // exists and CreateWindowA finds it.
    RegisterClassA(&wndClass);
    window = CreateWindowA(WINDOW_CLASS, "device test", WS_OVERLAPPEDWINDOW, 0, 0, static_cast<int>(width),
                           static_cast<int>(height), NULL, NULL, GetModuleHandleA(NULL), NULL);
    // A failure here or below leaves what was already made in the members, for the destructor to
    // release.
    if (!window)
    {
        return ::testing::AssertionFailure() << "CreateWindow failed";
    }

    direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!direct3D)
    {
        return ::testing::AssertionFailure() << "Direct3DCreate9 returned no object";
    }

    D3DDISPLAYMODE desktopMode = {};
    direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktopMode);
    D3DPRESENT_PARAMETERS presentParams = {};
    presentParams.BackBufferWidth = width;
    presentParams.BackBufferHeight = height;
    presentParams.BackBufferFormat = desktopMode.Format;
    presentParams.BackBufferCount = 1;
    presentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    presentParams.hDeviceWindow = window;
    presentParams.Windowed = TRUE;
    presentParams.EnableAutoDepthStencil = wantDepthBuffer;
    presentParams.AutoDepthStencilFormat = D3DFMT_D16;
    // Present does not wait for the vertical blank.
    presentParams.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    const HRESULT hr = direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                              D3DCREATE_HARDWARE_VERTEXPROCESSING, &presentParams, &device);
    if (FAILED(hr))
    {
        return ::testing::AssertionFailure() << "CreateDevice failed: 0x" << std::hex << hr;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ReadBackSurface(IDirect3DDevice9* pDevice, IDirect3DSurface9* pSurface,
                                           std::vector<DWORD>* pTexels, UINT* pWidth, UINT* pHeight)
{
    // GetRenderTargetData needs a system-memory surface of the same size and format, so the copy
    // takes both from the source.
    D3DSURFACE_DESC desc = {};
    pSurface->GetDesc(&desc);
    IDirect3DSurface9* pCopy = NULL;
    HRESULT hr = pDevice->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                      &pCopy, NULL);
    if (FAILED(hr))
    {
        return ::testing::AssertionFailure() << "CreateOffscreenPlainSurface failed: 0x" << std::hex << hr;
    }
    hr = pDevice->GetRenderTargetData(pSurface, pCopy);
    D3DLOCKED_RECT lockedRect = {};
    if (SUCCEEDED(hr))
    {
        hr = pCopy->LockRect(&lockedRect, NULL, D3DLOCK_READONLY);
    }
    // Catches a failed transfer and a failed lock alike; the outputs are still untouched then.
    if (FAILED(hr))
    {
        pCopy->Release();
        return ::testing::AssertionFailure() << "read-back failed: 0x" << std::hex << hr;
    }
    pTexels->assign(static_cast<size_t>(desc.Width) * desc.Height, 0);
    for (UINT y = 0; y < desc.Height; ++y)
    {
        // Pitch may exceed the bytes of a row, so rows are copied singly and packed: at width 100,
        // row 2 starts at texel 200.
        const BYTE* pRow =
            static_cast<const BYTE*>(lockedRect.pBits) + static_cast<size_t>(y) * lockedRect.Pitch;
        memcpy(&(*pTexels)[static_cast<size_t>(y) * desc.Width], pRow, desc.Width * sizeof(DWORD));
    }
    pCopy->UnlockRect();
    pCopy->Release();
    *pWidth = desc.Width;
    *pHeight = desc.Height;
    return ::testing::AssertionSuccess();
}

// Compares all four bytes, alpha included, and the limit itself still matches: 0x10 against 0x12
// passes with 2 and fails with 1.
bool ColorsMatch(DWORD first, DWORD second, int maxDifference)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        // Signed values keep the difference from wrapping when the second is larger.
        const int a = static_cast<int>((first >> shift) & 0xFF);
        const int b = static_cast<int>((second >> shift) & 0xFF);
        if (abs(a - b) > maxDifference)
        {
            return false;
        }
    }
    return true;
}
