// Text as quads in world space, and the extent of a text in atlas texels.
#include "font/text_batch.h"
#include "font/texture_font.h"

namespace
{

// Ten atlas texels make one world unit.
const float kTexelsPerWorldUnit = 10.0f;
const float kWorldTextNormalZ = -1.0f;

void SetWorldVertex(WorldTextVertex* pVertex, float x, float y, float tu, float tv)
{
    pVertex->x = x;
    pVertex->y = y;
    pVertex->z = 0.0f;
    pVertex->nx = 0.0f;
    pVertex->ny = 0.0f;
    pVertex->nz = kWorldTextNormalZ;
    pVertex->tu = tu;
    pVertex->tv = tv;
}

// Two triangles over the cell w x h whose lower left corner is (x, y), y
// growing upward.
void WriteWorldQuad(WorldTextVertex* pQuad, float x, float y, float w, float h, const float* rect)
{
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
    if (!strText || !ReadyToDraw())
    {
        return E_FAIL;
    }
    BeginTextState(WORLD_TEXT_FVF, sizeof(WorldTextVertex), dwFlags);

    float x = 0.0f;
    float y = 0.0f;
    if (dwFlags & (TEXT_CENTER_X | TEXT_CENTER_Y))
    {
        SIZE sizeText = {};
        MeasureText(strText, &sizeText);
        if (dwFlags & TEXT_CENTER_X)
        {
            x = -(static_cast<float>(sizeText.cx) / kTexelsPerWorldUnit) / 2.0f;
        }
        if (dwFlags & TEXT_CENTER_Y)
        {
            y = -(static_cast<float>(sizeText.cy) / kTexelsPerWorldUnit) / 2.0f;
        }
    }
    if (dwFlags & TEXT_TWO_SIDED)
    {
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }

    x = x - static_cast<float>(glyphMargin) / kTexelsPerWorldUnit;
    const float lineStart = x;
    const float lineHeight = LineHeightTexels() / kTexelsPerWorldUnit;
    const float doubleMargin = static_cast<float>(2 * glyphMargin) / kTexelsPerWorldUnit;
    const float texelsPerUnit = kTexelsPerWorldUnit * textScale;

    CTextBatch batch(device, vertexBuffer, sizeof(WorldTextVertex));
    batch.Open();
    for (const unsigned char* pChar = reinterpret_cast<const unsigned char*>(strText); *pChar != '\0';
         ++pChar)
    {
        const unsigned char code = *pChar;
        if (code == '\n')
        {
            x = lineStart;
            y = y - lineHeight;
            continue;
        }
        if (!IsDrawableCode(code))
        {
            continue;
        }
        const float w = CellWidthTexels(code) / texelsPerUnit;
        const float h = CellHeightTexels(code) / texelsPerUnit;
        if (code != ' ')
        {
            WorldTextVertex* pQuad = static_cast<WorldTextVertex*>(batch.NextGlyph());
            if (!pQuad)
            {
                break;
            }
            WriteWorldQuad(pQuad, x, y, w, h, glyphRects[code - FIRST_GLYPH_CODE]);
            batch.GlyphWritten();
        }
        x = x + w - doubleMargin;
    }
    const HRESULT hr = batch.Close();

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
    float height = lineHeight;
    for (const unsigned char* pChar = reinterpret_cast<const unsigned char*>(strText); *pChar != '\0';
         ++pChar)
    {
        const unsigned char code = *pChar;
        if (code == '\n')
        {
            rowWidth = 0.0f;
            height += lineHeight;
            continue;
        }
        if (!IsDrawableCode(code))
        {
            continue;
        }
        rowWidth += CellWidthTexels(code) - doubleMargin;
        if (rowWidth > widest)
        {
            widest = rowWidth;
        }
    }
    pSize->cx = static_cast<LONG>(widest);
    pSize->cy = static_cast<LONG>(height);
    return S_OK;
}
