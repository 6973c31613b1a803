// Copy in the Texture menu (Ctrl+C): the picture of the last regeneration,
// kept on the processor, onto the clipboard. No device call is made, so the
// copy never waits for the device.
#include "scene/texture_clipboard.h"

#include <string.h>

#include "scene/my_application.h"
#include "scene/settings_clipboard.h"

ClipboardCalls clipboardCalls = {GlobalAlloc,   GlobalFree, SetClipboardData,
                                 OpenClipboard, Sleep,      MessageBeep};

namespace
{

const WORD BITMAP_BITS_PER_PIXEL = 24;
const int BITMAP_BYTES_PER_PIXEL = 3;

// The platform's reason when it gives one.
HRESULT LastErrorOr(HRESULT hrDefault)
{
    const DWORD dwError = GetLastError();
    return dwError != ERROR_SUCCESS ? HRESULT_FROM_WIN32(dwError) : hrDefault;
}

// Opening is tried this often, with this wait between tries: about 50 ms
// in all, short enough that the window stays responsive.
const int CLIPBOARD_OPEN_TRIES = 6;
const DWORD CLIPBOARD_RETRY_WAIT_MS = 10;

bool OpenClipboardWithRetries(HWND hOwner)
{
    for (int nTry = 0; nTry < CLIPBOARD_OPEN_TRIES; nTry++)
    {
        if (nTry > 0)
        {
            clipboardCalls.sleep(CLIPBOARD_RETRY_WAIT_MS);
        }
        if (clipboardCalls.openClipboard(hOwner))
        {
            return true;
        }
    }
    return false;
}

} // namespace

size_t TextureBitmapRowBytes(int gridSize)
{
    return (static_cast<size_t>(gridSize) * BITMAP_BYTES_PER_PIXEL + 3) & ~static_cast<size_t>(3);
}

size_t TextureBitmapSize(int gridSize)
{
    return sizeof(BITMAPINFOHEADER) + TextureBitmapRowBytes(gridSize) * static_cast<size_t>(gridSize);
}

void WriteTextureBitmapHeader(int gridSize, BYTE* pBitmap)
{
    const size_t rowBytes = TextureBitmapRowBytes(gridSize);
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
}

void WriteTextureBitmap(const D3DCOLOR* pColours, int gridSize, BYTE* pBitmap)
{
    const size_t rowBytes = TextureBitmapRowBytes(gridSize);
    WriteTextureBitmapHeader(gridSize, pBitmap);
    BYTE* pRow = pBitmap + sizeof(BITMAPINFOHEADER);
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

HGLOBAL MakeTextureBitmap(const D3DCOLOR* pColours, int gridSize)
{
    HGLOBAL hBitmap = clipboardCalls.globalAlloc(GMEM_MOVEABLE, TextureBitmapSize(gridSize));
    if (hBitmap == NULL)
    {
        return NULL;
    }
    BYTE* pBitmap = static_cast<BYTE*>(GlobalLock(hBitmap));
    if (pBitmap == NULL)
    {
        clipboardCalls.globalFree(hBitmap);
        return NULL;
    }
    WriteTextureBitmap(pColours, gridSize, pBitmap);
    GlobalUnlock(hBitmap);
    return hBitmap;
}

HRESULT HandBitmapToClipboard(HWND hOwner, HGLOBAL hBitmap, const char* strSettingsLine)
{
    if (!OpenClipboardWithRetries(hOwner))
    {
        const HRESULT hr = LastErrorOr(E_FAIL);
        clipboardCalls.globalFree(hBitmap);
        return hr;
    }
    HRESULT hr = S_OK;
    if (!EmptyClipboard())
    {
        hr = LastErrorOr(E_FAIL);
    }
    // Once the clipboard has taken the memory it is the clipboard's to free;
    // until then it is still ours.
    else if (clipboardCalls.setClipboardData(CF_DIB, hBitmap) == NULL)
    {
        hr = LastErrorOr(E_FAIL);
    }
    if (FAILED(hr))
    {
        clipboardCalls.globalFree(hBitmap);
    }
    // In the same open, so that no other program sees the bitmap without
    // its settings.
    else if (strSettingsLine != NULL)
    {
        hr = PutSettingsTextOnOpenClipboard(strSettingsLine);
    }
    CloseClipboard();
    return hr;
}

void SignalCopyFailed()
{
    clipboardCalls.messageBeep(MB_OK);
}

HRESULT CopyTextureToClipboard(HWND hOwner, const D3DCOLOR* pColours, int gridSize,
                               const char* strSettingsLine)
{
    HGLOBAL hBitmap = MakeTextureBitmap(pColours, gridSize);
    const HRESULT hr = hBitmap ? HandBitmapToClipboard(hOwner, hBitmap, strSettingsLine) : E_OUTOFMEMORY;
    if (FAILED(hr))
    {
        SignalCopyFailed();
    }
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
    // Beside it the settings of that picture, which Paste settings brings
    // back. A copy that fails has beeped; the scene goes on as before.
    char strSettingsLine[SETTINGS_LINE_SIZE];
    FormatSettingsLine(sceneReadout.regeneratedSettings, strSettingsLine, sizeof(strSettingsLine));
    CopyTextureToClipboard(mainWindow, gridColours.data(), gridSize, strSettingsLine);
}
