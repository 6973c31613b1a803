// The noise-texture scene: the application object, its device objects and
// the controls that steer the noise.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <commdlg.h>
#include <shellapi.h>
#include <vector>

#include "d3dx/render_to_surface.h"
#include "font/texture_font.h"
#include "framework/d3d_application.h"
#include "render/large_copy.h"
#include "files/last_session.h"
#include "render/noise_pass.h"
#include "render/noise_renderer.h"
#include "picture/panel_fields.h"
#include "files/presets.h"
#include "render/scene_readout.h"
#include "picture/settings_history.h"
#include "ui/preset_commands.h"
#include "ui/settings_changes.h"
#include "ui/settings_panel.h"
#include "picture/settings_text.h"

class CMyD3DApplication : public CD3DApplication, public ISettingsPanelOwner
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

    // Camera and fixed device state (scene_drawing.cpp); the overlay and the
    // information block in it (scene_controls.cpp).
    void SetUpCamera();
    void SetFixedDeviceState();
    void DrawOverlay();
    void DrawReadout();

    // The scene's keys and Texture commands (scene_controls.cpp); bRepeat
    // for a key's auto-repeat, which joins the step its press began.
    void ApplySceneKey(WPARAM wKey, bool bRepeat = false);
    void ChooseTextureLook(int look);
    // Every message the scene itself handles; true when it is done with it
    // and the framework must not see it.
    bool HandleSceneMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // The last regeneration's picture onto the clipboard (texture_clipboard.cpp).
    void CopyTexture();

    // The settings as a whole and the information block (settings_commands.cpp).
    void PasteSettings(HWND hWnd);
    // A paste or an opened file that changes nothing: the line under the
    // overlay says why, after strPrefix, and the program beeps.
    void RefuseSettings(const char* strPrefix, const char* strFault);
    void ResetSettings();
    void ToggleInformation(HWND hWnd);
    // Undo and Redo among them.
    void HandleSettingsMessage(HWND hWnd, UINT uMsg, WPARAM wParam);
    ReadoutState MakeReadoutState() const;

    // Copies at 512, 1024 and 2048, one step per frame (large_copy.cpp).
    bool LargeCopyAvailable() const;
    void UpdateLargeCopyMenu();
    void StartLargeCopy(int size);
    // The job of a copy or an export of size texels a side with picture's
    // settings, its heights kept when bHeights, its octaves down to its own
    // texels when bTexelDetail, at the pace given; E_FAIL when its memory
    // or device objects cannot be had even for the smallest tile.
    HRESULT BeginCopyJob(int size, const SceneSettings& picture, bool bHeights, bool bTexelDetail,
                         CopyPace pace);
    // The job's targets, renderer and points for tiles of tileSize, and the
    // height pass's objects of that size unless heightFormat is
    // D3DFMT_UNKNOWN.
    HRESULT CreateCopyTileObjects(int tileSize, D3DFORMAT heightFormat);
    void ReleaseCopyTileObjects();
    // A pass of a tile read back at its last step: its colours (seamless:
    // blended with the tile's earlier passes) and, for an export, its
    // heights at full precision.
    bool ReadCopyTile(const LargeCopyStep& step);
    bool ReadTileHeights(const LargeCopyStep& step);

    // Exports (export_job.cpp): the job of an export begun, and the whole
    // export drawn and written at once for the command line, which answers
    // no messages meanwhile.
    HRESULT BeginExportJob(const ExportRequest& request, CopyPace pace);
    // File > Export...: the dialog, then the job, which runs one step a
    // frame as a larger copy does; File > Cancel export ends it.
    void ChooseExport(HWND hWnd);
    // The export the dialog gave: its files checked, then its job begun; a
    // file that cannot be written is refused before any tile is drawn.
    void StartChosenExport(HWND hWnd, const ExportRequest& request);
    void CancelExport();
    // What the end of an export's job does: its files written on a thread
    // of their own while the frames go on, then the status line's word on
    // them.
    void StartExportFiles();
    void FinishExport();
    // A copy or an export asked for while one runs: a word, no second job.
    void RefuseSecondJob();

    // Settings out of an exported picture (open_settings.cpp): File > Open
    // settings... and a file dropped on the window; dwKind is what made the
    // change, for Undo.
    void OpenSettings(HWND hWnd);
    void ApplySettingsFromPicture(const char* strPath, DWORD dwKind = 0);
    void ApplyDroppedPicture(HDROP hDrop);
    HRESULT RunExportNow(const ExportRequest& request, char* strWritten, size_t writtenSize, char* strError,
                         size_t errorSize);
    void AdvanceLargeCopy();
    bool RunLargeCopyStep();
    void FormatLargeCopyStatus();
    // Every tile in: the bitmap made and tried on the clipboard, again on
    // later frames while another program holds it.
    void FinishLargeCopy();
    void HandOverLargeCopy();
    void CancelLargeCopy(const char* strWhy);
    void CancelLargeCopyForDevice();
    void EndLargeCopy();
    // A copy that ends without reaching the clipboard says why on the
    // status line, for a few seconds.
    void EndLargeCopyWithNote(const char* strWhy);
    void ShowCopyNote(const char* strNote);
    // Every frame, stopped or not: the status line's note and a passing
    // message of the message line leave once their time is up.
    void ExpireNotes();

    // Seamless mode on or off: T and the Texture menu (scene_controls.cpp),
    // dwKind and bRepeat as ApplySceneKey's.
    void ToggleSeamless(DWORD dwKind, bool bRepeat);
    // "seamless" and the copy's progress, after the position on the status line.
    void DrawStatusAddition();

    // The tile preview on or off: P and the Texture menu; its picture
    // brought up to the last regeneration, drawn in place of the height
    // field, and its texture let go with the volatile objects
    // (tile_preview.cpp).
    void ToggleTilePreview(HWND hWnd);
    void UpdateTilePicture();
    void DrawTilePreview();
    void ReleaseTilePreview();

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
    char statusText[80];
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

    // A larger copy under way, and what the status line says of it and of
    // seamless mode (empty when there is nothing to say): its progress while
    // it runs, the note of its end for a few seconds after.
    LargeCopyJob largeCopy;
    CStatusNote statusNote;

    // The fill that W and S chose; a device creation or reset starts solid.
    bool wireframeFill;
    // The information block, its statistics and the message line.
    CSceneReadout sceneReadout;

    // The tile preview: shown or not (kept across resets and device
    // changes), the picture's texture (NULL until the first preview and
    // after a reset) and whether a regeneration has come since it was
    // filled.
    bool tilePreview;
    IDirect3DTexture9* tileTexture;
    bool tilePictureDue;
    CSettingsPanel settingsPanel;
    // The one path of every change of settings: Undo's steps and the last
    // session (off but in the program's own start, entry.cpp).
    CSettingsChanges settingsChanges;
    // Texture > Presets, which change the settings through settingsChanges.
    CPresetCommands presetCommands;
};

extern CMyD3DApplication theApplication;
