// The scene object: its starting values, the device check, the one-time
// preparation and what each resource hook makes and releases.
#include "scene/my_application.h"

#include <stdio.h>

#include "scene/noise_tables.h"
#include "scene/scene_grid.h"
#include "scene/vertex_programs.h"

namespace
{

const int GRID_SIZE = 128;
const DWORD OVERLAY_POINT_SIZE = 12;

} // namespace

CMyD3DApplication::CMyD3DApplication()
    : CD3DApplication(), overlayFont(NULL), useVertexProgram(1), programNumber(0), renderer(GRID_SIZE),
      blendScene(false), regenerateTexture(true), gridSize(0), targetPitchTexels(0), reliefMode(true),
      gridColoursValid(false), wireframeFill(false), tilePreview(false), tileTexture(NULL),
      tilePictureDue(false)
{
    chosenPresetName[0] = '\0';
    ZeroMemory(&settingsPanel, sizeof(settingsPanel));
    windowTitle = "Tessaly: Texture Generator ";
    wantDepthBuffer = 1;
    startWidth = 800;
    startHeight = 600;

    gridSize = GRID_SIZE;
    overlayFont = new CTextureFont("Arial", OVERLAY_POINT_SIZE, FONT_STYLE_BOLD);

    settings = StartSceneSettings();

    snprintf(statusText, sizeof(statusText), "%s %d", "using vertex shader ", programNumber);
    ZeroMemory(&light0, sizeof(light0));
}

HRESULT CMyD3DApplication::ApproveDevice(const D3DCAPS9* pCaps, DWORD dwBehavior, D3DFORMAT displayFormat)
{
    (void)displayFormat;
    // The scene draws only with vertex programs; software vertex processing
    // runs them whatever the device reports.
    const DWORD dwDeviceProcessing = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING;
    if ((dwBehavior & dwDeviceProcessing) != 0 && pCaps->VertexShaderVersion < D3DVS_VERSION(1, 0))
    {
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CMyD3DApplication::PrepareApp()
{
    // An exported picture dropped on the window brings its settings.
    if (mainWindow)
    {
        DragAcceptFiles(mainWindow, TRUE);
    }
    GenerateNoiseTables();
    settings.noiseOffset[0] = settings.noiseOffset[1] = settings.noiseOffset[2] = 0.0f;
    if (noiseGridVertices == NULL)
    {
        noiseGridVertices =
            new NoiseGridVertex[static_cast<size_t>(gridSize) * static_cast<size_t>(gridSize)];
    }
    FillNoiseGridVertices(noiseGridVertices, gridSize);
    LoadPresets(mainWindow);
    // Before the device and its first regeneration, which then draws the
    // last session's picture.
    RestoreLastSession(mainWindow);
    return S_OK;
}

HRESULT CMyD3DApplication::BuildDeviceResources()
{
    if (overlayFont)
    {
        overlayFont->BuildDeviceResources(device);
    }
    renderer.BuildDeviceResources(device, direct3D);
    return S_OK;
}

HRESULT CMyD3DApplication::BuildVolatileResources()
{
    if (overlayFont)
    {
        overlayFont->BuildVolatileResources();
    }
    // A reset discards the noise image and the scene grid with the device
    // objects; the next AdvanceScene makes them again.
    regenerateTexture = true;
    // A new or reset device fills solid, whatever W chose before.
    wireframeFill = false;
    renderer.CreateVertexPrograms();
    UploadNoiseTables(device);
    SetUpCamera();
    SetFixedDeviceState();
    const HRESULT hr = renderer.CreateNoiseObjects();
    UpdateLargeCopyMenu();
    return hr;
}

HRESULT CMyD3DApplication::FreeVolatileResources()
{
    // A copy under way needs the device objects; it ends here and leaves the
    // clipboard as it was.
    CancelLargeCopyForDevice();
    if (overlayFont)
    {
        overlayFont->FreeVolatileResources();
    }
    renderer.FreeVolatileResources();
    ReleaseTilePreview();
    return S_OK;
}

HRESULT CMyD3DApplication::FreeDeviceResources()
{
    if (overlayFont)
    {
        overlayFont->FreeDeviceResources();
    }
    renderer.FreeDeviceResources();
    return S_OK;
}

HRESULT CMyD3DApplication::FinishApp()
{
    // A copy still waiting for the clipboard goes with the program; an
    // export whose files are being written ends with them complete.
    EndLargeCopy();
    EndLastSession();
    if (overlayFont)
    {
        delete overlayFont;
        overlayFont = NULL;
    }
    return S_OK;
}

HRESULT CMyD3DApplication::AdvanceScene()
{
    if (!regenerateTexture)
    {
        return S_FALSE;
    }
    // A regeneration that does not complete leaves no picture to copy.
    gridColoursValid = false;

    // Not begun, or the image not read: the regeneration stays due and is
    // tried again next frame.
    ScreenImage image = {};
    if (!renderer.DrawScreenImage(settings, &image))
    {
        return S_OK;
    }
    targetPitchTexels = image.pitchTexels;

    SceneVertex* pVertices = NULL;
    if (!renderer.LockSceneGrid(&pVertices))
    {
        renderer.ReleaseScreenImage();
        return E_FAIL;
    }
    // Allocated by the first regeneration only; later ones reuse it.
    gridColours.resize(static_cast<size_t>(gridSize) * static_cast<size_t>(gridSize));
    BuildSceneGrid(image.pTexels, targetPitchTexels, gridSize, reliefMode, settings, pVertices,
                   gridColours.data());
    sceneReadout.NoteRegeneration(image.pTexels, targetPitchTexels, gridSize, settings, reliefMode);
    renderer.ReleaseScreenImage();
    renderer.UnlockSceneGrid();

    renderer.CopyScreenImageToTexture();
    gridColoursValid = true;
    tilePictureDue = true;
    regenerateTexture = false;
    return S_OK;
}
