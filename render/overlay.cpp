/*
 * Writes the overlay's text lines for one frame and then hands over to the readout for the
 * information block. Draw first rewrites statusText from the settings and only then looks for a
 * font, so a word put there by SetStatusText lasts until the next Draw. DrawStatusAddition
 * measures that same buffer to find where its own text starts, so it has to run after the rewrite.
 */
#include "render/overlay.h"

#include <stdio.h>

#include "render/status_note.h"

namespace
{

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
// Kept free at the window's right edge, as OVERLAY_LEFT at its left.
const int OVERLAY_RIGHT_MARGIN = 2;

} // namespace

void COverlay::SetStatusText(const char* strText)
{
    // Going through "%s" keeps percent signs in the text literal; text longer than the buffer is
    // cut at 79 characters.
    snprintf(statusText, sizeof(statusText), "%s", strText);
}

void COverlay::Draw(const OverlayFrame& frame)
{
    const SceneSettings& settings = frame.settings;
    snprintf(statusText, sizeof(statusText), "x %0.6f y %0.6f z %0.6f scale %0.6f",
             static_cast<double>(settings.noiseOffset[0]), static_cast<double>(settings.noiseOffset[1]),
             static_cast<double>(settings.noiseOffset[2]), static_cast<double>(settings.noiseScale));

    CTextureFont* pFont = frame.pFont;
    if (!pFont)
    {
        return;
    }
    pFont->DrawScreenText(OVERLAY_LEFT, OVERLAY_FRAME_LINE_Y, OVERLAY_STATUS_COLOUR, frame.strFrame, 0);
    pFont->DrawScreenText(OVERLAY_LEFT, OVERLAY_POSITION_LINE_Y, OVERLAY_STATUS_COLOUR, statusText, 0);
    DrawStatusAddition(frame);
    pFont->DrawScreenText(OVERLAY_LEFT, OVERLAY_FILL_HINT_Y, OVERLAY_HINT_COLOUR, FILL_HINT_TEXT, 0);
    pFont->DrawScreenText(OVERLAY_LEFT, OVERLAY_RELIEF_HINT_Y, OVERLAY_HINT_COLOUR, RELIEF_HINT_TEXT, 0);
    frame.pReadout->Draw(frame.pDevice, pFont, frame.readout);
}

void COverlay::DrawStatusAddition(const OverlayFrame& frame)
{
    const bool bSeamless = frame.settings.seamless;
    // The 16 spare bytes hold "seamless" (8), the two blanks and the terminator beside a note of
    // STATUS_NOTE_SIZE - 1 characters.
    char strAddition[STATUS_NOTE_SIZE + 16];
    snprintf(strAddition, sizeof(strAddition), "%s%s%s", bSeamless ? SEAMLESS_STATUS_TEXT : "",
             (bSeamless && frame.strNote[0]) ? "  " : "", frame.strNote);
    if (strAddition[0] == '\0')
    {
        return;
    }
    SIZE sizeStatus = {};
    frame.pFont->MeasureText(statusText, &sizeStatus);
    const float left = OVERLAY_LEFT + static_cast<float>(sizeStatus.cx) + OVERLAY_STATUS_GAP;
    // An export's long file names would run off the window's edge; the
    // information block has the note whole.
    const int room = static_cast<int>(frame.backBufferWidth) - static_cast<int>(left) - OVERLAY_RIGHT_MARGIN;
    char strDrawable[sizeof(strAddition)];
    // Replaced before shortening, so that the width measured is that of the characters drawn and
    // no cut can split a multi-byte character. The result is never longer than its source, so a
    // buffer of equal size suffices.
    OverlayText(strAddition, strDrawable, sizeof(strDrawable));
    char strShown[sizeof(strAddition) + 4];
    ShortenInMiddle(strDrawable, room, FontTextWidth, frame.pFont, strShown, sizeof(strShown));
    frame.pFont->DrawScreenText(left, OVERLAY_POSITION_LINE_Y, OVERLAY_STATUS_COLOUR, strShown, 0);
}
