// GDI helpers of the atlas build, shared by its steps.
#pragma once

#include <windows.h>

// The character height in pixels that the font asks GDI for: the point size
// at the dc's vertical resolution reduced by the scale factor.
int ScaledPixelHeight(HDC hDC, DWORD dwPointSize, float textScale);

// The one GDI entry point whose failure tests cannot provoke on demand; the
// program keeps the platform's function, a test swaps the pointer and puts
// it back.
struct FontGdiSeams
{
    HBITMAP(WINAPI* createDIBSection)
    (HDC hDC, const BITMAPINFO* pInfo, UINT usage, void** ppBits, HANDLE hSection, DWORD dwOffset);
};

extern FontGdiSeams g_fontGdi;
