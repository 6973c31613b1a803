// The settings as a whole: Texture > Information (key I) shows or hides the
// information block, Paste settings (Ctrl+V) applies a settings line from the
// clipboard, Reset settings returns to the start values, Undo (Ctrl+Z) and
// Redo (Ctrl+Y) step through the settings as they were at each change. Each
// change of the picture costs one regeneration.
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "scene/export_request.h"
#include "scene/look_commands.h"
#include "scene/my_application.h"
#include "scene/settings_clipboard.h"

namespace
{

const WPARAM INFORMATION_KEY = 'I';
const char* const PASTE_FAULT_PREFIX = "Paste settings: ";
const char* const PASTED_MESSAGE = "Settings pasted";
const char* const RESET_MESSAGE = "Settings reset to the start values";
const char* const UNDONE_MESSAGE = "Settings undone";
const char* const REDONE_MESSAGE = "Settings redone";
// Bit 30 of a WM_KEYDOWN's lParam: the key was already down, an auto-repeat.
const LPARAM KEY_WAS_DOWN = 1 << 30;

} // namespace

void CMyD3DApplication::ApplySettings(HWND hWnd, const SceneSettings& applied)
{
    // Unlike a choice in the menu, a look from the settings keeps the scale
    // they give or the one the scene has.
    HMENU hMenu = GetMenu(hWnd);
    MarkLookInMenu(hMenu, settings.textureLook, applied.textureLook);
    settings = applied;
    CheckMenuItem(hMenu, IDM_SEAMLESS, MF_BYCOMMAND | (settings.seamless ? MF_CHECKED : MF_UNCHECKED));
    regenerateTexture = true;
}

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
    ApplySettings(hWnd, pasted);
    sceneReadout.SetMessage(PASTED_MESSAGE);
}

void CMyD3DApplication::RefuseSettings(const char* strPrefix, const char* strFault)
{
    char strMessage[READOUT_MESSAGE_SIZE];
    snprintf(strMessage, sizeof(strMessage), "%s%s", strPrefix, strFault);
    sceneReadout.SetMessage(strMessage);
    settingsPasteCalls.messageBeep(MB_ICONWARNING);
}

void CMyD3DApplication::ResetSettings(HWND hWnd)
{
    // Solid fill and the vertex program as their keys set them.
    ApplySceneKey('S');
    if (!useVertexProgram)
    {
        ApplySceneKey('V');
    }
    blendScene = false;
    reliefMode = true;
    ApplySettings(hWnd, StartSceneSettings());
    sceneReadout.SetMessage(RESET_MESSAGE);
}

void CMyD3DApplication::StepSettingsHistory(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                            const SceneSettings& before)
{
    const bool bCommand = uMsg == WM_COMMAND;
    const DWORD dwCommand = bCommand ? LOWORD(wParam) : 0;
    if (dwCommand == IDM_UNDO || dwCommand == IDM_REDO)
    {
        // A step is applied as pasted settings are, the look's scale kept.
        SceneSettings stepped;
        const bool bStepped = dwCommand == IDM_UNDO ? settingsHistory.Undo(settings, &stepped)
                                                    : settingsHistory.Redo(settings, &stepped);
        if (bStepped)
        {
            ApplySettings(hWnd, stepped);
            sceneReadout.SetMessage(dwCommand == IDM_UNDO ? UNDONE_MESSAGE : REDONE_MESSAGE);
            UpdateUndoMenu(hWnd);
        }
        return;
    }
    if (SameSceneSettings(before, settings))
    {
        return;
    }
    const bool bKey = uMsg == WM_KEYDOWN;
    settingsHistory.Record(before, settings, bKey ? static_cast<DWORD>(wParam) : dwCommand,
                           bKey && (lParam & KEY_WAS_DOWN) != 0);
    UpdateUndoMenu(hWnd);
}

void CMyD3DApplication::UpdateUndoMenu(HWND hWnd)
{
    HMENU hMenu = GetMenu(hWnd);
    EnableMenuItem(hMenu, IDM_UNDO, MF_BYCOMMAND | (settingsHistory.CanUndo() ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(hMenu, IDM_REDO, MF_BYCOMMAND | (settingsHistory.CanRedo() ? MF_ENABLED : MF_GRAYED));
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
        ResetSettings(hWnd);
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
