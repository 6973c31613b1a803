// The framework's application class: it owns the window, the Direct3D object
// and device, the adapter table and the flags that drive the main loop, and
// calls the application's hooks at fixed points of the device's life.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include "framework/adapter_table.h"
#include "framework/error_codes.h"
#include "framework/framework_resources.h"

// What ShowErrorMessage does after the box is closed.
enum ErrorAction
{
    ErrorQuit = 1,
    ErrorUseReference = 2,
};

// The settings the "Select Device" dialog edits.
struct DeviceSelection
{
    DWORD adapterIndex;
    DWORD deviceIndex;
    DWORD modeIndex;
    BOOL windowed;
    D3DMULTISAMPLE_TYPE multiSampleType;
};

// What the handler of one window message or command decided: the window
// procedure answers lResult, or, when not handled, the message goes on to the
// platform's default processing.
struct MessageResult
{
    BOOL handled;
    LRESULT lResult;
};

class CD3DApplication
{
public:
    // No virtual destructor: the table of virtual operations holds exactly
    // the fourteen operations below, in this order, and the one instance
    // lives until the process ends; the shutdown sequence, not a destructor,
    // releases its resources.
    CD3DApplication();

    virtual HRESULT ApplyWindowStyle();
    virtual HRESULT ApproveDevice(const D3DCAPS9* pCaps, DWORD dwBehavior, D3DFORMAT displayFormat);
    virtual HRESULT PrepareApp();
    virtual HRESULT BuildDeviceResources();
    virtual HRESULT BuildVolatileResources();
    virtual HRESULT AdvanceScene();
    virtual HRESULT DrawScene();
    virtual HRESULT FreeVolatileResources();
    virtual HRESULT FreeDeviceResources();
    virtual HRESULT FinishApp();
    virtual HRESULT Startup(HINSTANCE hInstance);
    virtual INT RunMessageLoop();
    virtual LRESULT HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void SuspendRendering(BOOL bSuspend);

    // Enumeration.
    HRESULT BuildAdapterTable();
    BOOL PickDepthStencilFormat(UINT adapterOrdinal, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                D3DFORMAT* pDepthStencilFormat);

    // Device life.
    HRESULT BringUpDevice();
    HRESULT ResetDevice();
    HRESULT ToggleWindowMode();
    HRESULT FallBackToWindowed();
    HRESULT ChangeDevice();
    void TearDownDevice();
    HRESULT RunFrame();
    // Waits until the device has carried out the frames it was handed; see
    // main_loop.cpp for why.
    void FinishPresentedFrames();

    HRESULT ShowErrorMessage(HRESULT hrCode, DWORD dwAction);

    // TRUE while a start-up, bring-up, reset, mode switch, fall-back or
    // device change runs. The boxes and the dialog these show dispatch the
    // window's messages, so commands arrive in the middle of them; no other
    // device work may start then.
    BOOL DeviceWorkInProgress() const { return deviceWorkDepth > 0; }

    // Window creation, run by Startup when no window was supplied.
    HRESULT CreateMainWindow(HINSTANCE hInstance);

    static LRESULT CALLBACK StaticWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK DeviceDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // The current choice of the table.
    AdapterEntry& CurrentAdapterEntry() { return adapters[currentAdapter]; }
    DeviceEntry& CurrentDeviceEntry()
    {
        AdapterEntry& adapter = CurrentAdapterEntry();
        return adapter.deviceList[adapter.currentDevice];
    }
    ModeEntry& CurrentModeEntry()
    {
        DeviceEntry& deviceEntry = CurrentDeviceEntry();
        return deviceEntry.modeList[deviceEntry.currentMode];
    }

    // Fields, in declaration order.
    AdapterEntry adapters[MAX_ADAPTERS];
    DWORD adapterCount;
    DWORD currentAdapter;
    BOOL windowed;
    BOOL renderable;
    BOOL unpaused;
    BOOL animating;
    BOOL stepPending;
    D3DPRESENT_PARAMETERS presentParams;
    HWND mainWindow;
    HWND focusWindow;
    IDirect3D9* direct3D;
    IDirect3DDevice9* device;
    D3DCAPS9 deviceCaps;
    D3DSURFACE_DESC backBufferDesc;
    DWORD createFlags;
    DWORD windowStyle;
    RECT windowBounds;
    RECT clientBounds;
    float appTime;
    float frameDelta;
    float framesPerSecond;
    char deviceText[90];
    char frameText[40];
    const char* windowTitle;
    BOOL wantDepthBuffer;
    DWORD minDepthBits;
    DWORD minStencilBits;
    DWORD startWidth;
    DWORD startHeight;
    BOOL showCursorFullscreen;
    // The window is made without WS_VISIBLE and is never shown: a run that
    // only draws into its own targets (a batch export) shows nothing.
    BOOL startHidden;
    // A modeless dialog of the scene's (NULL when none is open): the loop
    // hands it its own keys, so Tab, Enter and Esc work in it as in any
    // dialog and never reach the main window's accelerators.
    HWND modelessDialog;

private:
    friend class CDeviceWorkScope;

    // Nesting depth of the device work now running.
    DWORD deviceWorkDepth;
    // The window has been closed: the run is over even if an operation that
    // the close interrupted is still unwinding.
    BOOL windowClosed;
    // The client area changed size while other device work ran, so the back
    // buffer was not reset to it then; the reset follows once that work ends.
    BOOL resizeSkipped;
    // Alt is held for an accelerator (Alt+Enter): its release is no press of
    // Alt alone and must not open the menu. Windows knows this by itself;
    // Wine's default handling of the release sees only the Alt.
    BOOL altUsedByAccelerator;
    // The default handling of that release is running.
    BOOL releasingAcceleratorAlt;

    // Frees both resource groups, releases the device and brings up a new one
    // from the table's current choice; a device still referenced elsewhere or
    // a failed bring-up is reported with ErrorQuit and its code returned.
    // Shared by FallBackToWindowed and ChangeDevice.
    HRESULT RecreateDevice();
    // When the scene is stopped, the next frame runs AdvanceScene once at the
    // unchanged scene time with a zero delta; after a reset or a device change.
    void StepStoppedSceneOnce();
    // Resets the device to a back buffer of the client area's size. A failed
    // reset is reported with ErrorQuit, and no other device work starts
    // until its box is closed and the window with it. unpaused is FALSE
    // during the reset and bUnpausedAfter after a success.
    HRESULT FitBackBufferToClient(BOOL bUnpausedAfter);
    // The outermost device work has ended: a resize it held back is done now.
    void EndDeviceWork();

    // HandleMessage looks the message up in MESSAGE_HANDLERS and WM_COMMAND
    // looks its command up in COMMAND_HANDLERS; anything without a row, or
    // whose handler leaves it, goes on to the default processing. The rows
    // and the handlers are in main_window.cpp.
    typedef MessageResult (CD3DApplication::*MessageHandlerFunction)(HWND hWnd, UINT uMsg, WPARAM wParam,
                                                                     LPARAM lParam);
    typedef MessageResult (CD3DApplication::*CommandHandlerFunction)(HWND hWnd);
    struct MessageHandler
    {
        UINT uMsg;
        MessageHandlerFunction pHandler;
    };
    struct CommandHandler
    {
        WORD commandId;
        CommandHandlerFunction pHandler;
    };
    static const MessageHandler MESSAGE_HANDLERS[];
    static const CommandHandler COMMAND_HANDLERS[];

    MessageResult OnSize(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    MessageResult OnEnterIdle(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    MessageResult OnPaint(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    MessageResult OnClose(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    MessageResult OnSetCursor(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    MessageResult OnGetMinMaxInfo(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    MessageResult OnContextMenu(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    MessageResult OnNcHitTest(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    MessageResult OnKeyDown(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    MessageResult OnSysKeyDown(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    MessageResult OnKeyUp(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    MessageResult OnCommand(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    MessageResult OnSysCommand(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    MessageResult OnMouseMove(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    MessageResult OnEnterMenuLoop(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    MessageResult OnExitMenuLoop(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    MessageResult OnPowerBroadcast(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    MessageResult OnEnterSizeMove(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    MessageResult OnExitSizeMove(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    MessageResult OnChangeDeviceCommand(HWND hWnd);
    MessageResult OnToggleFullScreenCommand(HWND hWnd);
    MessageResult OnGoStopCommand(HWND hWnd);
    MessageResult OnSingleStepCommand(HWND hWnd);
    MessageResult OnExitCommand(HWND hWnd);
};

// Marks the device work of one operation for its lifetime; nests.
class CDeviceWorkScope
{
public:
    explicit CDeviceWorkScope(CD3DApplication& app) : owner(app) { owner.deviceWorkDepth++; }
    ~CDeviceWorkScope()
    {
        owner.deviceWorkDepth--;
        if (owner.deviceWorkDepth == 0)
        {
            owner.EndDeviceWork();
        }
    }
    CDeviceWorkScope(const CDeviceWorkScope&) = delete;
    CDeviceWorkScope& operator=(const CDeviceWorkScope&) = delete;

private:
    CD3DApplication& owner;
};

// Set by the constructor; read by StaticWindowProc.
extern CD3DApplication* g_currentApplication;
