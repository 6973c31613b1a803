// PLACEHOLDER until the main loop lands.
#include "framework/application_clock.h"
#include "framework/d3d_application.h"

INT CD3DApplication::RunMessageLoop()
{
    HACCEL hAccel = LoadAcceleratorsA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(113));
    MSG msg = {};
    PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE);
    while (msg.message != WM_QUIT)
    {
        BOOL bGotMsg = renderable ? PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE) : GetMessageA(&msg, NULL, 0, 0);
        if (bGotMsg)
        {
            if (!TranslateAcceleratorA(mainWindow, hAccel, &msg))
            {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        else if (renderable && unpaused && FAILED(RunFrame()))
        {
            SendMessageA(mainWindow, WM_CLOSE, 0, 0);
        }
    }
    return static_cast<INT>(msg.wParam);
}

HRESULT CD3DApplication::RunFrame()
{
    HRESULT hr = device->TestCooperativeLevel();
    if (FAILED(hr))
    {
        return hr == D3DERR_DEVICELOST ? S_OK : hr;
    }
    appTime = ApplicationClock(ClockAppTime);
    frameDelta = ApplicationClock(ClockDelta);
    if (animating || stepPending)
    {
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
    device->Present(NULL, NULL, NULL, NULL);
    return S_OK;
}

void CD3DApplication::SuspendRendering(BOOL)
{
}
