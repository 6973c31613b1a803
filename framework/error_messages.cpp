// PLACEHOLDER until the error texts land.
#include "framework/d3d_application.h"
#include "framework/platform_seams.h"

HRESULT CD3DApplication::ShowErrorMessage(HRESULT hrCode, DWORD dwAction)
{
    g_platform.messageBox(NULL, "Generic application error.", windowTitle,
                          MB_OK | (dwAction == ErrorQuit ? MB_ICONERROR : MB_ICONWARNING));
    if (dwAction == ErrorQuit && mainWindow)
    {
        SendMessageA(mainWindow, WM_CLOSE, 0, 0);
    }
    return hrCode;
}
