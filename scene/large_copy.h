// The texture copied at 512, 1024 or 2048 texels a side: the same square of
// noise space as the screen's 128 x 128 image, sampled N / 128 times as
// densely. The device draws it tile by tile, one tile (and, when seamless,
// one of its four passes) per frame, so the window keeps answering; the
// picture grows in memory and reaches the clipboard, with the settings line
// of the copy's start, when the last tile is in.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <vector>

#include "scene/export_request.h"
#include "scene/scene_settings.h"
#include "scene/texture_image.h"
#include "scene/texture_looks.h"

// Texels a side of one tile: the screen image's size, so a tile asks of the
// device exactly what the screen's noise pass does.
const int COPY_TILE_SIZE = 128;

// The size a Texture command copies at; 0 for every other command.
int LargeCopySizeOfCommand(DWORD dwCommand);

struct LargeCopyPlan
{
    int size;         // texels a side of the copy
    int tilesPerSide; // size / COPY_TILE_SIZE
    int passes;       // noise passes per tile: 1, or 4 when seamless
};

LargeCopyPlan MakeLargeCopyPlan(int size, bool bSeamless);

// One step of the work: a pass of a tile. Tiles go row by row from the
// picture's top, each tile's passes one after another.
struct LargeCopyStep
{
    int tileRow; // from the picture's top
    int tileColumn;
    int pass;
};

int LargeCopyStepCount(const LargeCopyPlan& plan);
LargeCopyStep LargeCopyStepAt(const LargeCopyPlan& plan, int step);
// Whole percent of the steps done, rounded down: 100 only when all are.
int LargeCopyPercent(const LargeCopyPlan& plan, int stepsDone);

// Whether the device can draw and read back the copy's tiles: a 128 x 128
// render target and 128 x 128 points in one draw. Every size asks the same
// of the device, since only the number of tiles grows.
bool DeviceCanDrawCopyTiles(const D3DCAPS9& caps);

// A copy under way. Its device objects live only while it runs.
struct LargeCopyJob
{
    bool active = false;
    LargeCopyPlan plan = {};
    int stepsDone = 0;
    SceneSettings settings = {};        // as at its start: keys pressed meanwhile change the screen only
    CTextureImage image;                // the copy's picture, filled tile by tile
    std::vector<WORD> heights;          // an export's height samples, rows top first; empty for a copy
    bool floatHeights = false;          // the heights from a floating-point pass, not the 8-bit sum
    std::vector<float> tileHeights;     // the float pass of a tile, in the target's order
    std::vector<float> tileHeightBlend; // a seamless tile's float passes, blended as they come
    bool toFiles = false;               // an export: the end writes files, not the clipboard
    bool texelDetail = false;           // an export's octaves down to its own texels
    ExportRequest request = {};         // what an export writes, and where
    IDirect3DSurface9* tileTarget = NULL;
    IDirect3DVertexBuffer9* tilePoints = NULL;
    std::vector<LookColumn> lookColumns; // one per column of the copy
    std::vector<float> seamlessSums;     // the tile's passes, blended as they come
    std::vector<DWORD> tileTexels;       // the blended tile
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

// The noise pass's points for one tile: the position of the screen grid's
// point of the same place in the tile, and the noise point of copy texel
// (column tileColumn * 128 + k, row from the top tileRow * 128 + j), which
// lies 128 / size of a screen texel from the next. Copy texel (k * size / 128,
// j * size / 128) thus has the noise point of screen texel (k, j).
void FillCopyTilePoints(int size, int tileRow, int tileColumn, const struct NoiseGridVertex* pScreenPoints,
                        struct NoiseGridVertex* pPoints);

// Writes the tile's look colours into the copy's image. pTexels is the
// tile's read-back image in the target's order (target row 0 is the tile's
// bottom row).
void WriteCopyTile(const DWORD* pTexels, int pitchTexels, LargeCopyJob& job, const LargeCopyStep& step);
