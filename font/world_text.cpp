// Text as quads in world space, and the extent of a text in atlas texels.
#include "font/text_walk.h"
#include "font/texture_font.h"

namespace
{

// Ten atlas texels make one world unit.
const float TEXELS_PER_WORLD_UNIT = 10.0f;
// The normal points the same way as the front of the quads, towards a viewer on the -z side.
const float WORLD_TEXT_NORMAL_Z = -1.0f;

void SetWorldVertex(WorldTextVertex* pVertex, float x, float y, float tu, float tv)
{
    pVertex->x = x;
    pVertex->y = y;
    pVertex->z = 0.0f;
    pVertex->nx = 0.0f;
    pVertex->ny = 0.0f;
    pVertex->nz = WORLD_TEXT_NORMAL_Z;
    pVertex->tu = tu;
    pVertex->tv = tv;
}

// Two triangles over the cell w x h whose lower left corner is (x, y), y
// growing upward.
void WriteWorldQuad(WorldTextVertex* pQuad, float x, float y, float w, float h, const float* rect)
{
    // Each triangle runs clockwise for a viewer on the -z side with x to the right and y up, so
    // both count as front faces under Direct3D's default culling. Texture v grows downward while
    // world y grows upward, so the rect's bottom belongs to the vertices at y and its top to those
    // at y + h.
    const float left = rect[0], top = rect[1], right = rect[2], bottom = rect[3];
    SetWorldVertex(&pQuad[0], x, y, left, bottom);
    SetWorldVertex(&pQuad[1], x, y + h, left, top);
    SetWorldVertex(&pQuad[2], x + w, y, right, bottom);
    SetWorldVertex(&pQuad[3], x + w, y + h, right, top);
    SetWorldVertex(&pQuad[4], x + w, y, right, bottom);
    SetWorldVertex(&pQuad[5], x, y + h, left, top);
}

} // namespace

HRESULT CTextureFont::DrawWorldText(const char* strText, DWORD dwFlags)
{
    // The check comes before the first state change, so a refused call leaves the device's state
    // alone.
    if (!strText || !ReadyToDraw())
    {
        return E_FAIL;
    }
    // From here to savedState->Apply() the device is in text state; a return added between the two
    // would leave it there.
    BeginTextState(WORLD_TEXT_FVF, sizeof(WorldTextVertex), dwFlags);

    float x = 0.0f;
    float y = 0.0f;
    if (dwFlags & (TEXT_CENTER_X | TEXT_CENTER_Y))
    {
        SIZE sizeText = {};
        // Cannot fail here, since both pointers are known to be non-null.
        MeasureText(strText, &sizeText);
        if (dwFlags & TEXT_CENTER_X)
        {
            // The widest row sets the shift: 57 texels are 5.7 units, so x becomes -2.85.
            x = -(static_cast<float>(sizeText.cx) / TEXELS_PER_WORLD_UNIT) / 2.0f;
        }
        if (dwFlags & TEXT_CENTER_Y)
        {
            y = -(static_cast<float>(sizeText.cy) / TEXELS_PER_WORLD_UNIT) / 2.0f;
        }
    }
    if (dwFlags & TEXT_TWO_SIDED)
    {
        // With culling off the text also shows from behind, where it reads mirrored.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }

    const float lineHeight = LineHeightTexels() / TEXELS_PER_WORLD_UNIT;
    const float doubleMargin = static_cast<float>(2 * glyphMargin) / TEXELS_PER_WORLD_UNIT;
    // Cell sizes are divided by the text scale too: at a scale of 0.5 a cell of 20 texels becomes
    // 20 / (10 * 0.5) = 4 units.
    const float texelsPerUnit = TEXELS_PER_WORLD_UNIT * textScale;
    // World y grows upward, so a line feed moves the pen down by a line.
    const TextPen pen = {x - static_cast<float>(glyphMargin) / TEXELS_PER_WORLD_UNIT, y, -lineHeight,
                         doubleMargin};
    // The result is kept rather than returned at once, so that a failed draw still reaches the
    // restore below.
    const HRESULT hr = DrawTextQuads<WorldTextVertex>(
        device, vertexBuffer, strText, pen,
        [this, texelsPerUnit](unsigned char code) {
            return GlyphCell{CellWidthTexels(code) / texelsPerUnit, CellHeightTexels(code) / texelsPerUnit};
        },
        [this](WorldTextVertex* pQuad, float penX, float penY, const GlyphCell& cell, unsigned char code) {
            // The glyph table starts at code 32, so 'A' (65) uses row 33; a code below 32 would
            // index before the table.
            WriteWorldQuad(pQuad, penX, penY, cell.w, cell.h, glyphRects[code - FIRST_GLYPH_CODE]);
        });

    // Puts back the cull mode as well.
    savedState->Apply();
    return hr;
}

HRESULT CTextureFont::MeasureText(const char* strText, SIZE* pSize)
{
    if (!strText || !pSize)
    {
        return E_FAIL;
    }
    const float lineHeight = LineHeightTexels();
    const float doubleMargin = static_cast<float>(2 * glyphMargin);
    float rowWidth = 0.0f;
    float widest = 0.0f;
    // The height starts at one line and grows by one with each line feed, so an empty text
    // measures zero by one line and a trailing line feed adds a line.
    float height = lineHeight;
    WalkText(
        strText,
        [&] {
            rowWidth = 0.0f;
            height += lineHeight;
            return true;
        },
        [&](unsigned char code) {
            // Neighbouring cells overlap by their margins, so a cell of 14 texels with a margin of
            // 3 advances the row by 8.
            rowWidth += CellWidthTexels(code) - doubleMargin;
            // The maximum is updated at each glyph, so the last row needs no extra step after the
            // walk.
            if (rowWidth > widest)
            {
                widest = rowWidth;
            }
            return true;
        });
    // The casts drop the fraction: 57.8 texels are reported as 57.
    pSize->cx = static_cast<LONG>(widest);
    pSize->cy = static_cast<LONG>(height);
    return S_OK;
}
