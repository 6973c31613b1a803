// Drives the "Select Device" dialog the way a user would, from the test's own
// thread: a hook sees the dialog's WM_INITDIALOG inside the modal loop of
// DialogBoxParamA and runs the test's actions on the filled dialog; helpers
// pick list entries, click buttons and read the controls back.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "resources/resource.h"

class ScopedDialogDriver
{
public:
    // onDialog runs once for every dialog that opens while this object lives,
    // after its WM_INITDIALOG has been handled.
    explicit ScopedDialogDriver(std::function<void(HWND hDlg)> onDialog) : onDialog(std::move(onDialog))
    {
        current = this;
        hook = SetWindowsHookExA(WH_CALLWNDPROCRET, HookProc, NULL, GetCurrentThreadId());
    }
    ~ScopedDialogDriver()
    {
        if (hook)
        {
            UnhookWindowsHookEx(hook);
        }
        current = nullptr;
    }
    ScopedDialogDriver(const ScopedDialogDriver&) = delete;
    ScopedDialogDriver& operator=(const ScopedDialogDriver&) = delete;

    int dialogsSeen = 0;
    // What the dialog showed when it opened, read before the actions ran.
    std::string caption;

private:
    static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam)
    {
        const CWPRETSTRUCT* pMessage = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (code == HC_ACTION && current && pMessage->message == WM_INITDIALOG)
        {
            ScopedDialogDriver* pDriver = current;
            pDriver->dialogsSeen++;
            char strCaption[64] = "";
            GetWindowTextA(pMessage->hwnd, strCaption, sizeof(strCaption));
            pDriver->caption = strCaption;
            if (pDriver->onDialog)
            {
                pDriver->onDialog(pMessage->hwnd);
            }
        }
        return CallNextHookEx(NULL, code, wParam, lParam);
    }

    static inline ScopedDialogDriver* current = nullptr;
    std::function<void(HWND)> onDialog;
    HHOOK hook = NULL;
};

// A visible top-level window standing in for the main window as the owner
// of a dialog under test; its caption is what the dialog's boxes take.
inline HWND MakeDialogOwner(const char* strClass, const char* strTitle)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = strClass;
    RegisterClassA(&windowClass);
    return CreateWindowExA(0, strClass, strTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, NULL,
                           NULL, GetModuleHandleA(NULL), NULL);
}

// Picks the entry at position in a list and confirms it, as a click in the
// dropped-down list does.
inline void ChooseListEntry(HWND hDlg, int listId, int position)
{
    HWND hList = GetDlgItem(hDlg, listId);
    SendMessageA(hList, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
    SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(listId, CBN_SELENDOK), reinterpret_cast<LPARAM>(hList));
}

// Sends a notification of a control to the dialog.
inline void Notify(HWND hDlg, int controlId, WORD code)
{
    SendMessageA(hDlg, WM_COMMAND, MAKEWPARAM(controlId, code),
                 reinterpret_cast<LPARAM>(GetDlgItem(hDlg, controlId)));
}

// A click on one of the two radio buttons: it marks itself, clears the other
// and tells the dialog.
inline void ClickRadio(HWND hDlg, int radioId)
{
    CheckRadioButton(hDlg, IDC_WINDOW, IDC_FULLSCREEN, radioId);
    Notify(hDlg, radioId, BN_CLICKED);
}

inline void ClickButton(HWND hDlg, int buttonId)
{
    Notify(hDlg, buttonId, BN_CLICKED);
}

// A click as the mouse makes it: the button marks itself and tells the
// dialog.
inline void Click(HWND hDlg, int controlId)
{
    SendDlgItemMessageA(hDlg, controlId, BM_CLICK, 0, 0);
}

// A key as the dialog's loop hands it over: to the control with the focus.
inline void PressKey(HWND hDlg, UINT virtualKey)
{
    MSG msg = {};
    msg.hwnd = GetFocus();
    msg.message = WM_KEYDOWN;
    msg.wParam = virtualKey;
    msg.lParam = 1;
    IsDialogMessageA(hDlg, &msg);
}

// Alt and a letter: the control whose mnemonic it is.
inline void PressAltAnd(HWND hDlg, char letter)
{
    MSG msg = {};
    msg.hwnd = GetFocus();
    msg.message = WM_SYSCHAR;
    msg.wParam = static_cast<WPARAM>(letter);
    msg.lParam = 1 | (1 << 29); // the Alt key is down
    IsDialogMessageA(hDlg, &msg);
}

// The smallest change a user can confirm: the second multisample type, then
// OK, so the device is made again with everything else as it was.
inline void ChooseSecondMultisampleTypeAndConfirm(HWND hDlg)
{
    ChooseListEntry(hDlg, IDC_MULTISAMPLE_COMBO, 1);
    ClickButton(hDlg, IDOK);
}

inline std::vector<std::string> ListTexts(HWND hDlg, int listId)
{
    std::vector<std::string> texts;
    LRESULT lCount = SendDlgItemMessageA(hDlg, listId, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < lCount; i++)
    {
        char strText[256] = "";
        LRESULT lLength = SendDlgItemMessageA(hDlg, listId, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        if (lLength >= 0 && lLength < static_cast<LRESULT>(sizeof(strText)))
        {
            SendDlgItemMessageA(hDlg, listId, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                reinterpret_cast<LPARAM>(strText));
        }
        texts.push_back(strText);
    }
    return texts;
}

inline std::vector<LRESULT> ListItemData(HWND hDlg, int listId)
{
    std::vector<LRESULT> data;
    LRESULT lCount = SendDlgItemMessageA(hDlg, listId, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < lCount; i++)
    {
        data.push_back(SendDlgItemMessageA(hDlg, listId, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    }
    return data;
}

// The position of the selected entry; -1 (CB_ERR) when none is selected.
inline LRESULT SelectedEntry(HWND hDlg, int listId)
{
    return SendDlgItemMessageA(hDlg, listId, CB_GETCURSEL, 0, 0);
}

inline bool IsControlEnabled(HWND hDlg, int controlId)
{
    return IsWindowEnabled(GetDlgItem(hDlg, controlId)) != FALSE;
}

inline bool IsChecked(HWND hDlg, int controlId)
{
    return IsDlgButtonChecked(hDlg, controlId) == BST_CHECKED;
}
