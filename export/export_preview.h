// The export preview (X, File > Export preview): what Export would write
// with the Export dialog's choices, drawn flat and unlit by the export's own
// engine, the tiled job and the maps' makers, so that it equals the file
// texel for texel. Only the tiles the window shows are drawn, the nearest to
// its middle first, one step a frame; they are kept while the settings and
// the choices stay the same.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <stddef.h>
#include <vector>

#include "export/export_request.h"
#include "render/noise_renderer.h"
#include "render/tiled_job.h"

// Zoom as a power of two: 1/8 to 16 screen pixels a texel, 1 at first.
const int PREVIEW_ZOOM_MIN = -3;
const int PREVIEW_ZOOM_MAX = 4;
// Shift and an arrow key move the view by this many screen pixels.
const int PREVIEW_PAN_STEP = 64;

// Which part of the export the window shows: the texel at its top left
// pixel's corner and the zoom. At zoom 1 and more the origin lies on a
// pixel's edge, below 1 on a texel's, so point sampling never falls between
// two texels.
struct PreviewView
{
    int size;      // texels a side of the export
    int zoomLevel; // PREVIEW_ZOOM_MIN to PREVIEW_ZOOM_MAX
    double originX, originY;
    UINT width, height; // the window's back buffer
};

PreviewView MakePreviewView(int size, UINT width, UINT height);
// Screen pixels a texel.
double PreviewZoom(const PreviewView& view);
// Kept inside the picture, or centred on it where the window is wider.
void ClampPreviewView(PreviewView* pView);
// Moved by whole screen pixels (a drag's, the picture following the mouse).
void PanPreviewView(PreviewView* pView, int dx, int dy);
// Zoomed by steps about the window's middle.
void ZoomPreviewView(PreviewView* pView, int steps);
// The texels the window shows, clipped to the picture: [first, end).
struct PreviewTexels
{
    int firstColumn, firstRow;
    int endColumn, endRow;
};
PreviewTexels VisiblePreviewTexels(const PreviewView& view);

// A pre-transformed vertex of a tile's quad.
struct PreviewVertex
{
    float x, y, z, rhw;
    float u, v;
};
const DWORD PREVIEW_FVF = D3DFVF_XYZRHW | D3DFVF_TEX1;
// The quad of tileSize texels from (column, row) as the view places it.
void MakePreviewTileQuad(const PreviewView& view, int column, int row, int tileSize,
                         PreviewVertex* pVertices);

class CExportPreview
{
public:
    CExportPreview(CNoiseRenderer* pRenderer, int screenGridSize);
    ~CExportPreview();

    bool IsOn() const { return on; }
    // Off: the tiles' device objects go back, the tiles drawn stay.
    void SetOn(bool bOn);
    // The map shown, an ExportMapSlot: colour, height (its 16 bits' high
    // byte as grey) or normal.
    int MapSlot() const { return mapSlot; }
    void NextMap();

    // The export to show: the dialog's choices with the picture's settings.
    // A change of what the job draws starts it anew; of the normal map's
    // options, only the tiles' textures.
    void Choose(const ExportRequest& request);
    // The window's size, kept for the keys and the mouse.
    void SetWindowSize(UINT width, UINT height);
    // + and - zoom, Shift with an arrow pans; true when the key was one of
    // them.
    bool HandleKey(WPARAM wKey, bool bShift);
    // The window's keys, wheel and drags while the preview is on, hWnd
    // capturing the mouse for a drag; true when the message is the
    // preview's alone.
    bool HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    void Wheel(int delta);
    // A drag with the left button: the picture follows the mouse.
    void StartDrag(int x, int y);
    // Whether a drag was under way and moved the view.
    bool DragTo(int x, int y);
    void EndDrag() { dragging = false; }
    const PreviewView& View() const { return view; }

    // One step of a tile the window needs, when bMayDraw (the device free of
    // other jobs), and the textures of the tiles that are in.
    void Advance(IDirect3DDevice9* pDevice, const D3DCAPS9& caps, bool bMayDraw);
    // The tiles in, over the cleared back buffer.
    void Draw(IDirect3DDevice9* pDevice) const;
    // The job's device objects released, a tile half drawn begun again
    // later: before another job takes the device, and at a reset.
    void Suspend();
    // Every device object, the tiles drawn with them: at a device change.
    void Release();

    // "Preview 1024 colour at 0,0 zoom 1: 3 of 4 tiles".
    void FormatStatus(char* strText, size_t textSize) const;
    int TilesNeeded() const;
    int TilesIn() const;

private:
    struct PreviewTile
    {
        bool drawn;
        int shownMap; // the map the texture holds, -1 for none
        IDirect3DTexture9* texture;
    };
    bool NeedsTile(int column, int row, const PreviewTexels& texels) const;
    bool TileReady(int column, int row) const;
    int NextTileToDraw() const;
    void FillTexture(IDirect3DDevice9* pDevice, int column, int row);
    void ForgetTiles();

    CNoiseRenderer* renderer;
    CTiledJob job;
    bool on;
    int mapSlot;
    ExportRequest request;
    bool haveRequest;
    bool jobDue; // the request changed: the job begins anew
    PreviewView view;
    std::vector<PreviewTile> tiles; // row by row from the top
    int tileSize;
    int tilesPerSide;
    int drawingTile; // -1 when none is half drawn
    int drawingStep;
    bool dragging;
    int dragX, dragY; // where the mouse was last
};
