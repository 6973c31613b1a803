// Keeps the main window's modal dialog in view. The dialog disables the
// window it belongs to, so a dialog left hidden while that window shows
// leaves a window that takes no click and no key and cannot be closed.
// Under Wine that was seen after another program minimised and restored the
// window right before the dialog opened.
#pragma once

#include <windows.h>

// Shows the dialog if it is hidden while its owner is visible and not
// minimised; does nothing otherwise.
void ShowDialogWithItsOwner(HWND hDialog);

// The same for every dialog of this thread that hOwner owns.
void ShowDialogsOwnedBy(HWND hOwner);

// A message box over the dialog, with the caption of the window it belongs
// to (the dialog's own when it has no owner or the owner no caption); the
// box's result.
int ShowBoxOverDialog(HWND hDlg, const char* strText, UINT uType);
