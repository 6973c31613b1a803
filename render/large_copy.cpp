// The larger copies' plan, their tiles and the job that runs them from the
// frame loop.
#include "render/large_copy.h"

#include <stdio.h>
#include <string.h>

#include "framework/release_object.h"
#include "resources/resource.h"
#include "export/export_maps.h"
#include "app/my_application.h"
#include "render/noise_pass.h"
#include "picture/seamless.h"
#include "export/texture_clipboard.h"
#include "render/vertex_programs.h"

namespace
{

const int COPY_SIZE_512 = 512;
const int COPY_SIZE_1024 = 1024;
const int COPY_SIZE_2048 = 2048;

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

} // namespace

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

int ChooseCopyTileSize(const D3DCAPS9& caps, int size, int limit)
{
    int chosen = 0;
    for (int tileSize = SMALLEST_COPY_TILE; tileSize <= size && tileSize <= limit; tileSize *= 2)
    {
        const DWORD dwSide = static_cast<DWORD>(tileSize);
        const DWORD dwPoints = dwSide * dwSide;
        if (caps.MaxTextureWidth < dwSide || caps.MaxTextureHeight < dwSide ||
            caps.MaxPrimitiveCount < dwPoints || caps.MaxVertexIndex < dwPoints - 1)
        {
            break;
        }
        chosen = tileSize;
    }
    return chosen;
}

int CopyTurnsPerStep(int tileSize, int targetCount, CopyPace pace)
{
    if (pace == COPY_PACE_AT_ONCE)
    {
        return ALL_NOISE_TURNS;
    }
    const long long pointsPerTurn = static_cast<long long>(tileSize) * tileSize * targetCount;
    const long long turns = pointsPerTurn > 0 ? COPY_FRAME_POINTS / pointsPerTurn : 1;
    return turns < 1 ? 1 : (turns > ALL_NOISE_TURNS ? ALL_NOISE_TURNS : static_cast<int>(turns));
}

LargeCopyPlan MakeLargeCopyPlan(int size, int tileSize, bool bSeamless, int drawnTurns, int turnsPerStep)
{
    LargeCopyPlan plan;
    plan.size = size;
    plan.tileSize = tileSize;
    plan.tilesPerSide = size / tileSize;
    plan.passes = bSeamless ? SEAMLESS_PASSES : 1;
    plan.drawnTurns = drawnTurns;
    plan.turnsPerStep = turnsPerStep;
    const int steps = (drawnTurns + turnsPerStep - 1) / turnsPerStep;
    plan.stepsPerPass = steps < 1 ? 1 : steps;
    return plan;
}

int LargeCopyStepCount(const LargeCopyPlan& plan)
{
    return plan.tilesPerSide * plan.tilesPerSide * plan.passes * plan.stepsPerPass;
}

LargeCopyStep LargeCopyStepAt(const LargeCopyPlan& plan, int step)
{
    LargeCopyStep at;
    const int stepOfPass = step % plan.stepsPerPass;
    const int pass = step / plan.stepsPerPass;
    const int tile = pass / plan.passes;
    at.pass = pass % plan.passes;
    at.tileRow = tile / plan.tilesPerSide;
    at.tileColumn = tile % plan.tilesPerSide;
    at.firstTurn = stepOfPass * plan.turnsPerStep;
    const int remaining = plan.drawnTurns - at.firstTurn;
    at.turnCount = remaining < plan.turnsPerStep ? (remaining > 0 ? remaining : 0) : plan.turnsPerStep;
    at.readBack = stepOfPass == plan.stepsPerPass - 1;
    return at;
}

int LargeCopyPercent(const LargeCopyPlan& plan, int stepsDone)
{
    const int stepCount = LargeCopyStepCount(plan);
    return stepCount > 0 ? static_cast<int>(100LL * stepsDone / stepCount) : 0;
}

bool DeviceCanDrawCopyTiles(const D3DCAPS9& caps)
{
    return ChooseCopyTileSize(caps, SMALLEST_COPY_TILE, SMALLEST_COPY_TILE) != 0;
}

void FillCopyTilePoints(int size, int tileSize, int tileRow, int tileColumn, NoiseGridVertex* pPoints)
{
    // The screen grid's formulas, with the texel index scaled back to the
    // screen's: a power of two, so the same double results at shared points.
    const int n = SMALLEST_COPY_TILE;
    const double half = static_cast<double>(static_cast<float>(n) / 2.0f);
    const double third = static_cast<double>(n) / 3.0;
    const double step = static_cast<double>(n) / size;
    for (int j = 0; j < tileSize; j++)
    {
        const double y = (static_cast<double>(tileRow) * tileSize + j) * step;
        const float noiseY = static_cast<float>((y - third) / half);
        NoiseGridVertex* pRow = pPoints + static_cast<size_t>(j) * tileSize;
        for (int k = 0; k < tileSize; k++)
        {
            const double x = (static_cast<double>(tileColumn) * tileSize + k) * step;
            NoiseGridVertex& vertex = pRow[k];
            NoiseGridPosition(k, j, tileSize, vertex.position);
            vertex.noisePoint[0] = static_cast<float>((x - third) / half);
            vertex.noisePoint[1] = noiseY;
            vertex.noisePoint[2] = 0.0f;
        }
    }
}

void WriteCopyTile(const DWORD* pTexels, int pitchTexels, LargeCopyJob& job, const LargeCopyStep& step)
{
    const TextureLook& look = DrawnTextureLook(job.settings.textureLook);
    const int tileSize = job.plan.tileSize;
    const size_t firstColumn = static_cast<size_t>(step.tileColumn) * tileSize;
    for (int rr = 0; rr < tileSize; rr++)
    {
        const int rowFromTop = step.tileRow * tileSize + tileSize - 1 - rr;
        D3DCOLOR* pPixel = job.image.Row<D3DCOLOR>(rowFromTop) + firstColumn;
        const DWORD* pRow = pTexels + static_cast<size_t>(rr) * pitchTexels;
        if (!job.heights.Empty() && !job.floatHeights)
        {
            WORD* pHeight = job.heights.Row<WORD>(rowFromTop) + firstColumn;
            for (int c = 0; c < tileSize; c++)
            {
                pHeight[c] = HeightSampleOfTexel(pRow[c]);
            }
        }
        const LookColumn* pColumns = job.lookColumns.data() + firstColumn;
        for (int c = 0; c < tileSize; c++)
        {
            const NoiseTexel texel = UnpackNoiseTexel(pRow[c]);
            D3DCOLOR colour = 0;
            int diffuse = 0;
            look.colour(texel.blue, texel.green, pColumns[c], &colour, &diffuse);
            *pPixel++ = colour;
        }
    }
}

bool CMyD3DApplication::LargeCopyAvailable() const
{
    return device && renderer.CanDrawPasses() && noiseGridVertices && DeviceCanDrawCopyTiles(deviceCaps);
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
    statusNote.Clear();
    if (FAILED(BeginCopyJob(size, settings, false, false, COPY_PACE_FRAMES)))
    {
        SignalCopyFailed();
        return;
    }
    FormatLargeCopyStatus();
}

HRESULT CMyD3DApplication::BeginCopyJob(int size, const SceneSettings& picture, bool bHeights,
                                        bool bTexelDetail, CopyPace pace)
{
    LargeCopyJob& job = largeCopy;
    job.stepsDone = 0;
    job.settings = picture;
    job.toFiles = false;
    job.texelDetail = bTexelDetail;
    job.pace = pace;
    // Heights at the noise's precision where the device can blend a
    // floating-point target; the 8-bit sum otherwise.
    const D3DFORMAT heightFormat = bHeights ? renderer.NoiseHeightFormatOfDevice() : D3DFMT_UNKNOWN;
    job.floatHeights = heightFormat != D3DFMT_UNKNOWN;
    if (FAILED(job.image.Allocate(IMAGE_BGRA8, size, size)))
    {
        EndLargeCopy();
        return E_FAIL;
    }
    // The largest tile the device takes; a smaller one when the video
    // memory for its objects cannot be had.
    const int limit = pace == COPY_PACE_AT_ONCE ? BATCH_COPY_TILE_LIMIT : WINDOW_COPY_TILE_LIMIT;
    int tileSize = ChooseCopyTileSize(deviceCaps, size, limit);
    while (tileSize >= SMALLEST_COPY_TILE && FAILED(CreateCopyTileObjects(tileSize, heightFormat)))
    {
        ReleaseCopyTileObjects();
        tileSize /= 2;
    }
    if (tileSize < SMALLEST_COPY_TILE)
    {
        EndLargeCopy();
        return E_FAIL;
    }
    // An export to the texel stops its octaves as a grid of its own size
    // would.
    const int turnGrid = bTexelDetail ? size : gridSize;
    job.plan =
        MakeLargeCopyPlan(size, tileSize, picture.seamless, DrawnNoiseTurns(picture, turnGrid, bTexelDetail),
                          CopyTurnsPerStep(tileSize, job.floatHeights ? 2 : 1, pace));

    HRESULT hr = bHeights ? job.heights.Allocate(IMAGE_GREY16, size, size) : S_OK;
    if (SUCCEEDED(hr) && job.floatHeights)
    {
        hr = job.tileHeights.Allocate(IMAGE_FLOAT, tileSize, tileSize);
        if (SUCCEEDED(hr) && picture.seamless)
        {
            hr = job.tileHeightBlend.Allocate(IMAGE_FLOAT, tileSize, tileSize);
        }
    }
    if (SUCCEEDED(hr) && picture.seamless)
    {
        hr = job.seamlessSums.Allocate(IMAGE_FLOAT4, tileSize, tileSize);
        if (SUCCEEDED(hr))
        {
            hr = job.tileTexels.Allocate(IMAGE_TEXEL, tileSize, tileSize);
        }
    }
    if (FAILED(hr))
    {
        EndLargeCopy();
        return E_FAIL;
    }
    job.lookColumns.resize(static_cast<size_t>(size));
    const TextureLook& look = DrawnTextureLook(picture.textureLook);
    for (int i = 0; i < size; i++)
    {
        job.lookColumns[i] = MakeLookColumn(look, i, size, picture.noiseScale, picture.seamless);
    }
    job.active = true;
    return S_OK;
}

HRESULT CMyD3DApplication::CreateCopyTileObjects(int tileSize, D3DFORMAT heightFormat)
{
    LargeCopyJob& job = largeCopy;
    const UINT side = static_cast<UINT>(tileSize);
    HRESULT hr = createRenderToSurface(device, side, side, D3DFMT_A8R8G8B8, &job.tileRenderer);
    if (FAILED(hr))
    {
        job.tileRenderer = NULL;
        return hr;
    }
    hr = device->CreateRenderTarget(side, side, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE,
                                    &job.tileTarget, NULL);
    if (FAILED(hr))
    {
        job.tileTarget = NULL;
        return hr;
    }
    hr = device->CreateVertexBuffer(side * side * sizeof(NoiseGridVertex), NOISE_GRID_USAGE, NOISE_GRID_FVF,
                                    D3DPOOL_DEFAULT, &job.tilePoints, NULL);
    if (FAILED(hr))
    {
        job.tilePoints = NULL;
        return hr;
    }
    return heightFormat != D3DFMT_UNKNOWN ? renderer.CreateNoiseHeightObjects(heightFormat, side) : S_OK;
}

void CMyD3DApplication::ReleaseCopyTileObjects()
{
    LargeCopyJob& job = largeCopy;
    ReleaseObject(job.tileRenderer);
    ReleaseObject(job.tileTarget);
    ReleaseObject(job.tilePoints);
    // The height pass's objects of the tile's size; the next height pass
    // of another size makes its own.
    if (job.floatHeights)
    {
        renderer.ReleaseNoiseHeightObjects();
    }
}

void CMyD3DApplication::FormatLargeCopyStatus()
{
    // The overlay's font has no multiplication sign.
    char strProgress[64];
    snprintf(strProgress, sizeof(strProgress), "%s %d x %d: %d %%",
             largeCopy.toFiles ? "Exporting" : "Copying", largeCopy.plan.size, largeCopy.plan.size,
             LargeCopyPercent(largeCopy.plan, largeCopy.stepsDone));
    statusNote.SetProgress(strProgress);
}

bool CMyD3DApplication::RunLargeCopyStep()
{
    LargeCopyJob& job = largeCopy;
    const LargeCopyStep step = LargeCopyStepAt(job.plan, job.stepsDone);
    const int tileSize = job.plan.tileSize;
    if (step.pass == 0 && step.firstTurn == 0)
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
        FillCopyTilePoints(job.plan.size, tileSize, step.tileRow, step.tileColumn,
                           static_cast<NoiseGridVertex*>(pPoints));
        job.tilePoints->Unlock();
    }

    NoisePassInput input;
    input.points = job.tilePoints;
    input.pointCount = static_cast<UINT>(tileSize) * static_cast<UINT>(tileSize);
    input.targetSize = tileSize;
    input.settings = job.settings;
    // An export to the texel stops as a grid of its own size would.
    input.texelDetail = job.texelDetail;
    input.gridSize = job.texelDetail ? job.plan.size : gridSize;
    if (job.settings.seamless)
    {
        ShiftNoiseDomain(step.pass, input.settings.noiseOffset);
    }
    // Nothing else draws into the tile's targets, so they keep the octaves
    // of the pass's earlier steps from one frame to the next.
    if (!renderer.DrawNoiseOctaves(job.tileRenderer, job.tileTarget, input, step.firstTurn, step.turnCount) ||
        (job.floatHeights && !renderer.DrawNoiseHeightOctaves(input, step.firstTurn, step.turnCount)))
    {
        return false;
    }
    if (step.readBack && (!ReadCopyTile(step) || (job.floatHeights && !ReadTileHeights(step))))
    {
        return false;
    }
    ++job.stepsDone;
    return true;
}

bool CMyD3DApplication::ReadCopyTile(const LargeCopyStep& step)
{
    LargeCopyJob& job = largeCopy;
    const int tileSize = job.plan.tileSize;
    // The read-back waits for the device to finish the pass.
    D3DLOCKED_RECT locked = {};
    if (FAILED(job.tileTarget->LockRect(&locked, NULL, D3DLOCK_READONLY)))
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
            job.seamlessSums.Clear();
        }
        const SeamlessRegion region = {tileSize, step.tileColumn * tileSize, step.tileRow * tileSize,
                                       job.plan.size};
        AddSeamlessPass(pTexels, pitchTexels, region, step.pass, job.seamlessSums.Row<float>(0));
        if (step.pass == job.plan.passes - 1)
        {
            ResolveSeamlessPasses(job.seamlessSums.Row<float>(0), job.tileTexels.PixelCount(),
                                  job.tileTexels.Row<DWORD>(0));
            WriteCopyTile(job.tileTexels.Row<DWORD>(0), tileSize, job, step);
        }
    }
    job.tileTarget->UnlockRect();
    return true;
}

bool CMyD3DApplication::ReadTileHeights(const LargeCopyStep& step)
{
    LargeCopyJob& job = largeCopy;
    const int tileSize = job.plan.tileSize;
    if (!renderer.ReadNoiseHeightSums(job.tileHeights.Row<float>(0)))
    {
        return false;
    }
    const float* pSums = job.tileHeights.Row<float>(0);
    if (job.settings.seamless)
    {
        if (step.pass == 0)
        {
            job.tileHeightBlend.Clear();
        }
        const SeamlessRegion region = {tileSize, step.tileColumn * tileSize, step.tileRow * tileSize,
                                       job.plan.size};
        AddSeamlessHeightPass(pSums, region, step.pass, job.tileHeightBlend.Row<float>(0));
        if (step.pass != job.plan.passes - 1)
        {
            return true;
        }
        pSums = job.tileHeightBlend.Row<float>(0);
    }
    for (int rr = 0; rr < tileSize; rr++)
    {
        const int rowFromTop = step.tileRow * tileSize + tileSize - 1 - rr;
        WORD* pHeight = job.heights.Row<WORD>(rowFromTop) + static_cast<size_t>(step.tileColumn) * tileSize;
        const float* pRow = pSums + static_cast<size_t>(rr) * tileSize;
        for (int c = 0; c < tileSize; c++)
        {
            pHeight[c] = HeightSample(pRow[c]);
        }
    }
    return true;
}

void CMyD3DApplication::AdvanceLargeCopy()
{
    ExpireNotes();
    if (!largeCopy.active)
    {
        return;
    }
    if (largeCopy.bitmap != NULL)
    {
        HandOverLargeCopy();
        return;
    }
    if (largeCopy.writer)
    {
        if (WaitForSingleObject(largeCopy.writer, 0) == WAIT_OBJECT_0)
        {
            FinishExport();
        }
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
        FormatLargeCopyStatus();
        StartExportFiles();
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
        statusNote.Clear();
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
    statusNote.Clear();
}

void CMyD3DApplication::CancelLargeCopy(const char* strWhy)
{
    // A finished picture needs no device: it waits for the clipboard
    // whatever the device does. Files being written need none either, and
    // their writing cannot be stopped halfway: they are finished.
    if (!largeCopy.active || largeCopy.bitmap != NULL || largeCopy.writer)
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
    char strNote[STATUS_NOTE_SIZE];
    snprintf(strNote, sizeof(strNote), "Copy %d x %d%s", size, size, strWhy);
    ShowCopyNote(strNote);
}

void CMyD3DApplication::ShowCopyNote(const char* strNote)
{
    statusNote.Show(strNote, clipboardCalls.tickCount());
}

void CMyD3DApplication::ExpireNotes()
{
    const DWORD dwNow = clipboardCalls.tickCount();
    sceneReadout.ExpireMessage(dwNow);
    statusNote.Expire(dwNow, largeCopy.active);
}

void CMyD3DApplication::EndLargeCopy()
{
    LargeCopyJob& job = largeCopy;
    // The files' writer reads the job's memory until it is done.
    if (job.writer)
    {
        WaitForSingleObject(job.writer, INFINITE);
        CloseHandle(job.writer);
        job.writer = NULL;
    }
    job.image.Free();
    ReleaseCopyTileObjects();
    // The memory of a large copy goes with it.
    std::vector<LookColumn>().swap(job.lookColumns);
    job.seamlessSums.Free();
    job.tileTexels.Free();
    job.heights.Free();
    job.tileHeights.Free();
    job.tileHeightBlend.Free();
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
