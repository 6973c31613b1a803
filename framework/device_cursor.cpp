// The device cursor: the platform cursor's bitmaps read back through GDI and
// written, top row first, into an A8R8G8B8 image for SetCursorProperties.
#include "framework/device_cursor.h"

#include <new>

namespace
{

// The letters D3D, 12 by 5 pixels, top row first; bit 15 is the leftmost pixel.
const WORD MARKER_ROWS[] = {0xCCC0, 0xA2A0, 0xA4A0, 0xA2A0, 0xCCC0};
const UINT MARKER_WIDTH = 12;
const UINT MARKER_HEIGHT = sizeof(MARKER_ROWS) / sizeof(MARKER_ROWS[0]);
// This is ORed into the pixel, so a transparent pixel becomes opaque grey and an opaque 0xFF102030
// becomes 0xFF90A0B0.
const DWORD MARKER_COLOUR = 0xFF808080;
const DWORD OPAQUE_ALPHA = 0xFF000000;

} // namespace

// Both bitmaps are read into arrays first, then merged into a locked surface that goes to the
// device last, so an earlier failure never touches the device's cursor.
HRESULT SetDeviceCursorFromIcon(IDirect3DDevice9* pDevice, HCURSOR hCursor, BOOL addMarker)
{
    // E_FAIL stands for the two checks made before any device call. All locals are set up here
    // because a goto may not jump over an initialisation.
    HRESULT hr = E_FAIL;
    ICONINFO iconinfo = {};
    BITMAP bm = {};
    HDC hdcScreen = NULL;
    HDC hdcMask = NULL;
    HDC hdcColour = NULL;
    DWORD* pMaskBits = NULL;
    DWORD* pColourBits = NULL;
    IDirect3DSurface9* pCursorSurface = NULL;
    BOOL bMonochrome = FALSE;
    UINT width = 0;
    UINT sourceHeight = 0;
    UINT imageHeight = 0;
    BITMAPINFO bmi = {};
    D3DLOCKED_RECT lr = {};

    if (!GetIconInfo(hCursor, &iconinfo))
    {
        goto cleanup;
    }
    // The mask is measured because a monochrome cursor has no colour bitmap.
    if (GetObjectA(iconinfo.hbmMask, sizeof(BITMAP), &bm) != sizeof(BITMAP) || bm.bmWidth <= 0 ||
        bm.bmHeight <= 0)
    {
        goto cleanup;
    }

    width = static_cast<UINT>(bm.bmWidth);
    sourceHeight = static_cast<UINT>(bm.bmHeight);
    // A monochrome cursor keeps its AND mask above its XOR image in one bitmap.
    bMonochrome = (iconinfo.hbmColor == NULL);
    imageHeight = bMonochrome ? sourceHeight / 2 : sourceHeight;

    hr = pDevice->CreateOffscreenPlainSurface(width, imageHeight, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH,
                                              &pCursorSurface, NULL);
    if (FAILED(hr))
    {
        goto cleanup;
    }

    // One DWORD per pixel matches the 32-bit format requested below, so rows have no padding and
    // can be indexed by width.
    pMaskBits = new (std::nothrow) DWORD[width * sourceHeight];
    if (pMaskBits == NULL)
    {
        hr = E_OUTOFMEMORY;
        goto cleanup;
    }

    // Positive height: the rows arrive bottom-up.
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = static_cast<LONG>(width);
    bmi.bmiHeader.biHeight = static_cast<LONG>(sourceHeight);
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;

    hdcScreen = GetDC(NULL);
    hdcMask = CreateCompatibleDC(hdcScreen);
    if (hdcMask == NULL)
    {
        // The surface creation left a success code in hr, so it has to be replaced here.
        hr = E_FAIL;
        goto cleanup;
    }
    // GetDIBits must not be given a bitmap that is selected into a device
    // context, so the memory context only supplies the screen's format.
    if (GetDIBits(hdcMask, iconinfo.hbmMask, 0, sourceHeight, pMaskBits, &bmi, DIB_RGB_COLORS) !=
        static_cast<int>(sourceHeight))
    {
        hr = E_FAIL;
        goto cleanup;
    }

    if (!bMonochrome)
    {
        pColourBits = new (std::nothrow) DWORD[width * imageHeight];
        if (pColourBits == NULL)
        {
            hr = E_OUTOFMEMORY;
            goto cleanup;
        }
        hdcColour = CreateCompatibleDC(hdcScreen);
        if (hdcColour == NULL)
        {
            hr = E_FAIL;
            goto cleanup;
        }
        // The header still fits: with a colour bitmap, imageHeight equals sourceHeight. Fewer rows
        // than requested count as failure.
        if (GetDIBits(hdcColour, iconinfo.hbmColor, 0, imageHeight, pColourBits, &bmi, DIB_RGB_COLORS) !=
            static_cast<int>(imageHeight))
        {
            hr = E_FAIL;
            goto cleanup;
        }
    }

    hr = pCursorSurface->LockRect(&lr, NULL, 0);
    if (FAILED(hr))
    {
        goto cleanup;
    }
    for (UINT y = 0; y < imageHeight; y++)
    {
        // The surface runs top-down and the arrays bottom-up. For a 32 by 64 monochrome bitmap, y
        // = 0 takes its colour from row 31 and its mask from row 63; y = 31 takes them from rows 0
        // and 32.
        const UINT sourceRow = imageHeight - 1 - y;
        // Pitch is in bytes and may exceed width * 4, hence the step on a BYTE pointer.
        DWORD* pRow = reinterpret_cast<DWORD*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch);
        for (UINT x = 0; x < width; x++)
        {
            DWORD colour;
            DWORD mask;
            if (bMonochrome)
            {
                colour = pMaskBits[sourceRow * width + x];
                mask = pMaskBits[(sourceHeight - 1 - y) * width + x];
            }
            else
            {
                colour = pColourBits[sourceRow * width + x];
                mask = pMaskBits[sourceRow * width + x];
            }
            // A clear mask bit reads as 0 and makes the pixel fully opaque, whatever alpha the
            // colour held; a set bit makes it fully transparent.
            DWORD pixel = (mask == 0) ? (colour | OPAQUE_ALPHA) : 0;
            if (addMarker && x < MARKER_WIDTH && y < MARKER_HEIGHT && (MARKER_ROWS[y] & (0x8000 >> x)))
            {
                pixel |= MARKER_COLOUR;
            }
            pRow[x] = pixel;
        }
    }
    // The surface must be unlocked before the device reads it.
    pCursorSurface->UnlockRect();

    hr = pDevice->SetCursorProperties(iconinfo.xHotspot, iconinfo.yHotspot, pCursorSurface);

// Success also passes through here; whatever was not acquired is still NULL.
cleanup:
    // GetIconInfo made these bitmaps for the caller, who must delete them; hCursor itself stays
    // untouched.
    if (iconinfo.hbmMask)
    {
        DeleteObject(iconinfo.hbmMask);
    }
    if (iconinfo.hbmColor)
    {
        DeleteObject(iconinfo.hbmColor);
    }
    if (hdcScreen)
    {
        ReleaseDC(NULL, hdcScreen);
    }
    if (hdcColour)
    {
        DeleteDC(hdcColour);
    }
    if (hdcMask)
    {
        DeleteDC(hdcMask);
    }
    delete[] pColourBits;
    delete[] pMaskBits;
    if (pCursorSurface)
    {
        pCursorSurface->Release();
        pCursorSurface = NULL;
    }
    return hr;
}
