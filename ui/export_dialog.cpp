// The Export dialog. Nothing is kept until Export has a file name whose maps'
// names can all be made: a bad strength, a cancelled Save As or a name that
// is no PNG file leaves the user in the dialog with every choice as it was.
#include "ui/export_dialog.h"

#include <commdlg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "export/export_maps.h"
#include "files/file_names.h"
#include "framework/owned_dialogs.h"
#include "framework/platform_seams.h"
#include "picture/settings_text.h"
#include "picture/texture_looks.h"
#include "resources/resource.h"

const int EXPORT_MAP_CONTROLS[EXPORT_MAP_COUNT] = {IDC_EXPORT_COLOUR, IDC_EXPORT_HEIGHT, IDC_EXPORT_NORMAL};

namespace
{

const wchar_t SAVE_AS_FILTER[] = L"PNG images (*.png)\0*.png\0";
const wchar_t SAVE_AS_EXTENSION[] = L"png";
// No overwrite prompt of Save As's own: it would ask about the name typed,
// which with the colour map off is not written, and not about the others.
const DWORD SAVE_AS_FLAGS = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
// Far more than the longest strength anyone types ("0.000001", "1e2").
const int STRENGTH_TEXT_LIMIT = 24;
const size_t BOX_TEXT_SIZE = EXPORT_ERROR_SIZE + 64;

// The last export chosen in this run: its colour map's path is the name
// Save As gave, its settings are not used.
ExportRequest lastChoices;
bool bHaveLastChoices = false;

const ExportRequest& RememberedChoices()
{
    if (!bHaveLastChoices)
    {
        lastChoices = DefaultExportRequest();
        bHaveLastChoices = true;
    }
    return lastChoices;
}

} // namespace

namespace
{

struct ExportDialogState
{
    bool bFloatHeights;
    ExportRequest* pRequest;
};

// What only the normal map uses, greyed while it is off.
const int NORMAL_MAP_CONTROLS[] = {IDC_EXPORT_GREEN_UP, IDC_EXPORT_GREEN_DOWN, IDC_EXPORT_STRENGTH_LABEL,
                                   IDC_EXPORT_STRENGTH};
// Greyed with no map made from the heights.
const int HEIGHT_CONTROLS[] = {IDC_EXPORT_HEIGHT_GROUP, IDC_EXPORT_HEIGHT_LOOK, IDC_EXPORT_HEIGHT_NOISE};

DWORD CheckedMaps(HWND hDlg)
{
    DWORD dwMaps = 0;
    for (int i = 0; i < EXPORT_MAP_COUNT; i++)
    {
        if (IsDlgButtonChecked(hDlg, EXPORT_MAP_CONTROLS[i]) == BST_CHECKED)
        {
            dwMaps |= EXPORT_MAPS[i].flag;
        }
    }
    return dwMaps;
}

void UpdateEnabledControls(HWND hDlg)
{
    const DWORD dwMaps = CheckedMaps(hDlg);
    // With no map there is nothing to write, so Export waits for one.
    EnableWindow(GetDlgItem(hDlg, IDOK), dwMaps != 0);
    for (int controlId : NORMAL_MAP_CONTROLS)
    {
        EnableWindow(GetDlgItem(hDlg, controlId), (dwMaps & EXPORT_MAP_NORMAL) != 0);
    }
    for (int controlId : HEIGHT_CONTROLS)
    {
        EnableWindow(GetDlgItem(hDlg, controlId), ExportMapsNeedHeights(dwMaps));
    }
    // A disabled control that keeps the focus takes every key with it.
    HWND hFocus = GetFocus();
    if (hFocus != NULL && IsChild(hDlg, hFocus) && !IsWindowEnabled(hFocus))
    {
        SendMessageA(hDlg, WM_NEXTDLGCTL, 0, FALSE);
    }
}

void FillSizes(HWND hList, int selectedSize)
{
    const int fallbackSize = DefaultExportRequest().size;
    LRESULT lSelected = CB_ERR;
    for (int k = 0; k < EXPORT_SIZE_COUNT; ++k)
    {
        // Wide text: the multiplication sign is missing from many ANSI code
        // pages, while the menu's copy sizes, from the resources, show it in
        // every one.
        wchar_t strText[32];
        swprintf(strText, sizeof(strText) / sizeof(strText[0]), L"%d \u00D7 %d", EXPORT_SIZES[k],
                 EXPORT_SIZES[k]);
        const LRESULT lIndex = SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strText));
        if (lIndex == CB_ERR || lIndex == CB_ERRSPACE)
        {
            continue;
        }
        SendMessageW(hList, CB_SETITEMDATA, static_cast<WPARAM>(lIndex), EXPORT_SIZES[k]);
        if (EXPORT_SIZES[k] == selectedSize || (lSelected == CB_ERR && EXPORT_SIZES[k] == fallbackSize))
        {
            lSelected = lIndex;
        }
    }
    SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(lSelected), 0);
}

void FillControls(HWND hDlg, const ExportRequest& choices)
{
    FillSizes(GetDlgItem(hDlg, IDC_EXPORT_SIZE), choices.size);
    for (int i = 0; i < EXPORT_MAP_COUNT; i++)
    {
        CheckDlgButton(hDlg, EXPORT_MAP_CONTROLS[i],
                       (choices.maps & EXPORT_MAPS[i].flag) ? BST_CHECKED : BST_UNCHECKED);
    }
    CheckRadioButton(hDlg, IDC_EXPORT_GREEN_UP, IDC_EXPORT_GREEN_DOWN,
                     choices.normalGreen == NORMAL_MAP_GREEN_DOWN ? IDC_EXPORT_GREEN_DOWN
                                                                  : IDC_EXPORT_GREEN_UP);
    char strStrength[FLOAT_TEXT_SIZE];
    FormatShortestFloat(choices.normalStrength, strStrength, sizeof(strStrength));
    SendDlgItemMessageA(hDlg, IDC_EXPORT_STRENGTH, EM_LIMITTEXT, STRENGTH_TEXT_LIMIT, 0);
    SetDlgItemTextA(hDlg, IDC_EXPORT_STRENGTH, strStrength);
    CheckRadioButton(hDlg, IDC_EXPORT_DETAIL_TEXEL, IDC_EXPORT_DETAIL_SCREEN,
                     choices.detail == EXPORT_DETAIL_SCREEN ? IDC_EXPORT_DETAIL_SCREEN
                                                            : IDC_EXPORT_DETAIL_TEXEL);
    CheckRadioButton(hDlg, IDC_EXPORT_HEIGHT_LOOK, IDC_EXPORT_HEIGHT_NOISE,
                     choices.height == EXPORT_HEIGHT_NOISE ? IDC_EXPORT_HEIGHT_NOISE
                                                           : IDC_EXPORT_HEIGHT_LOOK);
    UpdateEnabledControls(hDlg);
}

// Without the note the dialog ends as far below the Detail group as it
// ended below the note, the Height map group moved up by as much, and stays
// centred where it was.
void HideHeightNote(HWND hDlg)
{
    HWND hNote = GetDlgItem(hDlg, IDC_EXPORT_HEIGHT_NOTE);
    RECT noteRect, groupRect, dialogRect;
    if (!GetWindowRect(hNote, &noteRect) ||
        !GetWindowRect(GetDlgItem(hDlg, IDC_EXPORT_DETAIL_GROUP), &groupRect) ||
        !GetWindowRect(hDlg, &dialogRect))
    {
        return;
    }
    ShowWindow(hNote, SW_HIDE);
    const int nShrink = noteRect.bottom - groupRect.bottom;
    if (nShrink <= 0)
    {
        return;
    }
    for (int controlId : HEIGHT_CONTROLS)
    {
        HWND hControl = GetDlgItem(hDlg, controlId);
        RECT controlRect;
        if (GetWindowRect(hControl, &controlRect))
        {
            MapWindowPoints(NULL, hDlg, reinterpret_cast<POINT*>(&controlRect), 2);
            SetWindowPos(hControl, NULL, controlRect.left, controlRect.top - nShrink, 0, 0,
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
        }
    }
    SetWindowPos(hDlg, NULL, dialogRect.left, dialogRect.top + nShrink / 2,
                 dialogRect.right - dialogRect.left, dialogRect.bottom - dialogRect.top - nShrink,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowWarning(HWND hDlg, const char* strText)
{
    ShowBoxOverDialog(hDlg, strText, MB_OK | MB_ICONWARNING);
}

// Every file the export would replace, named in one question; true when
// there is none or the user says yes.
bool MayReplaceFiles(HWND hDlg, const ExportRequest& request)
{
    char strNames[EXPORT_MAP_COUNT * FILE_PATH_SIZE] = "";
    int nExisting = 0;
    for (int i = 0; i < EXPORT_MAP_COUNT; i++)
    {
        const char* strPath = request.paths[i];
        if ((request.maps & EXPORT_MAPS[i].flag) && GetFileAttributesUtf8(strPath) != INVALID_FILE_ATTRIBUTES)
        {
            const size_t used = strlen(strNames);
            snprintf(strNames + used, sizeof(strNames) - used, "%s%s", used ? ", " : "", FileNameOf(strPath));
            ++nExisting;
        }
    }
    if (nExisting == 0)
    {
        return true;
    }
    char strText[BOX_TEXT_SIZE + EXPORT_MAP_COUNT * FILE_PATH_SIZE];
    snprintf(strText, sizeof(strText), "%s already %s.\nDo you want to replace %s?", strNames,
             nExisting == 1 ? "exists" : "exist", nExisting == 1 ? "it" : "them");
    return ShowBoxOverDialog(hDlg, strText, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

int SelectedSize(HWND hDlg)
{
    const LRESULT lIndex = SendDlgItemMessageA(hDlg, IDC_EXPORT_SIZE, CB_GETCURSEL, 0, 0);
    if (lIndex == CB_ERR)
    {
        return RememberedChoices().size;
    }
    return static_cast<int>(
        SendDlgItemMessageA(hDlg, IDC_EXPORT_SIZE, CB_GETITEMDATA, static_cast<WPARAM>(lIndex), 0));
}

// The strength as typed, blanks around it allowed; false unless it is a
// plain decimal number above 0 and at most MAX_NORMAL_STRENGTH.
bool ReadStrength(HWND hDlg, float* pStrength)
{
    char strText[STRENGTH_TEXT_LIMIT + 1] = "";
    GetDlgItemTextA(hDlg, IDC_EXPORT_STRENGTH, strText, sizeof(strText));
    char* pStart = strText;
    while (IsSpaceOrTab(*pStart))
    {
        ++pStart;
    }
    char* pEnd = pStart + strlen(pStart);
    while (pEnd > pStart && IsSpaceOrTab(pEnd[-1]))
    {
        *--pEnd = '\0';
    }
    // The box names no reason, so the reader's words go nowhere.
    char strUnused[SETTINGS_ERROR_SIZE];
    float fStrength = 0.0f;
    if (!ReadSingleNumber("strength", pStart, &fStrength, strUnused, sizeof(strUnused)))
    {
        return false;
    }
    if (!(fStrength > 0.0f && fStrength <= MAX_NORMAL_STRENGTH))
    {
        return false;
    }
    *pStrength = fStrength;
    return true;
}

void RefuseStrength(HWND hDlg)
{
    char strLimit[FLOAT_TEXT_SIZE];
    FormatShortestFloat(MAX_NORMAL_STRENGTH, strLimit, sizeof(strLimit));
    char strText[BOX_TEXT_SIZE];
    snprintf(strText, sizeof(strText), "The strength must be a number above 0 and at most %s.", strLimit);
    ShowWarning(hDlg, strText);
    // After the box, so that the dialog's own return of the focus does not
    // take it away again. The dialog selects the whole text as it moves the
    // focus into the box, so one key replaces it.
    SendMessageA(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hDlg, IDC_EXPORT_STRENGTH)), TRUE);
}

// Save As, starting on the last name chosen in this run or, the first time,
// on the look's name in the folder Save As itself picks. strFile is UTF-8
// both ways.
bool ChooseFile(HWND hDlg, const ExportRequest& picture, char* strFile, size_t fileSize)
{
    const ExportRequest& choices = RememberedChoices();
    const char* strLastFile = choices.paths[EXPORT_MAP_SLOT_COLOUR];
    if (strLastFile[0] != '\0')
    {
        snprintf(strFile, fileSize, "%s", strLastFile);
    }
    else
    {
        snprintf(strFile, fileSize, "%s.png", DrawnTextureLook(picture.settings.textureLook).name);
    }
    wchar_t strWide[MAX_PATH] = L"";
    Utf8ToWide(strFile, strWide, MAX_PATH);
    OPENFILENAMEW openFileName;
    ZeroMemory(&openFileName, sizeof(openFileName));
    openFileName.lStructSize = sizeof(openFileName);
    openFileName.hwndOwner = hDlg;
    openFileName.lpstrFilter = SAVE_AS_FILTER;
    openFileName.nFilterIndex = 1;
    openFileName.lpstrFile = strWide;
    openFileName.nMaxFile = MAX_PATH;
    openFileName.lpstrDefExt = SAVE_AS_EXTENSION;
    openFileName.Flags = SAVE_AS_FLAGS;
    return platformSeams.getSaveFileName(&openFileName) != FALSE && WideToUtf8(strWide, strFile, fileSize);
}

void Export(HWND hDlg, const ExportDialogState& state)
{
    ExportRequest request = *state.pRequest;
    request.maps = CheckedMaps(hDlg);
    // Enter reaches here even while the button is greyed.
    if (request.maps == 0)
    {
        return;
    }
    request.size = SelectedSize(hDlg);
    request.normalGreen = IsDlgButtonChecked(hDlg, IDC_EXPORT_GREEN_DOWN) == BST_CHECKED
                              ? NORMAL_MAP_GREEN_DOWN
                              : NORMAL_MAP_GREEN_UP;
    request.detail = IsDlgButtonChecked(hDlg, IDC_EXPORT_DETAIL_SCREEN) == BST_CHECKED ? EXPORT_DETAIL_SCREEN
                                                                                       : EXPORT_DETAIL_TEXEL;
    request.height = IsDlgButtonChecked(hDlg, IDC_EXPORT_HEIGHT_NOISE) == BST_CHECKED ? EXPORT_HEIGHT_NOISE
                                                                                      : EXPORT_HEIGHT_LOOK;
    // A strength left in the greyed box is not read: the last good one stays.
    request.normalStrength = RememberedChoices().normalStrength;
    if ((request.maps & EXPORT_MAP_NORMAL) && !ReadStrength(hDlg, &request.normalStrength))
    {
        RefuseStrength(hDlg);
        return;
    }

    char strFile[FILE_PATH_SIZE] = "";
    if (!ChooseFile(hDlg, request, strFile, sizeof(strFile)))
    {
        return;
    }
    char strError[EXPORT_ERROR_SIZE] = "";
    if (!MakeExportMapPaths(strFile, &request, strError, sizeof(strError)))
    {
        char strText[BOX_TEXT_SIZE];
        snprintf(strText, sizeof(strText), "Cannot export to this name: %s.", strError);
        ShowWarning(hDlg, strText);
        return;
    }
    if (!MayReplaceFiles(hDlg, request))
    {
        return;
    }
    lastChoices = request;
    *state.pRequest = request;
    EndDialog(hDlg, IDOK);
}

INT_PTR CALLBACK ExportDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITDIALOG)
    {
        SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
        const ExportDialogState* pState = reinterpret_cast<const ExportDialogState*>(lParam);
        FillControls(hDlg, RememberedChoices());
        if (pState->bFloatHeights)
        {
            HideHeightNote(hDlg);
        }
        // Shown here rather than by the dialog's loop, as the device dialog
        // is: that one ShowWindow was seen to hang under Wine after another
        // program minimised and restored the window.
        ShowDialogWithItsOwner(hDlg);
        return TRUE;
    }
    const ExportDialogState* pState =
        reinterpret_cast<const ExportDialogState*>(GetWindowLongPtrA(hDlg, DWLP_USER));
    if (uMsg != WM_COMMAND || pState == NULL)
    {
        return FALSE;
    }
    switch (LOWORD(wParam))
    {
    case IDOK:
        Export(hDlg, *pState);
        return TRUE;
    case IDCANCEL:
        EndDialog(hDlg, IDCANCEL);
        return TRUE;
    }
    for (int controlId : EXPORT_MAP_CONTROLS)
    {
        if (LOWORD(wParam) == controlId)
        {
            if (HIWORD(wParam) == BN_CLICKED)
            {
                UpdateEnabledControls(hDlg);
            }
            return TRUE;
        }
    }
    return FALSE;
}

} // namespace

bool ShowExportDialog(HWND hOwner, bool bFloatHeights, ExportRequest* pRequest)
{
    ExportDialogState state = {bFloatHeights, pRequest};
    return DialogBoxParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_EXPORT), hOwner, ExportDialogProc,
                           reinterpret_cast<LPARAM>(&state)) == IDOK;
}

const ExportRequest& ExportChoices()
{
    return RememberedChoices();
}

bool TakeExportChoicesOfLine(const char* pText, size_t length)
{
    ExportRequest choices = RememberedChoices();
    if (!ReadExportFieldsOfLine(pText, length, &choices))
    {
        return false;
    }
    lastChoices = choices;
    return true;
}

void ForgetExportChoices()
{
    bHaveLastChoices = false;
}
