// The program's render-to-surface object on the real Direct3D 9: a scene
// draws into the surface with no depth test against the device's own depth
// buffer, leaves the back buffer alone, and its end gives the device back
// its render target, depth-stencil surface and viewport.
#include <d3d9.h>

#include <gtest/gtest.h>
#include <vector>

#include "d3dx/render_to_surface.h"
#include "tests/support/device/real_device.h"

namespace
{

const UINT TARGET_SIZE = 64;
const D3DCOLOR DRAWN = 0xFF00FF00;
const D3DCOLOR BACK_BUFFER_COLOUR = 0xFF0000FF;

struct ScreenVertex
{
    float x, y, z, rhw;
    D3DCOLOR colour;
};
const DWORD SCREEN_VERTEX_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

int CountTexels(const std::vector<DWORD>& texels, D3DCOLOR colour)
{
    int count = 0;
    for (DWORD texel : texels)
    {
        count += (texel | 0xFF000000) == colour ? 1 : 0;
    }
    return count;
}

} // namespace

TEST(RealRenderToSurface, DrawsIntoTheSurfaceWithoutDepthAndPutsTheDeviceBack)
{
    RealDevice real;
    ASSERT_TRUE(real.Create(256, 256, TRUE));
    IDirect3DDevice9* pDevice = real.device;

    IDirect3DSurface9* pBackBuffer = NULL;
    IDirect3DSurface9* pDepthStencil = NULL;
    ASSERT_EQ(D3D_OK, pDevice->GetRenderTarget(0, &pBackBuffer));
    ASSERT_EQ(D3D_OK, pDevice->GetDepthStencilSurface(&pDepthStencil));
    // A depth buffer at 0 passes no D3DCMP_LESS test: were it bound in the
    // surface's scene, nothing would be drawn there. Cleared before the
    // viewport is narrowed, as Clear covers only the viewport.
    ASSERT_EQ(D3D_OK,
              pDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, BACK_BUFFER_COLOUR, 0.0f, 0));
    const D3DVIEWPORT9 viewport = {16, 24, 128, 96, 0.25f, 0.75f};
    ASSERT_EQ(D3D_OK, pDevice->SetViewport(&viewport));
    pDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    pDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    pDevice->SetFVF(SCREEN_VERTEX_FVF);

    IDirect3DSurface9* pTarget = NULL;
    ASSERT_EQ(D3D_OK, pDevice->CreateRenderTarget(TARGET_SIZE, TARGET_SIZE, D3DFMT_A8R8G8B8,
                                                  D3DMULTISAMPLE_NONE, 0, TRUE, &pTarget, NULL));
    IRenderToSurface* pRenderer = NULL;
    ASSERT_EQ(D3D_OK, CreateRenderToSurface(pDevice, TARGET_SIZE, TARGET_SIZE, D3DFMT_A8R8G8B8, &pRenderer));

    ASSERT_EQ(D3D_OK, pRenderer->BeginScene(pTarget, NULL));
    D3DVIEWPORT9 inScene = {};
    pDevice->GetViewport(&inScene);
    EXPECT_EQ(0u, inScene.X);
    EXPECT_EQ(0u, inScene.Y);
    EXPECT_EQ(TARGET_SIZE, inScene.Width);
    EXPECT_EQ(TARGET_SIZE, inScene.Height);
    pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // The whole surface, at a depth of one half.
    const float edge = static_cast<float>(TARGET_SIZE);
    const ScreenVertex quad[4] = {
        {0.0f, 0.0f, 0.5f, 1.0f, DRAWN},
        {edge, 0.0f, 0.5f, 1.0f, DRAWN},
        {0.0f, edge, 0.5f, 1.0f, DRAWN},
        {edge, edge, 0.5f, 1.0f, DRAWN},
    };
    EXPECT_EQ(D3D_OK, pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)));
    ASSERT_EQ(D3D_OK, pRenderer->EndScene());

    IDirect3DSurface9* pTargetNow = NULL;
    IDirect3DSurface9* pDepthNow = NULL;
    D3DVIEWPORT9 viewportNow = {};
    ASSERT_EQ(D3D_OK, pDevice->GetRenderTarget(0, &pTargetNow));
    ASSERT_EQ(D3D_OK, pDevice->GetDepthStencilSurface(&pDepthNow));
    ASSERT_EQ(D3D_OK, pDevice->GetViewport(&viewportNow));
    EXPECT_EQ(pBackBuffer, pTargetNow);
    EXPECT_EQ(pDepthStencil, pDepthNow);
    EXPECT_EQ(viewport.X, viewportNow.X);
    EXPECT_EQ(viewport.Y, viewportNow.Y);
    EXPECT_EQ(viewport.Width, viewportNow.Width);
    EXPECT_EQ(viewport.Height, viewportNow.Height);
    EXPECT_EQ(viewport.MinZ, viewportNow.MinZ);
    EXPECT_EQ(viewport.MaxZ, viewportNow.MaxZ);
    pTargetNow->Release();
    pDepthNow->Release();

    std::vector<DWORD> texels;
    UINT width = 0, height = 0;
    ASSERT_TRUE(ReadBackSurface(pDevice, pTarget, &texels, &width, &height));
    EXPECT_EQ(static_cast<int>(TARGET_SIZE * TARGET_SIZE), CountTexels(texels, DRAWN));
    ASSERT_TRUE(ReadBackSurface(pDevice, pBackBuffer, &texels, &width, &height));
    EXPECT_EQ(static_cast<int>(width * height), CountTexels(texels, BACK_BUFFER_COLOUR));

    EXPECT_EQ(0u, pRenderer->Release());
    pTarget->Release();
    pDepthStencil->Release();
    pBackBuffer->Release();
}
