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

#include "framework/application_clock.h"
#include "framework/platform_seams.h"
#include "resources/resource.h"
#include "scene/large_copy.h"
#include "scene/seamless.h"
#include "scene/texture_clipboard.h"
#include "scene/vertex_programs.h"
#include "tests/support/clipboard_contents.h"
#include "tests/unit/fake_scene_fixture.h"

namespace
{

const char* const MARKER = "what the user had";
// A frame's worth of the copy's clock.
const DWORD FRAME_MS = 40;

// The copy's clock, which the test moves.
DWORD g_dwNow = 0;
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
    int allocations;
    int frees;
};
HandOverCounts g_counts = {};

BOOL WINAPI RefusingOpen(HWND hOwner)
{
    g_counts.openTimes.push_back(g_dwNow);
    if (g_counts.refusals > 0)
    {
        --g_counts.refusals;
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return OpenClipboard(hOwner);
}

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

TEST(LargeCopyPlanTest, StepsGoTileByTileFromTheTopAndTheirPercentReachesAHundredOnlyAtTheEnd)
{
    struct PlanCase
    {
        int size;
        bool bSeamless;
        int steps;
        LargeCopyStep last;
        int percentBeforeLast;
    };
    const PlanCase cases[] = {
        {512, false, 16, {3, 3, 0}, 93},     {1024, false, 64, {7, 7, 0}, 98},
        {2048, false, 256, {15, 15, 0}, 99}, {512, true, 64, {3, 3, 3}, 98},
        {2048, true, 1024, {15, 15, 3}, 99},
    };
    for (const PlanCase& planCase : cases)
    {
        SCOPED_TRACE(testing::Message() << planCase.size << (planCase.bSeamless ? " seamless" : ""));
        const LargeCopyPlan plan = MakeLargeCopyPlan(planCase.size, planCase.bSeamless);
        ASSERT_EQ(planCase.steps, LargeCopyStepCount(plan));
        const LargeCopyStep last = LargeCopyStepAt(plan, planCase.steps - 1);
        EXPECT_EQ(planCase.last.tileRow, last.tileRow);
        EXPECT_EQ(planCase.last.tileColumn, last.tileColumn);
        EXPECT_EQ(planCase.last.pass, last.pass);
        // Every pass of a tile before the next tile, along the top row first.
        const LargeCopyStep second = LargeCopyStepAt(plan, 1);
        EXPECT_EQ(0, second.tileRow);
        EXPECT_EQ(planCase.bSeamless ? 0 : 1, second.tileColumn);
        EXPECT_EQ(planCase.bSeamless ? 1 : 0, second.pass);
        EXPECT_EQ(0, LargeCopyPercent(plan, 0));
        EXPECT_EQ(planCase.percentBeforeLast, LargeCopyPercent(plan, planCase.steps - 1));
        EXPECT_EQ(100, LargeCopyPercent(plan, planCase.steps));
    }
    EXPECT_EQ(512, LargeCopySizeOfCommand(IDM_COPY_TEXTURE_512));
    EXPECT_EQ(1024, LargeCopySizeOfCommand(IDM_COPY_TEXTURE_1024));
    EXPECT_EQ(2048, LargeCopySizeOfCommand(IDM_COPY_TEXTURE_2048));
    EXPECT_EQ(0, LargeCopySizeOfCommand(IDM_COPY_TEXTURE));
}

TEST(LargeCopyPlanTest, ACopyTexelAtAScreenTexelsPlaceHasThatTexelsNoisePoint)
{
    std::vector<NoiseGridVertex> screen(COPY_TILE_SIZE * COPY_TILE_SIZE);
    FillNoiseGridVertices(screen.data(), COPY_TILE_SIZE);
    std::vector<NoiseGridVertex> tile(COPY_TILE_SIZE * COPY_TILE_SIZE);
    const int sizes[] = {512, 2048};
    for (int size : sizes)
    {
        SCOPED_TRACE(size);
        const int density = size / COPY_TILE_SIZE;
        int nShared = 0;
        for (int tileRow = 0; tileRow < density; tileRow += density - 1)
        {
            for (int tileColumn = 0; tileColumn < density; tileColumn += density / 2 + 1)
            {
                FillCopyTilePoints(size, tileRow, tileColumn, screen.data(), tile.data());
                for (int j = 0; j < COPY_TILE_SIZE; j++)
                {
                    for (int k = 0; k < COPY_TILE_SIZE; k++)
                    {
                        const NoiseGridVertex& point = tile[j * COPY_TILE_SIZE + k];
                        // The same spot of the tile as of the screen's target.
                        ASSERT_EQ(screen[j * COPY_TILE_SIZE + k].position[0], point.position[0]);
                        ASSERT_EQ(screen[j * COPY_TILE_SIZE + k].position[1], point.position[1]);
                        const int row = tileRow * COPY_TILE_SIZE + j,
                                  column = tileColumn * COPY_TILE_SIZE + k;
                        if (row % density != 0 || column % density != 0)
                        {
                            continue;
                        }
                        ++nShared;
                        const NoiseGridVertex& shared =
                            screen[(row / density) * COPY_TILE_SIZE + column / density];
                        ASSERT_EQ(shared.noisePoint[0], point.noisePoint[0]) << row << ", " << column;
                        ASSERT_EQ(shared.noisePoint[1], point.noisePoint[1]) << row << ", " << column;
                    }
                }
            }
        }
        EXPECT_GT(nShared, 0);
    }
}

class LargeCopyTest : public SceneOnFakeDeviceTest
{
protected:
    void SetUp() override
    {
        SceneOnFakeDeviceTest::SetUp();
        HINSTANCE hInstance = GetModuleHandleA(NULL);
        hWnd = CreateWindowA("STATIC", "scene", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, NULL,
                             LoadMenuA(hInstance, MAKEINTRESOURCEA(IDR_MAIN_MENU)), hInstance, NULL);
        ASSERT_NE(nullptr, hWnd);
        app.mainWindow = hWnd;
        app.windowed = TRUE;
        app.deviceCaps = pDevice->caps;
        g_counts = HandOverCounts();
        g_dwNow = 1000000;
        platformCalls = clipboardCalls;
        clipboardCalls.sleep = CountingSleep;
        clipboardCalls.openClipboard = RefusingOpen;
        clipboardCalls.messageBeep = CountingBeep;
        clipboardCalls.globalAlloc = CountingAlloc;
        clipboardCalls.globalFree = CountingFree;
        clipboardCalls.tickCount = FakeTickCount;
        PutMarker();
    }

    void TearDown() override
    {
        SceneOnFakeDeviceTest::TearDown();
        clipboardCalls = platformCalls;
        RestartApplicationClock();
        if (hWnd)
        {
            DestroyMenu(GetMenu(hWnd));
            DestroyWindow(hWnd);
        }
    }

    void PutMarker()
    {
        ASSERT_TRUE(OpenClipboard(NULL));
        EmptyClipboard();
        const size_t length = strlen(MARKER) + 1;
        HGLOBAL hText = GlobalAlloc(GMEM_MOVEABLE, length);
        memcpy(GlobalLock(hText), MARKER, length);
        GlobalUnlock(hText);
        SetClipboardData(CF_TEXT, hText);
        CloseClipboard();
    }

    void Command(UINT command) { app.HandleMessage(hWnd, WM_COMMAND, MAKEWPARAM(command, 0), 0); }

    // A frame, FRAME_MS after the last one.
    void Frame()
    {
        g_dwNow += FRAME_MS;
        ASSERT_EQ(S_OK, app.DrawScene());
    }

    // Frames until the copy has drawn its last tile or has ended.
    void FramesUntilTheTilesAreIn()
    {
        for (int frame = 0; frame < 1000 && app.largeCopy.active && app.largeCopy.bitmap == NULL; frame++)
        {
            Frame();
        }
    }

    void FramesUntilTheCopyEnds()
    {
        for (int frame = 0; frame < 1000 && app.largeCopy.active; frame++)
        {
            Frame();
        }
        ASSERT_FALSE(app.largeCopy.active);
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
            nPasses += call.name == "BeginScene" && call.kind != "Device" && !call.objects.empty() &&
                       call.objects[0] != app.noiseTarget;
        }
        return nPasses;
    }

    UINT MenuState(UINT command) { return GetMenuState(GetMenu(hWnd), command, MF_BYCOMMAND); }

    HWND hWnd = NULL;
    ClipboardCalls platformCalls = {};
};

TEST_F(LargeCopyTest, OneTileAFrameUntilTheBitmapIsOnTheClipboardAndASecondCommandIsRefused)
{
    BringUp();
    PaintTargetAtEndScene([](UINT column, UINT row) -> DWORD { return 0xFF000000u | (column << 8) | row; });
    ASSERT_EQ(S_OK, app.AdvanceScene());
    EXPECT_EQ(0u, MenuState(IDM_COPY_TEXTURE_512) & MF_GRAYED);
    app.settings.noiseOffset[0] = 0.25f;
    const std::string strStartLine = SettingsLineOf(app.settings);

    Command(IDM_COPY_TEXTURE_512);
    ASSERT_TRUE(app.largeCopy.active);
    EXPECT_STREQ("Copying 512 x 512: 0 %", app.copyStatusText);
    for (int frame = 1; frame <= 16; frame++)
    {
        SCOPED_TRACE(frame);
        FakeLog().Clear();
        if (frame == 3)
        {
            Command(IDM_COPY_TEXTURE_2048);
            EXPECT_EQ(512, app.largeCopy.plan.size) << "the copy under way goes on alone";
            EXPECT_STREQ("Busy: one copy or export at a time", app.sceneReadout.Message()) << "and says so";
            // A key meanwhile changes the screen's settings, not the copy's.
            app.HandleMessage(hWnd, WM_KEYDOWN, 'D', 1);
            ASSERT_NE(strStartLine, SettingsLineOf(app.settings));
        }
        ASSERT_EQ(S_OK, app.DrawScene());
        EXPECT_EQ(1, TilePasses());
        if (frame == 8)
        {
            EXPECT_STREQ("Copying 512 x 512: 50 %", app.copyStatusText);
            EXPECT_FALSE(ReadClipboard(NULL).bHasBitmap) << "nothing before the last tile";
        }
    }
    EXPECT_FALSE(app.largeCopy.active);
    EXPECT_STREQ("", app.copyStatusText);
    const ClipboardContents contents = ReadClipboard(NULL);
    ASSERT_TRUE(contents.bHasBitmap);
    const BITMAPINFOHEADER header = BitmapHeaderOf(contents.bitmap);
    EXPECT_EQ(512, header.biWidth);
    EXPECT_EQ(512, header.biHeight);
    ASSERT_GE(contents.bitmap.size(), ClipboardBitmapSize(512, 512));
    EXPECT_EQ(strStartLine, contents.text) << "beside it the settings line of the copy's start";
    EXPECT_EQ(0, g_counts.sleeps);
    EXPECT_EQ(1, g_counts.beeps) << "the second command's, refused";
    EXPECT_EQ(nullptr, app.largeCopy.tileTarget) << "the copy's device objects go with it";
    EXPECT_EQ(nullptr, app.largeCopy.tilePoints);

    FakeLog().Clear();
    ASSERT_EQ(S_OK, app.DrawScene());
    EXPECT_EQ(0, TilePasses()) << "frames after the copy do no copy work";
}

TEST_F(LargeCopyTest, AResetDuringTheCopyCancelsItAndTheClipboardKeepsWhatItHad)
{
    BringUp();
    ASSERT_EQ(S_OK, app.AdvanceScene());
    Command(IDM_COPY_TEXTURE_1024);
    ASSERT_EQ(S_OK, app.DrawScene());
    ASSERT_EQ(S_OK, app.DrawScene());
    ASSERT_TRUE(app.largeCopy.active);

    const DWORD dwSequence = GetClipboardSequenceNumber();
    ASSERT_EQ(S_OK, app.FreeVolatileResources());
    EXPECT_FALSE(app.largeCopy.active);
    EXPECT_TRUE(app.largeCopy.image.Empty()) << "the picture's memory is freed";
    EXPECT_STREQ("Copy cancelled: the device was reset", app.copyStatusText);
    ASSERT_EQ(S_OK, app.BuildVolatileResources());
    ASSERT_EQ(S_OK, app.DrawScene());
    EXPECT_FALSE(app.largeCopy.active) << "not taken up again";
    EXPECT_EQ(dwSequence, GetClipboardSequenceNumber());
    const ClipboardContents contents = ReadClipboard(NULL);
    EXPECT_FALSE(contents.bHasBitmap);
    EXPECT_EQ(MARKER, contents.text);

    // The next copy works, and clears the note.
    Command(IDM_COPY_TEXTURE_512);
    EXPECT_STREQ("Copying 512 x 512: 0 %", app.copyStatusText);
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
            g_counts.refusals = INT_MAX;
            FramesUntilTheTilesAreIn();
            Frame();
            ASSERT_TRUE(app.largeCopy.active);
            ASSERT_NE(nullptr, app.largeCopy.bitmap) << "waiting for the clipboard";
            g_counts.refusals = 0;
        }
        else
        {
            g_counts.refusals = overtaking.copyRefusals;
        }
        Command(IDM_COPY_TEXTURE);
        g_counts.refusals = 0;
        const DWORD dwAfterCopy = GetClipboardSequenceNumber();
        FramesUntilTheCopyEnds();

        const ClipboardContents contents = ReadClipboard(NULL);
        ASSERT_TRUE(contents.bHasBitmap);
        EXPECT_EQ(overtaking.bOvertaken ? 128 : 512, BitmapHeaderOf(contents.bitmap).biWidth);
        EXPECT_EQ(SettingsLineOf(app.settings), contents.text);
        EXPECT_EQ(overtaking.bOvertaken ? "Copy 512 x 512 dropped for a later Copy" : "",
                  std::string(app.copyStatusText));
        if (overtaking.bOvertaken)
        {
            EXPECT_EQ(dwAfterCopy, GetClipboardSequenceNumber()) << "the larger copy left it alone";
        }
        EXPECT_EQ(overtaking.bOvertaken ? 0 : 1, g_counts.beeps) << "only the failed Copy beeps";
        EXPECT_EQ(g_counts.allocations - 1, g_counts.frees) << "the one bitmap on the clipboard is kept";
        EXPECT_TRUE(app.largeCopy.image.Empty());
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
        ASSERT_EQ(1u, g_counts.openTimes.size()) << "tried as the last tile is in";
        if (hold.refusals > 0)
        {
            EXPECT_STREQ("Copying 512 x 512: 100 %", app.copyStatusText) << "while it waits";
        }
        if (hold.bResetMeanwhile)
        {
            ASSERT_TRUE(app.largeCopy.active);
            ASSERT_EQ(S_OK, app.FreeVolatileResources());
            ASSERT_EQ(S_OK, app.BuildVolatileResources());
            EXPECT_TRUE(app.largeCopy.active) << "a finished picture needs no device";
        }
        FramesUntilTheCopyEnds();

        EXPECT_EQ(0, g_counts.sleeps) << "the frames never wait for the clipboard";
        const std::vector<DWORD>& tries = g_counts.openTimes;
        for (size_t i = 1; i < tries.size(); i++)
        {
            EXPECT_GE(tries[i] - tries[i - 1], 100u) << "try " << i;
            EXPECT_LT(tries[i] - tries[i - 1], 100u + FRAME_MS) << "try " << i;
        }
        const ClipboardContents contents = ReadClipboard(NULL);
        if (hold.bHandedOver)
        {
            EXPECT_EQ(static_cast<size_t>(hold.refusals) + 1, tries.size());
            ASSERT_TRUE(contents.bHasBitmap);
            EXPECT_EQ(512, BitmapHeaderOf(contents.bitmap).biWidth);
            EXPECT_EQ(SettingsLineOf(app.settings), contents.text);
            EXPECT_STREQ("", app.copyStatusText);
            EXPECT_EQ(0, g_counts.beeps);
            EXPECT_EQ(0, g_counts.frees) << "the bitmap is the clipboard's";
            continue;
        }
        EXPECT_GE(tries.back() - tries.front(), 5000u);
        EXPECT_LT(tries.back() - tries.front(), 5000u + 100u + FRAME_MS) << "then it gives up";
        EXPECT_FALSE(contents.bHasBitmap);
        EXPECT_EQ(MARKER, contents.text);
        EXPECT_STREQ("Copy 512 x 512: clipboard busy; try Export", app.copyStatusText);
        EXPECT_EQ(1, g_counts.beeps);
        EXPECT_EQ(g_counts.allocations, g_counts.frees) << "the picture is dropped";
        EXPECT_TRUE(app.largeCopy.image.Empty());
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
    ApplicationClock(ClockFreeze);

    Command(IDM_COPY_TEXTURE_1024);
    Frame();
    g_dwNow += 60000;
    Frame();
    EXPECT_STREQ("Copying 1024 x 1024: 3 %", app.copyStatusText) << "the progress stays while it runs";

    // Two seconds before the millisecond count wraps around, as it does
    // after 49 days.
    g_dwNow = 0xFFFFFFFFu - 2000u;
    ASSERT_EQ(S_OK, app.FreeVolatileResources());
    ASSERT_EQ(S_OK, app.BuildVolatileResources());
    const DWORD dwCancelled = g_dwNow;
    EXPECT_STREQ("Copy cancelled: the device was reset", app.copyStatusText);
    while (g_dwNow - dwCancelled + FRAME_MS < 5000)
    {
        Frame();
        ASSERT_STREQ("Copy cancelled: the device was reset", app.copyStatusText) << g_dwNow - dwCancelled;
    }
    Frame();
    EXPECT_STREQ("", app.copyStatusText) << "gone after 5 s";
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
    const CapsCase cases[] = {
        {"enough for 128 x 128 points", 16384, 16383, false},
        {"too few primitives", 16383, 0xFFFFF, true},
        {"too few vertex indices", 0xFFFFF, 16382, true},
    };
    BringUp();
    for (const CapsCase& capsCase : cases)
    {
        SCOPED_TRACE(capsCase.name);
        ASSERT_EQ(S_OK, app.FreeVolatileResources());
        app.deviceCaps.MaxPrimitiveCount = capsCase.maxPrimitiveCount;
        app.deviceCaps.MaxVertexIndex = capsCase.maxVertexIndex;
        ASSERT_EQ(S_OK, app.BuildVolatileResources());
        for (UINT command : {IDM_COPY_TEXTURE_512, IDM_COPY_TEXTURE_1024, IDM_COPY_TEXTURE_2048})
        {
            EXPECT_EQ(capsCase.bGreyed, (MenuState(command) & MF_GRAYED) != 0) << command;
        }
        EXPECT_EQ(0u, MenuState(IDM_COPY_TEXTURE) & MF_GRAYED) << "the screen's copy stays";
        Command(IDM_COPY_TEXTURE_2048);
        EXPECT_EQ(!capsCase.bGreyed, app.largeCopy.active);
        app.EndLargeCopy();
    }
}

TEST_F(LargeCopyTest, TAndTheMenuItemToggleSeamlessWithItsCheckMarkAndARegeneration)
{
    BringUp();
    ASSERT_EQ(S_OK, app.AdvanceScene());
    EXPECT_FALSE(app.settings.seamless);
    EXPECT_EQ(0u, MenuState(IDM_SEAMLESS) & MF_CHECKED);

    app.HandleMessage(hWnd, WM_KEYDOWN, 'T', 1);
    EXPECT_TRUE(app.settings.seamless);
    EXPECT_TRUE(app.regenerateTexture);
    EXPECT_NE(0u, MenuState(IDM_SEAMLESS) & MF_CHECKED);
    FakeLog().Clear();
    ASSERT_EQ(S_OK, app.AdvanceScene());
    int nPasses = 0;
    for (const FakeCall& call : FakeLog().calls)
    {
        nPasses += call.name == "BeginScene" && call.kind != "Device";
    }
    EXPECT_EQ(SEAMLESS_PASSES, nPasses);

    Command(IDM_SEAMLESS);
    EXPECT_FALSE(app.settings.seamless);
    EXPECT_TRUE(app.regenerateTexture);
    EXPECT_EQ(0u, MenuState(IDM_SEAMLESS) & MF_CHECKED);
}

} // namespace
