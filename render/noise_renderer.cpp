// The noise renderer's life with the device and the screen's picture as a
// regeneration reads it; the passes themselves are drawn in noise_pass.cpp,
// the height pass in noise_heights.cpp, the programs made in
// vertex_programs.cpp.
#include "render/noise_renderer.h"

#include "framework/release_object.h"

void ReleaseHeightPassObjects(NoiseHeightObjects* pHeights)
{
    ReleaseObject(pHeights->renderer);
    ReleaseObject(pHeights->target);
    ReleaseObject(pHeights->readback);
    pHeights->size = 0;
}

void ReleaseNoiseDeviceObjects(NoiseDeviceObjects* pObjects)
{
    // The programs first: the order in which a reset lets go of them has
    // always been this one, and the device's log shows it.
    ReleaseObject(pObjects->noiseShader);
    ReleaseObject(pObjects->colourShader);
    ReleaseObject(pObjects->noiseRenderer);
    ReleaseObject(pObjects->sceneDeclaration);
    ReleaseObject(pObjects->sceneGridBuffer);
    ReleaseObject(pObjects->noiseDeclaration);
    ReleaseObject(pObjects->noiseGridBuffer);
    ReleaseObject(pObjects->noiseTarget);
    ReleaseObject(pObjects->noiseTexture);
    ReleaseHeightPassObjects(&pObjects->heights);
}

CNoiseRenderer::CNoiseRenderer(int gridSize)
    : device(NULL), direct3D(NULL), gridSize(gridSize), objects(), screenSeamless(false), screenLocked(false)
{
}

void CNoiseRenderer::BuildDeviceResources(IDirect3DDevice9* pDevice, IDirect3D9* pDirect3D)
{
    device = pDevice;
    direct3D = pDirect3D;
}

void CNoiseRenderer::FreeDeviceResources()
{
    device = NULL;
    direct3D = NULL;
}

HRESULT CNoiseRenderer::FreeVolatileResources()
{
    ReleaseNoiseDeviceObjects(&objects);
    return S_OK;
}

bool CNoiseRenderer::CanDrawPasses() const
{
    return objects.noiseRenderer && objects.noiseShader;
}

bool CNoiseRenderer::DrawScreenImage(const SceneSettings& settings, ScreenImage* pImage)
{
    screenSeamless = settings.seamless;
    if (screenSeamless)
    {
        if (!RunSeamlessScreenPasses(settings))
        {
            return false;
        }
        pImage->pTexels = seamlessImage.data();
        pImage->pitchTexels = gridSize;
        return true;
    }
    D3DLOCKED_RECT lockedTarget = {};
    if (!RunNoisePass(objects.noiseTarget, ScreenNoisePass(settings), &lockedTarget))
    {
        return false;
    }
    screenLocked = true;
    pImage->pTexels = static_cast<const DWORD*>(lockedTarget.pBits);
    pImage->pitchTexels = lockedTarget.Pitch / 4;
    return true;
}

void CNoiseRenderer::ReleaseScreenImage()
{
    if (screenLocked)
    {
        objects.noiseTarget->UnlockRect();
        screenLocked = false;
    }
}

bool CNoiseRenderer::LockSceneGrid(SceneVertex** ppVertices)
{
    void* pVertices = NULL;
    if (!objects.sceneGridBuffer || FAILED(objects.sceneGridBuffer->Lock(0, 0, &pVertices, 0)))
    {
        return false;
    }
    *ppVertices = static_cast<SceneVertex*>(pVertices);
    return true;
}

void CNoiseRenderer::UnlockSceneGrid()
{
    objects.sceneGridBuffer->Unlock();
}
