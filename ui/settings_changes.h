// Every change of the picture's settings, whatever made it (a key, a look
// from the menu, the panel, Paste or Reset settings, a preset, an opened or
// dropped picture, Undo and Redo, the last session at the start), takes one
// path: its step for Undo, the last session's write a quiet second later,
// and what must follow it on screen, so that no way of changing them can
// forget one of these or do it in its own way.
#pragma once

#include <windows.h>

#include <functional>
#include <stddef.h>

#include "files/last_session.h"
#include "picture/scene_settings.h"
#include "picture/settings_history.h"

// What follows a change besides its step and the session; the program's
// menu and picture are the application's, so they are reached from here
// only through these.
struct SettingsChangeCalls
{
    // After every change, before is what the settings were: the picture
    // made again, the menu's marks and the panel brought up to the settings
    // and the history.
    std::function<void(const SceneSettings& before)> changed;
    // The main window, whose timer brings the session's write.
    std::function<HWND()> window;
    // A word for the message line: a write of the session that failed.
    std::function<void(const char* strMessage)> say;
};

class CSettingsChanges
{
public:
    // pSettings: the settings every change replaces, the application's own.
    CSettingsChanges(SceneSettings* pSettings, const SettingsChangeCalls& calls);
    CSettingsChanges(const CSettingsChanges&) = delete;
    CSettingsChanges& operator=(const CSettingsChanges&) = delete;

    const SceneSettings& Settings() const { return *pSettings; }

    // The settings replaced by changed, made by dwKind (a key, a command or
    // a control): one step for Undo unless nothing changed, or, with
    // bRepeat, part of the step its key's or slider's burst began. The
    // picture is made again even when nothing changed.
    void CommitSettingsChange(const SceneSettings& changed, DWORD dwKind, bool bRepeat);
    // The settings a step back or forward, which are no step of their own;
    // false, and nothing changed, at either end of the history.
    bool Undo();
    bool Redo();
    const CSettingsHistory& History() const { return history; }
    // The history started afresh at the settings as they are.
    void ForgetHistory() { history = CSettingsHistory(); }

    // The last session (last_session.h), off until the program's own start
    // switches it on.
    void SwitchOnSession(const char* strPath, DWORD(WINAPI* pTickCount)());
    bool SessionIsOn() const { return session.IsOn(); }
    // At the start: the session's settings, which are no step, and
    // strMessage says why they are not the file's; strMessage "" when they
    // are, or when the session is off and nothing changes.
    void RestoreSession(char* strMessage, size_t messageSize);
    // The window's messages for the session: its timer and the end of the
    // user's session.
    void HandleSessionMessage(UINT uMsg, WPARAM wParam);
    // At the end: the settings written now if the file does not hold them.
    void EndSession();
    // The view the session started in (RestoreSession), and a change of it,
    // kept with the settings: no step for Undo, and no change of the picture.
    SessionView View() const { return session.View(); }
    void ChangeView(SessionView view);

private:
    // Undo's step (bBack) or Redo's.
    bool Step(bool bBack);
    // What follows every change once the settings are replaced: the
    // application's calls, and the session unless the change is the
    // session's own.
    void Show(const SceneSettings& before, bool bWatch);
    // The session told of the settings now, and its timer set to the time
    // left until its write.
    void WatchSession();

    SceneSettings* pSettings;
    SettingsChangeCalls calls;
    CSettingsHistory history;
    CLastSession session;
};
