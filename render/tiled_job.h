// The texture drawn larger, N texels a side (the Copy commands' 512 to 2048,
// an export's 128 to 4096): the same square of noise space as the screen's
// 128 x 128 image, sampled N / 128 times as densely. The device draws it
// tile by tile, the tiles as large as it takes them, and a few octaves of a
// tile (and, when seamless, of one of its four passes) per frame, so the
// window keeps answering; the picture grows in memory and, when the last
// tile is in, reaches the clipboard with the settings line of the copy's
// start, or an export's files.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <vector>

#include "d3dx/render_to_surface.h"
#include "picture/image.h"
#include "picture/scene_settings.h"
#include "picture/texture_looks.h"
#include "render/noise_renderer.h"

// Texels a side of the smallest tile: the screen image's size, which any
// device that draws the screen's noise pass can draw.
const int SMALLEST_COPY_TILE = 128;
// The largest tile of a copy or export that runs frame by frame: one octave
// of 512 x 512 points costs a software rasterizer some 30 ms, and a bigger
// tile would only save a few milliseconds a draw. The command line, with no
// window to keep answering, could take tiles up to the device's caps, but
// on Mesa's llvmpipe tiles of 1024 and 2048 made a 2048 export half again
// as slow as tiles of 512 (30 s against 19 s) and took more memory: it draws
// the same tiles, each pass at once.
const int WINDOW_COPY_TILE_LIMIT = 512;
const int BATCH_COPY_TILE_LIMIT = 512;
// The noise points one frame of a copy draws, over all its octave draws:
// two octaves of a 512 tile, eight of a 256 tile, a whole pass of a 128 one.
const int COPY_FRAME_POINTS = 1 << 19;

// How a copy's work is divided: a few octaves a frame, so that the window
// answers throughout, or every octave of a pass at once.
enum CopyPace
{
    COPY_PACE_FRAMES,
    COPY_PACE_AT_ONCE,
};

// The largest power of two from SMALLEST_COPY_TILE up to limit and size
// that the device can take as a tile: a render target of that size and its
// points in one draw. 0 when the device cannot draw even the smallest.
int ChooseCopyTileSize(const D3DCAPS9& caps, int size, int limit);

// The octaves each step draws into each of its targets (the 8-bit one, and
// the float one for an export's heights): at the frames' pace as many as
// COPY_FRAME_POINTS allows and at least one, at once all of them.
int CopyTurnsPerStep(int tileSize, int targetCount, CopyPace pace);

struct LargeCopyPlan
{
    int size;         // texels a side of the copy
    int tileSize;     // texels a side of a tile
    int tilesPerSide; // size / tileSize
    int passes;       // noise passes per tile: 1, or 4 when seamless
    int drawnTurns;   // octaves a pass draws
    int turnsPerStep; // octaves a step draws of them
    int stepsPerPass; // steps that draw a pass, one at least even when it draws nothing
};

LargeCopyPlan MakeLargeCopyPlan(int size, int tileSize, bool bSeamless, int drawnTurns, int turnsPerStep);

// One step of the work: some octaves of a pass of a tile. Tiles go row by
// row from the picture's top, each tile's passes one after another, each
// pass's octaves in order; the last step of a pass reads it back.
struct LargeCopyStep
{
    int tileRow; // from the picture's top
    int tileColumn;
    int pass;
    int firstTurn; // the first of the pass's drawn turns that the step draws
    int turnCount; // how many it draws
    bool readBack; // the pass's last step
};

int LargeCopyStepCount(const LargeCopyPlan& plan);
LargeCopyStep LargeCopyStepAt(const LargeCopyPlan& plan, int step);
// Whole percent of the steps done, rounded down: 100 only when all are.
int LargeCopyPercent(const LargeCopyPlan& plan, int stepsDone);

// Whether the device can draw and read back the copy's smallest tiles: a
// 128 x 128 render target and 128 x 128 points in one draw. Every size can
// be drawn in such tiles, since only their number grows.
bool DeviceCanDrawCopyTiles(const D3DCAPS9& caps);

// The noise sum s of a texel as the relief shows it, (b - g) / 255 from the
// blue (negative) and green (positive) parts (UnpackNoiseTexel), clamped to -1..1 and written
// as round((s + 1) / 2 * 65535): 0 is the lowest point, 65535 the highest.
WORD HeightSample(float s);
WORD HeightSampleOfTexel(DWORD texel);

// What a job draws: size texels a side of these settings, their heights
// kept when bHeights, their octaves down to the job's own texels when
// bTexelDetail, at the pace given; the heights are the look's shaped value
// (LookHeightSample) when bLookHeights, else the bare noise sum
// (HeightSample).
struct TiledJobOrder
{
    int size;
    SceneSettings settings;
    bool bHeights;
    bool bTexelDetail;
    CopyPace pace;
    bool bLookHeights;
};

// The job of a copy or an export under way: its plan, its steps drawn
// through the noise renderer it is given, its tile targets and the picture
// (and heights) read back from them. Its device objects live only while it
// draws.
class CTiledJob
{
public:
    // screenGridSize: the screen grid's side, whose octaves a job stops at
    // unless it draws to its own texels.
    CTiledJob(CNoiseRenderer* pRenderer, int screenGridSize);

    // The job begun on the device; E_FAIL when its memory or device objects
    // cannot be had even for the smallest tile, and then nothing is held.
    HRESULT Begin(IDirect3DDevice9* pDevice, const D3DCAPS9& caps, const TiledJobOrder& order);
    // The next step; false when the device could not draw or read it.
    bool RunStep();
    // For a view that draws the tiles it shows first: step (an index of
    // LargeCopyStepAt's order) drawn without moving on the job's own count.
    // A tile's steps go in their order, its first one first; another job's
    // drawing must not come between them. False as RunStep.
    bool RunStepAt(int step);
    // The tile objects again, of the plan's tile size, after
    // ReleaseTileObjects, the picture drawn so far kept; E_FAIL when they
    // cannot be had.
    HRESULT ResumeDrawing(IDirect3DDevice9* pDevice);
    bool HoldsTileObjects() const { return tileTarget != NULL; }
    // Every step drawn: the tile's target and points go back to the device,
    // the picture stays.
    void FinishDrawing();
    // Every device object of the job, the height pass's of the tile's size
    // with them.
    void ReleaseTileObjects();
    // The job's memory and device objects freed; no job afterwards.
    void End();

    bool Active() const { return active; }
    bool Drawn() const { return stepsDone == LargeCopyStepCount(plan); }
    const LargeCopyPlan& Plan() const { return plan; }
    int StepsDone() const { return stepsDone; }
    int Percent() const { return LargeCopyPercent(plan, stepsDone); }
    // As at its start: keys pressed meanwhile change the screen only.
    const SceneSettings& Settings() const { return settings; }
    // The picture, filled tile by tile, and the heights (GREY16) when they
    // were asked for, else empty.
    const CImage& Image() const { return image; }
    const CImage& Heights() const { return heights; }
    // The heights from a floating-point pass, not the 8-bit sum.
    bool FloatHeights() const { return floatHeights; }
    IRenderToSurface* TileRenderer() const { return tileRenderer; }
    IDirect3DSurface9* TileTarget() const { return tileTarget; }
    IDirect3DVertexBuffer9* TilePoints() const { return tilePoints; }

private:
    // The targets, renderer and points for tiles of tileSize, and the
    // height pass's objects of that size unless heightFormat is
    // D3DFMT_UNKNOWN.
    HRESULT CreateTileObjects(IDirect3DDevice9* pDevice, int tileSize, D3DFORMAT heightFormat);
    HRESULT AllocateTileMemory(const TiledJobOrder& order, int tileSize);
    bool DrawStep(const LargeCopyStep& step, DWORD dwPointsLock);
    // A pass of a tile read back at its last step: its colours (seamless:
    // blended with the tile's earlier passes) and its heights at full
    // precision.
    bool ReadTile(const LargeCopyStep& step);
    bool ReadTileHeights(const LargeCopyStep& step);
    // The tile's look colours into the picture; pTexels in the target's
    // order (target row 0 is the tile's bottom row).
    void WriteTile(const DWORD* pTexels, int pitchTexels, const LargeCopyStep& step);

    CNoiseRenderer* renderer;
    int screenGridSize;
    bool active;
    LargeCopyPlan plan;
    int stepsDone;
    SceneSettings settings;
    CImage image;
    CImage heights;
    bool floatHeights;
    CImage tileHeights;     // the float pass of a tile (FLOAT), the target's picture
    CImage tileHeightBlend; // a seamless tile's float passes, blended as they come
    bool lookHeights;
    // For the look's heights from the float pass: each texel's blue + green
    // (FLOAT), blended alike when seamless, and the tile's 8-bit texels
    // (TEXEL, the tile's order), whose levels the looks' bitwise terms take.
    CImage tileTotals;
    CImage tileTotalBlend;
    CImage tileLevels;
    bool texelDetail;
    IRenderToSurface* tileRenderer; // of the tile's size
    IDirect3DSurface9* tileTarget;
    IDirect3DVertexBuffer9* tilePoints;
    std::vector<LookColumn> lookColumns; // one per column of the picture
    CImage seamlessSums;                 // the tile's passes (FLOAT4), blended as they come
    CImage tileTexels;                   // the blended tile (TEXEL)
};

// The noise pass's points for one tile of tileSize texels a side: the
// screen grid's positions for a target of that size (FillNoiseGridVertices),
// and the noise point of copy texel (column tileColumn * tileSize + k, row
// from the top tileRow * tileSize + j), which lies 128 / size of a screen
// texel from the next. Copy texel (k * size / 128, j * size / 128) thus has
// the noise point of screen texel (k, j), whatever the tile size.
void FillCopyTilePoints(int size, int tileSize, int tileRow, int tileColumn, struct NoiseGridVertex* pPoints);
