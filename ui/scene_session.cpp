// The scene's last session (last_session.h): its settings at the start, a
// write a quiet second after each change, and one at the end. The write
// waits for a timer of the main window rather than for frames, which stop
// while the window is minimised, a menu or dialog is open or the device is
// lost; the timer runs only while a change waits.
#include <windows.h>

#include <stdio.h>

#include "app/my_application.h"
#include "files/safe_files.h"

void CMyD3DApplication::RestoreLastSession(HWND hWnd)
{
    if (!lastSession.IsOn())
    {
        return;
    }
    SceneSettings restored;
    char strMessage[LAST_SESSION_MESSAGE_SIZE];
    lastSession.Restore(&restored, strMessage, sizeof(strMessage));
    ApplySettings(hWnd, restored);
    // A word only where there is one; the presets' word of this start, when
    // they had one, stays in front of it: each is news of a file of the user's.
    if (strMessage[0] != '\0')
    {
        char strBoth[READOUT_MESSAGE_SIZE];
        const char* strPresets = sceneReadout.Message();
        snprintf(strBoth, sizeof(strBoth), "%s%s%s", strPresets, strPresets[0] != '\0' ? ". " : "",
                 strMessage);
        sceneReadout.SetMessage(strBoth);
    }
}

void CMyD3DApplication::KeepLastSession(HWND hWnd, UINT uMsg, WPARAM wParam, const SceneSettings& before)
{
    // Windows may end the process soon after it says the session ends,
    // without a message to the loop.
    if (uMsg == WM_ENDSESSION && wParam)
    {
        EndLastSession();
        return;
    }
    const bool bTimer = uMsg == WM_TIMER && wParam == LAST_SESSION_TIMER;
    if (!lastSession.IsOn() || (!bTimer && SameSceneSettings(before, settings)))
    {
        return;
    }
    char strError[SAFE_WRITE_ERROR_SIZE];
    if (lastSession.Watch(settings, strError, sizeof(strError)) == LAST_SESSION_WRITE_FAILED)
    {
        // Said once, never in a box: the program goes on, and the next
        // change or the end tries again.
        sceneReadout.SetMessage(strError);
    }
    const DWORD dwWait = lastSession.TimeToWrite();
    if (dwWait == INFINITE)
    {
        KillTimer(hWnd, LAST_SESSION_TIMER);
    }
    else
    {
        // Set again at each change: a held key keeps putting it off.
        SetTimer(hWnd, LAST_SESSION_TIMER, dwWait > USER_TIMER_MINIMUM ? dwWait : USER_TIMER_MINIMUM, NULL);
    }
}

void CMyD3DApplication::EndLastSession()
{
    char strError[SAFE_WRITE_ERROR_SIZE];
    lastSession.Finish(settings, strError, sizeof(strError));
}
