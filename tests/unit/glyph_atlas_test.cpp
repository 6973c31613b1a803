// Building the atlas with real GDI into a fake device: its size, the
// reduction to the device's largest texture, the texels, and every way the
// build can stop.
#include <windows.h>

#include <gtest/gtest.h>
#include <math.h>
#include <string>
#include <vector>

#include "font/font_gdi.h"
#include "font/texture_font.h"
#include "tests/support/fakes/fake_d3d9.h"

namespace
{

// Runs the font's atlas build with real GDI against a fake Direct3D device, then inspects the
// result in the font's fields, the texture's bytes and the log of device calls. The fixture hands
// out one device and one font at a time and tears them down font first, because the font borrows
// the device. GlyphsFit and PixelHeight repeat the layout and scaling rules independently, so
// expected atlas sides and scales are computed rather than copied from the font. For GDI cleanup,
// WatchGdi swaps the bitmap call in g_fontGdi for a spy, and GdiObjectsDeleted later asks whether
// the recorded handles still live.
const float UNTOUCHED = -7.0f;

// The layout rule, measured independently with a font of that character
// height: do the glyphs fit a square atlas of this side?
bool GlyphsFit(int pixelHeight, DWORD dwSide)
{
    // A memory dc without a bitmap is enough here, since the text is measured and not drawn.
    HDC hDC = CreateCompatibleDC(NULL);
    // The minus sign asks for a character height; a positive value would mean the cell height and
    // give smaller glyphs.
    HFONT hFont =
        CreateFontA(-pixelHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_DONTCARE, "Arial");
    HGDIOBJ hOldFont = SelectObject(hDC, hFont);
    SIZE size = {};
    GetTextExtentPoint32A(hDC, "x", 1, &size);
    // The margin is three tenths of the cell height, rounded up: a height of 18 gives 5.4 and so 6
    // texels.
    const LONG margin = static_cast<LONG>(ceilf(size.cy * 0.3f));
    // x is where the glyph itself starts, one margin inside its cell, while y is the top of the
    // row.
    LONG x = margin, y = 0;
    bool bFits = true;
    // The range is 32 to 126, the codes the font lays out; 127 gets no cell.
    for (char c = 32; c < 127 && bFits; ++c)
    {
        GetTextExtentPoint32A(hDC, &c, 1, &size);
        // The right margin has to fit as well, so a glyph whose own width fits can still open a
        // new row.
        if (x + size.cx + margin > static_cast<LONG>(dwSide))
        {
            x = margin;
            // One extra texel separates the rows; the cells within a row touch.
            y += size.cy + 1;
        }
        bFits = y + size.cy <= static_cast<LONG>(dwSide);
        // Two margins are added: this cell's right one and the next cell's left one.
        x += size.cx + 2 * margin;
    }
    // GDI does not delete a font that is still selected into a dc, so the old one goes back first.
    SelectObject(hDC, hOldFont);
    DeleteObject(hFont);
    DeleteDC(hDC);
    return bFits;
}

// The character height for a point size at 96 dpi reduced by a scale.
int PixelHeight(DWORD dwPointSize, float scale)
{
    // The scaled dpi is cut to a whole number before MulDiv rounds the quotient. 12 points at
    // scale 1 give 12 x 96 / 72 = 16; at 0.9 the dpi is 86.4, cut to 86, and the height 14.33
    // becomes 14.
    return MulDiv(static_cast<int>(dwPointSize), static_cast<int>(96.0f * scale), 72);
}

// Watches the build's GDI objects from the moment its bitmap is asked for:
// the dc, the font selected into it and the bitmap.
struct GdiSpy
{
    HDC hDC;
    HFONT hFont;
    HBITMAP hBitmap;
    // When set, SpyDibSection answers NULL and the build has to go on without a bitmap.
    bool refuseBitmap;
} g_gdiSpy;

HBITMAP WINAPI SpyDibSection(HDC hDC, const BITMAPINFO* pInfo, UINT usage, void** ppBits, HANDLE hSection,
                             DWORD dwOffset)
{
    g_gdiSpy.hDC = hDC;
    // Reads the font that is selected at this moment, so the build must have selected its own
    // before it asks for the bitmap. Otherwise the dc's stock font would be recorded, and
    // GdiObjectsDeleted would find it alive.
    g_gdiSpy.hFont = static_cast<HFONT>(GetCurrentObject(hDC, OBJ_FONT));
    if (g_gdiSpy.refuseBitmap)
    {
        *ppBits = NULL;
        // hBitmap stays NULL in this case, which GdiObjectsDeleted takes as no bitmap to check.
        return NULL;
    }
    g_gdiSpy.hBitmap = CreateDIBSection(hDC, pInfo, usage, ppBits, hSection, dwOffset);
    return g_gdiSpy.hBitmap;
}

// Call this before the build. It clears the handles of an earlier build, and TearDown puts the
// real function back.
void WatchGdi(bool refuseBitmap)
{
    g_gdiSpy = {NULL, NULL, NULL, refuseBitmap};
    g_fontGdi.createDIBSection = SpyDibSection;
}

::testing::AssertionResult GdiObjectsDeleted()
{
    // Without this check a build that stopped before its bitmap would pass, because NULL handles
    // have no object type either.
    if (!g_gdiSpy.hDC || !g_gdiSpy.hFont)
    {
        return ::testing::AssertionFailure() << "the build never asked for its bitmap";
    }
    // GetObjectType answers 0 for a handle that no longer names a GDI object.
    if (GetObjectType(g_gdiSpy.hDC) != 0)
    {
        return ::testing::AssertionFailure() << "the dc lives";
    }
    if (GetObjectType(g_gdiSpy.hFont) != 0)
    {
        return ::testing::AssertionFailure() << "the font lives";
    }
    if (g_gdiSpy.hBitmap && GetObjectType(g_gdiSpy.hBitmap) != 0)
    {
        return ::testing::AssertionFailure() << "the bitmap lives";
    }
    return ::testing::AssertionSuccess();
}

class FontAtlasBuildTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetFakes();
        RestoreGdi();
        caps = FakeDefaultCaps(0, D3DDEVTYPE_HAL);
    }
    void TearDown() override
    {
        RestoreGdi();
        // The objects must be gone before the registry is asked, or the fixture's own device would
        // count as a leak.
        FreeFontAndDevice();
        EXPECT_EQ(std::vector<std::string>{}, FakeRegistry::Leaks());
        EXPECT_EQ(std::vector<std::string>{}, FakeRegistry::Errors());
    }
    static void RestoreGdi() { g_fontGdi.createDIBSection = CreateDIBSection; }

    FakeDevice9* MakeDevice()
    {
        // The device is made from caps as they stand now, so a test changes them before this call.
        // An earlier device must have been released through FreeFontAndDevice, since the pointer
        // is overwritten.
        pDevice = new FakeDevice9(NULL, 0, D3DDEVTYPE_HAL, NULL, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                  FakeWindowedParams(64, 64), caps);
        return pDevice;
    }
    CTextureFont* MakeFont(DWORD dwPointSize = 12)
    {
        pFont = new CTextureFont("Arial", dwPointSize, FONT_STYLE_BOLD);
        // Marks each edge with a value outside the 0 to 1 range of texture coordinates, so a test
        // can tell which entries a build wrote.
        for (auto& rect : pFont->glyphRects)
        {
            for (float& edge : rect)
            {
                edge = UNTOUCHED;
            }
        }
        return pFont;
    }
    FakeTexture9* Atlas() const { return AsFake<FakeTexture9>(pFont->atlas); }
    // Also between the cases of a table, each of which makes its own.
    void FreeFontAndDevice()
    {
        // The font goes first, while the device it borrowed still exists. Both pointers are
        // cleared afterwards, so TearDown may run this again after a test has already done so.
        delete pFont;
        pFont = NULL;
        if (pDevice)
        {
            pDevice->Release();
            pDevice = NULL;
        }
    }

    D3DCAPS9 caps = {};
    FakeDevice9* pDevice = NULL;
    CTextureFont* pFont = NULL;
};

TEST_F(FontAtlasBuildTest, AtlasIsTheSmallestPowerOfTwoSquareFromOneHundredTwentyEight)
{
    for (DWORD dwPointSize : {6u, 12u, 20u, 36u, 60u})
    {
        SCOPED_TRACE(dwPointSize);
        ResetFakes();
        MakeDevice();
        MakeFont(dwPointSize);
        ASSERT_EQ(S_OK, pFont->BuildDeviceResources(pDevice));
        EXPECT_EQ(static_cast<IDirect3DDevice9*>(pDevice), pFont->device);
        EXPECT_EQ(1.0f, pFont->textScale);
        const DWORD side = pFont->atlasWidth;
        EXPECT_EQ(side, pFont->atlasHeight);
        EXPECT_GE(side, 128u);
        // Subtracting one flips the lowest set bit and those below it, so the result is 0 just for
        // a power of two: 256 & 255 is 0, while 192 & 191 is 128.
        EXPECT_EQ(0u, side & (side - 1));
        EXPECT_TRUE(GlyphsFit(PixelHeight(dwPointSize, 1.0f), side));
        // At 128 there is no smaller side to try; above it, half the side must be too small for
        // the glyphs.
        if (side > 128)
        {
            EXPECT_FALSE(GlyphsFit(PixelHeight(dwPointSize, 1.0f), side / 2));
        }
        EXPECT_TRUE(FakeLog().Contains("CreateTexture",
                                       {double(side), double(side), 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED}));
        FreeFontAndDevice();
    }
}

TEST_F(FontAtlasBuildTest, TexelsAreTransparentOrWhiteWithCoverage)
{
    MakeDevice();
    MakeFont();
    ASSERT_EQ(S_OK, pFont->BuildDeviceResources(pDevice));
    FakeTexture9* pAtlas = Atlas();
    ASSERT_NE(nullptr, pAtlas);
    FakeSurface9* pLevel = pAtlas->levels[0];
    EXPECT_EQ(1, pLevel->lockCount);
    EXPECT_EQ(0u, pLevel->lastLockFlags);
    EXPECT_FALSE(pLevel->locked);
    int lit = 0;
    for (UINT y = 0; y < pLevel->desc.Height; ++y)
    {
        // The pitch counts bytes, so the row is found on the byte pointer before it is read as
        // 16-bit texels.
        const WORD* pRow = reinterpret_cast<const WORD*>(pLevel->bits.data() + y * pLevel->pitch);
        for (UINT x = 0; x < pLevel->desc.Width; ++x)
        {
            // In A4R4G4B4 the top nibble is alpha. 0x8FFF passes as half-covered white, while
            // 0x0FFF fails: white without coverage has to be stored as 0.
            ASSERT_TRUE(pRow[x] == 0 || ((pRow[x] & 0x0FFF) == 0x0FFF && (pRow[x] >> 12) > 0))
                << std::hex << pRow[x];
            lit += pRow[x] != 0;
        }
    }
    // An atlas with nothing painted would pass the loop above, so a fair number of lit texels is
    // required too.
    EXPECT_GT(lit, 1000);
    // The glyph table is filled for the painted layout; 127 stays as it was.
    EXPECT_EQ(0.0f, pFont->glyphRects[0][0]);
    EXPECT_EQ(UNTOUCHED, pFont->glyphRects[127 - 32][0]);
}

TEST_F(FontAtlasBuildTest, RowsOfTheAtlasFollowTheLockedPitch)
{
    MakeDevice();
    // Makes the rows longer than their texels: 256 texels take 512 bytes, and the pitch becomes
    // 576. A build that assumed width x 2 would write into the padding and shift its rows.
    pDevice->extraPitch = 64;
    MakeFont();
    ASSERT_EQ(S_OK, pFont->BuildDeviceResources(pDevice));
    FakeSurface9* pLevel = Atlas()->levels[0];
    ASSERT_EQ(pLevel->desc.Width * 2 + 64, pLevel->pitch);
    // The padding past each row is never written.
    int lit = 0;
    for (UINT y = 0; y < pLevel->desc.Height; ++y)
    {
        const BYTE* pRow = pLevel->bits.data() + y * pLevel->pitch;
        for (UINT i = pLevel->desc.Width * 2; i < pLevel->pitch; ++i)
        {
            ASSERT_EQ(0, pRow[i]);
        }
        for (UINT x = 0; x < pLevel->desc.Width; ++x)
        {
            lit += reinterpret_cast<const WORD*>(pRow)[x] != 0;
        }
    }
    EXPECT_GT(lit, 1000);
}

// With a device whose textures are smaller than the glyphs need, the atlas
// takes the largest side and the font shrinks: first by the ratio of the
// sides, then by 0.9 for every further pass that still does not fit.
TEST_F(FontAtlasBuildTest, ShrinksTheFontToTheLargestTextureOfTheDevice)
{
    struct Case
    {
        DWORD pointSize;
        DWORD maxTextureWidth;
        // For 12 points on 48 texels the glyphs need 256, so the scale starts at 48 / 256 = 0.1875
        // and the height at 3 pixels. The second pass cuts 16.2 dpi to 16, which still rounds to 3
        // pixels; the third gets 14 dpi and 2 pixels, which fit.
        int passes; // as this platform's fonts measure
    } cases[] = {{12, 128, 1}, {12, 48, 3}, {16, 128, 3}, {30, 192, 2}, {60, 48, 5}, {60, 200, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.pointSize << " points, " << c.maxTextureWidth << " texels");
        ResetFakes();
        caps.MaxTextureWidth = c.maxTextureWidth;
        MakeDevice();
        MakeFont(c.pointSize);
        ASSERT_EQ(S_OK, pFont->BuildDeviceResources(pDevice));

        // The side the glyphs need at full size.
        DWORD needed = 128;
        while (!GlyphsFit(PixelHeight(c.pointSize, 1.0f), needed))
        {
            needed *= 2;
        }
        // Makes sure the case really has to shrink; otherwise the ratio below would not be under
        // 1.
        ASSERT_GT(needed, c.maxTextureWidth);
        float expected = static_cast<float>(c.maxTextureWidth) / static_cast<float>(needed);
        int passes = 1;
        while (!GlyphsFit(PixelHeight(c.pointSize, expected), c.maxTextureWidth))
        {
            // Multiplied step by step in float, as an exact comparison with textScale follows and
            // another order of rounding could differ in the last bit.
            expected *= 0.9f;
            ++passes;
        }
        EXPECT_EQ(c.passes, passes);
        EXPECT_EQ(expected, pFont->textScale);
        EXPECT_EQ(c.maxTextureWidth, pFont->atlasWidth);
        EXPECT_EQ(c.maxTextureWidth, pFont->atlasHeight);
        EXPECT_TRUE(
            FakeLog().Contains("CreateTexture", {double(c.maxTextureWidth), double(c.maxTextureWidth)}));
        FreeFontAndDevice();
    }
}

TEST_F(FontAtlasBuildTest, ShrinkingStopsWhenNoFontIsSmallEnough)
{
    // Below one pixel GDI would answer with its default height, so the loop
    // must end there instead of running forever.
    for (DWORD dwMaxTextureWidth : {8u, 16u})
    {
        SCOPED_TRACE(dwMaxTextureWidth);
        ResetFakes();
        caps.MaxTextureWidth = dwMaxTextureWidth;
        MakeDevice();
        MakeFont();
        EXPECT_EQ(E_FAIL, pFont->BuildDeviceResources(pDevice));
        EXPECT_EQ(nullptr, pFont->atlas);
        // The side must be settled before the texture is made, so a build that finds none leaves
        // no call behind.
        EXPECT_EQ(0, FakeLog().Count("CreateTexture"));
        FreeFontAndDevice();
    }
}

TEST_F(FontAtlasBuildTest, WithoutABitmapNothingIsPaintedOrConverted)
{
    MakeDevice();
    MakeFont();
    WatchGdi(true);
    EXPECT_EQ(E_FAIL, pFont->BuildDeviceResources(pDevice));
    // The dc and the font already exist when the bitmap is refused, and this early exit has to
    // delete them as well.
    EXPECT_TRUE(GdiObjectsDeleted());
    // The atlas was made before the bitmap; it stays until it is freed.
    ASSERT_NE(nullptr, Atlas());
    EXPECT_EQ(0, FakeLog().Count("LockRect"));
    EXPECT_EQ(UNTOUCHED, pFont->glyphRects[0][0]);
    EXPECT_EQ(UNTOUCHED, pFont->glyphRects['A' - 32][2]);
    pFont->FreeDeviceResources();
    EXPECT_EQ(nullptr, pFont->atlas);
}

TEST_F(FontAtlasBuildTest, AFailedLockOfTheAtlasWritesNoTexel)
{
    MakeDevice();
    MakeFont();
    FailCall("LockRect", D3DERR_INVALIDCALL);
    WatchGdi(false);
    EXPECT_EQ(D3DERR_INVALIDCALL, pFont->BuildDeviceResources(pDevice));
    EXPECT_TRUE(GdiObjectsDeleted());
    FakeTexture9* pAtlas = Atlas();
    ASSERT_NE(nullptr, pAtlas);
    // A lock that failed must not be paired with an unlock.
    EXPECT_EQ(0, FakeLog().Count("UnlockRect"));
    for (BYTE byte : pAtlas->levels[0]->bits)
    {
        ASSERT_EQ(0, byte);
    }
}

TEST_F(FontAtlasBuildTest, DeviceFailuresEndTheBuildWithTheirResult)
{
    struct Case
    {
        const char* call;
        HRESULT hr;
        // Whether the failing call comes after the texture was made; if so, the font keeps the
        // atlas until it is freed.
        bool atlasMade;
    } cases[] = {
        {"GetDeviceCaps", D3DERR_INVALIDCALL, false},
        {"CreateTexture", E_OUTOFMEMORY, false},
        {"LockRect", D3DERR_DEVICELOST, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        ResetFakes();
        MakeDevice();
        MakeFont();
        // Set just before the build, so that the failure meets the build's own call.
        FailCall(c.call, c.hr);
        EXPECT_EQ(c.hr, pFont->BuildDeviceResources(pDevice));
        EXPECT_EQ(c.atlasMade, pFont->atlas != NULL);
        FreeFontAndDevice();
    }
}

TEST_F(FontAtlasBuildTest, NoDeviceNoBuild)
{
    MakeFont();
    EXPECT_EQ(E_FAIL, pFont->BuildDeviceResources(NULL));
    EXPECT_EQ(nullptr, pFont->device);
    EXPECT_EQ(nullptr, pFont->atlas);
}

TEST_F(FontAtlasBuildTest, FreeingReleasesTheAtlasOnceAndForgetsTheDevice)
{
    MakeDevice();
    MakeFont();
    WatchGdi(false);
    ASSERT_EQ(S_OK, pFont->BuildDeviceResources(pDevice));
    EXPECT_TRUE(GdiObjectsDeleted());
    // Kept aside because the font clears its own pointer when it releases the atlas.
    FakeTexture9* pAtlas = Atlas();
    EXPECT_EQ(1, pAtlas->refs);
    EXPECT_EQ(S_OK, pFont->FreeDeviceResources());
    EXPECT_TRUE(pAtlas->IsReleased());
    EXPECT_EQ(nullptr, pFont->atlas);
    EXPECT_EQ(nullptr, pFont->device);
    EXPECT_EQ(S_OK, pFont->FreeDeviceResources());
    // The device is borrowed: the font never took or dropped a reference.
    EXPECT_EQ(1, pDevice->refs);
}

TEST_F(FontAtlasBuildTest, DestroyingABuiltFontReleasesEverything)
{
    MakeDevice();
    MakeFont();
    ASSERT_EQ(S_OK, pFont->BuildDeviceResources(pDevice));
    ASSERT_EQ(S_OK, pFont->BuildVolatileResources());
    delete pFont;
    // The test deleted the font itself, so the pointer is cleared to keep TearDown from deleting
    // it twice.
    pFont = NULL;
    EXPECT_EQ(1, FakeRegistry::LiveCount()); // the device alone
}

} // namespace
