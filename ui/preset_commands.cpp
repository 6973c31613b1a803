// Texture > Presets: choosing a preset applies its settings as Paste settings
// applies a line, every field the preset's, one step for Undo; Save preset
// and Delete preset change the user's file, which Undo does not cover, so a
// deletion is asked about first.
#include "ui/preset_commands.h"

#include <windows.h>

#include <ctype.h>
#include <stdio.h>

#include "framework/platform_seams.h"
#include "picture/texture_looks.h"
#include "render/scene_readout.h"
#include "ui/preset_dialog.h"
#include "ui/preset_menu.h"

namespace
{

const char* const SAVE_FAULT_PREFIX = "Save preset: ";
const char* const DELETE_FAULT_PREFIX = "Delete preset: ";
const char* const PRESETS_FAULT_PREFIX = "Presets: ";
const size_t BOX_TEXT_SIZE = 128;

// Whether the opened popup is the one that holds the Presets submenu.
bool HoldsPresetsMenu(HMENU hPopup, HMENU hPresetsMenu)
{
    // GetSubMenu gives NULL for an item without a submenu, which would equal a NULL hPresetsMenu;
    // the count of 0 keeps a window without the Presets menu from matching. Only direct items are
    // looked at, so opening the Presets menu itself does not match.
    const int nCount = hPresetsMenu ? GetMenuItemCount(hPopup) : 0;
    for (int k = 0; k < nCount; ++k)
    {
        if (GetSubMenu(hPopup, k) == hPresetsMenu)
        {
            return true;
        }
    }
    return false;
}

} // namespace

// pChanges is kept as a bare pointer and must outlive this object; calls is copied.
CPresetCommands::CPresetCommands(CSettingsChanges* pChanges, const PresetCommandCalls& calls)
    : pChanges(pChanges), calls(calls), presets(PRESET_COMMAND_COUNT, DELETE_PRESET_COMMAND_COUNT)
{
    chosenName[0] = '\0';
}

void CPresetCommands::Load(HWND hWnd)
{
    bool bChanged = false;
    char strError[PRESET_ERROR_SIZE] = "";
    const HRESULT hr = presets.Load(&bChanged, strError, sizeof(strError));
    // Said once for each new text of the file, not at every opening of the
    // menu.
    if (bChanged && FAILED(hr))
    {
        char strMessage[READOUT_MESSAGE_SIZE];
        // No command asked for this reading, so the fault goes through say rather than refuse, and
        // the prefix is joined on here.
        snprintf(strMessage, sizeof(strMessage), "%s%s", PRESETS_FAULT_PREFIX, strError);
        calls.say(strMessage);
    }
    else if (bChanged && !presets.Skipped().empty())
    {
        const SkippedPresetLine& first = presets.Skipped()[0];
        // The message names the first skipped line and counts the rest: three skipped lines end in
        // "(and 2 more)", a single one has no such ending.
        const size_t more = presets.Skipped().size() - 1;
        char strMore[48] = "";
        if (more > 0)
        {
            snprintf(strMore, sizeof(strMore), " (and %u more)", static_cast<unsigned>(more));
        }
        char strMessage[READOUT_MESSAGE_SIZE];
        snprintf(strMessage, sizeof(strMessage), "%s line %d skipped: %s%s", PRESETS_FILE_NAME,
                 first.lineNumber, first.reason, strMore);
        calls.say(strMessage);
    }
    HMENU hMenu = hWnd ? GetMenu(hWnd) : NULL;
    // Filled after a failed reading too, from whatever presets then holds. With a null hWnd the
    // menu is null, which FindPresetsMenu and FillPresetsMenu both accept.
    FillPresetsMenu(FindPresetsMenu(hMenu), presets);
    // Without a folder for the user's files there is nowhere to save one.
    EnableMenuItem(hMenu, IDM_SAVE_PRESET, MF_BYCOMMAND | (presets.FilePath()[0] ? MF_ENABLED : MF_GRAYED));
}

void CPresetCommands::HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam)
{
    if (uMsg == WM_INITMENUPOPUP)
    {
        // A hand edit of the file shows without a restart.
        if (HoldsPresetsMenu(reinterpret_cast<HMENU>(wParam), FindPresetsMenu(GetMenu(hWnd))))
        {
            Load(hWnd);
        }
        return;
    }
    if (uMsg != WM_COMMAND)
    {
        return;
    }
    // The high word tells a menu choice from an accelerator key, so only the low word is the
    // command.
    const DWORD dwCommand = LOWORD(wParam);
    if (dwCommand == IDM_SAVE_PRESET)
    {
        Save(hWnd);
    }
    else if (dwCommand >= IDM_PRESET_FIRST && dwCommand <= IDM_PRESET_LAST)
    {
        Choose(dwCommand);
    }
    else if (dwCommand >= IDM_DELETE_PRESET_FIRST && dwCommand <= IDM_DELETE_PRESET_LAST)
    {
        Delete(hWnd, dwCommand);
    }
}

void CPresetCommands::Choose(DWORD dwCommand)
{
    // Commands count the built-in presets first, then the user's: with 5 built-ins,
    // IDM_PRESET_FIRST + 6 is the user's preset at index 1. A command past the last preset gives
    // NULL.
    const Preset* pPreset = PresetOfCommand(presets, dwCommand);
    if (pPreset == NULL)
    {
        return;
    }
    pChanges->CommitSettingsChange(pPreset->settings, dwCommand, false);
    snprintf(chosenName, sizeof(chosenName), "%s", pPreset->name);
    char strMessage[READOUT_MESSAGE_SIZE];
    snprintf(strMessage, sizeof(strMessage), "Preset %s", pPreset->name);
    calls.say(strMessage);
}

void CPresetCommands::Save(HWND hWnd)
{
    char strError[PRESET_ERROR_SIZE] = "";
    // Read before the dialog opens, so that the suggestion and the dialog's checks for taken names
    // go by the file as it is now. A file that fails to load ends the command here, before a name
    // is asked for.
    if (FAILED(presets.Load(NULL, strError, sizeof(strError))))
    {
        calls.refuse(SAVE_FAULT_PREFIX, strError);
        return;
    }
    FillPresetsMenu(FindPresetsMenu(GetMenu(hWnd)), presets);

    // The user's preset last chosen, to replace it; otherwise the look's
    // name with the first number that no preset has.
    char strSuggestion[PRESET_NAME_SIZE] = "";
    // Choose stores a built-in's name as well, and Delete leaves chosenName as it was, so FindUser
    // decides whether the name still belongs to a user's preset.
    if (chosenName[0] != '\0' && presets.FindUser(chosenName) >= 0)
    {
        snprintf(strSuggestion, sizeof(strSuggestion), "%s", chosenName);
    }
    else
    {
        char strLook[PRESET_NAME_SIZE];
        snprintf(strLook, sizeof(strLook), "%s", DrawnTextureLook(pChanges->Settings().textureLook).name);
        // toupper is defined only for unsigned char values and EOF, hence the inner cast.
        strLook[0] = static_cast<char>(toupper(static_cast<unsigned char>(strLook[0])));
        // A look named "stone" suggests "Stone 2", or "Stone 3" if that is taken. Should every
        // number be taken, "Stone 999" stays as the suggestion, and the dialog checks it like a
        // typed name.
        for (unsigned number = 2; number < 1000; ++number)
        {
            snprintf(strSuggestion, sizeof(strSuggestion), "%s %u", strLook, number);
            if (presets.FindUser(strSuggestion) < 0 && presets.FindBuiltIn(strSuggestion) < 0)
            {
                break;
            }
        }
    }

    char strName[PRESET_NAME_SIZE] = "";
    calls.suspendRendering(TRUE);
    const bool bChosen = ShowSavePresetDialog(hWnd, presets, strSuggestion, strName, sizeof(strName));
    // Resumed before the answer is looked at, so that the return on Cancel does not leave the
    // scene stopped.
    calls.suspendRendering(FALSE);
    if (!bChosen)
    {
        return;
    }
    // The dialog has already asked about replacing a preset and checked the room for a new one;
    // what can still fail here is reported by refuse, and chosenName keeps its old value.
    if (FAILED(presets.Save(strName, pChanges->Settings(), strError, sizeof(strError))))
    {
        calls.refuse(SAVE_FAULT_PREFIX, strError);
        return;
    }
    // Refilled at once because a command stands for a position in presets, which a save may have
    // changed.
    FillPresetsMenu(FindPresetsMenu(GetMenu(hWnd)), presets);
    snprintf(chosenName, sizeof(chosenName), "%s", strName);
    char strMessage[READOUT_MESSAGE_SIZE];
    snprintf(strMessage, sizeof(strMessage), "Preset %s saved", strName);
    calls.say(strMessage);
}

void CPresetCommands::Delete(HWND hWnd, DWORD dwCommand)
{
    // HandleMessage has checked the command's range, so the subtraction cannot wrap below zero.
    // The range can still reach past the list: with 3 user's presets, index 3 returns without a
    // question.
    const size_t index = dwCommand - IDM_DELETE_PRESET_FIRST;
    if (index >= presets.UserCount())
    {
        return;
    }
    char strName[PRESET_NAME_SIZE];
    // Copied out, because the final message needs the name after presets.Delete has removed the
    // entry.
    snprintf(strName, sizeof(strName), "%s", presets.User(index).name);
    char strQuestion[BOX_TEXT_SIZE];
    snprintf(strQuestion, sizeof(strQuestion), "Delete the preset %s?", strName);
    char strCaption[128] = "";
    GetWindowTextA(hWnd, strCaption, sizeof(strCaption));
    calls.suspendRendering(TRUE);
    // No is the default button, so a hasty Enter keeps the preset.
    const int nAnswer =
        platformSeams.messageBox(hWnd, strQuestion, strCaption, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    calls.suspendRendering(FALSE);
    if (nAnswer != IDYES)
    {
        return;
    }
    char strError[PRESET_ERROR_SIZE] = "";
    const HRESULT hr = presets.Delete(strName, strError, sizeof(strError));
    // Done before hr is checked, so that the menu matches presets whether or not the deletion
    // succeeded.
    FillPresetsMenu(FindPresetsMenu(GetMenu(hWnd)), presets);
    if (FAILED(hr))
    {
        calls.refuse(DELETE_FAULT_PREFIX, strError);
        return;
    }
    char strMessage[READOUT_MESSAGE_SIZE];
    snprintf(strMessage, sizeof(strMessage), "Preset %s deleted", strName);
    calls.say(strMessage);
}
