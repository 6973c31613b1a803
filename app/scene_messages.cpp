// The application's own message hook: the scene's keys and Texture
// commands, each handed to the part it belongs to.
#include <windows.h>

#include <stdio.h>

#include "app/my_application.h"
#include "picture/texture_looks.h"
#include "render/status_note.h"
#include "resources/resource.h"
#include "ui/job_commands.h"
#include "ui/look_commands.h"
#include "ui/scene_keys.h"

namespace
{

const WPARAM SEAMLESS_KEY = 'T';
// Bit 30 of a WM_KEYDOWN's lParam: the key was already down, an auto-repeat.
const LPARAM KEY_WAS_DOWN = 1 << 30;
const WPARAM TILE_PREVIEW_KEY = 'P';
// X turns the export preview on and off, Shift+X switches its map.
const WPARAM EXPORT_PREVIEW_KEY = 'X';

// The scene's own commands besides the looks and the larger copies.
struct SceneCommand
{
    DWORD id;
    void (*run)(CMyD3DApplication& app, HWND hWnd);
};
const SceneCommand SCENE_COMMANDS[] = {
    {IDM_COPY_TEXTURE,
     [](CMyD3DApplication& app, HWND) {
         app.textureCopies.CopyScreenPicture(app.gridColours, app.gridColoursValid, app.gridSize,
                                             app.sceneReadout.regeneratedSettings);
     }},
    {IDM_SEAMLESS, [](CMyD3DApplication& app, HWND) { app.ToggleSeamless(IDM_SEAMLESS, false); }},
    {IDM_TILE_PREVIEW, [](CMyD3DApplication& app, HWND hWnd) { app.ToggleTilePreview(hWnd); }},
    {IDM_EXPORT, [](CMyD3DApplication& app, HWND hWnd) { app.ChooseExport(hWnd); }},
    {IDM_EXPORT_PREVIEW, [](CMyD3DApplication& app, HWND hWnd) { app.ToggleExportPreview(hWnd); }},
    {IDM_EXPORT_PREVIEW_MAP, [](CMyD3DApplication& app, HWND) { app.exportPreview.NextMap(); }},
    {IDM_CANCEL_EXPORT, [](CMyD3DApplication& app, HWND) { app.pictureExport.Cancel(); }},
    {IDM_SETTINGS_PANEL, [](CMyD3DApplication& app, HWND hWnd) { app.ShowSettingsPanel(hWnd); }},
};

} // namespace

void CMyD3DApplication::ApplySceneKey(WPARAM wKey, bool bRepeat)
{
    SceneSettings changed;
    if (SettingsAfterKey(wKey, settings, &changed))
    {
        settingsChanges.CommitSettingsChange(changed, static_cast<DWORD>(wKey), bRepeat);
        return;
    }
    // The view's keys are no steps for Undo: they change no settings.
    if (wKey == 'M' || wKey == 'N')
    {
        blendScene = wKey == 'N';
        regenerateTexture = true;
    }
    else if (wKey == 'F' || wKey == 'R')
    {
        reliefMode = wKey == 'R';
        settingsChanges.ChangeView(ShownView());
        regenerateTexture = true;
    }
    else if ((wKey == 'W' || wKey == 'S') && device)
    {
        const bool bWireframe = wKey == 'W';
        wireframeFill = bWireframe;
        device->SetTextureStageState(0, D3DTSS_COLOROP, bWireframe ? D3DTOP_SELECTARG2 : D3DTOP_SELECTARG1);
        device->SetRenderState(D3DRS_FILLMODE, bWireframe ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
    }
    else if (wKey == 'V')
    {
        useVertexProgram = useVertexProgram ? 0 : 1;
        char strStatus[OVERLAY_STATUS_SIZE] = "using FF vertex pipeline";
        if (useVertexProgram)
        {
            snprintf(strStatus, sizeof(strStatus), "%s %d", "using vertex shader", programNumber);
        }
        overlay.SetStatusText(strStatus);
    }
}

void CMyD3DApplication::ChooseTextureLook(int look)
{
    SceneSettings changed = settings;
    changed.noiseScale = DrawnTextureLook(look).startScale;
    changed.textureLook = look;
    // The look's own command is the change's kind, as a key's is its key.
    settingsChanges.CommitSettingsChange(changed, CommandOfLook(look), false);
}

void CMyD3DApplication::ToggleSeamless(DWORD dwKind, bool bRepeat)
{
    SceneSettings changed = settings;
    changed.seamless = !changed.seamless;
    settingsChanges.CommitSettingsChange(changed, dwKind, bRepeat);
}

LRESULT CMyD3DApplication::HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The framework's context menu offers nothing the keys do not.
    if (uMsg == WM_CONTEXTMENU)
    {
        return 0;
    }

    // A modal dialog or box of the window's holds the panel too, so the
    // settings cannot change under it.
    if (uMsg == WM_ENABLE && settingsPanel.IsOpen())
    {
        EnableWindow(settingsPanel.Window(), wParam != 0);
    }

    // A change of the settings takes their one path wherever it is made;
    // the view's keys change none, and the panel shows them too. The last
    // session's timer and the end of the user's session come here.
    const bool bDone = HandleSceneMessage(hWnd, uMsg, wParam, lParam);
    UpdateSettingsPanel();
    settingsChanges.HandleSessionMessage(uMsg, wParam);
    if (bDone)
    {
        return 0;
    }
    return CD3DApplication::HandleMessage(hWnd, uMsg, wParam, lParam);
}

bool CMyD3DApplication::HandleSceneMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // A dropped picture is the settings commands' alone.
    if (settingsCommands.HandleMessage(hWnd, uMsg, wParam))
    {
        return true;
    }
    presetCommands.HandleMessage(hWnd, uMsg, wParam);
    // The preview's zoom and panning keys move no noise.
    if (exportPreview.HandleMessage(hWnd, uMsg, wParam, lParam))
    {
        return true;
    }
    if (uMsg == WM_KEYDOWN)
    {
        const bool bRepeat = (lParam & KEY_WAS_DOWN) != 0;
        ApplySceneKey(wParam, bRepeat);
        if (wParam == SEAMLESS_KEY)
        {
            ToggleSeamless(SEAMLESS_KEY, bRepeat);
        }
        else if (wParam == TILE_PREVIEW_KEY)
        {
            ToggleTilePreview(hWnd);
        }
        else if (wParam == EXPORT_PREVIEW_KEY && !bRepeat)
        {
            if (GetKeyState(VK_SHIFT) < 0)
            {
                exportPreview.NextMap();
            }
            else
            {
                ToggleExportPreview(hWnd);
            }
        }
    }
    else if (uMsg == WM_COMMAND)
    {
        // The command alone: a sender's notification code in the high word
        // must not end up as the look.
        const DWORD dwCommand = LOWORD(wParam);
        if (LookOfCommand(dwCommand) >= 0)
        {
            ChooseTextureLook(LookOfCommand(dwCommand));
        }
        else if (LargeCopySizeOfCommand(dwCommand) != 0)
        {
            // The noise renderer's one set of height objects goes to the copy.
            exportPreview.Suspend();
            textureCopies.Start(LargeCopySizeOfCommand(dwCommand), settings);
        }
        else
        {
            for (const SceneCommand& command : SCENE_COMMANDS)
            {
                if (command.id == dwCommand)
                {
                    command.run(*this, hWnd);
                    break;
                }
            }
        }
    }
    return false;
}
