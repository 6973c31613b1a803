// The GDI font and the glyph layout with the platform's real GDI: the
// application's Arial 12 points bold, measured independently here.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <string>
#include <vector>

#include "font/texture_font.h"

namespace
{

// Checks the font object without any device: the GDI font it asks for, the fields it starts with,
// the cells it gives the glyphs and the pixels it paints. GdiCanvas makes a memory dc holding the
// font under test, with a bitmap when something is to be painted. LayOutGlyphs then measures or
// paints into that dc and fills glyphRects with fractions of the atlas, which CellOf turns back
// into texels to compare with the canvas's own measurements. textScale and the atlas sides are set
// by hand before these calls, because the font's results depend on them.
const float UNTOUCHED = -7.0f;

// A memory dc with a white-on-black DIB of the given side, holding one GDI
// font of the object under test.
class GdiCanvas
{
public:
    // A side of 0 gives a canvas for measuring alone. The font's textScale must be set before this
    // runs, as the GDI font is made here.
    explicit GdiCanvas(CTextureFont* pFont, DWORD dwSide = 0)
    {
        hDC = CreateCompatibleDC(NULL);
        // One logical unit is one pixel in this mode, so measured extents compare directly with
        // texels.
        SetMapMode(hDC, MM_TEXT);
        // After a failure hOldFont stays NULL and no bitmap is made; the tests check hFont before
        // they rely on it.
        if (FAILED(pFont->MakeGdiFont(hDC, &hFont)))
        {
            return;
        }
        hOldFont = static_cast<HFONT>(SelectObject(hDC, hFont));
        if (dwSide > 0)
        {
            BITMAPINFO info = {};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = static_cast<LONG>(dwSide);
            // A negative height stores the rows from the top down, so pixel (x, y) is pBits[y *
            // side + x].
            info.bmiHeader.biHeight = -static_cast<LONG>(dwSide);
            info.bmiHeader.biPlanes = 1;
            // At 32 bits a pixel is one DWORD and the rows need no padding.
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            void* pBitsOut = NULL;
            hBitmap = CreateDIBSection(hDC, &info, DIB_RGB_COLORS, &pBitsOut, NULL, 0);
            // The bits belong to the bitmap and are gone once the destructor deletes it.
            pBits = static_cast<const DWORD*>(pBitsOut);
            hOldBitmap = static_cast<HBITMAP>(SelectObject(hDC, hBitmap));
            SetTextColor(hDC, RGB(255, 255, 255));
            SetBkColor(hDC, RGB(0, 0, 0));
            // Text is placed by the top left corner of its cell and leaves the current position
            // alone, so a painted glyph lands where the layout's coordinates say.
            SetTextAlign(hDC, TA_LEFT | TA_TOP | TA_NOUPDATECP);
        }
    }
    ~GdiCanvas()
    {
        // GDI refuses to delete objects that are selected into a dc, so the old bitmap and font
        // are put back before theirs are deleted, and the dc goes last.
        if (hBitmap)
        {
            SelectObject(hDC, hOldBitmap);
            DeleteObject(hBitmap);
        }
        if (hFont)
        {
            SelectObject(hDC, hOldFont);
            DeleteObject(hFont);
        }
        DeleteDC(hDC);
    }
    // cx is the advance width and cy the height of the font's cell, which is the same for each
    // character of a font.
    SIZE Measure(char c) const
    {
        SIZE size = {};
        const char str[2] = {c, '\0'};
        GetTextExtentPoint32A(hDC, str, 1, &size);
        return size;
    }

    HDC hDC = NULL;
    HFONT hFont = NULL;
    HFONT hOldFont = NULL;
    HBITMAP hBitmap = NULL;
    HBITMAP hOldBitmap = NULL;
    const DWORD* pBits = NULL;
};

void FillGlyphTable(CTextureFont* pFont, float value)
{
    for (auto& rect : pFont->glyphRects)
    {
        for (float& edge : rect)
        {
            edge = value;
        }
    }
}

// Texel edges of a cell, exact for the power-of-two sides the atlas uses.
struct CellTexels
{
    LONG left, top, right, bottom;
};

// The table starts at FIRST_GLYPH_CODE, so a code is shifted before it indexes. The edges are
// stored as fractions: 26 / 256 = 0.1015625, times 256, is texel 26 again.
CellTexels CellOf(const CTextureFont& font, int code)
{
    const float* rect = font.glyphRects[code - FIRST_GLYPH_CODE];
    return {static_cast<LONG>(lroundf(rect[0] * font.atlasWidth)),
            static_cast<LONG>(lroundf(rect[1] * font.atlasHeight)),
            static_cast<LONG>(lroundf(rect[2] * font.atlasWidth)),
            static_cast<LONG>(lroundf(rect[3] * font.atlasHeight))};
}

// What the font asks GDI for, read back from the font object GDI made.
LOGFONTA RequestOf(HFONT hFont)
{
    LOGFONTA logFont = {};
    GetObjectA(hFont, sizeof(logFont), &logFont);
    return logFont;
}

TEST(FontGdiFont, ArialTwelvePointsBoldAsksForSixteenPixelCharacters)
{
    CTextureFont font("Arial", 12, FONT_STYLE_BOLD);
    // The requested height is multiplied by this scale, so it needs a value before the canvas
    // makes the font.
    font.textScale = 1.0f;
    GdiCanvas canvas(&font);
    ASSERT_NE(nullptr, canvas.hFont);
    const LOGFONTA request = RequestOf(canvas.hFont);
    // The height expected below holds at this resolution: 12 points x 96 / 72 = 16 pixels.
    ASSERT_EQ(96, GetDeviceCaps(canvas.hDC, LOGPIXELSY));
    // Negative: the character height, not the cell height.
    EXPECT_EQ(-16, request.lfHeight);
    EXPECT_EQ(0, request.lfWidth);
    EXPECT_EQ(FW_BOLD, request.lfWeight);
    EXPECT_EQ(0, request.lfItalic);
    EXPECT_EQ(0, request.lfUnderline);
    EXPECT_EQ(0, request.lfStrikeOut);
    EXPECT_EQ(DEFAULT_CHARSET, request.lfCharSet);
    EXPECT_EQ(ANTIALIASED_QUALITY, request.lfQuality);
    EXPECT_EQ(VARIABLE_PITCH | FF_DONTCARE, request.lfPitchAndFamily);
    EXPECT_STREQ("Arial", request.lfFaceName);
    char strFace[LF_FACESIZE] = {};
    // Asks for the face GDI really selected, which can differ from the name requested.
    GetTextFaceA(canvas.hDC, sizeof(strFace), strFace);
    // Without Arial itself the platform's metric-compatible stand-in answers.
    EXPECT_TRUE(std::string(strFace) == "Arial" || std::string(strFace) == "Liberation Sans") << strFace;
}

TEST(FontGdiFont, StyleAndScaleReachGdi)
{
    struct Case
    {
        DWORD pointSize;
        DWORD styleFlags;
        float textScale;
        LONG height;
        LONG weight;
        BYTE italic;
    } cases[] = {
        // 96 dpi x 0.5 = 48; 24 x 48 / 72 = 16.
        {24, FONT_STYLE_ITALIC, 0.5f, -16, FW_NORMAL, 1},
        // 96 x 0.9 = 86.4, cut to 86; 12 x 86 / 72 = 14.33, rounded to 14.
        {12, FONT_STYLE_BOLD | FONT_STYLE_ITALIC | FONT_STYLE_DEPTH_TEST, 0.9f, -14, FW_BOLD, 1},
        // 96 x 0.3 = 28.8, cut to 28; 10 x 28 / 72 = 3.89, rounded to 4.
        {10, FONT_STYLE_DEPTH_TEST, 0.3f, -4, FW_NORMAL, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.textScale);
        CTextureFont font("Arial", c.pointSize, c.styleFlags);
        // Assigned before the canvas is built, since its constructor is what makes the GDI font.
        font.textScale = c.textScale;
        GdiCanvas canvas(&font);
        ASSERT_NE(nullptr, canvas.hFont);
        const LOGFONTA request = RequestOf(canvas.hFont);
        EXPECT_EQ(c.height, request.lfHeight);
        EXPECT_EQ(c.weight, request.lfWeight);
        EXPECT_EQ(c.italic, request.lfItalic);
    }
}

TEST(FontConstruction, FaceNameOfEightyOrMoreCharactersIsCutToSeventyNine)
{
    // Lengths on both sides of the limit: 78 and 79 stay whole, while 80, 81 and 120 all end up as
    // 79 characters and a terminating zero.
    for (size_t length : {78u, 79u, 80u, 81u, 120u})
    {
        SCOPED_TRACE(length);
        const std::string strName(length, 'Q');
        CTextureFont font(strName.c_str(), 12, FONT_STYLE_BOLD);
        EXPECT_EQ(std::min<size_t>(length, 79), strlen(font.faceName));
        // What remains must be the beginning of the given name and nothing else.
        EXPECT_EQ(0, strncmp(font.faceName, strName.c_str(), strlen(font.faceName)));
        // GDI still makes a font of the cut name (its nearest match).
        font.textScale = 1.0f;
        GdiCanvas canvas(&font);
        EXPECT_NE(nullptr, canvas.hFont);
    }
}

TEST(FontConstruction, StartsDetached)
{
    CTextureFont font("Arial", 12, FONT_STYLE_BOLD);
    EXPECT_STREQ("Arial", font.faceName);
    EXPECT_EQ(12u, font.pointSize);
    EXPECT_EQ(static_cast<DWORD>(FONT_STYLE_BOLD), font.styleFlags);
    EXPECT_EQ(0u, font.glyphMargin);
    EXPECT_EQ(nullptr, font.device);
    EXPECT_EQ(nullptr, font.atlas);
    EXPECT_EQ(nullptr, font.vertexBuffer);
    EXPECT_EQ(nullptr, font.savedState);
    EXPECT_EQ(nullptr, font.drawState);
    // Every release runs safely on nothing, twice.
    EXPECT_EQ(S_OK, font.FreeVolatileResources());
    EXPECT_EQ(S_OK, font.FreeVolatileResources());
    EXPECT_EQ(S_OK, font.FreeDeviceResources());
    EXPECT_EQ(S_OK, font.FreeDeviceResources());
}

// A font with its scale and atlas sides set by hand, which is all the layout needs, so no texture
// or device is made. The glyph table is marked beforehand to show which entries a layout writes.
class FontLayoutTest : public ::testing::Test
{
protected:
    // Large enough for the glyphs at 16 pixels, where 128 is too small, and a power of two, so
    // CellOf gets exact texels back.
    static const DWORD SIDE = 256;
    void SetUp() override
    {
        font.textScale = 1.0f;
        font.atlasWidth = font.atlasHeight = SIDE;
        FillGlyphTable(&font, UNTOUCHED);
    }
    CTextureFont font{"Arial", 12, FONT_STYLE_BOLD};
};

TEST_F(FontLayoutTest, MarginIsThreeTenthsOfTheHeightOfXRoundedUp)
{
    GdiCanvas canvas(&font);
    // TRUE asks for measuring only: the margin is computed and the fit tested, but no glyph is
    // painted and no table entry written. The canvas therefore needs no bitmap.
    ASSERT_EQ(S_OK, font.LayOutGlyphs(canvas.hDC, TRUE));
    const SIZE sizeX = canvas.Measure('x');
    // Computed from the same cell height as the font uses: a height of 19 would give 5.7 and so a
    // margin of 6.
    EXPECT_EQ(static_cast<DWORD>(ceilf(sizeX.cy * 0.3f)), font.glyphMargin);
    EXPECT_GT(font.glyphMargin, 0u);
    // Measuring places nothing.
    EXPECT_EQ(UNTOUCHED, font.glyphRects[0][0]);
}

TEST_F(FontLayoutTest, CellsOfARowTouchAndRowsAreOneTexelApart)
{
    // Needs a bitmap, because a layout with FALSE paints the glyphs while it fills the table.
    GdiCanvas canvas(&font, SIDE);
    ASSERT_EQ(S_OK, font.LayOutGlyphs(canvas.hDC, FALSE));
    const LONG margin = static_cast<LONG>(font.glyphMargin);
    int rows = 1;
    for (int code = FIRST_GLYPH_CODE; code <= LAST_DRAWABLE_CODE; ++code)
    {
        SCOPED_TRACE(code);
        const SIZE size = canvas.Measure(static_cast<char>(code));
        const CellTexels cell = CellOf(font, code);
        // A cell is the advance width with one margin on either side: a glyph 9 wide with margins
        // of 6 takes 21 texels.
        EXPECT_EQ(size.cx + 2 * margin, cell.right - cell.left);
        EXPECT_EQ(size.cy, cell.bottom - cell.top);
        EXPECT_LE(cell.right, static_cast<LONG>(SIDE));
        EXPECT_LE(cell.bottom, static_cast<LONG>(SIDE));
        if (code == FIRST_GLYPH_CODE)
        {
            EXPECT_EQ(0, cell.left);
            EXPECT_EQ(0, cell.top);
            continue;
        }
        const CellTexels previous = CellOf(font, code - 1);
        // An equal top means the same row, where the cells must touch. Any other top has to be the
        // start of a new row.
        if (cell.top == previous.top)
        {
            EXPECT_EQ(previous.right, cell.left);
        }
        else
        {
            ++rows;
            EXPECT_EQ(0, cell.left);
            // The free texel row keeps texture filtering from mixing the feet of one row into the
            // heads of the next: if a row ends at 19, the next starts at 20.
            EXPECT_EQ(previous.bottom + 1, cell.top);
            // The row broke because this cell would not have fitted.
            EXPECT_GT(previous.right + size.cx + 2 * margin, static_cast<LONG>(SIDE));
        }
    }
    // With a single row the branch for a new row would not have been tested.
    EXPECT_GT(rows, 1);
    // The space is laid out like every glyph; 127 never is.
    EXPECT_GT(font.glyphRects[0][2], font.glyphRects[0][0]);
    for (float edge : font.glyphRects[127 - FIRST_GLYPH_CODE])
    {
        EXPECT_EQ(UNTOUCHED, edge);
    }
}

TEST_F(FontLayoutTest, PaintsEveryGlyphInsideTheCells)
{
    GdiCanvas canvas(&font, SIDE);
    ASSERT_EQ(S_OK, font.LayOutGlyphs(canvas.hDC, FALSE));
    // GDI may hold drawing calls back in a batch, so they must be carried out before the bits are
    // read directly.
    GdiFlush();
    // Which cell each texel belongs to, and whether it is a margin texel.
    std::vector<int> owner(SIDE * SIDE, 0);
    std::vector<bool> inMargin(SIDE * SIDE, false);
    const LONG margin = static_cast<LONG>(font.glyphMargin);
    for (int code = FIRST_GLYPH_CODE; code <= LAST_DRAWABLE_CODE; ++code)
    {
        const CellTexels cell = CellOf(font, code);
        for (LONG y = cell.top; y < cell.bottom; ++y)
        {
            for (LONG x = cell.left; x < cell.right; ++x)
            {
                owner[y * SIDE + x] = code;
                // The right edge is exclusive, so the right margin covers right - margin up to
                // right - 1.
                inMargin[y * SIDE + x] = x < cell.left + margin || x >= cell.right - margin;
            }
        }
    }
    int litOutsideCells = 0;
    int litInMargins = 0;
    std::vector<int> litBetweenMargins(128, 0);
    for (DWORD i = 0; i < SIDE * SIDE; ++i)
    {
        // White text on black gives the three colour bytes the same coverage, so the lowest one is
        // enough; it is also the byte the texel conversion reads.
        if ((canvas.pBits[i] & 0xFF) == 0)
        {
            continue;
        }
        // Pixels outside any cell are counted first, because no drawn quad would show them and
        // they would point to a wrong position.
        if (owner[i] == 0)
        {
            ++litOutsideCells;
        }
        else if (inMargin[i])
        {
            ++litInMargins;
        }
        else
        {
            ++litBetweenMargins[owner[i]];
        }
    }
    EXPECT_EQ(0, litOutsideCells);
    // Overhanging strokes (j, f, y) may reach into the margins; the margins
    // exist so that they stay in the glyph's own cell. They are few.
    EXPECT_LT(litInMargins, 100);
    // The space has a cell like the others but must leave no ink in it.
    EXPECT_EQ(0, litBetweenMargins[' ']);
    for (int code = '!'; code <= LAST_DRAWABLE_CODE; ++code)
    {
        // Catches a glyph that got its cell but was painted elsewhere or not at all.
        EXPECT_GT(litBetweenMargins[code], 0) << "glyph " << static_cast<char>(code) << " left no pixel";
    }
}

TEST_F(FontLayoutTest, TooSmallAtlasAsksForMoreRoom)
{
    GdiCanvas canvas(&font);
    // The layout reads the sides from the font at each call, so one canvas serves all three sizes.
    font.atlasWidth = font.atlasHeight = 64;
    EXPECT_EQ(D3DERR_MOREDATA, font.LayOutGlyphs(canvas.hDC, TRUE));
    font.atlasWidth = font.atlasHeight = 128;
    // Kept and compared at the end, so that the result at 128 is judged after both the clearly too
    // small and the sufficient side.
    const HRESULT hr128 = font.LayOutGlyphs(canvas.hDC, TRUE);
    font.atlasWidth = font.atlasHeight = 256;
    EXPECT_EQ(S_OK, font.LayOutGlyphs(canvas.hDC, TRUE));
    // At 16 pixels the glyphs need more than 128 texels square.
    EXPECT_EQ(D3DERR_MOREDATA, hr128);
}

// The lowest byte is the coverage, and its upper nibble becomes the alpha of a white texel. 0x0F
// has an upper nibble of 0 and turns into 0, colour included, while 0x10 gives 0x1FFF. The other
// bytes are ignored: 0x00FFFF0F is still transparent and 0x00FF0070 gives 0x7FFF.
TEST(FontTexelConversion, CoverageBelowSixteenIsTransparentElseWhiteWithTheUpperNibble)
{
    struct Case
    {
        DWORD pixel;
        WORD texel;
    } cases[] = {
        {0x00000000, 0x0000}, {0x0000000F, 0x0000}, {0x00FFFF0F, 0x0000}, {0x00000010, 0x1FFF},
        {0x0000001F, 0x1FFF}, {0x00000080, 0x8FFF}, {0x000000EF, 0xEFFF}, {0x000000FF, 0xFFFF},
        {0x00FFFFFF, 0xFFFF}, {0xFF000000, 0x0000}, {0x00FF0070, 0x7FFF},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.texel, AtlasTexelFromPixel(c.pixel)) << std::hex << c.pixel;
    }
}

} // namespace
