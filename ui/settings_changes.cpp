// The one path of every change of the settings (settings_changes.h). The
// session's write waits for a timer of the main window rather than for
// frames, which stop while the window is minimised, a menu or dialog is open
// or the device is lost; the timer runs only while a change waits.
#include "ui/settings_changes.h"

#include "files/png_file.h"

CSettingsChanges::CSettingsChanges(SceneSettings* pSettings, const SettingsChangeCalls& calls)
    : pSettings(pSettings), calls(calls)
{
}

void CSettingsChanges::CommitSettingsChange(const SceneSettings& changed, DWORD dwKind, bool bRepeat)
{
    const SceneSettings before = *pSettings;
    *pSettings = changed;
    if (!SameSceneSettings(before, changed))
    {
        history.Record(before, changed, dwKind, bRepeat);
    }
    Show(before, true);
}

bool CSettingsChanges::Undo()
{
    return Step(true);
}

bool CSettingsChanges::Redo()
{
    return Step(false);
}

bool CSettingsChanges::Step(bool bBack)
{
    SceneSettings stepped;
    if (!(bBack ? history.Undo(*pSettings, &stepped) : history.Redo(*pSettings, &stepped)))
    {
        return false;
    }
    const SceneSettings before = *pSettings;
    *pSettings = stepped;
    Show(before, true);
    return true;
}

void CSettingsChanges::SwitchOnSession(const char* strPath, DWORD(WINAPI* pTickCount)())
{
    session.SwitchOn(strPath, pTickCount);
}

void CSettingsChanges::RestoreSession(char* strMessage, size_t messageSize)
{
    if (messageSize > 0)
    {
        strMessage[0] = '\0';
    }
    if (!session.IsOn())
    {
        return;
    }
    SceneSettings restored;
    session.Restore(&restored, strMessage, messageSize);
    const SceneSettings before = *pSettings;
    *pSettings = restored;
    // The file holds these already: nothing waits for a write.
    Show(before, false);
}

void CSettingsChanges::HandleSessionMessage(UINT uMsg, WPARAM wParam)
{
    // Windows may end the process soon after it says the session ends,
    // without a message to the loop.
    if (uMsg == WM_ENDSESSION && wParam)
    {
        EndSession();
    }
    else if (uMsg == WM_TIMER && wParam == LAST_SESSION_TIMER)
    {
        WatchSession();
    }
}

void CSettingsChanges::EndSession()
{
    char strError[PNG_ERROR_SIZE];
    session.Finish(*pSettings, strError, sizeof(strError));
}

void CSettingsChanges::ChangeView(SessionView view)
{
    if (view == session.View())
    {
        return;
    }
    session.SetView(view);
    WatchSession();
}

void CSettingsChanges::Show(const SceneSettings& before, bool bWatch)
{
    if (calls.changed)
    {
        calls.changed(before);
    }
    if (bWatch && !SameSceneSettings(before, *pSettings))
    {
        WatchSession();
    }
}

void CSettingsChanges::WatchSession()
{
    if (!session.IsOn())
    {
        return;
    }
    char strError[PNG_ERROR_SIZE];
    if (session.Watch(*pSettings, strError, sizeof(strError)) == LAST_SESSION_WRITE_FAILED && calls.say)
    {
        // Said once, never in a box: the program goes on, and the next
        // change or the end tries again.
        calls.say(strError);
    }
    HWND hWnd = calls.window ? calls.window() : NULL;
    const DWORD dwWait = session.TimeToWrite();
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
