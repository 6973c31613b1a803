// PLACEHOLDER until window and message handling land.
#include "framework/d3d_application.h"

HRESULT CD3DApplication::CreateMainWindow(HINSTANCE hInstance)
{
    WNDCLASSA wndClass = {0, StaticWindowProc, 0, 0, hInstance, LoadIconA(hInstance, MAKEINTRESOURCEA(101)),
                          LoadCursorA(NULL, IDC_ARROW), (HBRUSH)GetStockObject(WHITE_BRUSH), NULL, "D3D Window"};
    RegisterClassA(&wndClass);
    windowStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
    RECT rcWindow = {0, 0, static_cast<LONG>(startWidth), static_cast<LONG>(startHeight)};
    AdjustWindowRect(&rcWindow, windowStyle, TRUE);
    HMENU hMenu = LoadMenuA(hInstance, MAKEINTRESOURCEA(141));
    mainWindow = CreateWindowA("D3D Window", windowTitle, windowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                               rcWindow.right - rcWindow.left, rcWindow.bottom - rcWindow.top, NULL, hMenu,
                               hInstance, NULL);
    return mainWindow ? S_OK : E_FAIL;
}

LRESULT CD3DApplication::HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg)
    {
    case WM_CLOSE:
        TearDownDevice();
        DestroyMenu(GetMenu(hWnd));
        DestroyWindow(hWnd);
        PostQuitMessage(0);
        mainWindow = NULL;
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDM_EXIT)
        {
            SendMessageA(hWnd, WM_CLOSE, 0, 0);
            return 0;
        }
        break;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}
