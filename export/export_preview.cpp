// The export preview: its view's arithmetic, its tiles drawn by the tiled
// job in the order the window needs them, and their textures made by the
// export maps' own makers.
#include "export/export_preview.h"

#include <windowsx.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "export/export_maps.h"
#include "framework/release_object.h"

namespace
{

// Indexed by mapSlot, so the order must match EXPORT_MAPS. A map added there without a name here
// leaves a null pointer for FormatStatus to print.
const char* const PREVIEW_MAP_NAMES[EXPORT_MAP_COUNT] = {"colour", "height", "normal"};

// At zoom 1 and more the origin lies on a pixel's edge, below it on a
// texel's.
double SnapOrigin(double fOrigin, int zoomLevel)
{
    if (zoomLevel <= 0)
    {
        return floor(fOrigin + 0.5);
    }
    // Zoom level 2 shows a texel as 4 pixels, so an origin of 3.3 becomes floor(13.2 + 0.5) / 4 =
    // 3.25, a whole number of pixels into the picture.
    const double fZoom = ldexp(1.0, zoomLevel);
    return floor(fOrigin * fZoom + 0.5) / fZoom;
}

double ClampedOrigin(double fOrigin, int size, UINT window, int zoomLevel)
{
    // The span is the window's length in texels: 800 pixels are 400 texels at level 1 and 1600 at
    // level -1.
    const double fSpan = static_cast<double>(window) / ldexp(1.0, zoomLevel);
    if (fSpan >= size)
    {
        // A picture smaller than the window is centred, which makes the origin negative: 512
        // texels in an 800 pixel window at level 0 start at -144. Whoever reads the origin as a
        // texel has to cut it off at 0 first.
        return SnapOrigin((size - fSpan) / 2.0, zoomLevel);
    }
    const double fClamped = fOrigin < 0.0 ? 0.0 : (fOrigin > size - fSpan ? size - fSpan : fOrigin);
    const double fSnapped = SnapOrigin(fClamped, zoomLevel);
    return fSnapped > size - fSpan ? SnapOrigin(size - fSpan - 0.5, zoomLevel) : fSnapped;
}

int WrappedOrClipped(int index, int count, bool bWrap)
{
    if (bWrap)
    {
        // Adding count first keeps the remainder from going negative: with 4 tiles, -1 becomes 3
        // and 4 becomes 0. This holds for an index down to -count; the callers step by one tile
        // only.
        return (index + count) % count;
    }
    return index < 0 || index >= count ? -1 : index;
}

} // namespace

PreviewView MakePreviewView(int size, UINT width, UINT height)
{
    PreviewView view;
    view.size = size;
    view.zoomLevel = 0;
    view.originX = 0.0;
    view.originY = 0.0;
    view.width = width;
    view.height = height;
    // Besides keeping the zoom in range, this centres the picture when the window is larger than
    // it.
    ClampPreviewView(&view);
    return view;
}

double PreviewZoom(const PreviewView& view)
{
    return ldexp(1.0, view.zoomLevel);
}

void ClampPreviewView(PreviewView* pView)
{
    // The zoom level comes first, because the span that limits both origins is worked out from it.
    pView->zoomLevel = pView->zoomLevel < PREVIEW_ZOOM_MIN
                           ? PREVIEW_ZOOM_MIN
                           : (pView->zoomLevel > PREVIEW_ZOOM_MAX ? PREVIEW_ZOOM_MAX : pView->zoomLevel);
    pView->originX = ClampedOrigin(pView->originX, pView->size, pView->width, pView->zoomLevel);
    pView->originY = ClampedOrigin(pView->originY, pView->size, pView->height, pView->zoomLevel);
}

void PanPreviewView(PreviewView* pView, int dx, int dy)
{
    const double fZoom = PreviewZoom(*pView);
    // dx and dy are window pixels and move the picture, so the origin goes the other way: 30
    // pixels to the right at zoom 2 take 15 texels off originX. Whole pixels are whole steps of
    // the origin's grid at every level, so snapping loses none of a slow drag.
    pView->originX -= dx / fZoom;
    pView->originY -= dy / fZoom;
    ClampPreviewView(pView);
}

void ZoomPreviewView(PreviewView* pView, int steps)
{
    // The texel at the window's centre stays there. With 800 pixels from origin 100 at zoom 1 the
    // centre is texel 500; at zoom 2 half the window is 200 texels, so the origin becomes 300.
    const double fHalfWidth = pView->width / 2.0;
    const double fHalfHeight = pView->height / 2.0;
    const double fZoom = PreviewZoom(*pView);
    const double fCentreX = pView->originX + fHalfWidth / fZoom;
    const double fCentreY = pView->originY + fHalfHeight / fZoom;
    pView->zoomLevel += steps;
    // The level is limited before the new zoom is read, so a step past either end leaves the view
    // where it was. The origins this call adjusts are replaced below from the centre saved above.
    ClampPreviewView(pView);
    const double fNewZoom = PreviewZoom(*pView);
    pView->originX = fCentreX - fHalfWidth / fNewZoom;
    pView->originY = fCentreY - fHalfHeight / fNewZoom;
    ClampPreviewView(pView);
}

// The result is half open and counts texels seen in part: origin 3.25 with 10 pixels at zoom 4
// ends at 5.75, which gives columns 3 up to but not including 6. The black border round a centred
// picture is left out.
PreviewTexels VisiblePreviewTexels(const PreviewView& view)
{
    const double fZoom = PreviewZoom(view);
    const double fFirstX = view.originX < 0.0 ? 0.0 : view.originX;
    const double fFirstY = view.originY < 0.0 ? 0.0 : view.originY;
    const double fEndX = ceil(view.originX + view.width / fZoom);
    const double fEndY = ceil(view.originY + view.height / fZoom);
    PreviewTexels texels;
    texels.firstColumn = static_cast<int>(floor(fFirstX));
    texels.firstRow = static_cast<int>(floor(fFirstY));
    texels.endColumn = fEndX > view.size ? view.size : static_cast<int>(fEndX);
    texels.endRow = fEndY > view.size ? view.size : static_cast<int>(fEndY);
    return texels;
}

void MakePreviewTileQuad(const PreviewView& view, int column, int row, int tileSize, PreviewVertex* pVertices)
{
    // Direct3D 9 samples at pixel centres. From zoom 1 up, half a pixel back
    // puts texel edges on pixel edges; below it, half a texel back puts the
    // centre of every shown texel on a pixel's centre.
    const double fZoom = PreviewZoom(view);
    const double fShift = view.zoomLevel >= 0 ? 0.5 : 0.5 * fZoom;
    // column and row are the tile's first texel in the picture, not its place in the grid of
    // tiles.
    const float fLeft = static_cast<float>((column - view.originX) * fZoom - fShift);
    const float fTop = static_cast<float>((row - view.originY) * fZoom - fShift);
    const float fSide = static_cast<float>(tileSize * fZoom);
    // Top left, top right, bottom left, bottom right: the order in which four vertices make a
    // triangle strip of two triangles covering the square.
    const PreviewVertex corners[4] = {
        {fLeft, fTop, 0.0f, 1.0f, 0.0f, 0.0f},
        {fLeft + fSide, fTop, 0.0f, 1.0f, 1.0f, 0.0f},
        {fLeft, fTop + fSide, 0.0f, 1.0f, 0.0f, 1.0f},
        {fLeft + fSide, fTop + fSide, 0.0f, 1.0f, 1.0f, 1.0f},
    };
    memcpy(pVertices, corners, sizeof(corners));
}

// view takes its size from request, so request has to be declared before view in the class:
// members are initialised in the order of their declaration, not of this list.
CExportPreview::CExportPreview(CNoiseRenderer* pRenderer, int screenGridSize)
    : renderer(pRenderer), job(pRenderer, screenGridSize), on(false), mapSlot(EXPORT_MAP_SLOT_COLOUR),
      request(DefaultExportRequest()), haveRequest(false), jobDue(true),
      view(MakePreviewView(request.size, 0, 0)), tileSize(0), tilesPerSide(0), drawingTile(-1),
      drawingStep(0), dragging(false), dragX(0), dragY(0)
{
}

CExportPreview::~CExportPreview()
{
    Release();
}

void CExportPreview::SetOn(bool bOn)
{
    on = bOn;
    if (!on)
    {
        // Only the drawing stops. The finished tiles and their textures stay, so switching the
        // preview on again shows them at once.
        Suspend();
    }
}

void CExportPreview::NextMap()
{
    // The tiles' shownMap no longer equals mapSlot, so Advance fills their textures again from the
    // pictures already drawn; nothing is drawn anew unless heights are lacking.
    mapSlot = (mapSlot + 1) % EXPORT_MAP_COUNT;
    // A job begun for the colours alone has no heights to show.
    if (EXPORT_MAPS[mapSlot].needsHeights && job.Active() && job.Heights().Empty())
    {
        jobDue = true;
    }
}

void CExportPreview::Choose(const ExportRequest& chosen)
{
    // These fields decide what the tiles contain, so a change to one of them asks for a new job.
    // The first request always does, whatever the defaults were.
    if (!haveRequest || chosen.size != request.size || chosen.detail != request.detail ||
        chosen.height != request.height || !SameSceneSettings(chosen.settings, request.settings))
    {
        jobDue = true;
    }
    // Strength and green direction enter only when normals are computed from the heights. The
    // drawn tiles stay good, and just the textures that show normals are marked stale; -1 equals
    // no map slot.
    if (haveRequest && (!SameFloatBits(chosen.normalStrength, request.normalStrength) ||
                        chosen.normalGreen != request.normalGreen))
    {
        for (PreviewTile& tile : tiles)
        {
            tile.shownMap = tile.shownMap == EXPORT_MAP_SLOT_NORMAL ? -1 : tile.shownMap;
        }
    }
    // The origin counts texels of the old size, so a new size starts with a fresh view in the same
    // window.
    if (chosen.size != view.size)
    {
        view = MakePreviewView(chosen.size, view.width, view.height);
    }
    request = chosen;
    haveRequest = true;
}

void CExportPreview::SetWindowSize(UINT width, UINT height)
{
    if (width != view.width || height != view.height)
    {
        view.width = width;
        view.height = height;
        ClampPreviewView(&view);
    }
}

bool CExportPreview::HandleKey(WPARAM wKey, bool bShift)
{
    struct PreviewKey
    {
        WPARAM key;
        bool shift; // needs Shift; keys without are taken either way
        int zoomSteps;
        int panX, panY; // in PREVIEW_PAN_STEPs, the picture's way
    };
    static const PreviewKey PREVIEW_KEYS[] = {
        {VK_OEM_PLUS, false, 1, 0, 0},  {VK_ADD, false, 1, 0, 0},  {VK_OEM_MINUS, false, -1, 0, 0},
        {VK_SUBTRACT, false, -1, 0, 0}, {VK_LEFT, true, 0, 1, 0},  {VK_RIGHT, true, 0, -1, 0},
        {VK_UP, true, 0, 0, 1},         {VK_DOWN, true, 0, 0, -1},
    };
    // The first matching row wins. An arrow without Shift matches none and returns false, which
    // leaves the key to the caller. Pan signs move the picture: Left is +1, bringing in what lies
    // to the left.
    for (const PreviewKey& key : PREVIEW_KEYS)
    {
        if (key.key == wKey && (!key.shift || bShift))
        {
            if (key.zoomSteps != 0)
            {
                ZoomPreviewView(&view, key.zoomSteps);
            }
            else
            {
                PanPreviewView(&view, key.panX * PREVIEW_PAN_STEP, key.panY * PREVIEW_PAN_STEP);
            }
            return true;
        }
    }
    return false;
}

void CExportPreview::Wheel(int delta)
{
    // One message is one zoom step however large its delta.
    ZoomPreviewView(&view, delta > 0 ? 1 : (delta < 0 ? -1 : 0));
}

void CExportPreview::StartDrag(int x, int y)
{
    dragging = true;
    dragX = x;
    dragY = y;
}

bool CExportPreview::DragTo(int x, int y)
{
    if (!dragging)
    {
        return false;
    }
    // Each move pans by the distance since the last one, and the anchor then follows the pointer.
    // After pulling against the picture's edge, moving back therefore takes effect at once.
    PanPreviewView(&view, x - dragX, y - dragY);
    dragX = x;
    dragY = y;
    return true;
}

bool CExportPreview::NeedsTile(int column, int row, const PreviewTexels& texels) const
{
    // A tile counts when its texels overlap the half-open visible range. With tiles of 256 and
    // columns 256 to 511 in view, tile 0 ends exactly where the range starts and is not visible.
    const auto visible = [&](int c, int r) {
        return c >= 0 && r >= 0 && c * tileSize < texels.endColumn &&
               (c + 1) * tileSize > texels.firstColumn && r * tileSize < texels.endRow &&
               (r + 1) * tileSize > texels.firstRow;
    };
    if (visible(column, row))
    {
        return true;
    }
    if (mapSlot != EXPORT_MAP_SLOT_NORMAL)
    {
        return false;
    }
    // A normal at a tile's edge takes its neighbour's heights.
    const bool bWrap = request.settings.seamless;
    // Four neighbours suffice, because a normal uses height differences along its row and its
    // column, never diagonally. In a seamless picture the neighbour of column 0 is the last
    // column.
    const int neighbours[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& step : neighbours)
    {
        const int c = WrappedOrClipped(column + step[0], tilesPerSide, bWrap);
        const int r = WrappedOrClipped(row + step[1], tilesPerSide, bWrap);
        if (c >= 0 && r >= 0 && visible(c, r))
        {
            return true;
        }
    }
    return false;
}

// The counterpart of NeedsTile: that one gets the neighbours drawn, this one holds the normals
// back until they are. Both must follow the same neighbour rule, or a tile would wait for one that
// is never asked for.
bool CExportPreview::TileReady(int column, int row) const
{
    if (!tiles[static_cast<size_t>(row) * tilesPerSide + column].drawn)
    {
        return false;
    }
    if (mapSlot != EXPORT_MAP_SLOT_NORMAL)
    {
        return true;
    }
    const bool bWrap = request.settings.seamless;
    const int neighbours[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& step : neighbours)
    {
        const int c = WrappedOrClipped(column + step[0], tilesPerSide, bWrap);
        const int r = WrappedOrClipped(row + step[1], tilesPerSide, bWrap);
        // Beyond the border of a picture that does not wrap there is nothing to wait for; the edge
        // texels use the one neighbour inside.
        if (c >= 0 && r >= 0 && !tiles[static_cast<size_t>(r) * tilesPerSide + c].drawn)
        {
            return false;
        }
    }
    return true;
}

int CExportPreview::NextTileToDraw() const
{
    const PreviewTexels texels = VisiblePreviewTexels(view);
    const double fZoom = PreviewZoom(view);
    const double fCentreX = view.originX + view.width / fZoom / 2.0;
    const double fCentreY = view.originY + view.height / fZoom / 2.0;
    int nearest = -1;
    double fNearest = 0.0;
    for (int r = 0; r < tilesPerSide; r++)
    {
        for (int c = 0; c < tilesPerSide; c++)
        {
            const int index = r * tilesPerSide + c;
            if (tiles[static_cast<size_t>(index)].drawn || !NeedsTile(c, r, texels))
            {
                continue;
            }
            const double fDx = (c + 0.5) * tileSize - fCentreX;
            const double fDy = (r + 0.5) * tileSize - fCentreY;
            const double fDistance = fDx * fDx + fDy * fDy;
            // Squared distances order the tiles as well as true ones. The strict comparison gives
            // a tie to the first in row order: with 4 x 4 tiles of 256 centred in view, the four
            // middle tiles are equally near and index 5 is taken.
            if (nearest < 0 || fDistance < fNearest)
            {
                nearest = index;
                fNearest = fDistance;
            }
        }
    }
    return nearest;
}

void CExportPreview::FillTexture(IDirect3DDevice9* pDevice, int column, int row)
{
    PreviewTile& tile = tiles[static_cast<size_t>(row) * tilesPerSide + column];
    const UINT side = static_cast<UINT>(tileSize);
    // The texture is kept and refilled when the map changes. Being in the managed pool, it
    // survives a device reset. If creating or locking it fails, shownMap stays as it was, and
    // Advance tries again on its next call.
    if (!tile.texture && FAILED(pDevice->CreateTexture(side, side, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED,
                                                       &tile.texture, NULL)))
    {
        tile.texture = NULL;
        return;
    }
    D3DLOCKED_RECT locked = {};
    if (FAILED(tile.texture->LockRect(0, &locked, NULL, 0)))
    {
        return;
    }
    const int firstColumn = column * tileSize;
    const NormalMapOptions options = NormalMapOptionsOf(request);
    std::vector<BYTE> normals(mapSlot == EXPORT_MAP_SLOT_NORMAL ? static_cast<size_t>(tileSize) * 3 : 0);
    for (int y = 0; y < tileSize; y++)
    {
        const int pictureRow = row * tileSize + y;
        // Rows are stepped by the pitch the lock returned, which may be more than the tile's width
        // in bytes.
        D3DCOLOR* pTexels = reinterpret_cast<D3DCOLOR*>(static_cast<BYTE*>(locked.pBits) +
                                                        static_cast<size_t>(y) * locked.Pitch);
        if (mapSlot == EXPORT_MAP_SLOT_COLOUR)
        {
            memcpy(pTexels, job.Image().Row<D3DCOLOR>(pictureRow) + firstColumn,
                   static_cast<size_t>(tileSize) * sizeof(D3DCOLOR));
        }
        else if (mapSlot == EXPORT_MAP_SLOT_HEIGHT)
        {
            // A screen shows 8 bits of grey: the sample's high byte.
            const WORD* pHeights = job.Heights().Row<WORD>(pictureRow) + firstColumn;
            for (int x = 0; x < tileSize; x++)
            {
                // The samples 0, 32768 and 65535 give the greys 0, 128 and 255.
                const DWORD dwGrey = pHeights[x] >> 8;
                pTexels[x] = D3DCOLOR_XRGB(dwGrey, dwGrey, dwGrey);
            }
        }
        else
        {
            // One row of the tile at a time, but out of the whole picture's heights: the
            // differences at the tile's edges reach into the neighbouring tiles, so no seam shows
            // between them. The heights' rows must lie end to end, as the maker steps by the
            // picture's size.
            const MapRegion region = {firstColumn, pictureRow, tileSize, 1};
            MakeNormalMapRegion(job.Heights().Row<WORD>(0), view.size, options, region, normals.data(),
                                normals.size());
            for (int x = 0; x < tileSize; x++)
            {
                const BYTE* pNormal = normals.data() + static_cast<size_t>(x) * 3;
                pTexels[x] = D3DCOLOR_XRGB(pNormal[0], pNormal[1], pNormal[2]);
            }
        }
    }
    tile.texture->UnlockRect(0);
    tile.shownMap = mapSlot;
}

void CExportPreview::Advance(IDirect3DDevice9* pDevice, const D3DCAPS9& caps, bool bMayDraw)
{
    if (!on || !pDevice)
    {
        return;
    }
    // Each call goes through three stages: begin a job if one is due, fill the textures that can
    // be filled, then run a single drawing step. One step a call keeps the frame short.
    if (jobDue || !job.Active())
    {
        if (!bMayDraw)
        {
            // Returning here also keeps the textures from being filled out of the old job's
            // pictures with the new request's size and options.
            return;
        }
        // The tiles follow the old job's grid. If the new job cannot begin, the list stays empty
        // and Draw shows nothing.
        ForgetTiles();
        job.End();
        jobDue = false;
        const TiledJobOrder order = {request.size,
                                     request.settings,
                                     EXPORT_MAPS[mapSlot].needsHeights,
                                     request.detail == EXPORT_DETAIL_TEXEL,
                                     COPY_PACE_FRAMES,
                                     request.height == EXPORT_HEIGHT_LOOK};
        if (FAILED(job.Begin(pDevice, caps, order)))
        {
            return;
        }
        tileSize = job.Plan().tileSize;
        tilesPerSide = job.Plan().tilesPerSide;
        const PreviewTile none = {false, -1, NULL};
        tiles.assign(static_cast<size_t>(tilesPerSide) * tilesPerSide, none);
    }

    const PreviewTexels texels = VisiblePreviewTexels(view);
    for (int r = 0; r < tilesPerSide; r++)
    {
        for (int c = 0; c < tilesPerSide; c++)
        {
            const PreviewTile& tile = tiles[static_cast<size_t>(r) * tilesPerSide + c];
            // Filling needs only finished pictures, so it goes on even when drawing is not
            // allowed. A tile completed by the step further down gets its texture on the next
            // call.
            if (tile.shownMap != mapSlot && TileReady(c, r) && NeedsTile(c, r, texels))
            {
                FillTexture(pDevice, c, r);
            }
        }
    }

    if (!bMayDraw)
    {
        return;
    }
    // A tile once begun is finished before another is chosen, even if the view has moved away from
    // it meanwhile.
    const int tile = drawingTile >= 0 ? drawingTile : NextTileToDraw();
    if (tile < 0)
    {
        // Nothing left to draw: the device objects go back until the view
        // needs another tile.
        Suspend();
        return;
    }
    if (!job.HoldsTileObjects() && FAILED(job.ResumeDrawing(pDevice)))
    {
        return;
    }
    const int stepsPerTile = job.Plan().passes * job.Plan().stepsPerPass;
    // The job numbers its steps tile after tile. With 2 passes of 4 steps a tile has 8, so tile 3
    // begins at step 24. On failure Suspend drops the partly drawn tile, which starts over from
    // its first step.
    if (!job.RunStepAt(tile * stepsPerTile + (drawingTile >= 0 ? drawingStep : 0)))
    {
        Suspend();
        return;
    }
    // The step just run counts: it is the first of a new tile, or one more of the tile in hand.
    drawingStep = drawingTile >= 0 ? drawingStep + 1 : 1;
    drawingTile = tile;
    if (drawingStep == stepsPerTile)
    {
        tiles[static_cast<size_t>(tile)].drawn = true;
        drawingTile = -1;
        drawingStep = 0;
    }
}

void CExportPreview::Draw(IDirect3DDevice9* pDevice) const
{
    if (!on || tiles.empty())
    {
        return;
    }
    // The export's texels as they are: point sampled, never blended, lit or
    // drawn as lines.
    pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // The render states, vertex format and colour operation set here stay set on return; only the
    // texture and the sampler states are put back at the end.
    pDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    pDevice->SetVertexShader(NULL);
    pDevice->SetFVF(PREVIEW_FVF);
    pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    pDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    pDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    pDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    const PreviewTexels texels = VisiblePreviewTexels(view);
    for (int r = 0; r < tilesPerSide; r++)
    {
        for (int c = 0; c < tilesPerSide; c++)
        {
            const PreviewTile& tile = tiles[static_cast<size_t>(r) * tilesPerSide + c];
            // A texture still holding another map is skipped, not shown, so maps never mix on
            // screen; its place stays empty until Advance has refilled it.
            if (!tile.texture || tile.shownMap != mapSlot || c * tileSize >= texels.endColumn ||
                (c + 1) * tileSize <= texels.firstColumn || r * tileSize >= texels.endRow ||
                (r + 1) * tileSize <= texels.firstRow)
            {
                continue;
            }
            PreviewVertex vertices[4];
            MakePreviewTileQuad(view, c * tileSize, r * tileSize, tileSize, vertices);
            pDevice->SetTexture(0, tile.texture);
            // Direct3D leaves stream 0 unset after this call, so drawing from a vertex buffer
            // afterwards needs its stream source set again.
            pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(PreviewVertex));
        }
    }
    // The height field's sampling as the frame's fixed state left it.
    pDevice->SetTexture(0, NULL);
    pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    pDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    pDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    pDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
}

void CExportPreview::Suspend()
{
    if (job.HoldsTileObjects())
    {
        job.ReleaseTileObjects();
    }
    // A partly drawn tile does not outlast the objects it was drawn with. It was never marked
    // drawn, so it is chosen again later and starts from step 0; finished tiles are untouched.
    drawingTile = -1;
    drawingStep = 0;
}

void CExportPreview::ForgetTiles()
{
    for (PreviewTile& tile : tiles)
    {
        ReleaseObject(tile.texture);
    }
    tiles.clear();
    // With no tiles per side the loops over the grid do nothing, so no index reaches into the
    // emptied list.
    tilesPerSide = 0;
    drawingTile = -1;
    drawingStep = 0;
}

void CExportPreview::Release()
{
    Suspend();
    ForgetTiles();
    job.End();
    // The pictures are gone, so the next Advance that may draw has to begin a new job.
    jobDue = true;
}

int CExportPreview::TilesNeeded() const
{
    const PreviewTexels texels = VisiblePreviewTexels(view);
    int count = 0;
    for (int r = 0; r < tilesPerSide; r++)
    {
        for (int c = 0; c < tilesPerSide; c++)
        {
            // For the normal map this includes neighbours just outside the window, so the count
            // can be higher than the number of tiles in view.
            count += NeedsTile(c, r, texels) ? 1 : 0;
        }
    }
    return count;
}

int CExportPreview::TilesIn() const
{
    const PreviewTexels texels = VisiblePreviewTexels(view);
    int count = 0;
    for (int r = 0; r < tilesPerSide; r++)
    {
        for (int c = 0; c < tilesPerSide; c++)
        {
            // The same test as in TilesNeeded with drawn added, so the two numbers meet exactly
            // when the view is complete.
            count +=
                NeedsTile(c, r, texels) && tiles[static_cast<size_t>(r) * tilesPerSide + c].drawn ? 1 : 0;
        }
    }
    return count;
}

void CExportPreview::FormatStatus(char* strText, size_t textSize) const
{
    char strZoom[16];
    if (view.zoomLevel >= 0)
    {
        // Level 3 reads "8", and level -2 reads "1/4" in the other branch.
        snprintf(strZoom, sizeof(strZoom), "%d", 1 << view.zoomLevel);
    }
    else
    {
        snprintf(strZoom, sizeof(strZoom), "1/%d", 1 << -view.zoomLevel);
    }
    const int x = static_cast<int>(floor(view.originX < 0.0 ? 0.0 : view.originX));
    const int y = static_cast<int>(floor(view.originY < 0.0 ? 0.0 : view.originY));
    // While a new job is due the drawn tiles belong to the previous request, so none of them is
    // counted as done.
    snprintf(strText, textSize, "Preview %d %s at %d,%d zoom %s: %d of %d tiles", view.size,
             PREVIEW_MAP_NAMES[mapSlot], x, y, strZoom, jobDue ? 0 : TilesIn(), TilesNeeded());
}

bool CExportPreview::HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (!on)
    {
        return false;
    }
    switch (uMsg)
    {
    case WM_KEYDOWN:
        // GetKeyState sets the high bit for a key that is down, which makes its result negative.
        return HandleKey(wParam, GetKeyState(VK_SHIFT) < 0);
    case WM_MOUSEWHEEL:
        Wheel(GET_WHEEL_DELTA_WPARAM(wParam));
        return true;
    case WM_LBUTTONDOWN:
        // With the capture the window goes on getting moves and the button's release when the
        // pointer leaves it. Coordinates can then be negative, which GET_X_LPARAM and GET_Y_LPARAM
        // keep.
        SetCapture(hWnd);
        StartDrag(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return true;
    case WM_MOUSEMOVE:
        DragTo(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // A move is never claimed, even during a drag, so the caller can still handle it.
        return false;
    case WM_LBUTTONUP:
        EndDrag();
        ReleaseCapture();
        return true;
    default:
        return false;
    }
}
