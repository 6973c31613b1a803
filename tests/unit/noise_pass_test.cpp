// The noise pass on the fakes: which octaves are drawn and with which
// constants, the read-back into the grid, the copy into the texture, and
// the failure paths of AdvanceScene.
#include <gtest/gtest.h>
#include <vector>

#include "picture/noise_tables.h"
#include "render/noise_pass.h"
#include "render/scene_grid.h"
#include "tests/unit/fake_scene_fixture.h"
#include "ui/look_commands.h"

namespace
{

// One lacunarity and set of switches with the plan expected from them. The two results are
// separate because a turn can be made without being drawn: switch 9 alone needs nine turns to
// reach the ninth length, but draws just turn 8.
struct PlanCase
{
    const char* name;
    bool enabled[OCTAVE_SWITCHES];
    float lacunarity;
    int turns;
    std::vector<int> drawn;
};

// The first eight switches on and the ninth off, so a plan bounded by the switches ends after turn
// 7.
const bool DEFAULT_SWITCHES[OCTAVE_SWITCHES] = {true, true, true, true, true, true, true, true, false};

// Gets its value by repeated float subtraction on purpose. The rounding errors add up and leave a
// result slightly above 1, where the octave length grows so slowly that something other than the
// grid size has to end the plan. A literal 1.0f would not give that case.
float TenPressesOfH()
{
    float lacunarity = 1.5f;
    for (int press = 0; press < 10; press++)
    {
        lacunarity -= 0.05f;
    }
    return lacunarity;
}

// Without detail to the texel, a plan ends at whichever comes first: the last switch that is on,
// or the last length that still fits the grid. With the defaults the switches decide, since 1.5^8
// is about 25.6 and would still fit in 128.
TEST(NoisePlan, TurnsMadeAndDrawn)
{
    const PlanCase cases[] = {
        {"defaults: turns 0 to 7, no later turn can be drawn",
         {true, true, true, true, true, true, true, true, false},
         1.5f,
         8,
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {"switch 1 off",
         {false, true, true, true, true, true, true, true, false},
         1.5f,
         8,
         {1, 2, 3, 4, 5, 6, 7}},
        {"all off: the first turn only, drawing nothing", {}, 1.5f, 1, {}},
        {"switch 9 alone", {false, false, false, false, false, false, false, false, true}, 1.5f, 9, {8}},
        // L = 128 is still drawn; the ninth turn's 256 is beyond the grid.
        {"lacunarity 2 reaches n exactly",
         {true, true, true, true, true, true, true, true, true},
         2.0f,
         8,
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {"lacunarity 130: L exceeds n after the first turn",
         {true, true, true, true, true, true, true, true, true},
         130.0f,
         1,
         {0}},
        // Ten million turns by the octave lengths alone; the switches bound it.
        {"lacunarity just above 1",
         {true, true, true, true, true, true, true, true, true},
         TenPressesOfH(),
         9,
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const PlanCase& planCase : cases)
    {
        SCOPED_TRACE(planCase.name);
        NoiseTurn turns[MAX_NOISE_TURNS] = {};
        const int turnCount = PlanNoiseTurns(planCase.enabled, planCase.lacunarity, 128, false, turns);
        EXPECT_EQ(planCase.turns, turnCount);
        std::vector<int> drawn;
        float octaveLength = 1.0f;
        for (int turn = 0; turn < turnCount; turn++)
        {
            // Exact equality is meant. The expected length is built by the same repeated float
            // multiplication, so a plan that computed its lengths another way, such as with pow,
            // could round differently and fail here.
            EXPECT_EQ(octaveLength, turns[turn].octaveLength);
            octaveLength *= planCase.lacunarity;
            if (turns[turn].drawn)
            {
                drawn.push_back(turn);
            }
        }
        EXPECT_EQ(planCase.drawn, drawn);
    }
}

// With the detail flag on, the switches govern just their own turns, and the plan runs on until
// the next length would exceed the grid or the turn array is full. For example, lacunarity 2 at
// 512 gives 2^9 = 512, which still fits, so turns 0 to 9 make ten.
TEST(NoisePlan, DetailToTheTexelDrawsTheTurnsAfterTheSwitchesUpToTheGridsSize)
{
    const bool none[OCTAVE_SWITCHES] = {};
    const struct
    {
        const char* name;
        const bool* enabled;
        float lacunarity;
        int gridSize;
        int turns; // L = lacunarity^k up to gridSize, or MAX_NOISE_TURNS
    } cases[] = {
        // 1.5^20 = 3325 <= 4096 < 1.5^21: 21 turns.
        {"defaults at 4096", DEFAULT_SWITCHES, 1.5f, 4096, 21},
        // 2^11 = 2048: turns 0 to 11.
        {"lacunarity 2 at 2048", DEFAULT_SWITCHES, 2.0f, 2048, 12},
        // No switch on: the unswitched turns are still drawn.
        {"every switch off at 512", none, 2.0f, 512, 10},
        // At 128 the defaults make twelve turns; turns 9 to 11 are new.
        {"defaults at 128", DEFAULT_SWITCHES, 1.5f, 128, 12},
        {"lacunarity just above 1", DEFAULT_SWITCHES, TenPressesOfH(), 4096, MAX_NOISE_TURNS},
    };
    for (const auto& planCase : cases)
    {
        SCOPED_TRACE(planCase.name);
        NoiseTurn turns[MAX_NOISE_TURNS] = {};
        const int turnCount =
            PlanNoiseTurns(planCase.enabled, planCase.lacunarity, planCase.gridSize, true, turns);
        EXPECT_EQ(planCase.turns, turnCount);
        float octaveLength = 1.0f;
        for (int turn = 0; turn < turnCount; turn++)
        {
            EXPECT_EQ(octaveLength, turns[turn].octaveLength);
            // The bound is tested before the switch is read, because turns past OCTAVE_SWITCHES
            // have no entry in the array; those are expected to be drawn whatever the switches
            // say.
            EXPECT_EQ(turn < OCTAVE_SWITCHES ? planCase.enabled[turn] : true, turns[turn].drawn) << turn;
            octaveLength *= planCase.lacunarity;
        }
        // Needs at least one turn, which holds even with all switches off. The limit is inclusive:
        // a length equal to the grid size belongs to the plan.
        EXPECT_LE(turns[turnCount - 1].octaveLength, static_cast<float>(planCase.gridSize));
    }
}

// Powers of 1.5 are 3^k / 2^k, and up to k = 7 (2187 / 128) they fit a float's 24 bits without
// rounding, so the decimal literals can be compared for equality.
TEST(NoisePlan, DefaultOctaveLengthsAreExact)
{
    NoiseTurn turns[MAX_NOISE_TURNS] = {};
    // An ASSERT, since the loop below reads eight entries and would compare zeroed ones if fewer
    // turns were made.
    ASSERT_EQ(8, PlanNoiseTurns(DEFAULT_SWITCHES, 1.5f, 128, false, turns));
    const float expected[8] = {1.0f, 1.5f, 2.25f, 3.375f, 5.0625f, 7.59375f, 11.390625f, 17.0859375f};
    for (int turn = 0; turn < 8; turn++)
    {
        EXPECT_EQ(expected[turn], turns[turn].octaveLength);
    }
}

// An opaque test image whose texels depend on column and row differently, so swapped axes or a
// wrong row offset show up. Texel (17, 33) has green 17 * 7 + 33 * 3 = 218 and blue 17 ^ 33 = 48,
// giving 0xFF00DA30; (33, 17) has green 282 & 0xFF = 26 instead.
DWORD Pattern(UINT column, UINT row)
{
    return 0xFF000000u | (((column * 7 + row * 3) & 0xFF) << 8) | ((column ^ row) & 0xFF);
}

// Starts every test with the scene built, Pattern set to appear in the target when the pass ends
// its scene, and an empty log. The log is cleared last so that counts and positions cover just the
// calls the test itself causes.
class NoisePassTest : public SceneOnFakeDeviceTest
{
protected:
    void SetUp() override
    {
        SceneOnFakeDeviceTest::SetUp();
        BringUp();
        PaintTargetAtEndScene(Pattern);
        FakeLog().Clear();
    }

    // Runs BuildSceneGrid directly on the target's current bits with the app's current settings.
    // It therefore has to be called after the pass and before any setting changes. It checks that
    // the pass hands over the right image, pitch and settings, not that the grid's arithmetic is
    // right.
    std::vector<SceneVertex> ExpectedGrid(const FakeSurface9* pTarget)
    {
        std::vector<SceneVertex> vertices(2 * 128 * 128);
        // BuildSceneGrid fills this as well, but the comparison covers the vertices alone, so it
        // is dropped.
        std::vector<D3DCOLOR> colours(128 * 128);
        // The surface's pitch is in bytes and the builder takes texels of four bytes: 512 becomes
        // 128, and a padded 576 becomes 144.
        BuildSceneGrid(reinterpret_cast<const DWORD*>(pTarget->bits.data()),
                       static_cast<int>(pTarget->pitch / 4), 128, app.reliefMode, app.settings,
                       vertices.data(), colours.data());
        return vertices;
    }

    ::testing::AssertionResult GridIs(const std::vector<SceneVertex>& expected)
    {
        const FakeVertexBuffer9* pGrid = SceneGrid();
        // The sizes are compared first because memcmp reads that many bytes from both buffers.
        if (pGrid->bytes.size() != expected.size() * sizeof(SceneVertex))
        {
            return ::testing::AssertionFailure() << "buffer of " << pGrid->bytes.size() << " bytes";
        }
        // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 would count as a
        // difference.
        if (memcmp(pGrid->bytes.data(), expected.data(), pGrid->bytes.size()) != 0)
        {
            return ::testing::AssertionFailure() << "the grid differs";
        }
        return ::testing::AssertionSuccess();
    }
};

// A cleared regenerateTexture is answered with S_FALSE, which tells an idle call from a finished
// pass's S_OK, and the device is not touched at all.
TEST_F(NoisePassTest, NothingDueDoesNothing)
{
    app.regenerateTexture = false;
    EXPECT_EQ(S_FALSE, app.AdvanceScene());
    EXPECT_TRUE(FakeLog().calls.empty()) << FakeLog().Dump();
}

TEST_F(NoisePassTest, DefaultPassDrawsEightOctavesIntoTheTarget)
{
    ASSERT_EQ(S_OK, app.AdvanceScene());
    EXPECT_FALSE(app.regenerateTexture);

    // The whole target, no viewport of its own.
    const int begin = FakeLog().IndexOf("BeginScene");
    // IndexOf gives a negative number when the call is absent, so this must hold before the result
    // is used as an index.
    ASSERT_GE(begin, 0);
    EXPECT_EQ("RenderToSurface", FakeLog().calls[begin].kind);
    ASSERT_FALSE(FakeLog().calls[begin].objects.empty());
    EXPECT_EQ(app.renderer.Objects().noiseTarget, FakeLog().calls[begin].objects[0]);
    EXPECT_TRUE(FakeLog().calls[begin].args.empty());
    EXPECT_EQ("RenderToSurface", FakeLog().calls[FakeLog().IndexOf("EndScene", begin)].kind);

    // State for the pass, then per turn c1 and c2, a draw, and blending on.
    const std::vector<FakeCall> draws = FakeLog().Calls("DrawPrimitive");
    ASSERT_EQ(8u, draws.size());
    for (const FakeCall& draw : draws)
    {
        EXPECT_EQ((std::vector<double>{D3DPT_POINTLIST, 0, 128 * 128}), draw.args);
    }
    const std::vector<FakeCall> constants = FakeLog().Calls("SetVertexShaderConstantF");
    // Two uploads a turn for eight turns, which is why turn t's are found at 2 * t and 2 * t + 1.
    ASSERT_EQ(16u, constants.size());
    float octaveLength = 1.0f;
    for (int turn = 0; turn < 8; turn++)
    {
        SCOPED_TRACE(turn);
        // The logged arguments are the start register, the register count and then the four
        // floats. At turn 2 the length is 2.25, so the last two are 1 / 2.25 and 2.25; the noise
        // scale does not show because it is 1 by default.
        EXPECT_EQ((std::vector<double>{1, 1, NOISE_PERIOD_RECIPROCAL, NOISE_INDEX_SCALE, 1.0f / octaveLength,
                                       octaveLength}),
                  constants[2 * turn].args);
        EXPECT_EQ((std::vector<double>{2, 1, 0, 0, 0, 0.25}), constants[2 * turn + 1].args);
        octaveLength *= 1.5f;
    }
    const int firstDraw = FakeLog().IndexOf("DrawPrimitive");
    // Blending is off for the first draw, so the first octave replaces what the target held from
    // an earlier pass, and on afterwards, so the later ones add to it.
    EXPECT_LT(FakeLog().IndexOf("SetRenderState", {D3DRS_ALPHABLENDENABLE, FALSE}), firstDraw);
    EXPECT_GT(FakeLog().IndexOf("SetRenderState", {D3DRS_ALPHABLENDENABLE, TRUE}), firstDraw);
    // Source alpha with a destination factor of one weights each new octave by its own alpha and
    // keeps the whole of the sum so far.
    EXPECT_TRUE(FakeLog().Contains("SetRenderState", {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}));
    EXPECT_TRUE(FakeLog().Contains("SetRenderState", {D3DRS_DESTBLEND, D3DBLEND_ONE}));
    EXPECT_TRUE(FakeLog().Contains("SetRenderState", {D3DRS_LIGHTING, FALSE}));
    EXPECT_EQ(8, FakeLog().Count("SetRenderState", {D3DRS_ALPHABLENDENABLE, TRUE}));

    // What the draws used.
    EXPECT_TRUE(FakeLog().Contains("SetTexture", {0}));
    EXPECT_TRUE(FakeLog().Contains("SetTextureStageState", {0, D3DTSS_COLOROP, D3DTOP_SELECTARG1}));
    EXPECT_TRUE(FakeLog().Contains("SetStreamSource", {0, 0, sizeof(NoiseGridVertex)}));
    EXPECT_EQ(app.renderer.Objects().noiseShader, FakeLog().Last("SetVertexShader")->objects[0]);
    EXPECT_EQ(app.renderer.Objects().noiseDeclaration, FakeLog().Last("SetVertexDeclaration")->objects[0]);
    // The scene's texture stage takes the texture again afterwards.
    EXPECT_EQ(static_cast<DWORD>(D3DTA_TEXTURE), pDevice->TextureStageState(0, D3DTSS_COLORARG1));
    EXPECT_EQ(static_cast<DWORD>(D3DTA_TEXTURE), pDevice->TextureStageState(0, D3DTSS_ALPHAARG1));
}

TEST_F(NoisePassTest, EveryOctaveIsDrawnWithStageOneOffAndTheScenesStageOneComesBack)
{
    // The scene's own second stage, as the device holds it between passes.
    app.SetFixedDeviceState();
    // The stage must start out different from what the pass sets, or finding it restored at the
    // end would prove nothing.
    ASSERT_EQ(static_cast<DWORD>(D3DTOP_ADD), pDevice->TextureStageState(1, D3DTSS_ALPHAOP));

    std::vector<std::pair<DWORD, DWORD>> stageOneAtDraws;
    // The state is sampled at the draws themselves, because by the time AdvanceScene returns the
    // pass has already put the scene's values back.
    FakeLog().onCall = [&](const FakeCall& call) {
        if (call.name == "DrawPrimitive")
        {
            stageOneAtDraws.emplace_back(pDevice->TextureStageState(1, D3DTSS_COLOROP),
                                         pDevice->TextureStageState(1, D3DTSS_ALPHAOP));
        }
    };
    ASSERT_EQ(S_OK, app.AdvanceScene());
    // The hook captures local variables by reference, so it is removed before they go out of
    // scope.
    FakeLog().onCall = nullptr;

    ASSERT_EQ(8u, stageOneAtDraws.size());
    for (const std::pair<DWORD, DWORD>& stageOne : stageOneAtDraws)
    {
        EXPECT_EQ(static_cast<DWORD>(D3DTOP_DISABLE), stageOne.first);
        EXPECT_EQ(static_cast<DWORD>(D3DTOP_DISABLE), stageOne.second);
    }
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_SELECTARG2), pDevice->TextureStageState(1, D3DTSS_COLOROP));
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_ADD), pDevice->TextureStageState(1, D3DTSS_ALPHAOP));
}

TEST_F(NoisePassTest, ConstantsCarryOffsetScaleAndLacunarity)
{
    app.settings.noiseOffset[0] = 0.5f;
    app.settings.noiseOffset[1] = -0.25f;
    app.settings.noiseOffset[2] = 3.0f;
    app.settings.noiseScale = 0.15f;
    app.settings.lacunarity = 2.0f;
    ASSERT_EQ(S_OK, app.AdvanceScene());
    const std::vector<FakeCall> constants = FakeLog().Calls("SetVertexShaderConstantF");
    ASSERT_EQ(16u, constants.size());
    // Index 6 is the first upload of turn 3, where L = 2^3 = 8. The scale multiplies the length (8
    // * 0.15) but not its reciprocal, which stays 1 / 8. The product is written in floats so that
    // it rounds as the uploaded value does.
    EXPECT_EQ(
        (std::vector<double>{1, 1, NOISE_PERIOD_RECIPROCAL, NOISE_INDEX_SCALE, 1.0 / 8.0, 8.0f * 0.15f}),
        constants[6].args);
    EXPECT_EQ((std::vector<double>{2, 1, 0.5, -0.25, 3.0, 0.25}), constants[7].args);
}

TEST_F(NoisePassTest, TheGridIsBuiltFromTheReadBackImage)
{
    app.settings.textureLook = LookOfCommand(IDM_TEXTURE_MARBLE);
    app.settings.noiseScale = 0.5f;
    ASSERT_EQ(S_OK, app.AdvanceScene());
    EXPECT_EQ(D3DLOCK_READONLY, Target()->lastLockFlags);
    EXPECT_FALSE(Target()->locked);
    EXPECT_EQ(0u, SceneGrid()->lastLockFlags);
    EXPECT_EQ(0, SceneGrid()->lockDepth);
    EXPECT_EQ(128, app.targetPitchTexels);
    EXPECT_TRUE(GridIs(ExpectedGrid(Target())));
    // The target is unlocked before the grid.
    EXPECT_LT(FakeLog().IndexOf("UnlockRect"), FakeLog().IndexOf("Unlock"));
}

TEST_F(NoisePassTest, RowsAreReadWithTheLocksPitch)
{
    // A target whose rows are padded by 16 texels.
    app.FreeVolatileResources();
    // Set between freeing and rebuilding so that the new target is made with the padding: 64 bytes
    // are 16 texels, hence the pitch of 144 below.
    pDevice->extraPitch = 64;
    ASSERT_EQ(S_OK, app.BuildVolatileResources());
    // The painter is set again because the rebuild replaced the objects it was set on.
    PaintTargetAtEndScene(Pattern);
    ASSERT_EQ(S_OK, app.AdvanceScene());
    EXPECT_EQ(144, app.targetPitchTexels);
    EXPECT_TRUE(GridIs(ExpectedGrid(Target())));
}

TEST_F(NoisePassTest, TheTextureReceivesTheImageThroughSystemMemory)
{
    ASSERT_EQ(S_OK, app.AdvanceScene());
    const FakeCall* pRead = FakeLog().Last("GetRenderTargetData");
    const FakeCall* pUpdate = FakeLog().Last("UpdateSurface");
    ASSERT_NE(nullptr, pRead);
    ASSERT_NE(nullptr, pUpdate);
    EXPECT_EQ(D3D_OK, pRead->result);
    EXPECT_EQ(D3D_OK, pUpdate->result);
    EXPECT_EQ(app.renderer.Objects().noiseTarget, pRead->objects[0]);
    // The surface the target is read into must be the one the texture is updated from. Direct3D
    // 9's UpdateSurface takes its source from system memory, so the render target cannot be copied
    // to the texture that way directly.
    EXPECT_EQ(pRead->objects[1], pUpdate->objects[0]);
    EXPECT_EQ(Texture()->levels[0], AsFake<FakeSurface9>(pUpdate->objects[1]));
    // Steps of 9 and 5 sample 390 texels spread over the image instead of checking all 16384.
    for (UINT row = 0; row < 128; row += 9)
    {
        for (UINT column = 0; column < 128; column += 5)
        {
            EXPECT_EQ(Pattern(column, row), Texture()->levels[0]->Texel32(column, row));
        }
    }
    // The copy happens after the read-back is over.
    EXPECT_GT(FakeLog().IndexOf("GetRenderTargetData"), FakeLog().IndexOf("UnlockRect"));
}

TEST_F(NoisePassTest, AllSwitchesOffKeepTheImageAndRebuildTheGrid)
{
    ASSERT_EQ(S_OK, app.AdvanceScene());
    // From now on the pass would paint something else, if it drew.
    PaintTargetAtEndScene([](UINT, UINT) -> DWORD { return 0; });
    Renderer()->onEndScene = nullptr;
    for (bool& bOn : app.settings.octaveEnabled)
    {
        bOn = false;
    }
    // The look and the relief mode change while the image stays, so a grid left over from the
    // first pass would not match the expected one.
    app.settings.textureLook = LookOfCommand(IDM_TEXTURE_CLOUDS);
    app.reliefMode = false;
    // The first pass cleared the flag; without setting it again the second call would return
    // S_FALSE and do nothing.
    app.regenerateTexture = true;
    FakeLog().Clear();

    ASSERT_EQ(S_OK, app.AdvanceScene());
    EXPECT_EQ(0, FakeLog().Count("DrawPrimitive"));
    EXPECT_FALSE(app.regenerateTexture);
    EXPECT_EQ(Pattern(17, 33), Target()->Texel32(17, 33));
    EXPECT_TRUE(GridIs(ExpectedGrid(Target())));
    EXPECT_EQ(1, FakeLog().Count("UpdateSurface"));
}

// A scene that cannot begin is not an error for the frame: the call returns S_OK, leaves the flag
// set and does not read the target. The failure is set for one call on the noise renderer, so the
// next AdvanceScene succeeds without further setup.
TEST_F(NoisePassTest, APassThatCannotBeginIsTriedAgain)
{
    FailCall("BeginScene", D3DERR_INVALIDCALL, 1, app.renderer.Objects().noiseRenderer);
    EXPECT_EQ(S_OK, app.AdvanceScene());
    EXPECT_TRUE(app.regenerateTexture);
    EXPECT_EQ(0, FakeLog().Count("DrawPrimitive"));
    EXPECT_EQ(0, Target()->lockCount);

    EXPECT_EQ(S_OK, app.AdvanceScene());
    EXPECT_FALSE(app.regenerateTexture);
    EXPECT_EQ(8, FakeLog().Count("DrawPrimitive"));
}

// Unlike a failure to begin or to read, this one is returned as E_FAIL. The target is already
// locked when the grid's lock fails, so the failure path has to unlock it; the flag stays set and
// the texture is not updated.
TEST_F(NoisePassTest, AGridThatCannotBeLockedEndsTheFrame)
{
    FailCall("Lock", D3DERR_INVALIDCALL, 1, app.renderer.Objects().sceneGridBuffer);
    EXPECT_EQ(E_FAIL, app.AdvanceScene());
    EXPECT_TRUE(app.regenerateTexture);
    EXPECT_EQ(1, Target()->lockCount);
    EXPECT_FALSE(Target()->locked);
    EXPECT_EQ(0, FakeLog().Count("UpdateSurface"));
}

// The target is locked before the grid, so when its lock fails the grid is left alone and keeps
// its earlier vertices. The frame goes on with S_OK, and the flag that stays set makes the next
// call run the whole pass again.
TEST_F(NoisePassTest, AnImageThatCannotBeReadIsTriedAgain)
{
    FailCall("LockRect", D3DERR_INVALIDCALL, 1, app.renderer.Objects().noiseTarget);
    EXPECT_EQ(S_OK, app.AdvanceScene());
    EXPECT_TRUE(app.regenerateTexture);
    EXPECT_EQ(0, SceneGrid()->lockCount);
    EXPECT_EQ(0, FakeLog().Count("UpdateSurface"));

    EXPECT_EQ(S_OK, app.AdvanceScene());
    EXPECT_FALSE(app.regenerateTexture);
}

} // namespace
