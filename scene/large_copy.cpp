// The larger copies' plan, their tiles and the job that runs them from the
// frame loop.
#include "scene/large_copy.h"

#include <stdio.h>
#include <string.h>

#include "framework/release_object.h"
#include "resources/resource.h"
#include "scene/export_maps.h"
#include "scene/my_application.h"
#include "scene/noise_pass.h"
#include "scene/seamless.h"
#include "scene/texture_clipboard.h"
#include "scene/vertex_programs.h"

namespace
{

const int COPY_SIZE_512 = 512;
const int COPY_SIZE_1024 = 1024;
const int COPY_SIZE_2048 = 2048;
const UINT TILE_POINTS = COPY_TILE_SIZE * COPY_TILE_SIZE;

const char* const CANCELLED_BY_DEVICE_TEXT = "Copy cancelled: the device was reset";
const char* const CANCELLED_BY_PASS_TEXT = "Copy cancelled: the device could not draw it";
const char* const EXPORT_CANCELLED_BY_DEVICE_TEXT = "Export cancelled: the device was reset";
const char* const EXPORT_CANCELLED_BY_PASS_TEXT = "Export cancelled: the device could not draw it";
// After "Copy 2048 x 2048" in the notes of a copy that did not reach the
// clipboard, kept short for the narrow status line.
const char* const OVERTAKEN_TEXT = " dropped for a later Copy";
const char* const CLIPBOARD_BUSY_TEXT = ": clipboard busy; try Export";

// A clipboard that another program holds when the picture is done is tried
// once every so often, on the frames, never waited for, until it gives up.
const DWORD HAND_OVER_RETRY_MS = 100;
const DWORD HAND_OVER_GIVE_UP_MS = 5000;
// How long a note of a copy's end stays on the status line.
const DWORD COPY_NOTE_MS = 5000;

} // namespace

// Returns 0 for a command that is not one of the larger copies.
int LargeCopySizeOfCommand(DWORD dwCommand)
{
    switch (dwCommand)
    {
    case IDM_COPY_TEXTURE_512:
        return COPY_SIZE_512;
    case IDM_COPY_TEXTURE_1024:
        return COPY_SIZE_1024;
    case IDM_COPY_TEXTURE_2048:
        return COPY_SIZE_2048;
    default:
        return 0;
    }
}

// The size must be a multiple of COPY_TILE_SIZE: the division drops a remainder, and those texels
// would get no tile.
LargeCopyPlan MakeLargeCopyPlan(int size, bool bSeamless)
{
    LargeCopyPlan plan;
    plan.size = size;
    plan.tilesPerSide = size / COPY_TILE_SIZE;
    plan.passes = bSeamless ? SEAMLESS_PASSES : 1;
    return plan;
}

int LargeCopyStepCount(const LargeCopyPlan& plan)
{
    return plan.tilesPerSide * plan.tilesPerSide * plan.passes;
}

// All passes of a tile come before the next tile, and tiles run along a row first. With 2 tiles
// per side and 3 passes, step 7 is pass 1 of tile 2, which is row 1, column 0.
LargeCopyStep LargeCopyStepAt(const LargeCopyPlan& plan, int step)
{
    LargeCopyStep at;
    const int tile = step / plan.passes;
    at.pass = step % plan.passes;
    at.tileRow = tile / plan.tilesPerSide;
    at.tileColumn = tile % plan.tilesPerSide;
    return at;
}

// Rounds down, so 7 of 12 steps give 58 and 100 appears only when every step is done. A plan
// without steps gives 0 instead of dividing by zero.
int LargeCopyPercent(const LargeCopyPlan& plan, int stepsDone)
{
    const int stepCount = LargeCopyStepCount(plan);
    return stepCount > 0 ? static_cast<int>(100LL * stepsDone / stepCount) : 0;
}

// A tile's points must fit one draw, and its target one surface. MaxVertexIndex is the highest
// index, not a count, hence the 1 taken off.
bool DeviceCanDrawCopyTiles(const D3DCAPS9& caps)
{
    return caps.MaxPrimitiveCount >= TILE_POINTS && caps.MaxVertexIndex >= TILE_POINTS - 1 &&
           caps.MaxTextureWidth >= static_cast<DWORD>(COPY_TILE_SIZE) &&
           caps.MaxTextureHeight >= static_cast<DWORD>(COPY_TILE_SIZE);
}

void FillCopyTilePoints(int size, int tileRow, int tileColumn, const NoiseGridVertex* pScreenPoints,
                        NoiseGridVertex* pPoints)
{
    // The screen grid's formulas, with the texel index scaled back to the
    // screen's: a power of two, so the same double results at shared points.
    const int n = COPY_TILE_SIZE;
    const double half = static_cast<double>(static_cast<float>(n) / 2.0f);
    const double third = static_cast<double>(n) / 3.0;
    // Width of one picture texel in screen texels. If size is four times n, step is 0.25 and the
    // first texel of tile column 2 gets x = n / 2.
    const double step = static_cast<double>(n) / size;
    for (int j = 0; j < n; j++)
    {
        const double y = (tileRow * n + j) * step;
        for (int k = 0; k < n; k++)
        {
            const double x = (tileColumn * n + k) * step;
            NoiseGridVertex& vertex = pPoints[j * n + k];
            // Every tile is drawn to the same place on the target, so the positions are the screen
            // grid's; what differs between tiles is the noise point.
            memcpy(vertex.position, pScreenPoints[j * n + k].position, sizeof(vertex.position));
            vertex.noisePoint[0] = static_cast<float>((x - third) / half);
            vertex.noisePoint[1] = static_cast<float>((y - third) / half);
            vertex.noisePoint[2] = 0.0f;
        }
    }
}

void WriteCopyTile(const DWORD* pTexels, int pitchTexels, LargeCopyJob& job, const LargeCopyStep& step)
{
    const TextureLook& look = DrawnTextureLook(job.settings.textureLook);
    for (int rr = 0; rr < COPY_TILE_SIZE; rr++)
    {
        const int rowFromTop = step.tileRow * COPY_TILE_SIZE + COPY_TILE_SIZE - 1 - rr;
        const size_t firstColumn = static_cast<size_t>(step.tileColumn) * COPY_TILE_SIZE;
        D3DCOLOR* pPixel = job.image.Row(rowFromTop) + firstColumn;
        const DWORD* pRow = pTexels + static_cast<size_t>(rr) * pitchTexels;
        if (!job.heights.empty() && !job.floatHeights)
        {
            WORD* pHeight =
                job.heights.data() + static_cast<size_t>(rowFromTop) * job.plan.size + firstColumn;
            for (int c = 0; c < COPY_TILE_SIZE; c++)
            {
                pHeight[c] = HeightSampleOfTexel(pRow[c]);
            }
        }
        for (int c = 0; c < COPY_TILE_SIZE; c++)
        {
            const int b = static_cast<int>(pRow[c] & 0xFF);
            const int g = static_cast<int>((pRow[c] >> 8) & 0xFF);
            D3DCOLOR colour = 0;
            int diffuse = 0;
            look.colour(b, g, job.lookColumns[static_cast<size_t>(step.tileColumn) * COPY_TILE_SIZE + c],
                        &colour, &diffuse);
            *pPixel++ = colour;
        }
    }
}

// noiseGridVertices is required because each tile takes its positions from it.
bool CMyD3DApplication::LargeCopyAvailable() const
{
    return device && noiseRenderer && noiseShader && noiseGridVertices && DeviceCanDrawCopyTiles(deviceCaps);
}

void CMyD3DApplication::UpdateLargeCopyMenu()
{
    const UINT uState = LargeCopyAvailable() ? MF_ENABLED : MF_GRAYED;
    HMENU hMenu = GetMenu(mainWindow);
    EnableMenuItem(hMenu, IDM_COPY_TEXTURE_512, MF_BYCOMMAND | uState);
    EnableMenuItem(hMenu, IDM_COPY_TEXTURE_1024, MF_BYCOMMAND | uState);
    EnableMenuItem(hMenu, IDM_COPY_TEXTURE_2048, MF_BYCOMMAND | uState);
    EnableMenuItem(hMenu, IDM_EXPORT, MF_BYCOMMAND | uState);
}

void CMyD3DApplication::StartLargeCopy(int size)
{
    // One copy or export at a time.
    if (largeCopy.active)
    {
        RefuseSecondJob();
        return;
    }
    if (!LargeCopyAvailable())
    {
        return;
    }
    copyStatusText[0] = '\0';
    if (FAILED(BeginCopyJob(size, settings, false)))
    {
        SignalCopyFailed();
        return;
    }
    FormatLargeCopyStatus();
}

HRESULT CMyD3DApplication::BeginCopyJob(int size, const SceneSettings& picture, bool bHeights)
{
    LargeCopyJob& job = largeCopy;
    job.plan = MakeLargeCopyPlan(size, picture.seamless);
    job.stepsDone = 0;
    job.settings = picture;
    job.toFiles = false;
    job.texelDetail = false;

    const UINT tileSize = static_cast<UINT>(COPY_TILE_SIZE);
    if (FAILED(job.image.Allocate(size, size)) ||
        FAILED(device->CreateRenderTarget(tileSize, tileSize, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE,
                                          &job.tileTarget, NULL)) ||
        FAILED(device->CreateVertexBuffer(TILE_POINTS * sizeof(NoiseGridVertex), NOISE_GRID_USAGE,
                                          NOISE_GRID_FVF, D3DPOOL_DEFAULT, &job.tilePoints, NULL)))
    {
        EndLargeCopy();
        return E_FAIL;
    }
    if (bHeights)
    {
        job.heights.assign(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
    }
    job.lookColumns.resize(static_cast<size_t>(size));
    const TextureLook& look = DrawnTextureLook(picture.textureLook);
    for (int i = 0; i < size; i++)
    {
        job.lookColumns[i] = MakeLookColumn(look, i, size, picture.noiseScale, picture.seamless);
    }
    if (picture.seamless)
    {
        job.seamlessSums.assign(static_cast<size_t>(SEAMLESS_CHANNELS) * TILE_POINTS, 0.0f);
        job.tileTexels.resize(TILE_POINTS);
    }
    job.active = true;
    return S_OK;
}

void CMyD3DApplication::FormatLargeCopyStatus()
{
    // The overlay's font has no multiplication sign.
    snprintf(copyStatusText, sizeof(copyStatusText), "%s %d x %d: %d %%",
             largeCopy.toFiles ? "Exporting" : "Copying", largeCopy.plan.size, largeCopy.plan.size,
             LargeCopyPercent(largeCopy.plan, largeCopy.stepsDone));
}

bool CMyD3DApplication::RunLargeCopyStep()
{
    LargeCopyJob& job = largeCopy;
    const LargeCopyStep step = LargeCopyStepAt(job.plan, job.stepsDone);
    if (step.pass == 0)
    {
        // The last tile's pass was read back, so the device is done with its
        // points: writing over them spares the driver a new buffer for every
        // tile, which at 2048 made it take a block of 64 MB for the renamed
        // buffers.
        void* pPoints = NULL;
        if (FAILED(job.tilePoints->Lock(0, 0, &pPoints,
                                        job.stepsDone == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE)))
        {
            return false;
        }
        FillCopyTilePoints(job.plan.size, step.tileRow, step.tileColumn, noiseGridVertices,
                           static_cast<NoiseGridVertex*>(pPoints));
        job.tilePoints->Unlock();
    }

    NoisePassInput input;
    input.points = job.tilePoints;
    input.pointCount = TILE_POINTS;
    input.settings = job.settings;
    // An export to the texel stops as a grid of its own size would.
    input.texelDetail = job.texelDetail;
    input.gridSize = job.texelDetail ? job.plan.size : gridSize;
    if (job.settings.seamless)
    {
        ShiftNoiseDomain(step.pass, input.settings.noiseOffset);
    }
    D3DLOCKED_RECT locked = {};
    if (!RunNoisePass(job.tileTarget, input, &locked))
    {
        return false;
    }
    const DWORD* pTexels = static_cast<const DWORD*>(locked.pBits);
    const int pitchTexels = locked.Pitch / 4;
    if (!job.settings.seamless)
    {
        WriteCopyTile(pTexels, pitchTexels, job, step);
    }
    else
    {
        if (step.pass == 0)
        {
            job.seamlessSums.assign(job.seamlessSums.size(), 0.0f);
        }
        const SeamlessRegion region = {COPY_TILE_SIZE, step.tileColumn * COPY_TILE_SIZE,
                                       step.tileRow * COPY_TILE_SIZE, job.plan.size};
        AddSeamlessPass(pTexels, pitchTexels, region, step.pass, job.seamlessSums.data());
        if (step.pass == job.plan.passes - 1)
        {
            ResolveSeamlessPasses(job.seamlessSums.data(), TILE_POINTS, job.tileTexels.data());
            WriteCopyTile(job.tileTexels.data(), COPY_TILE_SIZE, job, step);
        }
    }
    job.tileTarget->UnlockRect();
    if (job.floatHeights && !RunTileHeightPass(input, step))
    {
        return false;
    }
    ++job.stepsDone;
    return true;
}

bool CMyD3DApplication::RunTileHeightPass(const NoisePassInput& input, const LargeCopyStep& step)
{
    LargeCopyJob& job = largeCopy;
    if (!RunNoiseHeightPass(input, job.tileHeights.data()))
    {
        return false;
    }
    const float* pSums = job.tileHeights.data();
    if (job.settings.seamless)
    {
        if (step.pass == 0)
        {
            job.tileHeightBlend.assign(job.tileHeightBlend.size(), 0.0f);
        }
        const SeamlessRegion region = {COPY_TILE_SIZE, step.tileColumn * COPY_TILE_SIZE,
                                       step.tileRow * COPY_TILE_SIZE, job.plan.size};
        AddSeamlessHeightPass(pSums, region, step.pass, job.tileHeightBlend.data());
        if (step.pass != job.plan.passes - 1)
        {
            return true;
        }
        pSums = job.tileHeightBlend.data();
    }
    for (int rr = 0; rr < COPY_TILE_SIZE; rr++)
    {
        const int rowFromTop = step.tileRow * COPY_TILE_SIZE + COPY_TILE_SIZE - 1 - rr;
        WORD* pHeight = job.heights.data() + static_cast<size_t>(rowFromTop) * job.plan.size +
                        static_cast<size_t>(step.tileColumn) * COPY_TILE_SIZE;
        const float* pRow = pSums + static_cast<size_t>(rr) * COPY_TILE_SIZE;
        for (int c = 0; c < COPY_TILE_SIZE; c++)
        {
            pHeight[c] = HeightSample(pRow[c]);
        }
    }
    return true;
}

void CMyD3DApplication::AdvanceLargeCopy()
{
    if (!largeCopy.active)
    {
        ExpireCopyNote();
        return;
    }
    if (largeCopy.bitmap != NULL)
    {
        HandOverLargeCopy();
        return;
    }
    if (!RunLargeCopyStep())
    {
        CancelLargeCopy(largeCopy.toFiles ? EXPORT_CANCELLED_BY_PASS_TEXT : CANCELLED_BY_PASS_TEXT);
        return;
    }
    // At 100 % while the finished picture waits for the clipboard.
    FormatLargeCopyStatus();
    if (largeCopy.stepsDone == LargeCopyStepCount(largeCopy.plan))
    {
        FinishLargeCopy();
    }
}

void CMyD3DApplication::FinishLargeCopy()
{
    LargeCopyJob& job = largeCopy;
    // Every tile is in, so the device is done with: a reset while the
    // clipboard is awaited leaves the picture alone.
    ReleaseObject(job.tileTarget);
    ReleaseObject(job.tilePoints);
    if (job.toFiles)
    {
        FinishExport();
        return;
    }
    if (job.overtakenByCopy)
    {
        EndLargeCopyWithNote(OVERTAKEN_TEXT);
        return;
    }
    // The picture as a bitmap, and beside it the settings it was drawn with,
    // which Paste settings brings back as Copy's line does.
    char strSettingsLine[SETTINGS_LINE_SIZE];
    FormatSettingsLine(job.settings, strSettingsLine, sizeof(strSettingsLine));
    if (FAILED(MakeClipboardCopy(job.image, strSettingsLine, &job.bitmap, &job.settingsText, &job.png)))
    {
        SignalCopyFailed();
        EndLargeCopy();
        copyStatusText[0] = '\0';
        return;
    }
    job.handOverStart = clipboardCalls.tickCount();
    job.handOverTries = 0;
    HandOverLargeCopy();
}

void CMyD3DApplication::HandOverLargeCopy()
{
    LargeCopyJob& job = largeCopy;
    if (job.overtakenByCopy)
    {
        EndLargeCopyWithNote(OVERTAKEN_TEXT);
        return;
    }
    // One try a frame at most and none in between: up to a minute's drawing
    // is at stake, and a wait of seconds in a frame would freeze the window.
    const DWORD dwNow = clipboardCalls.tickCount();
    if (job.handOverTries > 0 && dwNow - job.lastHandOverTry < HAND_OVER_RETRY_MS)
    {
        return;
    }
    ++job.handOverTries;
    job.lastHandOverTry = dwNow;
    if (!clipboardCalls.openClipboard(mainWindow))
    {
        if (dwNow - job.handOverStart >= HAND_OVER_GIVE_UP_MS)
        {
            SignalCopyFailed();
            EndLargeCopyWithNote(CLIPBOARD_BUSY_TEXT);
        }
        return;
    }
    const HRESULT hr = PutBitmapOnOpenClipboard(job.bitmap, job.settingsText, job.png);
    // Taken by the clipboard or freed: no longer the job's either way.
    job.bitmap = NULL;
    job.settingsText = NULL;
    job.png = NULL;
    if (FAILED(hr))
    {
        SignalCopyFailed();
    }
    EndLargeCopy();
    copyStatusText[0] = '\0';
}

void CMyD3DApplication::CancelLargeCopy(const char* strWhy)
{
    // A finished picture needs no device: it waits for the clipboard
    // whatever the device does.
    if (!largeCopy.active || largeCopy.bitmap != NULL)
    {
        return;
    }
    EndLargeCopy();
    ShowCopyNote(strWhy);
}

void CMyD3DApplication::CancelLargeCopyForDevice()
{
    CancelLargeCopy(largeCopy.toFiles ? EXPORT_CANCELLED_BY_DEVICE_TEXT : CANCELLED_BY_DEVICE_TEXT);
}

void CMyD3DApplication::EndLargeCopyWithNote(const char* strWhy)
{
    const int size = largeCopy.plan.size;
    EndLargeCopy();
    char strNote[sizeof(copyStatusText)];
    snprintf(strNote, sizeof(strNote), "Copy %d x %d%s", size, size, strWhy);
    ShowCopyNote(strNote);
}

void CMyD3DApplication::ShowCopyNote(const char* strNote)
{
    snprintf(copyStatusText, sizeof(copyStatusText), "%s", strNote);
    copyNoteShownAt = clipboardCalls.tickCount();
}

void CMyD3DApplication::ExpireCopyNote()
{
    // By the wall clock, which runs on while the scene is stopped.
    if (copyStatusText[0] != '\0' && clipboardCalls.tickCount() - copyNoteShownAt >= COPY_NOTE_MS)
    {
        copyStatusText[0] = '\0';
    }
}

void CMyD3DApplication::EndLargeCopy()
{
    LargeCopyJob& job = largeCopy;
    job.image.Free();
    ReleaseObject(job.tileTarget);
    ReleaseObject(job.tilePoints);
    // The memory of a large copy goes with it.
    std::vector<LookColumn>().swap(job.lookColumns);
    std::vector<float>().swap(job.seamlessSums);
    std::vector<DWORD>().swap(job.tileTexels);
    std::vector<WORD>().swap(job.heights);
    std::vector<float>().swap(job.tileHeights);
    std::vector<float>().swap(job.tileHeightBlend);
    job.floatHeights = false;
    if (job.bitmap != NULL)
    {
        clipboardCalls.globalFree(job.bitmap);
        job.bitmap = NULL;
    }
    if (job.settingsText != NULL)
    {
        GlobalFree(job.settingsText);
        job.settingsText = NULL;
    }
    if (job.png != NULL)
    {
        GlobalFree(job.png);
        job.png = NULL;
    }
    job.overtakenByCopy = false;
    job.active = false;
    job.toFiles = false;
    EnableMenuItem(GetMenu(mainWindow), IDM_CANCEL_EXPORT, MF_BYCOMMAND | MF_GRAYED);
}
