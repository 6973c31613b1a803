// The tiled job's plan, its tiles and the steps that copies and exports
// alike run.
#include "render/tiled_job.h"

#include <math.h>
#include <string.h>

#include "framework/release_object.h"
#include "picture/seamless.h"
#include "render/noise_pass.h"
#include "render/vertex_programs.h"

namespace
{

// The highest 16-bit value: the range from 0 to it has 65535 steps and 65536 values.
const float HEIGHT_LEVELS = 65535.0f;

} // namespace

// Maps a sum from -1 to 1 linearly onto 0 to 65535, rounded to the nearest. For s = 0 this gives
// floor(32767.5 + 0.5) = 32768.
WORD HeightSample(float s)
{
    // Written as a negated comparison so that a NaN, which compares false with everything, also
    // ends here and never reaches the conversion to WORD.
    if (!(s > -1.0f))
    {
        return 0;
    }
    if (s >= 1.0f)
    {
        // Sums past 1 occur with floating-point heights, which do not clip as 8-bit channels do;
        // without this clamp the conversion would overflow a WORD.
        return 65535;
    }
    return static_cast<WORD>(floorf((s + 1.0f) * 0.5f * HEIGHT_LEVELS + 0.5f));
}

// The height from an 8-bit texel. Blue 255 with green 0 gives 65535, the reverse gives 0, and
// equal parts give 32768. The difference has just 511 possible values, so the result is far
// coarser than its 16 bits.
WORD HeightSampleOfTexel(DWORD texel)
{
    const NoiseTexel parts = UnpackNoiseTexel(texel);
    return HeightSample(static_cast<float>(parts.blue - parts.green) / 255.0f);
}

// Doubles the side from SMALLEST_COPY_TILE and keeps the last one that the picture, the limit and
// the device all allow. Returns 0 when not even the smallest passes, which Begin treats as a
// failure.
int ChooseCopyTileSize(const D3DCAPS9& caps, int size, int limit)
{
    int chosen = 0;
    for (int tileSize = SMALLEST_COPY_TILE; tileSize <= size && tileSize <= limit; tileSize *= 2)
    {
        const DWORD dwSide = static_cast<DWORD>(tileSize);
        const DWORD dwPoints = dwSide * dwSide;
        // A tile is drawn with one point per texel, so the primitive count and the highest vertex
        // index grow with its area: a side of 2048 needs 4194304 primitives and index 4194303. All
        // four demands grow with the side, so after one refusal no larger side can pass.
        if (caps.MaxTextureWidth < dwSide || caps.MaxTextureHeight < dwSide ||
            caps.MaxPrimitiveCount < dwPoints || caps.MaxVertexIndex < dwPoints - 1)
        {
            break;
        }
        chosen = tileSize;
    }
    return chosen;
}

// How many octave turns one step draws, from 1 to ALL_NOISE_TURNS, so that a step stays near
// COPY_FRAME_POINTS points. A second target, for the heights, doubles the cost of a turn.
int CopyTurnsPerStep(int tileSize, int targetCount, CopyPace pace)
{
    if (pace == COPY_PACE_AT_ONCE)
    {
        return ALL_NOISE_TURNS;
    }
    // Widened before multiplying: a side of 32768 with two targets is already 2^31, one more than
    // an int holds.
    const long long pointsPerTurn = static_cast<long long>(tileSize) * tileSize * targetCount;
    const long long turns = pointsPerTurn > 0 ? COPY_FRAME_POINTS / pointsPerTurn : 1;
    // A tile whose single turn exceeds the budget still gets one turn a step, or the job would
    // never advance; this also keeps the divisor in MakeLargeCopyPlan above 0.
    return turns < 1 ? 1 : (turns > ALL_NOISE_TURNS ? ALL_NOISE_TURNS : static_cast<int>(turns));
}

// Splits the picture into tiles, each tile into passes and each pass into steps. size must be a
// whole multiple of tileSize, because the division for tilesPerSide drops any remainder.
LargeCopyPlan MakeLargeCopyPlan(int size, int tileSize, bool bSeamless, int drawnTurns, int turnsPerStep)
{
    LargeCopyPlan plan;
    plan.size = size;
    plan.tileSize = tileSize;
    plan.tilesPerSide = size / tileSize;
    plan.passes = bSeamless ? SEAMLESS_PASSES : 1;
    plan.drawnTurns = drawnTurns;
    plan.turnsPerStep = turnsPerStep;
    // Rounded up: 10 turns at 4 a step make (10 + 3) / 4 = 3 steps.
    const int steps = (drawnTurns + turnsPerStep - 1) / turnsPerStep;
    // With no turns to draw a pass still has one step, since the read-back hangs on a pass's last
    // step.
    plan.stepsPerPass = steps < 1 ? 1 : steps;
    return plan;
}

int LargeCopyStepCount(const LargeCopyPlan& plan)
{
    return plan.tilesPerSide * plan.tilesPerSide * plan.passes * plan.stepsPerPass;
}

// Unfolds a step number into its place, turns running fastest, then passes, then tile columns,
// then tile rows. With 2 tiles a side, 4 passes and 3 steps a pass, step 31 is the second step (31
// % 3 = 1) of pass 10 overall, hence pass 2 of tile 2, at row 1, column 0.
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
    // The last step takes what is left: of 10 turns at 4 a step, the third step starts at turn 8
    // and draws 2.
    const int remaining = plan.drawnTurns - at.firstTurn;
    at.turnCount = remaining < plan.turnsPerStep ? (remaining > 0 ? remaining : 0) : plan.turnsPerStep;
    at.readBack = stepOfPass == plan.stepsPerPass - 1;
    return at;
}

// Rounded down, so 100 appears only once every step is done; 2 of 3 steps give 66. The product is
// 64-bit, so a long job cannot overflow it.
int LargeCopyPercent(const LargeCopyPlan& plan, int stepsDone)
{
    const int stepCount = LargeCopyStepCount(plan);
    return stepCount > 0 ? static_cast<int>(100LL * stepsDone / stepCount) : 0;
}

// With the smallest tile as both size and limit, the loop in ChooseCopyTileSize tests that one
// side alone.
bool DeviceCanDrawCopyTiles(const D3DCAPS9& caps)
{
    return ChooseCopyTileSize(caps, SMALLEST_COPY_TILE, SMALLEST_COPY_TILE) != 0;
}

// Writes tileSize * tileSize points, row by row. Their positions cover the whole target for every
// tile, while their noise points come from the texel's place in the whole picture, so neighbouring
// tiles continue each other without a seam.
void FillCopyTilePoints(int size, int tileSize, int tileRow, int tileColumn, NoiseGridVertex* pPoints)
{
    // The screen grid's formulas, with the texel index scaled back to the
    // screen's: a power of two, so the same double results at shared points.
    const int n = SMALLEST_COPY_TILE;
    const double half = static_cast<double>(static_cast<float>(n) / 2.0f);
    // Across the picture the noise coordinate runs from (0 - n/3) / (n/2) = -2/3 up to just below
    // 4/3, whatever its size.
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

// Holds no device objects or pixel memory until Begin. The renderer is borrowed: End leaves it
// alone.
CTiledJob::CTiledJob(CNoiseRenderer* pRenderer, int screenGridSize)
    : renderer(pRenderer), screenGridSize(screenGridSize), active(false), plan(), stepsDone(0), settings(),
      floatHeights(false), lookHeights(false), texelDetail(false), tileRenderer(NULL), tileTarget(NULL),
      tilePoints(NULL)
{
}

// Prepares a job: picture memory, device objects, plan, tile memory, then the look's columns. The
// order matters, since the plan and the tile memory need the tile size that the device finally
// granted. Every failure goes through End, so no half-built job remains.
HRESULT CTiledJob::Begin(IDirect3DDevice9* pDevice, const D3DCAPS9& caps, const TiledJobOrder& order)
{
    const int size = order.size;
    stepsDone = 0;
    settings = order.settings;
    texelDetail = order.bTexelDetail;
    lookHeights = order.bLookHeights;
    // Heights at the noise's precision where the device can blend a
    // floating-point target; the 8-bit sum otherwise.
    const D3DFORMAT heightFormat = order.bHeights ? renderer->NoiseHeightFormatOfDevice() : D3DFMT_UNKNOWN;
    // Set before anything can fail, because ReleaseTileObjects reads it to decide whether the
    // renderer's height objects have to go as well.
    floatHeights = heightFormat != D3DFMT_UNKNOWN;
    if (FAILED(image.Allocate(IMAGE_BGRA8, size, size)))
    {
        End();
        return E_FAIL;
    }
    // The largest tile the device takes; a smaller one when the video
    // memory for its objects cannot be had.
    const int limit = order.pace == COPY_PACE_AT_ONCE ? BATCH_COPY_TILE_LIMIT : WINDOW_COPY_TILE_LIMIT;
    int tileSize = ChooseCopyTileSize(caps, size, limit);
    // A failed attempt may have made some of the objects, so they are released before the side is
    // halved. When no tile size was found at all, tileSize is 0 and the loop does not run.
    while (tileSize >= SMALLEST_COPY_TILE && FAILED(CreateTileObjects(pDevice, tileSize, heightFormat)))
    {
        ReleaseTileObjects();
        tileSize /= 2;
    }
    if (tileSize < SMALLEST_COPY_TILE)
    {
        End();
        return E_FAIL;
    }
    // An export to the texel stops its octaves as a grid of its own size
    // would.
    const int turnGrid = order.bTexelDetail ? size : screenGridSize;
    plan = MakeLargeCopyPlan(size, tileSize, settings.seamless,
                             DrawnNoiseTurns(settings, turnGrid, order.bTexelDetail),
                             CopyTurnsPerStep(tileSize, floatHeights ? 2 : 1, order.pace));
    if (FAILED(AllocateTileMemory(order, tileSize)))
    {
        End();
        return E_FAIL;
    }
    lookColumns.resize(static_cast<size_t>(size));
    const TextureLook& look = DrawnTextureLook(settings.textureLook);
    for (int i = 0; i < size; i++)
    {
        // Worked out once for each column of the whole picture; a tile reads its own part from its
        // first column on.
        lookColumns[i] = MakeLookColumn(look, i, size, settings.noiseScale, settings.seamless);
    }
    active = true;
    return S_OK;
}

// Allocates only what this order uses. The rest stays empty, and WriteTile tests heights and
// tileLevels for that to choose its work. A failure keeps what was already allocated, for Begin to
// free through End.
HRESULT CTiledJob::AllocateTileMemory(const TiledJobOrder& order, int tileSize)
{
    HRESULT hr = order.bHeights ? heights.Allocate(IMAGE_GREY16, order.size, order.size) : S_OK;
    if (SUCCEEDED(hr) && floatHeights)
    {
        hr = tileHeights.Allocate(IMAGE_FLOAT, tileSize, tileSize);
        if (SUCCEEDED(hr) && settings.seamless)
        {
            hr = tileHeightBlend.Allocate(IMAGE_FLOAT, tileSize, tileSize);
        }
        // A look's height needs blue and green apart, which the sum alone cannot give: hence the
        // totals, and the 8-bit levels that WriteTile puts aside.
        if (SUCCEEDED(hr) && lookHeights)
        {
            hr = tileTotals.Allocate(IMAGE_FLOAT, tileSize, tileSize);
            if (SUCCEEDED(hr))
            {
                hr = tileLevels.Allocate(IMAGE_TEXEL, tileSize, tileSize);
            }
            if (SUCCEEDED(hr) && settings.seamless)
            {
                hr = tileTotalBlend.Allocate(IMAGE_FLOAT, tileSize, tileSize);
            }
        }
    }
    if (SUCCEEDED(hr) && settings.seamless)
    {
        hr = seamlessSums.Allocate(IMAGE_FLOAT4, tileSize, tileSize);
        if (SUCCEEDED(hr))
        {
            hr = tileTexels.Allocate(IMAGE_TEXEL, tileSize, tileSize);
        }
    }
    return hr;
}

// Stops at the first failure and leaves the earlier objects in place, so the caller has to call
// ReleaseTileObjects. Each failed pointer is set to NULL for that release.
HRESULT CTiledJob::CreateTileObjects(IDirect3DDevice9* pDevice, int tileSize, D3DFORMAT heightFormat)
{
    const UINT side = static_cast<UINT>(tileSize);
    HRESULT hr = noisePassSeams.createRenderToSurface(pDevice, side, side, D3DFMT_A8R8G8B8, &tileRenderer);
    if (FAILED(hr))
    {
        tileRenderer = NULL;
        return hr;
    }
    // Made lockable (the TRUE), because ReadTile locks the target itself instead of copying it
    // first.
    hr = pDevice->CreateRenderTarget(side, side, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &tileTarget,
                                     NULL);
    if (FAILED(hr))
    {
        tileTarget = NULL;
        return hr;
    }
    hr = pDevice->CreateVertexBuffer(side * side * sizeof(NoiseGridVertex), NOISE_GRID_USAGE, NOISE_GRID_FVF,
                                     D3DPOOL_DEFAULT, &tilePoints, NULL);
    if (FAILED(hr))
    {
        tilePoints = NULL;
        return hr;
    }
    return heightFormat != D3DFMT_UNKNOWN ? renderer->CreateNoiseHeightObjects(heightFormat, side) : S_OK;
}

// Gives up the device's side of the job only: the plan, the step count and the picture so far
// stay, so ResumeDrawing can build on them.
void CTiledJob::ReleaseTileObjects()
{
    ReleaseObject(tileRenderer);
    ReleaseObject(tileTarget);
    ReleaseObject(tilePoints);
    // The height pass's objects of the tile's size; the next height pass
    // of another size makes its own.
    if (floatHeights)
    {
        renderer->ReleaseNoiseHeightObjects();
    }
}

// Lets go of what drawing needed, while image and heights stay readable until End. No step can run
// after this unless the objects are made again.
void CTiledJob::FinishDrawing()
{
    ReleaseObject(tileTarget);
    ReleaseObject(tilePoints);
}

// Runs the next step in order. stepsDone moves on only after success, and it must be below the
// plan's step count on entry.
bool CTiledJob::RunStep()
{
    if (!DrawStep(LargeCopyStepAt(plan, stepsDone), stepsDone == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE))
    {
        return false;
    }
    ++stepsDone;
    return true;
}

// Leaves stepsDone alone. Tiles may come in any order, but the steps within one tile must run in
// sequence: its points are written at the first, and its octaves and seamless sums build up over
// the others.
bool CTiledJob::RunStepAt(int step)
{
    // The tiles come in no order the device can foresee: a new buffer for
    // each.
    return DrawStep(LargeCopyStepAt(plan, step), D3DLOCK_DISCARD);
}

// Makes the objects again at the plan's tile size, never a smaller one, since the plan and the
// tile memory are laid out for it. The new point buffer holds nothing until a tile's first step
// fills it, so drawing has to go on from the start of a tile.
HRESULT CTiledJob::ResumeDrawing(IDirect3DDevice9* pDevice)
{
    const D3DFORMAT heightFormat = floatHeights ? renderer->NoiseHeightFormatOfDevice() : D3DFMT_UNKNOWN;
    if (FAILED(CreateTileObjects(pDevice, plan.tileSize, heightFormat)))
    {
        ReleaseTileObjects();
        return E_FAIL;
    }
    return S_OK;
}

bool CTiledJob::DrawStep(const LargeCopyStep& step, DWORD dwPointsLock)
{
    const int tileSize = plan.tileSize;
    // Only a tile's first step writes the points. Its later passes reuse them, as they differ just
    // in the noise offset.
    if (step.pass == 0 && step.firstTurn == 0)
    {
        // The last tile's pass was read back, so the device is done with its
        // points: writing over them spares the driver a new buffer for every
        // tile, which at 2048 made it take a block of 64 MB for the renamed
        // buffers.
        void* pPoints = NULL;
        if (FAILED(tilePoints->Lock(0, 0, &pPoints, dwPointsLock)))
        {
            return false;
        }
        FillCopyTilePoints(plan.size, tileSize, step.tileRow, step.tileColumn,
                           static_cast<NoiseGridVertex*>(pPoints));
        tilePoints->Unlock();
    }

    NoisePassInput input;
    input.points = tilePoints;
    input.pointCount = static_cast<UINT>(tileSize) * static_cast<UINT>(tileSize);
    input.targetSize = tileSize;
    // A copy, so that the shift for a seamless pass below starts from the job's own offset each
    // time and does not add up.
    input.settings = settings;
    // An export to the texel stops as a grid of its own size would.
    input.texelDetail = texelDetail;
    input.gridSize = texelDetail ? plan.size : screenGridSize;
    if (settings.seamless)
    {
        ShiftNoiseDomain(step.pass, input.settings.noiseOffset);
    }
    // Nothing else draws into the tile's targets, so they keep the octaves
    // of the pass's earlier steps from one frame to the next.
    if (!renderer->DrawNoiseOctaves(tileRenderer, tileTarget, input, step.firstTurn, step.turnCount) ||
        (floatHeights && !renderer->DrawNoiseHeightOctaves(input, step.firstTurn, step.turnCount)))
    {
        return false;
    }
    // ReadTile has to come before ReadTileHeights: through WriteTile it stores the 8-bit levels
    // that a look's heights use.
    return !step.readBack || (ReadTile(step) && (!floatHeights || ReadTileHeights(step)));
}

// Colours one finished tile into the picture and, without floating-point heights, writes its
// heights too. pitchTexels is the row distance of the source, which for a locked target may exceed
// tileSize.
void CTiledJob::WriteTile(const DWORD* pTexels, int pitchTexels, const LargeCopyStep& step)
{
    const TextureLook& look = DrawnTextureLook(settings.textureLook);
    const int tileSize = plan.tileSize;
    const size_t firstColumn = static_cast<size_t>(step.tileColumn) * tileSize;
    for (int rr = 0; rr < tileSize; rr++)
    {
        // Rows are flipped within the tile: with a side of 256 and tile row 1, source row 0 goes
        // to picture row 511 and source row 255 to row 256.
        const int rowFromTop = step.tileRow * tileSize + tileSize - 1 - rr;
        D3DCOLOR* pPixel = image.Row<D3DCOLOR>(rowFromTop) + firstColumn;
        const DWORD* pRow = pTexels + static_cast<size_t>(rr) * pitchTexels;
        const LookColumn* pColumns = lookColumns.data() + firstColumn;
        if (!heights.Empty() && !floatHeights)
        {
            WORD* pHeight = heights.Row<WORD>(rowFromTop) + firstColumn;
            for (int c = 0; c < tileSize; c++)
            {
                if (lookHeights)
                {
                    const NoiseTexel texel = UnpackNoiseTexel(pRow[c]);
                    pHeight[c] =
                        LookHeightSample(look, LookTexelOfLevels(texel.blue, texel.green), pColumns[c]);
                }
                else
                {
                    pHeight[c] = HeightSampleOfTexel(pRow[c]);
                }
            }
        }
        if (!tileLevels.Empty())
        {
            // Kept in the source's row order, unflipped, to match the height sums; the target is
            // unlocked again before ReadTileHeights needs them.
            memcpy(tileLevels.Row<DWORD>(rr), pRow, tileLevels.Stride());
        }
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

// Reads the pass just drawn. A plain tile is written at once; a seamless one adds each pass to
// seamlessSums, cleared at pass 0, and is resolved and written after the last.
bool CTiledJob::ReadTile(const LargeCopyStep& step)
{
    const int tileSize = plan.tileSize;
    // The read-back waits for the device to finish the pass.
    D3DLOCKED_RECT locked = {};
    if (FAILED(tileTarget->LockRect(&locked, NULL, D3DLOCK_READONLY)))
    {
        return false;
    }
    const DWORD* pTexels = static_cast<const DWORD*>(locked.pBits);
    // The pitch is in bytes, and a texel of this format has 4.
    const int pitchTexels = locked.Pitch / 4;
    if (!settings.seamless)
    {
        WriteTile(pTexels, pitchTexels, step);
    }
    else
    {
        if (step.pass == 0)
        {
            seamlessSums.Clear();
        }
        // Carries the tile's place in the whole picture, so that the blend runs across the picture
        // and not across each tile.
        const SeamlessRegion region = {tileSize, step.tileColumn * tileSize, step.tileRow * tileSize,
                                       plan.size};
        AddSeamlessPass(pTexels, pitchTexels, region, step.pass, seamlessSums.Row<float>(0));
        if (step.pass == plan.passes - 1)
        {
            ResolveSeamlessPasses(seamlessSums.Row<float>(0), tileTexels.PixelCount(),
                                  tileTexels.Row<DWORD>(0));
            WriteTile(tileTexels.Row<DWORD>(0), tileSize, step);
        }
    }
    tileTarget->UnlockRect();
    return true;
}

// The floating-point counterpart of ReadTile: fetches the pass's sums, blends them over the passes
// when seamless, and writes 16-bit heights once the last pass is in.
bool CTiledJob::ReadTileHeights(const LargeCopyStep& step)
{
    const int tileSize = plan.tileSize;
    if (!renderer->ReadNoiseHeightSums(tileHeights.Row<float>(0),
                                       lookHeights ? tileTotals.Row<float>(0) : NULL))
    {
        return false;
    }
    const float* pSums = tileHeights.Row<float>(0);
    const float* pTotals = lookHeights ? tileTotals.Row<float>(0) : NULL;
    if (settings.seamless)
    {
        if (step.pass == 0)
        {
            tileHeightBlend.Clear();
            tileTotalBlend.Clear();
        }
        const SeamlessRegion region = {tileSize, step.tileColumn * tileSize, step.tileRow * tileSize,
                                       plan.size};
        AddSeamlessHeightPass(pSums, region, step.pass, tileHeightBlend.Row<float>(0));
        if (pTotals)
        {
            // The weights are the same for either part, so the total blends
            // as the sum does.
            AddSeamlessHeightPass(pTotals, region, step.pass, tileTotalBlend.Row<float>(0));
            pTotals = tileTotalBlend.Row<float>(0);
        }
        // Earlier passes only add to the blend; the heights are written from the complete one.
        if (step.pass != plan.passes - 1)
        {
            return true;
        }
        pSums = tileHeightBlend.Row<float>(0);
    }
    const TextureLook& look = DrawnTextureLook(settings.textureLook);
    const size_t firstColumn = static_cast<size_t>(step.tileColumn) * tileSize;
    for (int rr = 0; rr < tileSize; rr++)
    {
        // The same flip as in WriteTile, so each height lies at the place of its colour.
        const int rowFromTop = step.tileRow * tileSize + tileSize - 1 - rr;
        WORD* pHeight = heights.Row<WORD>(rowFromTop) + firstColumn;
        const float* pRow = pSums + static_cast<size_t>(rr) * tileSize;
        if (!pTotals)
        {
            for (int c = 0; c < tileSize; c++)
            {
                pHeight[c] = HeightSample(pRow[c]);
            }
            continue;
        }
        const float* pTotalRow = pTotals + static_cast<size_t>(rr) * tileSize;
        const DWORD* pLevels = tileLevels.Row<DWORD>(rr);
        const LookColumn* pColumns = lookColumns.data() + firstColumn;
        for (int c = 0; c < tileSize; c++)
        {
            const NoiseTexel levels = UnpackNoiseTexel(pLevels[c]);
            // The sum is blue minus green and the total blue plus green, so half their sum and
            // half their difference give the parts back: a total of 0.75 and a sum of 0.25 mean
            // blue 0.5 and green 0.25.
            const float fBlue = (pTotalRow[c] + pRow[c]) * 0.5f;
            const float fGreen = (pTotalRow[c] - pRow[c]) * 0.5f;
            pHeight[c] = LookHeightSample(look, LookTexelOfSums(fBlue, fGreen, levels.blue, levels.green),
                                          pColumns[c]);
        }
    }
    return true;
}

// Frees everything the job holds, finished or not; Begin also calls it with only part of it made.
void CTiledJob::End()
{
    image.Free();
    ReleaseTileObjects();
    // The memory of a large picture goes with it.
    std::vector<LookColumn>().swap(lookColumns);
    seamlessSums.Free();
    tileTexels.Free();
    heights.Free();
    tileHeights.Free();
    tileHeightBlend.Free();
    tileTotals.Free();
    tileTotalBlend.Free();
    tileLevels.Free();
    // Cleared only now, as ReleaseTileObjects above still had to see whether there were height
    // objects.
    floatHeights = false;
    lookHeights = false;
    active = false;
}
