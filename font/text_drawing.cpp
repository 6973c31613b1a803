// Text in render-target pixels and text placed relative to the viewport.
#include "font/text_walk.h"
#include "font/texture_font.h"

namespace
{

// Screen depth of text drawn in pixels.
const float SCREEN_TEXT_DEPTH = 0.9f;
// Pixel centres sit half a pixel in, so cells land texel for texel.
const float PIXEL_CENTRE = 0.5f;

void SetScreenVertex(ScreenTextVertex* pVertex, float x, float y, float z, DWORD dwColor, float tu, float tv)
{
    pVertex->x = x - PIXEL_CENTRE;
    pVertex->y = y - PIXEL_CENTRE;
    pVertex->z = z;
    pVertex->rhw = 1.0f;
    pVertex->colour = dwColor;
    pVertex->tu = tu;
    pVertex->tv = tv;
}

// Two triangles over the cell w x h at (x, y), y growing downward.
void WriteScreenQuad(ScreenTextVertex* pQuad, float x, float y, float w, float h, float z, DWORD dwColor,
                     const float* rect)
{
    const float left = rect[0], top = rect[1], right = rect[2], bottom = rect[3];
    SetScreenVertex(&pQuad[0], x, y + h, z, dwColor, left, bottom);
    SetScreenVertex(&pQuad[1], x, y, z, dwColor, left, top);
    SetScreenVertex(&pQuad[2], x + w, y + h, z, dwColor, right, bottom);
    SetScreenVertex(&pQuad[3], x + w, y, z, dwColor, right, top);
    SetScreenVertex(&pQuad[4], x + w, y + h, z, dwColor, right, bottom);
    SetScreenVertex(&pQuad[5], x, y, z, dwColor, left, top);
}

// Screen and viewport text differ only in where the pen starts and how the
// cells scale; both draw quads at depth z in one colour.
template <typename CellOf>
HRESULT DrawScreenQuads(const CTextureFont& font, const char* strText, const TextPen& pen, CellOf cellOf,
                        float z, DWORD dwColor)
{
    return DrawTextQuads<ScreenTextVertex>(
        font.device, font.vertexBuffer, strText, pen, cellOf,
        [&](ScreenTextVertex* pQuad, float x, float y, const GlyphCell& cell, unsigned char code) {
            WriteScreenQuad(pQuad, x, y, cell.w, cell.h, z, dwColor,
                            font.glyphRects[code - FIRST_GLYPH_CODE]);
        });
}

} // namespace

void CTextureFont::BeginTextState(DWORD dwFvf, UINT stride, DWORD dwFlags)
{
    savedState->Capture();
    drawState->Apply();
    device->SetFVF(dwFvf);
    device->SetPixelShader(NULL);
    device->SetStreamSource(0, vertexBuffer, 0, stride);
    if (dwFlags & TEXT_FILTERED)
    {
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
}

HRESULT CTextureFont::DrawScreenText(float x, float y, DWORD dwColor, const char* strText, DWORD dwFlags)
{
    if (!strText || !ReadyToDraw())
    {
        return E_FAIL;
    }
    BeginTextState(SCREEN_TEXT_FVF, sizeof(ScreenTextVertex), dwFlags);

    const float doubleMargin = static_cast<float>(2 * glyphMargin);
    const float lineHeight = LineHeightTexels();
    const auto cellOf = [this](unsigned char code) {
        return GlyphCell{CellWidthTexels(code) / textScale, CellHeightTexels(code) / textScale};
    };
    if (dwFlags & (TEXT_CENTER_X | TEXT_CENTER_Y))
    {
        D3DVIEWPORT9 viewport = {};
        device->GetViewport(&viewport);
        if (dwFlags & TEXT_CENTER_X)
        {
            // Only the first line is centred; later lines start where it starts.
            const float lineWidth = FirstLineWidth(strText, doubleMargin, cellOf);
            x = (static_cast<float>(viewport.Width) - lineWidth) / 2.0f;
        }
        if (dwFlags & TEXT_CENTER_Y)
        {
            y = (static_cast<float>(viewport.Height) - lineHeight) / 2.0f;
        }
    }

    // The cell starts a margin left of the glyph.
    const TextPen pen = {x - static_cast<float>(glyphMargin), y, lineHeight, doubleMargin};
    const HRESULT hr = DrawScreenQuads(*this, strText, pen, cellOf, SCREEN_TEXT_DEPTH, dwColor);

    savedState->Apply();
    return hr;
}

HRESULT CTextureFont::DrawViewportText(float x, float y, float z, float widthScale, float heightScale,
                                       DWORD dwColor, const char* strText, DWORD dwFlags)
{
    if (!strText || !ReadyToDraw())
    {
        return E_FAIL;
    }
    BeginTextState(SCREEN_TEXT_FVF, sizeof(ScreenTextVertex), dwFlags);

    D3DVIEWPORT9 viewport = {};
    device->GetViewport(&viewport);
    const float viewportWidth = static_cast<float>(viewport.Width);
    const float viewportHeight = static_cast<float>(viewport.Height);
    const float lineHeight = LineHeightTexels();
    // Both factors follow the viewport height, so equal scales keep the
    // glyphs' proportions.
    const float kx = viewportHeight * widthScale / lineHeight;
    const float ky = viewportHeight * heightScale / lineHeight;
    const float doubleMargin = static_cast<float>(2 * glyphMargin) * kx;
    const auto cellOf = [this, kx, ky](unsigned char code) {
        return GlyphCell{CellWidthTexels(code) * kx, CellHeightTexels(code) * ky};
    };

    if (dwFlags & TEXT_CENTER_X)
    {
        x = -FirstLineWidth(strText, doubleMargin, cellOf) / viewportWidth;
    }
    if (dwFlags & TEXT_CENTER_Y)
    {
        y = -lineHeight / viewportHeight;
    }

    const float px = (x + 1.0f) * viewportWidth / 2.0f;
    const float py = (y + 1.0f) * viewportHeight / 2.0f;
    const TextPen pen = {px - static_cast<float>(glyphMargin) * kx, py, viewportHeight * heightScale,
                         doubleMargin};
    const HRESULT hr = DrawScreenQuads(*this, strText, pen, cellOf, z, dwColor);

    savedState->Apply();
    return hr;
}
