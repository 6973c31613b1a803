// What the overlay is given each frame: the application's view of the scene
// as the status line and the information block show it.
#include <windows.h>

#include <stdio.h>

#include "app/my_application.h"

void CMyD3DApplication::DrawOverlay()
{
    OverlayFrame frame;
    frame.pDevice = device;
    frame.pFont = overlayFont;
    frame.strFrame = frameText;
    frame.settings = settings;
    frame.strNote = statusNote.Text();
    // The export preview's place and progress lead the note while it is on.
    char strPreview[2 * OVERLAY_STATUS_SIZE];
    if (exportPreview.IsOn())
    {
        char strPlace[OVERLAY_STATUS_SIZE];
        exportPreview.FormatStatus(strPlace, sizeof(strPlace));
        snprintf(strPreview, sizeof(strPreview), "%s%s%s", strPlace, frame.strNote[0] ? "; " : "",
                 frame.strNote);
        frame.strNote = strPreview;
    }
    frame.backBufferWidth = backBufferDesc.Width;
    frame.pReadout = &sceneReadout;
    frame.readout = MakeReadoutState();
    overlay.Draw(frame);
}

ReadoutState CMyD3DApplication::MakeReadoutState() const
{
    ReadoutState state;
    ZeroMemory(&state, sizeof(state));
    state.settings = settings;
    state.regenerated = sceneReadout.regeneratedSettings;
    state.reliefMode = reliefMode;
    state.regeneratedRelief = sceneReadout.regeneratedRelief;
    state.haveImage = sceneReadout.haveImage;
    state.running = animating != FALSE;
    state.vertexProgram = useVertexProgram != 0;
    state.wireframe = wireframeFill;
    state.blending = blendScene;
    state.regeneration = sceneReadout.regeneration;
    snprintf(state.lastNote, sizeof(state.lastNote), "%s", statusNote.Last());
    // As wide as the window leaves beside the block's left edge, and as much
    // on its right.
    state.lineWidth = static_cast<int>(backBufferDesc.Width) - 2 * static_cast<int>(READOUT_LEFT);
    return state;
}
