// PLACEHOLDER until device bring-up, reset and teardown land: the hook orders only.
#include "framework/d3d_application.h"

HRESULT CD3DApplication::ApplyWindowStyle()
{
    SetWindowLongA(mainWindow, GWL_STYLE, windowed ? windowStyle : (WS_POPUP | WS_VISIBLE | WS_SYSMENU));
    return S_OK;
}

HRESULT CD3DApplication::BringUpDevice()
{
    ApplyWindowStyle();
    ZeroMemory(&presentParams, sizeof(presentParams));
    presentParams.BackBufferWidth = clientBounds.right - clientBounds.left;
    presentParams.BackBufferHeight = clientBounds.bottom - clientBounds.top;
    presentParams.BackBufferFormat = CurrentAdapterEntry().desktopMode.Format;
    presentParams.BackBufferCount = 1;
    presentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    presentParams.hDeviceWindow = mainWindow;
    presentParams.Windowed = TRUE;
    presentParams.EnableAutoDepthStencil = wantDepthBuffer;
    presentParams.AutoDepthStencilFormat = CurrentModeEntry().depthStencilFormat;
    presentParams.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    HRESULT hr = direct3D->CreateDevice(currentAdapter, CurrentDeviceEntry().deviceType, focusWindow,
                                        CurrentModeEntry().behaviorFlags, &presentParams, &device);
    if (FAILED(hr))
    {
        return hr;
    }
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
    FreeVolatileResources();
    FreeDeviceResources();
    device->Release();
    device = NULL;
    return hr;
}

HRESULT CD3DApplication::ResetDevice()
{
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
    return BuildVolatileResources();
}

HRESULT CD3DApplication::ToggleWindowMode()
{
    return E_NOTIMPL;
}

HRESULT CD3DApplication::FallBackToWindowed()
{
    return E_NOTIMPL;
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
        direct3D->Release();
        direct3D = NULL;
    }
    FinishApp();
}
