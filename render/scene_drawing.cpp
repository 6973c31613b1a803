// The scene's camera and fixed device state, set after every device creation
// or reset, and the frame: the height field from straight above, the
// overlay, and the light that follows the cursor.
#include "render/scene_drawing.h"

#include <algorithm>
#include <float.h>
#include <math.h>

#include "app/my_application.h"
#include "d3dx/d3d_math.h"
#include "picture/noise_tables.h"
#include "render/vertex_programs.h"

namespace
{

const D3DCOLORVALUE WHITE = {1.0f, 1.0f, 1.0f, 1.0f};
const D3DCOLORVALUE BLACK = {0.0f, 0.0f, 0.0f, 0.0f};
// Farther than any grid point lies from the grid's middle (a corner at
// (1, 1, 1) at the most).
const float GRID_REACH = 2.0f;

// Red, green and blue of the scene's lights; their alpha is never used.
void SetLightColours(D3DLIGHT9* pLight)
{
    pLight->Diffuse.r = pLight->Diffuse.g = pLight->Diffuse.b = 1.0f;
    pLight->Specular.r = pLight->Specular.g = pLight->Specular.b = 1.0f;
    pLight->Ambient.r = pLight->Ambient.g = pLight->Ambient.b = 0.5f;
}

// Without a vertex program the grid goes through the fixed-function
// pipeline: transformed by the same camera and lit by light 0 along the
// vertex normals, with the look's colour as the diffuse material. The
// material ambient is black while the light falls squarely enough on the
// grid, so the light's own ambient part cannot wash the colours out;
// where it falls too obliquely or no longer reaches the grid, the colours
// take the scene's ambient light too, so the picture never goes dark.
// Everything the picture depends on is set here on every frame, light 0
// as it stands included, so no state a reset or another path left behind
// can turn it black.
void UseFixedFunctionPipeline(IDirect3DDevice9* pDevice, const D3DMATRIX& viewMatrix,
                              const D3DMATRIX& projectionMatrix, const D3DLIGHT9& light)
{
    D3DMATRIX world;
    MatrixIdentity(&world);
    pDevice->SetVertexShader(NULL);
    pDevice->SetFVF(SCENE_VERTEX_FVF);
    pDevice->SetTransform(D3DTS_WORLD, &world);
    pDevice->SetTransform(D3DTS_VIEW, &viewMatrix);
    pDevice->SetTransform(D3DTS_PROJECTION, &projectionMatrix);

    D3DMATERIAL9 material;
    material.Diffuse = WHITE;
    material.Ambient = BLACK;
    material.Specular = BLACK;
    material.Emissive = BLACK;
    material.Power = 0.0f;
    pDevice->SetMaterial(&material);

    pDevice->SetLight(0, &light);
    pDevice->LightEnable(0, TRUE);
    pDevice->SetRenderState(D3DRS_AMBIENT, SCENE_AMBIENT);
    const bool bLightSuffices = LightIncidence(light) >= FIXED_FUNCTION_MIN_INCIDENCE;

    pDevice->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    pDevice->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    pDevice->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, bLightSuffices ? D3DMCS_MATERIAL : D3DMCS_COLOR1);
    pDevice->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
    pDevice->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
}

bool IsFinite(float value)
{
    return isfinite(value) != 0;
}

} // namespace

D3DLIGHT9 MakeRebuildLight()
{
    D3DLIGHT9 light;
    ZeroMemory(&light, sizeof(light));
    light.Type = D3DLIGHT_DIRECTIONAL;
    SetLightColours(&light);
    const D3DVECTOR direction = {0.0f, 0.0f, -1.0f};
    Vec3Normalize(&light.Direction, &direction);
    light.Range = sqrtf(FLT_MAX);
    light.Falloff = 1.0f;
    light.Attenuation0 = 1.0f;
    light.Attenuation1 = 1.0f;
    light.Attenuation2 = 1.0f;
    return light;
}

D3DLIGHT9 MakeCursorLight(POINT ptCursor)
{
    D3DLIGHT9 light;
    ZeroMemory(&light, sizeof(light));
    light.Type = D3DLIGHT_POINT;
    SetLightColours(&light);
    // In floating point: no cursor position, however far out on another
    // monitor, can overflow the difference.
    light.Position.x = static_cast<float>(ptCursor.x) - static_cast<float>(CURSOR_LIGHT_ORIGIN_X);
    light.Position.y = static_cast<float>(ptCursor.y) - static_cast<float>(CURSOR_LIGHT_ORIGIN_Y);
    light.Position.z = CURSOR_LIGHT_HEIGHT;
    light.Range = CURSOR_LIGHT_RANGE;
    light.Falloff = 0.0f;
    light.Attenuation0 = 1.0f;
    light.Attenuation1 = 0.0f;
    light.Attenuation2 = 0.0f;
    return light;
}

float LightIncidence(const D3DLIGHT9& light)
{
    if (light.Type == D3DLIGHT_DIRECTIONAL)
    {
        const D3DVECTOR& direction = light.Direction;
        const float length = Vec3Length(&direction);
        if (!IsFinite(length) || length <= 0.0f)
        {
            return 0.0f;
        }
        return std::max(0.0f, -direction.z / length);
    }
    const D3DVECTOR& position = light.Position;
    const float distance = Vec3Length(&position);
    // The light must reach the grid's far corners too, or parts of it stay
    // unlit while its middle is lit.
    if (!IsFinite(distance) || !IsFinite(light.Range) || distance <= 0.0f ||
        distance + GRID_REACH > light.Range)
    {
        return 0.0f;
    }
    return std::max(0.0f, position.z / distance);
}

void CMyD3DApplication::SetUpCamera()
{
    // A back buffer without height cannot be shown; keep the matrix finite.
    const float width = static_cast<float>(backBufferDesc.Width);
    const float height = static_cast<float>(backBufferDesc.Height);
    const float aspect = height > 0.0f ? width / height : 1.0f;

    MatrixPerspectiveFovLH(&projectionMatrix, CAMERA_FIELD_OF_VIEW, aspect, CAMERA_NEAR_PLANE,
                           CAMERA_FAR_PLANE);
    device->SetTransform(D3DTS_PROJECTION, &projectionMatrix);

    const D3DVECTOR eye = {0.0f, 1.0f, 0.0f};
    const D3DVECTOR target = {0.0f, 0.0f, 0.0f};
    const D3DVECTOR up = {0.0f, 0.0f, 1.0f};
    MatrixLookAtLH(&viewMatrix, &eye, &target, &up);
    device->SetTransform(D3DTS_VIEW, &viewMatrix);

    D3DMATRIX viewProjection;
    MatrixMultiply(&viewProjection, &viewMatrix, &projectionMatrix);
    SetTransposedMatrixConstants(device, VIEW_PROJECTION_REGISTER, &viewProjection);
}

void CMyD3DApplication::SetFixedDeviceState()
{
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, SCENE_STAGE1_COLOROP);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, SCENE_STAGE1_ALPHAOP);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_LERP);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_AMBIENT, SCENE_AMBIENT);
    light0 = MakeRebuildLight();
    device->SetLight(0, &light0);
    device->LightEnable(0, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

HRESULT CMyD3DApplication::DrawScene()
{
    if (!device)
    {
        return S_OK;
    }
    // A step of a larger copy under way, outside the frame's scene: the
    // noise pass has a scene of its own.
    AdvancePictureJobs();
    if (tilePreview.Shown())
    {
        tilePreview.UpdatePicture(device, gridColours.data(), gridColours.size(), gridColoursValid, gridSize);
    }

    if (SUCCEEDED(device->BeginScene()))
    {
        // Clearing a depth buffer the device does not have would fail the
        // whole Clear and leave the last frame's colours in place.
        DWORD dwClearFlags = D3DCLEAR_TARGET;
        if (presentParams.EnableAutoDepthStencil)
        {
            dwClearFlags |= D3DCLEAR_ZBUFFER;
        }
        device->Clear(0, NULL, dwClearFlags, SCENE_CLEAR_COLOUR, 1.0f, 0);

        if (tilePreview.Shown())
        {
            tilePreview.Draw(device, backBufferDesc.Width, backBufferDesc.Height, gridSize, wireframeFill);
        }
        else
        {
            device->SetRenderState(D3DRS_LIGHTING, TRUE);
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, blendScene ? TRUE : FALSE);

            const NoiseDeviceObjects& objects = renderer.Objects();
            if (useVertexProgram)
            {
                device->SetVertexShader(objects.colourShader);
                device->SetStreamSource(0, objects.sceneGridBuffer, 0, sizeof(SceneVertex));
                device->SetVertexDeclaration(objects.sceneDeclaration);
            }
            else
            {
                device->SetStreamSource(0, objects.sceneGridBuffer, 0, sizeof(SceneVertex));
                UseFixedFunctionPipeline(device, viewMatrix, projectionMatrix, light0);
            }

            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
            device->SetTexture(0, objects.noiseTexture);

            // Strip h pairs grid rows h and h + 1; the buffer's last strip would
            // reach below the grid and is left out.
            const UINT stripVertices = 2 * static_cast<UINT>(gridSize);
            for (INT h = 0; h + 1 < gridSize; ++h)
            {
                device->DrawPrimitive(D3DPT_TRIANGLESTRIP, stripVertices * static_cast<UINT>(h),
                                      stripVertices - 2);
            }
        }

        DrawOverlay();
        device->EndScene();
    }

    POINT ptCursor = {CURSOR_LIGHT_ORIGIN_X, CURSOR_LIGHT_ORIGIN_Y};
    GetCursorPos(&ptCursor);
    light0 = MakeCursorLight(ptCursor);
    device->SetLight(0, &light0);
    return S_OK;
}
