// The height pass: the noise pass's octaves drawn into a floating-point
// render target and read back through system memory as the octave sum of
// every texel.
#include "render/noise_heights.h"

#include <math.h>

#include "render/noise_renderer.h"

namespace
{

const int HALF_FRACTION_BITS = 10;
const int HALF_EXPONENT_BIAS = 15;
const int HALF_EXPONENT_ALL_ONES = 0x1F;
const WORD HALF_FRACTION_MASK = 0x3FF;
const WORD HALF_SIGN_BIT = 0x8000;

// A texel holds red, green, blue and alpha in that order in memory: the
// format's name lists its channels from the highest address down.
const int GREEN_CHANNEL = 1;
const int BLUE_CHANNEL = 2;
const int CHANNELS = 4;

} // namespace

D3DFORMAT ChooseNoiseHeightFormat(IDirect3D9* pDirect3D, UINT adapter, D3DDEVTYPE deviceType,
                                  D3DFORMAT adapterFormat)
{
    if (!pDirect3D)
    {
        return D3DFMT_UNKNOWN;
    }
    for (D3DFORMAT format : NOISE_HEIGHT_FORMATS)
    {
        // Only D3D_OK is a yes: a query usage is answered with a failure when
        // the format serves but the queried use does not.
        if (pDirect3D->CheckDeviceFormat(adapter, deviceType, adapterFormat,
                                         D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING,
                                         D3DRTYPE_SURFACE, format) == D3D_OK)
        {
            return format;
        }
    }
    return D3DFMT_UNKNOWN;
}

float HalfToFloat(WORD wHalf)
{
    const int exponent = (wHalf >> HALF_FRACTION_BITS) & HALF_EXPONENT_ALL_ONES;
    const int fraction = wHalf & HALF_FRACTION_MASK;
    float fValue = 0.0f;
    if (exponent == 0)
    {
        // Subnormal: no implicit leading one, the smallest exponent.
        fValue = ldexpf(static_cast<float>(fraction), 1 - HALF_EXPONENT_BIAS - HALF_FRACTION_BITS);
    }
    else if (exponent == HALF_EXPONENT_ALL_ONES)
    {
        fValue = fraction != 0 ? NAN : INFINITY;
    }
    else
    {
        fValue = ldexpf(static_cast<float>(fraction + (1 << HALF_FRACTION_BITS)),
                        exponent - HALF_EXPONENT_BIAS - HALF_FRACTION_BITS);
    }
    return (wHalf & HALF_SIGN_BIT) ? -fValue : fValue;
}

bool ReadNoiseHeights(const void* pBits, INT pitch, D3DFORMAT format, UINT width, UINT height, float* pSums,
                      float* pTotals)
{
    if (format != D3DFMT_A32B32G32R32F && format != D3DFMT_A16B16G16R16F)
    {
        return false;
    }
    for (UINT r = 0; r < height; r++)
    {
        const BYTE* pRow = static_cast<const BYTE*>(pBits) + static_cast<ptrdiff_t>(r) * pitch;
        float* pOut = pSums + static_cast<size_t>(r) * width;
        float* pTotal = pTotals ? pTotals + static_cast<size_t>(r) * width : NULL;
        for (UINT c = 0; c < width; c++)
        {
            float fBlue = 0.0f;
            float fGreen = 0.0f;
            if (format == D3DFMT_A32B32G32R32F)
            {
                const float* pTexel =
                    reinterpret_cast<const float*>(pRow) + static_cast<size_t>(c) * CHANNELS;
                fBlue = pTexel[BLUE_CHANNEL];
                fGreen = pTexel[GREEN_CHANNEL];
            }
            else
            {
                const WORD* pTexel = reinterpret_cast<const WORD*>(pRow) + static_cast<size_t>(c) * CHANNELS;
                fBlue = HalfToFloat(pTexel[BLUE_CHANNEL]);
                fGreen = HalfToFloat(pTexel[GREEN_CHANNEL]);
            }
            pOut[c] = fBlue - fGreen;
            if (pTotal)
            {
                pTotal[c] = fBlue + fGreen;
            }
        }
    }
    return true;
}

D3DFORMAT CNoiseRenderer::NoiseHeightFormatOfDevice() const
{
    D3DDEVICE_CREATION_PARAMETERS creation = {};
    D3DDISPLAYMODE mode = {};
    if (!device || FAILED(device->GetCreationParameters(&creation)) ||
        FAILED(device->GetDisplayMode(0, &mode)))
    {
        return D3DFMT_UNKNOWN;
    }
    return ChooseNoiseHeightFormat(direct3D, creation.AdapterOrdinal, creation.DeviceType, mode.Format);
}

HRESULT CNoiseRenderer::CreateNoiseHeightObjects(D3DFORMAT format, UINT size)
{
    if (!device || format == D3DFMT_UNKNOWN)
    {
        return D3DERR_NOTAVAILABLE;
    }
    ReleaseNoiseHeightObjects();
    // A floating-point render target cannot be locked: the sums come back
    // through a system-memory surface of the same format.
    HRESULT hr = noisePassSeams.createRenderToSurface(device, size, size, format, &objects.heights.renderer);
    if (FAILED(hr))
    {
        objects.heights.renderer = NULL;
    }
    if (SUCCEEDED(hr))
    {
        hr = device->CreateRenderTarget(size, size, format, D3DMULTISAMPLE_NONE, 0, FALSE,
                                        &objects.heights.target, NULL);
        if (FAILED(hr))
        {
            objects.heights.target = NULL;
        }
    }
    if (SUCCEEDED(hr))
    {
        hr = device->CreateOffscreenPlainSurface(size, size, format, D3DPOOL_SYSTEMMEM,
                                                 &objects.heights.readback, NULL);
        if (FAILED(hr))
        {
            objects.heights.readback = NULL;
        }
    }
    if (FAILED(hr))
    {
        ReleaseNoiseHeightObjects();
        return hr;
    }
    objects.heights.size = size;
    return hr;
}

void CNoiseRenderer::ReleaseNoiseHeightObjects()
{
    ReleaseHeightPassObjects(&objects.heights);
}

bool CNoiseRenderer::DrawNoiseHeightOctaves(const NoisePassInput& input, int firstDrawn, int drawnCount)
{
    if (!device || !objects.noiseShader || !input.points || input.targetSize <= 0)
    {
        return false;
    }
    // Made at the first pass only, since most runs never ask for heights;
    // made anew for points of another target's size.
    const UINT size = static_cast<UINT>(input.targetSize);
    if ((!objects.heights.renderer || objects.heights.size != size) &&
        FAILED(CreateNoiseHeightObjects(NoiseHeightFormatOfDevice(), size)))
    {
        return false;
    }
    if (FAILED(objects.heights.renderer->BeginScene(objects.heights.target, NULL)))
    {
        return false;
    }
    // The first octave drawn replaces every texel; with no switch on none
    // is drawn, and the heights are flat rather than the previous pass's.
    if (firstDrawn == 0)
    {
        device->Clear(0, NULL, D3DCLEAR_TARGET, 0, 1.0f, 0);
    }
    DrawNoiseOctaves(input, firstDrawn, drawnCount);
    objects.heights.renderer->EndScene();
    return true;
}

bool CNoiseRenderer::ReadNoiseHeightSums(float* pSums, float* pTotals)
{
    if (!objects.heights.target || !objects.heights.readback || !pSums)
    {
        return false;
    }
    // The copy waits for the device to finish the pass.
    D3DSURFACE_DESC desc = {};
    D3DLOCKED_RECT locked = {};
    if (FAILED(device->GetRenderTargetData(objects.heights.target, objects.heights.readback)) ||
        FAILED(objects.heights.readback->GetDesc(&desc)) ||
        FAILED(objects.heights.readback->LockRect(&locked, NULL, D3DLOCK_READONLY)))
    {
        return false;
    }
    const bool bRead =
        ReadNoiseHeights(locked.pBits, locked.Pitch, desc.Format, desc.Width, desc.Height, pSums, pTotals);
    objects.heights.readback->UnlockRect();
    return bRead;
}

bool CNoiseRenderer::RunNoiseHeightPass(const NoisePassInput& input, float* pSums)
{
    return pSums && DrawNoiseHeightOctaves(input, 0, ALL_NOISE_TURNS) && ReadNoiseHeightSums(pSums);
}
