// "Select Device" worked from outside as the user works it: opened with F2,
// a list entry chosen as a choice with the mouse makes it.
#pragma once

#include <windows.h>

#include "tests/support/e2e/e2e_harness.h"

namespace e2e
{

const int DEVICE_DIALOG_MULTI_SAMPLE_LIST = 1005;
const DWORD DEVICE_DIALOG_TIMEOUT_MS = 15000;

// F2, then the dialog once it is shown, or NULL.
inline HWND OpenDeviceDialog(const CProgramUnderTest& program)
{
    program.PostKey(VK_F2);
    return program.WaitForOwnWindow(DIALOG_CLASS, "Select Device", DEVICE_DIALOG_TIMEOUT_MS);
}

// The selection, then the notification that it was made.
inline void ChooseDialogEntry(HWND hDialog, int nList, int nEntry)
{
    HWND hList = GetDlgItem(hDialog, nList);
    SendWithTimeout(hList, CB_SETCURSEL, nEntry, 0);
    SendWithTimeout(hDialog, WM_COMMAND, MAKEWPARAM(nList, CBN_SELENDOK), reinterpret_cast<LPARAM>(hList));
}

} // namespace e2e
