// The scene object: its starting values, the device check, the one-time
// preparation and what each resource hook makes and releases.
#include "app/my_application.h"

#include <stdio.h>

#include "export/settings_clipboard.h"
#include "framework/release_object.h"
#include "picture/noise_tables.h"
#include "render/scene_grid.h"
#include "render/vertex_programs.h"
#include "resources/resource.h"
#include "ui/job_commands.h"
#include "ui/look_commands.h"

namespace
{

const int GRID_SIZE = 128;
const DWORD OVERLAY_POINT_SIZE = 12;

// What follows every change of the settings on the screen: the menu's marks
// of the look, seamless mode and the history, the picture made again and the
// panel. Unlike a choice in the menu, a look from pasted or opened settings
// keeps the scale they give or the one the scene has.
void ShowSettingsChange(CMyD3DApplication& app, const SceneSettings& before)
{
    const SceneSettings& settings = app.settings;
    const CSettingsHistory& history = app.settingsChanges.History();
    HMENU hMenu = GetMenu(app.mainWindow);
    MarkLookInMenu(hMenu, before.textureLook, settings.textureLook);
    CheckMenuItem(hMenu, IDM_SEAMLESS, MF_BYCOMMAND | (settings.seamless ? MF_CHECKED : MF_UNCHECKED));
    EnableMenuItem(hMenu, IDM_UNDO, MF_BYCOMMAND | (history.CanUndo() ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(hMenu, IDM_REDO, MF_BYCOMMAND | (history.CanRedo() ? MF_ENABLED : MF_GRAYED));
    app.regenerateTexture = true;
    app.UpdateSettingsPanel();
}

SettingsChangeCalls SettingsChangeCallsOf(CMyD3DApplication* pApp)
{
    SettingsChangeCalls calls;
    calls.changed = [pApp](const SceneSettings& before) { ShowSettingsChange(*pApp, before); };
    calls.window = [pApp]() { return pApp->mainWindow; };
    calls.say = [pApp](const char* strMessage) { pApp->sceneReadout.SetMessage(strMessage); };
    return calls;
}

PresetCommandCalls PresetCommandCallsOf(CMyD3DApplication* pApp)
{
    PresetCommandCalls calls;
    calls.suspendRendering = [pApp](BOOL bSuspend) { pApp->SuspendRendering(bSuspend); };
    calls.say = [pApp](const char* strMessage) { pApp->sceneReadout.SetMessage(strMessage); };
    calls.refuse = [pApp](const char* strPrefix, const char* strFault) {
        pApp->settingsCommands.Refuse(strPrefix, strFault);
    };
    return calls;
}

SettingsCommandCalls SettingsCommandCallsOf(CMyD3DApplication* pApp)
{
    SettingsCommandCalls calls;
    calls.suspendRendering = [pApp](BOOL bSuspend) { pApp->SuspendRendering(bSuspend); };
    calls.say = [pApp](const char* strMessage) { pApp->sceneReadout.SetMessage(strMessage); };
    calls.beep = [](UINT uType) { settingsPasteSeams.messageBeep(uType); };
    calls.informationShown = [pApp]() { return pApp->sceneReadout.shown; };
    calls.showInformation = [pApp](bool bShown) { pApp->sceneReadout.shown = bShown; };
    calls.resetView = [pApp]() {
        // Solid fill and the vertex program as their keys set them.
        pApp->ApplySceneKey('S');
        if (!pApp->useVertexProgram)
        {
            pApp->ApplySceneKey('V');
        }
        pApp->blendScene = false;
        pApp->reliefMode = true;
        pApp->settingsChanges.ChangeView(pApp->ShownView());
    };
    return calls;
}

PictureJobParts JobPartsOf(CMyD3DApplication* pApp)
{
    const PictureJobParts parts = {&pApp->tiledJob, &pApp->statusNote, &pApp->sceneReadout, pApp};
    return parts;
}

} // namespace

CMyD3DApplication::CMyD3DApplication()
    : CD3DApplication(), overlayFont(NULL), useVertexProgram(1), programNumber(0), renderer(GRID_SIZE),
      blendScene(false), regenerateTexture(true), gridSize(0), targetPitchTexels(0), reliefMode(true),
      gridColoursValid(false), tiledJob(&renderer, GRID_SIZE), wireframeFill(false),
      exportPreview(&renderer, GRID_SIZE), settingsChanges(&settings, SettingsChangeCallsOf(this)),
      presetCommands(&settingsChanges, PresetCommandCallsOf(this)),
      settingsCommands(&settingsChanges, SettingsCommandCallsOf(this)), textureCopies(JobPartsOf(this)),
      pictureExport(JobPartsOf(this))
{
    windowTitle = "Tessaly: Texture Generator ";
    wantDepthBuffer = 1;
    startWidth = 800;
    startHeight = 600;

    gridSize = GRID_SIZE;
    overlayFont = new CTextureFont("Arial", OVERLAY_POINT_SIZE, FONT_STYLE_BOLD);

    settings = StartSceneSettings();

    char strStatus[OVERLAY_STATUS_SIZE];
    snprintf(strStatus, sizeof(strStatus), "%s %d", "using vertex shader ", programNumber);
    overlay.SetStatusText(strStatus);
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
    // The preparation starts the noise at its place of the start values,
    // whatever the offset was before.
    for (SettingsField field : {FIELD_X, FIELD_Y, FIELD_Z})
    {
        SETTINGS_FIELDS[field].of(settings) = SETTINGS_FIELDS[field].start;
    }
    if (noiseGridVertices == NULL)
    {
        noiseGridVertices =
            new NoiseGridVertex[static_cast<size_t>(gridSize) * static_cast<size_t>(gridSize)];
    }
    FillNoiseGridVertices(noiseGridVertices, gridSize);
    presetCommands.Load(mainWindow);
    // Before the device and its first regeneration, which then draws the
    // last session's picture. A word only where there is one; the presets'
    // word of this start, when they had one, stays in front of it: each is
    // news of a file of the user's.
    char strSession[LAST_SESSION_MESSAGE_SIZE];
    settingsChanges.RestoreSession(strSession, sizeof(strSession));
    reliefMode = settingsChanges.View() != SESSION_VIEW_FLAT;
    if (settingsChanges.View() == SESSION_VIEW_PREVIEW && !exportPreview.IsOn())
    {
        ToggleExportPreview(mainWindow);
    }
    if (strSession[0] != '\0')
    {
        char strBoth[READOUT_MESSAGE_SIZE];
        const char* strPresets = sceneReadout.Message();
        snprintf(strBoth, sizeof(strBoth), "%s%s%s", strPresets, strPresets[0] != '\0' ? ". " : "",
                 strSession);
        sceneReadout.SetMessage(strBoth);
    }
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
    EnableJobCommands(GetMenu(mainWindow), JobsAvailable());
    return hr;
}

HRESULT CMyD3DApplication::FreeVolatileResources()
{
    // A copy or an export under way needs the device objects; it ends here
    // and leaves the clipboard as it was.
    if (pictureExport.Running())
    {
        pictureExport.CancelForDevice();
    }
    else
    {
        textureCopies.CancelForDevice();
    }
    if (overlayFont)
    {
        overlayFont->FreeVolatileResources();
    }
    // The preview's tiles drawn so far stay; one half drawn begins again.
    exportPreview.Suspend();
    renderer.FreeVolatileResources();
    tilePreview.Release();
    return S_OK;
}

HRESULT CMyD3DApplication::FreeDeviceResources()
{
    if (overlayFont)
    {
        overlayFont->FreeDeviceResources();
    }
    exportPreview.Release();
    renderer.FreeDeviceResources();
    return S_OK;
}

HRESULT CMyD3DApplication::FinishApp()
{
    // A copy still waiting for the clipboard goes with the program; an
    // export whose files are being written ends with them complete.
    EndPictureJobs();
    settingsChanges.EndSession();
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
    tilePreview.PictureChanged();
    regenerateTexture = false;
    return S_OK;
}
