// What the settings' commands do besides changing the settings: each says
// so on the message line, and each change of the picture costs one
// regeneration.
#include "ui/settings_commands.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "export/export_request.h"
#include "export/settings_clipboard.h"
#include "render/scene_readout.h"
#include "resources/resource.h"

namespace
{

const WPARAM INFORMATION_KEY = 'I';
const char* const PASTE_FAULT_PREFIX = "Paste settings: ";
const char* const PASTED_MESSAGE = "Settings pasted";
const char* const RESET_MESSAGE = "Settings reset to the start values";
const char* const UNDONE_MESSAGE = "Settings undone";
const char* const REDONE_MESSAGE = "Settings redone";

} // namespace

CSettingsCommands::CSettingsCommands(CSettingsChanges* pChanges, const SettingsCommandCalls& calls)
    : pChanges(pChanges), calls(calls)
{
}

void CSettingsCommands::Paste(HWND hWnd)
{
    // One character more than a line may have, so that a longer one shows.
    char strText[SETTINGS_TEXT_LIMIT + 2];
    size_t length = 0;
    char strFault[SETTINGS_ERROR_SIZE] = "";
    SceneSettings pasted = pChanges->Settings();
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
        Refuse(PASTE_FAULT_PREFIX, strFault);
        return;
    }
    pChanges->CommitSettingsChange(pasted, IDM_PASTE_SETTINGS, false);
    calls.say(PASTED_MESSAGE);
}

void CSettingsCommands::Refuse(const char* strPrefix, const char* strFault)
{
    char strMessage[READOUT_MESSAGE_SIZE];
    snprintf(strMessage, sizeof(strMessage), "%s%s", strPrefix, strFault);
    calls.say(strMessage);
    calls.beep(MB_ICONWARNING);
}

void CSettingsCommands::Reset()
{
    calls.resetView();
    pChanges->CommitSettingsChange(StartSceneSettings(), IDM_RESET_SETTINGS, false);
    calls.say(RESET_MESSAGE);
}

void CSettingsCommands::ToggleInformation(HWND hWnd)
{
    const bool bShown = !calls.informationShown();
    calls.showInformation(bShown);
    CheckMenuItem(GetMenu(hWnd), IDM_SHOW_INFORMATION, MF_BYCOMMAND | (bShown ? MF_CHECKED : MF_UNCHECKED));
}

bool CSettingsCommands::HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam)
{
    if (uMsg == WM_DROPFILES)
    {
        ApplyDroppedPicture(reinterpret_cast<HDROP>(wParam));
        return true;
    }
    if (uMsg == WM_KEYDOWN)
    {
        // A key starts something new; the last paste's word is done.
        calls.say(NULL);
        if (wParam == INFORMATION_KEY)
        {
            ToggleInformation(hWnd);
        }
        return false;
    }
    if (uMsg != WM_COMMAND)
    {
        return false;
    }
    switch (LOWORD(wParam))
    {
    case IDM_SHOW_INFORMATION:
        ToggleInformation(hWnd);
        break;
    case IDM_PASTE_SETTINGS:
        Paste(hWnd);
        break;
    case IDM_RESET_SETTINGS:
        Reset();
        break;
    case IDM_OPEN_SETTINGS:
        Open(hWnd);
        break;
    case IDM_UNDO:
        // A step is applied as pasted settings are, the look's scale kept.
        if (pChanges->Undo())
        {
            calls.say(UNDONE_MESSAGE);
        }
        break;
    case IDM_REDO:
        if (pChanges->Redo())
        {
            calls.say(REDONE_MESSAGE);
        }
        break;
    }
    return false;
}
