// The picture on the processor, and the screen's picture made from the
// grid's colours.
#include "picture/image.h"

#include <new>
#include <string.h>

namespace
{

const size_t PIXEL_BYTES[] = {
    4,                 // IMAGE_BGRA8
    3,                 // IMAGE_RGB8
    2,                 // IMAGE_GREY16
    4,                 // IMAGE_TEXEL
    sizeof(float),     // IMAGE_FLOAT
    4 * sizeof(float), // IMAGE_FLOAT4
};

} // namespace

size_t ImagePixelBytes(ImagePixels pixels)
{
    const size_t kind = static_cast<size_t>(pixels);
    return kind < ARRAYSIZE(PIXEL_BYTES) ? PIXEL_BYTES[kind] : 0;
}

HRESULT CImage::Allocate(ImagePixels newPixels, int newWidth, int newHeight)
{
    Free();
    const size_t pixelBytes = ImagePixelBytes(newPixels);
    if (newWidth < 1 || newHeight < 1 || pixelBytes == 0)
    {
        return E_INVALIDARG;
    }
    // A picture that does not fit fails the copy with a beep or the export
    // with its sentence; a throwing allocation would end the program instead.
    const size_t byteCount = static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight) * pixelBytes;
    bytes.reset(new (std::nothrow) BYTE[byteCount]());
    if (!bytes)
    {
        return E_OUTOFMEMORY;
    }
    pixels = newPixels;
    width = newWidth;
    height = newHeight;
    return S_OK;
}

void CImage::Free()
{
    bytes.reset();
    width = 0;
    height = 0;
}

void CImage::Clear()
{
    if (bytes)
    {
        memset(bytes.get(), 0, Stride() * static_cast<size_t>(height));
    }
}

HRESULT MakeGridImage(const D3DCOLOR* pColours, int gridSize, CImage* pImage)
{
    const HRESULT hr = pImage->Allocate(IMAGE_BGRA8, gridSize, gridSize);
    if (FAILED(hr))
    {
        return hr;
    }
    for (int r = 0; r < gridSize; r++)
    {
        memcpy(pImage->Row<D3DCOLOR>(gridSize - 1 - r), pColours + static_cast<size_t>(r) * gridSize,
               static_cast<size_t>(gridSize) * sizeof(D3DCOLOR));
    }
    return S_OK;
}
