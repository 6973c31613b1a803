// The generated texture handed to other programs: the look's colour of every
// grid point, one pixel each, as a device-independent bitmap (CF_DIB) on the
// clipboard, the way Paint or an image editor takes a picture in.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <stddef.h>

#include "picture/image.h"

// Bytes of one row of the packed bitmap: three a pixel, padded to four.
size_t ClipboardBitmapRowBytes(int width);

// Bytes of the packed bitmap of a width x height picture: the header and
// 24-bit rows, each padded to a multiple of four bytes.
size_t ClipboardBitmapSize(int width, int height);

// Writes the packed bitmap of the image into pBitmap (ClipboardBitmapSize
// bytes). A bitmap with a positive height stores its bottom row first, so
// the image's last row goes in first; a pixel is blue, green, red, and the
// padding is zero.
void WriteClipboardBitmap(const CImage& image, BYTE* pBitmap);

// Makes the packed bitmap in movable memory, ready for the clipboard; NULL
// when the memory cannot be had.
HGLOBAL MakeClipboardBitmap(const CImage& image);

// The bitmap of the image and, unless strSettingsLine is NULL, its settings
// text (MakeSettingsText), both made before the clipboard is opened. On
// failure neither is left allocated and both handles are NULL. With phPng
// the same picture as a PNG file's bytes too (the settings inside), for the
// programs that take the "PNG" format: NULL when it cannot be made, which
// fails nothing, since the bitmap is the copy every program takes.
HRESULT MakeClipboardCopy(const CImage& image, const char* strSettingsLine, HGLOBAL* phBitmap,
                          HGLOBAL* phSettingsText, HGLOBAL* phPng = NULL);

// The clipboard format of PNG files, registered by its common name.
UINT PngClipboardFormat();

// The clipboard is often held for a moment by another program right after a
// change (clipboard history, remote desktop, clipboard managers), so opening
// it for hOwner is tried a few times over about 50 ms, short enough that the
// window stays responsive. Copy and Paste settings both open it this way.
bool OpenClipboardWithRetries(HWND hOwner);

// Onto a clipboard the caller has opened: emptied, the bitmap and the
// settings text beside it (if any) set in the same open, so that no other
// program sees the bitmap without its settings, and closed again on every
// path. What the clipboard does not take is freed, and what it held stays
// unless it refused the bitmap after being emptied.
// A PNG beside them is set in the same open; the clipboard refusing it
// fails nothing.
HRESULT PutBitmapOnOpenClipboard(HGLOBAL hBitmap, HGLOBAL hSettingsText, HGLOBAL hPng = NULL);

// Hands a finished bitmap to the clipboard for hOwner: opened with
// OpenClipboardWithRetries, then PutBitmapOnOpenClipboard. When it cannot be
// opened both are freed and the clipboard keeps what it held.
HRESULT HandBitmapToClipboard(HWND hOwner, HGLOBAL hBitmap, HGLOBAL hSettingsText = NULL,
                              HGLOBAL hPng = NULL);

// The bitmap and the settings text first, then the clipboard; a failed copy
// beeps.
HRESULT CopyTextureToClipboard(HWND hOwner, const CImage& image, const char* strSettingsLine = NULL);

// The beep of a copy that did not reach the clipboard.
void SignalCopyFailed();

// The calls of the copy that a test makes fail, counts or hurries; the
// program keeps the platform's own.
struct ClipboardSeams
{
    HGLOBAL(WINAPI* globalAlloc)(UINT uFlags, SIZE_T dwBytes);
    HGLOBAL(WINAPI* globalFree)(HGLOBAL hMem);
    HANDLE(WINAPI* setClipboardData)(UINT uFormat, HANDLE hMem);
    BOOL(WINAPI* openClipboard)(HWND hOwner);
    void(WINAPI* sleep)(DWORD milliseconds);
    BOOL(WINAPI* messageBeep)(UINT type);
    // Milliseconds of the wall clock, which runs on while the scene is
    // stopped: when a larger copy tries the clipboard again, and how long
    // its notes stay on the status line.
    DWORD(WINAPI* tickCount)();
};
extern ClipboardSeams clipboardSeams;
