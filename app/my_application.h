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
#include "picture/panel_fields.h"
#include "picture/settings_text.h"
#include "render/large_copy.h"
#include "render/noise_pass.h"
#include "render/overlay.h"
#include "render/scene_readout.h"
#include "ui/preset_commands.h"
#include "ui/settings_changes.h"
#include "ui/settings_commands.h"
#include "ui/settings_panel.h"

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

    // Vertex programs, declarations and grid buffers (vertex_programs.cpp).
    HRESULT CreateVertexPrograms();
    HRESULT ReleaseVertexPrograms();

    // The noise pass (noise_pass.cpp): its device objects, the octaves drawn
    // into noiseTarget, and the copy of the image into noiseTexture.
    HRESULT CreateNoiseObjects();
    void DrawNoiseOctaves();
    void CopyNoiseToTexture(const DWORD* pImage = NULL);
    // The screen's pass, and one pass of any points into any target of the
    // noise renderer's size, read back and left locked; false when it could
    // not be drawn or read.
    NoisePassInput ScreenNoisePass() const;
    bool RunNoisePass(IDirect3DSurface9* pTarget, const NoisePassInput& input, D3DLOCKED_RECT* pLocked);
    // Some of a pass's octaves, drawnCount of its drawn turns from firstDrawn
    // on (ALL_NOISE_TURNS: the rest), so that a pass can be spread over
    // frames: the target keeps what earlier calls drew, the first drawn turn
    // replaces it and the later ones blend into it.
    void DrawNoiseOctaves(const NoisePassInput& input, int firstDrawn = 0, int drawnCount = ALL_NOISE_TURNS);
    // The same between the scene of a renderer of the target's size; false
    // when the scene could not begin.
    bool DrawNoiseOctaves(IRenderToSurface* pRenderer, IDirect3DSurface9* pTarget,
                          const NoisePassInput& input, int firstDrawn, int drawnCount);
    HRESULT WriteImageToSurface(const DWORD* pImage, IDirect3DSurface9* pSurface);
    // Seamless mode's four passes of the screen's image, blended into
    // seamlessImage (seamless.h).
    bool RunSeamlessScreenPasses();

    // The height pass (noise_heights.cpp): one noise pass into a
    // floating-point target, read back as the octave sum s = blue - green
    // of every texel, unclamped, into pSums (input.targetSize rows of as
    // many, as the target holds them, row 0 at the top). Its device objects
    // are made at the first pass of each target size and freed with the
    // other volatile ones. False when the device cannot blend into a
    // floating-point target, or the pass could not be drawn or read.
    bool RunNoiseHeightPass(const NoisePassInput& input, float* pSums);
    // The same in parts, for a pass spread over frames: some of its octaves
    // (as DrawNoiseOctaves takes them, the target cleared before the first),
    // then the sums read back once the last is drawn.
    bool DrawNoiseHeightOctaves(const NoisePassInput& input, int firstDrawn, int drawnCount);
    bool ReadNoiseHeightSums(float* pSums);
    // The best of NOISE_HEIGHT_FORMATS for this device and display format.
    D3DFORMAT NoiseHeightFormatOfDevice() const;
    // The height pass's objects in that format and size texels a side, in
    // place of any it had.
    HRESULT CreateNoiseHeightObjects(D3DFORMAT format, UINT size);
    void ReleaseNoiseHeightObjects();

    // Camera and fixed device state (scene_drawing.cpp); the overlay and the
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

    // The last regeneration's picture onto the clipboard (texture_clipboard.cpp).
    void CopyTexture();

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

    // Seamless mode on or off: T and the Texture menu (scene_messages.cpp),
    // dwKind and bRepeat as ApplySceneKey's.
    void ToggleSeamless(DWORD dwKind, bool bRepeat);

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
    IRenderToSurface* noiseRenderer;
    IDirect3DSurface9* noiseTarget;
    INT programNumber;
    IDirect3DVertexBuffer9* sceneGridBuffer;
    IDirect3DVertexShader9* colourShader;
    IDirect3DVertexDeclaration9* sceneDeclaration;
    IDirect3DVertexBuffer9* noiseGridBuffer;
    IDirect3DVertexShader9* noiseShader;
    IDirect3DVertexDeclaration9* noiseDeclaration;
    IDirect3DTexture9* noiseTexture;
    // The height pass's renderer and target, and the system-memory surface
    // its sums are read from; NULL until the first height pass.
    IRenderToSurface* heightRenderer;
    IDirect3DSurface9* heightTarget;
    IDirect3DSurface9* heightReadback;
    UINT heightTargetSize; // texels a side of those objects; 0 without them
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

    // Seamless mode's blended screen image.
    std::vector<float> seamlessSums;
    std::vector<DWORD> seamlessImage;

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
    // Texture > Presets, and the settings as a whole (Paste, Reset, Undo,
    // Open settings, the information block), which change the settings
    // through settingsChanges.
    CPresetCommands presetCommands;
    CSettingsCommands settingsCommands;
    // The overlay's drawing and its status line.
    COverlay overlay;
};

extern CMyD3DApplication theApplication;
