// The noise renderer: the device objects the noise is drawn with and the
// passes drawn with them, the screen's picture, a larger picture's tiles and
// the height pass alike. Its objects live in the default pool, so they come
// and go with the volatile resources; the device itself is only borrowed
// between the device hooks.
#pragma once

#include <d3d9.h>

#include <vector>

#include "d3dx/render_to_surface.h"
#include "picture/scene_settings.h"
#include "render/noise_pass.h"
#include "render/vertex_programs.h"

// The height pass's renderer and target, and the system-memory surface its
// sums are read from; all NULL and size 0 until the first height pass.
struct NoiseHeightObjects
{
    IRenderToSurface* renderer;
    IDirect3DSurface9* target;
    IDirect3DSurface9* readback;
    UINT size; // texels a side of those objects
};

// Every device object of the renderer, released together in this order.
struct NoiseDeviceObjects
{
    IDirect3DVertexShader9* noiseShader;
    IDirect3DVertexShader9* colourShader;
    IRenderToSurface* noiseRenderer;
    IDirect3DVertexDeclaration9* sceneDeclaration;
    IDirect3DVertexBuffer9* sceneGridBuffer;
    IDirect3DVertexDeclaration9* noiseDeclaration;
    IDirect3DVertexBuffer9* noiseGridBuffer;
    IDirect3DSurface9* noiseTarget;
    IDirect3DTexture9* noiseTexture;
    NoiseHeightObjects heights;
};

void ReleaseHeightPassObjects(NoiseHeightObjects* pHeights);
void ReleaseNoiseDeviceObjects(NoiseDeviceObjects* pObjects);

// The screen's picture of a regeneration as the renderer holds it for
// reading: texel (column, row) at pTexels[row * pitchTexels + column].
struct ScreenImage
{
    const DWORD* pTexels;
    int pitchTexels;
};

class CNoiseRenderer
{
public:
    // The screen's grid and noise target are gridSize texels a side.
    explicit CNoiseRenderer(int gridSize);

    // The device the objects are made on, from its creation to its end.
    void BuildDeviceResources(IDirect3DDevice9* pDevice, IDirect3D9* pDirect3D);
    void FreeDeviceResources();
    // After every device creation or reset: the vertex programs, their
    // declarations and the grid buffers first, the noise target, its
    // renderer and texture once the scene's fixed state is set.
    HRESULT CreateVertexPrograms();
    HRESULT CreateNoiseObjects();
    HRESULT FreeVolatileResources();

    // What the frame draws the height field with, and what the tests look at.
    const NoiseDeviceObjects& Objects() const { return objects; }
    // Whether a pass can be drawn into a target of any size.
    bool CanDrawPasses() const;

    // The screen's pass of these settings: its grid's points into a target
    // of its size.
    NoisePassInput ScreenNoisePass(const SceneSettings& settings) const;
    // The screen's picture drawn (seamless: its four passes blended) and
    // held for reading until ReleaseScreenImage; false when it could not be
    // drawn or read, and then nothing is held.
    bool DrawScreenImage(const SceneSettings& settings, ScreenImage* pImage);
    void ReleaseScreenImage();
    // The scene grid's vertices, for a regeneration to write while it holds
    // the picture.
    bool LockSceneGrid(SceneVertex** ppVertices);
    void UnlockSceneGrid();
    // The last picture drawn, into the texture the frame draws with.
    void CopyScreenImageToTexture();

    // One pass of any points into any target of the screen's size, read back
    // and left locked; false when it could not be drawn or read.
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
    // pTotals, unless NULL, gets each texel's blue + green.
    bool ReadNoiseHeightSums(float* pSums, float* pTotals = NULL);
    // The best of NOISE_HEIGHT_FORMATS for this device and display format.
    D3DFORMAT NoiseHeightFormatOfDevice() const;
    // The height pass's objects in that format and size texels a side, in
    // place of any it had.
    HRESULT CreateNoiseHeightObjects(D3DFORMAT format, UINT size);
    void ReleaseNoiseHeightObjects();

private:
    HRESULT WriteImageToSurface(const DWORD* pImage, IDirect3DSurface9* pSurface);
    // Seamless mode's four passes of the screen's picture, blended into
    // seamlessImage (seamless.h).
    bool RunSeamlessScreenPasses(const SceneSettings& settings);

    IDirect3DDevice9* device;
    IDirect3D9* direct3D;
    int gridSize;
    NoiseDeviceObjects objects;
    // The picture DrawScreenImage holds: seamlessImage when it was seamless,
    // the locked noise target otherwise.
    bool screenSeamless;
    bool screenLocked;
    std::vector<float> seamlessSums;
    std::vector<DWORD> seamlessImage;
};
