// The noise pass: every regeneration draws the octaves of gradient noise into
// the noise target, reads the image back into the scene grid and copies it
// into the noise texture; a larger picture's tiles and the height pass draw
// the same octaves into targets of their own.
#include "render/noise_pass.h"

#include <string.h>

#include "picture/noise_tables.h"
#include "picture/seamless.h"
#include "render/noise_renderer.h"
#include "render/scene_drawing.h"
#include "render/vertex_programs.h"

NoisePassSeams noisePassSeams = {CreateRenderToSurface};

int PlanNoiseTurns(const bool* pOctaveEnabled, float lacunarity, int gridSize, bool bTexelDetail,
                   NoiseTurn* pTurns)
{
    // The last turn that can be drawn; with none, the first turn is still
    // made (it draws nothing and the target keeps its image).
    int lastDrawable = 0;
    for (int k = 0; k < OCTAVE_SWITCHES; k++)
    {
        if (pOctaveEnabled[k])
        {
            lastDrawable = k;
        }
    }
    if (bTexelDetail)
    {
        lastDrawable = MAX_NOISE_TURNS - 1;
    }

    const float gridLength = static_cast<float>(gridSize);
    float octaveLength = 1.0f;
    int turnCount = 0;
    for (;;)
    {
        pTurns[turnCount].octaveLength = octaveLength;
        pTurns[turnCount].drawn = turnCount < OCTAVE_SWITCHES ? pOctaveEnabled[turnCount] : true;
        ++turnCount;
        octaveLength = octaveLength * lacunarity;
        if (octaveLength > gridLength || turnCount > lastDrawable)
        {
            return turnCount;
        }
    }
}

int DrawnNoiseTurns(const SceneSettings& settings, int gridSize, bool bTexelDetail)
{
    NoiseTurn turns[MAX_NOISE_TURNS];
    const int turnCount =
        PlanNoiseTurns(settings.octaveEnabled, settings.lacunarity, gridSize, bTexelDetail, turns);
    int drawnCount = 0;
    for (int turn = 0; turn < turnCount; turn++)
    {
        drawnCount += turns[turn].drawn ? 1 : 0;
    }
    return drawnCount;
}

HRESULT CNoiseRenderer::CreateNoiseObjects()
{
    const UINT size = static_cast<UINT>(gridSize);
    // No depth-stencil surface: the octaves are summed by blending alone.
    HRESULT hr =
        noisePassSeams.createRenderToSurface(device, size, size, D3DFMT_A8R8G8B8, &objects.noiseRenderer);
    if (FAILED(hr))
    {
        objects.noiseRenderer = NULL;
        return hr;
    }
    // Lockable, so that the image can be read straight back.
    if (FAILED(device->CreateRenderTarget(size, size, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE,
                                          &objects.noiseTarget, NULL)))
    {
        objects.noiseTarget = NULL;
    }
    if (FAILED(device->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                     &objects.noiseTexture, NULL)))
    {
        objects.noiseTexture = NULL;
    }
    return S_OK;
}

NoisePassInput CNoiseRenderer::ScreenNoisePass(const SceneSettings& settings) const
{
    NoisePassInput input;
    input.points = objects.noiseGridBuffer;
    input.pointCount = static_cast<UINT>(gridSize) * static_cast<UINT>(gridSize);
    input.targetSize = gridSize;
    input.settings = settings;
    input.texelDetail = false;
    input.gridSize = gridSize;
    return input;
}

bool CNoiseRenderer::DrawNoiseOctaves(IRenderToSurface* pRenderer, IDirect3DSurface9* pTarget,
                                      const NoisePassInput& input, int firstDrawn, int drawnCount)
{
    if (!pRenderer || !pTarget || FAILED(pRenderer->BeginScene(pTarget, NULL)))
    {
        return false;
    }
    DrawNoiseOctaves(input, firstDrawn, drawnCount);
    pRenderer->EndScene();
    return true;
}

bool CNoiseRenderer::RunNoisePass(IDirect3DSurface9* pTarget, const NoisePassInput& input,
                                  D3DLOCKED_RECT* pLocked)
{
    if (!DrawNoiseOctaves(objects.noiseRenderer, pTarget, input, 0, ALL_NOISE_TURNS))
    {
        return false;
    }
    // The read-back waits for the device to finish the pass.
    *pLocked = D3DLOCKED_RECT();
    return SUCCEEDED(pTarget->LockRect(pLocked, NULL, D3DLOCK_READONLY));
}

void CNoiseRenderer::DrawNoiseOctaves(const NoisePassInput& input, int firstDrawn, int drawnCount)
{
    // No texture: stage 0 hands on the program's colour and alpha. Its
    // arguments name the diffuse colour outright, because what an empty
    // stage delivers for its texture argument differs between drivers.
    device->SetTexture(0, NULL);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    // Stage 1 ends the cascade, so stage 0's alpha of 1/L reaches the blend
    // as it is: the scene's addition there works on an empty stage, whose
    // alpha some drivers give as 1, which would saturate every octave.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetStreamSource(0, input.points, 0, sizeof(NoiseGridVertex));
    device->SetVertexShader(objects.noiseShader);
    device->SetVertexDeclaration(objects.noiseDeclaration);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // The first octave drawn replaces the previous image; the later ones add
    // to it, weighted by their alpha of 1/L, whether drawn in this call or
    // in an earlier one into the same target.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, firstDrawn > 0 ? TRUE : FALSE);

    NoiseTurn turns[MAX_NOISE_TURNS];
    const int turnCount = PlanNoiseTurns(input.settings.octaveEnabled, input.settings.lacunarity,
                                         input.gridSize, input.texelDetail, turns);
    const UINT pointCount = input.pointCount;
    int drawnBefore = 0;
    for (int turn = 0; turn < turnCount; turn++)
    {
        // A turn that draws nothing goes with the next one that does.
        const bool bInCall = drawnBefore >= firstDrawn && drawnBefore - firstDrawn < drawnCount;
        drawnBefore += turns[turn].drawn ? 1 : 0;
        if (!bInCall)
        {
            continue;
        }
        const float octaveLength = turns[turn].octaveLength;
        const float octave[4] = {NOISE_PERIOD_RECIPROCAL, NOISE_INDEX_SCALE, 1.0f / octaveLength,
                                 octaveLength * input.settings.noiseScale};
        float offset[4] = {0.0f, 0.0f, 0.0f, 0.25f};
        NoiseTurnOffset(input.settings.noiseOffset, turn, octaveLength, input.settings.noiseScale, offset);
        device->SetVertexShaderConstantF(OCTAVE_REGISTER, octave, 1);
        device->SetVertexShaderConstantF(OFFSET_REGISTER, offset, 1);
        if (turns[turn].drawn)
        {
            device->DrawPrimitive(D3DPT_POINTLIST, 0, pointCount);
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        }
    }

    // The scene takes its alpha from the noise texture again, and its
    // second stage back.
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, SCENE_STAGE1_COLOROP);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, SCENE_STAGE1_ALPHAOP);
}

void CNoiseRenderer::CopyScreenImageToTexture()
{
    if (!objects.noiseTarget || !objects.noiseTexture)
    {
        return;
    }
    // A seamless picture was blended in memory; a plain one is still in the
    // target.
    const DWORD* pImage = screenSeamless ? seamlessImage.data() : NULL;
    // A surface update takes only a system-memory source, so the image goes
    // through one on its way from the render target to the texture.
    const UINT size = static_cast<UINT>(gridSize);
    IDirect3DSurface9* pStaging = NULL;
    IDirect3DSurface9* pLevel = NULL;
    if (SUCCEEDED(device->CreateOffscreenPlainSurface(size, size, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                      &pStaging, NULL)) &&
        SUCCEEDED(pImage ? WriteImageToSurface(pImage, pStaging)
                         : device->GetRenderTargetData(objects.noiseTarget, pStaging)) &&
        SUCCEEDED(objects.noiseTexture->GetSurfaceLevel(0, &pLevel)))
    {
        device->UpdateSurface(pStaging, NULL, pLevel, NULL);
    }
    if (pLevel)
    {
        pLevel->Release();
        pLevel = NULL;
    }
    if (pStaging)
    {
        pStaging->Release();
        pStaging = NULL;
    }
}

HRESULT CNoiseRenderer::WriteImageToSurface(const DWORD* pImage, IDirect3DSurface9* pSurface)
{
    D3DLOCKED_RECT locked = {};
    HRESULT hr = pSurface->LockRect(&locked, NULL, 0);
    if (FAILED(hr))
    {
        return hr;
    }
    for (int r = 0; r < gridSize; r++)
    {
        memcpy(static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(r) * locked.Pitch,
               pImage + static_cast<size_t>(r) * gridSize, static_cast<size_t>(gridSize) * sizeof(DWORD));
    }
    return pSurface->UnlockRect();
}

bool CNoiseRenderer::RunSeamlessScreenPasses(const SceneSettings& settings)
{
    const size_t texelCount = static_cast<size_t>(gridSize) * static_cast<size_t>(gridSize);
    seamlessSums.assign(SEAMLESS_CHANNELS * texelCount, 0.0f);
    for (int pass = 0; pass < SEAMLESS_PASSES; pass++)
    {
        NoisePassInput input = ScreenNoisePass(settings);
        ShiftNoiseDomain(pass, input.settings.noiseOffset);
        D3DLOCKED_RECT lockedTarget = {};
        if (!RunNoisePass(objects.noiseTarget, input, &lockedTarget))
        {
            return false;
        }
        const SeamlessRegion region = {gridSize, 0, 0, gridSize};
        AddSeamlessPass(static_cast<const DWORD*>(lockedTarget.pBits), lockedTarget.Pitch / 4, region, pass,
                        seamlessSums.data());
        objects.noiseTarget->UnlockRect();
    }
    seamlessImage.resize(texelCount);
    ResolveSeamlessPasses(seamlessSums.data(), texelCount, seamlessImage.data());
    return true;
}
