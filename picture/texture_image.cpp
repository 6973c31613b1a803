// The texture's picture on the processor, and the screen's picture made from
// the grid's colours.
#include "picture/texture_image.h"

#include <new>
#include <string.h>

HRESULT CTextureImage::Allocate(int newWidth, int newHeight)
{
    Free();
    if (newWidth < 1 || newHeight < 1)
    {
        return E_INVALIDARG;
    }
    // A picture that does not fit fails the copy with a beep; a throwing
    // allocation would end the program instead.
    const size_t pixelCount = static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight);
    pixels.reset(new (std::nothrow) D3DCOLOR[pixelCount]());
    if (!pixels)
    {
        return E_OUTOFMEMORY;
    }
    width = newWidth;
    height = newHeight;
    return S_OK;
}

void CTextureImage::Free()
{
    pixels.reset();
    width = 0;
    height = 0;
}

HRESULT MakeGridImage(const D3DCOLOR* pColours, int gridSize, CTextureImage* pImage)
{
    const HRESULT hr = pImage->Allocate(gridSize, gridSize);
    if (FAILED(hr))
    {
        return hr;
    }
    for (int r = 0; r < gridSize; r++)
    {
        memcpy(pImage->Row(gridSize - 1 - r), pColours + static_cast<size_t>(r) * gridSize,
               static_cast<size_t>(gridSize) * sizeof(D3DCOLOR));
    }
    return S_OK;
}
