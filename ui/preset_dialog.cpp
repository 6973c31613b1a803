// The Save preset dialog. Every refusal leaves the user in the field with
// its text selected, so one key replaces it.
#include "ui/preset_dialog.h"

#include <stdio.h>

#include "framework/owned_dialogs.h"
#include "resources/resource.h"

namespace
{

// Room to type (or paste) more than a name may have, so that a name too long
// is refused with the rule rather than cut into another one.
const int NAME_TEXT_LIMIT = 2 * static_cast<int>(PRESET_NAME_MAX);
const size_t BOX_TEXT_SIZE = 192;
const char NAME_RULE_TEXT[] = "A preset's name has 1 to 40 characters, without ':' or control characters, "
                              "and does not start with '#', which marks a note in the presets file.";

struct PresetDialogState
{
    const CPresets* pPresets;
    const char* strSuggestion;
    char* strName;
    size_t nameSize;
};

void BackToTheName(HWND hDlg)
{
    // After the box, so that the dialog's own return of the focus does not
    // take it away again; moving the focus into the field selects its text.
    SendMessageA(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hDlg, IDC_PRESET_NAME)), TRUE);
}

void RefuseName(HWND hDlg, const char* strText)
{
    ShowBoxOverDialog(hDlg, strText, MB_OK | MB_ICONWARNING);
    BackToTheName(hDlg);
}

void Save(HWND hDlg, const PresetDialogState& state)
{
    char strTyped[NAME_TEXT_LIMIT + 2] = "";
    GetDlgItemTextA(hDlg, IDC_PRESET_NAME, strTyped, sizeof(strTyped));
    if (PresetNameFault(strTyped) != NULL)
    {
        RefuseName(hDlg, NAME_RULE_TEXT);
        return;
    }
    char strName[PRESET_NAME_SIZE];
    TrimPresetName(strTyped, strName, sizeof(strName));
    const CPresets& presets = *state.pPresets;
    char strText[BOX_TEXT_SIZE];
    const int builtIn = presets.FindBuiltIn(strName);
    if (builtIn >= 0)
    {
        snprintf(strText, sizeof(strText),
                 "%s is a built-in preset, which cannot be replaced; choose another name.",
                 presets.BuiltIn(static_cast<size_t>(builtIn)).name);
        RefuseName(hDlg, strText);
        return;
    }
    const int existing = presets.FindUser(strName);
    if (existing >= 0)
    {
        snprintf(strText, sizeof(strText), "Replace the preset %s?",
                 presets.User(static_cast<size_t>(existing)).name);
        if (ShowBoxOverDialog(hDlg, strText, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        {
            BackToTheName(hDlg);
            return;
        }
    }
    else if (presets.UserCount() >= presets.UserLimit())
    {
        snprintf(strText, sizeof(strText), "The menu holds no more than %u presets; delete one first.",
                 static_cast<unsigned>(presets.UserLimit()));
        RefuseName(hDlg, strText);
        return;
    }
    snprintf(state.strName, state.nameSize, "%s", strName);
    EndDialog(hDlg, IDOK);
}

INT_PTR CALLBACK SavePresetDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITDIALOG)
    {
        SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
        const PresetDialogState* pState = reinterpret_cast<const PresetDialogState*>(lParam);
        SendDlgItemMessageA(hDlg, IDC_PRESET_NAME, EM_LIMITTEXT, NAME_TEXT_LIMIT, 0);
        SetDlgItemTextA(hDlg, IDC_PRESET_NAME, pState->strSuggestion ? pState->strSuggestion : "");
        ShowDialogWithItsOwner(hDlg);
        // The suggestion selected, so that typing replaces it.
        BackToTheName(hDlg);
        return FALSE;
    }
    const PresetDialogState* pState =
        reinterpret_cast<const PresetDialogState*>(GetWindowLongPtrA(hDlg, DWLP_USER));
    if (uMsg != WM_COMMAND || pState == NULL)
    {
        return FALSE;
    }
    switch (LOWORD(wParam))
    {
    case IDOK:
        Save(hDlg, *pState);
        return TRUE;
    case IDCANCEL:
        EndDialog(hDlg, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

} // namespace

bool ShowSavePresetDialog(HWND hOwner, const CPresets& presets, const char* strSuggestion, char* strName,
                          size_t nameSize)
{
    PresetDialogState state = {&presets, strSuggestion, strName, nameSize};
    return DialogBoxParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_SAVE_PRESET), hOwner,
                           SavePresetDialogProc, reinterpret_cast<LPARAM>(&state)) == IDOK;
}
