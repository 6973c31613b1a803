// The noise pass on the real Direct3D 9: the image read back from the noise
// target equals a processor model of the vertex program and of the blending,
// texel for texel, and the texture receives the same image.
#include <d3d9.h>

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include "app/my_application.h"
#include "picture/noise_tables.h"
#include "tests/device/scene_on_device_fixture.h"

namespace
{

struct NoiseCase
{
    const char* name;
    noise_model::Settings settings;
    // With c1.y = 42 some index here floored one low and put specks into the image.
    bool bHadSpecks = false;
};

noise_model::Settings With(void (*change)(noise_model::Settings*))
{
    noise_model::Settings settings = noise_model::DefaultSettings();
    change(&settings);
    return settings;
}

class NoisePassTest : public SceneOnDeviceTest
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
        ASSERT_NE(nullptr, app.renderer.Objects().noiseTexture);
    }

    std::vector<DWORD> ReadTarget()
    {
        std::vector<DWORD> texels;
        UINT width = 0, height = 0;
        EXPECT_TRUE(
            ReadBackSurface(app.device, app.renderer.Objects().noiseTarget, &texels, &width, &height));
        EXPECT_EQ(128u, width);
        EXPECT_EQ(128u, height);
        return texels;
    }

    std::vector<DWORD> Model(const noise_model::Settings& settings, const std::vector<DWORD>& previous)
    {
        return noise_model::NoiseImage(settings, permutationTable, gradientTable, NOISE_TABLE_ENTRIES, 128,
                                       previous, NOISE_INDEX_SCALE);
    }
};

// The largest per-channel difference and the number of texels that differ.
::testing::AssertionResult ImagesEqual(const std::vector<DWORD>& expected, const std::vector<DWORD>& actual)
{
    if (expected.size() != actual.size())
    {
        return ::testing::AssertionFailure() << "sizes " << expected.size() << " and " << actual.size();
    }
    int largest = 0;
    size_t differing = 0;
    size_t first = expected.size();
    for (size_t i = 0; i < expected.size(); i++)
    {
        if (expected[i] != actual[i])
        {
            ++differing;
            if (first == expected.size())
            {
                first = i;
            }
            for (int shift = 0; shift < 32; shift += 8)
            {
                const int difference = abs(static_cast<int>((expected[i] >> shift) & 0xFF) -
                                           static_cast<int>((actual[i] >> shift) & 0xFF));
                largest = difference > largest ? difference : largest;
            }
        }
    }
    printf("    largest difference %d of 255, %u texels differ\n", largest, static_cast<unsigned>(differing));
    if (differing == 0)
    {
        return ::testing::AssertionSuccess();
    }
    char strFirst[96];
    snprintf(strFirst, sizeof(strFirst), "first at row %u column %u: expected 0x%08lX, read 0x%08lX",
             static_cast<unsigned>(first / 128), static_cast<unsigned>(first % 128), expected[first],
             actual[first]);
    return ::testing::AssertionFailure()
           << differing << " texels differ, by up to " << largest << "; " << strFirst;
}

TEST_F(NoisePassTest, ImageEqualsTheModelTexelForTexel)
{
    const NoiseCase cases[] = {
        {"defaults", noise_model::DefaultSettings()},
        {"offset", With([](noise_model::Settings* p) {
             p->offset[0] = 0.40625f;
             p->offset[1] = -1.25f;
             p->offset[2] = 0.09375f;
         }),
         true},
        {"scale 2.5", With([](noise_model::Settings* p) { p->scale = 2.5f; }), true},
        {"scale 0.15", With([](noise_model::Settings* p) { p->scale = 0.15f; })},
        {"switch 1 off", With([](noise_model::Settings* p) { p->octaveEnabled[0] = false; })},
        {"lacunarity 2.05", With([](noise_model::Settings* p) { p->lacunarity = 2.05f; }), true},
        {"all nine, lacunarity 1.05", With([](noise_model::Settings* p) {
             p->octaveEnabled[8] = true;
             p->lacunarity = 1.05f;
         })},
        // Ten presses of H from 1.5: 1.0000004768, nine turns with L about 1.
        {"lacunarity just above 1", With([](noise_model::Settings* p) {
             for (int press = 0; press < 10; press++)
             {
                 p->lacunarity -= 0.05f;
             }
             p->octaveEnabled[8] = true;
         })},
        // L exceeds the grid after the first turn: only that turn is drawn.
        {"lacunarity 130", With([](noise_model::Settings* p) { p->lacunarity = 130.0f; })},
        {"only switch 5, scale 0.5, offset", With([](noise_model::Settings* p) {
             for (bool& bOn : p->octaveEnabled)
             {
                 bOn = false;
             }
             p->octaveEnabled[4] = true;
             p->scale = 0.5f;
             p->offset[2] = -3.0f;
         })},
        {"Right five times", With([](noise_model::Settings* p) { p->offset[0] = -5 * 0.03125f; }), true},
        {"Left three times, scale 2.5", With([](noise_model::Settings* p) {
             p->offset[0] = 3 * 0.03125f;
             p->scale = 2.5f;
         }),
         true},
        {"switch 9 on", With([](noise_model::Settings* p) { p->octaveEnabled[8] = true; }), true},
    };
    for (const NoiseCase& noiseCase : cases)
    {
        SCOPED_TRACE(noiseCase.name);
        printf("  %s\n", noiseCase.name);
        Apply(noiseCase.settings);
        ASSERT_EQ(S_OK, app.AdvanceScene());
        EXPECT_FALSE(app.regenerateTexture);
        const std::vector<DWORD> expected = Model(noiseCase.settings, {});
        EXPECT_TRUE(ImagesEqual(expected, ReadTarget()));
        const std::vector<DWORD> unbiased = noise_model::NoiseImage(
            noiseCase.settings, permutationTable, gradientTable, NOISE_TABLE_ENTRIES, 128, {}, 42.0f);
        printf("  with c1.y = 42:\n");
        EXPECT_EQ(!noiseCase.bHadSpecks, ImagesEqual(expected, unbiased));
    }
}

// The indices the noise program should load for the noise point q, in the
// order of its a0 loads (near and far x, the four y sums, the eight z sums):
// the cell is the floor of the point as the program forms it in single
// precision, reduced modulo 42 and walked through the permutation exactly.
void IntendedIndices(const noise_model::Vec4& q, const float offset[3], float frequency, int* pIndex)
{
    const float point[3] = {(q.x + offset[0]) * frequency, (q.y + offset[1]) * frequency,
                            (q.z + offset[2]) * frequency};
    int nearCorner[3];
    int farCorner[3];
    for (int axis = 0; axis < 3; axis++)
    {
        const long long cell = static_cast<long long>(floor(static_cast<double>(point[axis])));
        nearCorner[axis] = static_cast<int>((cell % NOISE_PERIOD + NOISE_PERIOD) % NOISE_PERIOD);
        farCorner[axis] = static_cast<int>(((cell + 1) % NOISE_PERIOD + NOISE_PERIOD) % NOISE_PERIOD);
    }
    const int h0 = permutationTable[nearCorner[0]];
    const int h1 = permutationTable[farCorner[0]];
    const int rows[4] = {h0 + nearCorner[1], h1 + nearCorner[1], h0 + farCorner[1], h1 + farCorner[1]};
    pIndex[0] = nearCorner[0];
    pIndex[1] = farCorner[0];
    for (int i = 0; i < 4; i++)
    {
        pIndex[2 + i] = rows[i];
        pIndex[6 + i] = permutationTable[rows[i]] + nearCorner[2];
        pIndex[10 + i] = permutationTable[rows[i]] + farCorner[2];
    }
}

// The a0 loads of the model that miss the intended index, over the whole
// grid and the nine turns the switches can draw.
int CountWrongIndexLoads(const noise_model::Settings& settings, float indexScale)
{
    noise_model::Constants k =
        noise_model::PassConstants(settings, permutationTable, gradientTable, NOISE_TABLE_ENTRIES);
    int wrong = 0;
    float octaveLength = 1.0f;
    for (int turn = 0; turn < 9; turn++)
    {
        k.c[1] = noise_model::OctaveConstant(octaveLength, settings.scale, indexScale);
        for (int j = 0; j < 128; j++)
        {
            for (int col = 0; col < 128; col++)
            {
                const noise_model::Vec4 q = noise_model::NoisePoint(col, j, 128);
                noise_model::AddressTrace trace = {};
                noise_model::RunNoiseProgram(k, q, &trace);
                int intended[noise_model::AddressTrace::LOADS];
                IntendedIndices(q, settings.offset, k.c[1].w, intended);
                EXPECT_EQ(noise_model::AddressTrace::LOADS, trace.count);
                for (int load = 0; load < noise_model::AddressTrace::LOADS; load++)
                {
                    wrong += trace.index[load] != intended[load] ? 1 : 0;
                }
            }
        }
        octaveLength = octaveLength * settings.lacunarity;
    }
    return wrong;
}

// On the processor, with the device's floor for a0: offsets reached by the
// arrow keys and A/Z on each axis, at the scales of the looks and D/C's 2.5.
// With the pass's c1.y every load is the intended index; 42 alone misses.
TEST(NoiseIndexTest, EveryAddressLoadIsTheIntendedLatticeIndex)
{
    GenerateNoiseTables();
    const float keyStep = 0.03125f;
    const float scales[] = {1.0f, 2.5f, 0.15f, 0.5f};
    const int presses[] = {0, 1, 2, 3, 5, 16, 64, -1, -2, -3, -5, -16, -64};
    int settingsCount = 0;
    int wrongUnbiased = 0;
    int wrongNow = 0;
    for (float scale : scales)
    {
        for (int axis = 0; axis < 3; axis++)
        {
            for (int press : presses)
            {
                if (press == 0 && axis > 0)
                {
                    continue;
                }
                noise_model::Settings settings = noise_model::DefaultSettings();
                settings.scale = scale;
                settings.offset[axis] = static_cast<float>(press) * keyStep;
                char strCase[64];
                snprintf(strCase, sizeof(strCase), "scale %g, offset %c %g", scale, "xyz"[axis],
                         settings.offset[axis]);
                SCOPED_TRACE(strCase);
                const int wrong = CountWrongIndexLoads(settings, NOISE_INDEX_SCALE);
                EXPECT_EQ(0, wrong);
                wrongNow += wrong;
                wrongUnbiased += CountWrongIndexLoads(settings, 42.0f);
                ++settingsCount;
            }
        }
    }
    printf("  %d settings: %d wrong index loads with c1.y = 42, %d with %.9g\n", settingsCount, wrongUnbiased,
           wrongNow, NOISE_INDEX_SCALE);
    EXPECT_GT(wrongUnbiased, 0) << "the check no longer sees the fault of an unbiased scale";
}

// Draws the texture texel for texel onto a render target of its size and
// reads that back: a default-pool texture cannot be locked.
std::vector<DWORD> ReadTexture(IDirect3DDevice9* pDevice, IDirect3DTexture9* pTexture)
{
    struct QuadVertex
    {
        float x, y, z, rhw;
        float u, v;
    };
    std::vector<DWORD> texels;
    IDirect3DSurface9* pCanvas = NULL;
    if (FAILED(pDevice->CreateRenderTarget(128, 128, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &pCanvas,
                                           NULL)))
    {
        ADD_FAILURE() << "no canvas";
        return texels;
    }
    IDirect3DSurface9* pBackBuffer = NULL;
    pDevice->GetRenderTarget(0, &pBackBuffer);
    pDevice->SetRenderTarget(0, pCanvas);
    pDevice->SetDepthStencilSurface(NULL);

    // Pixel centres sit at integer coordinates: the quad's edges at -0.5 put
    // texel (c, r) exactly on pixel (c, r).
    const QuadVertex quad[4] = {
        {-0.5f, -0.5f, 0.5f, 1.0f, 0.0f, 0.0f},
        {127.5f, -0.5f, 0.5f, 1.0f, 1.0f, 0.0f},
        {-0.5f, 127.5f, 0.5f, 1.0f, 0.0f, 1.0f},
        {127.5f, 127.5f, 0.5f, 1.0f, 1.0f, 1.0f},
    };
    pDevice->BeginScene();
    pDevice->SetVertexShader(NULL);
    pDevice->SetPixelShader(NULL);
    pDevice->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    pDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    pDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    pDevice->SetTexture(0, pTexture);
    pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    pDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
    pDevice->EndScene();
    pDevice->SetTexture(0, NULL);

    UINT width = 0, height = 0;
    EXPECT_TRUE(ReadBackSurface(pDevice, pCanvas, &texels, &width, &height));
    pDevice->SetRenderTarget(0, pBackBuffer);
    if (pBackBuffer)
    {
        pBackBuffer->Release();
    }
    pCanvas->Release();
    return texels;
}

TEST_F(NoisePassTest, TextureReceivesTheTargetsImage)
{
    noise_model::Settings settings = noise_model::DefaultSettings();
    settings.offset[0] = -0.75f;
    settings.scale = 1.5f;
    Apply(settings);
    ASSERT_EQ(S_OK, app.AdvanceScene());
    const std::vector<DWORD> target = ReadTarget();
    EXPECT_TRUE(ImagesEqual(target, ReadTexture(app.device, app.renderer.Objects().noiseTexture)));
}

// With every switch off the pass draws nothing: the target keeps the image of
// the previous regeneration, which is still read back and copied.
TEST_F(NoisePassTest, AllSwitchesOffKeepThePreviousImage)
{
    ASSERT_EQ(S_OK, app.AdvanceScene());
    const std::vector<DWORD> previous = ReadTarget();

    noise_model::Settings settings = noise_model::DefaultSettings();
    for (bool& bOn : settings.octaveEnabled)
    {
        bOn = false;
    }
    settings.offset[1] = 2.0f;
    Apply(settings);
    ASSERT_EQ(S_OK, app.AdvanceScene());
    EXPECT_FALSE(app.regenerateTexture);
    const std::vector<DWORD> kept = ReadTarget();
    EXPECT_TRUE(ImagesEqual(previous, kept));
    EXPECT_TRUE(ImagesEqual(Model(settings, previous), kept));
    EXPECT_TRUE(ImagesEqual(kept, ReadTexture(app.device, app.renderer.Objects().noiseTexture)));
}

// Nothing due: no pass, and the image stays as it is.
TEST_F(NoisePassTest, NothingDueDoesNoWork)
{
    ASSERT_EQ(S_OK, app.AdvanceScene());
    EXPECT_EQ(S_FALSE, app.AdvanceScene());
}

} // namespace
