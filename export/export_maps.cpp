#include "export/export_maps.h"

#include <math.h>

#include "render/tiled_job.h"

namespace
{

const float HEIGHT_LEVELS = 65535.0f;
// The picture spans the screen relief's 2 units whatever its size.
const float PICTURE_SPAN = 2.0f;

float HeightOf(WORD sample)
{
    return static_cast<float>(sample) / HEIGHT_LEVELS * 2.0f - 1.0f;
}

BYTE NormalByte(float component)
{
    const float level = floorf((component + 1.0f) * 0.5f * 255.0f + 0.5f);
    return static_cast<BYTE>(level < 0.0f ? 0.0f : (level > 255.0f ? 255.0f : level));
}

// The height's change per texel along one line of the map at index i, over
// the neighbours that exist (both, one across the wrap, or the one inside).
float Difference(const WORD* pLine, size_t stride, int size, int i, bool wrap)
{
    int before = i - 1;
    int after = i + 1;
    if (wrap)
    {
        before = (before + size) % size;
        after = after % size;
    }
    else
    {
        before = before < 0 ? 0 : before;
        after = after >= size ? size - 1 : after;
    }
    const int span = wrap ? 2 : after - before;
    if (span <= 0)
    {
        return 0.0f;
    }
    return (HeightOf(pLine[static_cast<size_t>(after) * stride]) -
            HeightOf(pLine[static_cast<size_t>(before) * stride])) /
           static_cast<float>(span);
}

// The job's picture is the colour map as it stands.
HRESULT MakeColourMap(const ExportPictures& pictures, const ExportRequest&, CImage*, const CImage** ppMap)
{
    *ppMap = pictures.colours;
    return S_OK;
}

// So are its height samples.
HRESULT MakeHeightMap(const ExportPictures& pictures, const ExportRequest&, CImage*, const CImage** ppMap)
{
    *ppMap = pictures.heights;
    return S_OK;
}

HRESULT MakeNormalMapOfJob(const ExportPictures& pictures, const ExportRequest& request, CImage* pMade,
                           const CImage** ppMap)
{
    const int size = pictures.heights->Width();
    const HRESULT hr = pMade->Allocate(IMAGE_RGB8, size, size);
    if (FAILED(hr))
    {
        return hr;
    }
    MakeNormalMap(pictures.heights->Row<WORD>(0), size, NormalMapOptionsOf(request), pMade->Row<BYTE>(0));
    *ppMap = pMade;
    return S_OK;
}

} // namespace

const ExportMap EXPORT_MAPS[EXPORT_MAP_COUNT] = {
    {"colour", EXPORT_MAP_COLOUR, "", false, IMAGE_BGRA8, MakeColourMap},
    {"height", EXPORT_MAP_HEIGHT, "_height", true, IMAGE_GREY16, MakeHeightMap},
    {"normal", EXPORT_MAP_NORMAL, "_normal", true, IMAGE_RGB8, MakeNormalMapOfJob},
};

bool ExportMapsNeedHeights(DWORD dwMaps)
{
    for (const ExportMap& map : EXPORT_MAPS)
    {
        if ((dwMaps & map.flag) && map.needsHeights)
        {
            return true;
        }
    }
    return false;
}

NormalMapOptions NormalMapOptionsOf(const ExportRequest& request)
{
    NormalMapOptions options;
    options.strength = request.normalStrength;
    options.yUp = request.normalGreen == NORMAL_MAP_GREEN_UP;
    // A seamless texture's normals are taken across its edges too.
    options.wrap = request.settings.seamless;
    return options;
}

void MakeNormalMap(const WORD* pHeights, int size, const NormalMapOptions& options, BYTE* pNormals)
{
    const MapRegion whole = {0, 0, size, size};
    MakeNormalMapRegion(pHeights, size, options, whole, pNormals, static_cast<size_t>(size) * 3);
}

void MakeNormalMapRegion(const WORD* pHeights, int size, const NormalMapOptions& options,
                         const MapRegion& region, BYTE* pNormals, size_t rowPitch)
{
    // Per texel to per unit of the picture: size texels span PICTURE_SPAN.
    const float perUnit = static_cast<float>(size) / PICTURE_SPAN * options.strength;
    for (int y = region.firstRow; y < region.firstRow + region.rowCount; y++)
    {
        const WORD* pRow = pHeights + static_cast<size_t>(y) * size;
        for (int x = region.firstColumn; x < region.firstColumn + region.columnCount; x++)
        {
            const float dx = Difference(pRow, 1, size, x, options.wrap) * perUnit;
            // Down the picture; y up turns it round.
            const float dDown =
                Difference(pHeights + x, static_cast<size_t>(size), size, y, options.wrap) * perUnit;
            const float dy = options.yUp ? -dDown : dDown;
            const float nx = -dx;
            const float ny = -dy;
            const float length = sqrtf(nx * nx + ny * ny + 1.0f);
            BYTE* pNormal = pNormals + static_cast<size_t>(y - region.firstRow) * rowPitch +
                            static_cast<size_t>(x - region.firstColumn) * 3;
            pNormal[0] = NormalByte(nx / length);
            pNormal[1] = NormalByte(ny / length);
            pNormal[2] = NormalByte(1.0f / length);
        }
    }
}
