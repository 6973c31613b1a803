// The GDI font and the placement of the glyphs in the atlas.
#include <math.h>

#include "font/font_gdi.h"
#include "font/texture_font.h"

FontGdiSeams g_fontGdi = {CreateDIBSection};

namespace
{

const int POINTS_PER_INCH = 72;
const float MARGIN_PER_X_HEIGHT = 0.3f;

} // namespace

// The scale is applied to the resolution and cut to a whole number before MulDiv rounds the
// result. At 96 pixels per inch, 12 points give 16 pixels; with scale 0.9 the resolution becomes
// 86 and the height 14.
int ScaledPixelHeight(HDC hDC, DWORD dwPointSize, float textScale)
{
    const int pixelsPerInch = GetDeviceCaps(hDC, LOGPIXELSY);
    const int scaledPixelsPerInch = static_cast<int>(static_cast<float>(pixelsPerInch) * textScale);
    return MulDiv(static_cast<int>(dwPointSize), scaledPixelsPerInch, POINTS_PER_INCH);
}

// The caller owns the font and has to select it into the dc itself.
HRESULT CTextureFont::MakeGdiFont(HDC hDC, HFONT* phFont)
{
    const int pixelHeight = ScaledPixelHeight(hDC, pointSize, textScale);
    const int weight = (styleFlags & FONT_STYLE_BOLD) ? FW_BOLD : FW_NORMAL;
    const DWORD dwItalic = (styleFlags & FONT_STYLE_ITALIC) ? TRUE : FALSE;
    // A negative height asks for that character height, not cell height.
    *phFont = CreateFontA(-pixelHeight, 0, 0, 0, weight, dwItalic, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                          VARIABLE_PITCH | FF_DONTCARE, faceName);
    return *phFont ? S_OK : E_FAIL;
}

// Measuring and painting share this walk, so with the same font and atlas size they place the
// glyphs alike. D3DERR_MOREDATA tells BuildDeviceResources to grow the atlas or shrink the font;
// E_FAIL ends the build.
HRESULT CTextureFont::LayOutGlyphs(HDC hDC, BOOL measureOnly)
{
    SIZE sizeX = {};
    if (!GetTextExtentPoint32A(hDC, "x", 1, &sizeX))
    {
        return E_FAIL;
    }
    // Recomputed on each pass because a shrunken font needs a smaller margin: a text height of 16
    // gives 4.8, rounded up to 5.
    glyphMargin = static_cast<DWORD>(ceilf(static_cast<float>(sizeX.cy) * MARGIN_PER_X_HEIGHT));

    // The pen marks the glyph itself, a margin inside its cell, so subtracting the margin from the
    // unsigned x below cannot wrap.
    DWORD x = glyphMargin;
    DWORD y = 0;
    for (int code = FIRST_GLYPH_CODE; code <= LAST_DRAWABLE_CODE; ++code)
    {
        const char strChar[2] = {static_cast<char>(code), '\0'};
        SIZE sizeChar = {};
        if (!GetTextExtentPoint32A(hDC, strChar, 1, &sizeChar))
        {
            return E_FAIL;
        }
        const DWORD cx = static_cast<DWORD>(sizeChar.cx);
        const DWORD cy = static_cast<DWORD>(sizeChar.cy);

        // Only the height stops a layout: a glyph wider than the atlas still
        // goes in at the start of the next row.
        if (x + cx + glyphMargin > atlasWidth)
        {
            x = glyphMargin;
            // One empty row separates the lines of glyphs. At height 16 they start at 0, 17, 34
            // and so on, and a side of 128 holds seven.
            y = y + cy + 1;
        }
        if (y + cy > atlasHeight)
        {
            return D3DERR_MOREDATA;
        }

        if (!measureOnly)
        {
            if (!ExtTextOutA(hDC, static_cast<int>(x), static_cast<int>(y), ETO_OPAQUE, NULL, strChar, 1,
                             NULL))
            {
                return E_FAIL;
            }
            float* rect = glyphRects[code - FIRST_GLYPH_CODE];
            // The stored cell includes both margins. With margin 5, a glyph 9 wide at x 5 spans 0
            // to 19 of the atlas width; drawing takes the 10 back as overlap.
            rect[0] = static_cast<float>(x - glyphMargin) / static_cast<float>(atlasWidth);
            rect[1] = static_cast<float>(y) / static_cast<float>(atlasHeight);
            rect[2] = static_cast<float>(x + cx + glyphMargin) / static_cast<float>(atlasWidth);
            rect[3] = static_cast<float>(y + cy) / static_cast<float>(atlasHeight);
        }

        // Two margins keep neighbouring cells apart: after that glyph the pen is at 24 and the
        // next cell begins at 19.
        x = x + cx + 2 * glyphMargin;
    }
    return S_OK;
}
