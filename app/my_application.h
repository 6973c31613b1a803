// The noise-texture scene: the one application object, its view of the
// scene and the parts it composes, each of which owns its own state.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <vector>

#include "export/export_preview.h"
#include "export/picture_export.h"
#include "export/texture_copies.h"
#include "font/texture_font.h"
#include "framework/d3d_application.h"
#include "render/noise_renderer.h"
#include "render/overlay.h"
#include "render/scene_readout.h"
#include "render/tile_preview.h"
#include "render/tiled_job.h"
#include "ui/preset_commands.h"
#include "ui/settings_changes.h"
#include "ui/settings_commands.h"
#include "ui/settings_panel.h"

class CMyD3DApplication : public CD3DApplication, public ISettingsPanelOwner, public IPictureJobHost
{
public:
    CMyD3DApplication();

    HRESULT ApproveDevice(const D3DCAPS9* pCaps, DWORD dwBehavior, D3DFORMAT displayFormat) override;
    HRESULT PrepareApp() override;
    HRESULT BuildDeviceResources() override;
    HRESULT BuildVolatileResources() override;
    HRESULT AdvanceScene() override;
    HRESULT DrawScene() override;
    HRESULT FreeVolatileResources() override;
    HRESULT FreeDeviceResources() override;
    HRESULT FinishApp() override;
    LRESULT HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // Camera and fixed device state (scene_frame.cpp); the overlay and the
    // information block in it, given what they show (scene_overlay.cpp).
    void SetUpCamera();
    void SetFixedDeviceState();
    void DrawOverlay();
    ReadoutState MakeReadoutState() const;

    // The scene's keys and Texture commands (scene_messages.cpp); bRepeat
    // for a key's auto-repeat, which joins the step its press began.
    void ApplySceneKey(WPARAM wKey, bool bRepeat = false);
    void ChooseTextureLook(int look);
    // Every message the scene itself handles; true when it is done with it
    // and the framework must not see it.
    bool HandleSceneMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // The copies and the export as the window runs them (picture_jobs.cpp):
    // what they need of it (IPictureJobHost), File > Export...'s dialog and
    // their step of every frame, which expires the status line's note and a
    // passing message of the message line once their time is up.
    bool JobsAvailable() const override;
    IDirect3DDevice9* JobDevice() const override { return device; }
    const D3DCAPS9& JobCaps() const override { return deviceCaps; }
    HWND JobWindow() const override { return mainWindow; }
    void ExportCancellable(bool bCancellable) override;
    void ChooseExport(HWND hWnd);
    void AdvancePictureJobs();
    // Whichever job runs ended, as the program's end and a test end it.
    void EndPictureJobs();

    // Seamless mode on or off: T and the Texture menu (scene_messages.cpp),
    // dwKind and bRepeat as ApplySceneKey's.
    void ToggleSeamless(DWORD dwKind, bool bRepeat);

    // The tile preview on or off: P and the Texture menu (picture_jobs.cpp).
    void ToggleTilePreview(HWND hWnd);
    // The export preview on or off (X and the File menu), its map (Shift+X)
    // and its frame: the Export dialog's choices with the settings, a step
    // of its tiles while no copy or export holds the device (picture_jobs.cpp).
    void ToggleExportPreview(HWND hWnd);
    // The view as the last session keeps it: the preview, or else the relief
    // or the flat land under it.
    SessionView ShownView() const;
    void AdvanceExportPreview();

    // The settings panel (panel_owner.cpp): Texture > Settings... opens
    // it beside the window (or brings it forward); UpdateSettingsPanel
    // shows in it whatever the window's keys and commands changed, and
    // closes it in full screen.
    void ShowSettingsPanel(HWND hWnd);
    void UpdateSettingsPanel();
    PanelView MakePanelView() const;
    // What the panel reports (ISettingsPanelOwner).
    void ApplyPanelSettings(const SceneSettings& changed, DWORD dwKind, bool bRepeat) override;
    void ApplyPanelView(PanelViewSwitch viewSwitch, bool bOn) override;
    void RefusePanelText() override;
    void PanelWindowChanged(HWND hPanel, bool bOpen) override;

    // Fields, in declaration order.
    CTextureFont* overlayFont;
    D3DMATRIX projectionMatrix;
    D3DMATRIX viewMatrix;
    INT useVertexProgram;
    INT programNumber;
    // The noise's device objects and every pass drawn with them.
    CNoiseRenderer renderer;
    bool blendScene;
    bool regenerateTexture;
    INT gridSize;
    INT targetPitchTexels;
    bool reliefMode;
    // The look, the noise's scale, lacunarity, offset and octaves, and
    // seamless mode: what the picture is made of and the settings line says.
    SceneSettings settings;

    // The look's colour of every grid point as the last completed
    // regeneration built it, row r from r * gridSize on; what Copy hands out.
    // Not valid before the first regeneration and after one that failed.
    std::vector<D3DCOLOR> gridColours;
    bool gridColoursValid;

    // Light 0 as the device holds it: the rebuild's until the end of the
    // first frame after it, then the cursor's of the last frame. The
    // fixed-function view is lit by it and judges its brightness by it.
    D3DLIGHT9 light0;

    // The one tiled job of a copy or an export, the copies and the export
    // that take turns at it, and what the status line says of them and of
    // seamless mode (empty when there is nothing to say): a job's progress
    // while it runs, the note of its end for a few seconds after.
    CTiledJob tiledJob;
    CStatusNote statusNote;
    // The fill that W and S chose; a device creation or reset starts solid.
    bool wireframeFill;
    // The information block, its statistics and the message line.
    CSceneReadout sceneReadout;

    CTilePreview tilePreview;
    CExportPreview exportPreview;
    CSettingsPanel settingsPanel;
    // The one path of every change of settings: Undo's steps and the last
    // session (off but in the program's own start, entry.cpp).
    CSettingsChanges settingsChanges;
    // Texture > Presets, and the settings as a whole (Paste, Reset, Undo,
    // Open settings, the information block), which change the settings
    // through settingsChanges.
    CPresetCommands presetCommands;
    CSettingsCommands settingsCommands;
    CTextureCopies textureCopies;
    CExport pictureExport;
    // The overlay's drawing and its status line.
    COverlay overlay;
};

extern CMyD3DApplication theApplication;
