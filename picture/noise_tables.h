// The lattice tables of the gradient noise (a hash permutation and one unit
// gradient per hash value), the fixed random sequence that fills them, and
// the map of vertex-program constant registers both programs agree on.
#pragma once

#include <d3d9.h>

// Lattice period and number of distinct table entries.
const int NOISE_PERIOD = 42;
// Entries of each extended table: the two-level hash never wraps an index.
const int NOISE_TABLE_ENTRIES = 2 * NOISE_PERIOD + 2;

// Constant registers (four floats each).
const UINT NUMBERS_REGISTER = 0;          // (0, 1, 2, 3)
const UINT OCTAVE_REGISTER = 1;           // (1/42, NOISE_INDEX_SCALE, 1/L, L * noiseScale)
const UINT OFFSET_REGISTER = 2;           // (noiseOffset x, y, z, 0.25)
const UINT NOISE_TABLE_REGISTER = 3;      // c3..c88: gradient xyz, permutation in w
const UINT VIEW_PROJECTION_REGISTER = 90; // c90..c93: transpose of view x projection

// 1/42 in single precision (bit pattern 0x3CC30C31).
const float NOISE_PERIOD_RECIPROCAL = 1.0f / 42.0f;
// c1.y, 42 * (1 + 1/1024) exactly: vs.1.1 loads a0 with the floor, so index k
// must land above k (at k + k/1024), never at k - 0.000001 as 42 alone allows.
const float NOISE_INDEX_SCALE = NOISE_PERIOD * (1.0f + 1.0f / 1024.0f);

extern int permutationTable[NOISE_TABLE_ENTRIES];
extern float gradientTable[NOISE_TABLE_ENTRIES][3];

// The 15-bit linear congruential generator the tables are drawn from. It
// starts at 1 and is never seeded, so the tables are the same in every run.
struct NoiseRandom
{
    UINT32 state = 1;
    UINT32 drawCount = 0;

    // The next value, 0 to 32767.
    int Next()
    {
        state = state * 214013u + 2531011u;
        ++drawCount;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

// x*x + y*y + z*z in single precision, its root in double, rounded to single.
float VectorLength(float x, float y, float z);
// Divides each component by the vector's length.
void NormalizeVector(float& x, float& y, float& z);

// The three phases of the generation, in the order they draw random values.
void GenerateNoiseGradients(NoiseRandom* pRandom);
void ShufflePermutation(NoiseRandom* pRandom);
void ExtendNoiseTables();

// Fills both tables from a generator in its starting state.
void GenerateNoiseTables();

// Every octave's lattice has a point at the domain's origin, where each one's
// noise is zero and its gradient is the same table entry: the octaves are one
// function at different scales there, and their sum is self-similar around
// that point, a starburst in the normal map. The turns past the nine the
// screen draws (an export's detail to the texel) each move their lattice by
// a fixed amount of their own, in lattice units, so that no two of them meet
// there; the screen's turns keep theirs, so the screen's picture and every
// copy of it stay as they are. Fills pShift with the turn's x, y and z.
void NoiseTurnShift(int turn, float* pShift);

// The offset c2 carries for a turn of octave length L: the settings' offset
// and the turn's shift, the latter divided by L * scale because the program
// adds c2 before it scales. A scale of 0 draws a constant and takes none.
void NoiseTurnOffset(const float* pNoiseOffset, int turn, float octaveLength, float noiseScale,
                     float* pOffset);

// Writes the tables into c3..c88, one register per call.
void UploadNoiseTables(IDirect3DDevice9* pDevice);
