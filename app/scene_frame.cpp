// The application's frame: the camera and fixed device state, set after
// every device creation or reset, and each frame's picture: the height field
// from straight above (or the tile preview), the overlay, and the light that
// follows the cursor.
#include "app/my_application.h"
#include "d3dx/d3d_math.h"
#include "picture/noise_tables.h"
#include "render/scene_drawing.h"
#include "render/vertex_programs.h"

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
    AdvanceExportPreview();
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

        if (exportPreview.IsOn())
        {
            exportPreview.Draw(device);
        }
        else if (tilePreview.Shown())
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
