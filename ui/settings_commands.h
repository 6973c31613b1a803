// The settings as a whole: Texture > Information (key I) shows or hides the
// information block, Paste settings (Ctrl+V) applies a settings line from the
// clipboard, Reset settings returns to the start values, Undo (Ctrl+Z) and
// Redo (Ctrl+Y) step through the settings as they were at each change, and
// File > Open settings... or a picture dropped on the window applies the
// line an export put inside it. Every change takes the settings' one path
// (settings_changes.h).
#pragma once

#include <windows.h>

#include <functional>
#include <shellapi.h>

#include "ui/settings_changes.h"

// What the commands need of the program around them.
struct SettingsCommandCalls
{
    // The scene stopped while the Open settings box is up, and started
    // again after it.
    std::function<void(BOOL bSuspend)> suspendRendering;
    // A word for the message line; NULL takes the last one away.
    std::function<void(const char* strMessage)> say;
    // A warning's sound (a MessageBeep type).
    std::function<void(UINT uType)> beep;
    // The information block: whether it is shown, and shown or hidden.
    std::function<bool()> informationShown;
    std::function<void(bool bShown)> showInformation;
    // Reset settings' view: solid fill, the vertex program, no blending and
    // the relief, as their keys set them; no settings of the picture.
    std::function<void()> resetView;
};

class CSettingsCommands
{
public:
    CSettingsCommands(CSettingsChanges* pChanges, const SettingsCommandCalls& calls);
    CSettingsCommands(const CSettingsCommands&) = delete;
    CSettingsCommands& operator=(const CSettingsCommands&) = delete;

    // The window's keys and commands of the settings as a whole, and a
    // dropped file; true when the message is done with and no one else
    // must see it.
    bool HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam);

    void Paste(HWND hWnd);
    // A paste or an opened file that changes nothing: the line under the
    // overlay says why, after strPrefix, and the program beeps.
    void Refuse(const char* strPrefix, const char* strFault);
    void Reset();
    void ToggleInformation(HWND hWnd);
    // File > Open settings..., and the settings of a picture's file; dwKind
    // is what made the change, for Undo.
    void Open(HWND hWnd);
    void ApplySettingsFromPicture(const char* strPath, DWORD dwKind = 0);
    void ApplyDroppedPicture(HDROP hDrop);

private:
    CSettingsChanges* pChanges;
    SettingsCommandCalls calls;
};
