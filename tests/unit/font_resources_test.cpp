// The font's volatile resources on a fake device: the vertex buffer, the
// blending probe, the two state blocks and their release around resets.
#include <windows.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "font/texture_font.h"
#include "tests/support/fakes/fake_d3d9.h"

namespace
{

// One recorded call: its name and its numeric arguments.
struct ExpectedCall
{
    const char* name;
    // Numbers of every type are held as double so that one vector type can be compared with the
    // log. Pointers are not among them.
    std::vector<double> args;
};

// The calls both blocks are recorded from, in order.
std::vector<ExpectedCall> TextStateCalls(bool depthTest, bool blending)
{
    // The texture itself is missing here, since SetTexture's numeric argument is just the stage;
    // the test compares the pointer separately.
    std::vector<ExpectedCall> calls = {
        {"SetTexture", {0}},
        {"SetRenderState", {D3DRS_ZENABLE, depthTest ? 1.0 : 0.0}},
        {"SetRenderState", {D3DRS_ALPHABLENDENABLE, blending ? 1.0 : 0.0}},
    };
    // The blend factors are recorded only when blending is on, which makes 30 calls in all,
    // against 28 without it.
    if (blending)
    {
        calls.push_back({"SetRenderState", {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}});
        calls.push_back({"SetRenderState", {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}});
    }
    // Alpha testing drops pixels whose alpha is below 8, which works with or without blending.
    // Stage 0 multiplies the atlas texel by the vertex colour, and disabling stage 1 ends the
    // texture cascade there.
    const std::vector<ExpectedCall> rest = {
        {"SetRenderState", {D3DRS_ALPHATESTENABLE, 1}},
        {"SetRenderState", {D3DRS_ALPHAREF, 8}},
        {"SetRenderState", {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL}},
        {"SetRenderState", {D3DRS_FILLMODE, D3DFILL_SOLID}},
        {"SetRenderState", {D3DRS_CULLMODE, D3DCULL_CCW}},
        {"SetRenderState", {D3DRS_STENCILENABLE, 0}},
        {"SetRenderState", {D3DRS_CLIPPING, 1}},
        {"SetRenderState", {D3DRS_CLIPPLANEENABLE, 0}},
        {"SetRenderState", {D3DRS_VERTEXBLEND, D3DVBF_DISABLE}},
        {"SetRenderState", {D3DRS_INDEXEDVERTEXBLENDENABLE, 0}},
        {"SetRenderState", {D3DRS_FOGENABLE, 0}},
        {"SetRenderState", {D3DRS_COLORWRITEENABLE, 0x0F}},
        {"SetTextureStageState", {0, D3DTSS_COLOROP, D3DTOP_MODULATE}},
        {"SetTextureStageState", {0, D3DTSS_COLORARG1, D3DTA_TEXTURE}},
        {"SetTextureStageState", {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE}},
        {"SetTextureStageState", {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE}},
        {"SetTextureStageState", {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}},
        {"SetTextureStageState", {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE}},
        {"SetTextureStageState", {0, D3DTSS_TEXCOORDINDEX, 0}},
        {"SetTextureStageState", {0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE}},
        {"SetTextureStageState", {1, D3DTSS_COLOROP, D3DTOP_DISABLE}},
        {"SetTextureStageState", {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE}},
        {"SetSamplerState", {0, D3DSAMP_MINFILTER, D3DTEXF_POINT}},
        {"SetSamplerState", {0, D3DSAMP_MAGFILTER, D3DTEXF_POINT}},
        {"SetSamplerState", {0, D3DSAMP_MIPFILTER, D3DTEXF_NONE}},
    };
    calls.insert(calls.end(), rest.begin(), rest.end());
    return calls;
}

// Owns a fake Direct3D object for each test, and a device and font once MakeFont has run. Teardown
// doubles as a check in every test: the reference counts must reach zero and the registry must
// report no leaks or errors.
class FontDeviceResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetFakes();
        pDirect3D = new FakeDirect3D9();
    }
    void TearDown() override
    {
        // The font goes first because it holds resources made on the device. Tests that never call
        // MakeFont leave both pointers NULL.
        delete pFont;
        if (pDevice)
        {
            // Release returns the count that remains, so zero shows that the font kept no
            // reference to the device.
            EXPECT_EQ(0u, pDevice->Release());
        }
        EXPECT_EQ(0u, pDirect3D->Release());
        EXPECT_EQ(std::vector<std::string>{}, FakeRegistry::Leaks());
        EXPECT_EQ(std::vector<std::string>{}, FakeRegistry::Errors());
    }

    // A windowed device with an A8R8G8B8 back buffer on the X8R8G8B8 desktop,
    // and a font whose atlas is built on it.
    void MakeFont(DWORD dwStyle = FONT_STYLE_BOLD)
    {
        presentParams.Windowed = TRUE;
        presentParams.BackBufferWidth = 320;
        presentParams.BackBufferHeight = 200;
        presentParams.BackBufferFormat = D3DFMT_A8R8G8B8;
        presentParams.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pDevice = new FakeDevice9(pDirect3D, 0, D3DDEVTYPE_HAL, NULL, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                  presentParams, FakeDefaultCaps(0, D3DDEVTYPE_HAL));
        pFont = new CTextureFont("Arial", 12, dwStyle);
        ASSERT_EQ(S_OK, pFont->BuildDeviceResources(pDevice));
        // Drops the calls made while building the atlas, so tests see only what they trigger
        // afterwards.
        FakeLog().Clear();
    }
    // Makes the format check fail only for queries that carry the blending flag; others still
    // succeed. It stays in force on the Direct3D object until checkDeviceFormat is set back to
    // nullptr.
    void RefuseBlending()
    {
        pDirect3D->checkDeviceFormat = [](UINT, D3DDEVTYPE, D3DFORMAT, DWORD dwUsage, D3DRESOURCETYPE,
                                          D3DFORMAT) {
            return (dwUsage & D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING) ? D3DERR_NOTAVAILABLE : D3D_OK;
        };
    }
    FakeStateBlock9* Block(IDirect3DStateBlock9* pBlock) { return AsFake<FakeStateBlock9>(pBlock); }

    FakeDirect3D9* pDirect3D = NULL;
    FakeDevice9* pDevice = NULL;
    CTextureFont* pFont = NULL;
    // Kept as a member so that a test can reset the device with the parameters it was made with.
    D3DPRESENT_PARAMETERS presentParams = {};
};

TEST_F(FontDeviceResourcesTest, MakesTheDynamicWriteOnlyBufferOfThreeHundredLargeVertices)
{
    MakeFont();
    ASSERT_EQ(S_OK, pFont->BuildVolatileResources());
    // 9600 bytes are 300 vertices of 32 bytes, the larger of the two layouts. The format argument
    // is 0, so the buffer is not tied to either layout.
    EXPECT_TRUE(FakeLog().Contains("CreateVertexBuffer",
                                   {9600, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT}));
    EXPECT_EQ(9600u, TEXT_VERTEX_BUFFER_BYTES);
    // Position with rhw (16), colour (4) and one texture coordinate pair (8).
    EXPECT_EQ(28u, sizeof(ScreenTextVertex));
    // Position (12), normal (12) and one texture coordinate pair (8).
    EXPECT_EQ(32u, sizeof(WorldTextVertex));
    EXPECT_EQ(0x144u, SCREEN_TEXT_FVF);
    EXPECT_EQ(0x112u, WORLD_TEXT_FVF);
    EXPECT_NE(nullptr, AsFake<FakeVertexBuffer9>(pFont->vertexBuffer));
}

TEST_F(FontDeviceResourcesTest, RecordsBothBlocksFromTheSameCallsInOrder)
{
    struct Case
    {
        const char* name;
        DWORD styleFlags;
        bool blending;
    } cases[] = {
        {"blending, no depth test", FONT_STYLE_BOLD, true},
        {"blending, depth test", FONT_STYLE_BOLD | FONT_STYLE_DEPTH_TEST, true},
        {"no blending", FONT_STYLE_ITALIC, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a new font and device. The old font must go before its device, and
        // both pointers are still NULL on the first pass.
        delete pFont;
        pFont = NULL;
        if (pDevice)
        {
            pDevice->Release();
        }
        // The Direct3D object outlives the cases, so a refusal set by an earlier one has to be
        // undone.
        pDirect3D->checkDeviceFormat = nullptr;
        MakeFont(c.styleFlags);
        if (!c.blending)
        {
            RefuseBlending();
        }
        ASSERT_EQ(S_OK, pFont->BuildVolatileResources());

        const std::vector<ExpectedCall> expected =
            TextStateCalls((c.styleFlags & FONT_STYLE_DEPTH_TEST) != 0, c.blending);
        const std::vector<FakeCall>& calls = FakeLog().calls;
        const int firstBegin = FakeLog().IndexOf("BeginStateBlock");
        // Searching from one past the first match finds the second block's start.
        const int secondBegin = FakeLog().IndexOf("BeginStateBlock", firstBegin + 1);
        // Both positions are used as indexes below, so a missing block has to stop the test here.
        ASSERT_GE(firstBegin, 0);
        ASSERT_GE(secondBegin, 0);
        // Blocks are recorded after the buffer is made and the probe has run.
        EXPECT_LT(FakeLog().IndexOf("CreateVertexBuffer"), firstBegin);
        EXPECT_LT(FakeLog().IndexOf("GetDirect3D"), firstBegin);
        for (int begin : {firstBegin, secondBegin})
        {
            for (size_t i = 0; i < expected.size(); ++i)
            {
                // The entry at begin is BeginStateBlock itself, so expected call i sits at begin +
                // 1 + i. With 30 expected calls, EndStateBlock must be at begin + 31.
                const FakeCall& call = calls[begin + 1 + i];
                EXPECT_EQ(expected[i].name, call.name) << "call " << i + 1;
                EXPECT_EQ(expected[i].args, call.args) << "call " << i + 1 << " " << call.name;
            }
            EXPECT_EQ("EndStateBlock", calls[begin + 1 + expected.size()].name);
            // SetTexture is the first call in a block, and its texture pointer is logged under
            // objects. Both blocks must name the atlas.
            EXPECT_EQ(static_cast<const void*>(pFont->atlas), calls[begin + 1].objects.at(0));
        }
        // The first block recorded is the one that saves the caller's state.
        ASSERT_NE(nullptr, Block(pFont->savedState));
        ASSERT_NE(nullptr, Block(pFont->drawState));
        EXPECT_NE(pFont->savedState, pFont->drawState);
        // Every expected call sets a different state, so none overwrites another and the entries
        // match the calls one for one.
        EXPECT_EQ(expected.size(), Block(pFont->savedState)->entries.size());
        EXPECT_EQ(expected.size(), Block(pFont->drawState)->entries.size());
        // The lookup reports whether the state was recorded at all, so without blending the source
        // factor must be absent.
        EXPECT_EQ(c.blending, Block(pFont->drawState)->FindRenderState(D3DRS_SRCBLEND, NULL));
        // Recording changes nothing on the device itself.
        EXPECT_EQ(static_cast<DWORD>(D3DCULL_CCW), pDevice->RenderState(D3DRS_CULLMODE));
        EXPECT_EQ(nullptr, pDevice->textures[0]);
    }
}

TEST_F(FontDeviceResourcesTest, BlendingProbeAsksAboutTheRenderTargetAndReleasesWhatItGot)
{
    MakeFont();
    // Taken before the probe, because GetDirect3D adds a reference that has to be given back by
    // the end of the build.
    const LONG direct3DRefs = pDirect3D->refs;
    ASSERT_EQ(S_OK, pFont->BuildVolatileResources());
    // The desktop format X8R8G8B8 comes from the display mode and A8R8G8B8 from the render target.
    // The two differ here, so swapping them would be noticed.
    EXPECT_TRUE(FakeLog().Contains("CheckDeviceFormat",
                                   {0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                    D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING,
                                    D3DRTYPE_SURFACE, D3DFMT_A8R8G8B8}));
    EXPECT_TRUE(FakeLog().Contains("GetDisplayMode", {0}));
    EXPECT_TRUE(FakeLog().Contains("GetRenderTarget", {0}));
    EXPECT_EQ(direct3DRefs, pDirect3D->refs);
    EXPECT_EQ(0, pDevice->backBuffer->refs);
}

TEST_F(FontDeviceResourcesTest, BlendingCountsAsAvailableUnlessTheFormatCheckSaysNo)
{
    struct Case
    {
        // A null name means that no call is made to fail.
        const char* failingCall;
        bool refuseBlending;
        // The last two rows also refuse blending, yet expect TRUE: when an earlier call fails, the
        // refusal is never heard and blending stays on.
        DWORD alphaBlendEnable;
    } cases[] = {
        {nullptr, false, TRUE},
        {nullptr, true, FALSE},
        {"GetDirect3D", true, TRUE},
        {"GetRenderTarget", true, TRUE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.failingCall ? c.failingCall : (c.refuseBlending ? "refused" : "accepted"));
        delete pFont;
        pFont = NULL;
        if (pDevice)
        {
            pDevice->Release();
        }
        pDirect3D->checkDeviceFormat = nullptr;
        MakeFont();
        if (c.refuseBlending)
        {
            RefuseBlending();
        }
        if (c.failingCall)
        {
            // Set after MakeFont, so the failure can only strike while the volatile resources are
            // built.
            FailCall(c.failingCall, D3DERR_INVALIDCALL);
        }
        ASSERT_EQ(S_OK, pFont->BuildVolatileResources());
        // Otherwise the failure would carry over into the next case.
        ClearFailures();
        for (IDirect3DStateBlock9* pBlock : {pFont->savedState, pFont->drawState})
        {
            // Neither TRUE nor FALSE, so a lookup that leaves the value unwritten cannot pass.
            DWORD dwValue = 0xDEAD;
            ASSERT_TRUE(Block(pBlock)->FindRenderState(D3DRS_ALPHABLENDENABLE, &dwValue));
            EXPECT_EQ(c.alphaBlendEnable, dwValue);
        }
    }
}

TEST_F(FontDeviceResourcesTest, NoBufferNoBlocks)
{
    MakeFont();
    FailCall("CreateVertexBuffer", E_OUTOFMEMORY);
    EXPECT_EQ(E_OUTOFMEMORY, pFont->BuildVolatileResources());
    EXPECT_EQ(nullptr, pFont->vertexBuffer);
    EXPECT_EQ(nullptr, pFont->savedState);
    EXPECT_EQ(nullptr, pFont->drawState);
    // The buffer comes first in the build, so its failure must end it before the probe or any
    // recording starts.
    EXPECT_EQ(0, FakeLog().Count("BeginStateBlock"));
    EXPECT_EQ(0, FakeLog().Count("GetDirect3D"));
}

TEST_F(FontDeviceResourcesTest, WithoutADeviceNothingIsMade)
{
    // This font never went through BuildDeviceResources and so has no device. The fixture's own
    // font and device stay NULL.
    CTextureFont font("Arial", 12, FONT_STYLE_BOLD);
    EXPECT_EQ(E_FAIL, font.BuildVolatileResources());
    EXPECT_EQ(nullptr, font.vertexBuffer);
    EXPECT_EQ(0u, FakeLog().calls.size());
}

TEST_F(FontDeviceResourcesTest, FreeReleasesBufferThenSavedThenDrawBlockOnce)
{
    MakeFont();
    ASSERT_EQ(S_OK, pFont->BuildVolatileResources());
    // The addresses are saved because freeing clears the font's fields. They are only compared
    // afterwards, never followed.
    const void* pBuffer = pFont->vertexBuffer;
    const void* pSaved = pFont->savedState;
    const void* pDraw = pFont->drawState;
    FakeLog().Clear();
    EXPECT_EQ(S_OK, pFont->FreeVolatileResources());
    // Each final release also lets go of the device; only the font's own count.
    std::vector<FakeCall> releases;
    for (const FakeCall& call : FakeLog().Calls("Release"))
    {
        // The device pointer is converted to its interface type before it becomes void, because
        // the two addresses can differ and a void comparison would not adjust them.
        if (call.target != static_cast<const void*>(static_cast<IDirect3DDevice9*>(pDevice)))
        {
            releases.push_back(call);
        }
    }
    ASSERT_EQ(3u, releases.size());
    EXPECT_EQ(pBuffer, releases[0].target);
    EXPECT_EQ(pSaved, releases[1].target);
    EXPECT_EQ(pDraw, releases[2].target);
    for (const FakeCall& release : releases)
    {
        // The logged argument of Release is the count left, so each object was freed by this one
        // call.
        EXPECT_EQ(std::vector<double>{0}, release.args) << "references left";
    }
    EXPECT_EQ(nullptr, pFont->vertexBuffer);
    EXPECT_EQ(nullptr, pFont->savedState);
    EXPECT_EQ(nullptr, pFont->drawState);
    // The atlas belongs to the device's lifetime, not the reset's.
    EXPECT_NE(nullptr, pFont->atlas);
    FakeLog().Clear();
    // A second free finds the fields already null and must make no device call.
    EXPECT_EQ(S_OK, pFont->FreeVolatileResources());
    EXPECT_EQ(0u, FakeLog().calls.size());
}

TEST_F(FontDeviceResourcesTest, AResetNeedsTheVolatileResourcesGoneAndKeepsTheAtlas)
{
    MakeFont();
    ASSERT_EQ(S_OK, pFont->BuildVolatileResources());
    IDirect3DTexture9* pAtlas = pFont->atlas;
    // The default-pool buffer blocks a reset.
    EXPECT_EQ(D3DERR_INVALIDCALL, pDevice->Reset(&presentParams));
    // Every default-pool resource has to be released before Reset can succeed.
    pFont->FreeVolatileResources();
    ASSERT_EQ(D3D_OK, pDevice->Reset(&presentParams));
    ASSERT_EQ(S_OK, pFont->BuildVolatileResources());
    EXPECT_EQ(pAtlas, pFont->atlas);
    const std::vector<FakeCall> textures = FakeLog().Calls("SetTexture");
    // The log now holds SetTexture calls from both builds. The last one comes from the rebuilt
    // blocks, which must still use the old atlas.
    ASSERT_FALSE(textures.empty());
    EXPECT_EQ(static_cast<const void*>(pAtlas), textures.back().objects.at(0));
}

} // namespace
