// The maps an export writes besides the colour picture, made on the processor
// from the noise as the tiles read it back: the height of every texel at 16
// bits, and a tangent-space normal map derived from the heights.
#pragma once

#include <windows.h>

#include <stddef.h>

#include "scene/texture_image.h"

// The noise sum s of a texel as the relief shows it, (b - g) / 255 from the
// blue (negative) and green (positive) parts, clamped to -1..1 and written
// as round((s + 1) / 2 * 65535): 0 is the lowest point, 65535 the highest.
WORD HeightSample(float s);
WORD HeightSampleOfTexel(DWORD texel);

struct NormalMapOptions
{
    float strength; // slopes are multiplied by it before the normal is made
    bool yUp;       // green points up the picture (OpenGL's convention), else down (Direct3D's)
    bool wrap;      // a seamless texture: the differences at an edge reach across to the other side
};

// The normal of every texel of a size x size height map (rows top first) as
// 8-bit RGB, 3 bytes a texel in the same order: x to the right, y up or down
// the picture, z out of it, each (n + 1) / 2 * 255 rounded. The slope is the
// height's change per unit of the picture's width, which spans 2 units as
// the screen's relief does, so a picture keeps its relief at every size.
// Without wrap an edge texel takes the difference to its one neighbour.
void MakeNormalMap(const WORD* pHeights, int size, const NormalMapOptions& options, BYTE* pNormals);

// The picture's colours as 8-bit RGB rows, 3 bytes a pixel, red first.
void ImageToRgb(const CTextureImage& image, BYTE* pRgb);
