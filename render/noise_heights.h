// The octave sum at the precision of the noise: the noise pass drawn into a
// floating-point render target, whose channels neither saturate nor round
// each octave to 8 bits, and read back as s = blue - green per texel.
#pragma once

#include <d3d9.h>

// The floating-point formats the height pass can draw into, best first.
// A32B32G32R32F keeps 24 significant bits: its sums come well within a
// tenth of a 16-bit height map's step, 2 / 65535 on the -1..1 scale.
// A16B16G16R16F keeps 11, so its steps near 1 are some 16 of the height
// map's and its sums stray by dozens of them; it is taken only on a device that cannot blend
// into the first, where it still holds sums past 1 and rounds several times
// more finely than the 8-bit target.
const D3DFORMAT NOISE_HEIGHT_FORMATS[] = {D3DFMT_A32B32G32R32F, D3DFMT_A16B16G16R16F};

// The format of NOISE_HEIGHT_FORMATS that the device can make render targets
// of and blend into, by CheckDeviceFormat with the blending query;
// D3DFMT_UNKNOWN when it can do neither. A format that the device can render
// into but not blend into does not serve: the octaves are summed by blending.
D3DFORMAT ChooseNoiseHeightFormat(IDirect3D9* pDirect3D, UINT adapter, D3DDEVTYPE deviceType,
                                  D3DFORMAT adapterFormat);

// The value of an IEEE half-precision number (1 sign, 5 exponent, 10
// fraction bits), subnormals, infinities and NaN included.
float HalfToFloat(WORD wHalf);

// s = blue - green of every texel of a locked surface of the height formats,
// into pSums row by row as the surface holds them, and blue + green into
// pTotals unless it is NULL (a look's shape takes both parts); false for a
// format that is not one of them.
bool ReadNoiseHeights(const void* pBits, INT pitch, D3DFORMAT format, UINT width, UINT height, float* pSums,
                      float* pTotals = NULL);
