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
#include "export/export_request.h"
#include "picture/image.h"
#include "picture/scene_settings.h"
#include "picture/texture_looks.h"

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

// The size a Texture command copies at; 0 for every other command.
int LargeCopySizeOfCommand(DWORD dwCommand);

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

// A copy under way. Its device objects live only while it runs.
struct LargeCopyJob
{
    bool active = false;
    LargeCopyPlan plan = {};
    int stepsDone = 0;
    SceneSettings settings = {}; // as at its start: keys pressed meanwhile change the screen only
    CImage image;                // the copy's picture, filled tile by tile
    CImage heights;              // an export's height samples (GREY16); empty for a copy
    bool floatHeights = false;   // the heights from a floating-point pass, not the 8-bit sum
    CImage tileHeights;          // the float pass of a tile (FLOAT), the target's picture
    CImage tileHeightBlend;      // a seamless tile's float passes, blended as they come
    bool toFiles = false;        // an export: the end writes files, not the clipboard
    bool texelDetail = false;    // an export's octaves down to its own texels
    ExportRequest request = {};  // what an export writes, and where
    // An export's files being written off the frames once its last tile is
    // in, and what the writing said.
    HANDLE writer = NULL;
    HRESULT writeResult = S_OK;
    char writtenText[3 * FILE_PATH_SIZE] = "";
    char writeError[EXPORT_ERROR_SIZE + 256] = "";
    CopyPace pace = COPY_PACE_FRAMES;
    IRenderToSurface* tileRenderer = NULL; // of the tile's size
    IDirect3DSurface9* tileTarget = NULL;
    IDirect3DVertexBuffer9* tilePoints = NULL;
    std::vector<LookColumn> lookColumns; // one per column of the copy
    CImage seamlessSums;                 // the tile's passes (FLOAT4), blended as they come
    CImage tileTexels;                   // the blended tile (TEXEL)
    // Once every tile is in: the bitmap and its settings text, kept while
    // another program holds the clipboard and tried again on later frames.
    HGLOBAL bitmap = NULL;
    HGLOBAL settingsText = NULL;
    HGLOBAL png = NULL;
    DWORD handOverStart = 0; // clipboardCalls.tickCount() at the first try
    DWORD lastHandOverTry = 0;
    int handOverTries = 0;
    // The program's own Copy succeeded meanwhile: the clipboard stays its.
    bool overtakenByCopy = false;
};

// The noise pass's points for one tile of tileSize texels a side: the
// screen grid's positions for a target of that size (FillNoiseGridVertices),
// and the noise point of copy texel (column tileColumn * tileSize + k, row
// from the top tileRow * tileSize + j), which lies 128 / size of a screen
// texel from the next. Copy texel (k * size / 128, j * size / 128) thus has
// the noise point of screen texel (k, j), whatever the tile size.
void FillCopyTilePoints(int size, int tileSize, int tileRow, int tileColumn, struct NoiseGridVertex* pPoints);

// Writes the tile's look colours into the copy's image. pTexels is the
// tile's read-back image in the target's order (target row 0 is the tile's
// bottom row).
void WriteCopyTile(const DWORD* pTexels, int pitchTexels, LargeCopyJob& job, const LargeCopyStep& step);
