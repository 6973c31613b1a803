// The scene's camera, its fixed device state and the frame, on the fake
// device: where the grid lands on the screen, the state a rebuild leaves,
// the calls of a frame in both drawing paths and the overlay's four lines.
#include <d3dx9.h>
#include <windows.h>

#include <algorithm>
#include <float.h>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <math.h>
#include <string.h>
#include <string>
#include <vector>

#include "app/my_application.h"
#include "render/noise_pass.h"
#include "render/scene_drawing.h"
#include "render/vertex_programs.h"
#include "tests/support/fakes/fake_d3d9.h"
#include "tests/unit/fake_scene_fixture.h"

namespace
{

// 128 vertices a side give 127 strips, one between each pair of neighbouring rows.
const UINT GRID_SIZE = 128;
const UINT STRIP_COUNT = GRID_SIZE - 1;

// Where a world point lands, from the four registers the colour program
// reads: clip = (v . c90, v . c91, v . c92, v . c93).
struct Projected
{
    float x, y, z, w;
};

// Does the vertex program's arithmetic by hand on the constants the device holds. The result is
// the clip position before the division by w, so the clipping limits can be checked on it
// directly.
Projected ProjectThroughConstants(const FakeDevice9& device, float x, float y, float z)
{
    // The w of 1 brings in the fourth number of each register, which holds the translation.
    const float v[4] = {x, y, z, 1.0f};
    float clip[4];
    for (int row = 0; row < 4; ++row)
    {
        const float* c = device.VertexConstant(90 + row);
        clip[row] = c[0] * v[0] + c[1] * v[1] + c[2] * v[2] + c[3] * v[3];
    }
    return {clip[0], clip[1], clip[2], clip[3]};
}

// Pixel position in a back buffer of that size, Direct3D's viewport mapping.
void ToPixels(const Projected& p, float width, float height, float* pX, float* pY)
{
    *pX = (p.x / p.w + 1.0f) * 0.5f * width;
    *pY = (1.0f - p.y / p.w) * 0.5f * height;
}

// One overlay line as the font drew it: its vertices between a lock and
// the draw that follows.
struct DrawnText
{
    // Counted from the vertices, six to a glyph, so it can be compared with VisibleGlyphs().
    UINT glyphs;
    float left, top;
    // One entry for each vertex, so a single glyph in a wrong colour shows up.
    std::vector<DWORD> colours;
};

// Counts the characters from 33 to 126. A space moves the pen but draws nothing, so "W -
// D3DFILL_WIREFRAME <> S" has 22 glyphs, drawn as 44 triangles.
UINT VisibleGlyphs(const std::string& strText)
{
    UINT count = 0;
    for (char c : strText)
    {
        count += (c > ' ' && c < 127) ? 1 : 0;
    }
    return count;
}

class SceneDrawingTest : public SceneOnFakeDeviceTest
{
protected:
    // The objects a rebuild makes that the frame draws with.
    void MakeSceneObjects()
    {
        // The renderer gets its device here, so this has to come before the two steps that create
        // objects on it.
        app.renderer.BuildDeviceResources(app.device, app.direct3D);
        ASSERT_EQ(S_OK, app.renderer.CreateVertexPrograms());
        ASSERT_EQ(S_OK, app.renderer.CreateNoiseObjects());
        // The calls that made the objects are dropped, so counts in the tests start with the calls
        // they are about.
        FakeLog().Clear();
    }

    // The device's calls with the names given, in order.
    std::vector<FakeCall> DeviceCalls(const std::vector<std::string>& names) const
    {
        // Keeps the order of the log across all the names asked for. The kind is compared too,
        // since other fake objects may log a call of the same name. A name listed twice would
        // return its calls twice.
        std::vector<FakeCall> calls;
        for (const FakeCall& call : FakeLog().calls)
        {
            for (const std::string& name : names)
            {
                if (call.kind == "Device" && call.name == name)
                {
                    calls.push_back(call);
                }
            }
        }
        return calls;
    }
};

TEST_F(SceneDrawingTest, CameraLooksStraightDownAndTheGridFillsTheHeight)
{
    app.SetUpCamera();

    // View: screen right is +x, screen up is +z, depth is the distance below
    // the eye at height 1.
    const float view[4][4] = {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}};
    // at() throws if the transform was never set, so a missing call fails the test instead of
    // comparing zeros.
    const D3DMATRIX& viewSet = pDevice->transforms.at(D3DTS_VIEW);
    const D3DMATRIX& projectionSet = pDevice->transforms.at(D3DTS_PROJECTION);
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_NEAR(view[r][c], viewSet.m[r][c], 1e-6) << r << "," << c;
            // Compared exactly, because the application's copies must be the very matrices the
            // device got: the fixed-function frame sends them again.
            EXPECT_EQ(viewSet.m[r][c], app.viewMatrix.m[r][c]);
            EXPECT_EQ(projectionSet.m[r][c], app.projectionMatrix.m[r][c]);
        }
    }

    // Projection: a quarter turn vertically, 4:3, planes at 0.01 and 100.
    EXPECT_NEAR(0.75, projectionSet._11, 1e-6);
    EXPECT_NEAR(1.0, projectionSet._22, 1e-6);
    EXPECT_NEAR(100.0 / 99.99, projectionSet._33, 1e-6);
    EXPECT_EQ(1.0f, projectionSet._34);
    EXPECT_NEAR(-0.01 * 100.0 / 99.99, projectionSet._43, 1e-7);
    EXPECT_EQ(0.0f, projectionSet._44);

    // The grid's corners through c90..c93: from x = 100 to 695 and from the
    // bottom edge up to 5, a square of about 595 pixels.
    float px, py;
    // At height 0 the depth is 1, so the corner has clip x -0.75 and y -1. That gives (-0.75 + 1)
    // * 0.5 * 800 = 100 and (1 + 1) * 0.5 * 600 = 600.
    ToPixels(ProjectThroughConstants(*pDevice, -1.0f, 0.0f, -1.0f), 800, 600, &px, &py);
    EXPECT_NEAR(100.0f, px, 1e-3);
    EXPECT_NEAR(600.0f, py, 1e-3);
    // The last of 128 vertices spaced 2/128 apart from -1 lies at -1 + 127 / 64 = 0.984375, not at
    // 1. This is why the right and upper edges fall a little short.
    ToPixels(ProjectThroughConstants(*pDevice, 0.984375f, 0.0f, 0.984375f), 800, 600, &px, &py);
    EXPECT_NEAR(695.3125f, px, 1e-3);
    EXPECT_NEAR(4.6875f, py, 1e-3);

    // A raised point comes nearer: at height 0.5 it lies twice as far out.
    ToPixels(ProjectThroughConstants(*pDevice, -0.5f, 0.5f, 0.0f), 800, 600, &px, &py);
    EXPECT_NEAR(100.0f, px, 1e-3);
    // Above 0.99 a point lies in front of the near plane and is clipped.
    const Projected nearPoint = ProjectThroughConstants(*pDevice, 0.0f, 0.995f, 0.0f);
    EXPECT_LT(nearPoint.z, 0.0f);
    // At height -1 the depth is 2 and clip z about 1.99, still between 0 and w.
    const Projected farPoint = ProjectThroughConstants(*pDevice, 0.0f, -1.0f, 0.0f);
    EXPECT_GT(farPoint.z, 0.0f);
    EXPECT_LT(farPoint.z, farPoint.w);

    // One upload of all four registers.
    EXPECT_EQ(1, FakeLog().Count("SetVertexShaderConstantF", {90, 4}));
}

TEST_F(SceneDrawingTest, ResetRebuildsCameraAndFixedStateForTheNewBackBuffer)
{
    app.SetUpCamera();
    app.SetFixedDeviceState();

    D3DPRESENT_PARAMETERS params = PresentParams(1000, 500, TRUE);
    ASSERT_EQ(D3D_OK, pDevice->Reset(&params));
    // Shows that the fake really forgets its state, so the values checked below must come from the
    // second pair of calls.
    ASSERT_EQ(0u, pDevice->lights.count(0)) << "a reset discards the state";
    // The framework normally fills in the new size. The test does it by hand, and before
    // SetUpCamera, which takes the aspect from it.
    app.backBufferDesc.Width = 1000;
    app.backBufferDesc.Height = 500;
    app.SetUpCamera();
    app.SetFixedDeviceState();

    // Aspect 2: the grid spans the middle half of the width, full height.
    EXPECT_NEAR(0.5, pDevice->transforms.at(D3DTS_PROJECTION)._11, 1e-6);
    float px, py;
    ToPixels(ProjectThroughConstants(*pDevice, -1.0f, 0.0f, -1.0f), 1000, 500, &px, &py);
    EXPECT_NEAR(250.0f, px, 1e-3);
    EXPECT_NEAR(500.0f, py, 1e-3);

    struct StateCase
    {
        const char* name;
        DWORD value;
        DWORD expected;
    };
    // The values are read from the device while this table is built, so it has to stand after the
    // rebuild.
    const StateCase states[] = {
        {"stage 0 colour op", pDevice->TextureStageState(0, D3DTSS_COLOROP), D3DTOP_LERP},
        {"stage 0 colour arg 1", pDevice->TextureStageState(0, D3DTSS_COLORARG1), D3DTA_TEXTURE},
        {"stage 0 colour arg 2", pDevice->TextureStageState(0, D3DTSS_COLORARG2), D3DTA_DIFFUSE},
        {"stage 0 alpha op", pDevice->TextureStageState(0, D3DTSS_ALPHAOP), D3DTOP_SELECTARG1},
        {"stage 0 alpha arg 1", pDevice->TextureStageState(0, D3DTSS_ALPHAARG1), D3DTA_TEXTURE},
        {"stage 1 colour op", pDevice->TextureStageState(1, D3DTSS_COLOROP), D3DTOP_SELECTARG2},
        {"stage 1 alpha op", pDevice->TextureStageState(1, D3DTSS_ALPHAOP), D3DTOP_ADD},
        {"min filter", pDevice->SamplerState(0, D3DSAMP_MINFILTER), D3DTEXF_LINEAR},
        {"mag filter", pDevice->SamplerState(0, D3DSAMP_MAGFILTER), D3DTEXF_LINEAR},
        {"mip filter", pDevice->SamplerState(0, D3DSAMP_MIPFILTER), D3DTEXF_LINEAR},
        {"address u", pDevice->SamplerState(0, D3DSAMP_ADDRESSU), D3DTADDRESS_MIRROR},
        {"address v", pDevice->SamplerState(0, D3DSAMP_ADDRESSV), D3DTADDRESS_MIRROR},
        {"z func", pDevice->RenderState(D3DRS_ZFUNC), D3DCMP_LESS},
        {"dither", pDevice->RenderState(D3DRS_DITHERENABLE), TRUE},
        {"z enable", pDevice->RenderState(D3DRS_ZENABLE), D3DZB_TRUE},
        {"lighting", pDevice->RenderState(D3DRS_LIGHTING), FALSE},
        {"ambient", pDevice->RenderState(D3DRS_AMBIENT), 0xFF8C8C8C},
        {"cull mode", pDevice->RenderState(D3DRS_CULLMODE), D3DCULL_NONE},
    };
    for (const StateCase& state : states)
    {
        EXPECT_EQ(state.expected, state.value) << state.name;
    }

    // Stops the test here if the light is missing, before the at(0) below would throw.
    ASSERT_EQ(1u, pDevice->lights.count(0));
    const D3DLIGHT9& light = pDevice->lights.at(0);
    EXPECT_EQ(D3DLIGHT_DIRECTIONAL, light.Type);
    for (const D3DCOLORVALUE* pColour : {&light.Diffuse, &light.Specular})
    {
        EXPECT_EQ(1.0f, pColour->r);
        EXPECT_EQ(1.0f, pColour->g);
        EXPECT_EQ(1.0f, pColour->b);
    }
    EXPECT_EQ(0.5f, light.Ambient.r);
    EXPECT_EQ(0.5f, light.Ambient.g);
    EXPECT_EQ(0.5f, light.Ambient.b);
    EXPECT_EQ(0.0f, light.Position.x);
    EXPECT_EQ(0.0f, light.Position.y);
    EXPECT_EQ(0.0f, light.Position.z);
    // A direction along -z is the one LightIncidence rates 1 for this grid, as the table further
    // down shows.
    EXPECT_EQ(0.0f, light.Direction.x);
    EXPECT_EQ(0.0f, light.Direction.y);
    EXPECT_EQ(-1.0f, light.Direction.z);
    // The square root of FLT_MAX, the largest range Direct3D 9 accepts for a light. Range and
    // attenuation have no effect on a directional light; they are checked because the whole
    // structure is handed to the device.
    EXPECT_FLOAT_EQ(1.8446743e19f, light.Range);
    EXPECT_EQ(1.0f, light.Falloff);
    EXPECT_EQ(1.0f, light.Attenuation0);
    EXPECT_EQ(1.0f, light.Attenuation1);
    EXPECT_EQ(1.0f, light.Attenuation2);
    EXPECT_TRUE(pDevice->lightEnabled.at(0));
}

TEST_F(SceneDrawingTest, TheSceneHooksRebuildCameraAndStateAcrossADeviceReset)
{
    // Replaces the global factory for as long as the scope lives. The destructor restores it even
    // when a failed ASSERT leaves the test early.
    struct FakeFactoryScope
    {
        // Initialised before the constructor's body runs, so it holds the platform's function and
        // not the fake.
        CreateRenderToSurfaceFunction platformFactory = noisePassSeams.createRenderToSurface;
        FakeFactoryScope() { noisePassSeams.createRenderToSurface = FakeCreateRenderToSurface; }
        ~FakeFactoryScope() { noisePassSeams.createRenderToSurface = platformFactory; }
    } factoryScope;
    // The order the framework uses: preparation, objects that survive a reset, then those that do
    // not.
    app.PrepareApp();
    ASSERT_EQ(S_OK, app.BuildDeviceResources());
    ASSERT_EQ(S_OK, app.BuildVolatileResources());

    // The framework's reset: volatile objects out, Reset, rebuild.
    app.FreeVolatileResources();
    D3DPRESENT_PARAMETERS params = PresentParams(1024, 768, TRUE);
    ASSERT_EQ(D3D_OK, pDevice->Reset(&params));
    app.backBufferDesc.Width = 1024;
    app.backBufferDesc.Height = 768;
    ASSERT_EQ(S_OK, app.BuildVolatileResources());

    // 1024 by 768 is 4:3 again, so the scale is unchanged and the left edge scales with the width:
    // 0.125 * 1024 = 128.
    EXPECT_NEAR(0.75, pDevice->transforms.at(D3DTS_PROJECTION)._11, 1e-6);
    float px, py;
    ToPixels(ProjectThroughConstants(*pDevice, -1.0f, 0.0f, -1.0f), 1024, 768, &px, &py);
    EXPECT_NEAR(128.0f, px, 1e-3);
    EXPECT_NEAR(768.0f, py, 1e-3);
    EXPECT_EQ(DWORD(D3DTOP_LERP), pDevice->TextureStageState(0, D3DTSS_COLOROP));
    EXPECT_EQ(DWORD(D3DCULL_NONE), pDevice->RenderState(D3DRS_CULLMODE));
    EXPECT_EQ(0xFF8C8C8Cu, pDevice->RenderState(D3DRS_AMBIENT));
    EXPECT_EQ(D3DLIGHT_DIRECTIONAL, pDevice->lights.at(0).Type);
    EXPECT_TRUE(pDevice->lightEnabled.at(0));
    // The rebuild also has to ask for the noise texture to be drawn again.
    EXPECT_TRUE(app.regenerateTexture);
}

// Checks the sequence itself, while the test of the rebuild above looks at the final values. A
// setter added, dropped or moved has to be changed in this list too.
TEST_F(SceneDrawingTest, FixedStateIsSetInItsOrder)
{
    app.SetFixedDeviceState();

    struct Expected
    {
        const char* name;
        // The fake logs arguments as numbers, so enumerations, flags and colours are all compared
        // as doubles. These are exact for any 32-bit value.
        std::vector<double> args;
    };
    const std::vector<Expected> expected = {
        {"SetTextureStageState", {0, D3DTSS_COLORARG1, D3DTA_TEXTURE}},
        {"SetTextureStageState", {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE}},
        {"SetTextureStageState", {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}},
        {"SetTextureStageState", {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}},
        {"SetTextureStageState", {1, D3DTSS_COLOROP, D3DTOP_SELECTARG2}},
        {"SetTextureStageState", {1, D3DTSS_ALPHAOP, D3DTOP_ADD}},
        {"SetSamplerState", {0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR}},
        {"SetSamplerState", {0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR}},
        {"SetSamplerState", {0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR}},
        {"SetSamplerState", {0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR}},
        {"SetSamplerState", {0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR}},
        {"SetTextureStageState", {0, D3DTSS_COLOROP, D3DTOP_LERP}},
        {"SetRenderState", {D3DRS_ZFUNC, D3DCMP_LESS}},
        {"SetRenderState", {D3DRS_DITHERENABLE, TRUE}},
        {"SetRenderState", {D3DRS_ZENABLE, D3DZB_TRUE}},
        {"SetRenderState", {D3DRS_LIGHTING, FALSE}},
        {"SetRenderState", {D3DRS_AMBIENT, 0xFF8C8C8C}},
        {"SetLight", {0, D3DLIGHT_DIRECTIONAL}},
        {"LightEnable", {0, TRUE}},
        {"SetRenderState", {D3DRS_CULLMODE, D3DCULL_NONE}},
    };
    // Names every kind of setter expected above, so an additional call of one of these kinds makes
    // the lengths differ.
    const std::vector<FakeCall> calls =
        DeviceCalls({"SetTextureStageState", "SetSamplerState", "SetRenderState", "SetLight", "LightEnable"});
    // The lengths must agree before the loop, which indexes both lists with the same k. On a
    // mismatch the whole log is printed.
    ASSERT_EQ(expected.size(), calls.size()) << FakeLog().Dump();
    for (size_t k = 0; k < expected.size(); ++k)
    {
        EXPECT_EQ(expected[k].name, calls[k].name) << k;
        EXPECT_EQ(expected[k].args, calls[k].args) << k;
    }
}

TEST_F(SceneDrawingTest, FrameClearsDrawsTheStripsWithTheProgramAndMovesTheLight)
{
    MakeSceneObjects();
    app.gridSize = GRID_SIZE;
    app.SetFixedDeviceState();
    // Makes the frame switch alpha blending on, which is checked among the calls below.
    app.blendScene = true;
    FakeLog().Clear();

    EXPECT_EQ(S_OK, app.DrawScene());

    // SetFVF is in the filter although the frame should not call it here: with the program the
    // layout comes from the declaration, and a stray call would upset the count.
    const std::vector<FakeCall> calls =
        DeviceCalls({"BeginScene", "Clear", "SetRenderState", "SetVertexShader", "SetStreamSource",
                     "SetVertexDeclaration", "SetFVF", "SetTextureStageState", "SetTexture", "DrawPrimitive",
                     "EndScene", "SetLight"});
    // Nine calls before the strips, 127 strips, then EndScene and SetLight: 138 in all.
    ASSERT_EQ(9 + STRIP_COUNT + 2, calls.size()) << FakeLog().Dump();
    size_t k = 0;
    EXPECT_EQ("BeginScene", calls[k++].name);
    // k stays where it is until the last check on a call, so the name and the arguments are those
    // of the same call.
    EXPECT_EQ("Clear", calls[k].name);
    EXPECT_EQ((std::vector<double>{0, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0, 0}),
              calls[k++].args);
    EXPECT_EQ((std::vector<double>{D3DRS_LIGHTING, TRUE}), calls[k++].args);
    EXPECT_EQ((std::vector<double>{D3DRS_ALPHABLENDENABLE, TRUE}), calls[k++].args);
    EXPECT_EQ("SetVertexShader", calls[k].name);
    EXPECT_EQ(static_cast<const void*>(app.renderer.Objects().colourShader), calls[k++].objects.at(0));
    EXPECT_EQ("SetStreamSource", calls[k].name);
    // Stream 0 from offset 0 with 36 bytes for each vertex, the size of SceneVertex.
    EXPECT_EQ((std::vector<double>{0, 0, 36}), calls[k].args);
    EXPECT_EQ(static_cast<const void*>(app.renderer.Objects().sceneGridBuffer), calls[k++].objects.at(0));
    EXPECT_EQ("SetVertexDeclaration", calls[k].name);
    EXPECT_EQ(static_cast<const void*>(app.renderer.Objects().sceneDeclaration), calls[k++].objects.at(0));
    // Replaces the blend of the fixed state by its second argument, the diffuse colour, so the
    // colour of stage 0 is what the vertex program puts out.
    EXPECT_EQ((std::vector<double>{0, D3DTSS_COLOROP, D3DTOP_SELECTARG2}), calls[k++].args);
    EXPECT_EQ("SetTexture", calls[k].name);
    EXPECT_EQ(static_cast<const void*>(app.renderer.Objects().noiseTexture), calls[k++].objects.at(0));
    for (UINT h = 0; h < STRIP_COUNT; ++h, ++k)
    {
        ASSERT_EQ("DrawPrimitive", calls[k].name);
        // A strip holds two rows of 128 vertices, so strip h begins at 256 * h, and its 256
        // vertices make 254 triangles. The last one, 126, begins at vertex 32256.
        EXPECT_EQ((std::vector<double>{D3DPT_TRIANGLESTRIP, 256.0 * h, 254}), calls[k].args) << h;
    }
    // The light is changed after EndScene, so it affects the next frame and not the one just
    // drawn.
    EXPECT_EQ("EndScene", calls[k++].name);
    EXPECT_EQ("SetLight", calls[k++].name);

    // Light 0 now follows the cursor.
    POINT ptCursor = {CURSOR_LIGHT_ORIGIN_X, CURSOR_LIGHT_ORIGIN_Y};
    GetCursorPos(&ptCursor);
    const D3DLIGHT9& light = pDevice->lights.at(0);
    EXPECT_EQ(D3DLIGHT_POINT, light.Type);
    EXPECT_EQ(static_cast<float>(ptCursor.x - 512), light.Position.x);
    EXPECT_EQ(static_cast<float>(ptCursor.y - 384), light.Position.y);
    EXPECT_EQ(100.0f, light.Position.z);
    EXPECT_EQ(1000.0f, light.Range);
    EXPECT_EQ(0.0f, light.Falloff);
    EXPECT_EQ(1.0f, light.Attenuation0);
    EXPECT_EQ(0.0f, light.Attenuation1);
    EXPECT_EQ(0.0f, light.Attenuation2);
    EXPECT_EQ(1.0f, light.Diffuse.g);
    EXPECT_EQ(1.0f, light.Specular.b);
    EXPECT_EQ(0.5f, light.Ambient.r);
    EXPECT_TRUE(pDevice->lightEnabled.at(0));
}

// A frame whose BeginScene fails draws nothing but still reports S_OK and still updates the light.
TEST_F(SceneDrawingTest, FailedBeginSceneStillMovesTheLight)
{
    MakeSceneObjects();
    app.SetFixedDeviceState();
    FailCall("BeginScene", D3DERR_INVALIDCALL, 1);
    FakeLog().Clear();

    EXPECT_EQ(S_OK, app.DrawScene());

    EXPECT_EQ(0, FakeLog().Count("Clear"));
    EXPECT_EQ(0, FakeLog().Count("DrawPrimitive"));
    // EndScene must not follow a BeginScene that failed, since no scene is open.
    EXPECT_EQ(0, FakeLog().Count("EndScene"));
    EXPECT_EQ(D3DLIGHT_POINT, pDevice->lights.at(0).Type);
}

TEST_F(SceneDrawingTest, WithoutDepthBufferOnlyTheTargetIsCleared)
{
    D3DPRESENT_PARAMETERS params = PresentParams(800, 600, FALSE);
    // FALSE leaves out the depth buffer. The application's copy of the parameters is set to match
    // below, as it would be after a reset by the framework.
    ASSERT_EQ(D3D_OK, pDevice->Reset(&params));
    app.presentParams = params;
    FakeLog().Clear();

    app.DrawScene();

    const FakeCall* pClear = FakeLog().Last("Clear");
    ASSERT_NE(nullptr, pClear);
    // Direct3D 9 fails a Clear that names the depth buffer when there is none, and then the target
    // would not be cleared either. Hence the check of the flags and of the result.
    EXPECT_EQ(double(D3DCLEAR_TARGET), pClear->args.at(1));
    EXPECT_EQ(D3D_OK, pClear->result);
}

// Draws one frame by each path on the same device, so the state left by the fixed-function frame
// must not disturb the one with the program.
TEST_F(SceneDrawingTest, FixedFunctionPathLightsTheLookColoursAndKeepsThePicture)
{
    MakeSceneObjects();
    app.SetUpCamera();
    app.SetFixedDeviceState();
    app.useVertexProgram = 0;
    FakeLog().Clear();

    app.DrawScene();

    // No program: the same camera through the transforms, the vertex layout
    // through a format of exactly the vertex's size.
    EXPECT_EQ(nullptr, FakeLog().Last("SetVertexShader")->objects.at(0));
    EXPECT_EQ(SCENE_VERTEX_FVF, pDevice->fvf);
    // A format describing a different size than the structure would make the device read fields at
    // the wrong offsets. The size is checked against the stride actually set as well.
    EXPECT_EQ(sizeof(SceneVertex), D3DXGetFVFVertexSize(SCENE_VERTEX_FVF));
    EXPECT_EQ(sizeof(SceneVertex), pDevice->streams.at(0).stride);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The vertices are already in world space, so the world matrix must be the identity. Bytes can
    // be compared because a matrix is 16 floats without padding.
    EXPECT_EQ(0, memcmp(&identity, &pDevice->transforms.at(D3DTS_WORLD), sizeof(D3DMATRIX)));
    EXPECT_EQ(0, memcmp(&app.viewMatrix, &pDevice->transforms.at(D3DTS_VIEW), sizeof(D3DMATRIX)));
    EXPECT_EQ(0, memcmp(&app.projectionMatrix, &pDevice->transforms.at(D3DTS_PROJECTION), sizeof(D3DMATRIX)));

    // Lit by light 0 with the look's colour as the diffuse material and no
    // ambient part that would wash it out.
    EXPECT_EQ(DWORD(TRUE), pDevice->RenderState(D3DRS_LIGHTING));
    EXPECT_EQ(DWORD(TRUE), pDevice->RenderState(D3DRS_COLORVERTEX));
    // The diffuse colour comes from the vertex. Specular and emissive are taken from the material,
    // so the vertex colour does not enter the picture a second time.
    EXPECT_EQ(DWORD(D3DMCS_COLOR1), pDevice->RenderState(D3DRS_DIFFUSEMATERIALSOURCE));
    EXPECT_EQ(DWORD(D3DMCS_MATERIAL), pDevice->RenderState(D3DRS_SPECULARMATERIALSOURCE));
    EXPECT_EQ(DWORD(D3DMCS_MATERIAL), pDevice->RenderState(D3DRS_EMISSIVEMATERIALSOURCE));
    EXPECT_EQ(0.0f, pDevice->material.Ambient.r);
    EXPECT_EQ(0.0f, pDevice->material.Emissive.g);
    EXPECT_TRUE(pDevice->lightEnabled.at(0));
    EXPECT_EQ(int(STRIP_COUNT), FakeLog().Count("DrawPrimitive", {D3DPT_TRIANGLESTRIP}));

    // Back to the program: its declaration replaces the format.
    app.useVertexProgram = 1;
    FakeLog().Clear();
    app.DrawScene();
    EXPECT_EQ(static_cast<const void*>(app.renderer.Objects().colourShader),
              FakeLog().Last("SetVertexShader")->objects.at(0));
    // SetFVF and SetVertexDeclaration replace each other's setting, so the declaration has to be
    // set again after a fixed-function frame.
    EXPECT_EQ(app.renderer.Objects().sceneDeclaration, pDevice->vertexDeclaration);
    EXPECT_EQ(int(STRIP_COUNT), FakeLog().Count("DrawPrimitive", {D3DPT_TRIANGLESTRIP}));
}

// MakeCursorLight depends on nothing but the point it is given, so no device and no real cursor
// are needed here.
TEST(SceneLights, CursorLightStandsOverTheScreenPointWhereverTheCursorIs)
{
    const D3DLIGHT9 centred = MakeCursorLight(POINT{512, 384});
    EXPECT_EQ(0.0f, centred.Position.x);
    EXPECT_EQ(0.0f, centred.Position.y);
    EXPECT_EQ(100.0f, centred.Position.z);

    // The position is the point less the origin (512, 384): 0 - 512 is -512 and 767 - 384 is 383.
    // Screen y is not turned round.
    const D3DLIGHT9 corner = MakeCursorLight(POINT{0, 767});
    EXPECT_EQ(-512.0f, corner.Position.x);
    EXPECT_EQ(383.0f, corner.Position.y);

    // Far out on a monitor to the left and above: finite, no overflow.
    const D3DLIGHT9 farOut = MakeCursorLight(POINT{-2147483000, -2147483000});
    EXPECT_TRUE(isfinite(farOut.Position.x) && isfinite(farOut.Position.y));
    EXPECT_LT(farOut.Position.x, -2.0e9f);
}

// How squarely each light falls on the level grid, and so whether the
// fixed-function view lights the grid by it alone or lifts it by the
// scene's ambient light.
struct IncidenceCase
{
    const char* name;
    D3DLIGHT9 light;
    // The cosine of the angle between the light and the grid's normals: 1 for straight on, and 0
    // where the light is of no use to some part of the grid.
    float incidence;
    // Whether the incidence reaches FIXED_FUNCTION_MIN_INCIDENCE.
    bool bLightAlone;
};

// A point light at any position, with the range and the attenuation of the cursor's light, for
// places the cursor cannot give, such as behind the grid.
D3DLIGHT9 WithPosition(float x, float y, float z)
{
    D3DLIGHT9 light = MakeCursorLight(POINT{512, 384});
    light.Position.x = x;
    light.Position.y = y;
    light.Position.z = z;
    return light;
}

// The same for a directional light, starting from the one the rebuild sets.
D3DLIGHT9 WithDirection(float x, float y, float z)
{
    D3DLIGHT9 light = MakeRebuildLight();
    light.Direction.x = x;
    light.Direction.y = y;
    light.Direction.z = z;
    return light;
}

TEST(SceneLights, IncidenceOnTheGridDecidesWhetherTheLightAloneShowsIt)
{
    const float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
    const float INFINITE_VALUE = std::numeric_limits<float>::infinity();
    // The offsets are taken from (512, 384) at a distance of 100. The point (404, 342) is 108 and
    // 42 away and gives 100 / 153.1 = 0.65, enough alone; the corner gives 100 / 647.2 = 0.15, too
    // little. The range is 1000: from 994 to the right the middle is 999.02 away and still
    // reached, but the corners at x -1 are more than 1000 away, so the incidence drops to 0.
    const IncidenceCase cases[] = {
        {"the rebuild's light, straight along the normals", MakeRebuildLight(), 1.0f, true},
        {"cursor at the light's origin", MakeCursorLight(POINT{512, 384}), 1.0f, true},
        {"cursor over the middle of the window at its start", MakeCursorLight(POINT{404, 342}),
         static_cast<float>(100.0 / sqrt(108.0 * 108.0 + 42.0 * 42.0 + 100.0 * 100.0)), true},
        {"cursor in a screen corner, outside the window", MakeCursorLight(POINT{0, 767}),
         static_cast<float>(100.0 / sqrt(512.0 * 512.0 + 383.0 * 383.0 + 100.0 * 100.0)), false},
        {"cursor 990 to the right: the far corners still reached", MakeCursorLight(POINT{1502, 384}),
         static_cast<float>(100.0 / sqrt(990.0 * 990.0 + 100.0 * 100.0)), false},
        {"cursor 994 to the right: the far corners out of range", MakeCursorLight(POINT{1506, 384}), 0.0f,
         false},
        {"cursor on another monitor", MakeCursorLight(POINT{2400, 300}), 0.0f, false},
        {"cursor at large negative coordinates", MakeCursorLight(POINT{-32000, -32000}), 0.0f, false},
        {"a light behind the grid", WithPosition(0.0f, 0.0f, -100.0f), 0.0f, false},
        {"a light at the grid's middle", WithPosition(0.0f, 0.0f, 0.0f), 0.0f, false},
        {"a position that is not a number", WithPosition(NOT_A_NUMBER, 0.0f, 100.0f), 0.0f, false},
        {"an infinite position", WithPosition(INFINITE_VALUE, 0.0f, 100.0f), 0.0f, false},
        {"a directional light from behind", WithDirection(0.0f, 0.0f, 1.0f), 0.0f, false},
        {"a directional light without a direction", WithDirection(0.0f, 0.0f, 0.0f), 0.0f, false},
        {"a direction that is not a number", WithDirection(NOT_A_NUMBER, 0.0f, -1.0f), 0.0f, false},
    };
    for (const IncidenceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float incidence = LightIncidence(c.light);
        // A result that is not a number fails this comparison, so the rows with bad input show
        // that LightIncidence turns them into 0 and does not pass them on.
        EXPECT_NEAR(c.incidence, incidence, 1e-6);
        EXPECT_EQ(c.bLightAlone, incidence >= FIXED_FUNCTION_MIN_INCIDENCE);
    }
}

// Spoils part of the device's state before each frame and looks at it again at the moment of the
// first draw.
TEST_F(SceneDrawingTest, FixedFunctionFrameSetsAgainEverythingItsPictureNeeds)
{
    MakeSceneObjects();
    app.SetUpCamera();
    app.SetFixedDeviceState();
    app.useVertexProgram = 0;

    // Whatever was lost since the rebuild (light 0 switched off, forgotten
    // or replaced, no ambient light, the program bound again), the frame
    // puts back what its picture depends on before it draws.
    struct Loss
    {
        const char* name;
        // The lambdas refer to pDevice and to the test's local variables, so they must not outlive
        // the test.
        std::function<void()> lose;
    };
    // A light behind the grid, with incidence 0: a frame that kept it would show no lit colours.
    const D3DLIGHT9 dark = WithPosition(0.0f, 0.0f, -100.0f);
    const Loss losses[] = {
        {"light 0 switched off", [&] { pDevice->LightEnable(0, FALSE); }},
        {"light 0 replaced", [&] { pDevice->SetLight(0, &dark); }},
        {"no ambient light", [&] { pDevice->SetRenderState(D3DRS_AMBIENT, 0); }},
        {"the whole state of a reset",
         [&] {
             // Empties the fake's own records instead of making device calls, as a reset forgets
             // the state without any setter.
             pDevice->lights.clear();
             pDevice->lightEnabled.clear();
             pDevice->renderStates.clear();
             pDevice->transforms.clear();
         }},
    };
    for (const Loss& loss : losses)
    {
        SCOPED_TRACE(loss.name);
        // A copy, because DrawScene replaces app.light0 by the cursor's light at its end. From the
        // second loss on, the held light is the cursor's from the frame before.
        const D3DLIGHT9 held = app.light0;
        loss.lose();
        bool bCheckedAtDraw = false;
        // The hook runs during the call, which is the time that counts. After the frame light 0
        // has already moved, and a check there would compare the wrong light.
        FakeLog().onCall = [&](const FakeCall& call) {
            // One check at the first strip is enough; the other strips would repeat the same
            // messages.
            if (call.name != "DrawPrimitive" || bCheckedAtDraw)
            {
                return;
            }
            bCheckedAtDraw = true;
            // at() throws if the frame did not enable light 0 again after the records were
            // emptied.
            EXPECT_TRUE(pDevice->lightEnabled.at(0));
            EXPECT_EQ(0, memcmp(&held, &pDevice->lights.at(0), sizeof(D3DLIGHT9)));
            EXPECT_EQ(DWORD(0xFF8C8C8C), pDevice->RenderState(D3DRS_AMBIENT));
            EXPECT_EQ(DWORD(TRUE), pDevice->RenderState(D3DRS_LIGHTING));
            EXPECT_EQ(DWORD(D3DMCS_COLOR1), pDevice->RenderState(D3DRS_DIFFUSEMATERIALSOURCE));
            EXPECT_EQ(1u, pDevice->transforms.count(D3DTS_WORLD));
            EXPECT_EQ(0, memcmp(&app.viewMatrix, &pDevice->transforms.at(D3DTS_VIEW), sizeof(D3DMATRIX)));
            EXPECT_EQ(0, memcmp(&app.projectionMatrix, &pDevice->transforms.at(D3DTS_PROJECTION),
                                sizeof(D3DMATRIX)));
        };
        app.DrawScene();
        // The hook refers to variables of this turn of the loop, so it has to be taken off before
        // they go out of scope.
        FakeLog().onCall = nullptr;
        // Without a draw none of the checks above would have run, and the test would pass for
        // nothing.
        EXPECT_TRUE(bCheckedAtDraw);
    }
}

// The choice of the ambient source has to follow from the light held at the start of the frame,
// not from the cursor's position at the time of drawing.
TEST_F(SceneDrawingTest, FixedFunctionFrameJudgesTheLightItDrawsWith)
{
    MakeSceneObjects();
    app.SetUpCamera();
    app.SetFixedDeviceState();
    app.useVertexProgram = 0;

    // The light each frame draws with, whatever the cursor does meanwhile:
    // the rebuild's falls squarely on the grid; one left by a frame with the
    // cursor in a screen corner or on another monitor falls too obliquely or
    // not at all, and the scene's ambient light then lifts the colours.
    struct Held
    {
        const char* name;
        D3DLIGHT9 light;
        // D3DMCS_MATERIAL takes the black ambient material, so the light works alone.
        // D3DMCS_COLOR1 takes the vertex colour, which the scene's ambient light then lifts.
        DWORD dwAmbientSource;
    };
    // The last cursor is 2012 to the left of the origin, twice the light's range, so its light
    // does not reach the grid at all.
    const Held held[] = {
        {"the rebuild's light", MakeRebuildLight(), D3DMCS_MATERIAL},
        {"cursor at the light's origin", MakeCursorLight(POINT{512, 384}), D3DMCS_MATERIAL},
        {"cursor in a screen corner", MakeCursorLight(POINT{0, 767}), D3DMCS_COLOR1},
        {"cursor on another monitor", MakeCursorLight(POINT{-1500, 200}), D3DMCS_COLOR1},
    };
    for (const Held& h : held)
    {
        SCOPED_TRACE(h.name);
        app.light0 = h.light;
        // A value that is none of the material sources. It marks that no draw has been seen yet,
        // and if none comes the comparison below fails.
        DWORD dwSourceAtDraw = 0xDEAD;
        FakeLog().onCall = [&](const FakeCall& call) {
            if (call.name == "DrawPrimitive" && dwSourceAtDraw == 0xDEAD)
            {
                // Read at the first strip; once the value has changed, the condition above ignores
                // the other strips.
                dwSourceAtDraw = pDevice->RenderState(D3DRS_AMBIENTMATERIALSOURCE);
            }
        };
        app.DrawScene();
        FakeLog().onCall = nullptr;
        EXPECT_EQ(h.dwAmbientSource, dwSourceAtDraw);
        // Black material ambient: only the vertex colour may lift the picture.
        EXPECT_EQ(0.0f, pDevice->material.Ambient.g);
        // Afterwards light 0 follows the cursor, and the next frame judges
        // that light.
        EXPECT_EQ(D3DLIGHT_POINT, app.light0.Type);
        // The application's copy and the device's light must agree, because the next frame judges
        // the copy and draws with the light.
        EXPECT_EQ(0, memcmp(&app.light0, &pDevice->lights.at(0), sizeof(D3DLIGHT9)));
    }
}

TEST_F(SceneDrawingTest, OverlayDrawsFourLinesLastInTheScene)
{
    MakeSceneObjects();
    // The font needs both steps, first the objects that survive a reset and then the volatile
    // ones, or there is no text to see.
    ASSERT_EQ(S_OK, app.overlayFont->BuildDeviceResources(app.device));
    ASSERT_EQ(S_OK, app.overlayFont->BuildVolatileResources());
    strcpy(app.frameText, "59.94 fps (800x600x32) (D16)");
    // Both values are exact in binary, so the six decimals in the status line are certain:
    // -0.03125 prints as -0.031250.
    app.settings.noiseOffset[0] = 0.25f;
    app.settings.noiseOffset[2] = -0.03125f;

    std::vector<DrawnText> lines;
    // Negative until the first line of text is drawn.
    int stripsBeforeText = -1;
    FakeLog().onCall = [&](const FakeCall& call) {
        // The grid is drawn in strips and the text in lists, so the type of primitive tells the
        // two apart.
        if (call.name != "DrawPrimitive" || call.args.at(0) != D3DPT_TRIANGLELIST)
        {
            return;
        }
        if (stripsBeforeText < 0)
        {
            // Taken once, at the first line of text. If it equals the number of strips in the
            // whole frame, no text was drawn between them.
            stripsBeforeText = FakeLog().Count("DrawPrimitive", {D3DPT_TRIANGLESTRIP});
        }
        FakeVertexBuffer9* pBuffer = AsFake<FakeVertexBuffer9>(pDevice->streams.at(0).buffer);
        // Read during the draw, while the buffer still holds this line; the font may fill the same
        // buffer with the next one.
        const ScreenTextVertex* pVertices = pBuffer->As<ScreenTextVertex>();
        const UINT vertexCount = static_cast<UINT>(call.args.at(2)) * 3;
        // Two triangles, thus six vertices, for each glyph. The corner starts at FLT_MAX so that
        // the first vertex replaces it.
        DrawnText text = {vertexCount / 6, FLT_MAX, FLT_MAX, {}};
        for (UINT v = 0; v < vertexCount; ++v)
        {
            text.left = std::min(text.left, pVertices[v].x);
            text.top = std::min(text.top, pVertices[v].y);
            text.colours.push_back(pVertices[v].colour);
        }
        lines.push_back(text);
    };

    app.DrawScene();
    FakeLog().onCall = nullptr;

    const std::string strPosition = "x 0.250000 y 0.000000 z -0.031250 scale 1.000000";
    EXPECT_EQ(strPosition, app.overlay.StatusText());
    struct ExpectedLine
    {
        std::string text;
        float y;
        DWORD colour;
    };
    // In the order of drawing. The first two lines share one yellow and the two lines of key help
    // have a paler one.
    const ExpectedLine expected[] = {
        {app.frameText, 0.0f, 0xFFFFFF00},
        {strPosition, 40.0f, 0xFFFFFF00},
        {"W - D3DFILL_WIREFRAME <> S", 60.0f, 0xFFFFFFA0},
        {"F -  flat land (to view the noise only) <> R", 80.0f, 0xFFFFFFA0},
    };
    // The loop below indexes four lines, so a missing one has to stop the test here.
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ(int(STRIP_COUNT), stripsBeforeText);
    // The text begins at x 2. Each glyph's quad reaches out to the left by the font's margin, and
    // half a pixel is taken off because Direct3D 9 puts pixel centres at whole coordinates. A
    // margin of 4 would give -2.5.
    const float left = 2.0f - static_cast<float>(app.overlayFont->glyphMargin) - 0.5f;
    for (size_t k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(expected[k].text);
        EXPECT_EQ(VisibleGlyphs(expected[k].text), lines[k].glyphs);
        // The same half pixel applies vertically, so the line at 40 has its top at 39.5.
        EXPECT_EQ(expected[k].y - 0.5f, lines[k].top);
        EXPECT_EQ(left, lines[k].left);
        // Builds a list of the same length in one colour, so every vertex of the line is compared.
        EXPECT_EQ(std::vector<DWORD>(lines[k].colours.size(), expected[k].colour), lines[k].colours);
    }
    // The text has to be drawn while the scene is still open.
    EXPECT_GT(FakeLog().IndexOf("EndScene"), FakeLog().IndexOf("DrawPrimitive", {D3DPT_TRIANGLELIST}));
}

} // namespace
