// The back buffer follows the client area: the reset at the end of a resize,
// and the one that a resize arriving during other device work waits for.
#include "framework/d3d_application.h"

HRESULT CD3DApplication::FitBackBufferToClient(BOOL bUnpausedAfter)
{
    // The failed reset's box dispatches the window's messages; until the box
    // and then the window are closed, no resize, command or frame may use
    // the device that the reset left unusable.
    CDeviceWorkScope deviceWork(*this);

    unpaused = FALSE;
    presentParams.BackBufferWidth = static_cast<UINT>(clientBounds.right - clientBounds.left);
    presentParams.BackBufferHeight = static_cast<UINT>(clientBounds.bottom - clientBounds.top);
    const HRESULT hr = ResetDevice();
    if (FAILED(hr))
    {
        ShowErrorMessage(FW_E_RESET_FAILED, ErrorQuit);
        return hr;
    }
    unpaused = bUnpausedAfter;
    return S_OK;
}

void CD3DApplication::EndDeviceWork()
{
    if (!resizeSkipped)
    {
        return;
    }
    resizeSkipped = FALSE;

    // A closed window, a device gone or made anew, full screen or a minimised
    // window: a later bring-up, switch back to the window or resize takes
    // the client area as it is then.
    if (windowClosed || device == NULL || !renderable || !windowed)
    {
        return;
    }
    if (presentParams.BackBufferWidth == static_cast<UINT>(clientBounds.right - clientBounds.left) &&
        presentParams.BackBufferHeight == static_cast<UINT>(clientBounds.bottom - clientBounds.top))
    {
        return;
    }
    // Still suspended when the work ended inside a command that suspends
    // rendering; that command resumes it.
    FitBackBufferToClient(unpaused);
}
