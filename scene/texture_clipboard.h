// The generated texture handed to other programs: the look's colour of every
// grid point, one pixel each, as a device-independent bitmap (CF_DIB) on the
// clipboard, the way Paint or an image editor takes a picture in.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <stddef.h>

// Bytes of the packed bitmap of a gridSize x gridSize picture: the header and
// 24-bit rows, each padded to a multiple of four bytes.
size_t TextureBitmapSize(int gridSize);

// Writes the packed bitmap into pBitmap (TextureBitmapSize bytes). pColours
// holds gridSize rows of gridSize colours, row r from r * gridSize on, as the
// grid build gives them. The camera looks down with +x to the right and +z
// up, and grid row r lies at z = (r - n/2) / (n/2): row 0 is the bottom row
// on the screen and column 0 the left one. A bitmap with a positive height
// stores its bottom row first, so the grid's rows go in as they are.
void WriteTextureBitmap(const D3DCOLOR* pColours, int gridSize, BYTE* pBitmap);

// Opens the clipboard for hOwner, empties it and gives it the bitmap and,
// when strSettingsLine is not NULL, that line as text beside it; closes it
// again on every path. When the memory cannot be had or the clipboard does
// not take the bitmap, the clipboard is left empty and the memory freed.
HRESULT CopyTextureToClipboard(HWND hOwner, const D3DCOLOR* pColours, int gridSize,
                               const char* strSettingsLine = NULL);

// The calls of the copy that a test makes fail or counts; the program keeps
// the platform's own.
struct ClipboardCalls
{
    HGLOBAL(WINAPI* globalAlloc)(UINT uFlags, SIZE_T dwBytes);
    HGLOBAL(WINAPI* globalFree)(HGLOBAL hMem);
    HANDLE(WINAPI* setClipboardData)(UINT uFormat, HANDLE hMem);
};
extern ClipboardCalls clipboardCalls;
