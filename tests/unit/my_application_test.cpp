// The scene object's life on the fakes: its starting values, the device
// check, the preparation, and what the resource hooks make and release
// around creations and resets.
#include <gtest/gtest.h>
#include <set>
#include <string.h>
#include <string>
#include <vector>

#include "picture/noise_tables.h"
#include "render/vertex_programs.h"
#include "tests/unit/fake_scene_fixture.h"
#include "ui/look_commands.h"

namespace
{

// Only the constructor has run when these fields are read, so they are the values an object holds
// before PrepareApp or a build hook touches it.
TEST(SceneObject, StartingValues)
{
    CMyD3DApplication app;
    EXPECT_STREQ("using vertex shader  0", app.overlay.StatusText());
    EXPECT_STREQ("Tessaly: Texture Generator ", app.windowTitle);
    EXPECT_EQ(1, app.wantDepthBuffer);
    EXPECT_EQ(800u, app.startWidth);
    EXPECT_EQ(600u, app.startHeight);
    ASSERT_NE(nullptr, app.overlayFont);
    EXPECT_STREQ("Arial", app.overlayFont->faceName);
    EXPECT_EQ(12u, app.overlayFont->pointSize);
    EXPECT_EQ(static_cast<DWORD>(FONT_STYLE_BOLD), app.overlayFont->styleFlags);
    EXPECT_EQ(1, app.useVertexProgram);
    EXPECT_EQ(0, app.programNumber);
    EXPECT_EQ(128, app.gridSize);
    EXPECT_EQ(0, app.targetPitchTexels);
    EXPECT_TRUE(app.regenerateTexture);
    EXPECT_FALSE(app.blendScene);
    EXPECT_TRUE(app.reliefMode);
    // The ninth switch is the only one off: k runs 0 to 8 and k < 8 is false just for the last.
    // The message counts from one, so a failure at k = 8 reads "switch 9".
    for (int k = 0; k < 9; k++)
    {
        EXPECT_EQ(k < 8, app.settings.octaveEnabled[k]) << "switch " << k + 1;
    }
    EXPECT_EQ(0.0f, app.settings.noiseOffset[0]);
    EXPECT_EQ(0.0f, app.settings.noiseOffset[1]);
    EXPECT_EQ(0.0f, app.settings.noiseOffset[2]);
    EXPECT_EQ(1.0f, app.settings.noiseScale);
    EXPECT_EQ(1.5f, app.settings.lacunarity);
    // The look is compared through its menu command, so the check does not depend on how the look
    // itself is stored.
    EXPECT_EQ(40011u, CommandOfLook(app.settings.textureLook));
    const void* interfaces[] = {
        app.renderer.Objects().noiseRenderer,    app.renderer.Objects().noiseTarget,
        app.renderer.Objects().sceneGridBuffer,  app.renderer.Objects().colourShader,
        app.renderer.Objects().sceneDeclaration, app.renderer.Objects().noiseGridBuffer,
        app.renderer.Objects().noiseShader,      app.renderer.Objects().noiseDeclaration,
        app.renderer.Objects().noiseTexture};
    for (const void* pInterface : interfaces)
    {
        EXPECT_EQ(nullptr, pInterface);
    }
    // FinishApp must work with no device object ever built. It drops the font and nulls the
    // pointer, which is what lets the second call succeed too.
    EXPECT_EQ(S_OK, app.FinishApp());
    EXPECT_EQ(nullptr, app.overlayFont);
    EXPECT_EQ(S_OK, app.FinishApp());
}

TEST(SceneObject, DeviceCheckWantsVertexProgramsFromTheDevice)
{
    const struct
    {
        DWORD behavior;
        DWORD vertexShaderVersion;
        HRESULT expected;
    } cases[] = {
        {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DVS_VERSION(0, 0), E_FAIL},
        {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DVS_VERSION(1, 0), S_OK},
        {D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, D3DVS_VERSION(0, 0), E_FAIL},
        {D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, D3DVS_VERSION(1, 1), S_OK},
        {D3DCREATE_MIXED_VERTEXPROCESSING, D3DVS_VERSION(0, 0), E_FAIL},
        {D3DCREATE_MIXED_VERTEXPROCESSING, D3DVS_VERSION(1, 0), S_OK},
        {D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DVS_VERSION(0, 0), S_OK},
        {D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DVS_VERSION(1, 0), S_OK},
    };
    CMyD3DApplication app;
    for (const auto& check : cases)
    {
        // std::hex stays in force for both numbers, so version 1.1 prints as fffe0101.
        SCOPED_TRACE(::testing::Message() << std::hex << check.behavior << " " << check.vertexShaderVersion);
        D3DCAPS9 caps = {};
        caps.VertexShaderVersion = check.vertexShaderVersion;
        // Both formats expect the same answer: the back buffer's format must not sway the check.
        for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5})
        {
            EXPECT_EQ(check.expected, app.ApproveDevice(&caps, check.behavior, format));
        }
    }
    // There is no fixture here, so the test itself must release the font the constructor made.
    app.FinishApp();
}

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class SceneLifecycleTest : public SceneOnFakeDeviceTest
{
};

TEST_F(SceneLifecycleTest, PreparationMakesTheTablesAndTheNoiseGridOnce)
{
    // The table is global and may already be filled by an earlier test in the same process.
    // Zeroing it proves that this PrepareApp wrote the 16 checked below.
    memset(permutationTable, 0, sizeof(permutationTable));
    // A value other than the starting 0, so that the reset done by PrepareApp can be seen.
    app.settings.noiseOffset[2] = 5.0f;
    ASSERT_EQ(S_OK, app.PrepareApp());
    EXPECT_EQ(16, permutationTable[0]);
    EXPECT_EQ(0.0f, app.settings.noiseOffset[2]);
    ASSERT_NE(nullptr, noiseGridVertices);
    EXPECT_EQ(-1.0f, noiseGridVertices[0].position[0]);
    // Index 16383 is 128 * 128 - 1, the far end of a grid with 128 points a side.
    EXPECT_EQ(1.3177084f, noiseGridVertices[16383].noisePoint[1]);
    // A second PrepareApp must keep the same array. Comparing addresses shows that it was not
    // allocated anew.
    const NoiseGridVertex* pFirst = noiseGridVertices;
    ASSERT_EQ(S_OK, app.PrepareApp());
    EXPECT_EQ(pFirst, noiseGridVertices);
    EXPECT_TRUE(FakeLog().calls.empty()) << "no device is needed";
}

TEST_F(SceneLifecycleTest, RebuildMakesEveryDeviceObjectInOrder)
{
    BringUp();
    EXPECT_TRUE(app.regenerateTexture);

    const FakeRenderToSurface* pRenderer = Renderer();
    ASSERT_NE(nullptr, pRenderer);
    EXPECT_EQ(128u, pRenderer->desc.Width);
    EXPECT_EQ(128u, pRenderer->desc.Height);
    EXPECT_EQ(D3DFMT_A8R8G8B8, pRenderer->desc.Format);

    const FakeSurface9* pTarget = Target();
    ASSERT_NE(nullptr, pTarget);
    EXPECT_EQ(128u, pTarget->desc.Width);
    EXPECT_EQ(D3DFMT_A8R8G8B8, pTarget->desc.Format);
    EXPECT_EQ(static_cast<DWORD>(D3DUSAGE_RENDERTARGET), pTarget->desc.Usage);
    EXPECT_EQ(D3DMULTISAMPLE_NONE, pTarget->desc.MultiSampleType);
    EXPECT_TRUE(pTarget->lockable);

    const FakeTexture9* pTexture = Texture();
    ASSERT_NE(nullptr, pTexture);
    EXPECT_EQ(1u, pTexture->levels.size());
    EXPECT_EQ(0u, pTexture->usage);
    EXPECT_EQ(D3DFMT_A8R8G8B8, pTexture->format);
    // Direct3D 9 requires default-pool objects to be released before a Reset, so the texture has
    // to be made by the volatile hook and not the device one.
    EXPECT_EQ(D3DPOOL_DEFAULT, pTexture->pool);
    EXPECT_EQ(128u, pTexture->levels[0]->desc.Width);

    EXPECT_NE(nullptr, app.renderer.Objects().noiseShader);
    EXPECT_NE(nullptr, app.renderer.Objects().colourShader);

    // Programs, tables, camera, fixed state, then the noise pass's objects.
    const FakeCallLog& log = FakeLog();
    const int programs = log.IndexOf("CreateVertexDeclaration");
    // The arguments are the first register and the count: this is the upload of table entry 0 to
    // c3.
    const int tables = log.IndexOf("SetVertexShaderConstantF", {3, 1});
    const int camera = log.IndexOf("SetTransform");
    const int fixedState = log.IndexOf("SetLight");
    const int renderer = log.IndexOf("CreateRenderToSurface");
    const int target = log.IndexOf("CreateRenderTarget");
    // The search starts at the renderer's creation, so a texture made earlier for something else
    // is not taken for the noise texture. IndexOf gives -1 when nothing matches, which would
    // become a huge value as size_t, hence the 0.
    const int texture = log.IndexOf("CreateTexture", static_cast<size_t>(renderer < 0 ? 0 : renderer));
    // With the first index known to be 0 or more, the rising chain below also proves that the
    // later calls were found, as a missing one would be -1.
    ASSERT_GE(programs, 0);
    EXPECT_LT(log.IndexOf("CreateVertexShader"), tables);
    EXPECT_LT(programs, tables);
    EXPECT_LT(tables, camera);
    EXPECT_LT(camera, fixedState);
    EXPECT_LT(fixedState, renderer);
    EXPECT_LT(renderer, target);
    EXPECT_LT(target, texture);
    EXPECT_TRUE(log.Contains("SetVertexShaderConstantF", {90, 4}));

    for (int a = 0; a < NOISE_TABLE_ENTRIES; a++)
    {
        // Entry a lives in register 3 + a, with the permutation number as a float in the fourth
        // component: entry 0, which is 16, reads back as 16.0 from c3.
        const float* c = pDevice->VertexConstant(3 + a);
        EXPECT_EQ(gradientTable[a][0], c[0]);
        EXPECT_EQ(static_cast<float>(permutationTable[a]), c[3]);
    }
}

TEST_F(SceneLifecycleTest, NoRenderToSurfaceFailsTheRebuild)
{
    ASSERT_EQ(S_OK, app.PrepareApp());
    ASSERT_EQ(S_OK, app.BuildDeviceResources());
    FailCall("CreateRenderToSurface", E_OUTOFMEMORY, 1);
    // Cleared after the device resources are built, so the log holds only the volatile build.
    FakeLog().Clear();
    EXPECT_EQ(E_OUTOFMEMORY, app.BuildVolatileResources());
    EXPECT_EQ(nullptr, app.renderer.Objects().noiseRenderer);
    EXPECT_EQ(nullptr, app.renderer.Objects().noiseTarget);
    EXPECT_EQ(nullptr, app.renderer.Objects().noiseTexture);
    // The renderer comes first of the three, so its failure must end the build before the target
    // or the texture is tried.
    EXPECT_EQ(0, FakeLog().Count("CreateRenderTarget"));
    EXPECT_EQ(-1, FakeLog().IndexOf("CreateTexture", FakeLog().IndexOf("CreateRenderToSurface")));
    // The framework then frees what the failed rebuild made.
    EXPECT_EQ(S_OK, app.FreeVolatileResources());
    EXPECT_EQ(S_OK, app.FreeDeviceResources());
    EXPECT_TRUE(pDevice->LiveResources(D3DPOOL_DEFAULT).empty());
}

// After a reset the tables are back in c3..c88 and the image is made again
// although no control changed.
TEST_F(SceneLifecycleTest, AResetRestoresTheTablesAndRegenerates)
{
    BringUp();
    ASSERT_EQ(S_OK, app.AdvanceScene());
    ASSERT_FALSE(app.regenerateTexture);
    // The end pointer is one past the range: registers 3 to 88 are 86 registers of four floats,
    // 344 values.
    std::vector<float> before(&pDevice->vertexConstants[3][0], &pDevice->vertexConstants[89][0]);

    ASSERT_EQ(S_OK, app.FreeVolatileResources());
    EXPECT_TRUE(pDevice->LiveResources(D3DPOOL_DEFAULT).empty());
    // Reset takes a pointer it may write through, so it gets a copy and the application's own
    // parameters stay as they were.
    D3DPRESENT_PARAMETERS params = app.presentParams;
    ASSERT_EQ(D3D_OK, app.device->Reset(&params));
    // Without this check the equality after the rebuild would prove nothing, as the constants
    // might simply have survived.
    EXPECT_NE(before, std::vector<float>(&pDevice->vertexConstants[3][0], &pDevice->vertexConstants[89][0]))
        << "a reset discards the constants";
    // Neither PrepareApp nor BuildDeviceResources runs again, so this hook alone must upload the
    // tables and ask for a new image.
    ASSERT_EQ(S_OK, app.BuildVolatileResources());
    EXPECT_EQ(before, std::vector<float>(&pDevice->vertexConstants[3][0], &pDevice->vertexConstants[89][0]));
    EXPECT_TRUE(app.regenerateTexture);

    FakeLog().Clear();
    EXPECT_EQ(S_OK, app.AdvanceScene());
    EXPECT_EQ(8, FakeLog().Count("DrawPrimitive"));
    EXPECT_EQ(1, FakeLog().Count("UpdateSurface"));
    EXPECT_FALSE(app.regenerateTexture);
}

TEST_F(SceneLifecycleTest, FreeingTwiceReleasesNothingTwice)
{
    BringUp();
    // The pointers are copied now because freeing nulls the fields. The order of this list
    // matters: it is the expected order of release, compared element by element below.
    const std::vector<const void*> owned = {
        app.renderer.Objects().noiseShader,     app.renderer.Objects().colourShader,
        app.renderer.Objects().noiseRenderer,   app.renderer.Objects().sceneDeclaration,
        app.renderer.Objects().sceneGridBuffer, app.renderer.Objects().noiseDeclaration,
        app.renderer.Objects().noiseGridBuffer, app.renderer.Objects().noiseTarget,
        app.renderer.Objects().noiseTexture};
    FakeLog().Clear();
    EXPECT_EQ(S_OK, app.FreeVolatileResources());
    EXPECT_EQ(S_OK, app.FreeVolatileResources());
    EXPECT_EQ(S_OK, app.FreeDeviceResources());
    EXPECT_EQ(S_OK, app.FreeDeviceResources());

    // One release each, in this order.
    EXPECT_EQ(owned, ReleasedAmong(owned));
    const void* fields[] = {app.renderer.Objects().noiseRenderer,    app.renderer.Objects().noiseTarget,
                            app.renderer.Objects().sceneGridBuffer,  app.renderer.Objects().colourShader,
                            app.renderer.Objects().sceneDeclaration, app.renderer.Objects().noiseGridBuffer,
                            app.renderer.Objects().noiseShader,      app.renderer.Objects().noiseDeclaration,
                            app.renderer.Objects().noiseTexture};
    for (const void* pField : fields)
    {
        EXPECT_EQ(nullptr, pField);
    }
    EXPECT_TRUE(pDevice->LiveResources(D3DPOOL_DEFAULT).empty());
    // Managed objects survive a Reset, so they need to be gone only once the device resources are
    // freed as well.
    EXPECT_TRUE(pDevice->LiveResources(D3DPOOL_MANAGED).empty());
    EXPECT_EQ(std::vector<std::string>{}, FakeRegistry::Errors());
}

} // namespace
