// The atlas: the glyphs painted with GDI once per device and converted into
// a managed A4R4G4B4 texture that survives resets.
#include "font/font_gdi.h"
#include "font/texture_font.h"

namespace
{

const DWORD SMALLEST_ATLAS_SIDE = 128;
// Doubling past this would wrap the side to zero.
const DWORD LARGEST_ATLAS_SIDE = 0x80000000u;
const float SHRINK_STEP = 0.9f;

// Everything the build holds in GDI, released in one place.
struct AtlasPainter
{
    HDC hDC = NULL;
    HFONT hFont = NULL;        // current font, ours
    HFONT hOldFont = NULL;     // the dc's own font, put back at the end
    HBITMAP hBitmap = NULL;    // the DIB section, ours
    HBITMAP hOldBitmap = NULL; // the dc's own bitmap, put back at the end
    const DWORD* pBits = NULL; // the DIB's pixels, top row first
    bool fontSelected = false;

    void SelectFont(HFONT hNewFont)
    {
        HFONT hPrevious = static_cast<HFONT>(SelectObject(hDC, hNewFont));
        if (!fontSelected)
        {
            hOldFont = hPrevious;
            fontSelected = true;
        }
    }

    // Puts the dc's own font back and deletes ours.
    void DropFont()
    {
        if (fontSelected)
        {
            SelectObject(hDC, hOldFont);
        }
        if (hFont)
        {
            DeleteObject(hFont);
            hFont = NULL;
        }
    }

    ~AtlasPainter()
    {
        if (hBitmap)
        {
            SelectObject(hDC, hOldBitmap);
            DeleteObject(hBitmap);
        }
        DropFont();
        if (hDC)
        {
            DeleteDC(hDC);
        }
    }
};

// Converts the white-on-black painting into alpha texels.
void ConvertPainting(const DWORD* pPixels, DWORD dwWidth, DWORD dwHeight, const D3DLOCKED_RECT& lockedRect)
{
    for (DWORD y = 0; y < dwHeight; ++y)
    {
        const DWORD* pSource = pPixels + static_cast<size_t>(dwWidth) * y;
        WORD* pTexel =
            reinterpret_cast<WORD*>(static_cast<BYTE*>(lockedRect.pBits) +
                                    static_cast<size_t>(y) * static_cast<size_t>(lockedRect.Pitch));
        for (DWORD x = 0; x < dwWidth; ++x)
        {
            pTexel[x] = AtlasTexelFromPixel(pSource[x]);
        }
    }
}

} // namespace

HRESULT CTextureFont::BuildDeviceResources(IDirect3DDevice9* pDevice)
{
    device = pDevice;
    textScale = 1.0f;
    if (!device)
    {
        return E_FAIL;
    }

    AtlasPainter painter;
    painter.hDC = CreateCompatibleDC(NULL);
    if (!painter.hDC)
    {
        return E_FAIL;
    }
    SetMapMode(painter.hDC, MM_TEXT);

    HRESULT hr = MakeGdiFont(painter.hDC, &painter.hFont);
    if (FAILED(hr))
    {
        return hr;
    }
    painter.SelectFont(painter.hFont);

    // Grow a square atlas from the smallest side until the glyphs fit.
    atlasWidth = atlasHeight = SMALLEST_ATLAS_SIDE;
    while ((hr = LayOutGlyphs(painter.hDC, TRUE)) == D3DERR_MOREDATA)
    {
        if (atlasWidth >= LARGEST_ATLAS_SIDE)
        {
            return E_FAIL;
        }
        atlasWidth *= 2;
        atlasHeight *= 2;
    }
    if (FAILED(hr))
    {
        return hr;
    }

    // Shrink the font until its glyphs fit the largest texture of the device.
    D3DCAPS9 caps = {};
    hr = device->GetDeviceCaps(&caps);
    if (FAILED(hr))
    {
        return hr;
    }
    if (atlasWidth > caps.MaxTextureWidth)
    {
        textScale = static_cast<float>(caps.MaxTextureWidth) / static_cast<float>(atlasWidth);
        atlasWidth = atlasHeight = caps.MaxTextureWidth;
        bool firstPass = true;
        do
        {
            if (!firstPass)
            {
                textScale *= SHRINK_STEP;
            }
            firstPass = false;
            painter.DropFont();
            // Below one pixel GDI would hand back its default height, and the
            // loop would never end.
            if (ScaledPixelHeight(painter.hDC, pointSize, textScale) < 1)
            {
                return E_FAIL;
            }
            hr = MakeGdiFont(painter.hDC, &painter.hFont);
            if (FAILED(hr))
            {
                return hr;
            }
            painter.SelectFont(painter.hFont);
            hr = LayOutGlyphs(painter.hDC, TRUE);
        } while (hr == D3DERR_MOREDATA);
        if (FAILED(hr))
        {
            return hr;
        }
    }

    hr = device->CreateTexture(atlasWidth, atlasHeight, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &atlas, NULL);
    if (FAILED(hr))
    {
        return hr;
    }

    BITMAPINFO bitmapInfo = {};
    bitmapInfo.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bitmapInfo.bmiHeader.biWidth = static_cast<LONG>(atlasWidth);
    bitmapInfo.bmiHeader.biHeight = -static_cast<LONG>(atlasHeight); // rows top-down
    bitmapInfo.bmiHeader.biPlanes = 1;
    bitmapInfo.bmiHeader.biBitCount = 32;
    bitmapInfo.bmiHeader.biCompression = BI_RGB;
    void* pBits = NULL;
    painter.hBitmap = g_fontGdi.createDIBSection(painter.hDC, &bitmapInfo, DIB_RGB_COLORS, &pBits, NULL, 0);
    if (!painter.hBitmap || !pBits)
    {
        // Neither painted nor read: the glyph table and the atlas stay as they are.
        return E_FAIL;
    }
    painter.pBits = static_cast<const DWORD*>(pBits);
    painter.hOldBitmap = static_cast<HBITMAP>(SelectObject(painter.hDC, painter.hBitmap));

    SetTextColor(painter.hDC, RGB(255, 255, 255));
    SetBkColor(painter.hDC, RGB(0, 0, 0));
    SetTextAlign(painter.hDC, TA_LEFT | TA_TOP | TA_NOUPDATECP);

    hr = LayOutGlyphs(painter.hDC, FALSE);
    if (FAILED(hr))
    {
        return hr;
    }
    // GDI may still be drawing into the bitmap; the CPU reads it next.
    GdiFlush();

    D3DLOCKED_RECT lockedRect = {};
    hr = atlas->LockRect(0, &lockedRect, NULL, 0);
    if (FAILED(hr))
    {
        // Not locked, so nothing is written and nothing is unlocked.
        return hr;
    }
    if (!lockedRect.pBits)
    {
        atlas->UnlockRect(0);
        return E_FAIL;
    }
    ConvertPainting(painter.pBits, atlasWidth, atlasHeight, lockedRect);
    atlas->UnlockRect(0);
    return S_OK;
}

HRESULT CTextureFont::FreeDeviceResources()
{
    if (atlas)
    {
        atlas->Release();
        atlas = NULL;
    }
    // Borrowed from the application, never released here.
    device = NULL;
    return S_OK;
}
