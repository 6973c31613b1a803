// The settings as a whole: Texture > Information (key I) shows or hides the
// information block, Paste settings (Ctrl+V) applies a settings line from the
// clipboard, Reset settings returns to the start values, Undo (Ctrl+Z) and
// Redo (Ctrl+Y) step through the settings as they were at each change. Each
// change of the picture costs one regeneration.
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "export/export_request.h"
#include "ui/look_commands.h"
#include "app/my_application.h"
#include "export/settings_clipboard.h"

namespace
{

const WPARAM INFORMATION_KEY = 'I';
const char* const PASTE_FAULT_PREFIX = "Paste settings: ";
const char* const PASTED_MESSAGE = "Settings pasted";
const char* const RESET_MESSAGE = "Settings reset to the start values";
const char* const UNDONE_MESSAGE = "Settings undone";
const char* const REDONE_MESSAGE = "Settings redone";

} // namespace

void CMyD3DApplication::PasteSettings(HWND hWnd)
{
    // One character more than a line may have, so that a longer one shows.
    char strText[SETTINGS_TEXT_LIMIT + 2];
    size_t length = 0;
    char strFault[SETTINGS_ERROR_SIZE] = "";
    SceneSettings pasted = settings;
    switch (ReadSettingsText(hWnd, strText, sizeof(strText), &length))
    {
    case SETTINGS_TEXT_BUSY:
        snprintf(strFault, sizeof(strFault), "the clipboard is held by another program");
        break;
    case SETTINGS_TEXT_NONE:
        snprintf(strFault, sizeof(strFault), "there is no text on the clipboard");
        break;
    case SETTINGS_TEXT_READ:
        // A line from an exported file (its export fields after the
        // settings) pastes as well: the picture's part of it applies.
        ParseSettingsOrExportLine(strText, length, &pasted, strFault, sizeof(strFault));
        break;
    }
    if (strFault[0] != '\0')
    {
        RefuseSettings(PASTE_FAULT_PREFIX, strFault);
        return;
    }
    settingsChanges.CommitSettingsChange(pasted, IDM_PASTE_SETTINGS, false);
    sceneReadout.SetMessage(PASTED_MESSAGE);
}

void CMyD3DApplication::RefuseSettings(const char* strPrefix, const char* strFault)
{
    char strMessage[READOUT_MESSAGE_SIZE];
    snprintf(strMessage, sizeof(strMessage), "%s%s", strPrefix, strFault);
    sceneReadout.SetMessage(strMessage);
    settingsPasteCalls.messageBeep(MB_ICONWARNING);
}

void CMyD3DApplication::ResetSettings()
{
    // Solid fill and the vertex program as their keys set them.
    ApplySceneKey('S');
    if (!useVertexProgram)
    {
        ApplySceneKey('V');
    }
    blendScene = false;
    reliefMode = true;
    settingsChanges.CommitSettingsChange(StartSceneSettings(), IDM_RESET_SETTINGS, false);
    sceneReadout.SetMessage(RESET_MESSAGE);
}

void CMyD3DApplication::ToggleInformation(HWND hWnd)
{
    sceneReadout.shown = !sceneReadout.shown;
    CheckMenuItem(GetMenu(hWnd), IDM_SHOW_INFORMATION,
                  MF_BYCOMMAND | (sceneReadout.shown ? MF_CHECKED : MF_UNCHECKED));
}

void CMyD3DApplication::HandleSettingsMessage(HWND hWnd, UINT uMsg, WPARAM wParam)
{
    if (uMsg == WM_KEYDOWN)
    {
        // A key starts something new; the last paste's word is done.
        sceneReadout.SetMessage(NULL);
        if (wParam == INFORMATION_KEY)
        {
            ToggleInformation(hWnd);
        }
        return;
    }
    if (uMsg != WM_COMMAND)
    {
        return;
    }
    switch (LOWORD(wParam))
    {
    case IDM_SHOW_INFORMATION:
        ToggleInformation(hWnd);
        break;
    case IDM_PASTE_SETTINGS:
        PasteSettings(hWnd);
        break;
    case IDM_RESET_SETTINGS:
        ResetSettings();
        break;
    case IDM_UNDO:
        // A step is applied as pasted settings are, the look's scale kept.
        if (settingsChanges.Undo())
        {
            sceneReadout.SetMessage(UNDONE_MESSAGE);
        }
        break;
    case IDM_REDO:
        if (settingsChanges.Redo())
        {
            sceneReadout.SetMessage(REDONE_MESSAGE);
        }
        break;
    }
}

ReadoutState CMyD3DApplication::MakeReadoutState() const
{
    ReadoutState state;
    ZeroMemory(&state, sizeof(state));
    state.settings = settings;
    state.regenerated = sceneReadout.regeneratedSettings;
    state.reliefMode = reliefMode;
    state.regeneratedRelief = sceneReadout.regeneratedRelief;
    state.haveImage = sceneReadout.haveImage;
    state.running = animating != FALSE;
    state.vertexProgram = useVertexProgram != 0;
    state.wireframe = wireframeFill;
    state.blending = blendScene;
    state.regeneration = sceneReadout.regeneration;
    snprintf(state.lastNote, sizeof(state.lastNote), "%s", statusNote.Last());
    // As wide as the window leaves beside the block's left edge, and as much
    // on its right.
    state.lineWidth = static_cast<int>(backBufferDesc.Width) - 2 * static_cast<int>(READOUT_LEFT);
    return state;
}
