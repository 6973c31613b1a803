// The maps an export writes, as one table that every part of the export
// reads (the command line, the dialog, the writer), and the pixels of each
// made on the processor from the noise as the tiles read it back: the
// picture's colours, the height of every texel at 16 bits, and a
// tangent-space normal map derived from the heights.
#pragma once

#include <windows.h>

#include <stddef.h>

#include "export/export_request.h"
#include "picture/image.h"
#include "render/tiled_job.h"

// What a finished export's job drew, the same size a side: its colours
// (BGRA8) and, when a map is made from them, its heights (GREY16).
struct ExportPictures
{
    const CImage* colours;
    const CImage* heights;
};

// The map's picture from the finished job's pictures and its request: made
// in *pMade, or one of the pictures as it is; *ppMap points to it.
// E_OUTOFMEMORY when the memory for it cannot be had.
typedef HRESULT (*ExportMapMaker)(const ExportPictures& pictures, const ExportRequest& request, CImage* pMade,
                                  const CImage** ppMap);

struct ExportMap
{
    const char* name;   // in maps= and the files' line, and the too-long message
    DWORD flag;         // an EXPORT_MAP_ value
    const char* suffix; // before the ".png" of FILE
    bool needsHeights;  // the job keeps the tiles' heights for it
    ImagePixels pixels; // of the picture its maker gives
    ExportMapMaker make;
};

// Indexed by ExportMapSlot.
extern const ExportMap EXPORT_MAPS[EXPORT_MAP_COUNT];

// Whether any map of dwMaps (EXPORT_MAP_ bits) is made from the heights.
bool ExportMapsNeedHeights(DWORD dwMaps);

struct NormalMapOptions
{
    float strength; // slopes are multiplied by it before the normal is made
    bool yUp;       // green points up the picture (OpenGL's convention), else down (Direct3D's)
    bool wrap;      // a seamless texture: the differences at an edge reach across to the other side
};

// The normal of every texel of a size x size height map (rows top first) as
// 8-bit RGB, 3 bytes a texel in the same order: x to the right, y up or down
// the picture, z out of it, each (n + 1) / 2 * 255 rounded. The slope is the
// height's change per unit of the picture's width, which spans 2 units as
// the screen's relief does, so a picture keeps its relief at every size.
// Without wrap an edge texel takes the difference to its one neighbour.
void MakeNormalMap(const WORD* pHeights, int size, const NormalMapOptions& options, BYTE* pNormals);
// The same normals of a part of the map: columnCount texels of each of
// rowCount rows from (firstColumn, firstRow), rowPitch bytes a row of
// pNormals. Each takes only its four neighbours' heights, so a part is the
// whole map's texel for texel once the heights around it are in.
struct MapRegion
{
    int firstColumn, firstRow;
    int columnCount, rowCount;
};
void MakeNormalMapRegion(const WORD* pHeights, int size, const NormalMapOptions& options,
                         const MapRegion& region, BYTE* pNormals, size_t rowPitch);
// The normal map's options as the request asks for them.
NormalMapOptions NormalMapOptionsOf(const ExportRequest& request);
