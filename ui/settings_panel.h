// Texture > Settings...: a modeless panel beside the main window with every
// field of the settings as its kind shows it (a number as a field and a
// slider, the look as a list, the octaves and a flag as check boxes) and the
// view's switches. It keeps what it shows, so that it is brought up to date
// only where the scene has changed: a field a user has typed a refused
// number into keeps that text and its fault until the number itself moves.
// Its changes go to its owner, which applies them and shows the result with
// Update.
#pragma once

#include <windows.h>

#include "picture/scene_settings.h"

// The view as the panel's check boxes show it: it shows the picture, it is
// not in its settings.
struct PanelView
{
    bool relief;
    bool wireframe;
    bool blending;
    bool vertexProgram;
};

enum PanelViewSwitch
{
    PANEL_VIEW_RELIEF,
    PANEL_VIEW_WIREFRAME,
    PANEL_VIEW_BLENDING,
    PANEL_VIEW_VERTEX_PROGRAM,
};

class ISettingsPanelOwner
{
public:
    // A change made in the panel (never one that changes nothing), as one
    // step for Undo or, with bRepeat, as part of the step its slider's drag
    // began; dwKind is the control that made it.
    virtual void ApplyPanelSettings(const SceneSettings& changed, DWORD dwKind, bool bRepeat) = 0;
    // A view's check box clicked to bOn.
    virtual void ApplyPanelView(PanelViewSwitch viewSwitch, bool bOn) = 0;
    // A field's text refused: the fault is shown, the owner's beep follows.
    virtual void RefusePanelText() = 0;
    // The panel's window made (bOpen) or gone, for the loop that hands a
    // modeless dialog its keys.
    virtual void PanelWindowChanged(HWND hPanel, bool bOpen) = 0;

protected:
    ~ISettingsPanelOwner() {}
};

class CSettingsPanel
{
public:
    CSettingsPanel();

    // Opens the panel beside hWnd, showing settings and view, or brings it
    // forward; false when its window cannot be made.
    bool Show(HWND hWnd, ISettingsPanelOwner* pOwner, const SceneSettings& settings, const PanelView& view);
    void Close();
    bool IsOpen() const { return hPanel != NULL; }
    HWND Window() const { return hPanel; }
    // Called after every change: nothing is done unless the settings or the
    // view differ from what the panel last showed.
    void Update(const SceneSettings& settings, const PanelView& view);

    // The dialog's messages (its window procedure hands them here).
    INT_PTR HandleMessage(HWND hWindow, UINT uMsg, WPARAM wParam, LPARAM lParam);

private:
    void Place(HWND hWnd);
    void HandleCommand(int control, WORD wCode);
    void HandleSlider(int control, WORD wCode);
    // A number's text applied; false, with the fault shown, when refused.
    bool ApplyField(SettingsField field);
    void Report(const SceneSettings& changed, int control, bool bRepeat);

    ISettingsPanelOwner* pOwner;
    HWND hPanel; // NULL while the panel is closed
    // The settings and view last given, which a change starts from.
    SceneSettings current;
    PanelView currentView;
    bool bShownValid;
    SceneSettings shown;
    PanelView shownView;
    // The slider being dragged (or stepped by a held key), whose position
    // is the user's until it is let go: 0 when none.
    int slidingControl;
    // The field whose text was refused, 0 when none.
    int faultControl;
    // Where the panel was when it was last closed, so that it opens there
    // again for the rest of the run.
    bool bPlaced;
    POINT placedAt;
};
