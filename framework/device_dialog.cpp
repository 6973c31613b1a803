// The "Select Device" dialog: the user picks an adapter, a device type, a
// full-screen mode or the desktop window, and a multisample type; OK with a
// changed choice writes it into the adapter table and rebuilds the device.
#include <windows.h>

#include <stdio.h>

#include "framework/d3d_application.h"
#include "framework/owned_dialogs.h"

namespace
{

// Multisample types are offered from 0 to 16, without the non-maskable one.
const int MAX_MULTI_SAMPLE_TYPE = 16;

// One dialog can be open at a time: the application whose table it edits, the
// settings found when it opened and the settings as the user has made them.
CD3DApplication* pDialogApp = NULL;
DeviceSelection initialSelection;
DeviceSelection workingSelection;

BOOL SameSelection(const DeviceSelection& first, const DeviceSelection& second)
{
    return first.adapterIndex == second.adapterIndex && first.deviceIndex == second.deviceIndex &&
           first.modeIndex == second.modeIndex && first.windowed == second.windowed &&
           first.multiSampleType == second.multiSampleType;
}

DWORD ModeBitDepth(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8:
    case D3DFMT_R8G8B8:
        return 32;
    default:
        return 16;
    }
}

// Adds one entry whose item data is its index in the table, and selects it
// when it is the working one.
void AddListEntry(HWND hList, const char* strText, LPARAM itemData, BOOL bSelect)
{
    LRESULT lIndex = SendMessageA(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strText));
    if (lIndex == CB_ERR || lIndex == CB_ERRSPACE)
    {
        return;
    }
    SendMessageA(hList, CB_SETITEMDATA, static_cast<WPARAM>(lIndex), itemData);
    if (bSelect)
    {
        SendMessageA(hList, CB_SETCURSEL, static_cast<WPARAM>(lIndex), 0);
    }
}

// The position of the list's selected entry, or -1 when none is selected.
LRESULT SelectedPosition(HWND hDlg, int listId)
{
    return SendDlgItemMessageA(hDlg, listId, CB_GETCURSEL, 0, 0);
}

// Keeps the working indices inside the table, whatever reached the dialog.
void ClampSelection(const CD3DApplication& app, DeviceSelection& selection)
{
    if (selection.adapterIndex >= app.adapterCount)
    {
        selection.adapterIndex = 0;
    }
    const AdapterEntry& adapter = app.adapters[selection.adapterIndex];
    if (selection.deviceIndex >= adapter.deviceCount)
    {
        selection.deviceIndex = 0;
    }
    const DeviceEntry& deviceEntry = adapter.deviceList[selection.deviceIndex];
    if (selection.modeIndex >= deviceEntry.modeCount)
    {
        selection.modeIndex = 0;
    }
}

void FillControls(HWND hDlg, CD3DApplication& app)
{
    HWND hAdapterList = GetDlgItem(hDlg, IDC_ADAPTER_COMBO);
    HWND hDeviceList = GetDlgItem(hDlg, IDC_DEVICE_COMBO);
    HWND hModeList = GetDlgItem(hDlg, IDC_FULLSCREENMODES_COMBO);
    HWND hMultiSampleList = GetDlgItem(hDlg, IDC_MULTISAMPLE_COMBO);

    SendMessageA(hAdapterList, CB_RESETCONTENT, 0, 0);
    SendMessageA(hDeviceList, CB_RESETCONTENT, 0, 0);
    SendMessageA(hModeList, CB_RESETCONTENT, 0, 0);
    SendMessageA(hMultiSampleList, CB_RESETCONTENT, 0, 0);

    if (app.adapterCount == 0)
    {
        return;
    }
    ClampSelection(app, workingSelection);
    const AdapterEntry& adapter = app.adapters[workingSelection.adapterIndex];
    const DeviceEntry& deviceEntry = adapter.deviceList[workingSelection.deviceIndex];

    for (DWORD iAdapter = 0; iAdapter < app.adapterCount; iAdapter++)
    {
        // The platform's text is copied with a bound, so an unterminated
        // description cannot run past its array.
        char strDescription[MAX_DEVICE_IDENTIFIER_STRING];
        snprintf(strDescription, sizeof(strDescription), "%.*s", static_cast<int>(sizeof(strDescription) - 1),
                 app.adapters[iAdapter].identifier.Description);
        AddListEntry(hAdapterList, strDescription, iAdapter, iAdapter == workingSelection.adapterIndex);
    }

    for (DWORD iDevice = 0; iDevice < adapter.deviceCount; iDevice++)
    {
        const char* strTypeName = adapter.deviceList[iDevice].typeName;
        AddListEntry(hDeviceList, strTypeName ? strTypeName : "", iDevice,
                     iDevice == workingSelection.deviceIndex);
    }

    for (DWORD iMode = 0; iMode < deviceEntry.modeCount; iMode++)
    {
        const ModeEntry& mode = deviceEntry.modeList[iMode];
        char strMode[80];
        snprintf(strMode, sizeof(strMode), "%ld x %ld x %ld", static_cast<long>(mode.width),
                 static_cast<long>(mode.height), static_cast<long>(ModeBitDepth(mode.format)));
        AddListEntry(hModeList, strMode, iMode, iMode == workingSelection.modeIndex);
    }

    // Types are added in rising order, so the selection ends on the working
    // type where the platform supports it and on "none" otherwise.
    D3DFORMAT surfaceFormat = workingSelection.windowed
                                  ? adapter.desktopMode.Format
                                  : deviceEntry.modeList[workingSelection.modeIndex].format;
    for (int iType = 0; iType <= MAX_MULTI_SAMPLE_TYPE; iType++)
    {
        if (iType == D3DMULTISAMPLE_NONMASKABLE)
        {
            continue;
        }
        D3DMULTISAMPLE_TYPE multiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(iType);
        if (app.direct3D == NULL || FAILED(app.direct3D->CheckDeviceMultiSampleType(
                                        adapter.ordinal, deviceEntry.deviceType, surfaceFormat,
                                        workingSelection.windowed, multiSampleType, NULL)))
        {
            continue;
        }
        char strDesc[50];
        if (iType == 0)
        {
            snprintf(strDesc, sizeof(strDesc), "none");
        }
        else
        {
            snprintf(strDesc, sizeof(strDesc), "%d samples", iType);
        }
        AddListEntry(hMultiSampleList, strDesc, iType,
                     multiSampleType == workingSelection.multiSampleType || iType == 0);
    }

    // With nothing supported (or nothing selected) the list has no item data
    // to give; the back buffer then simply has no multisampling.
    LRESULT lSelected = SendMessageA(hMultiSampleList, CB_GETCURSEL, 0, 0);
    if (lSelected == CB_ERR)
    {
        workingSelection.multiSampleType = D3DMULTISAMPLE_NONE;
    }
    else
    {
        workingSelection.multiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(
            SendMessageA(hMultiSampleList, CB_GETITEMDATA, static_cast<WPARAM>(lSelected), 0));
    }

    LRESULT lMultiSampleCount = SendMessageA(hMultiSampleList, CB_GETCOUNT, 0, 0);
    EnableWindow(hMultiSampleList, lMultiSampleCount != CB_ERR && lMultiSampleCount > 1);

    EnableWindow(GetDlgItem(hDlg, IDC_WINDOW), deviceEntry.windowCapable);

    if (workingSelection.windowed)
    {
        CheckDlgButton(hDlg, IDC_WINDOW, BST_CHECKED);
        CheckDlgButton(hDlg, IDC_FULLSCREEN, BST_UNCHECKED);
        EnableWindow(hModeList, FALSE);
    }
    else
    {
        CheckDlgButton(hDlg, IDC_WINDOW, BST_UNCHECKED);
        CheckDlgButton(hDlg, IDC_FULLSCREEN, BST_CHECKED);
        EnableWindow(hModeList, TRUE);
    }
}

// Applies a confirmed selection in one of the lists to the working choice.
void ApplyListSelection(HWND hDlg, const CD3DApplication& app, int listId)
{
    LRESULT lPosition = SelectedPosition(hDlg, listId);
    if (lPosition == CB_ERR || lPosition < 0)
    {
        return;
    }
    DWORD dwPosition = static_cast<DWORD>(lPosition);
    switch (listId)
    {
    case IDC_ADAPTER_COMBO: {
        if (dwPosition >= app.adapterCount)
        {
            return;
        }
        // Another adapter brings its own current device and that device's
        // current mode and windowed flag with it.
        const AdapterEntry& adapter = app.adapters[dwPosition];
        const DeviceEntry& deviceEntry = adapter.deviceList[adapter.currentDevice];
        workingSelection.adapterIndex = dwPosition;
        workingSelection.deviceIndex = adapter.currentDevice;
        workingSelection.modeIndex = deviceEntry.currentMode;
        workingSelection.windowed = deviceEntry.windowed;
        break;
    }
    case IDC_DEVICE_COMBO: {
        const AdapterEntry& adapter = app.adapters[workingSelection.adapterIndex];
        if (dwPosition >= adapter.deviceCount)
        {
            return;
        }
        const DeviceEntry& deviceEntry = adapter.deviceList[dwPosition];
        workingSelection.deviceIndex = dwPosition;
        workingSelection.modeIndex = deviceEntry.currentMode;
        workingSelection.windowed = deviceEntry.windowed;
        break;
    }
    case IDC_FULLSCREENMODES_COMBO: {
        const DeviceEntry& deviceEntry =
            app.adapters[workingSelection.adapterIndex].deviceList[workingSelection.deviceIndex];
        if (dwPosition < deviceEntry.modeCount)
        {
            workingSelection.modeIndex = dwPosition;
        }
        break;
    }
    case IDC_MULTISAMPLE_COMBO:
        workingSelection.multiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(SendDlgItemMessageA(
            hDlg, IDC_MULTISAMPLE_COMBO, CB_GETITEMDATA, static_cast<WPARAM>(lPosition), 0));
        break;
    }
}

void StoreSelection(CD3DApplication& app, const DeviceSelection& selection)
{
    app.currentAdapter = selection.adapterIndex;
    AdapterEntry& adapter = app.adapters[selection.adapterIndex];
    adapter.currentDevice = selection.deviceIndex;
    DeviceEntry& deviceEntry = adapter.deviceList[selection.deviceIndex];
    deviceEntry.currentMode = selection.modeIndex;
    deviceEntry.windowed = selection.windowed;
    deviceEntry.multiSampleType = selection.multiSampleType;
}

} // namespace

HRESULT CD3DApplication::ChangeDevice()
{
    CDeviceWorkScope deviceWork(*this);

    // The dialog is shown on the desktop, never over a full-screen device.
    if (!windowed && FAILED(ToggleWindowMode()))
    {
        // A failed fall-back to windowed rendering has already reported its
        // failure and closed the window; then this report shows nothing.
        ShowErrorMessage(FW_E_RESET_FAILED, ErrorQuit);
        return E_FAIL;
    }

    INT_PTR nResult = DialogBoxParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_SELECT_DEVICE), mainWindow,
                                      DeviceDialogProc, reinterpret_cast<LPARAM>(this));
    if (nResult != IDOK)
    {
        return S_OK;
    }

    windowed = CurrentDeviceEntry().windowed;

    // Once OK was pressed with a changed choice there is no way back to the
    // old device: a failure here ends the run.
    const HRESULT hr = RecreateDevice();
    if (FAILED(hr))
    {
        return hr;
    }

    // A stopped scene still shows the new device's first picture.
    StepStoppedSceneOnce();
    return S_OK;
}

INT_PTR CALLBACK CD3DApplication::DeviceDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg)
    {
    case WM_INITDIALOG: {
        pDialogApp = reinterpret_cast<CD3DApplication*>(lParam);
        if (pDialogApp == NULL)
        {
            return TRUE;
        }
        const AdapterEntry& adapter = pDialogApp->CurrentAdapterEntry();
        const DeviceEntry& deviceEntry = pDialogApp->CurrentDeviceEntry();
        initialSelection.adapterIndex = pDialogApp->currentAdapter;
        initialSelection.deviceIndex = adapter.currentDevice;
        initialSelection.modeIndex = deviceEntry.currentMode;
        initialSelection.windowed = deviceEntry.windowed;
        initialSelection.multiSampleType = deviceEntry.multiSampleType;
        workingSelection = initialSelection;
        FillControls(hDlg, *pDialogApp);
        // Shown here, not by the dialog's loop when it first finds its queue
        // empty: under Wine, that one ShowWindow right after another program
        // minimised and restored the window was seen to hang inside the
        // platform's window placement, with the dialog hidden and the main
        // window disabled for good. A dialog opened with its owner iconic
        // shows when the owner is restored.
        ShowDialogWithItsOwner(hDlg);
        return TRUE;
    }

    case WM_COMMAND: {
        if (pDialogApp == NULL)
        {
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            {
                EndDialog(hDlg, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        }

        workingSelection.windowed =
            SendDlgItemMessageA(hDlg, IDC_WINDOW, BM_GETCHECK, 0, 0) == BST_CHECKED ? TRUE : FALSE;

        int commandId = LOWORD(wParam);
        if (commandId == IDOK)
        {
            // Nothing changed: nothing to rebuild.
            if (SameSelection(workingSelection, initialSelection))
            {
                EndDialog(hDlg, IDCANCEL);
            }
            else
            {
                StoreSelection(*pDialogApp, workingSelection);
                EndDialog(hDlg, IDOK);
            }
            return TRUE;
        }
        if (commandId == IDCANCEL)
        {
            EndDialog(hDlg, IDCANCEL);
            return TRUE;
        }

        if (HIWORD(wParam) == CBN_SELENDOK &&
            (commandId == IDC_ADAPTER_COMBO || commandId == IDC_DEVICE_COMBO ||
             commandId == IDC_FULLSCREENMODES_COMBO || commandId == IDC_MULTISAMPLE_COMBO))
        {
            ApplyListSelection(hDlg, *pDialogApp, commandId);
        }

        // Every other command refills the lists from the working choice, so a
        // selection that was not confirmed is replaced by the working one.
        FillControls(hDlg, *pDialogApp);
        return TRUE;
    }
    }
    return FALSE;
}
