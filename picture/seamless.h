// Seamless mode: the texture tiles, its right edge running on into its left
// and its bottom into its top. The noise pass is drawn four times, with the
// noise domain shifted by the square's width, its height, and both, and the
// four images are blended by position (libnoise's way): at a texel u of the
// way across and v of the way down the square, the unshifted image weighs
// (1 - u)(1 - v), the one shifted by the width u(1 - v), by the height
// (1 - u)v and by both uv. One square further on, the shifted images take
// over exactly where the unshifted one began. The noise parts (blue and
// green) have those weights divided by the square root of the sum of their
// squares, so that the blend of the four independent noises keeps their
// contrast; the octaves' weights in alpha are blended as they are. The
// banded looks' column terms are rounded to whole turns across the square,
// so that they tile too (each look's seamlessColumn, texture_looks.h).
#pragma once

#include <d3d9.h>

#include <stddef.h>

const int SEAMLESS_PASSES = 4;
// Blue, green, red and alpha of every texel are blended.
const int SEAMLESS_CHANNELS = 4;
// The side of the noise square in noise-space units: the screen's 128
// points lie 1/64 apart.
const float NOISE_SQUARE_SIDE = 2.0f;

// Adds the shift of pass 0 to 3 to the noise offset: pass & 1 shifts x back
// by the square's side, pass & 2 shifts y.
void ShiftNoiseDomain(int pass, float* pOffset);

// Where a read-back image lies in the picture: a tile of tileSize texels a
// side, its first column and its first row counted from the picture's top,
// in a picture of pictureSize texels a side. Target row rr of the tile is
// picture row firstRowFromTop + tileSize - 1 - rr, as the noise pass draws
// it.
struct SeamlessRegion
{
    int tileSize;
    int firstColumn;
    int firstRowFromTop;
    int pictureSize;
};

// Adds pass's image, weighted by position, into pSums: SEAMLESS_CHANNELS
// floats per texel, tile texels in the target's order (row by row from
// target row 0).
void AddSeamlessPass(const DWORD* pTexels, int pitchTexels, const SeamlessRegion& region, int pass,
                     float* pSums);

// The same blend of noise sums at full precision, for an export's heights:
// pHeights holds the pass's sum (blue less green) of every tile texel in the
// target's order, pSums one float a texel, blended as the noise parts are.
void AddSeamlessHeightPass(const float* pHeights, const SeamlessRegion& region, int pass, float* pSums);

// The blended texels, each channel rounded to the nearest level.
void ResolveSeamlessPasses(const float* pSums, size_t texelCount, DWORD* pTexels);
