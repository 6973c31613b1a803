// Copy in the Texture menu (Ctrl+C): the picture of the last regeneration,
// kept on the processor, onto the clipboard. No device call is made, so the
// copy never waits for the device.
#include "export/texture_clipboard.h"

#include <string.h>
#include <vector>

#include "export/export_files.h"
#include "export/settings_clipboard.h"
#include "files/png_file.h"

// Builds the picture as a packed bitmap, a settings text and a PNG, each in its own movable memory
// block, and passes them to the clipboard in one open. CopyTextureToClipboard runs the whole path:
// MakeClipboardCopy prepares the blocks before the clipboard is opened, then HandBitmapToClipboard
// opens it and leaves setting and closing to PutBitmapOnOpenClipboard. Ownership moves with the
// handles: once handed over they are either the clipboard's or freed, so the caller must not use
// them again.
ClipboardSeams clipboardSeams = {GlobalAlloc, GlobalFree,  SetClipboardData, OpenClipboard,
                                 Sleep,       MessageBeep, GetTickCount};

namespace
{

const WORD BITMAP_BITS_PER_PIXEL = 24;
const int BITMAP_BYTES_PER_PIXEL = 3;

// The platform's reason when it gives one.
HRESULT LastErrorOr(HRESULT hrDefault)
{
    // A last error of zero would convert to S_OK and make a failure look like success, so the
    // default stands in for it.
    const DWORD dwError = GetLastError();
    return dwError != ERROR_SUCCESS ? HRESULT_FROM_WIN32(dwError) : hrDefault;
}

// Opening is tried this often, with this wait between tries: about 50 ms
// in all.
const int CLIPBOARD_OPEN_TRIES = 6;
const DWORD CLIPBOARD_RETRY_WAIT_MS = 10;

} // namespace

bool OpenClipboardWithRetries(HWND hOwner)
{
    for (int nTry = 0; nTry < CLIPBOARD_OPEN_TRIES; nTry++)
    {
        if (nTry > 0)
        {
            clipboardSeams.sleep(CLIPBOARD_RETRY_WAIT_MS);
        }
        if (clipboardSeams.openClipboard(hOwner))
        {
            return true;
        }
    }
    return false;
}

size_t ClipboardBitmapRowBytes(int width)
{
    // Adding 3 and clearing the two low bits rounds up to a multiple of four: width 5 gives 15 + 3
    // = 18, then 16, while width 4 stays at 12.
    return (static_cast<size_t>(width) * BITMAP_BYTES_PER_PIXEL + 3) & ~static_cast<size_t>(3);
}

size_t ClipboardBitmapSize(int width, int height)
{
    return sizeof(BITMAPINFOHEADER) + ClipboardBitmapRowBytes(width) * static_cast<size_t>(height);
}

void WriteClipboardBitmap(const CImage& image, BYTE* pBitmap)
{
    const int width = image.Width();
    const int height = image.Height();
    const size_t rowBytes = ClipboardBitmapRowBytes(width);
    BITMAPINFOHEADER header;
    // Fields not set below stay zero; a zero biClrUsed at 24 bits means no colour table, so the
    // pixels start right after the header.
    ZeroMemory(&header, sizeof(header));
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = BITMAP_BITS_PER_PIXEL;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(rowBytes * static_cast<size_t>(height));
    memcpy(pBitmap, &header, sizeof(header));

    BYTE* pRow = pBitmap + sizeof(BITMAPINFOHEADER);
    for (int y = height - 1; y >= 0; y--)
    {
        const D3DCOLOR* pSource = image.Row<D3DCOLOR>(y);
        BYTE* pPixel = pRow;
        for (int i = 0; i < width; i++)
        {
            // A bitmap's pixel is blue, green, red; the look's alpha has no place.
            *pPixel++ = static_cast<BYTE>(pSource[i]);
            *pPixel++ = static_cast<BYTE>(pSource[i] >> 8);
            *pPixel++ = static_cast<BYTE>(pSource[i] >> 16);
        }
        // Width 5 fills 15 of its 16 bytes and gets one zero here; a width divisible by four gets
        // none.
        while (pPixel < pRow + rowBytes)
        {
            *pPixel++ = 0;
        }
        pRow += rowBytes;
    }
}

HGLOBAL MakeClipboardBitmap(const CImage& image)
{
    HGLOBAL hBitmap =
        clipboardSeams.globalAlloc(GMEM_MOVEABLE, ClipboardBitmapSize(image.Width(), image.Height()));
    if (hBitmap == NULL)
    {
        return NULL;
    }
    BYTE* pBitmap = static_cast<BYTE*>(GlobalLock(hBitmap));
    if (pBitmap == NULL)
    {
        clipboardSeams.globalFree(hBitmap);
        return NULL;
    }
    WriteClipboardBitmap(image, pBitmap);
    // The clipboard needs a block that is not locked, so the lock ends before the handle is
    // returned.
    GlobalUnlock(hBitmap);
    return hBitmap;
}

// Uses up every handle it is given, whatever the outcome. Each has its own taken flag, and one
// still false after the clipboard is closed means the handle is freed here; when EmptyClipboard
// fails, that is all of them.
HRESULT PutBitmapOnOpenClipboard(HGLOBAL hBitmap, HGLOBAL hSettingsText, HGLOBAL hPng)
{
    bool bPngTaken = false;
    // Once the clipboard has taken a handle it is the clipboard's to free;
    // until then it is still ours.
    bool bBitmapTaken = false;
    bool bTextTaken = false;
    HRESULT hr = S_OK;
    if (!EmptyClipboard())
    {
        hr = LastErrorOr(E_FAIL);
    }
    else
    {
        bBitmapTaken = clipboardSeams.setClipboardData(CF_DIB, hBitmap) != NULL;
        // In the same open, so that no other program sees the bitmap
        // without its settings.
        bTextTaken =
            bBitmapTaken && hSettingsText != NULL && SetClipboardData(CF_UNICODETEXT, hSettingsText) != NULL;
        // A settings text that was not given is no failure, only one that was not taken. The error
        // is read here, before PngClipboardFormat or CloseClipboard can replace it.
        if (!bBitmapTaken || (hSettingsText != NULL && !bTextTaken))
        {
            hr = LastErrorOr(E_FAIL);
        }
        // Tried only once the bitmap and any text are in, and skipped when the format could not be
        // registered (0).
        bPngTaken = SUCCEEDED(hr) && hPng != NULL && PngClipboardFormat() != 0 &&
                    SetClipboardData(PngClipboardFormat(), hPng) != NULL;
    }
    CloseClipboard();
    if (hPng != NULL && !bPngTaken)
    {
        GlobalFree(hPng);
    }
    if (!bBitmapTaken)
    {
        clipboardSeams.globalFree(hBitmap);
    }
    if (hSettingsText != NULL && !bTextTaken)
    {
        GlobalFree(hSettingsText);
    }
    return hr;
}

HRESULT HandBitmapToClipboard(HWND hOwner, HGLOBAL hBitmap, HGLOBAL hSettingsText, HGLOBAL hPng)
{
    if (OpenClipboardWithRetries(hOwner))
    {
        return PutBitmapOnOpenClipboard(hBitmap, hSettingsText, hPng);
    }
    // Read before the frees below, which may change the last error.
    const HRESULT hr = LastErrorOr(E_FAIL);
    clipboardSeams.globalFree(hBitmap);
    if (hSettingsText != NULL)
    {
        GlobalFree(hSettingsText);
    }
    if (hPng != NULL)
    {
        GlobalFree(hPng);
    }
    return hr;
}

void SignalCopyFailed()
{
    clipboardSeams.messageBeep(MB_OK);
}

namespace
{

// The picture as a PNG file's bytes in movable memory; NULL when it cannot
// be made.
HGLOBAL MakeClipboardPng(const CImage& image, const char* strSettingsLine)
{
    std::vector<BYTE> png;
    PngPicture picture = {};
    if (!PngPictureOfImage(image, &picture) ||
        FAILED(EncodePng(picture, strSettingsLine ? EXPORT_TEXT_KEYWORD : NULL, strSettingsLine, &png)))
    {
        return NULL;
    }
    HGLOBAL hPng = GlobalAlloc(GMEM_MOVEABLE, png.size());
    void* pBytes = hPng ? GlobalLock(hPng) : NULL;
    // A failed allocation and a failed lock both end here, hence the second test before freeing.
    if (!pBytes)
    {
        if (hPng)
        {
            GlobalFree(hPng);
        }
        return NULL;
    }
    memcpy(pBytes, png.data(), png.size());
    GlobalUnlock(hPng);
    return hPng;
}

} // namespace

UINT PngClipboardFormat()
{
    // Registered on the first call and kept; the system gives one number per name, so programs
    // that register "PNG" share it.
    static const UINT U_FORMAT = RegisterClipboardFormatA("PNG");
    return U_FORMAT;
}

HRESULT MakeClipboardCopy(const CImage& image, const char* strSettingsLine, HGLOBAL* phBitmap,
                          HGLOBAL* phSettingsText, HGLOBAL* phPng)
{
    if (phPng != NULL)
    {
        *phPng = MakeClipboardPng(image, strSettingsLine);
    }
    HGLOBAL hBitmap = MakeClipboardBitmap(image);
    HGLOBAL hText = strSettingsLine != NULL ? MakeSettingsText(strSettingsLine) : NULL;
    // The bitmap and a requested text stand or fall as a pair. Both are NULL after a failure, so
    // from here on hBitmap alone tells whether the copy was made.
    if (hBitmap == NULL || (hText == NULL && strSettingsLine != NULL))
    {
        if (hBitmap != NULL)
        {
            clipboardSeams.globalFree(hBitmap);
        }
        if (hText != NULL)
        {
            GlobalFree(hText);
        }
        hBitmap = NULL;
        hText = NULL;
    }
    *phBitmap = hBitmap;
    *phSettingsText = hText;
    if (hBitmap == NULL && phPng != NULL && *phPng != NULL)
    {
        GlobalFree(*phPng);
        *phPng = NULL;
    }
    return hBitmap != NULL ? S_OK : E_OUTOFMEMORY;
}

HRESULT CopyTextureToClipboard(HWND hOwner, const CImage& image, const char* strSettingsLine)
{
    HGLOBAL hBitmap = NULL;
    HGLOBAL hText = NULL;
    HGLOBAL hPng = NULL;
    HRESULT hr = MakeClipboardCopy(image, strSettingsLine, &hBitmap, &hText, &hPng);
    if (SUCCEEDED(hr))
    {
        hr = HandBitmapToClipboard(hOwner, hBitmap, hText, hPng);
    }
    // Both steps release their handles when they fail, so only the beep is left to do.
    if (FAILED(hr))
    {
        SignalCopyFailed();
    }
    return hr;
}
