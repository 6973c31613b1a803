// Construction, the default hooks, start-up and the window procedure.
#include <string.h>

#include "framework/application_clock.h"
#include "framework/d3d_application.h"
#include "framework/platform_seams.h"

CD3DApplication* g_currentApplication = NULL;

CD3DApplication::CD3DApplication()
{
    // Must be set before a window can receive messages, because StaticWindowProc uses the pointer
    // without a check. Constructing a second instance would redirect the messages to it.
    g_currentApplication = this;

    memset(adapters, 0, sizeof(adapters));
    adapterCount = 0;
    currentAdapter = 0;
    windowed = FALSE;
    renderable = FALSE;
    unpaused = FALSE;
    animating = TRUE;
    stepPending = FALSE;
    memset(&presentParams, 0, sizeof(presentParams));
    mainWindow = NULL;
    focusWindow = NULL;
    modelessDialog = NULL;
    direct3D = NULL;
    device = NULL;
    memset(&deviceCaps, 0, sizeof(deviceCaps));
    memset(&backBufferDesc, 0, sizeof(backBufferDesc));
    createFlags = 0;
    windowStyle = 0;
    SetRectEmpty(&windowBounds);
    SetRectEmpty(&clientBounds);
    appTime = 0.0f;
    frameDelta = 0.0f;
    framesPerSecond = 0.0f;
    deviceText[0] = '\0';
    frameText[0] = '\0';
    windowTitle = "D3D8 Application";
    wantDepthBuffer = FALSE;
    // With this default PickDepthStencilFormat passes over D15S1, whose depth has only 15 bits.
    minDepthBits = 16;
    minStencilBits = 0;
    startWidth = 400;
    startHeight = 300;
    showCursorFullscreen = FALSE;
    startHidden = FALSE;
    deviceWorkDepth = 0;
    windowClosed = FALSE;
    resizeSkipped = FALSE;
    altUsedByAccelerator = FALSE;
    releasingAcceleratorAlt = FALSE;
}

// Accepts every combination, so without an override BuildAdapterTable takes the first behaviour
// the device's caps support.
HRESULT CD3DApplication::ApproveDevice(const D3DCAPS9*, DWORD, D3DFORMAT)
{
    return S_OK;
}

// This hook and those below succeed without doing anything, so an application overrides just the
// ones it needs.
HRESULT CD3DApplication::PrepareApp()
{
    return S_OK;
}

HRESULT CD3DApplication::BuildDeviceResources()
{
    return S_OK;
}

HRESULT CD3DApplication::BuildVolatileResources()
{
    return S_OK;
}

HRESULT CD3DApplication::AdvanceScene()
{
    return S_OK;
}

HRESULT CD3DApplication::DrawScene()
{
    return S_OK;
}

HRESULT CD3DApplication::FreeVolatileResources()
{
    return S_OK;
}

HRESULT CD3DApplication::FreeDeviceResources()
{
    return S_OK;
}

HRESULT CD3DApplication::FinishApp()
{
    return S_OK;
}

namespace
{

// Takes the pointer by reference so that the caller's member becomes NULL too; a second call then
// does nothing.
void ReleaseDirect3D(IDirect3D9*& pDirect3D)
{
    if (pDirect3D)
    {
        pDirect3D->Release();
        pDirect3D = NULL;
    }
}

} // namespace

HRESULT CD3DApplication::Startup(HINSTANCE hInstance)
{
    // Covers every return below. Its destructor ends the device work and, when this was the
    // outermost, carries out a resize that was held back.
    CDeviceWorkScope deviceWork(*this);

    direct3D = platformSeams.createDirect3D(D3D_SDK_VERSION);
    if (direct3D == NULL)
    {
        return ShowErrorMessage(FW_E_DIRECT3D_UNAVAILABLE, ErrorQuit);
    }

    HRESULT hr = BuildAdapterTable();
    if (FAILED(hr))
    {
        // Released before the box is shown, so direct3D is already NULL while the box is open.
        ReleaseDirect3D(direct3D);
        return ShowErrorMessage(hr, ErrorQuit);
    }

    // A window supplied beforehand is kept; the focus window falls back to the main one.
    if (mainWindow == NULL)
    {
        CreateMainWindow(hInstance);
    }
    if (focusWindow == NULL)
    {
        focusWindow = mainWindow;
    }

    // Style and bounds are recorded before the hook and the bring-up run, so both find them filled
    // in.
    windowStyle = static_cast<DWORD>(GetWindowLongA(mainWindow, GWL_STYLE));
    GetWindowRect(mainWindow, &windowBounds);
    GetClientRect(mainWindow, &clientBounds);

    // The adapter table and the window exist at this point but the device does not, so an override
    // must not use it. If it fails, the bring-up is skipped.
    hr = PrepareApp();
    if (SUCCEEDED(hr))
    {
        hr = BringUpDevice();
    }
    if (FAILED(hr))
    {
        ReleaseDirect3D(direct3D);
        return ShowErrorMessage(hr, ErrorQuit);
    }

    // A clock untouched since process start is frozen at zero, so resuming sets its base to the
    // present and scene time begins at 0. Doing this last keeps the start-up work out of scene
    // time.
    ApplicationClock(ClockResume);
    unpaused = TRUE;
    return S_OK;
}

LRESULT CALLBACK CD3DApplication::StaticWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return g_currentApplication->HandleMessage(hWnd, uMsg, wParam, lParam);
}
