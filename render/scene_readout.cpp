// The information block: statistics of the noise image, their histogram
// strip, and the block's text, formatted only when what it shows changes.
#include "render/scene_readout.h"

#include <stdio.h>
#include <string.h>

#include "picture/image.h"

namespace
{

const int CHANNEL_MAX = 255;
// b - g runs over 2 * 255 + 1 values.
const int NOISE_SPAN = 2 * CHANNEL_MAX + 1;
const double PERCENT = 100.0;
// The block's lines of settings fields (FieldDescriptor::readoutLine); the
// last one follows the view's words.
const int READOUT_FIELD_LINES = 3;

const D3DCOLOR READOUT_TEXT_COLOUR = 0xFFFFFF00;
const D3DCOLOR READOUT_BACKDROP = 0xFF000000;
const D3DCOLOR STRIP_BACKGROUND = 0xFF303030;
const float BACKDROP_MARGIN = 2.0f;
// Left of the middle the positive part (green) outweighs, right of it the
// negative part (blue), as the image holds them.
const D3DCOLOR POSITIVE_BAR = 0xFF40D040;
const D3DCOLOR NEGATIVE_BAR = 0xFF5080FF;

// The asterisk marks a value that differs from the one the last regeneration used.
const char* Mark(bool bChanged)
{
    return bChanged ? "*" : "";
}

// Writes two triangles, six vertices, for a triangle list. Both run clockwise on the screen, so
// Direct3D's default culling of counter-clockwise faces keeps them; a new corner order must
// preserve that.
void SetQuad(ReadoutVertex* pVertices, float left, float top, float right, float bottom, D3DCOLOR colour)
{
    const float corners[6][2] = {{left, bottom}, {left, top},     {right, bottom},
                                 {right, top},   {right, bottom}, {left, top}};
    for (int i = 0; i < 6; ++i)
    {
        pVertices[i].x = corners[i][0];
        pVertices[i].y = corners[i][1];
        pVertices[i].z = 0.0f;
        pVertices[i].rhw = 1.0f;
        pVertices[i].colour = colour;
    }
}

} // namespace

int HistogramBin(int blue, int green)
{
    // The shift turns -255..255 into 0..510. Dividing by 511 rather than 510 keeps the largest
    // difference inside the array: with 64 bins, 510 * 64 / 511 gives 63, and b = g gives 255 * 64
    // / 511 = 31. Multiplying first matters, as the integer division would otherwise yield 0
    // throughout.
    return (blue - green + CHANNEL_MAX) * HISTOGRAM_BINS / NOISE_SPAN;
}

// Gathers everything in one pass over whole numbers and converts to fractions and percentages only
// at the end, so no rounding builds up over the texels.
void ComputeNoiseStatistics(const DWORD* pTexels, int pitchTexels, int gridSize, NoiseStatistics* pStatistics)
{
    ZeroMemory(pStatistics, sizeof(*pStatistics));
    // Each extreme starts at the opposite end of the range, so the first texel sets both.
    int nLowest = CHANNEL_MAX, nHighest = -CHANNEL_MAX, nSaturated = 0, nZero = 0;
    // 64 bits, because 255 times the texel count can exceed an int from a side of 2902 on.
    long long nSum = 0;
    for (int r = 0; r < gridSize; ++r)
    {
        const DWORD* pRow = pTexels + static_cast<ptrdiff_t>(r) * pitchTexels;
        for (int c = 0; c < gridSize; ++c)
        {
            const NoiseTexel texel = UnpackNoiseTexel(pRow[c]);
            const int b = texel.blue;
            const int g = texel.green;
            const int d = b - g;
            nLowest = d < nLowest ? d : nLowest;
            nHighest = d > nHighest ? d : nHighest;
            nSum += d;
            // A texel with both channels full counts once.
            nSaturated += (b == CHANNEL_MAX || g == CHANNEL_MAX) ? 1 : 0;
            // Both channels must be 0 here; equal but non-zero channels also give a difference of
            // 0 and are not counted.
            nZero += (b == 0 && g == 0) ? 1 : 0;
            ++pStatistics->histogram[HistogramBin(b, g)];
        }
    }
    // A negative side runs no loop, yet its square would be a positive count, hence the test.
    const int nCount = gridSize > 0 ? gridSize * gridSize : 0;
    pStatistics->texelCount = nCount;
    // With no texels the extremes still hold their starting values and the divisions below would
    // be by zero, so the cleared figures stand.
    if (nCount == 0)
    {
        return;
    }
    pStatistics->minimum = static_cast<float>(nLowest / static_cast<double>(CHANNEL_MAX));
    pStatistics->maximum = static_cast<float>(nHighest / static_cast<double>(CHANNEL_MAX));
    // Differences of 255, 0, 0 and -51 sum to 204, and 204 / (255 * 4) gives a mean of 0.2.
    pStatistics->mean =
        static_cast<float>(static_cast<double>(nSum) / (static_cast<double>(CHANNEL_MAX) * nCount));
    pStatistics->saturatedPercent = static_cast<float>(nSaturated * PERCENT / nCount);
    pStatistics->zeroPercent = static_cast<float>(nZero * PERCENT / nCount);
}

// Collects the settings fields into their lines, turns the figures into text, adds the note if
// there is one, and joins it all in a single snprintf that cuts at textSize. It reads only its
// arguments, so equal input gives equal text.
void FormatReadoutText(const ReadoutState& state, const NoiseStatistics& statistics, char* strText,
                       size_t textSize)
{
    const SceneSettings& now = state.settings;
    const SceneSettings& then = state.regenerated;
    // Before the first image every value still waits for it.
    const bool bAll = !state.haveImage;

    // Each field as "name value" and its mark, on its own line of the
    // block, two blanks apart.
    char strFields[READOUT_FIELD_LINES][READOUT_MESSAGE_SIZE] = {};
    for (int n = 0; n < FIELD_COUNT; ++n)
    {
        const SettingsField field = static_cast<SettingsField>(n);
        const FieldDescriptor& descriptor = SETTINGS_FIELDS[field];
        char strValue[FLOAT_TEXT_SIZE];
        FormatFieldValue(now, field, strValue, sizeof(strValue));
        // The line writes a look it does not know as stone; the block shows
        // that it is none.
        if (descriptor.kind == FIELD_KIND_LOOK && SettingsLookName(now.textureLook) == NULL)
        {
            snprintf(strValue, sizeof(strValue), "?");
        }
        // readoutLine is used as an index, so each descriptor's value must lie in 0 to
        // READOUT_FIELD_LINES - 1. Fields sharing a line appear in the order of their
        // SettingsField values.
        char* strLine = strFields[descriptor.readoutLine];
        const size_t used = strlen(strLine);
        // snprintf always terminates the line, so used stays below its size and the remaining size
        // never drops under 1; a full line simply takes no more.
        snprintf(strLine + used, sizeof(strFields[0]) - used, "%s%s %s%s", used > 0 ? "  " : "",
                 descriptor.name, strValue, Mark(bAll || !SameFieldValue(now, then, field)));
    }

    char strMinimum[FLOAT_TEXT_SIZE], strMaximum[FLOAT_TEXT_SIZE], strMean[FLOAT_TEXT_SIZE];
    char strSaturated[FLOAT_TEXT_SIZE], strZero[FLOAT_TEXT_SIZE];
    FormatShortestFloat(statistics.minimum, strMinimum, sizeof(strMinimum));
    FormatShortestFloat(statistics.maximum, strMaximum, sizeof(strMaximum));
    FormatShortestFloat(statistics.mean, strMean, sizeof(strMean));
    FormatShortestFloat(statistics.saturatedPercent, strSaturated, sizeof(strSaturated));
    FormatShortestFloat(statistics.zeroPercent, strZero, sizeof(strZero));

    // The line break and "last note: " take 12 of the 16 extra bytes, so a note that fills
    // strDrawable still fits.
    char strNote[STATUS_NOTE_SIZE + 16] = "";
    if (state.lastNote[0] != '\0')
    {
        char strDrawable[STATUS_NOTE_SIZE];
        OverlayText(state.lastNote, strDrawable, sizeof(strDrawable));
        snprintf(strNote, sizeof(strNote), "\nlast note: %s", strDrawable);
    }

    char strImage[2][READOUT_MESSAGE_SIZE];
    if (state.haveImage)
    {
        snprintf(strImage[0], sizeof(strImage[0]), "noise (b-g)/255  min %s  max %s  mean %s", strMinimum,
                 strMaximum, strMean);
        snprintf(strImage[1], sizeof(strImage[1]), "saturated: g or b = 255 %s%%  g = b = 0 %s%%",
                 strSaturated, strZero);
    }
    else
    {
        // The second image line stays empty but keeps its line break, so the block has as many
        // lines before the first image as after it.
        snprintf(strImage[0], sizeof(strImage[0]), "noise: no image yet");
        strImage[1][0] = '\0';
    }

    // Relief is compared separately because it is held outside the settings; the other words of
    // the view carry no mark. The two blanks before the third field line appear only when that
    // line has content.
    snprintf(strText, textSize, "%s\n%s\n%s  %s  %s%s  %s  blending %s%s%s\n%s\n%s%s", strFields[0],
             strFields[1], state.running ? "running" : "stopped",
             state.vertexProgram ? "vertex program" : "fixed function", state.reliefMode ? "relief" : "flat",
             Mark(bAll || state.reliefMode != state.regeneratedRelief),
             state.wireframe ? "wireframe" : "solid", state.blending ? "on" : "off",
             strFields[2][0] ? "  " : "", strFields[2], strImage[0], strImage[1], strNote);
}

// Fills 2 + HISTOGRAM_BINS quads of six vertices each: backdrop, strip background, then one bar
// per bin. They are drawn without a depth test, so this order is what puts the bars in front.
void BuildHistogramStrip(const NoiseStatistics& statistics, float top, float textWidth,
                         ReadoutVertex* pVertices)
{
    const float left = READOUT_LEFT;
    const float bottom = top + HISTOGRAM_HEIGHT;
    const float width = textWidth > HISTOGRAM_WIDTH ? textWidth : HISTOGRAM_WIDTH;
    // One backdrop reaches from above the text to below the strip and is as wide as the wider of
    // the two.
    SetQuad(pVertices, left - BACKDROP_MARGIN, READOUT_TEXT_Y - BACKDROP_MARGIN,
            left + width + BACKDROP_MARGIN, bottom + BACKDROP_MARGIN, READOUT_BACKDROP);
    // From here on pVertices starts at the strip background, which is why bar number bin begins at
    // 6 * (1 + bin).
    pVertices += 6;
    SetQuad(pVertices, left, top, left + HISTOGRAM_WIDTH, bottom, STRIP_BACKGROUND);
    int nTallest = 0;
    for (int count : statistics.histogram)
    {
        nTallest = count > nTallest ? count : nTallest;
    }
    for (int bin = 0; bin < HISTOGRAM_BINS; ++bin)
    {
        const int nCount = statistics.histogram[bin];
        // Heights are relative to the fullest bin: if that holds 2000 texels, a bin of 500 gets a
        // quarter of the height. An all-empty histogram skips the division by zero.
        float height = nTallest > 0 ? HISTOGRAM_HEIGHT * static_cast<float>(nCount) / nTallest : 0.0f;
        // A bin that holds any texel stays visible.
        if (nCount > 0 && height < 1.0f)
        {
            height = 1.0f;
        }
        const float barLeft = left + bin * HISTOGRAM_BAR_WIDTH;
        // An empty bin still gets its quad, with no height, so the number of vertices never
        // changes.
        SetQuad(pVertices + 6 * (1 + bin), barLeft, bottom - height, barLeft + HISTOGRAM_BAR_WIDTH, bottom,
                bin < HISTOGRAM_BINS / 2 ? POSITIVE_BAR : NEGATIVE_BAR);
    }
}

// Matches the measuring callback that ShortenInMiddle and WrapToWidth take; pFont must point to a
// CTextureFont.
int FontTextWidth(const char* strText, void* pFont)
{
    SIZE size = {};
    static_cast<CTextureFont*>(pFont)->MeasureText(strText, &size);
    return static_cast<int>(size.cx);
}

// Copies ASCII as it is and turns each other UTF-8 character into a single question mark: the
// bytes C3 A9 become one "?". NULL counts as empty text, and too long a text is cut to fit.
void OverlayText(const char* strText, char* strShown, size_t shownSize)
{
    // Not even the terminator has room here.
    if (shownSize == 0)
    {
        return;
    }
    size_t used = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(strText ? strText : "");
    while (*p != '\0' && used + 1 < shownSize)
    {
        if (*p < 0x80)
        {
            strShown[used++] = static_cast<char>(*p++);
            continue;
        }
        // A lead byte and the continuation bytes it announces are one
        // character, even when a cut has left fewer of them; a byte that
        // is no lead is one character too.
        const size_t expected = *p >= 0xF0 ? 3 : *p >= 0xE0 ? 2 : *p >= 0xC0 ? 1 : 0;
        size_t following = 0;
        // The terminator is no continuation byte, so the scan cannot run past the end: E2 82 at
        // the end of the text announces two bytes, finds one, and becomes one question mark.
        while (following < expected && (p[1 + following] & 0xC0) == 0x80)
        {
            ++following;
        }
        p += 1 + following;
        strShown[used++] = '?';
    }
    strShown[used] = '\0';
}

CSceneReadout::CSceneReadout()
    : regeneratedRelief(true), haveImage(false), regeneration(0), shown(false), textWidth(0.0f),
      stripTop(HISTOGRAM_TOP), formatted(false), formats(0), messagePasses(false), messageShownAt(0)
{
    ZeroMemory(&regeneratedSettings, sizeof(regeneratedSettings));
    ZeroMemory(&statistics, sizeof(statistics));
    ZeroMemory(&formattedState, sizeof(formattedState));
    // Needs the statistics cleared above; it gives the strip valid vertices, with empty bars,
    // before the first image.
    BuildHistogramStrip(statistics, stripTop, textWidth, strip);
    text[0] = '\0';
    message[0] = '\0';
    shownMessage[0] = '\0';
}

// Updates figures and strip at once, using the position and width of the last measured text. The
// text waits for Draw, which compares the state and not the statistics, so the state passed there
// must differ after a regeneration for the new figures to appear.
void CSceneReadout::NoteRegeneration(const DWORD* pTexels, int pitchTexels, int gridSize,
                                     const SceneSettings& settings, bool reliefMode)
{
    ComputeNoiseStatistics(pTexels, pitchTexels, gridSize, &statistics);
    BuildHistogramStrip(statistics, stripTop, textWidth, strip);
    regeneratedSettings = settings;
    regeneratedRelief = reliefMode;
    haveImage = true;
    ++regeneration;
}

void CSceneReadout::SetMessage(const char* strMessage)
{
    snprintf(message, sizeof(message), "%s", strMessage ? strMessage : "");
    OverlayText(message, shownMessage, sizeof(shownMessage));
    // Without this, a lasting message set over a passing one would vanish when the earlier one's
    // time ran out.
    messagePasses = false;
}

void CSceneReadout::SetPassingMessage(const char* strMessage, DWORD dwNow)
{
    // Has to come first, as SetMessage clears the flag set below.
    SetMessage(strMessage);
    messagePasses = true;
    messageShownAt = dwNow;
}

void CSceneReadout::ExpireMessage(DWORD dwNow)
{
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
    // it is 512.
    if (messagePasses && dwNow - messageShownAt >= NOTE_SHOWN_MS)
    {
        SetMessage(NULL);
    }
}

// The message line appears even while the block is hidden. For the block, text and strip are
// brought up to date first, then the strip is drawn, and the text last so that it lies on the
// backdrop.
void CSceneReadout::Draw(IDirect3DDevice9* pDevice, CTextureFont* pFont, const ReadoutState& state)
{
    if (pFont && message[0] != '\0')
    {
        pFont->DrawScreenText(READOUT_LEFT, READOUT_MESSAGE_Y, READOUT_TEXT_COLOUR, shownMessage, 0);
    }
    if (!shown)
    {
        return;
    }
    // Compares raw bytes, so a difference in padding alone costs only a needless reformat.
    if (!formatted || memcmp(&state, &formattedState, sizeof(state)) != 0)
    {
        char strWhole[READOUT_TEXT_SIZE];
        FormatReadoutText(state, statistics, strWhole, sizeof(strWhole));
        // The last note may hold long names, which the window cuts off.
        WrapToWidth(strWhole, pFont ? state.lineWidth : 0, FontTextWidth, pFont, text, sizeof(text));
        formattedState = state;
        formatted = true;
        ++formats;
        SIZE size = {};
        if (pFont && SUCCEEDED(pFont->MeasureText(text, &size)))
        {
            textWidth = static_cast<float>(size.cx);
            // The strip moves down as wrapping adds lines. The position is kept in a member so
            // that NoteRegeneration can rebuild the strip in the same place.
            stripTop = READOUT_TEXT_Y + static_cast<float>(size.cy) + HISTOGRAM_GAP;
            BuildHistogramStrip(statistics, stripTop, textWidth, strip);
        }
    }
    if (pDevice)
    {
        // Flat colours in screen pixels, whatever the scene's fill, blending
        // and depth test; no texture.
        pDevice->SetVertexShader(NULL);
        pDevice->SetFVF(READOUT_VERTEX_FVF);
        pDevice->SetTexture(0, NULL);
        // Takes the vertex colour alone, so stage 0 needs no texture.
        pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        pDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        pDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
        // Two triangles per quad. DrawPrimitiveUP leaves stream 0 unset, so a later draw from a
        // vertex buffer must bind its stream again.
        pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2 * READOUT_STRIP_QUADS, strip, sizeof(ReadoutVertex));
        // Fill, depth test and blending go back to the scene's values; the vertex shader, vertex
        // format, texture and stage 0 settings stay as set above, so later drawing must set its
        // own.
        pDevice->SetRenderState(D3DRS_FILLMODE, state.wireframe ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
        pDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, state.blending ? TRUE : FALSE);
    }
    if (pFont)
    {
        pFont->DrawScreenText(READOUT_LEFT, READOUT_TEXT_Y, READOUT_TEXT_COLOUR, text, 0);
    }
}
