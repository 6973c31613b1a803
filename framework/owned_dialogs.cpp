/*
 * Shows hidden owned dialogs, singly or by walking the calling thread's windows, where both ways
 * end in the same checks, and puts up message boxes through the replaceable seam.
 */
#include "framework/owned_dialogs.h"

#include "framework/platform_seams.h"

namespace
{

// The class of dialogs and message boxes.
const char DIALOG_CLASS[] = "#32770";

BOOL IsDialog(HWND hWnd)
{
    // One character more than the name needs: a longer class such as #327701 is cut to seven
    // characters and still compares unequal.
    char strClass[sizeof(DIALOG_CLASS) + 1] = "";
    GetClassNameA(hWnd, strClass, sizeof(strClass));
    return lstrcmpA(strClass, DIALOG_CLASS) == 0;
}

BOOL CALLBACK ShowIfOwnedBy(HWND hWnd, LPARAM lParam)
{
    if (GetWindow(hWnd, GW_OWNER) == reinterpret_cast<HWND>(lParam))
    {
        ShowDialogWithItsOwner(hWnd);
    }
    return TRUE;
}

} // namespace

void ShowDialogWithItsOwner(HWND hDialog)
{
    HWND hOwner = GetWindow(hDialog, GW_OWNER);
    if (hOwner == NULL || !IsDialog(hDialog) || IsWindowVisible(hDialog))
    {
        return;
    }
    // A minimised window still counts as visible, so IsIconic is asked too.
    if (IsWindowVisible(hOwner) && !IsIconic(hOwner))
    {
        ShowWindow(hDialog, SW_SHOWNORMAL);
    }
}

void ShowDialogsOwnedBy(HWND hOwner)
{
    EnumThreadWindows(GetCurrentThreadId(), ShowIfOwnedBy, reinterpret_cast<LPARAM>(hOwner));
}

int ShowBoxOverDialog(HWND hDlg, const char* strText, UINT uType)
{
    char strCaption[128] = "";
    HWND hOwner = GetWindow(hDlg, GW_OWNER);
    if (hOwner == NULL || GetWindowTextA(hOwner, strCaption, sizeof(strCaption)) == 0)
    {
        GetWindowTextA(hDlg, strCaption, sizeof(strCaption));
    }
    return platformSeams.messageBox(hDlg, strText, strCaption, uType);
}
