#include "picture/noise_tables.h"

#include <math.h>

#include "picture/scene_settings.h"

int permutationTable[NOISE_TABLE_ENTRIES];
float gradientTable[NOISE_TABLE_ENTRIES][3];

namespace
{

// A component of a candidate gradient: -1.0 to 0.998046875 in steps of 1/256.
float DrawGradientComponent(NoiseRandom* pRandom)
{
    const int value = pRandom->Next() % 512;
    return static_cast<float>(value - 256) / 256.0f;
}

} // namespace

float VectorLength(float x, float y, float z)
{
    const float sumOfSquares = x * x + y * y + z * z;
    return static_cast<float>(sqrt(static_cast<double>(sumOfSquares)));
}

void NormalizeVector(float& x, float& y, float& z)
{
    const float length = VectorLength(x, y, z);
    x = x / length;
    y = y / length;
    z = z / length;
}

void GenerateNoiseGradients(NoiseRandom* pRandom)
{
    for (int i = 0; i < NOISE_PERIOD; i++)
    {
        permutationTable[i] = i;
        float x, y, z;
        // Candidates outside the unit sphere are drawn again, so the
        // directions are not biased toward the cube's corners.
        do
        {
            x = DrawGradientComponent(pRandom);
            y = DrawGradientComponent(pRandom);
            z = DrawGradientComponent(pRandom);
        } while (static_cast<double>(VectorLength(x, y, z)) > 1.0);
        NormalizeVector(x, y, z);
        gradientTable[i][0] = x;
        gradientTable[i][1] = y;
        gradientTable[i][2] = z;
    }
}

void ShufflePermutation(NoiseRandom* pRandom)
{
    for (int i = 0; i < NOISE_PERIOD; i++)
    {
        const int held = permutationTable[i];
        const int k = pRandom->Next() % NOISE_PERIOD;
        permutationTable[i] = permutationTable[k];
        permutationTable[k] = held;
    }
}

void ExtendNoiseTables()
{
    for (int i = 0; i < NOISE_PERIOD + 2; i++)
    {
        permutationTable[NOISE_PERIOD + i] = permutationTable[i];
        gradientTable[NOISE_PERIOD + i][0] = gradientTable[i][0];
        gradientTable[NOISE_PERIOD + i][1] = gradientTable[i][1];
        gradientTable[NOISE_PERIOD + i][2] = gradientTable[i][2];
    }
}

void GenerateNoiseTables()
{
    NoiseRandom random;
    GenerateNoiseGradients(&random);
    ShufflePermutation(&random);
    ExtendNoiseTables();
}

void NoiseTurnShift(int turn, float* pShift)
{
    if (turn < OCTAVE_SWITCHES)
    {
        pShift[0] = pShift[1] = pShift[2] = 0.0f;
        return;
    }
    // Multiples of the golden ratio's and two other irrational numbers'
    // fractional parts spread the turns' lattices evenly over one period
    // without two of them ever coming back into line; z moves too, so the
    // picture's plane is no turn's lattice plane.
    static const double STEPS[3] = {0.6180339887498949, 0.41421356237309515, 0.7320508075688772};
    for (int axis = 0; axis < 3; axis++)
    {
        const double fraction = fmod((turn - OCTAVE_SWITCHES + 1) * STEPS[axis], 1.0);
        pShift[axis] = static_cast<float>(fraction * NOISE_PERIOD);
    }
}

void NoiseTurnOffset(const float* pNoiseOffset, int turn, float octaveLength, float noiseScale,
                     float* pOffset)
{
    float shift[3];
    NoiseTurnShift(turn, shift);
    const float lengthScale = octaveLength * noiseScale;
    for (int axis = 0; axis < 3; axis++)
    {
        pOffset[axis] = pNoiseOffset[axis];
        if (shift[axis] != 0.0f && lengthScale != 0.0f)
        {
            pOffset[axis] = pNoiseOffset[axis] + shift[axis] / lengthScale;
        }
    }
}

void UploadNoiseTables(IDirect3DDevice9* pDevice)
{
    for (int a = 0; a < NOISE_TABLE_ENTRIES; a++)
    {
        const float entry[4] = {gradientTable[a][0], gradientTable[a][1], gradientTable[a][2],
                                static_cast<float>(permutationTable[a])};
        pDevice->SetVertexShaderConstantF(NOISE_TABLE_REGISTER + a, entry, 1);
    }
}
