// The tile preview on the fake device: P and the menu switch it and its check
// mark, its layout in the back buffer, the picture's texture, and a frame
// with it on and off.
#include <windows.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/my_application.h"
#include "render/tile_preview.h"
#include "resources/resource.h"
#include "tests/support/fakes/fake_d3d9.h"
#include "tests/unit/fake_scene_fixture.h"

namespace
{

class TilePreviewTest : public SceneWindowOnFakeDeviceTest
{
protected:
    bool Checked() const
    {
        return (GetMenuState(GetMenu(hWnd), IDM_TILE_PREVIEW, MF_BYCOMMAND) & MF_CHECKED) != 0;
    }

    // A scene with a picture of its own in every texel, regenerated.
    void BringUpWithPicture()
    {
        BringUp();
        PaintTargetAtEndScene(
            [](UINT column, UINT row) -> DWORD { return 0xFF000000u | (column << 8) | row; });
        ASSERT_EQ(S_OK, app.AdvanceScene());
        ASSERT_TRUE(app.gridColoursValid);
    }

    // The device's calls of one frame, with what identifies each.
    static std::vector<std::string> FrameCalls()
    {
        std::vector<std::string> calls;
        for (const FakeCall& call : FakeLog().calls)
        {
            std::string strCall = call.kind + " " + call.name;
            for (double arg : call.args)
            {
                strCall += " " + std::to_string(arg);
            }
            for (const void* pObject : call.objects)
            {
                char strObject[32];
                snprintf(strObject, sizeof(strObject), " %p", pObject);
                strCall += strObject;
            }
            calls.push_back(strCall);
        }
        return calls;
    }

    std::vector<std::string> DrawFrame()
    {
        FakeLog().Clear();
        EXPECT_EQ(S_OK, app.DrawScene());
        return FrameCalls();
    }
};

TEST_F(TilePreviewTest, PAndTheMenuSwitchItAndItsCheckMark)
{
    const struct
    {
        const char* name;
        UINT uMsg;
        WPARAM wParam;
    } ways[] = {
        {"key P", WM_KEYDOWN, 'P'},
        {"Texture > Tile preview", WM_COMMAND, MAKEWPARAM(IDM_TILE_PREVIEW, 0)},
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.name);
        ASSERT_FALSE(app.tilePreview.Shown());
        EXPECT_FALSE(Checked());
        SendMessageA(hWnd, way.uMsg, way.wParam, 0);
        EXPECT_TRUE(app.tilePreview.Shown());
        EXPECT_TRUE(Checked());
        // Only a view: nothing of the picture changes.
        EXPECT_FALSE(app.settings.seamless);
        SendMessageA(hWnd, way.uMsg, way.wParam, 0);
        EXPECT_FALSE(app.tilePreview.Shown());
        EXPECT_FALSE(Checked());
    }
}

TEST_F(TilePreviewTest, TheTilesAreWholePixelsPerTexelAndCentred)
{
    const struct
    {
        UINT width, height;
        TilePreviewLayout expected;
    } cases[] = {
        {800, 600, {208, 108, 128}},  // the start window: one texel a pixel
        {784, 541, {200, 78, 128}},   // its client area
        {1024, 768, {128, 0, 256}},   // full screen: two pixels a texel
        {1600, 1200, {224, 24, 384}}, // three
        {300, 200, {-42, -92, 128}},  // too small: still one texel a pixel
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const TilePreviewLayout layout = PlanTilePreview(c.width, c.height, 128);
        EXPECT_EQ(c.expected.left, layout.left);
        EXPECT_EQ(c.expected.top, layout.top);
        EXPECT_EQ(c.expected.tileSide, layout.tileSide);
    }

    TilePreviewVertex vertices[4];
    MakeTilePreviewQuad({208, 108, 128}, vertices);
    const TilePreviewVertex expected[4] = {
        {207.5f, 107.5f, 0.0f, 1.0f, 0.0f, 0.0f},
        {591.5f, 107.5f, 0.0f, 1.0f, 3.0f, 0.0f},
        {207.5f, 491.5f, 0.0f, 1.0f, 0.0f, 3.0f},
        {591.5f, 491.5f, 0.0f, 1.0f, 3.0f, 3.0f},
    };
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(expected[k].x, vertices[k].x);
        EXPECT_EQ(expected[k].y, vertices[k].y);
        EXPECT_EQ(expected[k].z, vertices[k].z);
        EXPECT_EQ(expected[k].rhw, vertices[k].rhw);
        EXPECT_EQ(expected[k].u, vertices[k].u);
        EXPECT_EQ(expected[k].v, vertices[k].v);
    }
}

TEST_F(TilePreviewTest, OnItDrawsThePictureTiledUnderTheOverlayAndOffTheFrameIsAsBefore)
{
    BringUpWithPicture();
    // The first frame may set up what later ones reuse.
    DrawFrame();
    const std::vector<std::string> before = DrawFrame();
    ASSERT_EQ(nullptr, app.tilePreview.Texture()) << "no texture until a preview wants one";

    SendMessageA(hWnd, WM_KEYDOWN, 'P', 0);
    struct DrawnState
    {
        const void* texture = nullptr;
        DWORD fvf = 0;
        const void* shader = nullptr;
        DWORD minFilter = 0, magFilter = 0, addressU = 0, addressV = 0, colourOp = 0, blend = 0, fill = 0;
    } drawn;
    FakeLog().onCall = [&](const FakeCall& call) {
        if (call.name == "DrawPrimitiveUP")
        {
            drawn.texture = pDevice->textures.count(0) ? pDevice->textures.at(0) : nullptr;
            drawn.fvf = pDevice->fvf;
            drawn.shader = pDevice->vertexShader;
            drawn.minFilter = pDevice->SamplerState(0, D3DSAMP_MINFILTER);
            drawn.magFilter = pDevice->SamplerState(0, D3DSAMP_MAGFILTER);
            drawn.addressU = pDevice->SamplerState(0, D3DSAMP_ADDRESSU);
            drawn.addressV = pDevice->SamplerState(0, D3DSAMP_ADDRESSV);
            drawn.colourOp = pDevice->TextureStageState(0, D3DTSS_COLOROP);
            drawn.blend = pDevice->RenderState(D3DRS_ALPHABLENDENABLE);
            drawn.fill = pDevice->RenderState(D3DRS_FILLMODE);
        }
    };
    app.wireframeFill = true;
    pDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    DrawFrame();
    FakeLog().onCall = nullptr;

    // The picture as Copy takes it: grid row 0 at the bottom.
    FakeTexture9* pTexture = AsFake<FakeTexture9>(app.tilePreview.Texture());
    ASSERT_NE(nullptr, pTexture);
    EXPECT_EQ(D3DFMT_X8R8G8B8, pTexture->format);
    EXPECT_EQ(D3DPOOL_MANAGED, pTexture->pool);
    ASSERT_EQ(1u, pTexture->levels.size());
    for (UINT row : {0u, 1u, 64u, 127u})
    {
        for (UINT column : {0u, 5u, 127u})
        {
            EXPECT_EQ(app.gridColours[(127 - row) * 128 + column] & 0x00FFFFFFu,
                      pTexture->levels[0]->Texel32(column, row) & 0x00FFFFFFu)
                << column << "," << row;
        }
    }

    // One quad of two triangles in place of the height field, then the text.
    EXPECT_EQ(0, FakeLog().Count("DrawPrimitive", {D3DPT_TRIANGLESTRIP}));
    EXPECT_EQ(1, FakeLog().Count("DrawPrimitiveUP", {D3DPT_TRIANGLESTRIP, 2, sizeof(TilePreviewVertex)}));
    const int quadAt = FakeLog().IndexOf("DrawPrimitiveUP");
    EXPECT_GT(FakeLog().IndexOf("DrawPrimitive", {D3DPT_TRIANGLELIST}), quadAt);
    EXPECT_LT(FakeLog().IndexOf("Clear"), quadAt);
    EXPECT_EQ(static_cast<const void*>(app.tilePreview.Texture()), drawn.texture);
    EXPECT_EQ(TILE_PREVIEW_FVF, drawn.fvf);
    EXPECT_EQ(nullptr, drawn.shader);
    EXPECT_EQ(DWORD(D3DTEXF_POINT), drawn.minFilter);
    EXPECT_EQ(DWORD(D3DTEXF_POINT), drawn.magFilter);
    EXPECT_EQ(DWORD(D3DTADDRESS_WRAP), drawn.addressU);
    EXPECT_EQ(DWORD(D3DTADDRESS_WRAP), drawn.addressV);
    EXPECT_EQ(DWORD(D3DTOP_SELECTARG1), drawn.colourOp);
    EXPECT_EQ(DWORD(FALSE), drawn.blend);
    EXPECT_EQ(DWORD(D3DFILL_SOLID), drawn.fill);
    // The height field finds its own states again afterwards.
    EXPECT_EQ(DWORD(D3DFILL_WIREFRAME), pDevice->RenderState(D3DRS_FILLMODE));
    EXPECT_EQ(DWORD(D3DTEXF_LINEAR), pDevice->SamplerState(0, D3DSAMP_MINFILTER));
    EXPECT_EQ(DWORD(D3DTADDRESS_MIRROR), pDevice->SamplerState(0, D3DSAMP_ADDRESSU));
    app.wireframeFill = false;
    pDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);

    // Off again: the very frame of before, call for call.
    SendMessageA(hWnd, WM_KEYDOWN, 'P', 0);
    EXPECT_EQ(before, DrawFrame());

    // On again, a new picture reaches the tiles at the next frame.
    SendMessageA(hWnd, WM_KEYDOWN, 'P', 0);
    PaintTargetAtEndScene([](UINT column, UINT row) -> DWORD { return 0xFF000000u | (row << 16) | column; });
    app.regenerateTexture = true;
    ASSERT_EQ(S_OK, app.AdvanceScene());
    DrawFrame();
    EXPECT_EQ(app.gridColours[127 * 128 + 9] & 0x00FFFFFFu, pTexture->levels[0]->Texel32(9, 0) & 0x00FFFFFFu);

    // A reset lets the texture go and keeps the preview; its next frame
    // makes the texture again from the regenerated picture.
    app.FreeVolatileResources();
    EXPECT_EQ(nullptr, app.tilePreview.Texture());
    ASSERT_EQ(S_OK, app.BuildVolatileResources());
    EXPECT_TRUE(app.tilePreview.Shown());
    EXPECT_TRUE(Checked());
    ASSERT_EQ(S_OK, app.AdvanceScene());
    DrawFrame();
    ASSERT_NE(nullptr, app.tilePreview.Texture());
    EXPECT_EQ(1, FakeLog().Count("DrawPrimitiveUP"));
    EXPECT_EQ(app.gridColours[127 * 128 + 9] & 0x00FFFFFFu,
              AsFake<FakeTexture9>(app.tilePreview.Texture())->levels[0]->Texel32(9, 0) & 0x00FFFFFFu);
}

} // namespace
