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

const char* const kWindowClassName = "D3D Window";

// Captioned, sizable, with a minimise box and no maximise box.
const DWORD kFrameworkWindowStyle =
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;

// The smallest the window, frame included, may be dragged to.
const LONG kMinTrackSize = 100;

// The power broadcasts the framework answers itself.
const WPARAM kPowerQuerySuspend = 0;  // PBT_APMQUERYSUSPEND
const WPARAM kPowerResumeSuspend = 7; // PBT_APMRESUMESUSPEND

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
const LPARAM kKeyWasDown = 1 << 30;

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
    wndClass.lpszClassName = kWindowClassName;
    RegisterClassA(&wndClass);

    windowStyle = kFrameworkWindowStyle;

    // Enlarge the rectangle by frame, caption and menu bar so that the client
    // area is exactly the requested size.
    RECT rcWindow = {0, 0, static_cast<LONG>(startWidth), static_cast<LONG>(startHeight)};
    AdjustWindowRect(&rcWindow, windowStyle, TRUE);

    HMENU hMenu = LoadMenuA(hInstance, MAKEINTRESOURCEA(IDR_MAIN_MENU));

    // Every message of the creation already reaches HandleMessage through
    // StaticWindowProc, before CreateWindowExA returns the handle.
    mainWindow = CreateWindowExA(0, kWindowClassName, windowTitle, windowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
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

LRESULT CD3DApplication::HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg)
    {
    case WM_SIZE:
        renderable = (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXHIDE) ? FALSE : TRUE;
        if (renderable)
        {
            // Back from a minimise: a dialog the window owns shows with it.
            ShowDialogsOwnedBy(hWnd);
        }
        break;

    case WM_ENTERIDLE:
        // The owned dialog's modal loop waits for input: make sure there is
        // a dialog to give it.
        if (wParam == MSGF_DIALOGBOX)
        {
            ShowDialogWithItsOwner(reinterpret_cast<HWND>(lParam));
        }
        break;

    case WM_PAINT:
        // While frames are suspended the window keeps its picture by showing
        // the last frame again. The frame covers the whole client area, so
        // the area is validated at once: the default processing would
        // otherwise erase it with the class brush after the frame was shown.
        if (device && !unpaused && windowed)
        {
            device->Present(NULL, NULL, NULL, NULL);
            // The window that exposed it is still being moved or hidden.
            FinishPresentedFrames();
            ValidateRect(hWnd, NULL);
        }
        break;

    case WM_CLOSE: {
        windowClosed = TRUE;
        TearDownDevice();
        DestroyMenu(GetMenu(hWnd));
        DestroyWindow(hWnd);
        PostQuitMessage(0);
        // The handle is dead now: a later report with ErrorQuit must not send
        // to it.
        if (hWnd == mainWindow)
        {
            mainWindow = NULL;
        }
        return 0;
    }

    case WM_SETCURSOR:
        if (renderable && unpaused && !windowed)
        {
            SetCursor(NULL);
            if (showCursorFullscreen && device)
            {
                device->ShowCursor(TRUE);
            }
            return TRUE;
        }
        break;

    case WM_GETMINMAXINFO: {
        MINMAXINFO* pMinMaxInfo = reinterpret_cast<MINMAXINFO*>(lParam);
        if (pMinMaxInfo)
        {
            pMinMaxInfo->ptMinTrackSize.x = kMinTrackSize;
            pMinMaxInfo->ptMinTrackSize.y = kMinTrackSize;
        }
        break;
    }

    case WM_CONTEXTMENU:
        if (windowed)
        {
            HMENU hMenu = LoadMenuA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDR_POPUP_MENU));
            if (hMenu)
            {
                HMENU hPopup = GetSubMenu(hMenu, 0);
                if (hPopup)
                {
                    TrackPopupMenuEx(hPopup, TPM_VERTICAL | TPM_LEFTALIGN | TPM_TOPALIGN,
                                     SignedLowWord(lParam), SignedHighWord(lParam), hWnd, NULL);
                }
                DestroyMenu(hMenu);
            }
        }
        break;

    case WM_NCHITTEST:
        // In full screen every position is client area: no frame to grab.
        if (!windowed)
        {
            return HTCLIENT;
        }
        break;

    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
        {
            PostQuitMessage(0);
        }
        break;

    case WM_SYSKEYDOWN:
        // A new press of Alt, not its repeat: nothing has used it yet.
        if (wParam == VK_MENU && (lParam & kKeyWasDown) == 0)
        {
            altUsedByAccelerator = FALSE;
        }
        break;

    case WM_SYSKEYUP:
    case WM_KEYUP:
        if (wParam == VK_MENU && altUsedByAccelerator)
        {
            // The default handling still runs, so that it forgets the Alt;
            // only the menu it would open is refused.
            altUsedByAccelerator = FALSE;
            releasingAcceleratorAlt = TRUE;
            LRESULT lResult = DefWindowProcA(hWnd, uMsg, wParam, lParam);
            releasingAcceleratorAlt = FALSE;
            return lResult;
        }
        break;

    case WM_COMMAND:
        switch (LOWORD(wParam))
        {
        case IDM_CHANGE_DEVICE:
            // Ignored while minimised, also when the minimise has not yet
            // reached the window as WM_SIZE: the dialog would open where the
            // user cannot see it.
            if (renderable && unpaused && !DeviceWorkInProgress() && !IsIconic(mainWindow))
            {
                SuspendRendering(TRUE);
                if (FAILED(ChangeDevice()))
                {
                    // The failure has been reported and the window is
                    // closing; rendering stays suspended.
                    return 0;
                }
                SuspendRendering(FALSE);
            }
            return 0;

        case IDM_TOGGLE_FULLSCREEN:
            if (renderable && unpaused && !DeviceWorkInProgress())
            {
                // The box of a failed switch belongs to the switch: nothing
                // else may use the failed device until the box is closed and
                // the window with it.
                CDeviceWorkScope deviceWork(*this);
                // A failed fall-back to windowed rendering has already
                // reported its failure and closed the window; then this
                // report shows nothing.
                if (FAILED(ToggleWindowMode()))
                {
                    ShowErrorMessage(FW_E_RESET_FAILED, ErrorQuit);
                }
            }
            return 0;

        case IDM_GO_STOP:
            animating = !animating;
            ApplicationClock(animating ? ClockResume : ClockFreeze);
            break;

        case IDM_SINGLE_STEP:
            // Stops a running scene where it stands; advances a stopped one
            // by a tenth of a second. Either way one AdvanceScene follows.
            ApplicationClock(animating ? ClockFreeze : ClockStep);
            animating = FALSE;
            stepPending = TRUE;
            break;

        case IDM_EXIT:
            SendMessageA(hWnd, WM_CLOSE, 0, 0);
            return 0;
        }
        break;

    case WM_SYSCOMMAND:
        if (!windowed && IsSwallowedInFullScreen(wParam))
        {
            return TRUE;
        }
        // The menu from the keyboard (lParam 0: no mnemonic) by the release
        // of an accelerator's Alt.
        if ((wParam & 0xFFF0) == SC_KEYMENU && lParam == 0 && releasingAcceleratorAlt)
        {
            return 0;
        }
        break;

    case WM_MOUSEMOVE:
        if (renderable && unpaused && device)
        {
            POINT ptCursor;
            GetCursorPos(&ptCursor);
            ScreenToClient(mainWindow, &ptCursor);
            device->SetCursorPosition(ptCursor.x, ptCursor.y, 0);
        }
        break;

    case WM_ENTERMENULOOP:
        SuspendRendering(TRUE);
        break;

    case WM_EXITMENULOOP:
        SuspendRendering(FALSE);
        break;

    case WM_POWERBROADCAST:
        if (wParam == kPowerQuerySuspend || wParam == kPowerResumeSuspend)
        {
            return TRUE;
        }
        break;

    case WM_ENTERSIZEMOVE:
        // The platform's modal sizing loop runs instead of the main loop.
        if (animating)
        {
            ApplicationClock(ClockFreeze);
        }
        break;

    case WM_EXITSIZEMOVE:
        if (animating)
        {
            ApplicationClock(ClockResume);
        }
        if (renderable && windowed)
        {
            RECT rcClientOld = clientBounds;
            GetWindowRect(mainWindow, &windowBounds);
            GetClientRect(mainWindow, &clientBounds);
            BOOL bSizeChanged =
                clientBounds.right - clientBounds.left != rcClientOld.right - rcClientOld.left ||
                clientBounds.bottom - clientBounds.top != rcClientOld.bottom - rcClientOld.top;
            // A move only updates the saved rectangles; only a new size needs
            // a back buffer of its own, and only an existing device a reset.
            // A bring-up under way takes the new size from the rectangles;
            // other work under way owns the device until it ends, and the
            // reset follows then.
            if (bSizeChanged && device)
            {
                if (DeviceWorkInProgress())
                {
                    resizeSkipped = TRUE;
                }
                else if (FAILED(FitBackBufferToClient(TRUE)))
                {
                    return 0;
                }
            }
        }
        break;
    }

    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}
