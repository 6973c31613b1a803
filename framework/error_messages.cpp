// The message box that tells the user about a failure, in the framework's own
// words, and what happens next.
#include <stdio.h>

#include "framework/d3d_application.h"
#include "framework/platform_seams.h"

namespace
{

struct ErrorText
{
    HRESULT code;
    const char* text;
};

// Every code with a text of its own; everything else shares the generic text.
const ErrorText ERROR_TEXTS[] = {
    {FW_E_DIRECT3D_UNAVAILABLE, "Could not initialize Direct3D. You may\n"
                                "want to check that the latest version of\n"
                                "DirectX is correctly installed on your\n"
                                "system.  Also make sure that this program\n"
                                "was compiled with header files that match\n"
                                "the installed DirectX DLLs."},
    {FW_E_NO_USABLE_DEVICE, "Could not find any compatible Direct3D\n"
                            "devices."},
    {FW_E_DESKTOP_UNUSABLE, "This sample cannot run in a desktop\n"
                            "window with the current display settings.\n"
                            "Please change your desktop settings to a\n"
                            "16- or 32-bit display mode and re-run this\n"
                            "sample."},
    {FW_E_NO_ACCELERATOR, "No hardware-accelerated Direct3D devices\n"
                          "were found."},
    {FW_E_ACCELERATOR_LACKS_FEATURES, "This sample requires functionality that is\n"
                                      "not available on your Direct3D hardware\n"
                                      "accelerator."},
    {FW_E_ACCELERATOR_NOT_WINDOWED, "Your Direct3D hardware accelerator cannot\n"
                                    "render into a window.\n"
                                    "Press F2 while the app is running to see a\n"
                                    "list of available devices and modes."},
    {FW_E_ACCELERATOR_DESKTOP_FORMAT, "Your Direct3D hardware accelerator cannot\n"
                                      "render into a window with the current\n"
                                      "desktop display settings.\n"
                                      "Press F2 while the app is running to see a\n"
                                      "list of available devices and modes."},
    {FW_E_ACCELERATOR_LACKS_FEATURES_DESKTOP, "This sample requires functionality that is\n"
                                              "not available on your Direct3D hardware\n"
                                              "accelerator with the current desktop display\n"
                                              "settings.\n"
                                              "Press F2 while the app is running to see a\n"
                                              "list of available devices and modes."},
    {FW_E_DEVICE_STILL_REFERENCED, "A D3D object has a non-zero reference\n"
                                   "count (meaning things were not properly\n"
                                   "cleaned up)."},
    {FW_E_MEDIA_UNAVAILABLE, "Could not load required media."},
    {FW_E_RESET_FAILED, "Could not reset the Direct3D device."},
    {E_OUTOFMEMORY, "Not enough memory."},
    {D3DERR_OUTOFVIDEOMEMORY, "Not enough video memory."},
};

const char GENERIC_ERROR_TEXT[] = "Generic application error. Enable\n"
                                  "debug output for detailed information.";

const char QUIT_SUFFIX[] = "\n\nThis sample will now exit.";
const char REFERENCE_SUFFIX[] = "\n\nSwitching to the reference rasterizer,\n"
                                "a software device that implements the entire\n"
                                "Direct3D feature set, but runs very slowly.";

const size_t ERROR_MESSAGE_LENGTH = 512;

const char* ErrorTextOf(HRESULT hrCode)
{
    for (const ErrorText& entry : ERROR_TEXTS)
    {
        if (entry.code == hrCode)
        {
            return entry.text;
        }
    }
    return GENERIC_ERROR_TEXT;
}

} // namespace

HRESULT CD3DApplication::ShowErrorMessage(HRESULT hrCode, DWORD dwAction)
{
    // The user closed the window while an earlier box was up; what fails
    // now fails because the run is over, and there is nobody left to tell.
    if (windowClosed)
    {
        return hrCode;
    }

    const char* strSuffix = "";
    UINT uStyle = MB_OK | MB_ICONWARNING;
    if (dwAction == ErrorQuit)
    {
        strSuffix = QUIT_SUFFIX;
        uStyle = MB_OK | MB_ICONERROR;
    }
    else if (dwAction == ErrorUseReference)
    {
        strSuffix = REFERENCE_SUFFIX;
    }

    // The longest text with the longer suffix takes 360 characters; the
    // bounded format cuts anything longer rather than overrun the buffer.
    char strMsg[ERROR_MESSAGE_LENGTH];
    snprintf(strMsg, sizeof(strMsg), "%s%s", ErrorTextOf(hrCode), strSuffix);

    FinishPresentedFrames();
    platformSeams.messageBox(NULL, strMsg, windowTitle, uStyle);

    // Closing the window runs the normal shutdown; before the window exists
    // the caller's own failure path ends the run.
    if (dwAction == ErrorQuit && mainWindow != NULL)
    {
        SendMessageA(mainWindow, WM_CLOSE, 0, 0);
    }
    return hrCode;
}
