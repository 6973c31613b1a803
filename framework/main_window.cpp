// The application window and the framework's handling of its messages: the
// menu and keyboard commands, the reset after a resize, the suspension of
// rendering while a menu is open, full-screen cursor and hit testing, power
// events and the orderly shutdown when the window closes.
#include <windows.h>
// The common controls need the types of windows.h first.
#include <commctrl.h>

#include "framework/application_clock.h"
#include "framework/d3d_application.h"
#include "framework/owned_dialogs.h"

namespace
{

const char* const WINDOW_CLASS_NAME = "D3D Window";

// Captioned, sizable, with a minimise box and no maximise box.
const DWORD FRAMEWORK_WINDOW_STYLE =
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;

// The smallest the window, frame included, may be dragged to.
const LONG MIN_TRACK_SIZE = 100;

// The power broadcasts the framework answers itself.
const WPARAM POWER_QUERY_SUSPEND = 0;  // PBT_APMQUERYSUSPEND
const WPARAM POWER_RESUME_SUSPEND = 7; // PBT_APMRESUMESUSPEND

// Screen coordinates in a message's LPARAM are signed 16-bit values, so that
// monitors left of or above the primary one give negative positions.
int SignedLowWord(LPARAM lParam)
{
    return static_cast<short>(LOWORD(lParam));
}

int SignedHighWord(LPARAM lParam)
{
    return static_cast<short>(HIWORD(lParam));
}

// In a key message's LPARAM: the key was already down before this message,
// so it is an auto-repeat.
const LPARAM KEY_WAS_DOWN = 1 << 30;

// System commands that would let the user move the full-screen window off the
// device's screen or turn the display off under it.
BOOL IsSwallowedInFullScreen(WPARAM wParam)
{
    switch (wParam & 0xFFF0)
    {
    case SC_MOVE:
    case SC_SIZE:
    case SC_MAXIMIZE:
    case SC_KEYMENU:
    case SC_MONITORPOWER:
        return TRUE;
    }
    return FALSE;
}

MessageResult HandledWith(LRESULT lResult)
{
    return {TRUE, lResult};
}

MessageResult DefaultProcessing()
{
    return {FALSE, 0};
}

} // namespace

HRESULT CD3DApplication::CreateMainWindow(HINSTANCE hInstance)
{
    // The dialog and message boxes use the version 6 controls that the
    // program's manifest asks for; make sure their library is loaded.
    INITCOMMONCONTROLSEX initControls = {sizeof(initControls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&initControls);

    WNDCLASSA wndClass;
    ZeroMemory(&wndClass, sizeof(wndClass));
    wndClass.style = 0;
    wndClass.lpfnWndProc = StaticWindowProc;
    wndClass.cbClsExtra = 0;
    wndClass.cbWndExtra = 0;
    wndClass.hInstance = hInstance;
    wndClass.hIcon = LoadIconA(hInstance, MAKEINTRESOURCEA(IDI_MAIN_ICON));
    wndClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
    wndClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wndClass.lpszMenuName = NULL;
    wndClass.lpszClassName = WINDOW_CLASS_NAME;
    RegisterClassA(&wndClass);

    windowStyle = startHidden ? (FRAMEWORK_WINDOW_STYLE & ~WS_VISIBLE) : FRAMEWORK_WINDOW_STYLE;

    // Enlarge the rectangle by frame, caption and menu bar so that the client
    // area is exactly the requested size.
    RECT rcWindow = {0, 0, static_cast<LONG>(startWidth), static_cast<LONG>(startHeight)};
    AdjustWindowRect(&rcWindow, windowStyle, TRUE);

    HMENU hMenu = LoadMenuA(hInstance, MAKEINTRESOURCEA(IDR_MAIN_MENU));

    // Every message of the creation already reaches HandleMessage through
    // StaticWindowProc, before CreateWindowExA returns the handle.
    mainWindow = CreateWindowExA(0, WINDOW_CLASS_NAME, windowTitle, windowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                 rcWindow.right - rcWindow.left, rcWindow.bottom - rcWindow.top, NULL, hMenu,
                                 hInstance, NULL);
    if (mainWindow == NULL)
    {
        if (hMenu)
        {
            DestroyMenu(hMenu);
        }
        return E_FAIL;
    }
    return S_OK;
}

const CD3DApplication::MessageHandler CD3DApplication::MESSAGE_HANDLERS[] = {
    {WM_SIZE, &CD3DApplication::OnSize},
    {WM_ENTERIDLE, &CD3DApplication::OnEnterIdle},
    {WM_PAINT, &CD3DApplication::OnPaint},
    {WM_CLOSE, &CD3DApplication::OnClose},
    {WM_SETCURSOR, &CD3DApplication::OnSetCursor},
    {WM_GETMINMAXINFO, &CD3DApplication::OnGetMinMaxInfo},
    {WM_CONTEXTMENU, &CD3DApplication::OnContextMenu},
    {WM_NCHITTEST, &CD3DApplication::OnNcHitTest},
    {WM_KEYDOWN, &CD3DApplication::OnKeyDown},
    {WM_SYSKEYDOWN, &CD3DApplication::OnSysKeyDown},
    {WM_SYSKEYUP, &CD3DApplication::OnKeyUp},
    {WM_KEYUP, &CD3DApplication::OnKeyUp},
    {WM_COMMAND, &CD3DApplication::OnCommand},
    {WM_SYSCOMMAND, &CD3DApplication::OnSysCommand},
    {WM_MOUSEMOVE, &CD3DApplication::OnMouseMove},
    {WM_ENTERMENULOOP, &CD3DApplication::OnEnterMenuLoop},
    {WM_EXITMENULOOP, &CD3DApplication::OnExitMenuLoop},
    {WM_POWERBROADCAST, &CD3DApplication::OnPowerBroadcast},
    {WM_ENTERSIZEMOVE, &CD3DApplication::OnEnterSizeMove},
    {WM_EXITSIZEMOVE, &CD3DApplication::OnExitSizeMove},
};

const CD3DApplication::CommandHandler CD3DApplication::COMMAND_HANDLERS[] = {
    {IDM_CHANGE_DEVICE, &CD3DApplication::OnChangeDeviceCommand},
    {IDM_TOGGLE_FULLSCREEN, &CD3DApplication::OnToggleFullScreenCommand},
    {IDM_GO_STOP, &CD3DApplication::OnGoStopCommand},
    {IDM_SINGLE_STEP, &CD3DApplication::OnSingleStepCommand},
    {IDM_EXIT, &CD3DApplication::OnExitCommand},
};

LRESULT CD3DApplication::HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    for (const MessageHandler& entry : MESSAGE_HANDLERS)
    {
        if (entry.uMsg == uMsg)
        {
            const MessageResult result = (this->*entry.pHandler)(hWnd, uMsg, wParam, lParam);
            if (result.handled)
            {
                return result.lResult;
            }
            break;
        }
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

// --- Messages --------------------------------------------------------------------

MessageResult CD3DApplication::OnSize(HWND hWnd, UINT, WPARAM wParam, LPARAM)
{
    renderable = (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXHIDE) ? FALSE : TRUE;
    if (renderable)
    {
        // Back from a minimise: a dialog the window owns shows with it.
        ShowDialogsOwnedBy(hWnd);
    }
    return DefaultProcessing();
}

MessageResult CD3DApplication::OnEnterIdle(HWND, UINT, WPARAM wParam, LPARAM lParam)
{
    // The owned dialog's modal loop waits for input: make sure there is a
    // dialog to give it.
    if (wParam == MSGF_DIALOGBOX)
    {
        ShowDialogWithItsOwner(reinterpret_cast<HWND>(lParam));
    }
    return DefaultProcessing();
}

MessageResult CD3DApplication::OnPaint(HWND hWnd, UINT, WPARAM, LPARAM)
{
    // While frames are suspended the window keeps its picture by showing the
    // last frame again. The frame covers the whole client area, so the area
    // is validated at once: the default processing would otherwise erase it
    // with the class brush after the frame was shown.
    if (device && !unpaused && windowed)
    {
        device->Present(NULL, NULL, NULL, NULL);
        // The window that exposed it is still being moved or hidden.
        FinishPresentedFrames();
        ValidateRect(hWnd, NULL);
    }
    return DefaultProcessing();
}

MessageResult CD3DApplication::OnClose(HWND hWnd, UINT, WPARAM, LPARAM)
{
    windowClosed = TRUE;
    TearDownDevice();
    DestroyMenu(GetMenu(hWnd));
    DestroyWindow(hWnd);
    PostQuitMessage(0);
    // The handle is dead now: a later report with ErrorQuit must not send to
    // it.
    if (hWnd == mainWindow)
    {
        mainWindow = NULL;
    }
    return HandledWith(0);
}

MessageResult CD3DApplication::OnSetCursor(HWND, UINT, WPARAM, LPARAM)
{
    if (renderable && unpaused && !windowed)
    {
        SetCursor(NULL);
        if (showCursorFullscreen && device)
        {
            device->ShowCursor(TRUE);
        }
        return HandledWith(TRUE);
    }
    return DefaultProcessing();
}

MessageResult CD3DApplication::OnGetMinMaxInfo(HWND, UINT, WPARAM, LPARAM lParam)
{
    MINMAXINFO* pMinMaxInfo = reinterpret_cast<MINMAXINFO*>(lParam);
    if (pMinMaxInfo)
    {
        pMinMaxInfo->ptMinTrackSize.x = MIN_TRACK_SIZE;
        pMinMaxInfo->ptMinTrackSize.y = MIN_TRACK_SIZE;
    }
    return DefaultProcessing();
}

MessageResult CD3DApplication::OnContextMenu(HWND hWnd, UINT, WPARAM, LPARAM lParam)
{
    if (windowed)
    {
        HMENU hMenu = LoadMenuA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDR_POPUP_MENU));
        if (hMenu)
        {
            HMENU hPopup = GetSubMenu(hMenu, 0);
            if (hPopup)
            {
                TrackPopupMenuEx(hPopup, TPM_VERTICAL | TPM_LEFTALIGN | TPM_TOPALIGN, SignedLowWord(lParam),
                                 SignedHighWord(lParam), hWnd, NULL);
            }
            DestroyMenu(hMenu);
        }
    }
    return DefaultProcessing();
}

MessageResult CD3DApplication::OnNcHitTest(HWND, UINT, WPARAM, LPARAM)
{
    // In full screen every position is client area: no frame to grab.
    if (!windowed)
    {
        return HandledWith(HTCLIENT);
    }
    return DefaultProcessing();
}

MessageResult CD3DApplication::OnKeyDown(HWND, UINT, WPARAM wParam, LPARAM)
{
    if (wParam == VK_ESCAPE)
    {
        PostQuitMessage(0);
    }
    return DefaultProcessing();
}

MessageResult CD3DApplication::OnSysKeyDown(HWND, UINT, WPARAM wParam, LPARAM lParam)
{
    // A new press of Alt, not its repeat: nothing has used it yet.
    if (wParam == VK_MENU && (lParam & KEY_WAS_DOWN) == 0)
    {
        altUsedByAccelerator = FALSE;
    }
    return DefaultProcessing();
}

// WM_KEYUP and WM_SYSKEYUP alike.
MessageResult CD3DApplication::OnKeyUp(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (wParam == VK_MENU && altUsedByAccelerator)
    {
        // The default handling still runs, so that it forgets the Alt; only
        // the menu it would open is refused.
        altUsedByAccelerator = FALSE;
        releasingAcceleratorAlt = TRUE;
        LRESULT lResult = DefWindowProcA(hWnd, uMsg, wParam, lParam);
        releasingAcceleratorAlt = FALSE;
        return HandledWith(lResult);
    }
    return DefaultProcessing();
}

MessageResult CD3DApplication::OnCommand(HWND hWnd, UINT, WPARAM wParam, LPARAM)
{
    for (const CommandHandler& entry : COMMAND_HANDLERS)
    {
        if (entry.commandId == LOWORD(wParam))
        {
            return (this->*entry.pHandler)(hWnd);
        }
    }
    return DefaultProcessing();
}

MessageResult CD3DApplication::OnSysCommand(HWND, UINT, WPARAM wParam, LPARAM lParam)
{
    if (!windowed && IsSwallowedInFullScreen(wParam))
    {
        return HandledWith(TRUE);
    }
    // The menu from the keyboard (lParam 0: no mnemonic) by the release of an
    // accelerator's Alt.
    if ((wParam & 0xFFF0) == SC_KEYMENU && lParam == 0 && releasingAcceleratorAlt)
    {
        return HandledWith(0);
    }
    return DefaultProcessing();
}

MessageResult CD3DApplication::OnMouseMove(HWND, UINT, WPARAM, LPARAM)
{
    if (renderable && unpaused && device)
    {
        POINT ptCursor;
        GetCursorPos(&ptCursor);
        ScreenToClient(mainWindow, &ptCursor);
        device->SetCursorPosition(ptCursor.x, ptCursor.y, 0);
    }
    return DefaultProcessing();
}

MessageResult CD3DApplication::OnEnterMenuLoop(HWND, UINT, WPARAM, LPARAM)
{
    SuspendRendering(TRUE);
    return DefaultProcessing();
}

MessageResult CD3DApplication::OnExitMenuLoop(HWND, UINT, WPARAM, LPARAM)
{
    SuspendRendering(FALSE);
    return DefaultProcessing();
}

MessageResult CD3DApplication::OnPowerBroadcast(HWND, UINT, WPARAM wParam, LPARAM)
{
    if (wParam == POWER_QUERY_SUSPEND || wParam == POWER_RESUME_SUSPEND)
    {
        return HandledWith(TRUE);
    }
    return DefaultProcessing();
}

MessageResult CD3DApplication::OnEnterSizeMove(HWND, UINT, WPARAM, LPARAM)
{
    // The platform's modal sizing loop runs instead of the main loop.
    if (animating)
    {
        ApplicationClock(ClockFreeze);
    }
    return DefaultProcessing();
}

MessageResult CD3DApplication::OnExitSizeMove(HWND, UINT, WPARAM, LPARAM)
{
    if (animating)
    {
        ApplicationClock(ClockResume);
    }
    if (renderable && windowed)
    {
        RECT rcClientOld = clientBounds;
        GetWindowRect(mainWindow, &windowBounds);
        GetClientRect(mainWindow, &clientBounds);
        BOOL bSizeChanged = clientBounds.right - clientBounds.left != rcClientOld.right - rcClientOld.left ||
                            clientBounds.bottom - clientBounds.top != rcClientOld.bottom - rcClientOld.top;
        // A move only updates the saved rectangles; only a new size needs a
        // back buffer of its own, and only an existing device a reset. A
        // bring-up under way takes the new size from the rectangles; other
        // work under way owns the device until it ends, and the reset follows
        // then.
        if (bSizeChanged && device)
        {
            if (DeviceWorkInProgress())
            {
                resizeSkipped = TRUE;
            }
            else if (FAILED(FitBackBufferToClient(TRUE)))
            {
                return HandledWith(0);
            }
        }
    }
    return DefaultProcessing();
}

// --- Commands --------------------------------------------------------------------

MessageResult CD3DApplication::OnChangeDeviceCommand(HWND)
{
    // Ignored while minimised, also when the minimise has not yet reached the
    // window as WM_SIZE: the dialog would open where the user cannot see it.
    if (renderable && unpaused && !DeviceWorkInProgress() && !IsIconic(mainWindow))
    {
        SuspendRendering(TRUE);
        if (FAILED(ChangeDevice()))
        {
            // The failure has been reported and the window is closing;
            // rendering stays suspended.
            return HandledWith(0);
        }
        SuspendRendering(FALSE);
    }
    return HandledWith(0);
}

MessageResult CD3DApplication::OnToggleFullScreenCommand(HWND)
{
    if (renderable && unpaused && !DeviceWorkInProgress())
    {
        // The box of a failed switch belongs to the switch: nothing else may
        // use the failed device until the box is closed and the window with
        // it.
        CDeviceWorkScope deviceWork(*this);
        // A failed fall-back to windowed rendering has already reported its
        // failure and closed the window; then this report shows nothing.
        if (FAILED(ToggleWindowMode()))
        {
            ShowErrorMessage(FW_E_RESET_FAILED, ErrorQuit);
        }
    }
    return HandledWith(0);
}

MessageResult CD3DApplication::OnGoStopCommand(HWND)
{
    animating = !animating;
    ApplicationClock(animating ? ClockResume : ClockFreeze);
    return DefaultProcessing();
}

MessageResult CD3DApplication::OnSingleStepCommand(HWND)
{
    // Stops a running scene where it stands; advances a stopped one by a
    // tenth of a second. Either way one AdvanceScene follows.
    ApplicationClock(animating ? ClockFreeze : ClockStep);
    animating = FALSE;
    stepPending = TRUE;
    return DefaultProcessing();
}

MessageResult CD3DApplication::OnExitCommand(HWND hWnd)
{
    SendMessageA(hWnd, WM_CLOSE, 0, 0);
    return HandledWith(0);
}
