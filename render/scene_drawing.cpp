// The scene's lights, and the fixed-function way of drawing the height field
// that the frame takes without a vertex program.
#include "render/scene_drawing.h"

#include <algorithm>
#include <float.h>
#include <math.h>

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

} // namespace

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
