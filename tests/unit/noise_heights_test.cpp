// The height pass on the fakes: which floating-point format a device's
// answers choose, the halves and texels read back as sums, and the pass's
// objects, draws and failures.
#include <algorithm>
#include <gtest/gtest.h>
#include <math.h>
#include <set>
#include <string.h>
#include <string>
#include <vector>

#include "render/noise_heights.h"
#include "tests/unit/fake_scene_fixture.h"

namespace
{

const UINT SIZE = 128;
const DWORD HEIGHT_QUERY = D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING;

// What a device answers about the floating-point formats: the ones it makes
// render targets of, and the ones it blends into after the pixel stage.
struct FormatAnswers
{
    std::set<D3DFORMAT> renderTargets;
    std::set<D3DFORMAT> blendable;
};

// CheckDeviceFormat as a driver answers from those sets, for surfaces on
// adapter 0's HAL device in the desktop's format only.
void AnswerFormatChecks(FakeDirect3D9* pDirect3D, const FormatAnswers& answers)
{
    pDirect3D->checkDeviceFormat = [answers](UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                             DWORD usage, D3DRESOURCETYPE resourceType,
                                             D3DFORMAT format) -> HRESULT {
        if (adapter != 0 || type != D3DDEVTYPE_HAL || adapterFormat != D3DFMT_X8R8G8B8 ||
            resourceType != D3DRTYPE_SURFACE || (usage & ~HEIGHT_QUERY) != 0)
        {
            return D3DERR_INVALIDCALL;
        }
        if ((usage & D3DUSAGE_RENDERTARGET) && !answers.renderTargets.count(format))
        {
            return D3DERR_NOTAVAILABLE;
        }
        if ((usage & D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING) && !answers.blendable.count(format))
        {
            return D3DERR_NOTAVAILABLE;
        }
        return D3D_OK;
    };
}

struct FormatCase
{
    const char* name;
    FormatAnswers answers;
    D3DFORMAT chosen;
};

TEST(NoiseHeightFormat, ChosenFromTheDevicesAnswers)
{
    const D3DFORMAT a32 = D3DFMT_A32B32G32R32F;
    const D3DFORMAT a16 = D3DFMT_A16B16G16R16F;
    const FormatCase cases[] = {
        {"A32F blendable, and A16F", {{a32, a16}, {a32, a16}}, a32},
        {"A32F blendable alone", {{a32}, {a32}}, a32},
        {"only A16F blendable", {{a32, a16}, {a16}}, a16},
        {"neither a render target", {{}, {}}, D3DFMT_UNKNOWN},
        {"render targets of both, blending into neither", {{a32, a16}, {}}, D3DFMT_UNKNOWN},
        // Blending reported of a format that is no render target serves nothing.
        {"A32F blendable but no render target, A16F neither", {{}, {a32}}, D3DFMT_UNKNOWN},
    };
    for (const FormatCase& formatCase : cases)
    {
        SCOPED_TRACE(formatCase.name);
        ResetFakes();
        FakeDirect3D9* pDirect3D = new FakeDirect3D9();
        AnswerFormatChecks(pDirect3D, formatCase.answers);
        EXPECT_EQ(formatCase.chosen, ChooseNoiseHeightFormat(pDirect3D, 0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8));
        // Asking is all it does.
        const std::vector<std::string> names = FakeLog().Names();
        EXPECT_EQ(std::vector<std::string>(names.size(), "CheckDeviceFormat"), names);
        EXPECT_EQ(0u, pDirect3D->Release());
        EXPECT_EQ(std::vector<std::string>{}, FakeRegistry::Leaks());
    }
    ResetFakes();
    EXPECT_EQ(D3DFMT_UNKNOWN, ChooseNoiseHeightFormat(NULL, 0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8));
}

struct HalfCase
{
    WORD bits;
    float value;
};

TEST(NoiseHeightRead, HalvesDecodeToTheirValues)
{
    const HalfCase cases[] = {
        {0x0000, 0.0f},
        {0x3C00, 1.0f},
        {0xC000, -2.0f},
        {0x3555, 0.333251953125f},  // the nearest half to 1/3
        {0x3BFF, 0.99951171875f},   // the largest below 1
        {0x7BFF, 65504.0f},         // the largest finite
        {0x0400, 6.103515625e-05f}, // the smallest normal
        {0x0001, 5.9604644775390625e-08f},
        {0x83FF, -6.0975551605224609375e-05f}, // the largest subnormal, negative
        {0x7C00, INFINITY},
        {0xFC00, -INFINITY},
    };
    for (const HalfCase& halfCase : cases)
    {
        SCOPED_TRACE(halfCase.bits);
        EXPECT_EQ(halfCase.value, HalfToFloat(halfCase.bits));
    }
    EXPECT_TRUE(signbit(HalfToFloat(0x8000)));
    EXPECT_TRUE(isnan(HalfToFloat(0x7E00)));
}

// Two rows of three texels with room for more at the end of each row, as
// a driver's pitch may leave.
TEST(NoiseHeightRead, SumsAreBlueLessGreenRowByRow)
{
    const UINT width = 3;
    const UINT height = 2;
    const float texels[height][width][4] = {
        {{9.0f, 0.25f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.5f, 1.5f}, {-3.0f, 1.5f, 2.0f, 0.0f}},
        {{0.0f, 0.125f, 0.375f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {7.0f, 0.75f, 0.0f, 7.0f}},
    };
    const float expected[height * width] = {-0.25f, 0.5f, 0.5f, 0.25f, 0.0f, -0.75f};

    const INT pitch32 = static_cast<INT>((width + 2) * 16);
    std::vector<BYTE> bits32(static_cast<size_t>(pitch32) * height, 0xFF);
    for (UINT r = 0; r < height; r++)
    {
        memcpy(bits32.data() + r * pitch32, texels[r], sizeof(texels[r]));
    }
    std::vector<float> sums(height * width, -9.0f);
    ASSERT_TRUE(ReadNoiseHeights(bits32.data(), pitch32, D3DFMT_A32B32G32R32F, width, height, sums.data()));
    EXPECT_EQ(std::vector<float>(expected, expected + height * width), sums);

    // The same values as halves; each is exact in 11 bits.
    const WORD halves[height][width][4] = {
        {{0x4880, 0x3400, 0x0000, 0x3C00},
         {0x0000, 0x0000, 0x3800, 0x3E00},
         {0xC200, 0x3E00, 0x4000, 0x0000}},
        {{0x0000, 0x3000, 0x3600, 0x0000},
         {0x0000, 0x0000, 0x0000, 0x0000},
         {0x4700, 0x3A00, 0x0000, 0x4700}},
    };
    const INT pitch16 = static_cast<INT>((width + 1) * 8);
    std::vector<BYTE> bits16(static_cast<size_t>(pitch16) * height, 0xFF);
    for (UINT r = 0; r < height; r++)
    {
        memcpy(bits16.data() + r * pitch16, halves[r], sizeof(halves[r]));
    }
    sums.assign(height * width, -9.0f);
    ASSERT_TRUE(ReadNoiseHeights(bits16.data(), pitch16, D3DFMT_A16B16G16R16F, width, height, sums.data()));
    EXPECT_EQ(std::vector<float>(expected, expected + height * width), sums);

    EXPECT_FALSE(ReadNoiseHeights(bits32.data(), pitch32, D3DFMT_A8R8G8B8, width, height, sums.data()));
}

class NoiseHeightPassTest : public SceneOnFakeDeviceTest
{
protected:
    void SetUp() override
    {
        SceneOnFakeDeviceTest::SetUp();
        AnswerFormatChecks(pDirect3D, {{D3DFMT_A32B32G32R32F, D3DFMT_A16B16G16R16F},
                                       {D3DFMT_A32B32G32R32F, D3DFMT_A16B16G16R16F}});
        BringUp();
        FakeLog().Clear();
    }

    FakeRenderToSurface* HeightRenderer() const
    {
        return AsFake<FakeRenderToSurface>(app.renderer.Objects().heights.renderer);
    }

    // Makes the fake pass leave green and blue of every texel in the height
    // target as a real device would have summed them: (column, row) gets
    // s = column / 128 - row / 64, its positive part in blue.
    void PaintHeightsAtEndScene()
    {
        HeightRenderer()->onEndScene = [](FakeSurface9* pSurface) {
            for (UINT row = 0; row < pSurface->desc.Height; row++)
            {
                float* pRow = reinterpret_cast<float*>(pSurface->bits.data() + row * pSurface->pitch);
                for (UINT column = 0; column < pSurface->desc.Width; column++)
                {
                    const float s = ExpectedSum(column, row);
                    const float texel[4] = {0.5f, s < 0.0f ? -s : 0.0f, s > 0.0f ? s : 0.0f, 1.0f};
                    memcpy(pRow + 4 * column, texel, sizeof(texel));
                }
            }
        };
    }

    static float ExpectedSum(UINT column, UINT row) { return column / 128.0f - row / 64.0f; }

    static std::string CallText(const std::string& strKind, const std::string& strName,
                                const std::vector<double>& args)
    {
        std::string strCall = strKind + " " + strName;
        for (double value : args)
        {
            strCall += " " + std::to_string(value);
        }
        return strCall;
    }

    // The calls from a scene's BeginScene to its EndScene, by kind, name
    // and numeric arguments.
    static std::vector<std::string> PassCalls(size_t from)
    {
        std::vector<std::string> calls;
        const int begin = FakeLog().IndexOf("BeginScene", from);
        const int end = FakeLog().IndexOf("EndScene", begin < 0 ? from : static_cast<size_t>(begin));
        for (int i = begin; i >= 0 && i <= end; i++)
        {
            const FakeCall& call = FakeLog().calls[i];
            calls.push_back(CallText(call.kind, call.name, call.args));
        }
        return calls;
    }
};

TEST_F(NoiseHeightPassTest, FirstPassMakesItsObjectsAndReadsTheSums)
{
    ASSERT_EQ(nullptr, app.renderer.Objects().heights.renderer);
    // The renderer is made by the pass itself: the painter goes on it as
    // its scene begins.
    std::vector<float> sums(SIZE * SIZE, -9.0f);
    FakeLog().onCall = [&](const FakeCall& call) {
        if (call.name == "BeginScene" && HeightRenderer() && !HeightRenderer()->onEndScene)
        {
            PaintHeightsAtEndScene();
        }
    };
    ASSERT_TRUE(app.renderer.RunNoiseHeightPass(app.renderer.ScreenNoisePass(app.settings), sums.data()));
    FakeLog().onCall = nullptr;

    ASSERT_NE(nullptr, HeightRenderer());
    EXPECT_EQ(SIZE, HeightRenderer()->desc.Width);
    EXPECT_EQ(SIZE, HeightRenderer()->desc.Height);
    EXPECT_EQ(D3DFMT_A32B32G32R32F, HeightRenderer()->desc.Format);
    // Not lockable: the sums come through system memory.
    EXPECT_TRUE(FakeLog().Contains("CreateRenderTarget", {SIZE, SIZE, D3DFMT_A32B32G32R32F, 0, 0, FALSE}));
    EXPECT_TRUE(FakeLog().Contains("CreateOffscreenPlainSurface",
                                   {SIZE, SIZE, D3DFMT_A32B32G32R32F, D3DPOOL_SYSTEMMEM}));
    const FakeCall* pCopy = FakeLog().Last("GetRenderTargetData");
    ASSERT_NE(nullptr, pCopy);
    EXPECT_EQ((std::vector<const void*>{app.renderer.Objects().heights.target,
                                        app.renderer.Objects().heights.readback}),
              pCopy->objects);
    EXPECT_FALSE(AsFake<FakeSurface9>(app.renderer.Objects().heights.readback)->locked);

    size_t wrong = 0;
    for (UINT row = 0; row < SIZE; row++)
    {
        for (UINT column = 0; column < SIZE; column++)
        {
            wrong += sums[row * SIZE + column] != ExpectedSum(column, row) ? 1 : 0;
        }
    }
    EXPECT_EQ(0u, wrong);
}

// The same octaves as the screen's pass, into the height target after a
// clear of it: the same constants, draws and blending, call for call.
TEST_F(NoiseHeightPassTest, DrawsTheScreensOctavesAfterAClear)
{
    app.settings.noiseScale = 2.0f;
    app.settings.lacunarity = 2.0f;
    app.settings.octaveEnabled[0] = false;
    app.settings.octaveEnabled[8] = true;
    ASSERT_EQ(S_OK, app.AdvanceScene());
    const std::vector<std::string> screenCalls = PassCalls(0);

    const size_t heightsFrom = FakeLog().calls.size();
    std::vector<float> sums(SIZE * SIZE);
    ASSERT_TRUE(app.renderer.RunNoiseHeightPass(app.renderer.ScreenNoisePass(app.settings), sums.data()));
    std::vector<std::string> heightCalls = PassCalls(heightsFrom);

    const int begin = FakeLog().IndexOf("BeginScene", heightsFrom);
    ASSERT_GE(begin, 0);
    ASSERT_FALSE(FakeLog().calls[begin].objects.empty());
    EXPECT_EQ(app.renderer.Objects().heights.target, FakeLog().calls[begin].objects[0]);
    // The clear comes first in the device's scene.
    const auto clear =
        std::find(heightCalls.begin(), heightCalls.end(), CallText("Device", "BeginScene", {})) + 1;
    ASSERT_LT(clear, heightCalls.end());
    EXPECT_EQ(CallText("Device", "Clear", {0, D3DCLEAR_TARGET, 0, 1, 0}), *clear);
    heightCalls.erase(clear);
    EXPECT_EQ(screenCalls, heightCalls);
    // Turns 2 to 8: the ninth's L of 256 is beyond the grid.
    EXPECT_EQ(7, std::count(heightCalls.begin(), heightCalls.end(),
                            CallText("Device", "DrawPrimitive", {D3DPT_POINTLIST, 0, SIZE * SIZE})));
}

TEST_F(NoiseHeightPassTest, LaterPassesKeepTheObjectsUntilTheyAreFreed)
{
    std::vector<float> sums(SIZE * SIZE);
    ASSERT_TRUE(app.renderer.RunNoiseHeightPass(app.renderer.ScreenNoisePass(app.settings), sums.data()));
    IRenderToSurface* pRenderer = app.renderer.Objects().heights.renderer;
    IDirect3DSurface9* pTarget = app.renderer.Objects().heights.target;
    ASSERT_TRUE(app.renderer.RunNoiseHeightPass(app.renderer.ScreenNoisePass(app.settings), sums.data()));
    EXPECT_EQ(pRenderer, app.renderer.Objects().heights.renderer);
    EXPECT_EQ(pTarget, app.renderer.Objects().heights.target);
    EXPECT_EQ(1, FakeLog().Count("CreateRenderTarget"));

    // A reset frees them with the other volatile objects; the next pass
    // after it makes them again.
    const FakeObject* const objects[] = {HeightRenderer(),
                                         AsFake<FakeSurface9>(app.renderer.Objects().heights.target),
                                         AsFake<FakeSurface9>(app.renderer.Objects().heights.readback)};
    ASSERT_EQ(S_OK, app.FreeVolatileResources());
    EXPECT_EQ(nullptr, app.renderer.Objects().heights.renderer);
    EXPECT_EQ(nullptr, app.renderer.Objects().heights.target);
    EXPECT_EQ(nullptr, app.renderer.Objects().heights.readback);
    for (const FakeObject* pObject : objects)
    {
        ASSERT_NE(nullptr, pObject);
        EXPECT_TRUE(pObject->IsReleased()) << pObject->Label();
    }
    ASSERT_EQ(S_OK, app.BuildVolatileResources());
    ASSERT_TRUE(app.renderer.RunNoiseHeightPass(app.renderer.ScreenNoisePass(app.settings), sums.data()));
    EXPECT_NE(nullptr, app.renderer.Objects().heights.renderer);
}

TEST_F(NoiseHeightPassTest, OnlyHalfPrecisionBlendableDrawsInHalves)
{
    AnswerFormatChecks(pDirect3D, {{D3DFMT_A32B32G32R32F, D3DFMT_A16B16G16R16F}, {D3DFMT_A16B16G16R16F}});
    std::vector<float> sums(SIZE * SIZE);
    ASSERT_TRUE(app.renderer.RunNoiseHeightPass(app.renderer.ScreenNoisePass(app.settings), sums.data()));
    EXPECT_EQ(D3DFMT_A16B16G16R16F, HeightRenderer()->desc.Format);
    EXPECT_EQ(D3DFMT_A16B16G16R16F, AsFake<FakeSurface9>(app.renderer.Objects().heights.target)->desc.Format);
    EXPECT_EQ(D3DFMT_A16B16G16R16F,
              AsFake<FakeSurface9>(app.renderer.Objects().heights.readback)->desc.Format);
}

TEST_F(NoiseHeightPassTest, NoBlendableFormatDrawsNothing)
{
    AnswerFormatChecks(pDirect3D, {{D3DFMT_A32B32G32R32F, D3DFMT_A16B16G16R16F}, {}});
    std::vector<float> sums(SIZE * SIZE, -9.0f);
    EXPECT_FALSE(app.renderer.RunNoiseHeightPass(app.renderer.ScreenNoisePass(app.settings), sums.data()));
    EXPECT_EQ(nullptr, app.renderer.Objects().heights.renderer);
    EXPECT_EQ(0, FakeLog().Count("CreateRenderToSurface"));
    EXPECT_EQ(0, FakeLog().Count("CreateRenderTarget"));
    EXPECT_EQ(0, FakeLog().Count("BeginScene"));
    EXPECT_EQ(std::vector<float>(SIZE * SIZE, -9.0f), sums);
}

struct PassFailureCase
{
    const char* call;
    bool bObjectsKept; // made before the failure, and kept for the next pass
};

// Each step that can fail ends the pass with false and leaves nothing
// half made; the next pass goes through.
TEST_F(NoiseHeightPassTest, FailuresEndThePass)
{
    const PassFailureCase cases[] = {
        {"CreateRenderToSurface", false},       {"CreateRenderTarget", false},
        {"CreateOffscreenPlainSurface", false}, {"BeginScene", true},
        {"GetRenderTargetData", true},          {"LockRect", true},
    };
    std::vector<float> sums(SIZE * SIZE);
    for (const PassFailureCase& failureCase : cases)
    {
        SCOPED_TRACE(failureCase.call);
        ASSERT_EQ(S_OK, app.FreeVolatileResources());
        ASSERT_EQ(S_OK, app.BuildVolatileResources());
        if (failureCase.bObjectsKept)
        {
            ASSERT_TRUE(
                app.renderer.RunNoiseHeightPass(app.renderer.ScreenNoisePass(app.settings), sums.data()));
        }
        FakeLog().Clear();
        FailCall(failureCase.call, D3DERR_INVALIDCALL, 1);
        EXPECT_FALSE(
            app.renderer.RunNoiseHeightPass(app.renderer.ScreenNoisePass(app.settings), sums.data()));
        ClearFailures();
        EXPECT_EQ(failureCase.bObjectsKept, app.renderer.Objects().heights.renderer != nullptr);
        EXPECT_EQ(failureCase.bObjectsKept, app.renderer.Objects().heights.target != nullptr);
        EXPECT_EQ(failureCase.bObjectsKept, app.renderer.Objects().heights.readback != nullptr);
        EXPECT_FALSE(pDevice->inScene);
        if (app.renderer.Objects().heights.readback)
        {
            EXPECT_FALSE(AsFake<FakeSurface9>(app.renderer.Objects().heights.readback)->locked);
        }
        EXPECT_TRUE(app.renderer.RunNoiseHeightPass(app.renderer.ScreenNoisePass(app.settings), sums.data()));
    }
}

} // namespace
