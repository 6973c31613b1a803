// A picture of the texture on the processor, the one thing every way out of
// the program takes: the clipboard's bitmap and PNG, and the exported files.
//
// A pixel is a D3DCOLOR, 0xAARRGGBB, as the looks compute it, so no copy
// converts a colour on the way in. In memory its bytes are blue, green, red,
// alpha: WIC's 32bppBGR (32bppBGRA where the alpha is wanted), and the order
// a DIB stores its colours in. The looks' alpha means nothing in the picture;
// a writer that has no use for it drops it. Rows run from the top of the
// picture as a user sees it, each left to right, one right after the other:
// the whole picture is Row(0) with a stride of Width() * 4 bytes, the order a
// PNG or WIC frame takes its lines in. A bitmap that stores its bottom row
// first turns the rows round as it writes them.
//
// Height and normal maps at 16 bits a channel do not fit a D3DCOLOR; they
// keep this layout (rows from the top, packed, one sample or one set of
// channels a texel) in a picture of their own.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <memory>

class CTextureImage
{
public:
    CTextureImage() = default;
    // Pictures run to 16 MB: one is handed on by reference, never copied.
    CTextureImage(const CTextureImage&) = delete;
    CTextureImage& operator=(const CTextureImage&) = delete;

    // Room for width x height pixels, every one 0; what the image held
    // before is gone. E_INVALIDARG for a side below 1 and E_OUTOFMEMORY when
    // the memory cannot be had, both leaving the image empty.
    HRESULT Allocate(int width, int height);
    // Gives the memory back: the image is empty again.
    void Free();

    // 0 for an empty image.
    int Width() const { return width; }
    int Height() const { return height; }
    bool Empty() const { return !pixels; }

    // Row y from the top: Width() pixels, the left one first; row y + 1
    // follows straight after it.
    D3DCOLOR* Row(int y) { return pixels.get() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    const D3DCOLOR* Row(int y) const
    {
        return pixels.get() + static_cast<size_t>(y) * static_cast<size_t>(width);
    }

private:
    std::unique_ptr<D3DCOLOR[]> pixels;
    int width = 0;
    int height = 0;
};

// The screen's picture as a user sees it, from the grid's colours: pColours
// holds gridSize rows of gridSize colours, grid row r from r * gridSize on,
// as the grid build gives them. The camera looks down with +x to the right
// and +z up, and grid row r lies at z = (r - n/2) / (n/2): grid row 0 is the
// bottom row on the screen and column 0 the left one, so grid row r is the
// picture's row gridSize - 1 - r. E_OUTOFMEMORY or E_INVALIDARG as Allocate
// gives them.
HRESULT MakeGridImage(const D3DCOLOR* pColours, int gridSize, CTextureImage* pImage);
