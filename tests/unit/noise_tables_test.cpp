// The noise tables: the fixed random sequence, the gradients and the
// permutation drawn from it, the extension and the upload into c3..c88.
#include <gtest/gtest.h>
#include <math.h>
#include <set>
#include <string.h>
#include <vector>

#include "picture/noise_tables.h"
#include "picture/scene_settings.h"
#include "tests/unit/fake_scene_fixture.h"

namespace
{

TEST(NoiseTables, TheSequenceStartsWithTheKnownValues)
{
    NoiseRandom random;
    const int expected[6] = {41, 18467, 6334, 26500, 19169, 15724};
    for (int value : expected)
    {
        EXPECT_EQ(value, random.Next());
    }
    EXPECT_EQ(6u, random.drawCount);
}

// Replays the sequence with the rejection rule written out here: 85
// candidates, 43 of them outside the unit sphere, then 42 shuffle draws.
TEST(NoiseTables, GradientsTake255DrawsAndTheShuffle42)
{
    NoiseRandom replay;
    int accepted = 0;
    int rejected = 0;
    while (accepted < NOISE_PERIOD)
    {
        float v[3];
        for (float& component : v)
        {
            component = static_cast<float>(replay.Next() % 512 - 256) / 256.0f;
        }
        const double length = sqrt(static_cast<double>(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
        EXPECT_GT(length, 0.0) << "a zero candidate would divide by zero";
        (length > 1.0 ? rejected : accepted)++;
    }
    EXPECT_EQ(43, rejected);
    EXPECT_EQ(255u, replay.drawCount);

    NoiseRandom random;
    GenerateNoiseGradients(&random);
    EXPECT_EQ(255u, random.drawCount);
    EXPECT_EQ(replay.state, random.state);
    ShufflePermutation(&random);
    EXPECT_EQ(255u + 42u, random.drawCount);
}

TEST(NoiseTables, PermutationIsTheKnownOne)
{
    GenerateNoiseTables();
    const int expected[NOISE_PERIOD] = {16, 22, 20, 1,  39, 7,  24, 30, 5,  18, 10, 9,  17, 25,
                                        29, 34, 8,  41, 15, 35, 19, 38, 11, 12, 31, 32, 0,  21,
                                        27, 4,  28, 3,  33, 26, 37, 40, 36, 2,  23, 6,  14, 13};
    std::set<int> values;
    for (int i = 0; i < NOISE_PERIOD; i++)
    {
        EXPECT_EQ(expected[i], permutationTable[i]) << "entry " << i;
        values.insert(permutationTable[i]);
    }
    EXPECT_EQ(42u, values.size());
    EXPECT_EQ(0, *values.begin());
    EXPECT_EQ(41, *values.rbegin());
    EXPECT_EQ(16, permutationTable[84]);
    EXPECT_EQ(22, permutationTable[85]);
}

TEST(NoiseTables, GradientsAreTheKnownUnitVectors)
{
    GenerateNoiseTables();
    EXPECT_NEAR(0.761481, gradientTable[0][0], 5e-7);
    EXPECT_NEAR(-0.178833, gradientTable[0][1], 5e-7);
    EXPECT_NEAR(0.623030, gradientTable[0][2], 5e-7);
    EXPECT_NEAR(-0.235111, gradientTable[41][0], 5e-7);
    EXPECT_NEAR(-0.827785, gradientTable[41][1], 5e-7);
    EXPECT_NEAR(0.509406, gradientTable[41][2], 5e-7);
    for (int i = 0; i < NOISE_PERIOD; i++)
    {
        const float* g = gradientTable[i];
        EXPECT_NEAR(1.0, sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]), 1e-6) << "entry " << i;
    }
}

TEST(NoiseTables, ExtensionRepeatsTheFirst44Entries)
{
    GenerateNoiseTables();
    for (int i = 0; i < NOISE_PERIOD + 2; i++)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(permutationTable[i], permutationTable[NOISE_PERIOD + i]);
        for (int axis = 0; axis < 3; axis++)
        {
            EXPECT_EQ(gradientTable[i][axis], gradientTable[NOISE_PERIOD + i][axis]);
        }
    }
}

TEST(NoiseTables, GenerationIsTheSameEveryTime)
{
    GenerateNoiseTables();
    const std::vector<int> firstPermutation(permutationTable, permutationTable + NOISE_TABLE_ENTRIES);
    const float firstGradient = gradientTable[17][1];
    GenerateNoiseTables();
    EXPECT_EQ(firstPermutation, std::vector<int>(permutationTable, permutationTable + NOISE_TABLE_ENTRIES));
    EXPECT_EQ(firstGradient, gradientTable[17][1]);
}

TEST(NoiseTables, LengthSumsInSingleAndRootsInDouble)
{
    EXPECT_EQ(1.0f, VectorLength(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(5.0f, VectorLength(3.0f, 0.0f, -4.0f));
    EXPECT_EQ(static_cast<float>(sqrt(3.0)), VectorLength(1.0f, 1.0f, 1.0f));
    // 1 + 2^-24 rounds to 1 in a single-precision sum.
    EXPECT_EQ(1.0f, VectorLength(1.0f, 0.000244140625f, 0.0f));

    float x = 3.0f, y = 0.0f, z = -4.0f;
    NormalizeVector(x, y, z);
    EXPECT_EQ(0.6f, x);
    EXPECT_EQ(0.0f, y);
    EXPECT_EQ(-0.8f, z);
}

class NoiseTableUploadTest : public SceneOnFakeDeviceTest
{
};

TEST_F(NoiseTableUploadTest, UploadWritesOneRegisterPerEntryFromC3)
{
    GenerateNoiseTables();
    UploadNoiseTables(app.device);

    const std::vector<FakeCall> calls = FakeLog().Calls("SetVertexShaderConstantF");
    ASSERT_EQ(86u, calls.size());
    for (int a = 0; a < NOISE_TABLE_ENTRIES; a++)
    {
        SCOPED_TRACE(a);
        const std::vector<double> expected = {3.0 + a,
                                              1.0,
                                              gradientTable[a][0],
                                              gradientTable[a][1],
                                              gradientTable[a][2],
                                              static_cast<double>(permutationTable[a])};
        EXPECT_EQ(expected, calls[a].args);
    }
    EXPECT_EQ(16.0f, pDevice->VertexConstant(3)[3]);
    EXPECT_EQ(22.0f, pDevice->VertexConstant(88)[3]);
    EXPECT_EQ(gradientTable[85][2], pDevice->VertexConstant(88)[2]);
}

// 1/42 travels as this exact single-precision value.
TEST(NoiseTables, PeriodReciprocalHasItsBitPattern)
{
    union {
        float value;
        UINT32 bits;
    } reciprocal;
    reciprocal.value = NOISE_PERIOD_RECIPROCAL;
    EXPECT_EQ(0x3CC30C31u, reciprocal.bits);
}

// The index of a lattice cell as the noise program forms it, frc(cell / 42)
// times c1.y in single precision, and the address register's floor of it.
int LatticeIndex(float cell, float indexScale, float tableValue)
{
    const float scaled = cell * NOISE_PERIOD_RECIPROCAL;
    const float fraction = scaled - floorf(scaled);
    return static_cast<int>(floorf(tableValue + fraction * indexScale));
}

// Every cell of magnitude up to 2^16 (beyond which a single-precision point
// keeps less than 1/128 of a cell) floors to its residue modulo 42, alone and
// with every permutation value added, as the hash adds them. Index 41 stays
// far enough below 42 that the sum with 41 cannot round up to 83.
TEST(NoiseTables, IndexScaleFloorsEveryCellToItsResidue)
{
    EXPECT_EQ(42.041015625f, NOISE_INDEX_SCALE);
    const int reach = 65536;
    int wrong = 0;
    for (int cell = -reach; cell <= reach; cell++)
    {
        const int residue = ((cell % NOISE_PERIOD) + NOISE_PERIOD) % NOISE_PERIOD;
        for (int value = 0; value < NOISE_PERIOD; value++)
        {
            if (LatticeIndex(static_cast<float>(cell), NOISE_INDEX_SCALE, static_cast<float>(value)) !=
                value + residue)
            {
                ++wrong;
            }
        }
    }
    EXPECT_EQ(0, wrong);
}

// With 42 alone, cell -14 (residue 28) reads entry 27 and cell 45 (residue 3)
// entry 2; the ninth turn reaches cell -14 at the starting position.
TEST(NoiseTables, UnbiasedScaleFloorsSomeCellsOneLow)
{
    EXPECT_EQ(27, LatticeIndex(-14.0f, 42.0f, 0.0f));
    EXPECT_EQ(2, LatticeIndex(45.0f, 42.0f, 0.0f));
    EXPECT_EQ(28, LatticeIndex(-14.0f, NOISE_INDEX_SCALE, 0.0f));
    EXPECT_EQ(3, LatticeIndex(45.0f, NOISE_INDEX_SCALE, 0.0f));
}

} // namespace

// The screen's turns keep the settings' offset exactly, so the screen and its
// copies are unchanged; every later turn's lattice is moved off the origin,
// each by an amount of its own, whatever the scale except 0.
TEST(NoiseTables, OnlyTheTurnsPastTheScreensMoveTheirLattice)
{
    const float settingsOffset[3] = {0.40625f, -1.0f, 0.0f};
    float offset[3];
    for (int turn = 0; turn < OCTAVE_SWITCHES; turn++)
    {
        NoiseTurnOffset(settingsOffset, turn, 3.0f, 1.0f, offset);
        EXPECT_EQ(0, memcmp(settingsOffset, offset, sizeof(offset))) << "turn " << turn;
    }
    NoiseTurnOffset(settingsOffset, OCTAVE_SWITCHES, 38.0f, 0.0f, offset);
    EXPECT_EQ(0, memcmp(settingsOffset, offset, sizeof(offset))) << "a scale of 0";

    float shifts[32][3];
    for (int turn = OCTAVE_SWITCHES; turn < 32; turn++)
    {
        NoiseTurnShift(turn, shifts[turn]);
        for (int axis = 0; axis < 3; axis++)
        {
            SCOPED_TRACE(turn);
            const float shift = shifts[turn][axis];
            // Off every lattice line and within one period.
            EXPECT_GT(shift - floorf(shift), 0.01f);
            EXPECT_LT(shift - floorf(shift), 0.99f);
            EXPECT_LT(shift, static_cast<float>(NOISE_PERIOD));
            for (int earlier = OCTAVE_SWITCHES; earlier < turn; earlier++)
            {
                EXPECT_NE(shifts[earlier][axis], shift) << "the same as turn " << earlier;
            }
        }
    }
}
