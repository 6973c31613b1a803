// The settings panel: each field of SETTINGS_FIELDS has its control here and
// is shown, read and reported by its kind. A change applies at once as one
// step for Undo (a slider's whole drag, or a held arrow key, is one); the
// regeneration it asks for is the next frame's, so a drag costs at most one
// a frame. The main window keeps its keys and frames meanwhile, and every
// change made there shows in the panel.
#include "ui/settings_panel.h"

#include <windows.h>
// The common controls need the types of windows.h first.
#include <commctrl.h>

#include <stdio.h>
#include <string.h>

#include "picture/panel_fields.h"
#include "picture/settings_text.h"
#include "picture/texture_looks.h"
#include "resources/resource.h"

namespace
{

// Each field's control, in the order of SettingsField: a number's field
// (its slider PANEL_SLIDER_OFFSET after it), the look's list, the first
// octave's box (the others after it), a flag's box.
const int PANEL_CONTROLS[FIELD_COUNT] = {
    IDC_PANEL_LOOK,     IDC_PANEL_SCALE,    IDC_PANEL_LACUNARITY, IDC_PANEL_OFFSET_X,
    IDC_PANEL_OFFSET_Y, IDC_PANEL_OFFSET_Z, IDC_PANEL_OCTAVE_1,   IDC_PANEL_SEAMLESS,
};
const int PANEL_SLIDER_OFFSET = IDC_PANEL_SCALE_SLIDER - IDC_PANEL_SCALE;
// A field takes as much as a settings line can hold.
const int PANEL_FIELD_LIMIT = static_cast<int>(SETTINGS_TEXT_LIMIT);
const int PANEL_SLIDER_PAGE = 50;
// Between the main window and the panel beside it, in pixels.
const int PANEL_GAP = 4;

struct ViewBox
{
    int control;
    PanelViewSwitch viewSwitch;
    bool PanelView::*shown;
};
const ViewBox VIEW_BOXES[] = {
    {IDC_PANEL_RELIEF, PANEL_VIEW_RELIEF, &PanelView::relief},
    {IDC_PANEL_WIREFRAME, PANEL_VIEW_WIREFRAME, &PanelView::wireframe},
    {IDC_PANEL_BLENDING, PANEL_VIEW_BLENDING, &PanelView::blending},
    {IDC_PANEL_VERTEX_PROGRAM, PANEL_VIEW_VERTEX_PROGRAM, &PanelView::vertexProgram},
};

bool IsNumber(SettingsField field)
{
    return SETTINGS_FIELDS[field].kind == FIELD_KIND_NUMBER;
}

// The field whose control this is (a number's slider too), or FIELD_COUNT.
SettingsField FieldOfControl(int control)
{
    for (int n = 0; n < FIELD_COUNT; n++)
    {
        const SettingsField field = static_cast<SettingsField>(n);
        const int first = PANEL_CONTROLS[field];
        const FieldKind kind = SETTINGS_FIELDS[field].kind;
        if (control == first || (kind == FIELD_KIND_NUMBER && control == first + PANEL_SLIDER_OFFSET) ||
            (kind == FIELD_KIND_OCTAVES && control > first && control < first + OCTAVE_SWITCHES))
        {
            return field;
        }
    }
    return FIELD_COUNT;
}

bool SameView(const PanelView& first, const PanelView& second)
{
    for (const ViewBox& box : VIEW_BOXES)
    {
        if (first.*box.shown != second.*box.shown)
        {
            return false;
        }
    }
    return true;
}

bool IsChecked(HWND hPanel, int control)
{
    return IsDlgButtonChecked(hPanel, control) == BST_CHECKED;
}

void SetChecked(HWND hPanel, int control, bool bChecked)
{
    CheckDlgButton(hPanel, control, bChecked ? BST_CHECKED : BST_UNCHECKED);
}

// A field that is no number as its control shows it.
void ShowChoice(HWND hPanel, SettingsField field, const SceneSettings& settings)
{
    const FieldDescriptor& descriptor = SETTINGS_FIELDS[field];
    const int control = PANEL_CONTROLS[field];
    if (descriptor.kind == FIELD_KIND_LOOK)
    {
        const int look = FindTextureLook(settings.textureLook) ? settings.textureLook : 0;
        SendDlgItemMessageA(hPanel, control, CB_SETCURSEL, look, 0);
    }
    else if (descriptor.kind == FIELD_KIND_OCTAVES)
    {
        for (int octave = 0; octave < OCTAVE_SWITCHES; octave++)
        {
            SetChecked(hPanel, control + octave, settings.octaveEnabled[octave]);
        }
    }
    else if (descriptor.kind == FIELD_KIND_FLAG)
    {
        SceneSettings copy = settings;
        SetChecked(hPanel, control, descriptor.flagOf(copy));
    }
}

INT_PTR CALLBACK SettingsPanelProc(HWND hPanel, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITDIALOG)
    {
        SetWindowLongPtrA(hPanel, DWLP_USER, lParam);
    }
    CSettingsPanel* pPanel = reinterpret_cast<CSettingsPanel*>(GetWindowLongPtrA(hPanel, DWLP_USER));
    if (pPanel == NULL)
    {
        return FALSE;
    }
    return pPanel->HandleMessage(hPanel, uMsg, wParam, lParam);
}

} // namespace

CSettingsPanel::CSettingsPanel()
    : pOwner(NULL), hPanel(NULL), current(StartSceneSettings()), currentView(), bShownValid(false),
      shown(current), shownView(), slidingControl(0), faultControl(0), bPlaced(false), placedAt()
{
}

bool CSettingsPanel::Show(HWND hWnd, ISettingsPanelOwner* pPanelOwner, const SceneSettings& settings,
                          const PanelView& view)
{
    pOwner = pPanelOwner;
    current = settings;
    currentView = view;
    if (hPanel != NULL)
    {
        ShowWindow(hPanel, SW_SHOW);
        SetActiveWindow(hPanel);
        return true;
    }
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    HWND hMade = CreateDialogParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_SETTINGS), hWnd,
                                    SettingsPanelProc, reinterpret_cast<LPARAM>(this));
    if (hMade == NULL)
    {
        return false;
    }
    Place(hWnd);
    ShowWindow(hMade, SW_SHOW);
    return true;
}

void CSettingsPanel::Place(HWND hWnd)
{
    RECT panelRect;
    GetWindowRect(hPanel, &panelRect);
    const int width = panelRect.right - panelRect.left;
    const int height = panelRect.bottom - panelRect.top;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoA(MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;

    POINT at;
    if (bPlaced)
    {
        at = placedAt;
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

void CSettingsPanel::Close()
{
    if (hPanel != NULL)
    {
        DestroyWindow(hPanel);
    }
}

INT_PTR CSettingsPanel::HandleMessage(HWND hWindow, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg)
    {
    case WM_INITDIALOG: {
        hPanel = hWindow;
        bShownValid = false;
        slidingControl = 0;
        faultControl = 0;
        pOwner->PanelWindowChanged(hPanel, true);
        for (int n = 0; n < FIELD_COUNT; n++)
        {
            const SettingsField field = static_cast<SettingsField>(n);
            const int control = PANEL_CONTROLS[field];
            if (SETTINGS_FIELDS[field].kind == FIELD_KIND_LOOK)
            {
                for (int nLook = 0; nLook < TEXTURE_LOOK_COUNT; nLook++)
                {
                    // The menu's own word for the look.
                    char strName[32];
                    snprintf(strName, sizeof(strName), "%s", TEXTURE_LOOKS[nLook].name);
                    strName[0] = static_cast<char>(strName[0] - 'a' + 'A');
                    SendDlgItemMessageA(hPanel, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strName));
                }
            }
            else if (IsNumber(field))
            {
                SendDlgItemMessageA(hPanel, control, EM_LIMITTEXT, PANEL_FIELD_LIMIT, 0);
                HWND hSlider = GetDlgItem(hPanel, control + PANEL_SLIDER_OFFSET);
                SendMessageA(hSlider, TBM_SETRANGE, FALSE, MAKELPARAM(0, PanelSliderLast(field)));
                SendMessageA(hSlider, TBM_SETPAGESIZE, 0, PANEL_SLIDER_PAGE);
            }
        }
        Update(current, currentView);
        return TRUE;
    }
    case WM_COMMAND:
        HandleCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_HSCROLL:
        HandleSlider(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)), LOWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hWindow);
        return TRUE;
    case WM_DESTROY: {
        RECT panelRect;
        GetWindowRect(hWindow, &panelRect);
        bPlaced = true;
        placedAt.x = panelRect.left;
        placedAt.y = panelRect.top;
        hPanel = NULL;
        pOwner->PanelWindowChanged(hWindow, false);
        return TRUE;
    }
    }
    return FALSE;
}

void CSettingsPanel::HandleCommand(int control, WORD wCode)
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
        for (int n = 0; n < FIELD_COUNT; n++)
        {
            const SettingsField field = static_cast<SettingsField>(n);
            if (IsNumber(field) && !ApplyField(field))
            {
                HWND hField = GetDlgItem(hPanel, PANEL_CONTROLS[field]);
                SendMessageA(hPanel, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hField), TRUE);
                SendMessageA(hField, EM_SETSEL, 0, -1);
                return;
            }
        }
        return;
    }
    const SettingsField field = FieldOfControl(control);
    SceneSettings changed = current;
    if (field != FIELD_COUNT)
    {
        const FieldDescriptor& descriptor = SETTINGS_FIELDS[field];
        switch (descriptor.kind)
        {
        case FIELD_KIND_NUMBER:
            if (wCode == EN_KILLFOCUS)
            {
                ApplyField(field);
            }
            break;
        case FIELD_KIND_LOOK:
            if (wCode == CBN_SELCHANGE)
            {
                // As the Texture menu chooses a look: with the look's own scale.
                const LRESULT selected = SendDlgItemMessageA(hPanel, control, CB_GETCURSEL, 0, 0);
                if (selected >= 0 && selected < TEXTURE_LOOK_COUNT)
                {
                    changed.textureLook = static_cast<int>(selected);
                    changed.noiseScale = TEXTURE_LOOKS[selected].startScale;
                    Report(changed, control, false);
                }
            }
            break;
        case FIELD_KIND_OCTAVES:
            if (wCode == BN_CLICKED)
            {
                changed.octaveEnabled[control - PANEL_CONTROLS[field]] = IsChecked(hPanel, control);
                Report(changed, control, false);
            }
            break;
        case FIELD_KIND_FLAG:
            if (wCode == BN_CLICKED)
            {
                descriptor.flagOf(changed) = IsChecked(hPanel, control);
                Report(changed, control, false);
            }
            break;
        case FIELD_KIND_COUNT:
            break;
        }
        return;
    }
    if (wCode != BN_CLICKED)
    {
        return;
    }
    for (const ViewBox& box : VIEW_BOXES)
    {
        if (box.control == control)
        {
            // The boxes show what the owner did, even where it could do
            // nothing (no device for the fill).
            bShownValid = false;
            pOwner->ApplyPanelView(box.viewSwitch, IsChecked(hPanel, control));
            Update(current, currentView);
        }
    }
}

void CSettingsPanel::HandleSlider(int control, WORD wCode)
{
    const SettingsField field = FieldOfControl(control);
    if (field == FIELD_COUNT || !IsNumber(field))
    {
        return;
    }
    if (wCode == TB_ENDTRACK)
    {
        // Let go: the next move is a step of its own, and the slider shows
        // where the value is.
        slidingControl = 0;
        bShownValid = false;
        Update(current, currentView);
        return;
    }
    const int position = static_cast<int>(SendDlgItemMessageA(hPanel, control, TBM_GETPOS, 0, 0));
    SceneSettings changed = current;
    SetPanelNumberValue(&changed, field, PanelSliderValue(field, position));
    const bool bBurst = slidingControl == control;
    slidingControl = control;
    Report(changed, control, bBurst);
}

bool CSettingsPanel::ApplyField(SettingsField field)
{
    const int control = PANEL_CONTROLS[field];
    char strText[PANEL_FIELD_LIMIT + 2] = "";
    GetDlgItemTextA(hPanel, control, strText, sizeof(strText));
    char strShown[FLOAT_TEXT_SIZE];
    FormatPanelNumber(PanelNumberValue(current, field), strShown, sizeof(strShown));
    if (strcmp(strText, strShown) == 0 && faultControl != control)
    {
        return true;
    }
    SceneSettings changed = current;
    char strFault[SETTINGS_ERROR_SIZE] = "";
    if (!ReadPanelNumber(field, strText, &changed, strFault, sizeof(strFault)))
    {
        // Refused as the settings line refuses it, with its words; the
        // picture keeps its settings and the field the text to mend.
        faultControl = control;
        SetDlgItemTextA(hPanel, IDC_PANEL_FAULT, strFault);
        pOwner->RefusePanelText();
        return false;
    }
    if (faultControl == control)
    {
        faultControl = 0;
        SetDlgItemTextA(hPanel, IDC_PANEL_FAULT, "");
    }
    Report(changed, control, false);
    // The number in its own form, whatever form it was typed in.
    FormatPanelNumber(PanelNumberValue(current, field), strShown, sizeof(strShown));
    SetDlgItemTextA(hPanel, control, strShown);
    return true;
}

void CSettingsPanel::Report(const SceneSettings& changed, int control, bool bRepeat)
{
    if (SameSceneSettings(changed, current))
    {
        return;
    }
    // Another control's change ends a slider's step, even one the wheel
    // moved, which no let-go ends.
    if (control != slidingControl)
    {
        slidingControl = 0;
    }
    pOwner->ApplyPanelSettings(changed, static_cast<DWORD>(control), bRepeat);
}

void CSettingsPanel::Update(const SceneSettings& settings, const PanelView& view)
{
    current = settings;
    currentView = view;
    if (hPanel == NULL)
    {
        return;
    }
    if (bShownValid && SameSceneSettings(settings, shown) && SameView(view, shownView))
    {
        return;
    }
    const bool bAll = !bShownValid;
    for (int n = 0; n < FIELD_COUNT; n++)
    {
        const SettingsField field = static_cast<SettingsField>(n);
        if (!IsNumber(field))
        {
            ShowChoice(hPanel, field, settings);
            continue;
        }
        const float value = PanelNumberValue(settings, field);
        const int control = PANEL_CONTROLS[field];
        if (bAll || !SameFloatBits(value, PanelNumberValue(shown, field)))
        {
            char strValue[FLOAT_TEXT_SIZE];
            FormatPanelNumber(value, strValue, sizeof(strValue));
            // A field whose refused text the number has now moved past is
            // mended by the move.
            if (!bAll || faultControl != control)
            {
                SetDlgItemTextA(hPanel, control, strValue);
                if (faultControl == control)
                {
                    faultControl = 0;
                    SetDlgItemTextA(hPanel, IDC_PANEL_FAULT, "");
                }
            }
            if (slidingControl != control + PANEL_SLIDER_OFFSET)
            {
                SendDlgItemMessageA(hPanel, control + PANEL_SLIDER_OFFSET, TBM_SETPOS, TRUE,
                                    PanelSliderPosition(field, value));
            }
        }
    }
    for (const ViewBox& box : VIEW_BOXES)
    {
        SetChecked(hPanel, box.control, view.*box.shown);
    }
    shown = settings;
    shownView = view;
    bShownValid = true;
}
