// The message loop, one frame, and the nestable suspension of rendering.
#include <stdio.h>

#include "framework/application_clock.h"
#include "framework/d3d_application.h"
#include "framework/main_loop_state.h"
#include "framework/platform_seams.h"

namespace
{

DWORD g_pauseDepth = 0;
DWORD g_statFrames = 0;
float g_statLastTime = 0.0f;

// The statistics line is refreshed at the first frame that ends more than
// this long after the previous refresh.
const float STATISTICS_INTERVAL = 1.0f;

// While the device is lost the loop sleeps this long between polls, unless a
// message comes first: short enough that the reset follows promptly once the
// device can be had again, long enough not to keep a processor busy.
const DWORD LOST_DEVICE_POLL_MS = 50;

// How long FinishPresentedFrames waits at most: many frames of the slowest
// device; a device that takes longer is not waited for.
const DWORD FINISH_FRAMES_TIMEOUT_MS = 2000;

const char* DepthStencilSuffix(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_D32:
        return " (D32)";
    case D3DFMT_D15S1:
        return " (D15S1)";
    case D3DFMT_D24S8:
        return " (D24S8)";
    case D3DFMT_D24X8:
        return " (D24X8)";
    case D3DFMT_D24X4S4:
        return " (D24X4S4)";
    case D3DFMT_D16:
        return " (D16)";
    default:
        return "";
    }
}

// A Ctrl chord pressed in the modeless dialog that the main window's
// accelerators should take (Ctrl+Z there undoes as in the window), unless an
// edit field has it: there Ctrl+Z, C and V are the field's own.
bool IsWindowChordInDialog(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0)
    {
        return false;
    }
    char strClass[8] = "";
    GetClassNameA(msg.hwnd, strClass, sizeof(strClass));
    return lstrcmpiA(strClass, "Edit") != 0;
}

} // namespace

DWORD RenderingSuspensionDepth()
{
    return g_pauseDepth;
}

void RestartMainLoopState()
{
    g_pauseDepth = 0;
    g_statFrames = 0;
    g_statLastTime = 0.0f;
}

INT CD3DApplication::RunMessageLoop()
{
    HACCEL hAccel = LoadAcceleratorsA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDR_ACCELERATORS));

    MSG msg;
    ZeroMemory(&msg, sizeof(msg));
    PeekMessageA(&msg, NULL, 0U, 0U, PM_NOREMOVE);

    while (msg.message != WM_QUIT)
    {
        // A renderable application never blocks: it draws whenever the queue
        // is empty. Otherwise it sleeps until a message arrives.
        BOOL bGotMsg;
        if (renderable)
        {
            bGotMsg = PeekMessageA(&msg, NULL, 0U, 0U, PM_REMOVE) != 0;
        }
        else
        {
            bGotMsg = GetMessageA(&msg, NULL, 0U, 0U) > 0;
        }

        if (bGotMsg)
        {
            if (msg.message != WM_QUIT)
            {
                const bool bForDialog = modelessDialog != NULL &&
                                        (msg.hwnd == modelessDialog || IsChild(modelessDialog, msg.hwnd));
                if (bForDialog)
                {
                    // The dialog's own keys: Tab, Enter and Esc as they mean
                    // in a dialog, never the window's Go/stop or Exit.
                    if (IsWindowChordInDialog(msg) && hAccel != NULL &&
                        TranslateAcceleratorA(mainWindow, hAccel, &msg))
                    {
                        // Undo, Copy and the like, as in the window.
                    }
                    else if (!IsDialogMessageA(modelessDialog, &msg))
                    {
                        TranslateMessage(&msg);
                        DispatchMessageA(&msg);
                    }
                }
                else if (hAccel != NULL && TranslateAcceleratorA(mainWindow, hAccel, &msg))
                {
                    // The accelerator took the key, so the platform's default
                    // handling never sees it between the Alt's press and
                    // release.
                    if (msg.message == WM_SYSKEYDOWN)
                    {
                        altUsedByAccelerator = TRUE;
                    }
                }
                else
                {
                    TranslateMessage(&msg);
                    DispatchMessageA(&msg);
                }
            }
        }
        else if (renderable && unpaused)
        {
            // A failing frame ends the application through the window's
            // normal shutdown, without a message box.
            if (FAILED(RunFrame()))
            {
                SendMessageA(mainWindow, WM_CLOSE, 0, 0);
            }
        }
    }

    return static_cast<INT>(msg.wParam);
}

HRESULT CD3DApplication::RunFrame()
{
    if (device == NULL)
    {
        return D3DERR_INVALIDCALL;
    }
    // A frame never runs inside another device operation's box or dialog.
    if (DeviceWorkInProgress())
    {
        return S_OK;
    }

    HRESULT hr = device->TestCooperativeLevel();
    if (FAILED(hr))
    {
        if (hr == D3DERR_DEVICELOST)
        {
            // Not usable now; the window keeps its last image. The loop polls
            // again only after a message or a short wait.
            platformSeams.msgWaitForMultipleObjectsEx(0, NULL, LOST_DEVICE_POLL_MS, QS_ALLINPUT,
                                                      MWMO_INPUTAVAILABLE);
            return S_OK;
        }
        if (hr == D3DERR_DEVICENOTRESET)
        {
            // The desktop's format may have changed while the device was lost.
            if (windowed)
            {
                AdapterEntry& adapter = CurrentAdapterEntry();
                direct3D->GetAdapterDisplayMode(adapter.ordinal, &adapter.desktopMode);
                presentParams.BackBufferFormat = adapter.desktopMode.Format;
            }
            return ResetDevice();
        }
        return hr;
    }

    // Both are read on every frame that gets here, so the delta always
    // measures from the previous frame.
    const float fTime = ApplicationClock(ClockAppTime);
    const float fDelta = ApplicationClock(ClockDelta);

    if (fDelta == 0.0f && animating)
    {
        return S_OK;
    }

    if (animating || stepPending)
    {
        appTime = fTime;
        frameDelta = fDelta;
        hr = AdvanceScene();
        if (FAILED(hr))
        {
            return hr;
        }
        stepPending = FALSE;
    }

    hr = DrawScene();
    if (FAILED(hr))
    {
        return hr;
    }

    const float fNow = ApplicationClock(ClockAbsolute);
    g_statFrames++;
    const float fElapsed = fNow - g_statLastTime;
    if (fElapsed > STATISTICS_INTERVAL)
    {
        framesPerSecond = static_cast<float>(g_statFrames) / fElapsed;
        g_statLastTime = fNow;
        g_statFrames = 0;

        AdapterEntry& adapter = CurrentAdapterEntry();
        D3DDISPLAYMODE displayMode = adapter.desktopMode;
        direct3D->GetAdapterDisplayMode(adapter.ordinal, &displayMode);
        const int nColorDepth = displayMode.Format == D3DFMT_X8R8G8B8 ? 32 : 16;
        const char* strSuffix =
            wantDepthBuffer ? DepthStencilSuffix(CurrentModeEntry().depthStencilFormat) : "";

        // One bounded formatting; a line too long for the buffer loses its end.
        snprintf(frameText, sizeof(frameText), "%.02f fps (%dx%dx%d)%s", static_cast<double>(framesPerSecond),
                 static_cast<int>(backBufferDesc.Width), static_cast<int>(backBufferDesc.Height), nColorDepth,
                 strSuffix);
    }

    // A lost device is noticed by the next frame's cooperative-level test.
    device->Present(NULL, NULL, NULL, NULL);
    return S_OK;
}

// A device may still be putting the last frame on the screen after Present
// has returned: under Wine a worker thread of the device does it, with its
// own calls into the X library. A window that the platform shows or moves in
// the meantime (the device dialog, a box, a menu) was seen to leave both
// threads waiting for each other inside the X library, the dialog created
// but never shown and the main window disabled for good. So before such a
// window, the device finishes what it was given: an event query issued after
// the last frame is signalled once that frame has been carried out. On a
// device that runs ahead by a frame or two it costs at most that.
void CD3DApplication::FinishPresentedFrames()
{
    IDirect3DQuery9* pQuery = NULL;
    if (device == NULL || FAILED(device->CreateQuery(D3DQUERYTYPE_EVENT, &pQuery)))
    {
        return;
    }
    if (SUCCEEDED(pQuery->Issue(D3DISSUE_END)))
    {
        // A lost device answers D3DERR_DEVICELOST: nothing of it is pending.
        const DWORD dwStart = GetTickCount();
        while (pQuery->GetData(NULL, 0, D3DGETDATA_FLUSH) == S_FALSE &&
               GetTickCount() - dwStart < FINISH_FRAMES_TIMEOUT_MS)
        {
            Sleep(1);
        }
    }
    pQuery->Release();
}

void CD3DApplication::SuspendRendering(BOOL bSuspend)
{
    if (bSuspend)
    {
        g_pauseDepth++;
        // What suspends rendering is about to show a window of the platform's.
        if (g_pauseDepth == 1)
        {
            FinishPresentedFrames();
        }
    }
    else if (g_pauseDepth > 0)
    {
        g_pauseDepth--;
    }
    else
    {
        // Nothing to end: an unbalanced call must not wrap the count around.
        return;
    }

    unpaused = g_pauseDepth == 0;

    // Only the outermost suspension freezes the clock and only the return to
    // depth 0 resumes it; a stopped scene's clock is frozen already.
    if (bSuspend && g_pauseDepth == 1 && animating)
    {
        ApplicationClock(ClockFreeze);
    }
    if (g_pauseDepth == 0 && animating)
    {
        ApplicationClock(ClockResume);
    }
}
