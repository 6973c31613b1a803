// A picture on the processor, of one kind of pixel: the texture's colours
// that every way out of the program takes (the clipboard's bitmap and PNG,
// the exported files), an export's heights and normals, the noise texels
// of a tile as the device reads them back and the sums they are blended
// in.
//
// Rows run from the top of the picture, each left to right, one right after
// the other: the whole picture is Bytes() with a stride of Stride() bytes,
// Width() pixels a row, the order a PNG or WIC frame takes its lines in. A
// bitmap that stores its bottom row first turns the rows round as it writes
// them. A tile read back from a render target is the target's picture, its
// row 0 the target's top row.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <memory>
#include <stddef.h>

enum ImagePixels
{
    // A D3DCOLOR, 0xAARRGGBB, as the looks compute it, so no copy converts a
    // colour on the way in: in memory blue, green, red, alpha, WIC's
    // 32bppBGR and the order a DIB stores its colours in. The looks' alpha
    // means nothing in the picture; a writer that has no use for it drops it.
    IMAGE_BGRA8,
    // Three bytes, red (a normal's x) first.
    IMAGE_RGB8,
    // One WORD: a height, 0 the lowest.
    IMAGE_GREY16,
    // A DWORD as the noise pass draws it (NoiseTexel unpacks it).
    IMAGE_TEXEL,
    // One float: a noise sum, blue less green.
    IMAGE_FLOAT,
    // Four floats, a texel's blue, green, red and alpha being blended.
    IMAGE_FLOAT4,
};

// Bytes a pixel of the kind takes; 0 for no kind.
size_t ImagePixelBytes(ImagePixels pixels);

class CImage
{
public:
    CImage() = default;
    // Pictures run to 64 MB: one is handed on by reference, never copied.
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    // Room for width x height pixels of the kind, every byte 0; what the
    // image held before is gone. E_INVALIDARG for a side below 1 or no kind
    // and E_OUTOFMEMORY when the memory cannot be had, both leaving the
    // image empty.
    HRESULT Allocate(ImagePixels newPixels, int newWidth, int newHeight);
    // Gives the memory back: the image is empty again.
    void Free();
    // Every byte 0 again, the size kept.
    void Clear();

    // 0 for an empty image.
    int Width() const { return width; }
    int Height() const { return height; }
    bool Empty() const { return !bytes; }
    ImagePixels Pixels() const { return pixels; }
    size_t Stride() const { return static_cast<size_t>(width) * ImagePixelBytes(pixels); }
    // Width() * Height(): the pixels a whole-picture loop runs over.
    size_t PixelCount() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }
    BYTE* Bytes() { return bytes.get(); }
    const BYTE* Bytes() const { return bytes.get(); }

    // Row y from the top as pixels of type T (D3DCOLOR, WORD, DWORD, float,
    // or BYTE for RGB8): the left one first; row y + 1 follows straight
    // after it.
    template <class T> T* Row(int y)
    {
        return reinterpret_cast<T*>(bytes.get() + static_cast<size_t>(y) * Stride());
    }
    template <class T> const T* Row(int y) const
    {
        return reinterpret_cast<const T*>(bytes.get() + static_cast<size_t>(y) * Stride());
    }

private:
    std::unique_ptr<BYTE[]> bytes;
    ImagePixels pixels = IMAGE_BGRA8;
    int width = 0;
    int height = 0;
};

// The two parts of a noise texel as the noise pass draws them: blue holds
// the negative part of the sum and green the positive one, each 0 to 255;
// the sum is (blue - green) / 255 of the relief's unit.
struct NoiseTexel
{
    int blue;
    int green;
};
inline NoiseTexel UnpackNoiseTexel(DWORD dwTexel)
{
    return {static_cast<int>(dwTexel & 0xFF), static_cast<int>((dwTexel >> 8) & 0xFF)};
}

// The screen's picture as a user sees it, from the grid's colours: pColours
// holds gridSize rows of gridSize colours, grid row r from r * gridSize on,
// as the grid build gives them. The camera looks down with +x to the right
// and +z up, and grid row r lies at z = (r - n/2) / (n/2): grid row 0 is the
// bottom row on the screen and column 0 the left one, so grid row r is the
// picture's row gridSize - 1 - r. A colour image; E_OUTOFMEMORY or
// E_INVALIDARG as Allocate gives them.
HRESULT MakeGridImage(const D3DCOLOR* pColours, int gridSize, CImage* pImage);
