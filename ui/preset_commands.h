// Texture > Presets: the user's file read again (at the start and whenever
// the Texture menu opens) and the menu filled, a preset chosen, the current
// settings saved as one, one deleted. A chosen preset changes the settings
// through their one path (settings_changes.h), as any other change does.
#pragma once

#include <windows.h>

#include <functional>

#include "files/presets.h"
#include "ui/settings_changes.h"

// What the commands need of the program around them.
struct PresetCommandCalls
{
    // The scene stopped while a dialog or box of the presets is up, and
    // started again after it.
    std::function<void(BOOL bSuspend)> suspendRendering;
    // A word for the message line.
    std::function<void(const char* strMessage)> say;
    // A command that changes nothing: why, after strPrefix, with a beep.
    std::function<void(const char* strPrefix, const char* strFault)> refuse;
};

class CPresetCommands
{
public:
    CPresetCommands(CSettingsChanges* pChanges, const PresetCommandCalls& calls);
    CPresetCommands(const CPresetCommands&) = delete;
    CPresetCommands& operator=(const CPresetCommands&) = delete;

    // The user's file; without one there are the built-in presets alone.
    void SetFilePath(const char* strPath) { presets.SetFilePath(strPath); }
    // The file read again and the window's Presets menu filled; a fault or
    // a skipped line said once for each new text of the file.
    void Load(HWND hWnd);
    // The opening of the menu that holds the presets, and their commands.
    void HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam);

private:
    void Choose(DWORD dwCommand);
    void Save(HWND hWnd);
    void Delete(HWND hWnd, DWORD dwCommand);

    CSettingsChanges* pChanges;
    PresetCommandCalls calls;
    CPresets presets;
    // The name of the last preset chosen or saved (empty before any), which
    // Save preset suggests while it is one of the user's, so that a preset
    // changed a little is kept again under its name.
    char chosenName[PRESET_NAME_SIZE];
};
