// The overlay font on the real Direct3D 9 device: the atlas it builds, the
// text it draws (compared pixel for pixel with a CPU model of the quads and
// the blending), the states it puts back, and depth.
#include <gtest/gtest.h>
#include <math.h>
#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

#include "font/texture_font.h"
#include "tests/support/device/real_device.h"

// Counts the program's own heap allocations while a test asks for it.
namespace
{
// While this is false the replaced operator new below counts nothing, so start-up and the test
// framework's own allocations go unnoticed. DrawingAllocatesNothing raises it just around the
// draws it measures.
bool g_countAllocations = false;
int g_allocationCount = 0;
} // namespace

// Replaces the global operator new for the whole test program, so it must behave as the standard
// one does: a usable pointer or std::bad_alloc, never NULL. Memory got by calling malloc directly,
// without new, is not counted.
__attribute__((noinline)) void* operator new(size_t size)
{
    if (g_countAllocations)
    {
        ++g_allocationCount;
    }
    // malloc(0) may return NULL, which the check below would take for exhausted memory; asking for
    // one byte avoids that.
    void* p = malloc(size ? size : 1);
    if (!p)
    {
        throw std::bad_alloc();
    }
    return p;
}

// Kept out of line so the compiler does not pair the inlined free with a
// new expression it sees elsewhere.
__attribute__((noinline)) void operator delete(void* p) noexcept
{
    free(p);
}

// The compiler may choose this sized form instead of the one above. Both must release with free,
// since every block comes from malloc in operator new; the size is not needed for that.
__attribute__((noinline)) void operator delete(void* p, size_t) noexcept
{
    free(p);
}

namespace
{

// The device, the model's image, the blue wall and the reset all use this size, so a pixel has the
// same index in each picture compared.
const UINT TARGET_WIDTH = 512;
const UINT TARGET_HEIGHT = 128;
// Full red, full green and no blue: over black, each blended shade keeps red equal to green and
// blue at zero, which the drawing test checks pixel by pixel.
const DWORD YELLOW = 0xFFFFFF00;
const DWORD BLACK = 0xFF000000;
const DWORD BLUE = 0xFF0000FF;
// Two lines, more than fifty glyphs: a full batch, a line feed, spaces.
const char SAMPLE_TEXT[] = "The quick brown fox jumps over the lazy dog 0123456789\n"
                           "TESSALY: noise, octaves & scale (1.5) {j|g}";
// Whole numbers, so the model's conversion to int loses nothing and glyph texels fall on whole
// pixels.
const float TEXT_X = 10.0f;
const float TEXT_Y = 20.0f;

// The member order is the one D3DFVF_XYZRHW | D3DFVF_DIFFUSE prescribes: position, reciprocal w,
// then colour. Its size is also the stride given to DrawPrimitiveUP, so a member added here would
// break the wall's drawing.
struct ScreenVertex
{
    float x, y, z, rhw;
    DWORD colour;
};

// The atlas texels, read back from the managed texture.
std::vector<WORD> ReadAtlas(const CTextureFont& font)
{
    // Sized and zeroed before the lock, so that after a failed lock the callers can still index
    // the whole atlas; the failure is recorded and the test goes on.
    std::vector<WORD> texels(static_cast<size_t>(font.atlasWidth) * font.atlasHeight, 0);
    D3DLOCKED_RECT lockedRect = {};
    if (FAILED(font.atlas->LockRect(0, &lockedRect, NULL, D3DLOCK_READONLY)))
    {
        ADD_FAILURE() << "atlas lock failed";
        return texels;
    }
    for (DWORD y = 0; y < font.atlasHeight; ++y)
    {
        // Pitch counts bytes and may exceed the width's two bytes per texel, so the row is found
        // in bytes before the cast to WORD.
        const WORD* pRow = reinterpret_cast<const WORD*>(static_cast<const BYTE*>(lockedRect.pBits) +
                                                         static_cast<size_t>(y) * lockedRect.Pitch);
        for (DWORD x = 0; x < font.atlasWidth; ++x)
        {
            texels[y * font.atlasWidth + x] = pRow[x];
        }
    }
    font.atlas->UnlockRect(0);
    return texels;
}

// The picture DrawScreenText must give with textScale 1.0: each glyph's cell
// texel for texel at its pen position, alpha-tested at 8 and blended with
// source alpha over the background.
std::vector<DWORD> ModelScreenText(const CTextureFont& font, const std::vector<WORD>& atlasTexels, float x,
                                   float y, DWORD dwColor, const char* strText, DWORD dwBackground)
{
    // Alpha is dropped here because Render masks it out of the picture this one is compared with.
    std::vector<DWORD> image(TARGET_WIDTH * TARGET_HEIGHT, dwBackground & 0x00FFFFFF);
    const int margin = static_cast<int>(font.glyphMargin);
    const int W = static_cast<int>(font.atlasWidth);
    const int H = static_cast<int>(font.atlasHeight);
    // A rectangle holds left, top, right and bottom as fractions of the atlas. The first entry is
    // the space, and its cell height serves as the line height.
    const float* space = font.glyphRects[0];
    const int lineHeight = static_cast<int>((space[3] - space[1]) * H);
    // A cell carries a margin on both sides of its glyph. Starting one margin to the left puts the
    // glyph itself, not its margin, at x.
    int penX = static_cast<int>(x) - margin;
    int penY = static_cast<int>(y);
    const int lineStart = penX;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(strText); *p; ++p)
    {
        if (*p == '\n')
        {
            penX = lineStart;
            penY += lineHeight;
            continue;
        }
        // The table covers codes 32 to 126. Any other byte is skipped without moving the pen;
        // reading the text as unsigned char keeps bytes above 127 from turning negative.
        if (*p < 32 || *p > 126)
        {
            continue;
        }
        const float* rect = font.glyphRects[*p - 32];
        // Scaling a fraction n / side gives n back exactly when the side is a power of two, as the
        // atlas test requires, so the truncation does not lose a texel.
        const int texLeft = static_cast<int>(rect[0] * W);
        const int texTop = static_cast<int>(rect[1] * H);
        const int w = static_cast<int>(rect[2] * W) - texLeft;
        const int h = static_cast<int>(rect[3] * H) - texTop;
        // A space paints nothing but still moves the pen below.
        for (int j = 0; *p != ' ' && j < h; ++j)
        {
            for (int i = 0; i < w; ++i)
            {
                const int px = penX + i;
                const int py = penY + j;
                if (px < 0 || py < 0 || px >= static_cast<int>(TARGET_WIDTH) ||
                    py >= static_cast<int>(TARGET_HEIGHT))
                {
                    continue;
                }
                // The top four bits of an A4R4G4B4 texel are its alpha; times 17 spreads 0..15
                // over 0..255, so 8 becomes 136 and 15 becomes 255.
                const int alpha = (atlasTexels[(texTop + j) * W + texLeft + i] >> 12) * 17;
                // The alpha test: only a nibble of 0 falls below 8, as a nibble of 1 already gives
                // 17.
                if (alpha < 8)
                {
                    continue;
                }
                // Blended onto what is already there, not onto the plain background: neighbouring
                // cells overlap by their margins, so a pixel can be touched twice.
                DWORD& dst = image[py * TARGET_WIDTH + px];
                DWORD blended = 0;
                for (int shift = 0; shift < 24; shift += 8)
                {
                    const int s = static_cast<int>((dwColor >> shift) & 0xFF);
                    const int d = static_cast<int>((dst >> shift) & 0xFF);
                    // Source alpha blending, rounded to the nearest by the 127. Yellow over blue
                    // with alpha 136 gives red and green 255 * 136 / 255 = 136 and blue 255 * 119
                    // / 255 = 119, that is 0x888877.
                    const int c = (s * alpha + d * (255 - alpha) + 127) / 255;
                    blended |= static_cast<DWORD>(c) << shift;
                }
                dst = blended;
            }
        }
        // The advance is the cell without its two margins, so the next cell's left margin overlaps
        // this cell's right one.
        penX += w - 2 * margin;
    }
    return image;
}

// Gives each test a fresh device and, through MakeFont, a font. Tests draw inside Render and
// compare the returned pixels, whose alpha is cleared, with ModelScreenText or with another
// Render.
class FontOnDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body, so no test runs with a NULL
        // device.
        ASSERT_TRUE(real.Create(TARGET_WIDTH, TARGET_HEIGHT));
        pDevice = real.device;
    }
    void TearDown() override
    {
        // Done here because the fixture's members, the device among them, are destroyed only after
        // TearDown: the font goes while its device still exists. Deleting NULL is harmless when no
        // font was made.
        delete pFont;
        pFont = NULL;
    }

    void MakeFont(DWORD dwStyle = FONT_STYLE_BOLD)
    {
        // Stored before the checks, so TearDown frees the font even when a build step fails. An
        // earlier font must be deleted first, or its pointer is lost.
        pFont = new CTextureFont("Arial", 12, dwStyle);
        ASSERT_EQ(S_OK, pFont->BuildDeviceResources(pDevice));
        ASSERT_EQ(S_OK, pFont->BuildVolatileResources());
    }

    // Clears, lets the caller draw inside a scene, and reads the target back.
    template <class Draw> std::vector<DWORD> Render(DWORD dwBackground, Draw draw)
    {
        // Depth is cleared to 1.0, the farthest value, so only what a test draws itself can hide
        // the text.
        pDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, dwBackground, 1.0f, 0);
        pDevice->BeginScene();
        draw();
        pDevice->EndScene();
        IDirect3DSurface9* pTarget = NULL;
        pDevice->GetRenderTarget(0, &pTarget);
        std::vector<DWORD> texels;
        UINT width = 0, height = 0;
        EXPECT_TRUE(ReadBackSurface(pDevice, pTarget, &texels, &width, &height));
        // GetRenderTarget added a reference. Left unreleased, it would make a later Reset of the
        // device fail.
        pTarget->Release();
        for (DWORD& texel : texels)
        {
            texel &= 0x00FFFFFF; // the back buffer has no alpha
        }
        return texels;
    }

    RealDevice real;
    // Borrowed from the RealDevice above and not released here; the font below is owned by the
    // fixture.
    IDirect3DDevice9* pDevice = NULL;
    CTextureFont* pFont = NULL;
};

::testing::AssertionResult ImagesMatch(const std::vector<DWORD>& expected, const std::vector<DWORD>& actual)
{
    if (expected.size() != actual.size())
    {
        return ::testing::AssertionFailure() << "sizes differ";
    }
    int mismatches = 0;
    char strFirst[128] = "";
    for (size_t i = 0; i < expected.size(); ++i)
    {
        if (!ColorsMatch(expected[i], actual[i], 2))
        {
            // Only the first difference is described, the rest are just counted. Index 1034 in a
            // picture 512 wide is reported as (10, 2).
            if (mismatches++ == 0)
            {
                snprintf(strFirst, sizeof(strFirst), "first at (%u, %u): expected %06lx, got %06lx",
                         static_cast<unsigned>(i % TARGET_WIDTH), static_cast<unsigned>(i / TARGET_WIDTH),
                         static_cast<unsigned long>(expected[i]), static_cast<unsigned long>(actual[i]));
            }
        }
    }
    if (mismatches > 0)
    {
        return ::testing::AssertionFailure() << mismatches << " pixels differ; " << strFirst;
    }
    return ::testing::AssertionSuccess();
}

// Saves a picture for a person to look at when TESSALY_FONT_SHOT names a file
// (raw BGRA rows, TARGET_WIDTH x TARGET_HEIGHT).
void SaveShot(const std::vector<DWORD>& image)
{
    const char* strPath = getenv("TESSALY_FONT_SHOT");
    if (!strPath)
    {
        return;
    }
    FILE* pFile = fopen(strPath, "wb");
    if (pFile)
    {
        for (DWORD texel : image)
        {
            // Render cleared the alpha, and with it left at zero a viewer could show the picture
            // as transparent.
            const DWORD opaque = texel | 0xFF000000;
            fwrite(&opaque, sizeof(opaque), 1, pFile);
        }
        fclose(pFile);
    }
}

// Counts the pixels that differ from the background. The background's alpha is masked because the
// pictures carry none.
int LitPixels(const std::vector<DWORD>& image, DWORD dwBackground)
{
    int lit = 0;
    for (DWORD texel : image)
    {
        lit += texel != (dwBackground & 0x00FFFFFF);
    }
    return lit;
}

// The layout rule, measured independently: do the glyphs of the selected
// font fit a square atlas of this side?
bool GlyphsFit(HDC hDC, DWORD dwSide)
{
    SIZE size = {};
    GetTextExtentPoint32A(hDC, "x", 1, &size);
    // Three tenths of the text height, rounded up: a height of 19 gives 5.7, so 6.
    const LONG margin = static_cast<LONG>(ceilf(size.cy * 0.3f));
    LONG x = margin, y = 0;
    for (char c = 32; c < 127; ++c)
    {
        GetTextExtentPoint32A(hDC, &c, 1, &size);
        // The right margin must fit as well. With side 128, margin 6, x at 110 and a glyph 13
        // wide, 110 + 13 + 6 = 129 is too much and the glyph starts a new row.
        if (x + size.cx + margin > static_cast<LONG>(dwSide))
        {
            x = margin;
            y += size.cy + 1;
        }
        // Tested for each glyph after a possible wrap, so a last row that only partly fits counts
        // as not fitting.
        if (y + size.cy > static_cast<LONG>(dwSide))
        {
            return false;
        }
        // One margin to the right of this glyph and one to the left of the next.
        x += size.cx + 2 * margin;
    }
    return true;
}

// Two independent checks of the atlas: GlyphsFit repeats the packing to show that no smaller side
// would do, and GDI paints the glyphs anew at the table's places for a comparison texel by texel.
TEST_F(FontOnDeviceTest, AtlasIsTheSmallestFittingSquareOfConvertedGlyphs)
{
    MakeFont();
    EXPECT_EQ(1.0f, pFont->textScale);
    EXPECT_EQ(pFont->atlasWidth, pFont->atlasHeight);
    EXPECT_GE(pFont->atlasWidth, 128u);
    // A power of two has a single bit set, so clearing its lowest bit leaves zero: 256 & 255 is 0,
    // while 384 & 383 is 256.
    EXPECT_EQ(0u, pFont->atlasWidth & (pFont->atlasWidth - 1)) << "not a power of two";

    D3DSURFACE_DESC desc = {};
    ASSERT_EQ(D3D_OK, pFont->atlas->GetLevelDesc(0, &desc));
    EXPECT_EQ(D3DFMT_A4R4G4B4, desc.Format);
    EXPECT_EQ(D3DPOOL_MANAGED, desc.Pool);
    EXPECT_EQ(pFont->atlasWidth, desc.Width);
    EXPECT_EQ(1u, pFont->atlas->GetLevelCount());

    // Paint the glyphs again at the places the table names, with the same font.
    HDC hDC = CreateCompatibleDC(NULL);
    HFONT hFont = NULL;
    ASSERT_EQ(S_OK, pFont->MakeGdiFont(hDC, &hFont));
    HGDIOBJ hOldFont = SelectObject(hDC, hFont);
    EXPECT_TRUE(GlyphsFit(hDC, pFont->atlasWidth));
    // 128 is the smallest side accepted, so at that size half the side may well fit too and proves
    // nothing.
    if (pFont->atlasWidth > 128)
    {
        EXPECT_FALSE(GlyphsFit(hDC, pFont->atlasWidth / 2));
    }
    const DWORD side = pFont->atlasWidth;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(side);
    // A negative height puts the top row first, the order in which ReadAtlas returns the texels.
    info.bmiHeader.biHeight = -static_cast<LONG>(side);
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a row needs no padding, so one index reaches the same texel in the bitmap and in
    // the atlas.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pBits = NULL;
    HBITMAP hBitmap = CreateDIBSection(hDC, &info, DIB_RGB_COLORS, &pBits, NULL, 0);
    ASSERT_NE(nullptr, hBitmap);
    HGDIOBJ hOldBitmap = SelectObject(hDC, hBitmap);
    // White on black makes any one colour channel the glyph's coverage; the comparison reads blue.
    SetTextColor(hDC, RGB(255, 255, 255));
    SetBkColor(hDC, RGB(0, 0, 0));
    for (char c = 32; c < 127; ++c)
    {
        const float* rect = pFont->glyphRects[c - 32];
        // The rectangle starts at the cell's margin, so the glyph's own origin lies one margin
        // further right.
        ExtTextOutA(hDC, static_cast<int>(rect[0] * side) + static_cast<int>(pFont->glyphMargin),
                    static_cast<int>(rect[1] * side), ETO_OPAQUE, NULL, &c, 1, NULL);
    }
    // GDI may hold drawing back in a batch; it must be finished before the bitmap's memory is read
    // directly.
    GdiFlush();
    const std::vector<WORD> atlasTexels = ReadAtlas(*pFont);
    int mismatches = 0;
    int lit = 0;
    for (size_t i = 0; i < atlasTexels.size(); ++i)
    {
        const DWORD blue = static_cast<const DWORD*>(pBits)[i] & 0xFF;
        // Coverage keeps its top four bits as alpha over white: 200 gives 12, hence 0xCFFF. Below
        // 16 the alpha would be zero, and then the whole texel is 0, not 0x0FFF.
        const WORD expected = blue >= 16 ? static_cast<WORD>(((blue >> 4) << 12) | 0x0FFF) : 0;
        mismatches += atlasTexels[i] != expected;
        lit += expected != 0;
    }
    EXPECT_EQ(0, mismatches);
    // Two blank pictures would match as well; this makes sure glyphs were really painted.
    EXPECT_GT(lit, 1000);
    // A bitmap or font still selected into a device context must not be deleted, so the old
    // objects go back first.
    SelectObject(hDC, hOldBitmap);
    DeleteObject(hBitmap);
    SelectObject(hDC, hOldFont);
    DeleteObject(hFont);
    DeleteDC(hDC);
}

TEST_F(FontOnDeviceTest, DrawnTextIsTheAtlasCellsInTheTextColourAndNothingElse)
{
    MakeFont();
    const std::vector<WORD> atlasTexels = ReadAtlas(*pFont);
    // Starts as a failure, so the check below passes only if the draw ran and returned S_OK.
    HRESULT hr = E_UNEXPECTED;
    const std::vector<DWORD> image =
        Render(BLACK, [&] { hr = pFont->DrawScreenText(TEXT_X, TEXT_Y, YELLOW, SAMPLE_TEXT, 0); });
    EXPECT_EQ(S_OK, hr);
    SaveShot(image);
    const std::vector<DWORD> expected =
        ModelScreenText(*pFont, atlasTexels, TEXT_X, TEXT_Y, YELLOW, SAMPLE_TEXT, BLACK);
    // Guards the comparison: a blank model would agree with a blank screen.
    EXPECT_GT(LitPixels(expected, BLACK), 1500);
    EXPECT_TRUE(ImagesMatch(expected, image));
    // Every lit pixel is a shade of the text colour.
    for (DWORD texel : image)
    {
        if (texel != 0)
        {
            // One step of difference is allowed for rounding in the blending. ASSERT stops at the
            // first bad pixel instead of reporting thousands.
            ASSERT_LE(abs(static_cast<int>((texel >> 16) & 0xFF) - static_cast<int>((texel >> 8) & 0xFF)), 1);
            ASSERT_EQ(0u, texel & 0xFF);
        }
    }
}

// Sets states unlike those the blended text needs, such as blending off, wireframe and fog on,
// draws, and reads each one back. A state that the drawing changes and does not restore then shows
// up.
TEST_F(FontOnDeviceTest, PutsTheCallersStatesBack)
{
    MakeFont();
    IDirect3DTexture9* pCallersTexture = NULL;
    ASSERT_EQ(D3D_OK,
              pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pCallersTexture, NULL));
    struct RenderStateCase
    {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } renderStates[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},      {D3DRS_ALPHABLENDENABLE, FALSE},     {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_ALPHATESTENABLE, FALSE},      {D3DRS_ALPHAREF, 0x80},
        {D3DRS_ALPHAFUNC, D3DCMP_LESS},   {D3DRS_FILLMODE, D3DFILL_WIREFRAME}, {D3DRS_CULLMODE, D3DCULL_CW},
        {D3DRS_FOGENABLE, TRUE},          {D3DRS_COLORWRITEENABLE, 0x7},       {D3DRS_CLIPPING, FALSE},
    };
    for (const RenderStateCase& c : renderStates)
    {
        pDevice->SetRenderState(c.state, c.value);
    }
    pDevice->SetTexture(0, pCallersTexture);
    pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
    pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);

    pDevice->BeginScene();
    EXPECT_EQ(S_OK,
              pFont->DrawScreenText(TEXT_X, TEXT_Y, YELLOW, SAMPLE_TEXT, TEXT_FILTERED | TEXT_CENTER_X));
    pDevice->EndScene();

    for (const RenderStateCase& c : renderStates)
    {
        // Matches no value in the table, so a read that fails to fill it in cannot pass.
        DWORD dwValue = 0xDEADBEEF;
        pDevice->GetRenderState(c.state, &dwValue);
        EXPECT_EQ(c.value, dwValue) << "render state " << c.state;
    }
    IDirect3DBaseTexture9* pTexture = NULL;
    pDevice->GetTexture(0, &pTexture);
    EXPECT_EQ(static_cast<IDirect3DBaseTexture9*>(pCallersTexture), pTexture);
    if (pTexture)
    {
        // GetTexture added a reference for the caller, which has to be given back.
        pTexture->Release();
    }
    DWORD dwValue = 0;
    pDevice->GetTextureStageState(0, D3DTSS_COLOROP, &dwValue);
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_SELECTARG2), dwValue);
    pDevice->GetTextureStageState(0, D3DTSS_ALPHAARG1, &dwValue);
    EXPECT_EQ(static_cast<DWORD>(D3DTA_CURRENT), dwValue);
    pDevice->GetTextureStageState(1, D3DTSS_COLOROP, &dwValue);
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_ADD), dwValue);
    pDevice->GetSamplerState(0, D3DSAMP_MINFILTER, &dwValue);
    EXPECT_EQ(static_cast<DWORD>(D3DTEXF_ANISOTROPIC), dwValue);
    pDevice->GetSamplerState(0, D3DSAMP_MAGFILTER, &dwValue);
    EXPECT_EQ(static_cast<DWORD>(D3DTEXF_ANISOTROPIC), dwValue);
    // What the drawing sets for itself stays set.
    pDevice->GetFVF(&dwValue);
    EXPECT_EQ(SCREEN_TEXT_FVF, dwValue);

    // The device holds its own reference to a bound texture, so it is unbound before the test lets
    // go of it.
    pDevice->SetTexture(0, NULL);
    pCallersTexture->Release();
}

// Draws the text after a wall that lies nearer, with the caller's depth test switched on in both
// cases. Only the font's style differs, so it alone decides whether the text shows.
TEST_F(FontOnDeviceTest, DepthTestOnlyWhenTheStyleAsksForIt)
{
    struct Case
    {
        const char* name;
        DWORD styleFlags;
        bool textVisible;
    } cases[] = {
        {"no depth test", FONT_STYLE_BOLD, true},
        {"depth test", FONT_STYLE_BOLD | FONT_STYLE_DEPTH_TEST, false},
    };
    // A blue wall nearer than the text's depth of 0.9, over the whole target.
    const float right = static_cast<float>(TARGET_WIDTH), bottom = static_cast<float>(TARGET_HEIGHT);
    // In strip order: top left, top right, bottom left, bottom right, which makes two triangles
    // covering the target.
    const ScreenVertex wall[4] = {
        {0.0f, 0.0f, 0.1f, 1.0f, BLUE},
        {right, 0.0f, 0.1f, 1.0f, BLUE},
        {0.0f, bottom, 0.1f, 1.0f, BLUE},
        {right, bottom, 0.1f, 1.0f, BLUE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        delete pFont;
        pFont = NULL;
        MakeFont(c.styleFlags);
        const std::vector<WORD> atlasTexels = ReadAtlas(*pFont);
        const std::vector<DWORD> image = Render(BLACK, [&] {
            // The wall must write its depth of 0.1 as well as its colour, or there would be
            // nothing to hide the text at 0.9.
            pDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
            pDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
            pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
            pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            // With no texture and the second argument selected, the wall takes its vertex colour
            // unchanged.
            pDevice->SetTexture(0, NULL);
            pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
            pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
            pDevice->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
            pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, wall, sizeof(ScreenVertex));
            pFont->DrawScreenText(TEXT_X, TEXT_Y, YELLOW, SAMPLE_TEXT, 0);
        });
        if (c.textVisible)
        {
            EXPECT_TRUE(ImagesMatch(
                ModelScreenText(*pFont, atlasTexels, TEXT_X, TEXT_Y, YELLOW, SAMPLE_TEXT, BLUE), image));
        }
        else
        {
            // Not one pixel may differ from blue, which also shows that the wall covers the whole
            // target.
            EXPECT_EQ(0, LitPixels(image, BLUE));
        }
    }
}

TEST_F(FontOnDeviceTest, SurvivesAResetAndDrawsTheSameAfterIt)
{
    MakeFont();
    const std::vector<DWORD> before =
        Render(BLACK, [&] { pFont->DrawScreenText(TEXT_X, TEXT_Y, YELLOW, SAMPLE_TEXT, 0); });
    // Remembered to show that the reset leaves the same texture in use: managed textures outlive a
    // Reset.
    IDirect3DTexture9* pAtlas = pFont->atlas;

    EXPECT_EQ(S_OK, pFont->FreeVolatileResources());
    D3DPRESENT_PARAMETERS presentParams = {};
    // The same size as before, so the two pictures can be compared index by index.
    presentParams.BackBufferWidth = TARGET_WIDTH;
    presentParams.BackBufferHeight = TARGET_HEIGHT;
    presentParams.BackBufferFormat = D3DFMT_X8R8G8B8;
    presentParams.BackBufferCount = 1;
    presentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
    presentParams.hDeviceWindow = real.window;
    presentParams.Windowed = TRUE;
    // Render clears the depth buffer too, so the reset device needs one again.
    presentParams.EnableAutoDepthStencil = TRUE;
    presentParams.AutoDepthStencilFormat = D3DFMT_D16;
    presentParams.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    // Reset fails while any default-pool object lives: the font keeps none.
    ASSERT_EQ(D3D_OK, pDevice->Reset(&presentParams));
    ASSERT_EQ(S_OK, pFont->BuildVolatileResources());
    EXPECT_EQ(pAtlas, pFont->atlas);

    const std::vector<DWORD> after =
        Render(BLACK, [&] { pFont->DrawScreenText(TEXT_X, TEXT_Y, YELLOW, SAMPLE_TEXT, 0); });
    EXPECT_TRUE(ImagesMatch(before, after));
}

TEST_F(FontOnDeviceTest, DrawingAllocatesNothing)
{
    MakeFont();
    pDevice->BeginScene();
    pFont->DrawScreenText(TEXT_X, TEXT_Y, YELLOW, SAMPLE_TEXT, 0); // warm up the driver
    // Reset after the warm-up draw, so anything allocated once on first use stays out of the
    // count.
    g_allocationCount = 0;
    g_countAllocations = true;
    for (int i = 0; i < 10; ++i)
    {
        pFont->DrawScreenText(TEXT_X, TEXT_Y, YELLOW, SAMPLE_TEXT,
                              TEXT_CENTER_X | TEXT_CENTER_Y | TEXT_FILTERED);
    }
    // Switched off before the check, since the framework may allocate while reporting.
    g_countAllocations = false;
    pDevice->EndScene();
    EXPECT_EQ(0, g_allocationCount);
}

} // namespace
