#include "picture/seamless.h"

#include <math.h>

namespace
{

double PassWeight(int pass, double u, double v)
{
    const double wx = (pass & 1) ? u : 1.0 - u;
    const double wy = (pass & 2) ? v : 1.0 - v;
    return wx * wy;
}

// The four images are independent noises, and a blend of independent noises
// with weights w has sum(w^2) times their variance: the plain blend would
// halve the contrast in the middle of the square (sum 1/4) and take it down
// to 0.71 midway along an edge, a vignette that repeats with every tile.
// The noise parts' weights are divided by sqrt(sum(w^2)), which keeps the
// contrast everywhere; the factor is 1 at the corners and the same at
// opposite edges, so the square still tiles.
double NoiseWeightFactor(double u, double v)
{
    const double sumX = u * u + (1.0 - u) * (1.0 - u);
    const double sumY = v * v + (1.0 - v) * (1.0 - v);
    return 1.0 / sqrt(sumX * sumY);
}

// Blue and green hold the negative and positive parts of the noise sum.
const int NOISE_CHANNELS = 2;

double RegionV(const SeamlessRegion& region, int rr)
{
    return (region.firstRowFromTop + region.tileSize - 1 - rr) / static_cast<double>(region.pictureSize);
}

double RegionU(const SeamlessRegion& region, int c)
{
    return (region.firstColumn + c) / static_cast<double>(region.pictureSize);
}

} // namespace

void ShiftNoiseDomain(int pass, float* pOffset)
{
    if (pass & 1)
    {
        pOffset[0] -= NOISE_SQUARE_SIDE;
    }
    if (pass & 2)
    {
        pOffset[1] -= NOISE_SQUARE_SIDE;
    }
}

void AddSeamlessPass(const DWORD* pTexels, int pitchTexels, const SeamlessRegion& region, int pass,
                     float* pSums)
{
    for (int rr = 0; rr < region.tileSize; rr++)
    {
        const double v = RegionV(region, rr);
        const DWORD* pRow = pTexels + static_cast<size_t>(rr) * pitchTexels;
        float* pSum = pSums + static_cast<size_t>(rr) * region.tileSize * SEAMLESS_CHANNELS;
        for (int c = 0; c < region.tileSize; c++)
        {
            const double u = RegionU(region, c);
            const double weight = PassWeight(pass, u, v);
            const float plainWeight = static_cast<float>(weight);
            const float noiseWeight = static_cast<float>(weight * NoiseWeightFactor(u, v));
            for (int channel = 0; channel < SEAMLESS_CHANNELS; channel++)
            {
                // Red is zero and alpha holds the octaves' weights, which are
                // no noise: those keep the plain blend.
                const float channelWeight = channel < NOISE_CHANNELS ? noiseWeight : plainWeight;
                *pSum++ += channelWeight * static_cast<float>((pRow[c] >> (8 * channel)) & 0xFF);
            }
        }
    }
}

void ResolveSeamlessPasses(const float* pSums, size_t texelCount, DWORD* pTexels)
{
    for (size_t t = 0; t < texelCount; t++)
    {
        DWORD dwTexel = 0;
        for (int channel = 0; channel < SEAMLESS_CHANNELS; channel++)
        {
            int level = static_cast<int>(pSums[SEAMLESS_CHANNELS * t + channel] + 0.5f);
            level = level < 0 ? 0 : (level > 255 ? 255 : level);
            dwTexel |= static_cast<DWORD>(level) << (8 * channel);
        }
        pTexels[t] = dwTexel;
    }
}

void AddSeamlessHeightPass(const float* pHeights, const SeamlessRegion& region, int pass, float* pSums)
{
    for (int rr = 0; rr < region.tileSize; rr++)
    {
        const double v = RegionV(region, rr);
        const size_t row = static_cast<size_t>(rr) * region.tileSize;
        for (int c = 0; c < region.tileSize; c++)
        {
            const double u = RegionU(region, c);
            // The sum is blue less green: both parts take the noise weight.
            pSums[row + c] +=
                static_cast<float>(PassWeight(pass, u, v) * NoiseWeightFactor(u, v)) * pHeights[row + c];
        }
    }
}
