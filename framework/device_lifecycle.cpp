// The device's life: bring-up from the current choice of the adapter table,
// the reference fall-back, resets, the windowed/full-screen switch, the
// fall-back to a device that renders into a window, and the teardown.
#include <stdio.h>
#include <string.h>

#include "framework/application_clock.h"
#include "framework/d3d_application.h"
#include "framework/device_cursor.h"

namespace
{

// Full screen: no caption and no frame, so the window cannot be moved off
// the device's screen.
const DWORD FULLSCREEN_STYLE = WS_POPUP | WS_VISIBLE | WS_SYSMENU;

const char* DeviceTypeText(D3DDEVTYPE deviceType)
{
    switch (deviceType)
    {
    case D3DDEVTYPE_HAL:
        return "HAL";
    case D3DDEVTYPE_REF:
        return "REF";
    case D3DDEVTYPE_SW:
        return "SW";
    default:
        return "";
    }
}

// The vertex-processing phrase of the behaviour flags; a device that is not
// the hardware accelerator only simulates hardware vertex processing.
const char* VertexProcessingText(DWORD dwBehavior, BOOL bHardwareDevice)
{
    if ((dwBehavior & D3DCREATE_HARDWARE_VERTEXPROCESSING) && (dwBehavior & D3DCREATE_PUREDEVICE))
    {
        return bHardwareDevice ? " (pure hw vp)" : " (simulated pure hw vp)";
    }
    if (dwBehavior & D3DCREATE_HARDWARE_VERTEXPROCESSING)
    {
        return bHardwareDevice ? " (hw vp)" : " (simulated hw vp)";
    }
    if (dwBehavior & D3DCREATE_MIXED_VERTEXPROCESSING)
    {
        return bHardwareDevice ? " (mixed vp)" : " (simulated mixed vp)";
    }
    if (dwBehavior & D3DCREATE_SOFTWARE_VERTEXPROCESSING)
    {
        return " (sw vp)";
    }
    return "";
}

// Places the window at the saved rectangle, above no topmost window, and
// shows it, unless the program runs without one on the screen.
void RestoreWindowBounds(HWND hWnd, const RECT& rcWindow, BOOL bHidden)
{
    SetWindowPos(hWnd, HWND_NOTOPMOST, rcWindow.left, rcWindow.top, rcWindow.right - rcWindow.left,
                 rcWindow.bottom - rcWindow.top, bHidden ? SWP_NOACTIVATE : SWP_SHOWWINDOW);
}

// Fills the members of presentParams that depend on the mode and the current
// choice; device creation and the windowed/full-screen switch share them.
void FillModePresentParams(CD3DApplication& app)
{
    AdapterEntry& adapter = app.CurrentAdapterEntry();
    DeviceEntry& deviceEntry = app.CurrentDeviceEntry();
    ModeEntry& mode = app.CurrentModeEntry();

    if (app.windowed)
    {
        app.presentParams.BackBufferWidth = static_cast<UINT>(app.clientBounds.right - app.clientBounds.left);
        app.presentParams.BackBufferHeight =
            static_cast<UINT>(app.clientBounds.bottom - app.clientBounds.top);
        app.presentParams.BackBufferFormat = adapter.desktopMode.Format;
    }
    else
    {
        app.presentParams.BackBufferWidth = mode.width;
        app.presentParams.BackBufferHeight = mode.height;
        app.presentParams.BackBufferFormat = mode.format;
    }
    app.presentParams.MultiSampleType = deviceEntry.multiSampleType;
    app.presentParams.hDeviceWindow = app.mainWindow;
    app.presentParams.Windowed = deviceEntry.windowed;
    app.presentParams.AutoDepthStencilFormat = mode.depthStencilFormat;
}

// Reads the description of back buffer 0; a buffer that cannot be had
// leaves the description empty rather than stale.
void ReadBackBufferDesc(CD3DApplication& app)
{
    ZeroMemory(&app.backBufferDesc, sizeof(app.backBufferDesc));
    IDirect3DSurface9* pBackBuffer = NULL;
    if (SUCCEEDED(app.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer)) && pBackBuffer)
    {
        pBackBuffer->GetDesc(&app.backBufferDesc);
    }
    if (pBackBuffer)
    {
        pBackBuffer->Release();
        pBackBuffer = NULL;
    }
}

// In full screen the platform's cursor is hidden; on request the class
// cursor becomes the device's. Its result is not examined: the device keeps
// its previous cursor when this fails.
void ApplyDeviceCursor(CD3DApplication& app)
{
    if (app.showCursorFullscreen && !app.windowed)
    {
        HCURSOR hCursor = reinterpret_cast<HCURSOR>(GetClassLongPtrA(app.mainWindow, GCLP_HCURSOR));
        SetDeviceCursorFromIcon(app.device, hCursor, TRUE);
        app.device->ShowCursor(TRUE);
    }
}

// The device type, the vertex processing and, for the accelerator, the
// adapter's description; a description too long for the buffer is cut.
void ComposeDeviceText(CD3DApplication& app)
{
    const D3DDEVTYPE deviceType = app.CurrentDeviceEntry().deviceType;
    const BOOL bHardwareDevice = deviceType == D3DDEVTYPE_HAL;
    const D3DADAPTER_IDENTIFIER9& identifier = app.CurrentAdapterEntry().identifier;

    if (bHardwareDevice)
    {
        // The identifier's text need not be terminated: read at most its size.
        snprintf(app.deviceText, sizeof(app.deviceText), "%s%s: %.*s", DeviceTypeText(deviceType),
                 VertexProcessingText(app.createFlags, bHardwareDevice),
                 static_cast<int>(sizeof(identifier.Description)), identifier.Description);
    }
    else
    {
        snprintf(app.deviceText, sizeof(app.deviceText), "%s%s", DeviceTypeText(deviceType),
                 VertexProcessingText(app.createFlags, bHardwareDevice));
    }
}

} // namespace

HRESULT CD3DApplication::ApplyWindowStyle()
{
    SetWindowLongA(mainWindow, GWL_STYLE, static_cast<LONG>(windowed ? windowStyle : FULLSCREEN_STYLE));
    return S_OK;
}

HRESULT CD3DApplication::BringUpDevice()
{
    // After the window closed there is nothing to create a device from.
    if (direct3D == NULL)
    {
        return D3DERR_INVALIDCALL;
    }
    CDeviceWorkScope deviceWork(*this);

    AdapterEntry& adapter = CurrentAdapterEntry();
    DeviceEntry& deviceEntry = CurrentDeviceEntry();
    ModeEntry& mode = CurrentModeEntry();

    ApplyWindowStyle();

    ZeroMemory(&presentParams, sizeof(presentParams));
    FillModePresentParams(*this);
    presentParams.BackBufferCount = 1;
    presentParams.MultiSampleQuality = 0;
    presentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    presentParams.EnableAutoDepthStencil = wantDepthBuffer;
    presentParams.Flags = 0;
    presentParams.FullScreen_RefreshRateInHz = 0;
    presentParams.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

    HRESULT hr = direct3D->CreateDevice(adapter.ordinal, deviceEntry.deviceType, focusWindow,
                                        mode.behaviorFlags, &presentParams, &device);
    if (SUCCEEDED(hr) && device == NULL)
    {
        hr = E_FAIL;
    }
    if (SUCCEEDED(hr))
    {
        if (windowed)
        {
            RestoreWindowBounds(mainWindow, windowBounds, startHidden);
        }
        device->GetDeviceCaps(&deviceCaps);
        createFlags = mode.behaviorFlags;
        ComposeDeviceText(*this);
        ReadBackBufferDesc(*this);
        ApplyDeviceCursor(*this);

        hr = BuildDeviceResources();
        if (SUCCEEDED(hr))
        {
            hr = BuildVolatileResources();
        }
        if (SUCCEEDED(hr))
        {
            renderable = TRUE;
            return S_OK;
        }

        // The free hooks release only what the failed build made.
        FreeVolatileResources();
        FreeDeviceResources();
        device->Release();
        device = NULL;
    }

    // Only the accelerator falls back; the reference device's failure is final.
    if (deviceEntry.deviceType != D3DDEVTYPE_HAL)
    {
        return hr;
    }

    // The reference device of adapter 0 takes over, whichever adapter failed.
    // Without one there is nothing to switch to, so the user is not told
    // otherwise and the choice stays as it was.
    AdapterEntry& firstAdapter = adapters[0];
    DWORD iReference = firstAdapter.deviceCount;
    for (DWORD iDevice = 0; iDevice < firstAdapter.deviceCount && iDevice < MAX_DEVICES_PER_ADAPTER;
         iDevice++)
    {
        if (firstAdapter.deviceList[iDevice].deviceType == D3DDEVTYPE_REF)
        {
            iReference = iDevice;
            break;
        }
    }
    if (adapterCount == 0 || iReference >= firstAdapter.deviceCount)
    {
        return hr;
    }

    ShowErrorMessage(hr, ErrorUseReference);
    // The box has no owner, so the window could be closed while it was up:
    // the close released the Direct3D object, and the run is over.
    if (direct3D == NULL)
    {
        return hr;
    }
    currentAdapter = 0;
    firstAdapter.currentDevice = iReference;
    windowed = firstAdapter.deviceList[iReference].windowed;
    return BringUpDevice();
}

HRESULT CD3DApplication::ResetDevice()
{
    if (device == NULL)
    {
        return D3DERR_INVALIDCALL;
    }
    CDeviceWorkScope deviceWork(*this);

    HRESULT hr = FreeVolatileResources();
    if (FAILED(hr))
    {
        return hr;
    }
    hr = device->Reset(&presentParams);
    if (FAILED(hr))
    {
        return hr;
    }
    ReadBackBufferDesc(*this);
    ApplyDeviceCursor(*this);
    hr = BuildVolatileResources();
    if (FAILED(hr))
    {
        return hr;
    }

    // What the reset discarded is made again, even in a stopped scene.
    StepStoppedSceneOnce();
    return S_OK;
}

void CD3DApplication::StepStoppedSceneOnce()
{
    // Resuming and at once freezing the clock leaves the scene time as it was
    // and makes the next frame's delta zero.
    if (!animating)
    {
        stepPending = TRUE;
        ApplicationClock(ClockResume);
        ApplicationClock(ClockFreeze);
    }
}

HRESULT CD3DApplication::ToggleWindowMode()
{
    CDeviceWorkScope deviceWork(*this);

    if (!windowed && !CurrentDeviceEntry().windowCapable)
    {
        return FallBackToWindowed();
    }

    unpaused = FALSE;
    windowed = !windowed;
    CurrentDeviceEntry().windowed = windowed;
    ApplyWindowStyle();

    // The windowed size is the saved client rectangle, so leaving full
    // screen restores the window's earlier client size.
    FillModePresentParams(*this);

    if (FAILED(ResetDevice()))
    {
        if (windowed)
        {
            return FallBackToWindowed();
        }
        return E_FAIL;
    }

    if (windowed)
    {
        RestoreWindowBounds(mainWindow, windowBounds, startHidden);
    }
    unpaused = TRUE;
    return S_OK;
}

HRESULT CD3DApplication::FallBackToWindowed()
{
    CDeviceWorkScope deviceWork(*this);

    if (!CurrentDeviceEntry().windowCapable)
    {
        BOOL bFound = FALSE;
        for (DWORD iAdapter = 0; iAdapter < adapterCount && iAdapter < MAX_ADAPTERS && !bFound; iAdapter++)
        {
            AdapterEntry& adapter = adapters[iAdapter];
            for (DWORD iDevice = 0; iDevice < adapter.deviceCount && iDevice < MAX_DEVICES_PER_ADAPTER;
                 iDevice++)
            {
                if (adapter.deviceList[iDevice].windowCapable)
                {
                    currentAdapter = iAdapter;
                    adapter.currentDevice = iDevice;
                    bFound = TRUE;
                    break;
                }
            }
        }
        if (!bFound)
        {
            return E_FAIL;
        }
    }

    CurrentDeviceEntry().windowed = TRUE;
    windowed = TRUE;
    unpaused = FALSE;

    const HRESULT hr = RecreateDevice();
    if (FAILED(hr))
    {
        return hr;
    }

    unpaused = TRUE;
    return S_OK;
}

HRESULT CD3DApplication::RecreateDevice()
{
    FreeVolatileResources();
    FreeDeviceResources();

    if (device)
    {
        const ULONG ulRemaining = device->Release();
        device = NULL;
        if (ulRemaining > 0)
        {
            return ShowErrorMessage(FW_E_DEVICE_STILL_REFERENCED, ErrorQuit);
        }
    }

    const HRESULT hr = BringUpDevice();
    if (FAILED(hr))
    {
        return ShowErrorMessage(hr, ErrorQuit);
    }
    return S_OK;
}

void CD3DApplication::TearDownDevice()
{
    renderable = FALSE;
    unpaused = FALSE;

    if (device)
    {
        FreeVolatileResources();
        FreeDeviceResources();
        device->Release();
        device = NULL;
    }
    // Also without a device: a failed fall-back or device change leaves the
    // Direct3D object behind.
    if (direct3D)
    {
        direct3D->Release();
        direct3D = NULL;
    }

    FinishApp();
}
