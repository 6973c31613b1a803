// Copy in the Texture menu (Ctrl+C): the picture of the last regeneration,
// kept on the processor, onto the clipboard. No device call is made, so the
// copy never waits for the device.
#include "scene/texture_clipboard.h"

#include <string.h>

#include "scene/my_application.h"
#include "scene/settings_clipboard.h"

ClipboardCalls clipboardCalls = {GlobalAlloc, GlobalFree, SetClipboardData};

namespace
{

const WORD BITMAP_BITS_PER_PIXEL = 24;
const int BITMAP_BYTES_PER_PIXEL = 3;

size_t BitmapRowBytes(int gridSize)
{
    return (static_cast<size_t>(gridSize) * BITMAP_BYTES_PER_PIXEL + 3) & ~static_cast<size_t>(3);
}

// The platform's reason when it gives one.
HRESULT LastErrorOr(HRESULT hrDefault)
{
    const DWORD dwError = GetLastError();
    return dwError != ERROR_SUCCESS ? HRESULT_FROM_WIN32(dwError) : hrDefault;
}

// With the clipboard open: empties it and hands it the bitmap.
HRESULT PutBitmapOnOpenClipboard(const D3DCOLOR* pColours, int gridSize)
{
    if (!EmptyClipboard())
    {
        return LastErrorOr(E_FAIL);
    }
    HGLOBAL hBitmap = clipboardCalls.globalAlloc(GMEM_MOVEABLE, TextureBitmapSize(gridSize));
    if (hBitmap == NULL)
    {
        return E_OUTOFMEMORY;
    }
    BYTE* pBitmap = static_cast<BYTE*>(GlobalLock(hBitmap));
    if (pBitmap == NULL)
    {
        clipboardCalls.globalFree(hBitmap);
        return E_OUTOFMEMORY;
    }
    WriteTextureBitmap(pColours, gridSize, pBitmap);
    GlobalUnlock(hBitmap);
    // Once the clipboard has taken the memory it is the clipboard's to free;
    // until then it is still ours.
    if (clipboardCalls.setClipboardData(CF_DIB, hBitmap) == NULL)
    {
        const HRESULT hr = LastErrorOr(E_FAIL);
        clipboardCalls.globalFree(hBitmap);
        return hr;
    }
    return S_OK;
}

} // namespace

size_t TextureBitmapSize(int gridSize)
{
    return sizeof(BITMAPINFOHEADER) + BitmapRowBytes(gridSize) * static_cast<size_t>(gridSize);
}

void WriteTextureBitmap(const D3DCOLOR* pColours, int gridSize, BYTE* pBitmap)
{
    const size_t rowBytes = BitmapRowBytes(gridSize);
    BITMAPINFOHEADER header;
    ZeroMemory(&header, sizeof(header));
    header.biSize = sizeof(header);
    header.biWidth = gridSize;
    header.biHeight = gridSize;
    header.biPlanes = 1;
    header.biBitCount = BITMAP_BITS_PER_PIXEL;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(rowBytes * static_cast<size_t>(gridSize));
    memcpy(pBitmap, &header, sizeof(header));

    BYTE* pRow = pBitmap + sizeof(header);
    for (int r = 0; r < gridSize; r++)
    {
        const D3DCOLOR* pSource = pColours + static_cast<size_t>(r) * gridSize;
        BYTE* pPixel = pRow;
        for (int i = 0; i < gridSize; i++)
        {
            // A bitmap's pixel is blue, green, red; the look's alpha has no place.
            *pPixel++ = static_cast<BYTE>(pSource[i]);
            *pPixel++ = static_cast<BYTE>(pSource[i] >> 8);
            *pPixel++ = static_cast<BYTE>(pSource[i] >> 16);
        }
        while (pPixel < pRow + rowBytes)
        {
            *pPixel++ = 0;
        }
        pRow += rowBytes;
    }
}

HRESULT CopyTextureToClipboard(HWND hOwner, const D3DCOLOR* pColours, int gridSize,
                               const char* strSettingsLine)
{
    // Another program may hold the clipboard open; then there is no copy.
    if (!OpenClipboard(hOwner))
    {
        return LastErrorOr(E_FAIL);
    }
    HRESULT hr = PutBitmapOnOpenClipboard(pColours, gridSize);
    if (SUCCEEDED(hr) && strSettingsLine != NULL)
    {
        hr = PutSettingsTextOnOpenClipboard(strSettingsLine);
    }
    CloseClipboard();
    return hr;
}

void CMyD3DApplication::CopyTexture()
{
    // Before the first regeneration, or after one that failed, there is no
    // picture; the clipboard keeps what it holds.
    if (!gridColoursValid || gridSize <= 0 ||
        gridColours.size() != static_cast<size_t>(gridSize) * static_cast<size_t>(gridSize))
    {
        return;
    }
    // A copy that fails leaves the clipboard without our picture; the scene
    // goes on as before.
    // The settings of that picture, which Paste settings brings back.
    char strSettingsLine[SETTINGS_LINE_SIZE];
    FormatSettingsLine(sceneReadout.regeneratedSettings, strSettingsLine, sizeof(strSettingsLine));
    CopyTextureToClipboard(mainWindow, gridColours.data(), gridSize, strSettingsLine);
}
