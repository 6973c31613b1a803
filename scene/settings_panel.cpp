// Texture > Settings...: a modeless panel beside the main window with every
// number of the settings as a field and a slider, the octave switches and
// the view as check boxes. A change applies at once as one step for Undo
// (a slider's whole drag, or a held arrow key, is one); the regeneration it
// asks for is the next frame's, so a drag costs at most one a frame. The
// main window keeps its keys and frames meanwhile, and every change made
// there shows in the panel.
#include <windows.h>
// The common controls need the types of windows.h first.
#include <commctrl.h>

#include <stdio.h>
#include <string.h>

#include "resources/resource.h"
#include "scene/my_application.h"
#include "scene/panel_fields.h"
#include "scene/settings_clipboard.h"
#include "scene/texture_looks.h"

namespace
{

const int PANEL_FIELDS[NUMBER_COUNT] = {IDC_PANEL_SCALE, IDC_PANEL_LACUNARITY, IDC_PANEL_OFFSET_X,
                                        IDC_PANEL_OFFSET_Y, IDC_PANEL_OFFSET_Z};
const int PANEL_SLIDER_OFFSET = IDC_PANEL_SCALE_SLIDER - IDC_PANEL_SCALE;
// A field takes as much as a settings line can hold.
const int PANEL_FIELD_LIMIT = static_cast<int>(SETTINGS_TEXT_LIMIT);
const int PANEL_SLIDER_PAGE = 50;
// Between the main window and the panel beside it, in pixels.
const int PANEL_GAP = 4;

// A number's field or slider, or NUMBER_COUNT for another control.
SettingsNumber NumberOfControl(int control)
{
    for (int number = 0; number < NUMBER_COUNT; number++)
    {
        if (PANEL_FIELDS[number] == control || PANEL_FIELDS[number] + PANEL_SLIDER_OFFSET == control)
        {
            return static_cast<SettingsNumber>(number);
        }
    }
    return NUMBER_COUNT;
}

bool IsChecked(HWND hPanel, int control)
{
    return IsDlgButtonChecked(hPanel, control) == BST_CHECKED;
}

void SetChecked(HWND hPanel, int control, bool bChecked)
{
    CheckDlgButton(hPanel, control, bChecked ? BST_CHECKED : BST_UNCHECKED);
}

INT_PTR CALLBACK SettingsPanelProc(HWND hPanel, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITDIALOG)
    {
        SetWindowLongPtrA(hPanel, DWLP_USER, lParam);
    }
    CMyD3DApplication* pApp = reinterpret_cast<CMyD3DApplication*>(GetWindowLongPtrA(hPanel, DWLP_USER));
    if (pApp == NULL)
    {
        return FALSE;
    }
    return pApp->HandlePanelMessage(hPanel, uMsg, wParam, lParam);
}

} // namespace

void CMyD3DApplication::ShowSettingsPanel(HWND hWnd)
{
    // A window over an exclusive full-screen device would take the focus
    // from it and lose the device: the panel is a windowed program's.
    if (!windowed && FAILED(ToggleWindowMode()))
    {
        return;
    }
    if (settingsPanel.hPanel != NULL)
    {
        ShowWindow(settingsPanel.hPanel, SW_SHOW);
        SetActiveWindow(settingsPanel.hPanel);
        return;
    }
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    HWND hPanel = CreateDialogParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_SETTINGS), hWnd,
                                     SettingsPanelProc, reinterpret_cast<LPARAM>(this));
    if (hPanel == NULL)
    {
        settingsPasteCalls.messageBeep(MB_ICONWARNING);
        return;
    }
    PlaceSettingsPanel(hWnd);
    ShowWindow(hPanel, SW_SHOW);
}

void CMyD3DApplication::PlaceSettingsPanel(HWND hWnd)
{
    HWND hPanel = settingsPanel.hPanel;
    RECT panelRect;
    GetWindowRect(hPanel, &panelRect);
    const int width = panelRect.right - panelRect.left;
    const int height = panelRect.bottom - panelRect.top;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoA(MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;

    POINT at;
    if (settingsPanel.bPlaced)
    {
        at = settingsPanel.placedAt;
    }
    else
    {
        // Beside the window where the screen has room, so the picture
        // stays in view; else at the window's right edge, over it.
        RECT windowRect;
        GetWindowRect(hWnd, &windowRect);
        at.x = windowRect.right + PANEL_GAP;
        at.y = windowRect.top;
        if (at.x + width > work.right)
        {
            at.x = windowRect.right - width;
        }
    }
    // Always wholly on the screen, whatever the window or the last place.
    if (at.x + width > work.right)
    {
        at.x = work.right - width;
    }
    if (at.y + height > work.bottom)
    {
        at.y = work.bottom - height;
    }
    if (at.x < work.left)
    {
        at.x = work.left;
    }
    if (at.y < work.top)
    {
        at.y = work.top;
    }
    SetWindowPos(hPanel, NULL, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMyD3DApplication::CloseSettingsPanel()
{
    if (settingsPanel.hPanel != NULL)
    {
        DestroyWindow(settingsPanel.hPanel);
    }
}

INT_PTR CMyD3DApplication::HandlePanelMessage(HWND hPanel, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg)
    {
    case WM_INITDIALOG: {
        settingsPanel.hPanel = hPanel;
        settingsPanel.bShownValid = false;
        settingsPanel.slidingControl = 0;
        settingsPanel.faultControl = 0;
        modelessDialog = hPanel;
        HWND hLooks = GetDlgItem(hPanel, IDC_PANEL_LOOK);
        for (int nLook = 0; nLook < TEXTURE_LOOK_COUNT; nLook++)
        {
            // The menu's own word for the look.
            char strName[32];
            snprintf(strName, sizeof(strName), "%s", TEXTURE_LOOKS[nLook].name);
            strName[0] = static_cast<char>(strName[0] - 'a' + 'A');
            SendMessageA(hLooks, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strName));
        }
        for (int number = 0; number < NUMBER_COUNT; number++)
        {
            SendDlgItemMessageA(hPanel, PANEL_FIELDS[number], EM_LIMITTEXT, PANEL_FIELD_LIMIT, 0);
            HWND hSlider = GetDlgItem(hPanel, PANEL_FIELDS[number] + PANEL_SLIDER_OFFSET);
            SendMessageA(hSlider, TBM_SETRANGE, FALSE,
                         MAKELPARAM(0, PanelSliderLast(static_cast<SettingsNumber>(number))));
            SendMessageA(hSlider, TBM_SETPAGESIZE, 0, PANEL_SLIDER_PAGE);
        }
        UpdateSettingsPanel();
        return TRUE;
    }
    case WM_COMMAND:
        HandlePanelCommand(hPanel, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_HSCROLL:
        HandlePanelSlider(hPanel, GetDlgCtrlID(reinterpret_cast<HWND>(lParam)), LOWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hPanel);
        return TRUE;
    case WM_DESTROY: {
        RECT panelRect;
        GetWindowRect(hPanel, &panelRect);
        settingsPanel.bPlaced = true;
        settingsPanel.placedAt.x = panelRect.left;
        settingsPanel.placedAt.y = panelRect.top;
        settingsPanel.hPanel = NULL;
        if (modelessDialog == hPanel)
        {
            modelessDialog = NULL;
        }
        return TRUE;
    }
    }
    return FALSE;
}

void CMyD3DApplication::HandlePanelCommand(HWND hPanel, int control, WORD wCode)
{
    if (control == IDCANCEL)
    {
        // Esc or Close: the panel goes, a number typed but not applied
        // with it, as Cancel leaves any dialog.
        DestroyWindow(hPanel);
        return;
    }
    if (control == IDOK)
    {
        // Enter: every field applied, the first refused one given back
        // to the user with its text selected.
        for (int number = 0; number < NUMBER_COUNT; number++)
        {
            if (!ApplyPanelField(hPanel, static_cast<SettingsNumber>(number)))
            {
                HWND hField = GetDlgItem(hPanel, PANEL_FIELDS[number]);
                SendMessageA(hPanel, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hField), TRUE);
                SendMessageA(hField, EM_SETSEL, 0, -1);
                return;
            }
        }
        return;
    }
    const SettingsNumber number = NumberOfControl(control);
    if (number != NUMBER_COUNT)
    {
        if (wCode == EN_KILLFOCUS)
        {
            ApplyPanelField(hPanel, number);
        }
        return;
    }
    if (control == IDC_PANEL_LOOK)
    {
        if (wCode == CBN_SELCHANGE)
        {
            // As the Texture menu chooses a look: with the look's own scale.
            const LRESULT selected = SendDlgItemMessageA(hPanel, IDC_PANEL_LOOK, CB_GETCURSEL, 0, 0);
            if (selected >= 0 && selected < TEXTURE_LOOK_COUNT)
            {
                SceneSettings changed = settings;
                changed.textureLook = static_cast<int>(selected);
                changed.noiseScale = TEXTURE_LOOKS[selected].startScale;
                ApplyPanelSettings(changed, control, false);
            }
        }
        return;
    }
    if (wCode != BN_CLICKED)
    {
        return;
    }
    const bool bChecked = IsChecked(hPanel, control);
    SceneSettings changed = settings;
    if (control == IDC_PANEL_SEAMLESS)
    {
        changed.seamless = bChecked;
        ApplyPanelSettings(changed, control, false);
    }
    else if (control >= IDC_PANEL_OCTAVE_1 && control <= IDC_PANEL_OCTAVE_9)
    {
        changed.octaveEnabled[control - IDC_PANEL_OCTAVE_1] = bChecked;
        ApplyPanelSettings(changed, control, false);
    }
    else
    {
        // The view's switches are the keys' own, and like them no step for
        // Undo: they show the picture, they are not in its settings.
        switch (control)
        {
        case IDC_PANEL_RELIEF:
            ApplySceneKey(bChecked ? 'R' : 'F');
            break;
        case IDC_PANEL_WIREFRAME:
            ApplySceneKey(bChecked ? 'W' : 'S');
            break;
        case IDC_PANEL_BLENDING:
            ApplySceneKey(bChecked ? 'N' : 'M');
            break;
        case IDC_PANEL_VERTEX_PROGRAM:
            if (bChecked != (useVertexProgram != 0))
            {
                ApplySceneKey('V');
            }
            break;
        }
        // The boxes show what the keys did, even a key that could do
        // nothing (no device for the fill).
        settingsPanel.bShownValid = false;
        UpdateSettingsPanel();
    }
}

void CMyD3DApplication::HandlePanelSlider(HWND hPanel, int control, WORD wCode)
{
    const SettingsNumber number = NumberOfControl(control);
    if (number == NUMBER_COUNT)
    {
        return;
    }
    if (wCode == TB_ENDTRACK)
    {
        // Let go: the next move is a step of its own, and the slider shows
        // where the value is.
        settingsPanel.slidingControl = 0;
        settingsPanel.bShownValid = false;
        UpdateSettingsPanel();
        return;
    }
    const int position = static_cast<int>(SendDlgItemMessageA(hPanel, control, TBM_GETPOS, 0, 0));
    SceneSettings changed = settings;
    SetPanelNumberValue(&changed, number, PanelSliderValue(number, position));
    const bool bBurst = settingsPanel.slidingControl == control;
    settingsPanel.slidingControl = control;
    ApplyPanelSettings(changed, control, bBurst);
}

bool CMyD3DApplication::ApplyPanelField(HWND hPanel, SettingsNumber number)
{
    const int field = PANEL_FIELDS[number];
    char strText[PANEL_FIELD_LIMIT + 2] = "";
    GetDlgItemTextA(hPanel, field, strText, sizeof(strText));
    char strShown[FLOAT_TEXT_SIZE];
    FormatPanelNumber(PanelNumberValue(settings, number), strShown, sizeof(strShown));
    if (strcmp(strText, strShown) == 0 && settingsPanel.faultControl != field)
    {
        return true;
    }
    SceneSettings changed = settings;
    char strFault[SETTINGS_ERROR_SIZE] = "";
    if (!ReadPanelNumber(number, strText, &changed, strFault, sizeof(strFault)))
    {
        // Refused as the settings line refuses it, with its words; the
        // picture keeps its settings and the field the text to mend.
        settingsPanel.faultControl = field;
        SetDlgItemTextA(hPanel, IDC_PANEL_FAULT, strFault);
        settingsPasteCalls.messageBeep(MB_ICONWARNING);
        return false;
    }
    if (settingsPanel.faultControl == field)
    {
        settingsPanel.faultControl = 0;
        SetDlgItemTextA(hPanel, IDC_PANEL_FAULT, "");
    }
    ApplyPanelSettings(changed, field, false);
    // The number in its own form, whatever form it was typed in.
    FormatPanelNumber(PanelNumberValue(settings, number), strShown, sizeof(strShown));
    SetDlgItemTextA(hPanel, field, strShown);
    return true;
}

void CMyD3DApplication::ApplyPanelSettings(const SceneSettings& changed, DWORD dwKind, bool bRepeat)
{
    if (SameSceneSettings(changed, settings))
    {
        return;
    }
    // Another control's change ends a slider's step, even one the wheel
    // moved, which no let-go ends.
    if (static_cast<int>(dwKind) != settingsPanel.slidingControl)
    {
        settingsPanel.slidingControl = 0;
    }
    const SceneSettings before = settings;
    ApplySettings(mainWindow, changed);
    settingsHistory.Record(before, settings, dwKind, bRepeat);
    UpdateUndoMenu(mainWindow);
    // The panel's messages are its own, not the window's: the last session
    // hears of the change here.
    KeepLastSession(mainWindow, 0, 0, before);
    sceneReadout.SetMessage(NULL);
    UpdateSettingsPanel();
}

void CMyD3DApplication::UpdateSettingsPanel()
{
    HWND hPanel = settingsPanel.hPanel;
    if (hPanel == NULL)
    {
        return;
    }
    if (!windowed)
    {
        CloseSettingsPanel();
        return;
    }
    // Called after every message of the window: nothing to do unless the
    // settings or the view have changed since the panel last showed them.
    const bool bVertexProgram = useVertexProgram != 0;
    if (settingsPanel.bShownValid && SameSceneSettings(settings, settingsPanel.shown) &&
        settingsPanel.shownRelief == reliefMode && settingsPanel.shownWireframe == wireframeFill &&
        settingsPanel.shownBlending == blendScene && settingsPanel.shownVertexProgram == bVertexProgram)
    {
        return;
    }
    const bool bAll = !settingsPanel.bShownValid;
    const SceneSettings& shown = settingsPanel.shown;
    for (int number = 0; number < NUMBER_COUNT; number++)
    {
        const SettingsNumber panelNumber = static_cast<SettingsNumber>(number);
        const float value = PanelNumberValue(settings, panelNumber);
        const int field = PANEL_FIELDS[number];
        if (bAll || !SameFloatBits(value, PanelNumberValue(shown, panelNumber)))
        {
            char strValue[FLOAT_TEXT_SIZE];
            FormatPanelNumber(value, strValue, sizeof(strValue));
            // A field whose refused text the number has now moved past is
            // mended by the move.
            if (!bAll || settingsPanel.faultControl != field)
            {
                SetDlgItemTextA(hPanel, field, strValue);
                if (settingsPanel.faultControl == field)
                {
                    settingsPanel.faultControl = 0;
                    SetDlgItemTextA(hPanel, IDC_PANEL_FAULT, "");
                }
            }
            if (settingsPanel.slidingControl != field + PANEL_SLIDER_OFFSET)
            {
                SendDlgItemMessageA(hPanel, field + PANEL_SLIDER_OFFSET, TBM_SETPOS, TRUE,
                                    PanelSliderPosition(panelNumber, value));
            }
        }
    }
    const int look = FindTextureLook(settings.textureLook) ? settings.textureLook : 0;
    SendDlgItemMessageA(hPanel, IDC_PANEL_LOOK, CB_SETCURSEL, look, 0);
    SetChecked(hPanel, IDC_PANEL_SEAMLESS, settings.seamless);
    for (int octave = 0; octave < OCTAVE_SWITCHES; octave++)
    {
        SetChecked(hPanel, IDC_PANEL_OCTAVE_1 + octave, settings.octaveEnabled[octave]);
    }
    SetChecked(hPanel, IDC_PANEL_RELIEF, reliefMode);
    SetChecked(hPanel, IDC_PANEL_WIREFRAME, wireframeFill);
    SetChecked(hPanel, IDC_PANEL_BLENDING, blendScene);
    SetChecked(hPanel, IDC_PANEL_VERTEX_PROGRAM, bVertexProgram);
    settingsPanel.shown = settings;
    settingsPanel.shownRelief = reliefMode;
    settingsPanel.shownWireframe = wireframeFill;
    settingsPanel.shownBlending = blendScene;
    settingsPanel.shownVertexProgram = bVertexProgram;
    settingsPanel.bShownValid = true;
}
