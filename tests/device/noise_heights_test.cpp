// The height pass on the real Direct3D 9: the octave sum read back from the
// floating-point target against a processor model of the program with the
// sum taken in double, beside the same figures for the 8-bit target's
// (b - g) / 255; and the screen's pass untouched by it.
#include <d3d9.h>

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <math.h>
#include <stdio.h>
#include <vector>

#include "app/my_application.h"
#include "picture/noise_tables.h"
#include "render/noise_heights.h"
#include "render/tiled_job.h"
#include "render/vertex_programs.h"
#include "tests/device/scene_on_device_fixture.h"

namespace
{

const int SIZE = 128;
const size_t TEXELS = static_cast<size_t>(SIZE) * SIZE;
// The height map's step, 2 / 65535 on the -1..1 scale, for the report.
const double HEIGHT_STEP = 2.0 / 65535.0;

struct HeightCase
{
    const char* name;
    noise_model::Settings settings;
};

noise_model::Settings With(void (*change)(noise_model::Settings*))
{
    noise_model::Settings settings = noise_model::DefaultSettings();
    change(&settings);
    return settings;
}

// Seamless is off in all of them: seamless mode blends four such passes on
// the processor.
const HeightCase CASES[] = {
    {"defaults", noise_model::DefaultSettings()},
    {"scale 2, offset", With([](noise_model::Settings* p) {
         p->scale = 2.0f;
         p->offset[0] = 0.40625f;
         p->offset[1] = -1.25f;
         p->offset[2] = 0.09375f;
     })},
    {"lacunarity 2", With([](noise_model::Settings* p) { p->lacunarity = 2.0f; })},
    {"all nine switches", With([](noise_model::Settings* p) { p->octaveEnabled[8] = true; })},
};

// Nine octaves of nearly equal weight: sums reach past 3, where the 8-bit
// target has long saturated.
const HeightCase BEYOND_ONE_CASE = {"all nine switches, lacunarity 1.05", With([](noise_model::Settings* p) {
                                        p->octaveEnabled[8] = true;
                                        p->lacunarity = 1.05f;
                                    })};

// How far measured sums lie from the exact ones.
struct ErrorFigures
{
    double mean;
    double p99;
    double largest;
};

ErrorFigures CompareSums(const std::vector<double>& exact, const std::vector<double>& measured)
{
    std::vector<double> errors(exact.size());
    double total = 0.0;
    for (size_t i = 0; i < exact.size(); i++)
    {
        errors[i] = fabs(measured[i] - exact[i]);
        total += errors[i];
    }
    std::sort(errors.begin(), errors.end());
    const size_t p99Index = (errors.size() * 99 + 99) / 100 - 1;
    return {total / static_cast<double>(errors.size()), errors[p99Index], errors.back()};
}

// Texels that differ, so that a failure names a count rather than printing
// two whole images.
size_t DifferingTexels(const std::vector<DWORD>& expected, const std::vector<DWORD>& actual)
{
    if (expected.size() != actual.size())
    {
        return std::max(expected.size(), actual.size());
    }
    size_t differing = 0;
    for (size_t i = 0; i < expected.size(); i++)
    {
        differing += expected[i] != actual[i] ? 1 : 0;
    }
    return differing;
}

void PrintFigures(const char* strWhat, const ErrorFigures& figures)
{
    printf("    %-8s mean %.2e  p99 %.2e  largest %.2e  (p99 %.1f height steps)\n", strWhat, figures.mean,
           figures.p99, figures.largest, figures.p99 / HEIGHT_STEP);
}

class NoiseHeightsTest : public SceneOnDeviceTest
{
protected:
    void SetUp() override
    {
        SceneOnDeviceTest::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        ASSERT_NE(nullptr, app.renderer.Objects().noiseShader);
        ASSERT_NE(nullptr, app.renderer.Objects().noiseTarget);
    }

    void TearDown() override
    {
        SceneOnDeviceTest::TearDown();
        // The volatile resources took the height pass's objects with them.
        EXPECT_EQ(nullptr, app.renderer.Objects().heights.renderer);
        EXPECT_EQ(nullptr, app.renderer.Objects().heights.target);
        EXPECT_EQ(nullptr, app.renderer.Objects().heights.readback);
    }

    // The float target's sums of one pass, widened for the comparison.
    std::vector<double> HeightSums(const NoisePassInput& input)
    {
        std::vector<float> sums(TEXELS, -7.0f);
        EXPECT_TRUE(app.renderer.RunNoiseHeightPass(input, sums.data()));
        return std::vector<double>(sums.begin(), sums.end());
    }

    // (b - g) / 255 of the 8-bit target after the same pass.
    std::vector<double> ByteSums(const NoisePassInput& input)
    {
        std::vector<double> sums(TEXELS, -7.0);
        D3DLOCKED_RECT locked = {};
        if (!app.renderer.RunNoisePass(app.renderer.Objects().noiseTarget, input, &locked))
        {
            ADD_FAILURE() << "the 8-bit pass could not be drawn";
            return sums;
        }
        for (int r = 0; r < SIZE; r++)
        {
            const DWORD* pRow = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.pBits) +
                                                               static_cast<size_t>(r) * locked.Pitch);
            for (int c = 0; c < SIZE; c++)
            {
                const int b = static_cast<int>(pRow[c] & 0xFF);
                const int g = static_cast<int>((pRow[c] >> 8) & 0xFF);
                sums[static_cast<size_t>(r) * SIZE + c] = (b - g) / 255.0;
            }
        }
        app.renderer.Objects().noiseTarget->UnlockRect();
        return sums;
    }

    static std::vector<double> ScreenModel(const noise_model::Settings& settings)
    {
        return noise_model::NoiseSums(settings, permutationTable, gradientTable, NOISE_TABLE_ENTRIES, SIZE,
                                      NOISE_INDEX_SCALE,
                                      [](int col, int j) { return noise_model::NoisePoint(col, j, SIZE); });
    }

    // The cases through the height pass in the target's format, held to
    // the bounds, with the 8-bit target's figures beside.
    void CheckCases(D3DFORMAT format, const std::vector<HeightCase>& cases)
    {
        D3DSURFACE_DESC desc = {};
        ASSERT_NE(nullptr, app.renderer.Objects().heights.target);
        ASSERT_EQ(D3D_OK, app.renderer.Objects().heights.target->GetDesc(&desc));
        ASSERT_EQ(format, desc.Format);
        for (const HeightCase& heightCase : cases)
        {
            SCOPED_TRACE(heightCase.name);
            printf("  %s\n", heightCase.name);
            Apply(heightCase.settings);
            const std::vector<double> exact = ScreenModel(heightCase.settings);
            const ErrorFigures floatFigures =
                CompareSums(exact, HeightSums(app.renderer.ScreenNoisePass(app.settings)));
            const ErrorFigures byteFigures =
                CompareSums(exact, ByteSums(app.renderer.ScreenNoisePass(app.settings)));
            PrintFigures(format == D3DFMT_A32B32G32R32F ? "A32F" : "A16F", floatFigures);
            PrintFigures("8-bit", byteFigures);
            EXPECT_LE(floatFigures.mean, 0.001);
            EXPECT_LE(floatFigures.p99, 0.002);
            // Against the model's exact sum the 8-bit target is worse by far:
            // if it were not, the comparison would not be telling them apart.
            EXPECT_GT(byteFigures.mean, 2.0 * floatFigures.mean);
        }
    }
};

TEST_F(NoiseHeightsTest, SumsMatchTheExactModelInTheChosenFormat)
{
    const D3DFORMAT format = app.renderer.NoiseHeightFormatOfDevice();
    if (format == D3DFMT_UNKNOWN)
    {
        GTEST_SKIP() << "this device cannot blend into a floating-point render target";
    }
    printf("  chosen format: %s\n", format == D3DFMT_A32B32G32R32F ? "A32B32G32R32F" : "A16B16G16R16F");
    // The first pass makes the objects.
    std::vector<float> sums(TEXELS);
    ASSERT_TRUE(app.renderer.RunNoiseHeightPass(app.renderer.ScreenNoisePass(app.settings), sums.data()));
    std::vector<HeightCase> cases(std::begin(CASES), std::end(CASES));
    if (format == D3DFMT_A32B32G32R32F)
    {
        cases.push_back(BEYOND_ONE_CASE);
    }
    CheckCases(format, cases);
}

// The fallback, wherever the device also blends into it: within the bounds
// at these settings, though its steps near 1 are some 16 of the height
// map's and the p99 comes close to the bound. Nine octaves at lacunarity
// 1.2 and scale 0.15 go past it here (p99 0.0026), which A32B32G32R32F
// meets with a margin of four orders of magnitude.
TEST_F(NoiseHeightsTest, HalfPrecisionFallbackMatchesTheExactModel)
{
    D3DDEVICE_CREATION_PARAMETERS creation = {};
    D3DDISPLAYMODE mode = {};
    ASSERT_EQ(D3D_OK, app.device->GetCreationParameters(&creation));
    ASSERT_EQ(D3D_OK, app.device->GetDisplayMode(0, &mode));
    if (app.direct3D->CheckDeviceFormat(creation.AdapterOrdinal, creation.DeviceType, mode.Format,
                                        D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING,
                                        D3DRTYPE_SURFACE, D3DFMT_A16B16G16R16F) != D3D_OK)
    {
        GTEST_SKIP() << "this device cannot blend into an A16B16G16R16F render target";
    }
    ASSERT_EQ(D3D_OK, app.renderer.CreateNoiseHeightObjects(D3DFMT_A16B16G16R16F, SIZE));
    CheckCases(D3DFMT_A16B16G16R16F, std::vector<HeightCase>(std::begin(CASES), std::end(CASES)));
}

// A tile of a 512 copy: the pass draws any points, and texel (col, row) of
// the tile holds the sum at copy texel (2 * 128 + col, 128 + row from the top).
TEST_F(NoiseHeightsTest, CopyTileSumsMatchTheExactModel)
{
    if (app.renderer.NoiseHeightFormatOfDevice() == D3DFMT_UNKNOWN)
    {
        GTEST_SKIP() << "this device cannot blend into a floating-point render target";
    }
    const int copySize = 512;
    const int tileRow = 1;
    const int tileColumn = 2;
    IDirect3DVertexBuffer9* pPoints = NULL;
    ASSERT_EQ(D3D_OK, app.device->CreateVertexBuffer(static_cast<UINT>(TEXELS * sizeof(NoiseGridVertex)),
                                                     NOISE_GRID_USAGE, NOISE_GRID_FVF, D3DPOOL_DEFAULT,
                                                     &pPoints, NULL));
    void* pVertices = NULL;
    ASSERT_EQ(D3D_OK, pPoints->Lock(0, 0, &pVertices, D3DLOCK_DISCARD));
    FillCopyTilePoints(copySize, SIZE, tileRow, tileColumn, static_cast<NoiseGridVertex*>(pVertices));
    pPoints->Unlock();

    noise_model::Settings settings = noise_model::DefaultSettings();
    settings.scale = 1.5f;
    Apply(settings);
    NoisePassInput input = app.renderer.ScreenNoisePass(app.settings);
    input.points = pPoints;
    input.pointCount = static_cast<UINT>(TEXELS);
    const std::vector<double> measured = HeightSums(input);
    pPoints->Release();

    const double half = static_cast<float>(SIZE) / 2.0f;
    const double third = SIZE / 3.0;
    const double step = static_cast<double>(SIZE) / copySize;
    const std::vector<double> exact = noise_model::NoiseSums(
        settings, permutationTable, gradientTable, NOISE_TABLE_ENTRIES, SIZE, NOISE_INDEX_SCALE,
        [&](int col, int j) {
            const double x = (tileColumn * SIZE + col) * step;
            const double y = (tileRow * SIZE + j) * step;
            return noise_model::Vec4{static_cast<float>((x - third) / half),
                                     static_cast<float>((y - third) / half), 0.0f, 1.0f};
        });
    const ErrorFigures figures = CompareSums(exact, measured);
    PrintFigures("tile", figures);
    EXPECT_LE(figures.mean, 0.001);
    EXPECT_LE(figures.p99, 0.002);
}

// With every switch off nothing is drawn: flat heights, not the sums the
// target held from the pass before.
TEST_F(NoiseHeightsTest, AllSwitchesOffGiveFlatHeights)
{
    if (app.renderer.NoiseHeightFormatOfDevice() == D3DFMT_UNKNOWN)
    {
        GTEST_SKIP() << "this device cannot blend into a floating-point render target";
    }
    Apply(noise_model::DefaultSettings());
    const std::vector<double> before = HeightSums(app.renderer.ScreenNoisePass(app.settings));
    EXPECT_NE(before.end(), std::find_if(before.begin(), before.end(), [](double s) { return s != 0.0; }));

    noise_model::Settings settings = noise_model::DefaultSettings();
    for (bool& bOn : settings.octaveEnabled)
    {
        bOn = false;
    }
    Apply(settings);
    const std::vector<double> flat = HeightSums(app.renderer.ScreenNoisePass(app.settings));
    EXPECT_EQ(0, std::count_if(flat.begin(), flat.end(), [](double s) { return s != 0.0; }));
}

// The screen's pass is the same with height passes in between: its target
// keeps its image through a height pass, and the next regeneration equals
// the 8-bit model texel for texel.
TEST_F(NoiseHeightsTest, ScreenPassIsUntouched)
{
    if (app.renderer.NoiseHeightFormatOfDevice() == D3DFMT_UNKNOWN)
    {
        GTEST_SKIP() << "this device cannot blend into a floating-point render target";
    }
    for (const HeightCase& heightCase : CASES)
    {
        SCOPED_TRACE(heightCase.name);
        Apply(heightCase.settings);
        ASSERT_EQ(S_OK, app.AdvanceScene());
        std::vector<DWORD> screen;
        UINT width = 0, height = 0;
        ASSERT_TRUE(
            ReadBackSurface(app.device, app.renderer.Objects().noiseTarget, &screen, &width, &height));
        const std::vector<DWORD> expected =
            noise_model::NoiseImage(heightCase.settings, permutationTable, gradientTable, NOISE_TABLE_ENTRIES,
                                    SIZE, {}, NOISE_INDEX_SCALE);
        EXPECT_EQ(0u, DifferingTexels(expected, screen));

        std::vector<float> sums(TEXELS);
        ASSERT_TRUE(app.renderer.RunNoiseHeightPass(app.renderer.ScreenNoisePass(app.settings), sums.data()));
        std::vector<DWORD> kept;
        ASSERT_TRUE(ReadBackSurface(app.device, app.renderer.Objects().noiseTarget, &kept, &width, &height));
        EXPECT_EQ(0u, DifferingTexels(expected, kept));

        app.regenerateTexture = true;
        ASSERT_EQ(S_OK, app.AdvanceScene());
        std::vector<DWORD> again;
        ASSERT_TRUE(ReadBackSurface(app.device, app.renderer.Objects().noiseTarget, &again, &width, &height));
        EXPECT_EQ(0u, DifferingTexels(expected, again));
    }
}

} // namespace
