// The scene's keys and Texture commands, and the overlay drawn over every
// frame.
#include <windows.h>

#include <stdio.h>

#include "resources/resource.h"
#include "scene/large_copy.h"
#include "scene/my_application.h"
#include "scene/scene_grid.h"

namespace
{

// 1/32 is exact in binary, so stepping up and down from a scale such as 1.0 brings back the same
// value.
const float PARAMETER_STEP = 0.03125f;
const float LACUNARITY_STEP = 0.05f;
// The octave loop ends only while the lacunarity stays above 1.
const float LACUNARITY_FLOOR = 1.0f;
const float LACUNARITY_AFTER_FLOOR = 2.0f;

const D3DCOLOR OVERLAY_STATUS_COLOUR = 0xFFFFFF00;
const D3DCOLOR OVERLAY_HINT_COLOUR = 0xFFFFFFA0;
const float OVERLAY_LEFT = 2.0f;
const float OVERLAY_FRAME_LINE_Y = 0.0f;
const float OVERLAY_POSITION_LINE_Y = 40.0f;
const float OVERLAY_FILL_HINT_Y = 60.0f;
const float OVERLAY_RELIEF_HINT_Y = 80.0f;

const char* const FILL_HINT_TEXT = "W - D3DFILL_WIREFRAME <> S";
const char* const RELIEF_HINT_TEXT = "F -  flat land (to view the noise only) <> R";

const char* const SEAMLESS_STATUS_TEXT = "seamless";
// Between the position line and what follows it on the status line.
const float OVERLAY_STATUS_GAP = 12.0f;

// The scale each look starts from.
float LookScale(DWORD dwCommand)
{
    // Stone and Clouds share the default of 1.0.
    switch (dwCommand)
    {
    case LOOK_MARBLE:
        return 0.5f;
    case LOOK_WOOD:
        return 0.15f;
    default:
        return 1.0f;
    }
}

bool IsLookCommand(DWORD dwCommand)
{
    // Relies on the four look commands being consecutive, 40011 to 40014; a new look has to extend
    // that run.
    return dwCommand >= LOOK_STONE && dwCommand <= LOOK_WOOD;
}

} // namespace

// Compares virtual key codes, which for digits and letters equal the character codes of '0' to '9'
// and 'A' to 'Z'. A branch that changes the noise or the grid leaves bRegenerate set; the others
// clear it.
void CMyD3DApplication::ApplySceneKey(WPARAM wKey)
{
    bool bRegenerate = true;

    if (wKey >= '1' && wKey <= '9')
    {
        // Key '1' toggles element 0 and key '9' element 8.
        bool& bEnabled = octaveEnabled[wKey - '1'];
        bEnabled = !bEnabled;
    }
    else if (wKey == 'W' || wKey == 'S')
    {
        bRegenerate = false;
        // Without a device the key does nothing, so wireframeFill changes only together with the
        // render state.
        if (device)
        {
            const bool bWireframe = wKey == 'W';
            wireframeFill = bWireframe;
            device->SetTextureStageState(0, D3DTSS_COLOROP,
                                         bWireframe ? D3DTOP_SELECTARG2 : D3DTOP_SELECTARG1);
            device->SetRenderState(D3DRS_FILLMODE, bWireframe ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
        }
    }
    else if (wKey == 'V')
    {
        bRegenerate = false;
        // No new texture is needed: DrawScene reads the flag on each frame and draws the same grid
        // buffer either way.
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
    else if (wKey == 'M' || wKey == 'N')
    {
        blendScene = wKey == 'N';
    }
    else if (wKey == 'F' || wKey == 'R')
    {
        reliefMode = wKey == 'R';
    }
    else if (wKey == 'D')
    {
        noiseScale += PARAMETER_STEP;
    }
    else if (wKey == 'C')
    {
        noiseScale -= PARAMETER_STEP;
    }
    else if (wKey == 'A')
    {
        noiseOffset[2] += PARAMETER_STEP;
    }
    else if (wKey == 'Z')
    {
        noiseOffset[2] -= PARAMETER_STEP;
    }
    else if (wKey == 'Y')
    {
        lacunarity += LACUNARITY_STEP;
    }
    else if (wKey == 'H')
    {
        lacunarity -= LACUNARITY_STEP;
        // A step from 1.04 gives 0.99 and so 2.0: holding H starts over from 2.0 instead of
        // sticking at the floor.
        if (lacunarity <= LACUNARITY_FLOOR)
        {
            lacunarity = LACUNARITY_AFTER_FLOOR;
        }
    }
    else if (wKey == VK_UP)
    {
        noiseOffset[1] += PARAMETER_STEP;
    }
    else if (wKey == VK_DOWN)
    {
        noiseOffset[1] -= PARAMETER_STEP;
    }
    else if (wKey == VK_LEFT)
    {
        noiseOffset[0] += PARAMETER_STEP;
    }
    else if (wKey == VK_RIGHT)
    {
        noiseOffset[0] -= PARAMETER_STEP;
    }
    else
    {
        bRegenerate = false;
    }

    // Only ever raises the request, so a key that needs no rebuild cannot cancel one already
    // pending.
    if (bRegenerate)
    {
        regenerateTexture = true;
    }
}

void CMyD3DApplication::ChooseTextureLook(HWND hWnd, DWORD dwCommand)
{
    // Choosing a look, even the current one, drops any scale set with D and C.
    noiseScale = LookScale(dwCommand);
    HMENU hMenu = GetMenu(hWnd);
    // Uncheck first, while textureLook still holds the old command. In the other order, choosing
    // the current look again would leave it without its check mark.
    CheckMenuItem(hMenu, textureLook, MF_BYCOMMAND | MF_UNCHECKED);
    CheckMenuItem(hMenu, dwCommand, MF_BYCOMMAND | MF_CHECKED);
    textureLook = dwCommand;
    regenerateTexture = true;
}

// Shared by the T key and the menu command, so the check mark follows the flag whichever was used.
void CMyD3DApplication::ToggleSeamless(HWND hWnd)
{
    seamless = !seamless;
    CheckMenuItem(GetMenu(hWnd), IDM_SEAMLESS, MF_BYCOMMAND | (seamless ? MF_CHECKED : MF_UNCHECKED));
    regenerateTexture = true;
}

LRESULT CMyD3DApplication::HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The framework's context menu offers nothing the keys do not.
    if (uMsg == WM_CONTEXTMENU)
    {
        return 0;
    }

    // Sees each message except WM_CONTEXTMENU, ahead of the scene's own keys and commands.
    HandleSettingsMessage(hWnd, uMsg, wParam);
    if (uMsg == WM_KEYDOWN)
    {
        ApplySceneKey(wParam);
        // Handled here and not in ApplySceneKey because the toggle needs the window to reach its
        // menu.
        if (wParam == 'T')
        {
            ToggleSeamless(hWnd);
        }
    }
    else if (uMsg == WM_COMMAND)
    {
        // The command alone: a sender's notification code in the high word
        // must not end up as the look.
        const DWORD dwCommand = LOWORD(wParam);
        if (IsLookCommand(dwCommand))
        {
            ChooseTextureLook(hWnd, dwCommand);
        }
        else if (dwCommand == IDM_COPY_TEXTURE)
        {
            CopyTexture();
        }
        else if (LargeCopySizeOfCommand(dwCommand) != 0)
        {
            // A size of 0 means the command is not a large copy, and the chain goes on to the next
            // test.
            StartLargeCopy(LargeCopySizeOfCommand(dwCommand));
        }
        else if (dwCommand == IDM_SEAMLESS)
        {
            ToggleSeamless(hWnd);
        }
    }

    // Messages handled above go on to the framework as well.
    return CD3DApplication::HandleMessage(hWnd, uMsg, wParam, lParam);
}

// DrawScene calls this between BeginScene and EndScene, after the grid, so the text lies on top of
// it.
void CMyD3DApplication::DrawOverlay()
{
    // Written before the font check, so the text is current even when nothing can be drawn.
    // DrawStatusAddition later measures this same string to find its place.
    snprintf(statusText, sizeof(statusText), "x %0.6f y %0.6f z %0.6f scale %0.6f",
             static_cast<double>(noiseOffset[0]), static_cast<double>(noiseOffset[1]),
             static_cast<double>(noiseOffset[2]), static_cast<double>(noiseScale));

    // Also guards DrawStatusAddition, which uses the font without a check of its own.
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

void CMyD3DApplication::DrawStatusAddition()
{
    char strAddition[96];
    // The two spaces appear only between two non-empty parts: seamless alone gives "seamless" with
    // nothing after it. Longer text is cut at 95 characters.
    snprintf(strAddition, sizeof(strAddition), "%s%s%s", seamless ? SEAMLESS_STATUS_TEXT : "",
             (seamless && copyStatusText[0]) ? "  " : "", copyStatusText);
    // Neither part has anything to show, so measuring and drawing are skipped.
    if (strAddition[0] == '\0')
    {
        return;
    }
    SIZE sizeStatus = {};
    overlayFont->MeasureText(statusText, &sizeStatus);
    overlayFont->DrawScreenText(OVERLAY_LEFT + static_cast<float>(sizeStatus.cx) + OVERLAY_STATUS_GAP,
                                OVERLAY_POSITION_LINE_Y, OVERLAY_STATUS_COLOUR, strAddition, 0);
}
