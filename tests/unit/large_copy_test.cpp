// The larger copies and seamless mode on the fake device: the order and
// progress of the steps, the noise points of a tile against the screen's,
// one step per frame until the bitmap and the settings line of the copy's
// start are on the clipboard, a second command ignored, a reset that
// cancels, a Copy meanwhile that keeps the clipboard, a clipboard held by
// another program tried again on later frames, the notes of a copy's end
// going after a few seconds, the sizes greyed on a device that cannot draw
// the tiles, and T with its check mark.
#include <windows.h>

#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>
#include <string>
#include <vector>

#include "export/export_request.h"
#include "export/texture_clipboard.h"
#include "framework/application_clock.h"
#include "framework/platform_seams.h"
#include "picture/seamless.h"
#include "render/tiled_job.h"
#include "render/vertex_programs.h"
#include "resources/resource.h"
#include "tests/support/clipboard_contents.h"
#include "tests/unit/fake_scene_fixture.h"
#include "ui/job_commands.h"

namespace
{

// Drives the large copies and the tiled export, first as pure planning functions and then through
// the application on the fake device. A menu command starts a job, each drawn frame does one step
// of it, and the finished picture goes to the clipboard or to a file writer. The fixture replaces
// the clipboard, sleep, beep, memory and tick functions with ones that count, refuse or follow a
// clock moved by hand, so timing and ownership can be checked exactly. Progress and outcome are
// read from the job, the status note, the log of device calls and the real clipboard.
const char* const MARKER = "what the user had";
// A frame's worth of the copy's clock.
const DWORD FRAME_MS = 40;

// The copy's clock, which the test moves.
DWORD g_dwNow = 0;
// Returns the hand-moved clock, so waiting times pass without the test waiting.
DWORD WINAPI FakeTickCount()
{
    return g_dwNow;
}

// The clipboard's calls as another program's hold makes them fail, counted.
struct HandOverCounts
{
    int refusals;                 // opens still to refuse
    std::vector<DWORD> openTimes; // the clock at every try
    int sleeps;                   // waits of the window's thread
    int beeps;
    // Allocations less frees gives the blocks that were handed over and now belong to the
    // clipboard.
    int allocations;
    int frees;
};
HandOverCounts g_counts = {};

BOOL WINAPI RefusingOpen(HWND hOwner)
{
    // The time is noted before the refusal is decided, so failed tries are on record as well as
    // the one that succeeds.
    g_counts.openTimes.push_back(g_dwNow);
    if (g_counts.refusals > 0)
    {
        --g_counts.refusals;
        // Leaves the error code that a clipboard held by someone else would leave.
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return OpenClipboard(hOwner);
}

// Returns at once and just counts; a frame that waited for the clipboard would show up here.
void WINAPI CountingSleep(DWORD)
{
    ++g_counts.sleeps;
}

BOOL WINAPI CountingBeep(UINT)
{
    ++g_counts.beeps;
    return TRUE;
}

HGLOBAL WINAPI CountingAlloc(UINT uFlags, SIZE_T dwBytes)
{
    ++g_counts.allocations;
    return GlobalAlloc(uFlags, dwBytes);
}

HGLOBAL WINAPI CountingFree(HGLOBAL hMem)
{
    ++g_counts.frees;
    return GlobalFree(hMem);
}

TEST(LargeCopyPlanTest, StepsGoTileByTilePassByPassAndOctaveByOctave)
{
    struct PlanCase
    {
        // In the expected steps the fields are tile row, tile column, pass, first turn, number of
        // turns and whether the pass is read back. Step 1 is listed because it shows which of
        // turn, pass or tile moves on first.
        const char* name;
        int size;
        int tileSize;
        bool bSeamless;
        int drawnTurns;
        int turnsPerStep;
        int steps;
        LargeCopyStep second;
        LargeCopyStep last;
        int percentBeforeLast;
    };
    // The step count is tiles x passes x steps per pass. 1024 in tiles of 512 has 4 tiles,
    // seamless makes 4 passes of each, and 19 octaves one at a time make 19 steps: 4 x 4 x 19 =
    // 304. Seven octaves two at a time need 4 steps, the last of which draws one. The percentage
    // is cut, not rounded: 15 of 16 steps are 93.75 and give 93.
    const PlanCase cases[] = {
        {"512 in tiles of 128, a pass a step",
         512,
         128,
         false,
         8,
         32,
         16,
         {0, 1, 0, 0, 8, true},
         {3, 3, 0, 0, 8, true},
         93},
        {"2048 seamless in tiles of 128",
         2048,
         128,
         true,
         8,
         32,
         1024,
         {0, 0, 1, 0, 8, true},
         {15, 15, 3, 0, 8, true},
         99},
        {"2048 in tiles of 512, two octaves a step",
         2048,
         512,
         false,
         8,
         2,
         64,
         {0, 0, 0, 2, 2, false},
         {3, 3, 0, 6, 2, true},
         98},
        {"seven octaves two at a time: the last step draws one",
         512,
         512,
         false,
         7,
         2,
         4,
         {0, 0, 0, 2, 2, false},
         {0, 0, 0, 6, 1, true},
         75},
        {"1024 seamless with heights, one octave a step",
         1024,
         512,
         true,
         19,
         1,
         304,
         {0, 0, 0, 1, 1, false},
         {1, 1, 3, 18, 1, true},
         99},
        {"no octave drawn: a pass is still a step",
         512,
         256,
         false,
         0,
         8,
         4,
         {0, 1, 0, 0, 0, true},
         {1, 1, 0, 0, 0, true},
         75},
        {"the command line's 4096 in tiles of 2048",
         4096,
         2048,
         false,
         21,
         ALL_NOISE_TURNS,
         4,
         {0, 1, 0, 0, 21, true},
         {1, 1, 0, 0, 21, true},
         75},
    };
    for (const PlanCase& planCase : cases)
    {
        SCOPED_TRACE(planCase.name);
        const LargeCopyPlan plan = MakeLargeCopyPlan(planCase.size, planCase.tileSize, planCase.bSeamless,
                                                     planCase.drawnTurns, planCase.turnsPerStep);
        ASSERT_EQ(planCase.steps, LargeCopyStepCount(plan));
        for (const auto& expected :
             {std::make_pair(1, planCase.second), std::make_pair(planCase.steps - 1, planCase.last)})
        {
            SCOPED_TRACE(expected.first);
            const LargeCopyStep at = LargeCopyStepAt(plan, expected.first);
            EXPECT_EQ(expected.second.tileRow, at.tileRow);
            EXPECT_EQ(expected.second.tileColumn, at.tileColumn);
            EXPECT_EQ(expected.second.pass, at.pass);
            EXPECT_EQ(expected.second.firstTurn, at.firstTurn);
            EXPECT_EQ(expected.second.turnCount, at.turnCount);
            EXPECT_EQ(expected.second.readBack, at.readBack);
        }
        // Every pass of every tile draws each of its octaves once, in order,
        // and is read back once, after its last.
        int nextTurn = 0, passesRead = 0;
        // Walks the whole plan, so that an octave left out, drawn twice or out of order is found
        // even between the two steps compared above.
        for (int step = 0; step < planCase.steps; step++)
        {
            const LargeCopyStep at = LargeCopyStepAt(plan, step);
            ASSERT_EQ(nextTurn, at.firstTurn) << step;
            nextTurn += at.turnCount;
            if (at.readBack)
            {
                // A read-back is due just when the pass has all its octaves; earlier it would
                // fetch an unfinished tile.
                ASSERT_EQ(planCase.drawnTurns, nextTurn) << step;
                // The number of passes read so far must equal the place of this one, counted by
                // tile row, then column, then pass.
                ASSERT_EQ(passesRead,
                          (at.tileRow * plan.tilesPerSide + at.tileColumn) * plan.passes + at.pass);
                ++passesRead;
                nextTurn = 0;
            }
        }
        EXPECT_EQ(plan.tilesPerSide * plan.tilesPerSide * plan.passes, passesRead);
        EXPECT_EQ(0, LargeCopyPercent(plan, 0));
        EXPECT_EQ(planCase.percentBeforeLast, LargeCopyPercent(plan, planCase.steps - 1));
        // 100 is reached once all steps are done; before the last one it has to stay below.
        EXPECT_EQ(100, LargeCopyPercent(plan, planCase.steps));
    }
    EXPECT_EQ(512, LargeCopySizeOfCommand(IDM_COPY_TEXTURE_512));
    EXPECT_EQ(1024, LargeCopySizeOfCommand(IDM_COPY_TEXTURE_1024));
    EXPECT_EQ(2048, LargeCopySizeOfCommand(IDM_COPY_TEXTURE_2048));
    // 0 marks a command that is not one of the large sizes, as with the plain Copy.
    EXPECT_EQ(0, LargeCopySizeOfCommand(IDM_COPY_TEXTURE));
}

// The tile is a power of two from 128 up, no larger than the copy, the limit or the largest
// texture. A tile is drawn as one list of points, so side x side must not exceed the primitive
// count, and the highest index, one less, must not exceed the largest vertex index.
TEST(LargeCopyPlanTest, TheTileIsTheLargestPowerOfTwoTheDeviceDrawsInOneGoUpToTheLimit)
{
    struct TileCase
    {
        const char* name;
        DWORD maxTexture;
        DWORD maxPrimitiveCount;
        DWORD maxVertexIndex;
        int size;
        int limit;
        int tileSize;
    };
    // Wine's answers on Mesa's llvmpipe.
    const DWORD WINE_PRIMITIVES = 5592405, WINE_INDEX = 16777215;
    // 1024 x 1024 is 0x100000 points, so a primitive count of 0xFFFFF falls one short and the tile
    // drops to 512. With 5592405 primitives, 2048 x 2048 = 4194304 points fit and 4096 x 4096 =
    // 16777216 do not. When even 128 x 128 = 16384 points are too many, the answer is 0.
    const TileCase cases[] = {
        {"Wine, a copy in the window", 16384, WINE_PRIMITIVES, WINE_INDEX, 2048, WINDOW_COPY_TILE_LIMIT, 512},
        {"Wine, the command line", 16384, WINE_PRIMITIVES, WINE_INDEX, 4096, BATCH_COPY_TILE_LIMIT, 512},
        {"Wine up to 2048", 16384, WINE_PRIMITIVES, WINE_INDEX, 4096, 2048, 2048},
        {"Wine without a limit: 4096 x 4096 points are too many for one draw", 16384, WINE_PRIMITIVES,
         WINE_INDEX, 4096, 8192, 2048},
        {"a copy smaller than the limit is one tile", 16384, WINE_PRIMITIVES, WINE_INDEX, 256, 2048, 256},
        {"an export of 128", 16384, WINE_PRIMITIVES, WINE_INDEX, 128, 2048, 128},
        {"one primitive short of 1024 x 1024", 16384, 0xFFFFF, 0xFFFFF, 2048, 2048, 512},
        {"one vertex index short of 1024 x 1024", 16384, 0x100000, 0xFFFFE, 2048, 2048, 512},
        {"render targets of 1024 at most", 1024, 0xFFFFFF, 0xFFFFFF, 4096, 4096, 1024},
        {"exactly 128 x 128 points", 16384, 16384, 16383, 2048, 512, 128},
        {"too few points even for the smallest", 16384, 16383, 0xFFFFF, 2048, 512, 0},
        {"render targets of 64", 64, 0xFFFFF, 0xFFFFF, 512, 512, 0},
    };
    for (const TileCase& tileCase : cases)
    {
        SCOPED_TRACE(tileCase.name);
        D3DCAPS9 caps = {};
        caps.MaxTextureWidth = caps.MaxTextureHeight = tileCase.maxTexture;
        caps.MaxPrimitiveCount = tileCase.maxPrimitiveCount;
        caps.MaxVertexIndex = tileCase.maxVertexIndex;
        EXPECT_EQ(tileCase.tileSize, ChooseCopyTileSize(caps, tileCase.size, tileCase.limit));
        // This question is asked without a size or limit, and must agree with whether a tile could
        // be chosen.
        EXPECT_EQ(tileCase.tileSize != 0, DeviceCanDrawCopyTiles(caps));
    }
}

// By frames, the turns fall as the points per turn grow: 256 x 256 x 8 turns, 512 x 512 x 2 turns
// and 512 x 512 x 2 targets x 1 turn are all 524288 points. A tile of 1024 exceeds that in a
// single turn but still gets one, since a step that drew nothing would not get the copy any
// further. At once, the size of the tile does not matter.
TEST(LargeCopyPlanTest, AFrameDrawsAsManyOctavesAsItsPointsAllowAndAtOnceIsAWholePass)
{
    struct PaceCase
    {
        int tileSize;
        int targets;
        CopyPace pace;
        int turnsPerStep;
    };
    const PaceCase cases[] = {
        {128, 1, COPY_PACE_FRAMES, ALL_NOISE_TURNS},
        {128, 2, COPY_PACE_FRAMES, 16},
        {256, 1, COPY_PACE_FRAMES, 8},
        {256, 2, COPY_PACE_FRAMES, 4},
        {512, 1, COPY_PACE_FRAMES, 2},
        {512, 2, COPY_PACE_FRAMES, 1},
        {1024, 1, COPY_PACE_FRAMES, 1},
        {2048, 2, COPY_PACE_AT_ONCE, ALL_NOISE_TURNS},
        {128, 1, COPY_PACE_AT_ONCE, ALL_NOISE_TURNS},
    };
    for (const PaceCase& paceCase : cases)
    {
        SCOPED_TRACE(testing::Message() << paceCase.tileSize << " x " << paceCase.targets
                                        << (paceCase.pace == COPY_PACE_AT_ONCE ? " at once" : " by frames"));
        EXPECT_EQ(paceCase.turnsPerStep,
                  CopyTurnsPerStep(paceCase.tileSize, paceCase.targets, paceCase.pace));
    }
}

TEST(LargeCopyPlanTest, ACopyTexelHasTheSameNoisePointInTilesOfAnySizeAndAScreenTexelsAtItsPlace)
{
    const int n = SMALLEST_COPY_TILE;
    std::vector<NoiseGridVertex> screen(n * n);
    FillNoiseGridVertices(screen.data(), n);
    std::vector<NoiseGridVertex> small(n * n);
    for (int size : {512, 2048})
    {
        // Copy texels per screen texel along a side: 4 for a copy of 512 and 16 for one of 2048.
        const int density = size / n;
        for (int tileSize : {128, 256, 512})
        {
            SCOPED_TRACE(testing::Message() << size << " in tiles of " << tileSize);
            const int tilesPerSide = size / tileSize;
            // Where a target of the tile's size has its points.
            std::vector<NoiseGridVertex> grid(static_cast<size_t>(tileSize) * tileSize);
            FillNoiseGridVertices(grid.data(), tileSize);
            std::vector<NoiseGridVertex> tile(grid.size());
            int nShared = 0;
            // Takes the first and the last row of tiles, and a single row once: with 16 tiles a
            // side these are rows 0 and 15. This covers both borders without filling all the
            // tiles.
            for (int tileRow = 0; tileRow<tilesPerSide; tileRow += tilesPerSide> 1 ? tilesPerSide - 1 : 1)
            {
                // Steps past the middle, so 16 tiles a side give columns 0 and 9, and a single
                // tile gives column 0.
                for (int tileColumn = 0; tileColumn < tilesPerSide; tileColumn += tilesPerSide / 2 + 1)
                {
                    FillCopyTilePoints(size, tileSize, tileRow, tileColumn, tile.data());
                    for (size_t i = 0; i < tile.size(); i++)
                    {
                        // The positions depend on the tile's size alone and not on its place in
                        // the picture; they are compared bit by bit, since a small shift could
                        // move a point to a neighbouring texel.
                        ASSERT_EQ(0, memcmp(grid[i].position, tile[i].position, sizeof(tile[i].position)))
                            << i;
                    }
                    // The tiles of 128 within it: the same noise point at every texel.
                    const int smallPerTile = tileSize / n;
                    for (int smallRow = 0; smallRow < smallPerTile; smallRow++)
                    {
                        for (int smallColumn = 0; smallColumn < smallPerTile; smallColumn++)
                        {
                            // Numbers the small tile within the whole copy: in tiles of 512 there
                            // are 4 small ones a side, so small row 2 of tile row 3 is row 14.
                            FillCopyTilePoints(size, n, tileRow * smallPerTile + smallRow,
                                               tileColumn * smallPerTile + smallColumn, small.data());
                            for (int j = 0; j < n; j++)
                            {
                                // Finds the start of the small tile's row j inside the larger
                                // tile, whose rows are tileSize points long.
                                const NoiseGridVertex* pRow =
                                    &tile[static_cast<size_t>(smallRow * n + j) * tileSize + smallColumn * n];
                                for (int k = 0; k < n; k++)
                                {
                                    // Compared by bytes, because a difference in the last bit
                                    // could change the noise and make the picture depend on the
                                    // device's tile size.
                                    ASSERT_EQ(0, memcmp(small[j * n + k].noisePoint, pRow[k].noisePoint,
                                                        sizeof(pRow[k].noisePoint)))
                                        << smallRow * n + j << ", " << smallColumn * n + k;
                                }
                            }
                        }
                    }
                    // Copy texel (k * size / 128, j * size / 128) has screen texel (k, j)'s.
                    for (int j = 0; j < tileSize; j++)
                    {
                        const int row = tileRow * tileSize + j;
                        for (int k = 0; k < tileSize; k++)
                        {
                            const int column = tileColumn * tileSize + k;
                            // Texels between the screen's points have no counterpart there. At a
                            // density of 4, copy texel (8, 12) is the screen's (2, 3), while (9,
                            // 12) is skipped.
                            if (row % density != 0 || column % density != 0)
                            {
                                continue;
                            }
                            ++nShared;
                            const NoiseGridVertex& point = tile[static_cast<size_t>(j) * tileSize + k];
                            const NoiseGridVertex& shared = screen[(row / density) * n + column / density];
                            ASSERT_EQ(shared.noisePoint[0], point.noisePoint[0]) << row << ", " << column;
                            ASSERT_EQ(shared.noisePoint[1], point.noisePoint[1]) << row << ", " << column;
                        }
                    }
                }
            }
            // Shows that shared points were found, as the comparison above would also pass if all
            // were skipped.
            EXPECT_GT(nShared, 0);
        }
    }
    // Tiles of 128 are the screen's target: its very positions.
    FillCopyTilePoints(512, n, 1, 2, small.data());
    for (size_t i = 0; i < small.size(); i++)
    {
        ASSERT_EQ(0, memcmp(screen[i].position, small[i].position, sizeof(small[i].position))) << i;
    }
}

class LargeCopyTest : public SceneOnFakeDeviceTest
{
protected:
    void SetUp() override
    {
        SceneOnFakeDeviceTest::SetUp();
        hWnd = CreateSceneWindow();
        ASSERT_NE(nullptr, hWnd);
        g_counts = HandOverCounts();
        g_dwNow = 1000000;
        // The original table is saved before the replacements go in, for TearDown to put back.
        platformCalls = clipboardSeams;
        clipboardSeams.sleep = CountingSleep;
        clipboardSeams.openClipboard = RefusingOpen;
        clipboardSeams.messageBeep = CountingBeep;
        clipboardSeams.globalAlloc = CountingAlloc;
        clipboardSeams.globalFree = CountingFree;
        clipboardSeams.tickCount = FakeTickCount;
        PutMarker();
    }

    void TearDown() override
    {
        // The scene is torn down while the replaced functions are still in place, so what it frees
        // goes through the same table as what it allocated.
        SceneOnFakeDeviceTest::TearDown();
        clipboardSeams = platformCalls;
        // A test may leave the application's clock frozen; restarting it keeps that from reaching
        // the next test.
        RestartApplicationClock();
        DestroySceneWindow(hWnd);
    }

    void PutMarker()
    {
        // Calls the system directly and not through the replaced table, so it is neither refused
        // nor counted.
        ASSERT_TRUE(OpenClipboard(NULL));
        EmptyClipboard();
        // The terminating zero is included, since CF_TEXT is read up to it.
        const size_t length = strlen(MARKER) + 1;
        HGLOBAL hText = GlobalAlloc(GMEM_MOVEABLE, length);
        memcpy(GlobalLock(hText), MARKER, length);
        GlobalUnlock(hText);
        // From here on the memory belongs to the clipboard and must not be freed by the test.
        SetClipboardData(CF_TEXT, hText);
        CloseClipboard();
    }

    // Takes the path of a menu choice through the message handler, so the checks for a busy job or
    // a greyed size are included.
    void Command(UINT command) { app.HandleMessage(hWnd, WM_COMMAND, MAKEWPARAM(command, 0), 0); }

    // A frame, FRAME_MS after the last one.
    void Frame()
    {
        // The clock moves before the frame is drawn, so the frame already sees the new time.
        g_dwNow += FRAME_MS;
        ASSERT_EQ(S_OK, app.DrawScene());
    }

    // Frames until the copy has drawn its last tile or has ended.
    void FramesUntilTheTilesAreIn()
    {
        // Stops as well when a bitmap is waiting for the clipboard, because the drawing is then
        // over though the job is still active. The limit of 1000 frames keeps a copy that does not
        // get on from hanging the test.
        for (int frame = 0;
             frame < 1000 && app.tiledJob.Active() && app.textureCopies.WaitingBitmap() == NULL; frame++)
        {
            Frame();
        }
    }

    void FramesUntilTheCopyEnds()
    {
        for (int frame = 0; frame < 1000 && app.tiledJob.Active(); frame++)
        {
            Frame();
        }
        ASSERT_FALSE(app.tiledJob.Active());
    }

    static std::string SettingsLineOf(const SceneSettings& settings)
    {
        char strLine[SETTINGS_LINE_SIZE];
        FormatSettingsLine(settings, strLine, sizeof(strLine));
        return strLine;
    }

    // The noise passes begun into the copy's own target.
    int TilePasses() const
    {
        int nPasses = 0;
        for (const FakeCall& call : FakeLog().calls)
        {
            // Counts scenes that are not the device's own and whose target is not the screen's
            // noise texture, which leaves those drawn for a tile.
            nPasses += call.name == "BeginScene" && call.kind != "Device" && !call.objects.empty() &&
                       call.objects[0] != app.renderer.Objects().noiseTarget;
        }
        return nPasses;
    }

    UINT MenuState(UINT command) { return GetMenuState(GetMenu(hWnd), command, MF_BYCOMMAND); }

    HWND hWnd = NULL;
    ClipboardSeams platformCalls = {};
};

TEST_F(LargeCopyTest, AFewOctavesAFrameUntilTheBitmapIsOnTheClipboardAndASecondCommandIsRefused)
{
    struct FrameCase
    {
        const char* name;
        DWORD maxPrimitiveCount; // and one vertex index fewer
        int tileSize;
        int frames;
        int drawsPerFrame;
    };
    // The default eight octaves.
    const FrameCase cases[] = {
        {"tiles of 128: a tile's whole pass a frame", 16384, 128, 16, 8},
        {"one tile of 512: two octaves a frame", 0xFFFFF, 512, 4, 2},
    };
    BringUp();
    PaintTargetAtEndScene([](UINT column, UINT row) -> DWORD { return 0xFF000000u | (column << 8) | row; });
    ASSERT_EQ(S_OK, app.AdvanceScene());
    for (const FrameCase& frameCase : cases)
    {
        SCOPED_TRACE(frameCase.name);
        app.deviceCaps.MaxPrimitiveCount = frameCase.maxPrimitiveCount;
        // 16384 points have indices up to 16383, so one index fewer than primitives is just
        // enough.
        app.deviceCaps.MaxVertexIndex = frameCase.maxPrimitiveCount - 1;
        EXPECT_EQ(0u, MenuState(IDM_COPY_TEXTURE_512) & MF_GRAYED);
        PutMarker();
        g_counts.beeps = 0;
        app.settings.noiseOffset[0] = 0.25f;
        // Taken before the command, as the text beside the bitmap must describe the settings at
        // the copy's start even if they change later.
        const std::string strStartLine = SettingsLineOf(app.settings);

        Command(IDM_COPY_TEXTURE_512);
        ASSERT_TRUE(app.tiledJob.Active());
        EXPECT_EQ(frameCase.tileSize, app.tiledJob.Plan().tileSize);
        EXPECT_STREQ("Copying 512 x 512: 0 %", app.statusNote.Text());
        // 8 octaves over 8 draws a frame make 1 frame a tile; over 2 draws they make 4.
        const int framesPerTile = 8 / frameCase.drawsPerFrame;
        for (int frame = 1; frame <= frameCase.frames; frame++)
        {
            SCOPED_TRACE(frame);
            FakeLog().Clear();
            if (frame == 2)
            {
                Command(IDM_COPY_TEXTURE_2048);
                EXPECT_EQ(512, app.tiledJob.Plan().size) << "the copy under way goes on alone";
                EXPECT_STREQ("Busy: one copy or export at a time", app.sceneReadout.Message())
                    << "and says so";
                // A key meanwhile changes the screen's settings, not the copy's.
                app.HandleMessage(hWnd, WM_KEYDOWN, 'D', 1);
                ASSERT_NE(strStartLine, SettingsLineOf(app.settings));
                // The command and the key may have logged calls of their own, and the counts below
                // are meant for this frame's drawing.
                FakeLog().Clear();
            }
            // Fetched before the frame is drawn, because the copy's last frame frees the target
            // and the job then answers NULL.
            IDirect3DSurface9* pTileTarget = app.tiledJob.TileTarget();
            ASSERT_EQ(S_OK, app.DrawScene());
            EXPECT_EQ(1, TilePasses());
            const double tilePoints = frameCase.tileSize * frameCase.tileSize;
            EXPECT_EQ(frameCase.drawsPerFrame,
                      FakeLog().Count("DrawPrimitive", {D3DPT_POINTLIST, 0, tilePoints}));
            const int firstDraw = FakeLog().IndexOf("DrawPrimitive", {D3DPT_POINTLIST, 0, tilePoints});
            // The tile's first octave replaces what its target held; those of
            // its later frames blend into what the earlier ones drew.
            const bool bFirstOfTile = (frame - 1) % framesPerTile == 0;
            const int blendOff = FakeLog().IndexOf("SetRenderState", {D3DRS_ALPHABLENDENABLE, FALSE});
            const int blendOn = FakeLog().IndexOf("SetRenderState", {D3DRS_ALPHABLENDENABLE, TRUE});
            // Blending must be set before the first draw of the frame. Blending in a tile's first
            // frame would mix in the previous tile; leaving it off in a later frame would discard
            // the octaves drawn so far. An index of -1 means the call was not made.
            EXPECT_EQ(bFirstOfTile, blendOff >= 0 && blendOff < firstDraw);
            EXPECT_EQ(!bFirstOfTile, blendOn >= 0 && blendOn < firstDraw);
            // Read back after the tile's last octave only.
            int nReads = 0;
            for (const FakeCall& call : FakeLog().calls)
            {
                nReads += call.name == "LockRect" && call.target == pTileTarget;
            }
            // Reading back is left to the frame that completes the tile, as 4 of 4 or each frame
            // when a tile takes one.
            EXPECT_EQ(frame % framesPerTile == 0 ? 1 : 0, nReads);
            // Halfway is frame 8 of 16 or frame 2 of 4; both must show 50 percent.
            if (frame == frameCase.frames / 2)
            {
                EXPECT_STREQ("Copying 512 x 512: 50 %", app.statusNote.Text());
                EXPECT_FALSE(ReadClipboard(NULL).bHasBitmap) << "nothing before the last tile";
            }
        }
        EXPECT_FALSE(app.tiledJob.Active());
        EXPECT_STREQ("", app.statusNote.Text());
        const ClipboardContents contents = ReadClipboard(NULL);
        ASSERT_TRUE(contents.bHasBitmap);
        const BITMAPINFOHEADER header = BitmapHeaderOf(contents.bitmap);
        EXPECT_EQ(512, header.biWidth);
        EXPECT_EQ(512, header.biHeight);
        // The block may be larger than asked for, since GlobalAlloc can round sizes up, so a lower
        // bound is checked.
        ASSERT_GE(contents.bitmap.size(), ClipboardBitmapSize(512, 512));
        EXPECT_EQ(strStartLine, contents.text) << "beside it the settings line of the copy's start";
        EXPECT_EQ(0, g_counts.sleeps);
        EXPECT_EQ(1, g_counts.beeps) << "the second command's, refused";
        EXPECT_EQ(nullptr, app.tiledJob.TileTarget()) << "the copy's device objects go with it";
        EXPECT_EQ(nullptr, app.tiledJob.TilePoints());
        EXPECT_EQ(nullptr, app.tiledJob.TileRenderer());

        FakeLog().Clear();
        ASSERT_EQ(S_OK, app.DrawScene());
        EXPECT_EQ(0, TilePasses()) << "frames after the copy do no copy work";
    }
}

TEST_F(LargeCopyTest, AResetDuringTheCopyCancelsItAndTheClipboardKeepsWhatItHad)
{
    BringUp();
    ASSERT_EQ(S_OK, app.AdvanceScene());
    Command(IDM_COPY_TEXTURE_1024);
    // Two frames are drawn first, so that the reset meets a copy that has already drawn tiles and
    // holds device objects.
    ASSERT_EQ(S_OK, app.DrawScene());
    ASSERT_EQ(S_OK, app.DrawScene());
    ASSERT_TRUE(app.tiledJob.Active());

    // Windows raises this number whenever the clipboard's contents change, so an equal number
    // later proves that nothing was written, not even the same contents again.
    const DWORD dwSequence = GetClipboardSequenceNumber();
    // This is the step before a device reset in which resources that do not survive it are
    // released; an unfinished copy loses its target here and has to end.
    ASSERT_EQ(S_OK, app.FreeVolatileResources());
    EXPECT_FALSE(app.tiledJob.Active());
    EXPECT_TRUE(app.tiledJob.Image().Empty()) << "the picture's memory is freed";
    EXPECT_STREQ("Copy cancelled: the device was reset", app.statusNote.Text());
    ASSERT_EQ(S_OK, app.BuildVolatileResources());
    // Draws once more after the reset to show that the cancelled copy does not resume.
    ASSERT_EQ(S_OK, app.DrawScene());
    EXPECT_FALSE(app.tiledJob.Active()) << "not taken up again";
    EXPECT_EQ(dwSequence, GetClipboardSequenceNumber());
    const ClipboardContents contents = ReadClipboard(NULL);
    EXPECT_FALSE(contents.bHasBitmap);
    EXPECT_EQ(MARKER, contents.text);

    // The next copy works, and clears the note.
    Command(IDM_COPY_TEXTURE_512);
    EXPECT_STREQ("Copying 512 x 512: 0 %", app.statusNote.Text());
}

TEST_F(LargeCopyTest, ACopyThatSucceedsMeanwhileKeepsTheClipboardAndTheLargerCopySaysSo)
{
    struct OvertakingCase
    {
        const char* name;
        bool bWhileHeld;  // the picture is done and waits for a clipboard that another program holds
        int copyRefusals; // of the Copy's own tries
        bool bOvertaken;
    };
    // What counts is whether the plain Copy succeeded. In the first two cases it did, and the
    // larger copy, started earlier, must give way. In the third it was refused throughout, so the
    // larger copy still has the right to the clipboard.
    const OvertakingCase cases[] = {
        {"Copy while the tiles are drawn", false, 0, true},
        {"Copy while the picture waits for the clipboard", true, 0, true},
        {"a Copy that found the clipboard held throughout", false, INT_MAX, false},
    };
    BringUp();
    ASSERT_EQ(S_OK, app.AdvanceScene());
    for (const OvertakingCase& overtaking : cases)
    {
        SCOPED_TRACE(overtaking.name);
        PutMarker();
        g_counts = HandOverCounts();
        Command(IDM_COPY_TEXTURE_512);
        Frame();
        Frame();
        if (overtaking.bWhileHeld)
        {
            // Refuses every try, so the finished picture stays with the job while it waits.
            g_counts.refusals = INT_MAX;
            FramesUntilTheTilesAreIn();
            Frame();
            ASSERT_TRUE(app.tiledJob.Active());
            ASSERT_NE(nullptr, app.textureCopies.WaitingBitmap()) << "waiting for the clipboard";
            // The other program lets go just before the plain Copy, which therefore succeeds ahead
            // of the waiting picture.
            g_counts.refusals = 0;
        }
        else
        {
            g_counts.refusals = overtaking.copyRefusals;
        }
        Command(IDM_COPY_TEXTURE);
        // Frees the clipboard for the larger copy after the plain Copy has used up its tries.
        g_counts.refusals = 0;
        // Read after the plain Copy, so that any write by the larger copy would show as a change.
        const DWORD dwAfterCopy = GetClipboardSequenceNumber();
        FramesUntilTheCopyEnds();

        const ClipboardContents contents = ReadClipboard(NULL);
        ASSERT_TRUE(contents.bHasBitmap);
        // The width tells whose picture it is: the screen's texture has 128 texels a side, the
        // larger copy 512.
        EXPECT_EQ(overtaking.bOvertaken ? 128 : 512, BitmapHeaderOf(contents.bitmap).biWidth);
        EXPECT_EQ(SettingsLineOf(app.settings), contents.text);
        EXPECT_EQ(overtaking.bOvertaken ? "Copy 512 x 512 dropped for a later Copy" : "",
                  std::string(app.statusNote.Text()));
        if (overtaking.bOvertaken)
        {
            EXPECT_EQ(dwAfterCopy, GetClipboardSequenceNumber()) << "the larger copy left it alone";
        }
        EXPECT_EQ(overtaking.bOvertaken ? 0 : 1, g_counts.beeps) << "only the failed Copy beeps";
        // Exactly one allocated block is not freed: the bitmap that the clipboard took over. The
        // picture of the copy that lost must have been released.
        EXPECT_EQ(g_counts.allocations - 1, g_counts.frees) << "the one bitmap on the clipboard is kept";
        EXPECT_TRUE(app.tiledJob.Image().Empty());
    }
}

TEST_F(LargeCopyTest, AClipboardHeldByAnotherProgramIsTriedOnLaterFramesForFiveSecondsWithoutWaiting)
{
    struct HoldCase
    {
        const char* name;
        int refusals;
        bool bResetMeanwhile;
        bool bHandedOver;
    };
    const HoldCase cases[] = {
        {"free at once", 0, false, true},
        {"held for three tries", 3, false, true},
        {"held for three tries, with a reset meanwhile", 3, true, true},
        {"held throughout", INT_MAX, false, false},
    };
    BringUp();
    ASSERT_EQ(S_OK, app.AdvanceScene());
    for (const HoldCase& hold : cases)
    {
        SCOPED_TRACE(hold.name);
        PutMarker();
        g_counts = HandOverCounts();
        g_counts.refusals = hold.refusals;
        Command(IDM_COPY_TEXTURE_512);
        FramesUntilTheTilesAreIn();
        // The first try belongs to the frame that finishes the last tile, so a free clipboard
        // costs no additional frame.
        ASSERT_EQ(1u, g_counts.openTimes.size()) << "tried as the last tile is in";
        if (hold.refusals > 0)
        {
            EXPECT_STREQ("Copying 512 x 512: 100 %", app.statusNote.Text()) << "while it waits";
        }
        // The picture is already in ordinary memory, so a reset at this point must leave the job
        // waiting and not cancel it.
        if (hold.bResetMeanwhile)
        {
            ASSERT_TRUE(app.tiledJob.Active());
            ASSERT_EQ(S_OK, app.FreeVolatileResources());
            ASSERT_EQ(S_OK, app.BuildVolatileResources());
            EXPECT_TRUE(app.tiledJob.Active()) << "a finished picture needs no device";
        }
        FramesUntilTheCopyEnds();

        EXPECT_EQ(0, g_counts.sleeps) << "the frames never wait for the clipboard";
        const std::vector<DWORD>& tries = g_counts.openTimes;
        for (size_t i = 1; i < tries.size(); i++)
        {
            // A try comes with the first frame at least 100 ms after the previous one. Frames are
            // 40 ms apart, so those at 40 and 80 are too early and the one at 120 tries again,
            // inside the bound of 140.
            EXPECT_GE(tries[i] - tries[i - 1], 100u) << "try " << i;
            EXPECT_LT(tries[i] - tries[i - 1], 100u + FRAME_MS) << "try " << i;
        }
        const ClipboardContents contents = ReadClipboard(NULL);
        if (hold.bHandedOver)
        {
            // Three refusals make four tries, the last of which succeeds.
            EXPECT_EQ(static_cast<size_t>(hold.refusals) + 1, tries.size());
            ASSERT_TRUE(contents.bHasBitmap);
            EXPECT_EQ(512, BitmapHeaderOf(contents.bitmap).biWidth);
            EXPECT_EQ(SettingsLineOf(app.settings), contents.text);
            EXPECT_STREQ("", app.statusNote.Text());
            EXPECT_EQ(0, g_counts.beeps);
            // Once the clipboard has accepted the block, freeing it here would destroy what the
            // user copied.
            EXPECT_EQ(0, g_counts.frees) << "the bitmap is the clipboard's";
            continue;
        }
        // The tries end with the first one at or after 5000 ms. At 120 ms apart that is 42 x 120 =
        // 5040, within the upper bound of 5140.
        EXPECT_GE(tries.back() - tries.front(), 5000u);
        EXPECT_LT(tries.back() - tries.front(), 5000u + 100u + FRAME_MS) << "then it gives up";
        EXPECT_FALSE(contents.bHasBitmap);
        EXPECT_EQ(MARKER, contents.text);
        EXPECT_STREQ("Copy 512 x 512: clipboard busy; try Export", app.statusNote.Text());
        EXPECT_EQ(1, g_counts.beeps);
        // A picture that was not handed over still belongs to the copy, so each allocation needs
        // its own free.
        EXPECT_EQ(g_counts.allocations, g_counts.frees) << "the picture is dropped";
        EXPECT_TRUE(app.tiledJob.Image().Empty());
        const size_t nTries = tries.size();
        Frame();
        EXPECT_EQ(nTries, g_counts.openTimes.size()) << "no try after giving up";
    }
}

TEST_F(LargeCopyTest, ANoteOfACopysEndGoesAfterFiveSecondsEvenWhileStoppedAndTheProgressStays)
{
    BringUp();
    ASSERT_EQ(S_OK, app.AdvanceScene());
    // Stopped (Enter): the scene's clock stands still.
    app.animating = FALSE;
    // Freezes the clock that the animation follows. The notes must be timed by the tick count
    // instead, or they would stay on the screen for as long as the scene is stopped.
    ApplicationClock(ClockFreeze);

    Command(IDM_COPY_TEXTURE_1024);
    Frame();
    // Jumps a minute ahead, far past the life of a closing note, to show that the progress of a
    // running copy does not expire.
    g_dwNow += 60000;
    Frame();
    // 21 characters cover the fixed part up to the percentage, whose value is left open.
    EXPECT_EQ(0, strncmp("Copying 1024 x 1024: ", app.statusNote.Text(), 21)) << app.statusNote.Text();
    EXPECT_EQ(nullptr, strstr(app.statusNote.Text(), "100 %")) << "the progress stays while it runs";

    // Two seconds before the millisecond count wraps around, as it does
    // after 49 days.
    g_dwNow = 0xFFFFFFFFu - 2000u;
    ASSERT_EQ(S_OK, app.FreeVolatileResources());
    ASSERT_EQ(S_OK, app.BuildVolatileResources());
    const DWORD dwCancelled = g_dwNow;
    EXPECT_STREQ("Copy cancelled: the device was reset", app.statusNote.Text());
    // The unsigned difference is right across the wrap: after 51 frames the clock reads 39, and
    // the difference is still 2040. The loop makes its last check at 4960 ms, so the frame after
    // it falls on exactly 5000.
    while (g_dwNow - dwCancelled + FRAME_MS < 5000)
    {
        Frame();
        ASSERT_STREQ("Copy cancelled: the device was reset", app.statusNote.Text()) << g_dwNow - dwCancelled;
    }
    Frame();
    EXPECT_STREQ("", app.statusNote.Text()) << "gone after 5 s";
}

TEST_F(LargeCopyTest, ADeviceThatCannotDrawTheTilesGreysTheSizesAndIgnoresTheirCommands)
{
    struct CapsCase
    {
        const char* name;
        DWORD maxPrimitiveCount;
        DWORD maxVertexIndex;
        bool bGreyed;
    };
    // 128 x 128 is 16384 points with indices 0 to 16383, so the first case just suffices and the
    // others miss by one primitive or one index.
    const CapsCase cases[] = {
        {"enough for 128 x 128 points", 16384, 16383, false},
        {"too few primitives", 16383, 0xFFFFF, true},
        {"too few vertex indices", 0xFFFFF, 16382, true},
    };
    BringUp();
    for (const CapsCase& capsCase : cases)
    {
        SCOPED_TRACE(capsCase.name);
        // The limits change between the release and the rebuilding, as they would if the window
        // came back on another device, and the menu has to reflect them afterwards.
        ASSERT_EQ(S_OK, app.FreeVolatileResources());
        app.deviceCaps.MaxPrimitiveCount = capsCase.maxPrimitiveCount;
        app.deviceCaps.MaxVertexIndex = capsCase.maxVertexIndex;
        ASSERT_EQ(S_OK, app.BuildVolatileResources());
        for (UINT command : {IDM_COPY_TEXTURE_512, IDM_COPY_TEXTURE_1024, IDM_COPY_TEXTURE_2048})
        {
            EXPECT_EQ(capsCase.bGreyed, (MenuState(command) & MF_GRAYED) != 0) << command;
        }
        EXPECT_EQ(0u, MenuState(IDM_COPY_TEXTURE) & MF_GRAYED) << "the screen's copy stays";
        // A greyed item cannot be clicked, but the command can still arrive as a message, so the
        // handler has to refuse it too.
        Command(IDM_COPY_TEXTURE_2048);
        EXPECT_EQ(!capsCase.bGreyed, app.tiledJob.Active());
        // Ends the copy that the first case started, or the next case would find a job under way.
        app.EndPictureJobs();
    }
}

TEST_F(LargeCopyTest, AnExportsHeightsAreSpreadOverTheSameStepsAsItsColoursAndReadBackAfterTheLastOctave)
{
    struct PaceCase
    {
        const char* name;
        CopyPace pace;
        int stepsPerTile;
        int drawsPerStep; // into each of the two targets
    };
    // Tiles of 512, the fake's largest; eight octaves at the screen's detail.
    const PaceCase cases[] = {
        {"by frames: one octave into each target a step", COPY_PACE_FRAMES, 8, 1},
        {"at once: the whole pass a step", COPY_PACE_AT_ONCE, 1, 8},
    };
    BringUp();
    ASSERT_EQ(S_OK, app.AdvanceScene());
    for (const PaceCase& paceCase : cases)
    {
        SCOPED_TRACE(paceCase.name);
        ExportRequest request = DefaultExportRequest();
        request.size = 1024;
        request.maps = EXPORT_MAP_COLOUR | EXPORT_MAP_HEIGHT;
        request.detail = EXPORT_DETAIL_SCREEN;
        ASSERT_EQ(S_OK, app.pictureExport.Begin(request, paceCase.pace));
        ASSERT_TRUE(app.tiledJob.FloatHeights());
        ASSERT_EQ(512, app.tiledJob.Plan().tileSize);
        ASSERT_EQ(4 * paceCase.stepsPerTile, LargeCopyStepCount(app.tiledJob.Plan()));
        ASSERT_EQ(512u, app.renderer.Objects().heights.size)
            << "the height pass's objects of the tile's size";
        const double tilePoints = 512 * 512;
        // Runs through the first tile alone, which already shows where the clearing and the
        // reading back fall.
        for (int step = 0; step < paceCase.stepsPerTile; step++)
        {
            SCOPED_TRACE(step);
            FakeLog().Clear();
            // Calls the job's step directly rather than drawing frames, so the log holds nothing
            // but this step's work.
            ASSERT_TRUE(app.tiledJob.RunStep());
            // The factor of two stands for the colour target and the height target, which both
            // receive every octave of the step.
            EXPECT_EQ(2 * paceCase.drawsPerStep,
                      FakeLog().Count("DrawPrimitive", {D3DPT_POINTLIST, 0, tilePoints}));
            int nTileScenes = 0, nHeightScenes = 0;
            for (const FakeCall& call : FakeLog().calls)
            {
                if (call.name == "BeginScene" && call.kind == "RenderToSurface" && !call.objects.empty())
                {
                    nTileScenes += call.objects[0] == app.tiledJob.TileTarget();
                    nHeightScenes += call.objects[0] == app.renderer.Objects().heights.target;
                }
            }
            // One scene for each target in a step, even when the step draws several octaves.
            EXPECT_EQ(1, nTileScenes);
            EXPECT_EQ(1, nHeightScenes);
            // The float target is cleared before the pass's first octave only.
            EXPECT_EQ(step == 0 ? 1 : 0, FakeLog().Count("Clear", {0, D3DCLEAR_TARGET}));
            const bool bLast = step == paceCase.stepsPerTile - 1;
            // The float target is fetched to system memory once, when its last octave is in;
            // before that its sums are incomplete.
            EXPECT_EQ(bLast ? 1 : 0, FakeLog().Count("GetRenderTargetData"));
        }
        EXPECT_EQ(paceCase.stepsPerTile, app.tiledJob.StepsDone());
        app.EndPictureJobs();
        EXPECT_EQ(nullptr, app.renderer.Objects().heights.target)
            << "the tile-sized float target goes with the export";
        EXPECT_EQ(0u, app.renderer.Objects().heights.size);
    }
}

TEST_F(LargeCopyTest, AnExportsFilesAreWrittenWhileTheFramesGoOnAndAResetMeanwhileCancelsNothing)
{
    char strFolder[MAX_PATH] = "";
    GetTempPathA(sizeof(strFolder), strFolder);
    const std::string strFile = std::string(strFolder) + "tx.png";
    ExportRequest request = DefaultExportRequest();
    request.size = 256;
    request.maps = EXPORT_MAP_COLOUR | EXPORT_MAP_HEIGHT | EXPORT_MAP_NORMAL;
    request.detail = EXPORT_DETAIL_SCREEN;
    char strError[EXPORT_ERROR_SIZE] = "";
    ASSERT_TRUE(ExportMapPath(strFile.c_str(), EXPORT_MAP_COLOUR, request.paths[EXPORT_MAP_SLOT_COLOUR],
                              sizeof(request.paths[EXPORT_MAP_SLOT_COLOUR]), strError, sizeof(strError)));
    ASSERT_TRUE(ExportMapPath(strFile.c_str(), EXPORT_MAP_HEIGHT, request.paths[EXPORT_MAP_SLOT_HEIGHT],
                              sizeof(request.paths[EXPORT_MAP_SLOT_HEIGHT]), strError, sizeof(strError)));
    ASSERT_TRUE(ExportMapPath(strFile.c_str(), EXPORT_MAP_NORMAL, request.paths[EXPORT_MAP_SLOT_NORMAL],
                              sizeof(request.paths[EXPORT_MAP_SLOT_NORMAL]), strError, sizeof(strError)));
    // Files left by an earlier run would make the check for existing files at the end pass without
    // anything being written.
    for (const char* strPath : {request.paths[EXPORT_MAP_SLOT_COLOUR], request.paths[EXPORT_MAP_SLOT_HEIGHT],
                                request.paths[EXPORT_MAP_SLOT_NORMAL]})
    {
        DeleteFileA(strPath);
    }

    BringUp();
    ASSERT_EQ(S_OK, app.AdvanceScene());
    ASSERT_EQ(S_OK, app.pictureExport.Begin(request, COPY_PACE_FRAMES));
    const int stepCount = LargeCopyStepCount(app.tiledJob.Plan());
    for (int frame = 0; frame < stepCount; frame++)
    {
        // While tiles are still to be drawn there must be no writer, because the files need the
        // whole picture.
        ASSERT_EQ(nullptr, app.pictureExport.Writer()) << frame;
        ASSERT_EQ(S_OK, app.DrawScene());
    }
    // The last tile's frame hands the files to their writer and returns.
    ASSERT_TRUE(app.tiledJob.Active());
    // The handle of the writer shows that the files are being written apart from the frames, while
    // the job stays active until a later frame sees the writer finish.
    ASSERT_NE(nullptr, app.pictureExport.Writer());
    EXPECT_STREQ("Exporting 256 x 256: 100 %", app.statusNote.Text());
    EXPECT_EQ(nullptr, app.tiledJob.TileTarget()) << "the device is done with the export";
    EXPECT_EQ(nullptr, app.renderer.Objects().heights.target);
    EXPECT_NE(0u, MenuState(IDM_CANCEL_EXPORT) & MF_GRAYED) << "nothing left to cancel";

    ASSERT_EQ(S_OK, app.FreeVolatileResources());
    ASSERT_EQ(S_OK, app.BuildVolatileResources());
    EXPECT_TRUE(app.tiledJob.Active()) << "a reset does not stop the files";
    // Waits on the writer itself and not on a count of frames, since the time that writing takes
    // varies; the limit of two minutes only ends a test that hangs.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(app.pictureExport.Writer(), 120000));
    // The writer's end is noticed by the next frame, which closes the job and sets the note.
    ASSERT_EQ(S_OK, app.DrawScene());
    EXPECT_FALSE(app.tiledJob.Active());
    EXPECT_STREQ("Exported tx.png, tx_height.png, tx_normal.png", app.statusNote.Text());
    for (const char* strPath : {request.paths[EXPORT_MAP_SLOT_COLOUR], request.paths[EXPORT_MAP_SLOT_HEIGHT],
                                request.paths[EXPORT_MAP_SLOT_NORMAL]})
    {
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(strPath)) << strPath;
        DeleteFileA(strPath);
    }
}

TEST_F(LargeCopyTest, TAndTheMenuItemToggleSeamlessWithItsCheckMarkAndARegeneration)
{
    BringUp();
    ASSERT_EQ(S_OK, app.AdvanceScene());
    EXPECT_FALSE(app.settings.seamless);
    EXPECT_EQ(0u, MenuState(IDM_SEAMLESS) & MF_CHECKED);

    // The key and the menu item must have the same effect: the setting, its check mark and a
    // request for a new texture.
    app.HandleMessage(hWnd, WM_KEYDOWN, 'T', 1);
    EXPECT_TRUE(app.settings.seamless);
    EXPECT_TRUE(app.regenerateTexture);
    EXPECT_NE(0u, MenuState(IDM_SEAMLESS) & MF_CHECKED);
    // Only the calls of the regeneration are to be counted, so the log starts empty.
    FakeLog().Clear();
    ASSERT_EQ(S_OK, app.AdvanceScene());
    int nPasses = 0;
    for (const FakeCall& call : FakeLog().calls)
    {
        nPasses += call.name == "BeginScene" && call.kind != "Device";
    }
    // A seamless texture is put together from several noise passes, each in a scene of its own,
    // where the device's own scene is left out of the count.
    EXPECT_EQ(SEAMLESS_PASSES, nPasses);

    // The second change goes through the menu and switches back, so both ways in and both
    // directions are covered.
    Command(IDM_SEAMLESS);
    EXPECT_FALSE(app.settings.seamless);
    EXPECT_TRUE(app.regenerateTexture);
    EXPECT_EQ(0u, MenuState(IDM_SEAMLESS) & MF_CHECKED);
}

} // namespace
