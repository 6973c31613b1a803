// The overlay drawn over every frame: the frame's statistics, the status
// line with the noise's position (and after it seamless mode and the status
// note), the hints of the fill and relief keys, and the information block
// with the message line under them.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include "font/texture_font.h"
#include "picture/scene_settings.h"
#include "render/scene_readout.h"

const size_t OVERLAY_STATUS_SIZE = 80;

// What one frame's overlay shows.
struct OverlayFrame
{
    IDirect3DDevice9* pDevice;
    // NULL: nothing is drawn, the status line is still brought up to date.
    CTextureFont* pFont;
    const char* strFrame;
    SceneSettings settings;
    const char* strNote;  // the status note, "" for none
    UINT backBufferWidth; // the status line's addition is cut to it
    CSceneReadout* pReadout;
    ReadoutState readout;
};

class COverlay
{
public:
    COverlay() { statusText[0] = '\0'; }

    // The status line: the position as the last Draw wrote it, or a word
    // set in between.
    const char* StatusText() const { return statusText; }
    void SetStatusText(const char* strText);

    void Draw(const OverlayFrame& frame);

private:
    // Seamless mode and the note after the position on the status line.
    void DrawStatusAddition(const OverlayFrame& frame);

    char statusText[OVERLAY_STATUS_SIZE];
};
