// The application's side of the settings panel: it opens the panel, shows it
// the scene after every change, and applies what the panel reports.
#include <windows.h>

#include "app/my_application.h"
#include "export/settings_clipboard.h"

PanelView CMyD3DApplication::MakePanelView() const
{
    PanelView view;
    view.relief = reliefMode;
    view.wireframe = wireframeFill;
    view.blending = blendScene;
    view.vertexProgram = useVertexProgram != 0;
    return view;
}

void CMyD3DApplication::ShowSettingsPanel(HWND hWnd)
{
    // A window over an exclusive full-screen device would take the focus
    // from it and lose the device: the panel is a windowed program's.
    if (!windowed && FAILED(ToggleWindowMode()))
    {
        return;
    }
    if (!settingsPanel.Show(hWnd, this, settings, MakePanelView()))
    {
        settingsPasteSeams.messageBeep(MB_ICONWARNING);
    }
}

void CMyD3DApplication::UpdateSettingsPanel()
{
    if (settingsPanel.IsOpen() && !windowed)
    {
        settingsPanel.Close();
        return;
    }
    settingsPanel.Update(settings, MakePanelView());
}

void CMyD3DApplication::ApplyPanelSettings(const SceneSettings& changed, DWORD dwKind, bool bRepeat)
{
    settingsChanges.CommitSettingsChange(changed, dwKind, bRepeat);
    sceneReadout.SetMessage(NULL);
}

void CMyD3DApplication::ApplyPanelView(PanelViewSwitch viewSwitch, bool bOn)
{
    // The view's switches are the keys' own, and like them no step for
    // Undo: they show the picture, they are not in its settings.
    switch (viewSwitch)
    {
    case PANEL_VIEW_RELIEF:
        ApplySceneKey(bOn ? 'R' : 'F');
        break;
    case PANEL_VIEW_WIREFRAME:
        ApplySceneKey(bOn ? 'W' : 'S');
        break;
    case PANEL_VIEW_BLENDING:
        ApplySceneKey(bOn ? 'N' : 'M');
        break;
    case PANEL_VIEW_VERTEX_PROGRAM:
        if (bOn != (useVertexProgram != 0))
        {
            ApplySceneKey('V');
        }
        break;
    }
    UpdateSettingsPanel();
}

void CMyD3DApplication::RefusePanelText()
{
    settingsPasteSeams.messageBeep(MB_ICONWARNING);
}

void CMyD3DApplication::PanelWindowChanged(HWND hPanel, bool bOpen)
{
    if (bOpen)
    {
        modelessDialog = hPanel;
    }
    else if (modelessDialog == hPanel)
    {
        modelessDialog = NULL;
    }
}
