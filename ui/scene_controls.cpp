// The scene's keys and Texture commands, and the overlay drawn over every
// frame.
#include <windows.h>

#include <stdio.h>

#include "app/my_application.h"
#include "picture/texture_looks.h"
#include "render/status_note.h"
#include "resources/resource.h"
#include "ui/look_commands.h"

namespace
{

// The keys that step one number of the settings, by its entry's keyStep.
struct SteppingKey
{
    WPARAM key;
    SettingsField field;
    float direction;
    bool bFloored; // below the number's lowest it goes on at its afterLowest
};
const SteppingKey STEPPING_KEYS[] = {
    {'D', FIELD_SCALE, 1.0f, false},      {'C', FIELD_SCALE, -1.0f, false},
    {'A', FIELD_Z, 1.0f, false},          {'Z', FIELD_Z, -1.0f, false},
    {'Y', FIELD_LACUNARITY, 1.0f, false}, {'H', FIELD_LACUNARITY, -1.0f, true},
    {VK_UP, FIELD_Y, 1.0f, false},        {VK_DOWN, FIELD_Y, -1.0f, false},
    {VK_LEFT, FIELD_X, 1.0f, false},      {VK_RIGHT, FIELD_X, -1.0f, false},
};

const D3DCOLOR OVERLAY_STATUS_COLOUR = 0xFFFFFF00;
const D3DCOLOR OVERLAY_HINT_COLOUR = 0xFFFFFFA0;
const float OVERLAY_LEFT = 2.0f;
const float OVERLAY_FRAME_LINE_Y = 0.0f;
const float OVERLAY_POSITION_LINE_Y = 40.0f;
const float OVERLAY_FILL_HINT_Y = 60.0f;
const float OVERLAY_RELIEF_HINT_Y = 80.0f;

const char* const FILL_HINT_TEXT = "W - D3DFILL_WIREFRAME <> S";
const char* const RELIEF_HINT_TEXT = "F -  flat land (to view the noise only) <> R";

const WPARAM SEAMLESS_KEY = 'T';
// Bit 30 of a WM_KEYDOWN's lParam: the key was already down, an auto-repeat.
const LPARAM KEY_WAS_DOWN = 1 << 30;
const WPARAM TILE_PREVIEW_KEY = 'P';

const char* const SEAMLESS_STATUS_TEXT = "seamless";
// Between the position line and what follows it on the status line.
const float OVERLAY_STATUS_GAP = 12.0f;
// Kept free at the window's right edge, as OVERLAY_LEFT at its left.
const int OVERLAY_RIGHT_MARGIN = 2;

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
    {IDM_CANCEL_EXPORT, [](CMyD3DApplication& app, HWND) { app.pictureExport.Cancel(); }},
    {IDM_OPEN_SETTINGS, [](CMyD3DApplication& app, HWND hWnd) { app.OpenSettings(hWnd); }},
    {IDM_SETTINGS_PANEL, [](CMyD3DApplication& app, HWND hWnd) { app.ShowSettingsPanel(hWnd); }},
};

} // namespace

void CMyD3DApplication::ApplySceneKey(WPARAM wKey, bool bRepeat)
{
    const DWORD dwKind = static_cast<DWORD>(wKey);
    SceneSettings changed = settings;
    for (const SteppingKey& stepping : STEPPING_KEYS)
    {
        if (stepping.key == wKey)
        {
            const FieldDescriptor& field = SETTINGS_FIELDS[stepping.field];
            float& value = field.of(changed);
            value += stepping.direction * field.keyStep;
            if (stepping.bFloored && value < field.lowest)
            {
                value = field.afterLowest;
            }
            settingsChanges.CommitSettingsChange(changed, dwKind, bRepeat);
            return;
        }
    }

    if (wKey >= '1' && wKey <= '9')
    {
        bool& bEnabled = changed.octaveEnabled[wKey - '1'];
        bEnabled = !bEnabled;
        settingsChanges.CommitSettingsChange(changed, dwKind, bRepeat);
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
        if (useVertexProgram)
        {
            snprintf(statusText, sizeof(statusText), "%s %d", "using vertex shader", programNumber);
        }
        else
        {
            snprintf(statusText, sizeof(statusText), "%s", "using FF vertex pipeline");
        }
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
    HandleSettingsMessage(hWnd, uMsg, wParam);
    presetCommands.HandleMessage(hWnd, uMsg, wParam);
    if (uMsg == WM_DROPFILES)
    {
        ApplyDroppedPicture(reinterpret_cast<HDROP>(wParam));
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

void CMyD3DApplication::DrawOverlay()
{
    snprintf(statusText, sizeof(statusText), "x %0.6f y %0.6f z %0.6f scale %0.6f",
             static_cast<double>(settings.noiseOffset[0]), static_cast<double>(settings.noiseOffset[1]),
             static_cast<double>(settings.noiseOffset[2]), static_cast<double>(settings.noiseScale));

    if (!overlayFont)
    {
        return;
    }
    overlayFont->DrawScreenText(OVERLAY_LEFT, OVERLAY_FRAME_LINE_Y, OVERLAY_STATUS_COLOUR, frameText, 0);
    overlayFont->DrawScreenText(OVERLAY_LEFT, OVERLAY_POSITION_LINE_Y, OVERLAY_STATUS_COLOUR, statusText, 0);
    DrawStatusAddition();
    overlayFont->DrawScreenText(OVERLAY_LEFT, OVERLAY_FILL_HINT_Y, OVERLAY_HINT_COLOUR, FILL_HINT_TEXT, 0);
    overlayFont->DrawScreenText(OVERLAY_LEFT, OVERLAY_RELIEF_HINT_Y, OVERLAY_HINT_COLOUR, RELIEF_HINT_TEXT,
                                0);
    DrawReadout();
}

void CMyD3DApplication::DrawReadout()
{
    sceneReadout.Draw(device, overlayFont, MakeReadoutState());
}

void CMyD3DApplication::DrawStatusAddition()
{
    char strAddition[STATUS_NOTE_SIZE + 16];
    snprintf(strAddition, sizeof(strAddition), "%s%s%s", settings.seamless ? SEAMLESS_STATUS_TEXT : "",
             (settings.seamless && statusNote.Text()[0]) ? "  " : "", statusNote.Text());
    if (strAddition[0] == '\0')
    {
        return;
    }
    SIZE sizeStatus = {};
    overlayFont->MeasureText(statusText, &sizeStatus);
    const float left = OVERLAY_LEFT + static_cast<float>(sizeStatus.cx) + OVERLAY_STATUS_GAP;
    // An export's long file names would run off the window's edge; the
    // information block has the note whole.
    const int room = static_cast<int>(backBufferDesc.Width) - static_cast<int>(left) - OVERLAY_RIGHT_MARGIN;
    char strDrawable[sizeof(strAddition)];
    OverlayText(strAddition, strDrawable, sizeof(strDrawable));
    char strShown[sizeof(strAddition) + 4];
    ShortenInMiddle(strDrawable, room, FontTextWidth, overlayFont, strShown, sizeof(strShown));
    overlayFont->DrawScreenText(left, OVERLAY_POSITION_LINE_Y, OVERLAY_STATUS_COLOUR, strShown, 0);
}
