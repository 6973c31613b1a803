// PLACEHOLDER interface of the overlay font until it lands.
#pragma once

#include <d3d9.h>
#include <windows.h>

enum : DWORD
{
    FONT_STYLE_BOLD = 0x1,
    FONT_STYLE_ITALIC = 0x2,
    FONT_STYLE_DEPTH_TEST = 0x4,
};

class CTextureFont
{
public:
    CTextureFont(const char* pFaceName, DWORD dwPointSize, DWORD dwStyleFlags);
    ~CTextureFont();

    HRESULT BuildDeviceResources(IDirect3DDevice9* pDevice);
    HRESULT BuildVolatileResources();
    HRESULT FreeVolatileResources();
    HRESULT FreeDeviceResources();

    HRESULT DrawScreenText(float x, float y, DWORD dwColor, const char* strText, DWORD dwFlags);
};
